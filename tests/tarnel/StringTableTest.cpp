/*
 * Checks how a text of tab-separated ids and strings becomes a table, and how strings are then
 * looked up by id. Malformed text ends in a crash call, so those tests first install a scoped
 * handler that turns the crash into an exception they can catch.
 */
#include "tarnel/StringTable.h"

#include "tarnel/AString.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

namespace {

using tarnel_detail::parseStringTable;

TEST(StringTable, ReadsIdsTextsAndEscapesSkippingCommentsAndBlankLines) {
  // The last literal is split before the "e" because a hex escape takes in every hex digit that
  // follows it. That last line has no newline at its end and still makes an entry.
  auto table = parseStringTable("# a comment\n"
                                "\n"
                                "10034\tInvalid Input\n"
                                "-5\tminus\r\n"
                                "7\tline one\\nline two\\ttabbed \\\\ back\n"
                                "8\t\n"
                                "9\tGr\xC3\xBC\xC3\x9F"
                                "e # not a comment\tand a tab");
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table.at(10034), L"Invalid Input");
  EXPECT_EQ(table.at(-5), L"minus");
  EXPECT_EQ(table.at(7), L"line one\nline two\ttabbed \\ back");
  EXPECT_EQ(table.at(8), L"");
  // Only the first tab separates id from text, so the second stays in the text, and a # counts as
  // a comment only at the start of a line.
  EXPECT_EQ(table.at(9), L"Gr\u00FC\u00DFe # not a comment\tand a tab");
}

TEST(StringTable, AMalformedLineIsABrokenInvariantNamingTheLine) {
  ScopedThrowingCrashHandler crashes;
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"1\tok\nno tab here\n", "line 2 has no tab"},
      {"# c\n\nx1\tbad id\n", "line 3 has an id that is not a whole number"},
      {"\tno id\n", "line 1 has an id"},
      {"99999999999\ttoo big\n", "line 1 has an id"},
      {"1\tunknown \\q escape\n", "line 1 has an unknown escape"},
      {"1\tends in \\", "line 1 ends in a lone backslash"},
      {"1\tfirst\n1\tsecond\n", "line 2 repeats an id"},
  };
  for (const auto& c : cases) {
    try {
      parseStringTable(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DbgCrashException& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

TEST(StringTable, TheCompiledTableParsesAndAMissingIdLoadsEmpty) {
  ScopedThrowingCrashHandler crashes;
  EXPECT_NO_THROW(tarnel_detail::compiledStringTable());
  EXPECT_TRUE(AString::loadString(-123456789).isEmpty());
  for (const auto& [id, text] : tarnel_detail::compiledStringTable())
    EXPECT_EQ(AString::loadString(id).wstr(), text);
}

} // namespace
