// End to end: a run of commands, mouse events in a view window and a message box answered
// through "MessageBox" is recorded; its journal replays on the same windows while
// recording, and the replay's journal is the first one with only the playback's own
// notes added, and replays again into itself byte for byte.

#include "CanvasFixture.h"

#include "canvas/CanvasJournalLink.h"
#include "canvas/Editor.h"
#include "frame/CmdTarget.h"
#include "journal/JournalData.h"
#include "journal/JournalHost.h"
#include "shell/application/ShellCommands.h"
#include "support/JournalTestKit.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"

namespace {

// A command that keeps the running tool: the frame routes it past the tool first.
constexpr unsigned kAskCommand = 33094;

// A tool that notes where each click lands in the model.
class ClickTool : public Editor {
public:
  explicit ClickTool(std::vector<double>* seen) : m_pSeen(seen) {}
  int statusPrompt() override { return 10019; }
  EditorResult onLButtonDown(MouseEvent* e) override {
    m_pSeen->push_back(e->position[0]);
    m_pSeen->push_back(e->position[1]);
    return 0;
  }
  EditorResult onLButtonUp(MouseEvent*) override { return 0; }

private:
  std::vector<double>* m_pSeen;
};

class JournalEndToEnd : public CanvasFixture {
protected:
  JournalEndToEnd() {
    registerCanvasJournal();
    JournalHost::install(&m_host);
    // A command that asks a question: the user says Yes, a replay takes the recorded answer.
    testMainFrame().onCommand(
        kAskCommand,
        [this](unsigned) {
          JournalDataNamed<JournalDataAnswerBox> box(L"MessageBox", L"0.0");
          box.answer(JournalMgr::isNowPlaying() ? 1 : 6);
          box.lookAhead(JournalData::MC_Replace);
          m_answers.push_back(box.answer());
        },
        [](CCmdUI& ui) { ui.Enable(true); });
  }
  ~JournalEndToEnd() override {
    getDocEditMgr()->abortEditors(nullptr);
    testMainFrame().removeCommand(kAskCommand);
    JournalHost::install(nullptr);
  }

  // The user's run: a command, a click and a drag in the view window, the command again.
  void userRun() {
    startTool();
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kAskCommand, 0), 0);
    m_window->processMouse(1, 1, 70, 46);
    m_window->processMouse(2, 0, 70, 46);
    m_window->processMouse(1, 1, 120, 80);
    m_window->processMouse(2, 0, 150, 90);
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kAskCommand, 0), 0);
    runQueuedFunctions();
  }

  void startTool() {
    getDocEditMgr()->abortEditors(nullptr);
    startEditor(&m_shell, new ClickTool(&m_clicks), 33000);
  }

  TestFrameHost m_host;
  std::vector<int> m_answers;
  std::vector<double> m_clicks;
};

TEST_F(JournalEndToEnd, ARecordedRunReplaysIntoTheSameJournal) {
  std::string first, second, third;
  JournalPlaybackResult replayed, again;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    userRun();
    first = journal.stopRecording();
  }
  ASSERT_NE(first.find("QelJrn.LButtonDown    1 ,     70 ,     46\r\n"), std::string::npos)
      << first;
  ASSERT_NE(first.find("QelJrn.Data \"MessageBox\"  _\r\n            , \"IDYES\""),
            std::string::npos)
      << first;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    startTool();
    replayed = journal.playText(first);
    second = journal.stopRecording();
  }
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    startTool();
    again = journal.playText(second);
    third = journal.stopRecording();
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr();
  EXPECT_TRUE(again.finished) << again.message.astr();
  EXPECT_EQ(withoutPlaybackNotes(second), first);
  EXPECT_EQ(third, second);
  EXPECT_EQ(m_answers, (std::vector<int>{6, 6, 6, 6, 6, 6}))
      << "the recorded Yes, not the replay's OK";
  // Every run's clicks land where the user's did.
  ASSERT_EQ(m_clicks.size(), 12u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m_clicks[i + 4], m_clicks[i]);
    EXPECT_EQ(m_clicks[i + 8], m_clicks[i]);
  }
}

TEST_F(JournalEndToEnd, AReplayedCommandThatIsDisabledStopsNamingTheCommandAndLine) {
  ScopedJournalMgr journal;
  auto r = journal.playText("Set QelJrn = QelJournalScript\n"
                            "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n"
                            "  QelJrn.Command \"Nothing , 33999 , 33999\"\n"
                            "  QelJrn.Return\n"
                            "QelJrn.Return\n");
  EXPECT_FALSE(r.finished);
  EXPECT_TRUE(r.outOfSequence);
  EXPECT_EQ(r.line, 3);
  EXPECT_NE(r.message.astr().find("command not enabled \" , 33999 , 33999\""), std::string::npos)
      << r.message.astr();
}

// A picking tool's selection changes and control clicks are values of the journal: recorded
// as they happen, and at playback a different one stops the playback at its line.
TEST_F(JournalEndToEnd, SelectionAndControlAreRecordedAndMustAgreeAtPlayback) {
  struct Case {
    std::function<void()> act;
    const char* line;
    const char* recordedOther;
  };
  const Case cases[] = {
      {[] {
         // As a picking tool passes its change.
         JournalDataNamed<JournalDataSelection> value(L"Selection", L"1.006");
         value.changeType(4);
         value.className(AString(L"Wall"));
         value.pickDepth(2);
         value.lookAhead(JournalData::MC_Compare);
       },
       "QelJrn.Data \"Selection\"  _\r\n            , \"SEL_ADDED\", \"Wall\", "
       "2.00000000000000\r\n",
       "QelJrn.Data \"Selection\" , \"SEL_ADDED\" , \"Door\" , 2\n"},
      {[] {
         JournalDataNamed<JournalDataControl> value(L"Control", L"1.006");
         value.className(AString(L"(no element)"));
         value.pickDepth(0);
         value.lookAhead(JournalData::MC_Compare);
       },
       "QelJrn.Data \"Control\"  _\r\n            , \"(no element)\", 0.00000000000000\r\n",
       "QelJrn.Data \"Control\" , \"(no element)\" , 1\n"},
  };
  for (const Case& c : cases) {
    std::string recorded;
    {
      ScopedJournalMgr journal;
      journal.startRecording();
      testMainFrame().onCommand(
          33511, [&](unsigned) { c.act(); }, [](CCmdUI& ui) { ui.Enable(true); });
      testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(33511, 0), 0);
      recorded = journal.stopRecording();
    }
    EXPECT_NE(recorded.find(c.line), std::string::npos) << recorded;
    ScopedJournalMgr journal;
    auto same = journal.playText(recorded);
    EXPECT_TRUE(same.finished) << same.message.astr();
    auto other = journal.playText("Set QelJrn = QelJournalScript\n"
                                  "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n"
                                  "  QelJrn.Command \"Probe , 33511 , 33511\"\n"
                                  "    " +
                                  std::string(c.recordedOther) +
                                  "  QelJrn.Return\n"
                                  "QelJrn.Return\n");
    EXPECT_FALSE(other.finished) << recorded;
    EXPECT_TRUE(other.outOfSequence);
    EXPECT_NE(other.message.astr().find("from file not matched"), std::string::npos)
        << other.message.astr();
  }
  testMainFrame().removeCommand(33511);
}

} // namespace
