// File names keep their bytes from the system to the program and back, UTF-8 or not.

#include "tarnel/FileName.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileName, EveryByteStringComesBackUnchangedAndDistinctNamesStayDistinct) {
  const std::string cases[] = {
      "",
      "plain.zmo",
      "caf\xC3\xA9/\xE2\x82\xAC/\xF0\x9F\x8F\xA0.zmo", // well-formed UTF-8
      "bad\xFF\xFE.zmo",                               // bytes no UTF-8 holds
      "bad\xEF\xBF\xBD\xEF\xBF\xBD.zmo",               // the replacement characters themselves
      "\x80\xBF",                                      // stray continuation bytes
      "\xC3",                                          // cut short at the end
      "\xE2\x82x",                                     // cut short before a character
      "\xC0\xAF",                                      // overlong '/'
      "\xED\xA0\x80\xED\xB2\x80",                      // encoded surrogates
      "\xF4\x90\x80\x80",                              // past U+10FFFF
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(fileNameBytes(fileNameFromBytes(bytes)), bytes);
  }
  for (const std::string& a : cases)
    for (const std::string& b : cases)
      if (a != b) {
        EXPECT_NE(fileNameFromBytes(a), fileNameFromBytes(b)) << a << " / " << b;
      }
}

TEST(FileName, WellFormedNamesReadAsTheirCharactersAndOtherBytesAsOneCharacterEach) {
  EXPECT_EQ(fileNameFromBytes("caf\xC3\xA9"), AString(L"caf\u00E9"));
  EXPECT_EQ(fileNameFromBytes("a\xFF"), AString(std::wstring{L'a', wchar_t(0xDCFF)}));
  // A 255-byte name of such bytes stays 255 bytes long.
  const std::string longName(255, '\xFE');
  EXPECT_EQ(fileNameFromBytes(longName).getLength(), 255);
  EXPECT_EQ(fileNameBytes(fileNameFromBytes(longName)).size(), 255u);
  // Text the program made itself goes out as UTF-8.
  EXPECT_EQ(fileNameBytes(AString(L"\u00E9")), "\xC3\xA9");
}
