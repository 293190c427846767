#include "shell/application/ShellJournal.h"
#include "support/JournalTestKit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

namespace {

// Records one event as a window records it: one level deeper while it runs.
template <class E> void recordOne(std::unique_ptr<E> event) {
  if (!event) return;
  const int depth = ++journalEventDepth;
  event->begin(depth);
  event->end(depth);
  --journalEventDepth;
}

TEST(ShellJournalEvents, KeyMouseWheelAndDesignBarLines) {
  registerShellJournal();
  ScopedJournalMgr journal;
  journal.startRecording();
  recordOne(JournalKey::record(9, true, true));
  recordOne(JournalKey::record('A', false, false)); // not a journaled key
  recordOne(JournalMouse::record(1, 0x21, 10, -20));
  recordOne(JournalMouseWheel::record(0, -120, 5, 6));
  recordOne(JournalDesignBar::record(AString(L"SelectPane"), AString(L"The \"Basics\"")));
  // Input caused by an event in progress is not recorded again.
  ++journalEventDepth;
  EXPECT_EQ(JournalMouse::record(0, 0, 1, 1), nullptr);
  --journalEventDepth;
  const std::string text = journal.stopRecording();
  EXPECT_NE(text.find("QelJrn.Key   12 , \"Tab\""), std::string::npos) << text;
  EXPECT_EQ(text.find("QelJrn.Key    0"), std::string::npos) << "any key but Tab writes no line";
  EXPECT_NE(text.find("QelJrn.LButtonDown    1 ,     10 ,    -20"), std::string::npos)
      << "without the bit 0x20";
  EXPECT_NE(text.find("QelJrn.Wheel      0 , -120 ,      5 ,      6"), std::string::npos);
  EXPECT_NE(text.find("QelJrn.DesignBar \"SelectPane\" , \"The \"\"Basics\"\"\""),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("MouseMove"), std::string::npos);
}

// The mouse line is put together by hand; it must read as "QelJrn.%ls %4d , %6d , %6d"
// writes it, for numbers wider than their columns and negative ones too.
TEST(ShellJournalEvents, MouseLinesAreWrittenAsTheirFormatWritesThem) {
  struct Case {
    int kind;
    unsigned flags;
    int x, y;
  };
  const Case cases[] = {{0, 0, 0, 0},
                        {2, 0x25, -1, 999999},
                        {9, 0xFFFFFFFFu, 1234567, -123456},
                        {4, 12345, INT_MIN, INT_MAX},
                        {7, 0x20, -99999, 5}};
  registerShellJournal();
  for (const Case& c : cases) {
    ScopedJournalMgr journal;
    journal.startRecording();
    recordOne(JournalMouse::record(c.kind, c.flags, c.x, c.y));
    const std::string text = journal.stopRecording();
    char expected[128];
    std::snprintf(expected, sizeof expected, "  QelJrn.%s %4d , %6d , %6d\r\n",
                  AString(JournalMouse::kindName(c.kind)).astr().c_str(),
                  static_cast<int>(c.flags & ~0x20u), c.x, c.y);
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }
}

TEST(ShellJournalEvents, AKeyLineNamingNoJournaledKeyStopsThePlaybackNamingTheLine) {
  registerShellJournal();
  ScopedJournalMgr journal;
  auto result = journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"",
                              "  QelJrn.Key 0 , \"F13\"", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_FALSE(result.finished);
  EXPECT_TRUE(result.outOfSequence);
  EXPECT_NE(result.message.astr().find("F13"), std::string::npos) << result.message.astr();
  EXPECT_EQ(result.line, 2);
  // Key, mouse and wheel lines without an active view are dropped silently.
  auto quiet =
      journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"", "  QelJrn.Key 0 , \"Tab\"",
                    "  QelJrn.Return", "  QelJrn.LButtonDown 1 , 10 , 10", "  QelJrn.Return",
                    "  QelJrn.Wheel 0 , -120 , 1 , 1", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(quiet.finished) << quiet.message.astr();
}

} // namespace
