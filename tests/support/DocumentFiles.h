/// \file DocumentFiles.h
/// For tests that change a stored document on purpose: the document file's checksum made
/// to match its changed model again, as if the program had stored it so.
#pragma once

#include "tarnel/Crc32c.h"

#include <cstdint>
#include <cstring>
#include <string>

inline void resealDocument(std::string& bytes) {
  // "ZOLMODOC", format, two texts with their u32 lengths, the u64 model size, the checksum.
  size_t at = 12;
  for (int text = 0; text < 2; ++text) {
    uint32_t n = 0;
    std::memcpy(&n, &bytes[at], 4);
    at += 4 + n;
  }
  at += 8;
  // The checksum covers the header before it and the model after it.
  uint32_t crc = crc32c(std::string_view(bytes).substr(at + 4),
                        crc32c(std::string_view(bytes).substr(0, at)));
  std::memcpy(&bytes[at], &crc, 4);
}
