// File names keep their bytes: a name the system gives that is not UTF-8 (a file made
// under another locale, a name with stray bytes) must reach the system again as it came,
// or the program would open, replace or refuse another file than the one named.

#include "tarnel/FileName.h"

#include <cstdint>

namespace {

constexpr uint32_t kEscapeBase = 0xDC00;

// The length of the well-formed UTF-8 character at p[0..n), or 0 when it is ill-formed
// (also an encoded surrogate, an overlong form or a value past U+10FFFF).
size_t wellFormedLength(const unsigned char* p, size_t n, uint32_t& out) {
  const unsigned char b = p[0];
  size_t len;
  uint32_t c;
  if (b < 0x80) {
    out = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    c = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    c = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    c = b & 0x07u;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[k] & 0x3Fu);
  }
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))) return 0;
  if (c >= 0xD800 && c <= 0xDFFF) return 0;
  out = c;
  return len;
}

} // namespace

AString fileNameFromBytes(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    uint32_t c = 0;
    const size_t len = wellFormedLength(p + i, bytes.size() - i, c);
    if (len == 0) {
      out += static_cast<wchar_t>(kEscapeBase + p[i]);
      ++i;
    } else {
      out += static_cast<wchar_t>(c);
      i += len;
    }
  }
  return AString(std::move(out));
}

std::string fileNameBytes(const AString& name) {
  std::string out;
  out.reserve(name.wstr().size());
  for (wchar_t wc : name.wstr()) {
    const auto c = static_cast<uint32_t>(wc);
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      out += static_cast<char>(c - kEscapeBase);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      // No name read from the system holds these: written as the replacement character.
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}
