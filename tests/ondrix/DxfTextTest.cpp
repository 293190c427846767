// Strings of drawing exchange files: code pages both ways, \U+XXXX escapes and the plain
// content of notes.

#include "ondrix/DxfText.h"

#include <gtest/gtest.h>

using namespace ondrix;

// Each row gives the header's version and code page, the raw bytes and the UTF-8 expected.
// Literals such as "K\xfc" "che" are split because a hex escape takes every hex digit after it,
// and the c would be one. The pair D83D and DE00 must join into one character: 0x10000 + 0x3D *
// 0x400 + 0x200 = 0x1F600. In the AC1027 row, byte E4 followed by n is not valid UTF-8, so it
// turns into U+FFFD.
TEST(DxfText, StringsAreReadInTheFilesCodePage) {
  struct Case {
    const char* version;
    const char* codePage;
    std::string raw;
    std::string utf8;
  } cases[] = {
      {"AC1015", "ANSI_1252",
       "K\xfc"
       "che \x80 \x96",
       "Küche € –"},
      {"AC1015", "ansi_1252", "\\U+03A9mega \\u+03c9", "Ωmega ω"},
      {"AC1009", "ANSI_1252", "\\U+4E2D\\U+6587", "中文"},
      {"AC1015", "ANSI_1252", "\\U+D83D\\U+DE00!", "😀!"},
      {"AC1015", "ANSI_1252", "\\U+03 \\U+XYZW \\P", "\\U+03 \\U+XYZW \\P"}, // not escapes
      {"AC1015", "ANSI_1253", "\xd9mega", "Ωmega"},
      {"AC1015", "ANSI_932", "\x93\xfa\x96\x7b", "日本"},
      {"AC1015", "ANSI_1251", "\xcc\xee\xf1\xea\xe2\xe0", "Москва"},
      // The 2007 format and later are UTF-8 whatever the header says.
      {"AC1024", "ANSI_1252", "Küche \\U+03A9", "Küche Ω"},
      {"AC1027", "", "W\xe4nde", "W\uFFFDnde"},
      // A file that names no code page: UTF-8 where the bytes are UTF-8, else Windows-1252.
      {"AC1015", "", "Küche", "Küche"},
      {"AC1015", "",
       "K\xfc"
       "che",
       "Küche"},
      {"", "", "plain", "plain"},
  };
  for (const auto& c : cases) {
    const DxfTextDecoder decoder(c.version, c.codePage);
    EXPECT_EQ(decoder.problem(), "") << c.codePage;
    EXPECT_EQ(decoder.decode(c.raw), c.utf8) << c.version << " " << c.codePage << " " << c.raw;
  }
  // A note's escapes are left to its own reader.
  EXPECT_EQ(DxfTextDecoder("AC1015", "ANSI_1252").toUtf8("\xc4\\U+03A9"), "Ä\\U+03A9");
  // An unknown code page is reported by name but does not stop the reading: byte FC still comes
  // out as ü, as it would in Windows-1252.
  const DxfTextDecoder unknown("AC1015", "ANSI_77777");
  EXPECT_NE(unknown.problem().find("ANSI_77777"), std::string::npos);
  EXPECT_EQ(unknown.decode("K\xfc"
                           "che"),
            "Küche");
}

// A stacked fraction joins the text before it without a space, so 1 followed by 1/2 reads 11/2.
// The doubled backslash has to be consumed before escapes are looked for, which leaves \U+03A9 as
// literal text. In the column row, \N is the break and "one" begins right after it. An unknown
// code stays with its backslash, whereas an unfinished \H2 is swallowed up to the end.
TEST(DxfText, NotesLoseTheirFormattingCodes) {
  struct Case {
    std::string mtext, plain;
  } cases[] = {
      {"first\\Psecond", "first\nsecond"},
      {"{\\fArial|b1|i0|c0|p34;bold} and {\\H2.5x;\\C1;big red}", "bold and big red"},
      {"\\A1;\\pxqc;\\W0.8;\\Q15;\\T1.1;narrow", "narrow"},
      {"\\Lunder\\l \\Oover\\o \\Kstrike\\k", "under over strike"},
      {"1\\S1/2; and \\S3^4; and \\Sx#y;", "11/2 and 3/4 and x/y"},
      {"a\\~b \\\\ \\{braces\\}", "a b \\ {braces}"},
      {"\\U+03A9 and \\\\U+03A9", "Ω and \\U+03A9"},
      {"col\\None^Jtwo^Ithree", "col\none\ntwo\tthree"},
      {"30%%d %%p0.5 %%c10", "30° ±0.5 ⌀10"},
      {"\\Zunknown", "\\Zunknown"},
      {"\\H2", ""}, // a setting without its end
  };
  for (const auto& c : cases) EXPECT_EQ(mtextPlainText(c.mtext), c.plain) << c.mtext;
}

// Characters with a Windows-1252 byte use it, including those in the range 80 to 9F such as €; the
// others become \U+XXXX, with two escapes for a character above FFFF. Each line feed, carriage
// return or tab becomes one space, so \r\t gives two.
TEST(DxfText, TextsAreWrittenInWindows1252WithEscapes) {
  struct Case {
    std::string utf8, written;
  } cases[] = {
      {"Küche", "K\xfc"
                "che"},
      {"€ – ‰", "\x80 \x96 \x89"},
      {"Ωmega", "\\U+03A9mega"},
      {"中文", "\\U+4E2D\\U+6587"},
      {"😀", "\\U+D83D\\U+DE00"},
      {"two\nlines\r\tand tab", "two lines  and tab"},
      {"plain", "plain"},
  };
  const DxfTextDecoder reader("AC1015", "ANSI_1252");
  for (const auto& c : cases) {
    EXPECT_EQ(encodeAnsi1252(c.utf8), c.written) << c.utf8;
    // Line breaks and tabs were written as spaces and cannot come back, so those rows are left out
    // of the round trip.
    if (c.utf8.find_first_of("\n\r\t") == std::string::npos) {
      EXPECT_EQ(reader.decode(encodeAnsi1252(c.utf8)), c.utf8);
    }
  }
}
