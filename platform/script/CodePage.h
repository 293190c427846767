/// \file CodePage.h
/// Journal text is 8-bit text in the Windows-1252 code page; these convert it to and from
/// the program's wide text (through iconv).
#pragma once

#include <string>
#include <string_view>

namespace script {

/// Every byte becomes one character. The five bytes the code page leaves undefined (0x81,
/// 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value, as Windows maps
/// them, so that no byte is lost.
std::wstring decodeWindows1252(std::string_view bytes);

/// Each character becomes one byte; a character the code page cannot hold becomes "?".
std::string encodeWindows1252(std::wstring_view text);

} // namespace script
