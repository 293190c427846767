/*
 * Checks the table that pairs resource symbols with numeric ids, and the lookups in both
 * directions. Several symbols may share one id, so a symbol leads to one id, while an id leads
 * back to just one of its symbols. Ids without a row travel as decimal digits. The remaining tests
 * cover refused text, the order and uniqueness of the rows, and agreement between the lookup's
 * overloads.
 */
#include "tarnel/ResourceSymbols.h"

#include <gtest/gtest.h>

#include <set>

TEST(ResourceSymbols, SymbolsAndIdsLookUpBothWays) {
  struct Case {
    const char* symbol;
    int id;
  };
  const Case cases[] = {
      {"IDOK", 1},
      {"IDCANCEL", 2},
      {"ID_SPLIT", 1100},
      {"IDC_SPLIT", 1100}, // an older journal's name for it
      {"ID_ALIGN", 33218},
      {"IDC_ALIGN", 33218},
      {"ID_JOURNAL_RECORD", 33035},
      {"ID_JOURNAL_STOP", 33036},
      {"ID_JOURNAL_PLAYBACK", 33037},
      {"ID_JOURNAL_STEP", 33038},
      {"ID_JOURNAL_PAUSE_PLAYBACK", 33366},
      {"ID_JOURNAL_CONTINUE_PLAYBACK", 33367},
      {"IDS_JOURNALOUTOFSEQUENCE", 38769},
      {"IDS_QEJ_FILTER", 10150},
      {"ID_BUTTON_SELECT", 32776},
      {"ID_ZOOM_OUT_X2", 32781},
      {"ID_FILE_NEW", 57600},
      {"ID_APP_EXIT", 57665},
      {"ID_SIMULATE_MULTIUNDO", 33153},
      {"IDD_GOTO_VIEW", 338},
      {"IDC_VIEWS_LIST", 1070},
      {"ID_RECORD_PREV", 59651},
      {"33037", 33037},   // a bare number
      {"123456", 123456}, // an id without a row
      {"-2", -2},
  };
  for (const Case& c : cases) {
    int id = 0;
    EXPECT_TRUE(resourceSymbolToId(AString(c.symbol), id)) << c.symbol;
    EXPECT_EQ(id, c.id) << c.symbol;
  }
  EXPECT_EQ(resourceIdToSymbol(33037), AString("ID_JOURNAL_PLAYBACK"));
  // IDC_SPLIT has the id 1100 as well, but the way back from the id gives ID_SPLIT.
  EXPECT_EQ(resourceIdToSymbol(1100), AString("ID_SPLIT"));
  EXPECT_EQ(resourceIdToSymbol(57600), AString("ID_FILE_NEW"));
  // An id without a row is written as its digits and read back as itself.
  EXPECT_EQ(resourceIdToSymbol(4242), AString("4242"));
  int back = 0;
  EXPECT_TRUE(resourceSymbolToId(resourceIdToSymbol(4242), back));
  EXPECT_EQ(back, 4242);
}

TEST(ResourceSymbols, ASymbolThatIsNeitherInTheTableNorANumberIsRefused) {
  // A number must be digits through to the end, with no plus sign or leading space, and must fit
  // an int, which 99999999999 does not. Symbols are matched with regard to case.
  for (const char* text :
       {"ID_NO_SUCH_COMMAND", "", "12a", "+5", " 5", "id_journal_playback", "99999999999"}) {
    // The 7 shows that a refused lookup leaves the caller's variable as it was.
    int id = 7;
    EXPECT_FALSE(resourceSymbolToId(AString(text), id)) << text;
    EXPECT_EQ(id, 7);
  }
}

TEST(ResourceSymbols, TheTableHoldsEverySymbolOnceEndingWithTheFrameworks) {
  const auto& rows = resourceSymbols();
  // The exact row count has to be changed together with the table.
  EXPECT_EQ(rows.size(), 2841u);
  std::set<std::string> seen;
  for (const auto& r : rows) EXPECT_TRUE(seen.insert(r.symbol).second) << r.symbol;
  EXPECT_EQ(rows.front().symbol, "IDOK");
  EXPECT_EQ(rows.back().symbol, "ID_RECORD_PREV");
  // Every symbol written from its id reads back as that id.
  for (const auto& r : rows) {
    // The round trip compares ids and not symbols, because a row that shares its id may come back
    // under another row's symbol.
    int id = 0;
    ASSERT_TRUE(resourceSymbolToId(resourceIdToSymbol(r.id), id));
    EXPECT_EQ(id, r.id) << r.symbol;
  }
  // The program's own symbols stand in ascending id order up to IDS_UNUSED_STRING.
  size_t last = 0;
  while (last < rows.size() && rows[last].symbol != "IDS_UNUSED_STRING") ++last;
  // If the marker symbol were missing, last would equal the row count and the reads below would
  // run past the end, so the test stops here.
  ASSERT_LT(last, rows.size());
  EXPECT_EQ(rows[last].id, 65520);
  // Equal neighbours are allowed because symbols can share an id.
  for (size_t i = 1; i <= last; ++i) EXPECT_LE(rows[i - 1].id, rows[i].id) << rows[i].symbol;
}

TEST(ResourceSymbols, ACommandDescriptorResolvesThroughItsLastWord) {
  const AString descriptor("Zoom &Out (2x) , 32781 , ID_ZOOM_OUT_X2");
  const std::wstring& text = descriptor.wstr();
  int id = 0;
  // Cuts after the last space, leaving ID_ZOOM_OUT_X2. With no space at all, rfind gives npos, and
  // adding 1 wraps to 0, which would pass the whole text.
  EXPECT_TRUE(resourceSymbolToId(AString(text.substr(text.rfind(L' ') + 1)), id));
  EXPECT_EQ(id, 32781);
}

TEST(ResourceSymbols, ASymbolReadsTheSameFromItsCharactersAndFromItsBytes) {
  // The list mixes symbols, a number and refused text with a character outside ASCII and a name of
  // 69 characters, where a narrow, a wide and a fixed-length path could part ways.
  for (const wchar_t* text :
       {L"ID_FILE_NEW", L"IDC_SPLIT", L"IDC_ALIGN", L"33037", L"+5", L"", L"nope", L"ID_\u00e9",
        L"ID_JOURNAL_CONTINUE_PLAYBACK_AND_THEN_SOME_MORE_WORDS_PAST_SIXTY_FOUR"}) {
    const AString symbol(text);
    // All three start from the same value, so after a refusal they still compare equal only if no
    // overload wrote to its variable.
    int fromText = -7, fromView = -7, fromBytes = -7;
    const bool a = resourceSymbolToId(symbol, fromText);
    const bool b = resourceSymbolToId(std::wstring_view(text), fromView);
    const bool c = resourceSymbolToId(std::string_view(symbol.astr()), fromBytes);
    EXPECT_EQ(a, b) << symbol.astr();
    EXPECT_EQ(a, c) << symbol.astr();
    EXPECT_EQ(fromText, fromView) << symbol.astr();
    EXPECT_EQ(fromText, fromBytes) << symbol.astr();
  }
  int id = 0;
  // The loop only compares the overloads with each other; this pins one of them to a known id.
  EXPECT_TRUE(resourceSymbolToId(std::wstring_view(L"IDC_SPLIT"), id));
  EXPECT_EQ(id, 1100);
}
