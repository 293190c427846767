/// \file NarrowString.h
/// Narrow (8-bit) text of the program's files in the Windows-1252 code page, converted
/// through iconv as the journal files are.
#pragma once

#include "tarnel/AString.h"

#include <string>
#include <string_view>

/// The text as Windows-1252 bytes; a character the code page cannot hold becomes "?".
/// `codePage` 0 is the system's code page, which is Windows-1252 here.
std::string NarrowString(const AString& text, int codePage = 0);
/// Windows-1252 bytes as text: every byte becomes one character (the five bytes the code
/// page leaves undefined become the control characters of the same value).
AString WideFromNarrow(std::string_view bytes, int codePage = 0);
