/// \file FormatParser.h
/// The reading of one conversion of a printf-style format text, as AString::format takes
/// it: flags, width and precision, the length modifier and the conversion character.
#pragma once

#include <cstdarg>
#include <string>

/// One conversion as written in the format text.
struct FormatConversion {
  enum class Length { None, hh, h, l, ll, j, z, t, L };

  /// "%", the flags, the width and the precision: a format of this conversion alone, to
  /// which the writer adds the length and conversion it needs. A '*' width or precision is
  /// written out as the digits of its argument.
  std::wstring prefix = L"%";
  Length length = Length::None;
  /// The conversion character; 0 when the text ended first.
  wchar_t conversion = 0;
};

/// Reads the conversion that starts just after its '%' at `p`, taking the arguments of a
/// '*' width or precision from `args`; returns where the text goes on. A negative '*'
/// width left-justifies; a negative '*' precision counts as none.
const wchar_t* parseFormatConversion(const wchar_t* p, va_list* args, FormatConversion* out);
