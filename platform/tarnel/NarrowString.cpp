/*
 * Converts between wide text and Windows-1252 bytes. Values below 0x80 stay the same in both
 * directions; the rest go through a table that iconv fills on first use and that is only read
 * afterwards.
 */
#include "tarnel/NarrowString.h"

#include <array>
#include <iconv.h>
#include <mutex>

namespace {

// The 128 upper bytes are converted once; everything after is a table look-up.
struct Cp1252Table {
  std::array<wchar_t, 128> wide{};
  Cp1252Table() {
    iconv_t cd = iconv_open("WCHAR_T", "WINDOWS-1252");
    for (int b = 0x80; b < 0x100; ++b) {
      // The byte's own value stands when iconv cannot be opened or rejects the byte.
      wchar_t out = static_cast<wchar_t>(b);
      if (cd != reinterpret_cast<iconv_t>(-1)) {
        char in = static_cast<char>(b);
        char* inPtr = &in;
        size_t inLeft = 1;
        wchar_t result = 0;
        char* outPtr = reinterpret_cast<char*>(&result);
        size_t outLeft = sizeof(result);
        // Resets the converter, so a rejected byte leaves no state behind for the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0)
          out = result;
      }
      wide[static_cast<size_t>(b - 0x80)] = out;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

const Cp1252Table& table() {
  // A local static is built once, even when several threads come here first together.
  static const Cp1252Table s_table;
  return s_table;
}

} // namespace

std::string NarrowString(const AString& text, int) {
  const Cp1252Table& t = table();
  std::string bytes;
  bytes.reserve(text.wstr().size());
  for (wchar_t c : text.wstr()) {
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    char byte = '?';
    for (size_t i = 0; i < t.wide.size(); ++i)
      if (t.wide[i] == c) {
        // The position gives the byte: the euro sign, found at index 0, becomes 0x80.
        byte = static_cast<char>(0x80 + i);
        break;
      }
    bytes.push_back(byte);
  }
  return bytes;
}

AString WideFromNarrow(std::string_view bytes, int) {
  const Cp1252Table& t = table();
  std::wstring text;
  text.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, bytes from 0x80 up would otherwise be negative and pass the test
    // below.
    auto b = static_cast<unsigned char>(ch);
    text.push_back(b < 0x80 ? static_cast<wchar_t>(b) : t.wide[b - 0x80u]);
  }
  return AString(std::move(text));
}
