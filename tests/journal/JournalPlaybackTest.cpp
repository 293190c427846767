// Playback: the tree the journal's calls build, values handed out in file order, the
// version rule, modal pacing, and the reports of a journal that no longer matches.

#include "journal/JournalCommand.h"
#include "journal/JournalData.h"
#include "journal/JournalFile.h"
#include "journal/JournalHint.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "support/JournalTestKit.h"
#include "tarnel/AutoName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kVersion = "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"";

// Returns the whole message and tests nothing itself. The callers search in it or print it when a
// check fails.
std::string contains(const JournalPlaybackResult& r) { return r.message.astr(); }

class JournalPlayback : public ::testing::Test {
protected:
  // The second argument tells whether a journal may hold a value of the class that the program
  // never asks for. With false such a value stops the playback, with true it is skipped. A name
  // that is not registered is skipped as well.
  JournalPlayback() {
    JournalDataClass::add(AString(L"Probe"), false);
    JournalDataClass::add(AString(L"EditText"), false);
    JournalDataClass::add(AString(L"PageScale"), true);
    JournalDataClass::add(AString(L"MessageBox"), false);
    JournalDataClass::add(AString(L"BoxSelect"), false);
  }
  ScopedJournalMgr m_journal;
};

TEST_F(JournalPlayback, ValuesAreTakenInFileOrderFromTheirEventsScope) {
  std::vector<double> got;
  m_journal.onTestEvent([&](int) {
    for (int i = 0; i < 2; ++i) {
      // A new value object is made for each number, so the position in the file is kept by the
      // playback and not by the object.
      JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
      EXPECT_TRUE(v.lookAhead(JournalData::MC_Replace));
      got.push_back(v.m_value);
    }
  });
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1", "    QelJrn.Data \"Probe\" , 1.5",
                           "    QelJrn.Data \"Probe\" , -2", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(r.finished) << contains(r);
  EXPECT_EQ(got, (std::vector<double>{1.5, -2.0}));
}

// A path read back from a journal is resolved against the journal's start folder, and the
// folder of the file it names becomes the current one.
TEST_F(JournalPlayback, APathReadBackMakesItsFilesFolderTheCurrentOne) {
  // The current directory belongs to the whole process, so it is saved here and put back right
  // after the playback for the tests that follow.
  const AString before = AutoName::currentDirectory();
  AString resolved, current;
  m_journal.onTestEvent([&](int) {
    JournalDataNamed<JournalDataFileName> v(L"Probe", L"0.0");
    EXPECT_TRUE(v.lookAhead(JournalData::MC_Replace));
    resolved = v.m_path;
    current = AutoName::currentDirectory();
  });
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1",
                           "    QelJrn.Data \"Probe\" , \"models/a.zmo\"", "  QelJrn.Return",
                           "QelJrn.Return"});
  AutoName::setCurrentDirectory(before);
  EXPECT_TRUE(r.finished) << contains(r);
  const std::string start = before.astr();
  EXPECT_EQ(resolved.astr(), start + "/models/a.zmo");
  EXPECT_EQ(current.astr(), start + "/models");
}

TEST_F(JournalPlayback, AComputedNumberTheJournalWritesAsTheRecordedOneIsKeptWhole) {
  // The journal writes fourteen decimals: a replay that computes what the run computed keeps
  // its own number, not the rounded text, and ends in the same bits; another is replaced.
  const double third = 1.0 / 3.0, big = 2000.0 / 3.0;
  struct Case {
    double computed;
    const char* recorded;
    double expected;
  } const cases[] = {{third, "0.33333333333333", third},
                     {big, "666.66666666666663", big},
                     {0.5, "0.33333333333333", 0.33333333333333},
                     {third, "0.33333333333334", 0.33333333333334},
                     {-third, "0.33333333333333", 0.33333333333333}};
  for (const Case& c : cases) {
    double got = 0;
    m_journal.onTestEvent([&](int) {
      JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
      v.m_value = c.computed;
      EXPECT_TRUE(v.lookAhead(JournalData::MC_Replace));
      got = v.m_value;
    });
    auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1",
                             std::string("    QelJrn.Data \"Probe\" , ") + c.recorded,
                             "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_TRUE(r.finished) << contains(r);
    // The comparison is exact on purpose: a result rounded to fourteen decimals would be a
    // different double from 1/3.
    EXPECT_EQ(got, c.expected) << c.computed << " against " << c.recorded;
  }
}

TEST_F(JournalPlayback, AValueNotAskedForIsSkippedUnlessItsClassMayBe) {
  struct Case {
    const char* name;
    bool finished;
  };
  for (Case c : {Case{"PageScale", true}, Case{"MessageBox", false}, Case{"Unregistered", true}}) {
    // The handler asks for nothing, so the value line is still waiting when its event ends.
    m_journal.onTestEvent([](int) {});
    auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1",
                             std::string("    QelJrn.Data \"") + c.name + "\" , 1",
                             "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_EQ(r.finished, c.finished) << c.name << contains(r);
    if (!c.finished) {
      EXPECT_TRUE(r.outOfSequence);
      EXPECT_NE(contains(r).find("JournalData \"MessageBox\" from file was skipped"),
                std::string::npos)
          << contains(r);
      // The line named is that of the skipped value, not that of the event or of its Return.
      EXPECT_NE(contains(r).find("(journal line 3)"), std::string::npos) << contains(r);
      // Searching backwards from position 0 can only match at the very start, so this checks that
      // the message begins with the sentence.
      EXPECT_EQ(contains(r).rfind("Zolmo execution did not correspond to recorded journal "
                                  "sequence.\n\n",
                                  0),
                0u);
    }
  }
}

// The value exists since 1.063 and the journal has data version 1.062, so lookAhead returns false
// without reporting that the line is missing. The flag starts as true to show that the handler
// really set it.
TEST_F(JournalPlayback, AJournalOlderThanAValueDoesNotLookForIt) {
  bool taken = true;
  m_journal.onTestEvent([&](int) {
    JournalDataNamed<JournalDataAttribute> text(L"EditText", L"1.063");
    taken = text.lookAhead(JournalData::MC_Replace);
  });
  auto r = m_journal.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.062\"", "  QelJrn.TestEvent 1",
                           "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(r.finished) << contains(r);
  EXPECT_FALSE(taken);
}

TEST_F(JournalPlayback, AValueTheJournalLacksIsReportedAsNotFound) {
  m_journal.onTestEvent([](int) {
    // With version "0.0" the journal cannot be too old for the value, so its absence is an error
    // here.
    JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
    v.lookAhead(JournalData::MC_Replace);
  });
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_FALSE(r.finished);
  EXPECT_NE(contains(r).find("JournalData \"Probe\" not found in file"), std::string::npos);
}

TEST_F(JournalPlayback, ComparedValuesMatchAtTheirWrittenPrecision) {
  struct Case {
    const char* file;
    double current;
    bool finished;
  };
  // The current value is compared as the journal would write it: 1/3 matches its fourteen
  // decimals, while a difference of one in the last decimal does not. NaN matches NaN here,
  // although the two are unequal as doubles.
  const Case cases[] = {{"0.33333333333333", 1.0 / 3.0, true},
                        {"0.10000000000000", 0.1, true},
                        {"0.10000000000001", 0.1, false},
                        {"\"NaN\"", std::nan(""), true}};
  for (const Case& c : cases) {
    m_journal.onTestEvent([&](int) {
      JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
      v.m_value = c.current;
      v.lookAhead(JournalData::MC_Compare);
    });
    auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1",
                             std::string("    QelJrn.Data \"Probe\" , ") + c.file,
                             "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_EQ(r.finished, c.finished) << c.file << contains(r);
  }
}

// A count of one is written with the name of its element, any larger count without it, so the name
// given beside 21 is dropped and reads back empty.
TEST_F(JournalPlayback, BoxSelectionsOfOneAndOfManyReadBack) {
  JournalDataNamed<JournalDataBoxSelect> box(L"BoxSelect", L"0.0");
  box.m_counts[0] = 1;
  box.m_names[0] = AString(L"Walls : Basic");
  box.m_counts[1] = 21;
  box.m_names[1] = AString(L"ignored");
  EXPECT_EQ(box.descriptor(0), AString(L"1 before (Walls : Basic)"));
  EXPECT_EQ(box.descriptor(1), AString(L"21 boxed"));
  JournalDataNamed<JournalDataBoxSelect> back(L"BoxSelect", L"0.0");
  // Asserted rather than expected, because the checks below read what the parsing stored.
  ASSERT_TRUE(back.parseDescriptor(0, box.descriptor(0)));
  ASSERT_TRUE(back.parseDescriptor(1, box.descriptor(1)));
  EXPECT_EQ(back.m_counts[0], 1);
  EXPECT_EQ(back.m_names[0], AString(L"Walls : Basic"));
  EXPECT_EQ(back.m_counts[1], 21);
  EXPECT_TRUE(back.m_names[1].isEmpty());
  for (const wchar_t* bad : {L"", L"x before", L"1 before", L" 2 after", L"1 before (x"})
    EXPECT_FALSE(back.parseDescriptor(2, AString(bad))) << AString(bad).astr();
}

// A count of one needs its name in parentheses, as in "1 before (Walls : Basic)", so the first
// text cannot be parsed.
TEST_F(JournalPlayback, AMalformedBoxSelectionStopsThePlaybackWithAReport) {
  m_journal.onTestEvent([](int) {
    JournalDataNamed<JournalDataBoxSelect> box(L"BoxSelect", L"0.0");
    box.lookAhead(JournalData::MC_Replace);
  });
  auto r =
      m_journal.play({kVersion, "  QelJrn.TestEvent 1",
                      "    QelJrn.Data \"BoxSelect\" , \"1 before\" , \"0 boxed\" , \"0 after\"",
                      "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_FALSE(r.finished);
  EXPECT_NE(contains(r).find("malformed"), std::string::npos) << contains(r);
}

TEST_F(JournalPlayback, ModalDialogsPlayOneRecordedActionPerIdleTurn) {
  std::vector<int> order;
  JournalEvent* modal = nullptr;
  m_journal.onTestEvent([&](int which) {
    order.push_back(which);
    // The nested events 2 to 4 come through this same handler, and only event 1 plays the part of
    // the dialog.
    if (which != 1) return;
    // The event that opened a dialog: its loop turns idle three times.
    modal = JournalMgr::playingFile()->getPlayingEvent();
    for (int turn = 0; turn < 3; ++turn) {
      // Each turn leaves 0, -1 or -2 in the list before it plays. The expected order 1, 0, 2, -1,
      // 3, -2, 4 thus shows exactly one nested event after each turn.
      order.push_back(-turn);
      JournalMgr::playModalIdle(modal);
    }
  });
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1", "    QelJrn.TestEvent 2",
                           "    QelJrn.Return", "    QelJrn.TestEvent 3", "    QelJrn.Return",
                           "    QelJrn.TestEvent 4", "    QelJrn.Return", "  QelJrn.Return",
                           "QelJrn.Return"});
  EXPECT_TRUE(r.finished) << contains(r);
  EXPECT_EQ(order, (std::vector<int>{1, 0, 2, -1, 3, -2, 4}));
}

TEST_F(JournalPlayback, NestedEventsNobodyPlayedAreAnIllegalNesting) {
  m_journal.onTestEvent([](int) {});
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1", "    QelJrn.TestEvent 2",
                           "    QelJrn.Return", "  QelJrn.Return", "  QelJrn.TestEvent 3",
                           "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_FALSE(r.finished);
  EXPECT_NE(contains(r).find("illegal nesting of events\n(journal line 3)"), std::string::npos)
      << contains(r);
}

TEST_F(JournalPlayback, MalformedJournalsAreErrorsNamingTheirLine) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  // The rows without the version line start counting at the journal's own first line. The row
  // missing a Return closes its event but not the scope of the journal.
  const Case cases[] = {
      {{"QelJrn.TestEvent 1"}, "journal line 1: QelJrn.TestEvent before QelJrn.Version"},
      {{kVersion, "QelJrn.Return", "QelJrn.Return"},
       "journal line 3: QelJrn.Return after the journal's last QelJrn.Return"},
      {{kVersion, "  QelJrn.NoSuchVerb 1", "QelJrn.Return"},
       "journal line 2: QelJrn.NoSuchVerb is no journal verb"},
      {{kVersion, "  QelJrn.TestEvent \"word\"", "QelJrn.Return"},
       "journal line 2: QelJrn.TestEvent: argument 1: type mismatch"},
      {{kVersion, "  QelJrn.Command \"Open , x , NO_SUCH_SYMBOL\"", "QelJrn.Return"},
       "journal line 2: QelJrn.Command \"Open , x , NO_SUCH_SYMBOL\" names no command"},
      {{kVersion, "  QelJrn.Directive \"Probe\" , 1", "QelJrn.Return"},
       "directive \"Probe\" names no journal value that runs one\n(journal line 2)"},
      {{kVersion, "  QelJrn.TestEvent 1", "  QelJrn.Return"},
       "journal file was incomplete (missing one or more QelJrn.Returns)"},
      {{"QelJrn.Version \"0.500 (alpha)\""},
       "journal line 1: QelJrn.Version: argument 2 is missing"},
  };
  m_journal.onTestEvent([](int) {});
  for (const Case& c : cases) {
    auto r = m_journal.play(c.lines);
    EXPECT_FALSE(r.finished) << c.message;
    EXPECT_NE(contains(r).find(c.message), std::string::npos) << contains(r);
  }
}

TEST_F(JournalPlayback, OldValueVerbsBuildTheValueLinesOfToday) {
  struct Case {
    const char* line;
    const char* name;
    std::vector<std::string> values;
  };
  // The old MessageBox verb has its two arguments swapped, FileName gets "IDOK" put in front, and
  // ViewPageRect loses its first argument. A value line ends at its first empty argument, so the 3
  // of "Stops" is dropped.
  const Case cases[] = {
      {"QelJrn.MessageBox \"a\" , \"b\"", "MessageBox", {"b", "a"}},
      {"QelJrn.FileName \"x.qel\"", "File Name", {"IDOK", "x.qel"}},
      {"QelJrn.ViewPageRect \"view\" , 1 , 2 , 3 , 4 , 5 , 6",
       "PageRect",
       {"1", "2", "3", "4", "5", "6"}},
      {"QelJrn.Data \"PageRect\" , 1 , 2 , 3 , 4 , 5 , 6",
       "PageRect",
       {"1", "2", "3", "4", "5", "6"}},
      {"QelJrn.Data \"Empty\"", "Empty", {}},
      {"QelJrn.Data \"Stops\" , 1 , , 3", "Stops", {"1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> values;
    AString name;
    m_journal.onTestEvent([&](int) {
      // The pending line is read directly instead of through a value class, so the test sees what
      // the verb was turned into.
      JournalHint* hint = JournalMgr::playingFile()->nextPendingHint();
      // In a lambda the assertion leaves only the handler. The name then stays empty and the check
      // after the playback fails too.
      ASSERT_NE(hint, nullptr);
      name = hint->getName();
      for (const JournalValue& v : hint->getValues()) values.push_back(v.toText().astr());
    });
    m_journal.play({kVersion, "  QelJrn.TestEvent 1", std::string("    ") + c.line,
                    "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_EQ(name, AString(c.name)) << c.line;
    EXPECT_EQ(values, c.values) << c.line;
  }
}

TEST_F(JournalPlayback, PeekAheadLooksPastUnregisteredValuesOnly) {
  bool peek = false, blocked = true;
  m_journal.onTestEvent([&](int) {
    // Peeking takes nothing from the journal. PageScale is found behind the unregistered value,
    // and because it is still there at the second call it hides EditText, even though it belongs
    // to a class that may be skipped.
    peek = JournalData::peekAhead(AString(L"PageScale"));
    blocked = JournalData::peekAhead(AString(L"EditText"));
  });
  m_journal.play({kVersion, "  QelJrn.TestEvent 1", "    QelJrn.Data \"Unregistered\" , 1",
                  "    QelJrn.Data \"PageScale\" , 1", "    QelJrn.Data \"EditText\" , \"t\"",
                  "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(peek);
  EXPECT_FALSE(blocked);
}

TEST_F(JournalPlayback, AReplayThatRecordsWritesTheReplayedValues) {
  // Recording has to start before the playback, so that the values asked for during the replay are
  // written as well.
  m_journal.startRecording();
  m_journal.onTestEvent([](int) {
    JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
    // The computed 99 is replaced by the journal's 7 before the value line is written, so the new
    // journal holds 7.
    v.m_value = 99;
    v.lookAhead(JournalData::MC_Replace);
  });
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1", "    QelJrn.Data \"Probe\" , 7",
                           "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(r.finished) << contains(r);
  std::string text = m_journal.stopRecording();
  EXPECT_NE(text.find(", 7.00000000000000\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("' finished journal file playback"), std::string::npos);
}

TEST_F(JournalPlayback, ALongJournalsValuesAreFoundWithoutRewalkingItsStart) {
  // Many values in one scope: each search starts where the last one ended.
  constexpr int kValues = 20000;
  std::vector<std::string> lines{kVersion, "  QelJrn.TestEvent 1"};
  for (int i = 0; i < kValues; ++i)
    lines.push_back("    QelJrn.Data \"Probe\" , " + std::to_string(i));
  lines.push_back("  QelJrn.Return");
  lines.push_back("QelJrn.Return");
  double sum = 0;
  m_journal.onTestEvent([&](int) {
    for (int i = 0; i < kValues; ++i) {
      JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
      v.lookAhead(JournalData::MC_Replace);
      sum += v.m_value;
    }
  });
  auto r = m_journal.play(lines);
  EXPECT_TRUE(r.finished) << contains(r);
  // The numbers 0 to 19999 add up to 199990000, which a double holds exactly, so a value lost,
  // repeated or misread changes the sum.
  EXPECT_EQ(sum, kValues * (kValues - 1) / 2.0);
}

TEST_F(JournalPlayback, APlayedTopLevelEventIsReleasedAndALaterBadLineIsStillNamed) {
  // Under the file stays only what is still to play: each event finds itself alone there,
  // with its own values, and a value one of them lacks is still reported at its line.
  std::vector<int> siblings;
  std::vector<double> got;
  m_journal.onTestEvent([&](int) {
    // Counted before the value is asked for, so event 3 still adds its entry although its lookup
    // fails. That gives three counts but only two values.
    siblings.push_back(JournalMgr::playingFile()->childCount());
    JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
    if (v.lookAhead(JournalData::MC_Replace)) got.push_back(v.m_value);
  });
  auto r = m_journal.play(
      {kVersion, "  QelJrn.TestEvent 1", "    QelJrn.Data \"Probe\" , 1", "  QelJrn.Return",
       "  QelJrn.Data \"PageScale\" , 1", "  QelJrn.TestEvent 2", "    QelJrn.Data \"Probe\" , 2",
       "  QelJrn.Return", "  QelJrn.TestEvent 3", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_EQ(siblings, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(got, (std::vector<double>{1.0, 2.0}));
  EXPECT_FALSE(r.finished);
  EXPECT_NE(contains(r).find("JournalData \"Probe\" not found in file"), std::string::npos)
      << contains(r);
  EXPECT_NE(contains(r).find("(journal line 9)"), std::string::npos) << contains(r);
}

} // namespace

namespace {

/// A main window whose commands are all enabled; each asks for one "Probe" value, which
/// the first run computes.
class ProbeHost : public JournalHost {
public:
  bool isCommandEnabled(unsigned) override { return true; }
  void runCommand(unsigned id) override {
    // As the main window does: the command is recorded while it runs.
    auto command = JournalCommand::recordId(id);
    // The depth is raised whether or not there is a command object to begin, and lowered again in
    // the same way, so that the counter stays balanced.
    int depth = ++journalEventDepth;
    if (command) command->begin(depth);
    JournalDataNamed<JournalDataDouble> v(L"Probe", L"0.0");
    // The computed numbers differ from those in the script, so what ends up in seen shows whether
    // the journal's value was taken.
    v.m_value = id == 57600 ? 1.0 / 3.0 : -0.5;
    v.lookAhead(JournalData::MC_Replace);
    seen.push_back(v.m_value);
    if (command) command->end(depth);
    --journalEventDepth;
  }
  std::vector<double> seen;
};

// A run driven by a journal, recorded; then that recording replayed while recording.
std::string playWhileRecording(ScopedJournalMgr& journal, const std::string& text,
                               JournalPlaybackResult* result) {
  // The recording is opened first and closed last, so it holds both the playback's own comments
  // and the commands that the playback runs.
  journal.startRecording();
  *result = journal.playText(text);
  return journal.stopRecording();
}

TEST(JournalScript, ARecordedJournalReplaysIntoTheSameBytes) {
  JournalDataClass::add(AString(L"Probe"), false);
  ProbeHost host;
  JournalHost::install(&host);
  // The script is not written as the recorder writes: it has bare line feeds, short numbers and a
  // value continued on a second line. So the first replay brings it into recorded form, and only
  // the two recordings are compared with each other.
  const std::string script = "Dim QelJrn\nSet QelJrn = QelJournalScript\n"
                             "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n"
                             "  QelJrn.Command \"New , 57600 , 57600\"\n"
                             "    QelJrn.Data \"Probe\" , 0.25\n"
                             "  QelJrn.Return\n"
                             "  QelJrn.Command \"Open , 57601 , 57601\"\n"
                             "    QelJrn.Data \"Probe\" , _\n        \"NaN\"\n"
                             "  QelJrn.Return\n"
                             "QelJrn.Return\n";
  JournalPlaybackResult first, second;
  std::string a, b;
  {
    ScopedJournalMgr journal;
    a = playWhileRecording(journal, script, &first);
  }
  {
    // A second manager is used, so that nothing counted or remembered in the first recording can
    // affect the second.
    ScopedJournalMgr journal;
    b = playWhileRecording(journal, a, &second);
  }
  JournalHost::install(nullptr);
  EXPECT_TRUE(first.finished) << first.message.astr();
  EXPECT_TRUE(second.finished) << second.message.astr();
  EXPECT_EQ(a, b);
  // Both replays add to the same list, giving 0.25, NaN, 0.25, NaN. The last one has been through
  // a recording and back.
  ASSERT_EQ(host.seen.size(), 4u);
  EXPECT_EQ(host.seen[0], 0.25);
  EXPECT_TRUE(std::isnan(host.seen[3]));
}

TEST(JournalScript, MalformedJournalsAreErrorsNamingTheirLine) {
  struct Case {
    const char* text;
    const char* message;
    int line;
  };
  const Case cases[] = {
      {"Dim QelJrn\nSet QelJrn = QelJournalScript\nQelJrn.Return\n",
       "QelJrn.Return before QelJrn.Version", 3},
      {"Set QelJrn = QelJournalScript\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\nQelJrn.Bogus "
       "1\n",
       "Bogus", 3},
      {"Set QelJrn = QelJournalScript\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n"
       "QelJrn.Command \"x , 1 , \" & vbCrLf\n  If x Then\n",
       "", 4},
      {"Set QelJrn = QelJournalScript\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n"
       "QelJrn.LButtonDown 1 , \"seventy\" , 46\n",
       "", 3},
      {"Set QelJrn = QelJournalScript\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n"
       "  QelJrn.Command \"Open , 57601 , 57601\"\n",
       "journal file was incomplete", 0},
  };
  for (const Case& c : cases) {
    ScopedJournalMgr journal;
    auto r = journal.playText(c.text);
    EXPECT_FALSE(r.finished) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text << r.message.astr();
    EXPECT_NE(r.message.astr().find(c.message), std::string::npos) << r.message.astr();
  }
}

TEST(JournalScript, EventsNestedPastTheLimitAreRefusedAtTheirLine) {
  // Far more unclosed events than the limit: the one past it names its line, and the
  // events already open are taken down with the playback.
  std::string text =
      "Set QelJrn = QelJournalScript\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n";
  // None of these events has a Return, so each one opens inside the one before it.
  for (int i = 0; i < 50000; ++i) text += "  QelJrn.Command \"Open , 57601 , 57601\"\n";
  ScopedJournalMgr journal;
  auto r = journal.playText(text);
  EXPECT_FALSE(r.finished);
  EXPECT_EQ(r.line, 2 + JournalFile::kMaxOpenEvents + 1) << r.message.astr();
  EXPECT_NE(r.message.astr().find("the events are nested too deeply (more than 1000 open)"),
            std::string::npos)
      << r.message.astr();
}

TEST(JournalEventTree, DeepAndWideTreesAreDestroyedWhole) {
  // A chain 200,000 deep, and one whose every event also holds a value: the stack of a
  // recursive destruction would not hold either.
  struct Counted : JournalEvent {
    // The counter is shared by all nodes and lives outside the tree, so it can still be read when
    // the tree is gone.
    explicit Counted(int* count) : m_count(count) {}
    ~Counted() override { ++*m_count; }
    int* m_count;
  };
  for (bool withValues : {false, true}) {
    int destroyed = 0;
    const int depth = 200000;
    {
      // The root is a plain event and is not counted, so the totals are 200000 for the bare chain
      // and 400000 with the values.
      auto root = std::make_unique<JournalEvent>();
      JournalEvent* at = root.get();
      for (int i = 0; i < depth; ++i) {
        auto* next = new Counted(&destroyed);
        // The parent takes ownership of the child, which is why nothing here deletes the nodes and
        // the end of the root must destroy them all.
        at->addChild(next);
        if (withValues) at->addChild(new Counted(&destroyed));
        at = next;
      }
    }
    EXPECT_EQ(destroyed, withValues ? 2 * depth : depth);
  }
}

} // namespace
