/*
 * Checks that Windows-1252 bytes decoded to wide text and encoded again come back unchanged, for
 * the byte values 1 to 255 and for mixes of ASCII and other bytes. Encoding loses only what the
 * code page lacks, one question mark for each such character.
 */
#include "script/CodePage.h"

#include <gtest/gtest.h>

using script::decodeWindows1252;
using script::encodeWindows1252;

TEST(CodePage, ReadsAndWritesWindows1252) {
  // ASCII, the euro sign and typographic quotes of the 0x80 row, and Latin-1 letters.
  const std::string bytes = "a\x80\x93\x94\xE9\xFF\"'";
  const std::wstring text = L"a\u20AC\u201C\u201D\u00E9\u00FF\"'";
  EXPECT_EQ(decodeWindows1252(bytes), text);
  EXPECT_EQ(encodeWindows1252(text), bytes);
}

TEST(CodePage, KeepsEveryByteOfTheJournal) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::wstring text = decodeWindows1252(all);
  ASSERT_EQ(text.size(), all.size());
  // The loop above began at byte 1, so byte b stands at index b - 1.
  EXPECT_EQ(text[0x81 - 1], L'\x81'); // undefined in the code page, kept as its value
  EXPECT_EQ(encodeWindows1252(text), all);
}

TEST(CodePage, PlainAndOtherBytesTakeTurnsAnywhereInTheText) {
  struct Case {
    std::string bytes;
    std::wstring text;
  };
  // The last case gives its length of 5, as a string made from the bare literal would end at the
  // first NUL.
  const Case cases[] = {
      {"\xE9", L"\u00E9"},
      {"\xE9x", L"\u00E9x"},
      {"x\x81", L"x\x81"},
      {"\x81\x80x\x9D", L"\x81\u20ACx\x9D"},
      {std::string("a\0\xE9\0b", 5), std::wstring(L"a\0\u00E9\0b", 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeWindows1252(c.bytes), c.text);
    EXPECT_EQ(encodeWindows1252(c.text), c.bytes);
  }
}

TEST(CodePage, WritesAQuestionMarkForWhatTheCodePageCannotHold) {
  EXPECT_EQ(encodeWindows1252(L"x\u4E2D\u0416y"), "x??y");
  EXPECT_EQ(decodeWindows1252(""), L"");
}
