// The reading of one conversion of a format text: what is kept for the writer, which
// length and conversion were read, and where the text goes on.

#include "tarnel/FormatParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <string>

namespace {

// The parsed conversion together with a copy of the text left after it, so that one call can be
// checked for both.
struct Read {
  FormatConversion conversion;
  std::wstring rest;
};

// Reads the conversion of `text` (which starts just after its '%'), with the arguments a
// '*' takes.
Read readConversion(const wchar_t* text, ...) {
  va_list args;
  va_start(args, text);
  Read read;
  // The argument list goes in by address, so values taken for a '*' are used up in the caller's
  // list too. It must stay open until the parse is done.
  const wchar_t* rest = parseFormatConversion(text, &args, &read.conversion);
  va_end(args);
  read.rest = rest;
  return read;
}

TEST(FormatParser, ReadsFlagsWidthPrecisionLengthAndConversion) {
  using Length = FormatConversion::Length;
  // The prefix keeps the percent sign, flags, width and precision but not the length, which is
  // reported apart: hhd gives the prefix % and the length hh. Text that ends early, such as 5,
  // gives conversion 0 and an empty rest, so reading stops at the terminator. An unknown letter
  // such as q is handed on as the conversion, and the text continues after it.
  struct Case {
    const wchar_t* text;
    const wchar_t* prefix;
    Length length;
    wchar_t conversion;
    const wchar_t* rest;
  } cases[] = {
      {.text = L"d!", .prefix = L"%", .length = Length::None, .conversion = L'd', .rest = L"!"},
      {.text = L"-08.3f",
       .prefix = L"%-08.3",
       .length = Length::None,
       .conversion = L'f',
       .rest = L""},
      {.text = L"+ #'5x",
       .prefix = L"%+ #'5",
       .length = Length::None,
       .conversion = L'x',
       .rest = L""},
      {.text = L"hhd", .prefix = L"%", .length = Length::hh, .conversion = L'd', .rest = L""},
      {.text = L"hu", .prefix = L"%", .length = Length::h, .conversion = L'u', .rest = L""},
      {.text = L"lld", .prefix = L"%", .length = Length::ll, .conversion = L'd', .rest = L""},
      {.text = L"ls", .prefix = L"%", .length = Length::l, .conversion = L's', .rest = L""},
      {.text = L"zu", .prefix = L"%", .length = Length::z, .conversion = L'u', .rest = L""},
      {.text = L"jd", .prefix = L"%", .length = Length::j, .conversion = L'd', .rest = L""},
      {.text = L"td", .prefix = L"%", .length = Length::t, .conversion = L'd', .rest = L""},
      {.text = L"Lg", .prefix = L"%", .length = Length::L, .conversion = L'g', .rest = L""},
      {.text = L".f", .prefix = L"%.", .length = Length::None, .conversion = L'f', .rest = L""},
      {.text = L"5", .prefix = L"%5", .length = Length::None, .conversion = 0, .rest = L""},
      {.text = L"q rest",
       .prefix = L"%",
       .length = Length::None,
       .conversion = L'q',
       .rest = L" rest"},
  };
  for (const Case& c : cases) {
    // The trace names the failing text, since all the cases share the same four checks.
    SCOPED_TRACE(testing::Message() << std::wstring(c.text));
    Read read = readConversion(c.text);
    EXPECT_EQ(read.conversion.prefix, c.prefix);
    EXPECT_EQ(read.conversion.length, c.length);
    EXPECT_EQ(read.conversion.conversion, c.conversion);
    EXPECT_EQ(read.rest, c.rest);
  }
}

TEST(FormatParser, StarsTakeTheirArgumentsInOrder) {
  // The width takes the first argument and the precision the second, so 7 and 2 become 7.2.
  EXPECT_EQ(readConversion(L"*.*f", 7, 2).conversion.prefix, L"%7.2");
  // A negative width left-justifies; a negative precision counts as none.
  EXPECT_EQ(readConversion(L"*.*f", -7, -2).conversion.prefix, L"%-7");
  // INT_MIN has no positive counterpart in int: negating it would overflow. The width is held at
  // INT_MAX, 2147483647, after the minus sign that left-justifies.
  EXPECT_EQ(readConversion(L"*d", INT_MIN).conversion.prefix, L"%-2147483647");
}

} // namespace
