/// \file ArchiveStreams.h
/// What tests of stored forms do to archive streams: rename a class (or field) in place,
/// so that data stored under one name can be read as another, older layout.
#pragma once

#include <cstdint>
#include <string>

/// Replaces every stored name `from` by `to`; names are stored after their 32-bit length.
inline std::string renameInStream(std::string bytes, const std::string& from,
                                  const std::string& to) {
  auto framed = [](const std::string& s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    return std::string(reinterpret_cast<const char*>(&n), 4) + s;
  };
  std::string a = framed(from), b = framed(to);
  for (size_t pos = bytes.find(a); pos != std::string::npos; pos = bytes.find(a, pos + b.size()))
    bytes.replace(pos, a.size(), b);
  return bytes;
}
