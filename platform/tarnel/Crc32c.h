/// \file Crc32c.h
/// CRC-32C (the Castagnoli polynomial, as iSCSI and ext4 use it), the checksum a document
/// file keeps of its model so that any damage is found before the model is read.
#pragma once

#include <cstdint>
#include <string_view>

/// The checksum of `bytes`, continuing from `crc` (0 to start). crc32c("123456789") is
/// 0xE3069283.
uint32_t crc32c(std::string_view bytes, uint32_t crc = 0);
