/*
 * Checks how font family names are parsed from fontconfig's list output, and that the installed
 * fonts come back sorted, without duplicates and the same on a second call.
 */
#include "vospin/Fonts.h"

#include <gtest/gtest.h>

TEST(Fonts, ReadsFamilyNamesFromFontconfigOutput) {
  // An unescaped comma separates names, a backslash keeps the next character, and blank names or
  // lines give no entry.
  Arr<AString> names = fontFamiliesFromFcList("DejaVu Sans,DejaVu Sans Light\n"
                                              "Noto Sans\\-Mono\n"
                                              "\n"
                                              "Comma\\, Inc.\r\n"
                                              " Padded , \n"
                                              "No newline at end");
  EXPECT_EQ(names, (Arr<AString>{L"DejaVu Sans", L"DejaVu Sans Light", L"Noto Sans-Mono",
                                 L"Comma, Inc.", L"Padded", L"No newline at end"}));
  EXPECT_TRUE(fontFamiliesFromFcList("").isEmpty());
}

TEST(Fonts, ListsInstalledFontsSortedAndUnique) {
  Arr<AString> fonts = enumAllFonts();
  ASSERT_FALSE(fonts.isEmpty());
  for (int i = 1; i < fonts.size(); ++i)
    EXPECT_LT(fonts[i - 1].compareNoCase(fonts[i]), 0) << fonts[i].astr();
  EXPECT_EQ(enumAllFonts(), fonts);
}
