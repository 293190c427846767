/// \file Compression.h
/// Byte streams packed with Zstandard, and unpacked only up to the size stated for them,
/// so that a damaged or forged stream never costs more memory than that size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// One Zstandard frame of `bytes`, its content size recorded in it. The same bytes always
/// give the same frame.
std::string packBytes(std::string_view bytes);

/// Unpacks the single frame `packed` into `out`, which must then hold exactly `size`
/// bytes. Memory grows only with what the frame gives, never beyond `size`. False, with the
/// reason in `why`, for a stream that is no such frame: damaged, cut short, followed by
/// other bytes, or giving more or fewer bytes than `size`.
bool unpackBytes(std::string_view packed, uint64_t size, std::string& out, std::string& why);
