/*
 * Pins down how the string class and its helper functions read numbers, convert between UTF-8 and
 * wide text, format, compare and cut. Most tests run a table of inputs through one call and
 * compare the exact result, edge cases included. The conversions return a flag beside an out
 * parameter, so both are checked. The last fixture switches the locale of the whole process and
 * puts it back afterwards, because number handling must not depend on it.
 */
#include "tarnel/AString.h"

#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <optional>
#include <string>

namespace {

struct NumberCase {
  const wchar_t* text;
  std::optional<double> value; // nullopt: not a number
};

TEST(AString, ToIntIsTrueOnlyForAWholeNumber) {
  const struct {
    const wchar_t* text;
    std::optional<int> value;
  } cases[] = {
      {L"0", 0},
      {L"42", 42},
      {L"-17", -17},
      {L"+5", 5},
      {L"007", 7},
      {L"2147483647", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"", {}},
      {L" 5", {}},
      {L"5 ", {}},
      {L"5x", {}},
      {L"x5", {}},
      {L"+", {}},
      {L"-", {}},
      {L"+-5", {}},
      {L"2147483648", {}},
      {L"-2147483649", {}},
      {L"1.5", {}},
      {L"1e3", {}},
      {L"0x10", {}},
      {L"\x0665", {}} /* an Arabic-Indic digit */,
  };
  for (const auto& c : cases) {
    // No case expects -999, so finding it afterwards proves that a failed call did not write to
    // out.
    int out = -999;
    bool ok = AString(c.text).toInt(out);
    EXPECT_EQ(ok, c.value.has_value()) << AString(c.text).astr();
    EXPECT_EQ(out, c.value.value_or(-999)) << "out must stay unchanged on failure";
  }
}

TEST(AString, ToDoubleIsTrueOnlyForAWholeFiniteDecimalNumber) {
  // Several refused texts are ones the C library's strtod takes: leading space, nan, inf,
  // hexadecimal floats and a number followed by other text. 1e400 is beyond the largest double,
  // about 1.8e308, and is refused rather than read as infinity.
  const NumberCase cases[] = {
      {L"0", 0.0},    {L"1.5", 1.5},    {L"-2.25", -2.25},  {L"+3", 3.0},       {L".5", 0.5},
      {L"5.", 5.0},   {L"1e3", 1000.0}, {L"2.5E-2", 0.025}, {L"1e+2", 100.0},   {L"", {}},
      {L".", {}},     {L"-", {}},       {L"e5", {}},        {L"1e", {}},        {L"1e+", {}},
      {L" 1.5", {}},  {L"1.5 ", {}},    {L"1.5 SF", {}},    {L"1,5", {}},       {L"1.5.2", {}},
      {L"nan", {}},   {L"NaN", {}},     {L"inf", {}},       {L"-infinity", {}}, {L"0x1p3", {}},
      {L"1e400", {}}, {L"-1e400", {}},
  };
  for (const NumberCase& c : cases) {
    double out = -999.0;
    bool ok = AString(c.text).toDouble(out);
    EXPECT_EQ(ok, c.value.has_value()) << AString(c.text).astr();
    EXPECT_EQ(out, c.value.value_or(-999.0)) << AString(c.text).astr();
  }
}

TEST(AString, ConvertsUtf8BothWays) {
  // The literal with the sharp s is split before its e because a hex escape takes every hex digit
  // that follows: \x9Fe would be one escape. The last row turns four UTF-8 bytes into a single
  // character beyond 16 bits.
  const struct {
    const char* utf8;
    const wchar_t* wide;
  } cases[] = {
      {"", L""},
      {"Wall", L"Wall"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       L"Gr\u00FC\u00DFe"},
      {"\xE2\x82\xAC 5", L"\u20AC 5"},
      {"\xF0\x9F\x8F\xA0", L"\U0001F3E0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AString(c.utf8).wstr(), c.wide) << c.utf8;
    EXPECT_EQ(AString(c.wide).astr(), c.utf8) << c.utf8;
  }
  // The casts choose the overload; a bare nullptr would fit both pointer types. Null gives an
  // empty string.
  EXPECT_EQ(AString(static_cast<const char*>(nullptr)).getLength(), 0);
  EXPECT_EQ(AString(static_cast<const wchar_t*>(nullptr)).getLength(), 0);
}

TEST(AString, InvalidUtf8BecomesReplacementCharacters) {
  const struct {
    // Strings with their own length, not pointers, so that the row with an embedded null keeps all
    // three characters.
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"a\x80"
       "b",
       L"a\uFFFDb"},         // stray continuation byte
      {"a\xC3", L"a\uFFFD"}, // cut short at the end
      {"\xE2\x82"
       "b",
       L"\uFFFDb"},                                      // cut short: one replacement, b survives
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                     // overlong '/'
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
      {"\xFF\xFE", L"\uFFFD\uFFFD"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  // A sequence cut short costs one replacement for its valid beginning: E2 82 gives one. Where the
  // second byte is already not allowed, as in ED A0 80, each byte is replaced by itself, giving
  // three.
  for (const auto& c : cases) EXPECT_EQ(fromUtf8(c.utf8), c.wide);

  // Wide text that is no character (a lone surrogate, beyond Unicode) is written as U+FFFD.
  std::wstring bad = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
  EXPECT_EQ(toUtf8(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(AString, FormatTakesWideStringsByDefaultAndNarrowWithH) {
  EXPECT_EQ(AString::format(L"%s at %d", L"Wall", 3).wstr(), L"Wall at 3");
  EXPECT_EQ(AString::format(L"[%hs]", "Gr\xC3\xBC\xC3\x9F"
                                      "e")
                .wstr(),
            L"[Gr\u00FC\u00DFe]");
  EXPECT_EQ(AString::format(L"%c%hc", L'\u00E9', 'x').wstr(), L"\u00E9x");
  // The width pads ab to six columns on the right and q to five on the left; the precision cuts
  // wxyz to wx.
  EXPECT_EQ(AString::format(L"%-6s|%.2s|%5hs", L"ab", L"wxyz", "q").wstr(), L"ab    |wx|    q");
  EXPECT_EQ(AString::format(L"%s", static_cast<const wchar_t*>(nullptr)).wstr(), L"(null)");
}

TEST(AString, FormatHandlesNumbersWidthsAndStarArguments) {
  EXPECT_EQ(AString::format(L"%s%0*d", L"Level ", 3, 7).wstr(), L"Level 007");
  // A negative star width means left alignment, as in C: -4 prints 1 and three spaces, the same as
  // %-*d does with a positive width.
  EXPECT_EQ(AString::format(L"%*d|%-*d|", -4, 1, 3, 2).wstr(), L"1   |2  |");
  EXPECT_EQ(AString::format(L"%.*f", 3, 3.14159).wstr(), L"3.142");
  EXPECT_EQ(AString::format(L"%.2f %.0f SF %g", 1.5, 1200.0, 0.25).wstr(), L"1.50 1200 SF 0.25");
  EXPECT_EQ(
      AString::format(L"%ld %lld %zu %x %X %o", -5L, 1LL << 40, size_t(9), 255u, 255u, 8u).wstr(),
      L"-5 1099511627776 9 ff FF 10");
  // The length modifiers narrow the argument before printing: 300 - 256 = 44 for hh, and 70000 -
  // 65536 = 4464 for h.
  EXPECT_EQ(AString::format(L"%hhd %hu %u", 300, 70000, 4000000000u).wstr(), L"44 4464 4000000000");
  EXPECT_EQ(AString::format(L"100%%").wstr(), L"100%");
}

TEST(AString, FormatNeverTruncatesALongPiece) {
  std::wstring longText(100000, L'z');
  AString s = AString::format(L"<%s>", longText.c_str());
  EXPECT_EQ(s.getLength(), 100002);
  EXPECT_EQ(AString::format(L"%5000d", 1).getLength(), 5000);
}

TEST(AString, FormatRefusesPercentNAndKeepsUnknownConversionsAsText) {
  ScopedWarnCapture warnings;
  int written = 12345;
  // The refused %n still uses up its pointer argument; otherwise %d would print from the pointer
  // instead of 5.
  EXPECT_EQ(AString::format(L"a%nb%d", &written, 5).wstr(), L"ab5");
  EXPECT_EQ(written, 12345);
  // An unknown conversion uses up no argument, so 7 is still there for %d.
  EXPECT_EQ(AString::format(L"%q %d", 7).wstr(), L"%q 7");
  EXPECT_EQ(AString::format(L"end %").wstr(), L"end %");
  // One report each for %n, %q and the lone % at the end.
  EXPECT_EQ(warnings.reports().size(), 3u);
}

TEST(AString, ComparesOrdinallyAndWithoutCase) {
  EXPECT_EQ(AString(L"Wall").compare(L"Wall"), 0);
  // Ordinal order goes by character code, and W (0x57) comes before w (0x77).
  EXPECT_LT(AString(L"Wall").compare(L"wall"), 0);
  EXPECT_GT(AString(L"Walls").compare(L"Wall"), 0);
  EXPECT_LT(AString(L"").compare(L"a"), 0);

  const struct {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  } cases[] = {
      {L"Wall", L"WALL", 0},
      {L"wall", L"WALLS", -1},
      {L"b", L"A", 1},
      {L"\u00C4rger", L"\u00E4RGER", 0},
      {L"\u0141\u00F3d\u017A", L"\u0142\u00D3D\u0179", 0},
      {L"\u0394\u03A3", L"\u03B4\u03C3", 0},
      {L"\u0416\u0401", L"\u0436\u0451", 0},
      {L"a", L"", 1},
  };
  for (const auto& c : cases) {
    int r = AString(c.a).compareNoCase(c.b);
    // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << AString(c.a).astr() << " vs " << AString(c.b).astr();
  }
}

TEST(AString, LeftRightAndMidClampToTheText) {
  AString s(L"Level 1");
  EXPECT_EQ(s.left(5).wstr(), L"Level");
  EXPECT_EQ(s.right(1).wstr(), L"1");
  EXPECT_EQ(s.left(99).wstr(), L"Level 1");
  EXPECT_EQ(s.right(99).wstr(), L"Level 1");
  EXPECT_TRUE(s.left(-1).isEmpty());
  EXPECT_TRUE(s.right(0).isEmpty());
  EXPECT_EQ(s.mid(6).wstr(), L"1");
  // Positions count from zero: v is at 2, and three characters from there make vel.
  EXPECT_EQ(s.mid(2, 3).wstr(), L"vel");
  EXPECT_TRUE(s.mid(50).isEmpty());

  AString a(L"ab");
  // The source is the string being changed, so the append must cope with its own buffer growing:
  // ab becomes abab, then ababc.
  a.append(a).append(L"c");
  EXPECT_EQ(a.wstr(), L"ababc");
  a.assign(a);
  EXPECT_EQ(a.wstr(), L"ababc");
  EXPECT_EQ((AString(L"x") + L"y").wstr(), L"xy");
}

TEST(AString, TrimmedDropsWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(AString(L" \t Level 1\n ").trimmed().wstr(), L"Level 1");
  EXPECT_EQ(AString(L"Level  1").trimmed().wstr(), L"Level  1") << "inner spaces stay";
  EXPECT_TRUE(AString(L" \t\r\n").trimmed().isEmpty());
  EXPECT_TRUE(AString().trimmed().isEmpty());
}

TEST(AString, StrtolAndStrtodFollowTheCLibrary) {
  wchar_t* end = nullptr;
  const wchar_t* t = L"  -42abc";
  EXPECT_EQ(astrtol(t, &end, 10), -42);
  // Two spaces, the sign and two digits are consumed, which leaves end at the a.
  EXPECT_EQ(end, t + 5);
  EXPECT_EQ(astrtol(L"ff", nullptr, 16), 255);
  EXPECT_EQ(astrtol(L"0x1A", nullptr, 0), 26);
  const wchar_t* none = L"abc";
  EXPECT_EQ(astrtol(none, &end, 10), 0);
  // With no digits, end stays at the start, which tells this 0 from a 0 that was read.
  EXPECT_EQ(end, none);
  // A successful call need not clear errno, so an older value could pass for the overflow reported
  // here.
  errno = 0;
  EXPECT_EQ(astrtol(L"99999999999999999999999", nullptr, 10), LONG_MAX);
  EXPECT_EQ(errno, ERANGE);

  const wchar_t* d = L"2.5 m";
  EXPECT_DOUBLE_EQ(astrtod(d, &end), 2.5);
  EXPECT_EQ(end, d + 3);
  EXPECT_EQ(astrtod(nullptr, &end), 0.0);
  EXPECT_EQ(end, nullptr);

  EXPECT_EQ(astrnicmp(L"WALLtype", L"wallTYPE", 4), 0);
  EXPECT_EQ(astrnicmp(L"WallA", L"wallB", 4), 0);
  EXPECT_LT(astrnicmp(L"WallA", L"wallB", 5), 0);
  // The count of 10 is longer than both texts; the comparison ends at the shorter one, which sorts
  // first.
  EXPECT_LT(astrnicmp(L"Wal", L"wall", 10), 0);
  EXPECT_EQ(astrnicmp(L"x", L"y", 0), 0);
}

// A user's locale with a decimal comma must not change how numbers are read or written.
class AStringInCommaLocale : public ::testing::Test {
protected:
  void SetUp() override {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    m_saved = saved ? saved : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
      // A name can be accepted and still use a decimal point, so the active convention is checked
      // too.
      if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') return;
    }
    // A candidate without a comma may have been set by the loop, so the saved locale is restored
    // before skipping.
    std::setlocale(LC_ALL, m_saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

  std::string m_saved;
};

TEST_F(AStringInCommaLocale, NumbersAreReadAndWrittenInTheCLocale) {
  double v = 0;
  EXPECT_TRUE(AString(L"1.5").toDouble(v));
  EXPECT_EQ(v, 1.5);
  // A reader that followed the active locale would do the opposite: take 1,5 whole and stop at the
  // point in 1.5.
  EXPECT_FALSE(AString(L"1,5").toDouble(v));
  EXPECT_DOUBLE_EQ(astrtod(L"2.75", nullptr), 2.75);
  EXPECT_EQ(AString::format(L"%.2f", 1.5).wstr(), L"1.50");
}

} // namespace
