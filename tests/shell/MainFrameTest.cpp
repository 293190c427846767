/*
 * Sends the main frame the messages that menus, toolbar buttons, accelerators, dropped files and
 * help requests produce, and checks both their effect and what the journal recorded. The frame
 * outlives the tests, so handlers are added through handle() and taken off by the fixture's
 * destructor, and a test that flips a switch flips it back. A test calls record() first;
 * recorded() then reads the journal text from the mark that clearRecorded() set, so steps can be
 * checked separately. Commands sent with SendMessage run at once, while posted work waits for
 * runQueuedFunctions or PumpMessages.
 */
#include "frame/AnswerSource.h"
#include "frame/Environment.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "journal/JournalData.h"
#include "journal/JournalEvent.h"
#include "journal/JournalMgr.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/browser/DesignBar.h"
#include "support/JournalTestKit.h"
#include "support/TestMainFrame.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

namespace {

// A recording journal for the test's lifetime; the commands it records, in order.
class MainFrameTest : public ::testing::Test {
protected:
  // Work still queued from an earlier test is run off first, because tests here check exact counts
  // of queued functions.
  MainFrameTest() : m_frame(testMainFrame()) { runQueuedFunctions(); }
  ~MainFrameTest() override {
    // Recording stops before the clean-up, so nothing that runs below is added to the journal.
    m_journal.mgr().setRecordingState(JournalMgr::Off);
    for (unsigned id : m_handled) m_frame.removeCommand(id);
    // The queue is emptied after the handlers are gone: they capture locals of the test body,
    // which no longer exist, so a command still posted must not find one.
    runQueuedFunctions();
  }
  void record() { m_journal.startRecording(); }
  /// Forgets what was recorded so far.
  void clearRecorded() { m_from = m_journal.recorded().size(); }
  /// The ids of the recorded commands ("Jrn.Command"), or the texts of the recorded values
  /// of that name, since the last clearRecorded.
  std::vector<std::string> recorded(const char* name) const {
    std::vector<std::string> out;
    for (const std::string& line :
         ScopedJournalMgr::joinedLines(m_journal.recorded().substr(m_from))) {
      std::string verb;
      XJournal::Args args;
      // Lines that do not parse as journal calls are passed over and do not fail the test.
      if (!ScopedJournalMgr::parseLine(line, &verb, &args)) continue;
      if (std::string(name) == "Jrn.Command" && verb == "Command") {
        std::string d = args[0].toText().astr();
        // The id stands between the first and the last " , " of the text. In "x , 33500 , y", a is
        // 1 and b is 9, so five characters from position 4 are taken: "33500".
        size_t a = d.find(" , "), b = d.rfind(" , ");
        out.push_back(d.substr(a + 3, b - a - 3));
      } else if (verb == "Data" && args[0].toText().astr() == name && args.size() > 1) {
        out.push_back(args[1].toText().astr());
      }
    }
    return out;
  }
  // Adds a command whose update handler gives a fixed enabled state, so that a test can also
  // register a disabled command. The id is kept for removal in the destructor.
  void handle(unsigned id, std::function<void()> run, bool enabled = true) {
    m_frame.onCommand(
        id, [run](unsigned) { run(); }, [enabled](CCmdUI& ui) { ui.Enable(enabled); });
    m_handled.push_back(id);
  }

  MFCMainFrame& m_frame;
  ScopedJournalMgr m_journal;
  // Offset into the recorded text where recorded() starts reading; 0 covers the whole recording.
  size_t m_from = 0;
  std::vector<unsigned> m_handled;
};

TEST_F(MainFrameTest, MenuAndToolbarCommandsAreRecordedAlikeAndPostedOnesNotAtAll) {
  int runs = 0;
  handle(33500, [&] { ++runs; });
  record();
  m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(33500, 0), 0);                          // menu
  m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(33500, 0), m_frame.getToolBarHandle()); // toolbar
  m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(33500, 1), 0);                          // accelerator
  // The posted command reaches the same handler through the queue, which makes the fourth run, but
  // adds no fourth record.
  postCommand(33500);
  EXPECT_EQ(runQueuedFunctions(), 1);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(recorded("Jrn.Command"), (std::vector<std::string>{"33500", "33500", "33500"}));

  // Neither Play and Stop, nor the window list, nor a control's notification.
  clearRecorded();
  for (unsigned id : {33036u, 33037u, 0xFF00u, 0xFF10u})
    m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  // A high word of 0 is a menu and 1 an accelerator; 5 is a control's notification code, so the
  // message is not taken as a command even though 33500 has a handler.
  m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(33500, 5), 0);
  // 0xFF11 is 65297, the first id past the window list's last one, 0xFF10. It is recorded although
  // this test gives it no handler.
  m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(0xFF11, 0), 0);
  EXPECT_EQ(recorded("Jrn.Command"), (std::vector<std::string>{"65297"}));
  // Closing the main window is Exit; other system commands are not recorded.
  clearRecorded();
  // Windows uses the low four bits of a system command's wParam internally. The added 2 checks
  // that they are masked off before the comparison with SC_CLOSE.
  m_frame.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 2, 0);
  m_frame.SendMessage(WM_SYSCOMMAND, 0xF020, 0);
  EXPECT_EQ(recorded("Jrn.Command"), (std::vector<std::string>{"57665"}));
}

TEST_F(MainFrameTest, PostedWorkRunsOneEventLevelDeeperInTheOrderPosted) {
  // The posted functions are plain function pointers, so their lambdas cannot capture; what they
  // write to has to be static. Statics survive a repeated run of the test, hence the clear.
  static std::string log;
  log.clear();
  static int depthInside = 0;
  postQueuedFunction(
      [](void* a) {
        log += static_cast<const char*>(a);
        depthInside = journalEventDepth;
        // Posted while "a" is running, "c" lands behind "b", which was already waiting. The same
        // run still takes it, so the count is 3 and the log reads "abc".
        postQueuedFunction([](void*) { log += "c"; }, nullptr);
      },
      const_cast<char*>("a"));
  postQueuedFunction([](void* a) { log += static_cast<const char*>(a); }, const_cast<char*>("b"));
  EXPECT_EQ(getQueuedFunctionCount(), 2);
  const int before = journalEventDepth;
  EXPECT_EQ(runQueuedFunctions(), 3);
  EXPECT_EQ(log, "abc");
  EXPECT_EQ(depthInside, before + 1);
  EXPECT_EQ(journalEventDepth, before);
  // A disabled posted command does not run.
  int runs = 0;
  handle(
      33501, [&] { ++runs; }, false);
  postCommand(33501);
  // The disabled command is accepted into the queue; it is held back when the queue runs.
  EXPECT_EQ(getPostedCommands(), Arr<unsigned>({33501}));
  runQueuedFunctions();
  EXPECT_EQ(runs, 0);
}

TEST_F(MainFrameTest, DroppedFilesAreOneEventOfValuesAndAPathTooLongIsRefused) {
  std::vector<std::string> opened;
  // The hook stands in for opening a document and captures a local by reference, so it is set back
  // to null at the end of the test.
  m_frame.m_openDocument = [&](const AString& path) { opened.push_back(path.astr()); };
  record();
  dropFilesOnWindow(m_frame.GetSafeHwnd(),
                    {AString(L"/p/a.zmo"), AString(L"/p/b.zmo"), AString(L"/p/c.zmo")});
  EXPECT_EQ(opened, (std::vector<std::string>{"/p/a.zmo", "/p/b.zmo", "/p/c.zmo"}));
  EXPECT_EQ(recorded("Dropped File Name"), opened);

  // A path the system would cut opens nothing and says so.
  opened.clear();
  clearRecorded();
  // Holds a single answer, for the one message box expected below.
  ScriptedAnswerSource answers{IDOK};
  ScopedAnswerSource installed(&answers);
  // The path has 1 + 300 + 4 = 305 characters, more than the 260 of MAX_PATH.
  const std::string longPath = "/" + std::string(300, 'x') + ".zmo";
  dropFilesOnWindow(m_frame.GetSafeHwnd(), {AString(longPath), AString(L"/p/d.zmo")});
  // The refused path does not end the drop: the file after it is still opened.
  EXPECT_EQ(opened, (std::vector<std::string>{"/p/d.zmo"}));
  ASSERT_EQ(answers.questions().size(), 1u);
  EXPECT_NE(answers.questions()[0].text.astr().find(longPath), std::string::npos);

  // At replay the paths come from the journal, in order.
  m_journal.stopRecording();
  opened.clear();
  // There is no drop handle to read during playback, so null is passed and the three paths have to
  // come from the Data lines of the journal's event.
  m_journal.onTestEvent([&](int) { m_frame.openDroppedFiles(nullptr); });
  auto result = m_journal.play(
      {"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"", "  QelJrn.TestEvent 1",
       "    QelJrn.Data \"Dropped File Name\" , \"/q/1.zmo\"",
       "    QelJrn.Data \"Dropped File Name\" , \"/q/2.zmo\"",
       "    QelJrn.Data \"Dropped File Name\" , \"/q/3.zmo\"", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(result.finished) << result.message.astr();
  EXPECT_EQ(opened, (std::vector<std::string>{"/q/1.zmo", "/q/2.zmo", "/q/3.zmo"}));
  m_frame.m_openDocument = nullptr;
}

TEST_F(MainFrameTest, HelpCommandsMapOntoHtmlHelp) {
  struct {
    unsigned command;
    uintptr_t data;
    // The HtmlHelp command and its data, in the order called. HELP_CONTEXT (1) becomes
    // HH_HELP_CONTEXT (15) with the context kept, while HELP_FINDER (11) goes to the first topic
    // and drops the data.
    std::vector<std::string> calls;
    bool warns;
  } cases[] = {
      // A context is retried as the first topic when it fails (the viewer is missing).
      {1, 42, {"HtmlHelp  15 42", "HtmlHelp  0 0"}, false},
      {11, 42, {"HtmlHelp  0 0"}, false},
      {4, 42, {"HtmlHelp  3 42"}, true},
  };
  for (const auto& c : cases) {
    clearRecordedSystemCalls();
    ScopedWarnCapture warnings;
    ScopedAnswerSource none(nullptr);
    m_frame.WinHelp(c.data, c.command);
    std::vector<std::string> calls;
    for (const AString& call : getRecordedSystemCalls()) calls.push_back(call.astr());
    EXPECT_EQ(calls, c.calls) << c.command;
    // Compared with == so that a missing warning and an unexpected one both fail; the first report
    // is read only when there is one.
    EXPECT_EQ(!warnings.reports().empty() &&
                  warnings.reports()[0].find("Unkown help command") != std::string::npos,
              c.warns)
        << c.command;
  }
}

TEST_F(MainFrameTest, TheFrameSizesToTheScreenAndKeepsEditKeysFromTheAccelerators) {
  FrameEnvironment::setScreenSize(1001, 801);
  m_frame.sizeToScreen();
  // The sizes agree with 95 per cent of the screen, rounded down: 950.95 gives 950 and 760.95
  // gives 760.
  EXPECT_EQ(m_frame.getWidth(), 950);
  EXPECT_EQ(m_frame.getHeight(), 760);
  FrameEnvironment::reset();

  // Delete is a real accelerator of the frame, so the edit box receiving it further down shows
  // that the frame held its own command back.
  EXPECT_EQ(m_frame.getAccelerators().translate(VK_DELETE, 0), 32778u);
  EXPECT_EQ(m_frame.getAccelerators().translate('Z', kAccelControl), 57643u);
  struct EditBox : CWnd {
    std::vector<std::pair<unsigned, WPARAM>> got;
    LRESULT WindowProc(unsigned m, WPARAM w, LPARAM l) override {
      got.emplace_back(m, w);
      return CWnd::WindowProc(m, w, l);
    }
  } edit;
  edit.Create(AString(L"Edit"), AString(), &m_frame, 9001);
  edit.SetFocus();
  // True means that the frame handled the key itself, by passing it to the focused edit box:
  // Backspace as the character 8, Delete as the key. 'A' is left to normal dispatch, so the box
  // has no entry for it here.
  EXPECT_TRUE(m_frame.PreTranslateMessage(WM_KEYDOWN, VK_BACK, 0));
  EXPECT_TRUE(m_frame.PreTranslateMessage(WM_KEYDOWN, VK_DELETE, 0));
  EXPECT_FALSE(m_frame.PreTranslateMessage(WM_KEYDOWN, 'A', 0));
  EXPECT_EQ(edit.got,
            (std::vector<std::pair<unsigned, WPARAM>>{{WM_CHAR, 8}, {WM_KEYDOWN, VK_DELETE}}));
  edit.DestroyWindow();
  EXPECT_FALSE(m_frame.PreTranslateMessage(WM_KEYDOWN, VK_BACK, 0)) << "no edit box has the focus";

  // Text labels off and on: the labels come back from the string table.
  m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(32926, 0), 0);
  EXPECT_TRUE(m_frame.getToolBarInfo().m_toolBar.buttons()[0].label.isEmpty());
  // The second toggle also puts the labels back for other tests on this frame, such as the one
  // below that requires them at its start.
  m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(32926, 0), 0);
  EXPECT_EQ(m_frame.getToolBarInfo().m_toolBar.buttons()[0].label.astr(), "New");
}

TEST_F(MainFrameTest, DesignBarAndTextLabelsShowTheBarAndItsLabelsWithTheirChecks) {
  DesignBar& bar = *m_frame.getDesignBar();
  // Asks for the command's state by the same update route a menu uses, and wants it both enabled
  // and checked.
  auto checked = [&](unsigned id) {
    CCmdUI ui(id);
    m_frame.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
    return ui.m_bEnabled && ui.m_nCheck == 1;
  };
  auto modifyLabel = [&] { return bar.getOpenPane()->m_toolBar.buttons().front().label.astr(); };
  // The steps start from a visible bar with labels on; a frame left otherwise by another test
  // would make the whole table wrong, so the test stops here.
  ASSERT_TRUE(bar.isVisible());
  ASSERT_EQ(modifyLabel(), "Modify");
  struct Step {
    unsigned command;
    bool visible, labels;
  };
  // Each command toggles its own switch and leaves the other alone; twice restores it.
  const Step steps[] = {
      {32774, false, true}, {32926, false, false}, {32774, true, false}, {32926, true, true}};
  for (const Step& step : steps) {
    // Read anew in each step, so that one command has to cause exactly one new layout.
    const int recalcs = m_frame.getLayoutRecalcs();
    m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(step.command, 0), 0);
    EXPECT_EQ(bar.isVisible(), step.visible) << step.command;
    EXPECT_EQ(checked(32774), step.visible) << step.command;
    EXPECT_EQ(checked(32926), step.labels) << step.command;
    EXPECT_EQ(modifyLabel(), step.labels ? "Modify" : "") << step.command;
    // The frame's toolbar follows the same label switch as the design bar, also while the design
    // bar is hidden.
    EXPECT_EQ(m_frame.getToolBarInfo().m_toolBar.buttons()[0].label.isEmpty(), !step.labels)
        << step.command;
    EXPECT_EQ(m_frame.getLayoutRecalcs(), recalcs + 1) << step.command;
  }
}

TEST_F(MainFrameTest, TheZoomButtonsMenuSendsTheChosenEntryAsACommandRecordedOnItsOwn) {
  // The user's choice, with what the toolbar showed while the menu was open.
  struct Chooser : AnswerSource {
    MFCMainFrame* frame = nullptr;
    // What the user picks; empty means that the menu was closed without a choice.
    std::optional<int> choice;
    std::vector<DialogQuestion> asked;
    bool pressedWhileOpen = false;
    std::optional<int> answer(const DialogQuestion& q) override {
      asked.push_back(q);
      // Looked up inside the answer because the button is held down only while the menu is open;
      // afterwards it is up again.
      pressedWhileOpen = frame->getToolBarInfo().m_toolBar.findButton(33135)->pressed;
      return choice;
    }
  } chooser;
  chooser.frame = &m_frame;
  ScopedAnswerSource scoped(&chooser);
  std::vector<unsigned> ran;
  // All six entries get a handler, so a wrong one being sent would show up in ran.
  for (unsigned id : {32781u, 32780u, 32782u, 33151u, 32932u, 33071u})
    handle(id, [&ran, id] { ran.push_back(id); });
  record();
  // Three rounds: an entry of the menu, no choice, and 32776, which is not among the six offered.
  for (std::optional<int> choice :
       {std::optional<int>(32782), std::optional<int>(), std::optional<int>(32776)}) {
    chooser.choice = choice;
    m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(33135, 0), m_frame.getToolBarHandle());
    // Lets the chosen entry's command arrive and run before the next round begins.
    PumpMessages();
  }
  ASSERT_EQ(chooser.asked.size(), 3u);
  EXPECT_EQ(chooser.asked[0].id, 250u);
  std::vector<int> offered;
  for (const DialogButton& b : chooser.asked[0].buttons) offered.push_back(b.id);
  EXPECT_EQ(offered, (std::vector<int>{32781, 32780, 32782, 33151, 32932, 33071}));
  EXPECT_TRUE(chooser.pressedWhileOpen);
  EXPECT_FALSE(m_frame.getToolBarInfo().m_toolBar.findButton(33135)->pressed);
  // Only the entry chosen ran, after the button, as a command of its own; no choice or one
  // the menu does not offer runs nothing.
  EXPECT_EQ(ran, (std::vector<unsigned>{32782}));
  EXPECT_EQ(recorded("Jrn.Command"),
            (std::vector<std::string>{"33135", "32782", "33135", "33135"}));
}

} // namespace
