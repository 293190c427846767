// The command that follows a tool: the document's pending restart, what the idle step of
// the message loop does with it, and how enabling, mouse input and a switch of windows
// decide whether a tool runs on, ends or starts again.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "canvas/ViewEditors.h"
#include "shell/application/ShellCommands.h"

#include <set>

namespace {

/// A document tool that counts the presses it is given and answers as told.
class RestartTool : public Editor {
public:
  int statusPrompt() override { return 0; }
  bool restartOnViewSwitch() override { return switchRestarts; }
  // The answer decides what follows: 0 lets the tool run on, while a negative one such as -33800
  // ends it and leaves command 33800 as a required restart.
  EditorResult onLButtonDown(MouseEvent*) override {
    ++presses;
    return pressAnswer;
  }
  // True by default, so a test that wants the tool to live through a switch of windows must clear
  // it before the switch.
  bool switchRestarts = true;
  int presses = 0;
  int pressAnswer = 0;
};

// Starts a test with no pending restart and no posted commands, and takes back in the destructor
// what a test may leave behind: running tools, disabled commands, the main window's default and
// posted commands.
class RestartTest : public CanvasFixture {
protected:
  RestartTest() {
    // Action 0 clears a required restart as well, so nothing set while the fixture was built can
    // block the first restart of a test.
    m_shell.setRestart(0, false);
    takePostedCommands();
  }
  ~RestartTest() override {
    getViewEditMgr()->abortEditors(nullptr);
    getDocEditMgr()->abortEditors(nullptr);
    enableAll();
    setMainFrameDefaultCommand(0);
    // Taken last, so that anything the steps above may have posted goes too.
    takePostedCommands();
  }
  /// Disables exactly the given commands: the document's update handlers grey them.
  void disable(std::set<int> commands) {
    // Dropping the earlier handlers first makes the new set replace the old one instead of adding
    // to it; an empty set therefore enables everything again.
    enableAll();
    for (int id : commands)
      m_shell.onCommand(static_cast<unsigned>(id), {}, [](CCmdUI& ui) { ui.Enable(false); });
    // Kept for enableAll(), which can remove just the handlers whose ids are noted here. The move
    // comes after the loop because the loop still reads the set.
    m_disabled = std::move(commands);
  }
  // Enables by removing the greying handlers, not by adding others that enable.
  void enableAll() {
    for (int id : m_disabled) m_shell.removeCommand(static_cast<unsigned>(id));
    m_disabled.clear();
  }
  std::set<int> m_disabled;
  // Looks for the text anywhere inside a report, so a test needs to name just the telling part of
  // a warning.
  static bool warned(const std::vector<std::string>& reports, const char* text) {
    for (const std::string& r : reports)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

// A command is passed as its negated id, which must lie below -32767: -40000 stores 40000. The
// small codes are apart from that: 0 clears, -1 stands for Modify (32776) and -3 for the running
// tool's command. -2 and -32767 are refused with a warning and leave the pending restart as it
// was.
TEST_F(RestartTest, SetRestartFollowsItsRulesInOrder) {
  struct Step {
    int action;
    bool required;
  };
  struct Case {
    const char* what;
    bool toolRuns; // a tool of command 33500 runs on the document stack
    std::vector<Step> steps;
    // What must be pending after the last step, together with its required flag; the states
    // between the steps are not checked.
    int command;
    bool required;
    const char* warning; // null: no warning
  } cases[] = {
      {"-1 is Modify", false, {{-1, true}}, 32776, true, nullptr},
      {"below -32767 is the negated id", false, {{-40000, false}}, 40000, false, nullptr},
      {"-3 is the running tool's command", true, {{-3, true}}, 33500, true, nullptr},
      {"-3 while no tool runs does nothing",
       false,
       {{-33000, false}, {-3, true}},
       33000,
       false,
       nullptr},
      {"a positive action does nothing",
       false,
       {{-33000, false}, {7, true}},
       33000,
       false,
       nullptr},
      {"0 clears even a required restart", false, {{-33000, true}, {0, false}}, 0, false, nullptr},
      {"an unknown action is refused",
       false,
       {{-33000, false}, {-2, true}},
       33000,
       false,
       "Unknown restartAction"},
      {"-32767 is unknown too", false, {{-32767, true}}, 0, false, "Unknown restartAction"},
      {"a later restart replaces one not required",
       false,
       {{-33000, false}, {-33001, false}},
       33001,
       false,
       nullptr},
      {"one not required never replaces a required one",
       false,
       {{-33000, true}, {-1, false}},
       33000,
       true,
       nullptr},
      {"a second required restart is reported",
       false,
       {{-33000, true}, {-33001, true}},
       33001,
       true,
       "mutliple required restart not allowed"},
  };
  for (const Case& c : cases) {
    // The cases share one document, so a required restart left by one would decide the outcome of
    // the next.
    m_shell.setRestart(0, false);
    if (c.toolRuns) startEditor(&m_shell, new RestartTool, 33500);
    // Made anew for each case and after the tool is started, so the reports hold just what the
    // steps below cause.
    ScopedWarnCapture local;
    for (const Step& s : c.steps) m_shell.setRestart(s.action, s.required);
    EXPECT_EQ(m_shell.getPendingCommand(), c.command) << c.what;
    EXPECT_EQ(m_shell.isRestartRequired(), c.required) << c.what;
    // A warning does not mean the restart was turned down: the second required restart is reported
    // and still wins, with 33001 in place of 33000. One not required that meets a required one is
    // dropped without a word.
    if (c.warning) {
      EXPECT_TRUE(warned(local.reports(), c.warning)) << c.what;
    } else {
      EXPECT_TRUE(local.reports().empty()) << c.what;
    }
    // The next case may need an empty stack: -3 does nothing only while no tool runs.
    getDocEditMgr()->abortEditors(nullptr);
  }
}

TEST_F(RestartTest, EndEditingTakesTheRunningToolsCommandBeforeEndingIt) {
  startEditor(&m_shell, new RestartTool, 33500);
  // -3 can be turned into 33500 only while the tool is still on the stack, so the command has to
  // be read before the tool is ended.
  m_shell.endEditing(-3);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(m_shell.getPendingCommand(), 33500);
  EXPECT_FALSE(m_shell.isRestartRequired());
  // A required restart stays what follows.
  m_shell.setRestart(-33600, true);
  startEditor(&m_shell, new RestartTool, 33500);
  // Here -3 gives 33500 as a restart that is not required, which cannot replace the required
  // 33600.
  m_shell.endEditing(-3);
  EXPECT_EQ(m_shell.getPendingCommand(), 33600);
}

// One idle turn either posts the pending command or puts another in its place, not both. With
// 33500 disabled nothing is posted, and 32776 or the main window's default is left pending for a
// later turn. If the disabled command is itself the default, nothing is left to fall back on and
// the pending command becomes 0.
TEST_F(RestartTest, TheIdleStepPostsOrReplacesThePendingCommand) {
  struct Case {
    const char* what;
    int pending;
    std::set<int> disabled;
    bool failureMode;
    int mainDefault; // 0: Modify
    std::vector<unsigned> posted;
    int pendingAfter;
  } cases[] = {
      {"an enabled command is posted", 33500, {}, false, 0, {33500}, 0},
      {"a disabled one gives way to Modify", 33500, {33500}, false, 0, {}, 32776},
      {"the main window names the default", 33500, {33500}, false, 33700, {}, 33700},
      {"a disabled one waits in failure mode", 33500, {33500}, true, 0, {}, 33500},
      {"a disabled default is dropped", 32776, {32776}, false, 0, {}, 0},
      {"nothing pending posts nothing", 0, {}, false, 0, {}, 0},
  };
  for (const Case& c : cases) {
    m_shell.setRestart(0, false);
    // The negated id reaches setRestart() as a command even for Modify, since -32776 is still
    // below -32767.
    if (c.pending) m_shell.setRestart(-c.pending, true);
    disable(c.disabled);
    m_doc->setFailureMode(c.failureMode);
    // Set in every case, 0 included, so a default of 33700 does not reach the following cases. The
    // last case leaves it at 0, which the steps after the loop rely on to get Modify.
    setMainFrameDefaultCommand(c.mainDefault);
    m_shell.onIdle();
    // Taking the commands also empties the list, so the next case sees only its own.
    EXPECT_EQ(takePostedCommands(), Arr<unsigned>(c.posted)) << c.what;
    EXPECT_EQ(m_shell.getPendingCommand(), c.pendingAfter) << c.what;
    m_doc->setFailureMode(false);
  }
  // The default that took the place of a disabled command is posted on the next turn.
  m_shell.setRestart(-33500, true);
  disable({33500});
  // The first turn swaps the disabled 33500 for 32776 and the second posts it, which is why 32776
  // is the one command found below.
  m_shell.onIdle();
  m_shell.onIdle();
  EXPECT_EQ(takePostedCommands(), Arr<unsigned>({32776}));
  EXPECT_EQ(m_shell.getPendingCommand(), 0);
  // Once taken, a new required restart is no second one.
  ScopedWarnCapture local;
  m_shell.setRestart(-33500, true);
  EXPECT_TRUE(local.reports().empty());
}

TEST_F(RestartTest, TheIdleStepEndsAToolThatSetItsRestartAndWaitsForOthers) {
  // The tool asked for the restart while it ran (a handler that answered 0): idle ends it
  // and posts the command.
  auto* tool = new RestartTool;
  startEditor(&m_shell, tool, 33500);
  // Set after the tool was started, which is what lets idle end the tool. The id differs from the
  // tool's own 33500, so the posted command can only come from the restart.
  m_shell.setRestart(-33800, true);
  m_shell.onIdle();
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(takePostedCommands(), Arr<unsigned>({33800}));

  // A tool started after the restart was set runs on, and the command waits for it.
  m_shell.setRestart(-33900, false);
  startEditor(&m_shell, new RestartTool, 33500);
  // The reverse order: the restart is older than the tool, so this turn neither ends the tool nor
  // drops or posts the command.
  m_shell.onIdle();
  EXPECT_NE(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_TRUE(takePostedCommands().isEmpty());
  EXPECT_EQ(m_shell.getPendingCommand(), 33900);
  // When it ends, the next turn posts the command.
  getDocEditMgr()->abortEditors(nullptr);
  m_shell.onIdle();
  EXPECT_EQ(takePostedCommands(), Arr<unsigned>({33900}));
}

TEST_F(RestartTest, AToolResultBecomesARequiredRestartThroughTheWindow) {
  auto* tool = new RestartTool;
  tool->pressAnswer = -33800;
  startEditor(&m_shell, tool, 33500);
  // The press travels through the window to the tool, whose answer of -33800 comes back as the
  // restart; the test itself never calls setRestart().
  m_window->processMouse(MEK_LButtonDown, 0x1, 10, 10);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(m_shell.getPendingCommand(), 33800);
  EXPECT_TRUE(m_shell.isRestartRequired());
  m_shell.onIdle();
  EXPECT_EQ(takePostedCommands(), Arr<unsigned>({33800}));
}

TEST_F(RestartTest, ADisabledCommandKeepsTheMouseFromItsStack) {
  struct Case {
    const char* what;
    bool viewTool;
    std::set<int> disabled;
    // Counted on the document tool, which also runs beneath the view tool in the last two cases. A
    // disabled view tool does not let the press fall through to it, so the count stays 0 there.
    int toolPresses;
    bool viewToolRuns;
  } cases[] = {
      {"an enabled tool gets the press", false, {}, 1, false},
      {"a disabled tool gets nothing", false, {33500}, 0, false},
      {"a disabled view tool is no stack either", true, {32780}, 0, true},
      {"an enabled view tool takes the press", true, {}, 0, false},
  };
  for (const Case& c : cases) {
    auto* tool = new RestartTool;
    startEditor(&m_shell, tool, 33500);
    if (c.viewTool) startViewEditor(m_window, newZoomRegionEditor(), 32780);
    // Disabled after both tools have started, so the case tests the mouse input and not the start.
    disable(c.disabled);
    // Press, move and release make a whole drag from 10,10 to 30,30. An enabled zoom tool
    // completes on it and leaves its stack; a disabled one never sees it and is still running
    // afterwards.
    m_window->processMouse(MEK_LButtonDown, 0x1, 10, 10);
    m_window->processMouse(MEK_MouseMove, 0x1, 30, 30);
    m_window->processMouse(MEK_LButtonUp, 0, 30, 30);
    EXPECT_EQ(tool->presses, c.toolPresses) << c.what;
    if (c.viewTool) {
      EXPECT_EQ(getViewEditMgr()->getRoot() != nullptr, c.viewToolRuns) << c.what;
    }
    enableAll();
    getViewEditMgr()->abortEditors(nullptr);
    getDocEditMgr()->abortEditors(nullptr);
  }
}

TEST_F(RestartTest, SwitchingWindowsOfOneDocumentContinuesOrRestartsTheTool) {
  // Names the view the next window shows, so it has to come before the window is added.
  m_doc->setDBViewIdForNextWindow(m_view->id());
  auto* other = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
  struct Case {
    const char* what;
    bool switchRestarts;
    bool enabled;
    bool continues;
  } cases[] = {
      {"a tool that follows the canvas", false, true, true},
      {"a tool whose command is disabled there", false, false, false},
      {"a tool that restarts on a switch", true, true, false},
  };
  for (const Case& c : cases) {
    m_shell.setRestart(0, false);
    auto* tool = new RestartTool;
    tool->switchRestarts = c.switchRestarts;
    startEditor(&m_shell, tool, 33500);
    // The tool starts while its command is enabled; what counts is the state at the moment of the
    // switch.
    if (!c.enabled) disable({33500});
    activateGraphicView(other);
    EXPECT_EQ(getDocEditMgr()->getRoot() != nullptr, c.continues) << c.what;
    if (c.continues) {
      // A tool that runs on is moved to the canvas of the new window and leaves no restart behind.
      EXPECT_EQ(tool->getCanvas(), other->getCanvas()) << c.what;
      EXPECT_EQ(m_shell.getPendingCommand(), 0) << c.what;
    } else {
      // The tool's own command stays pending even where it is disabled; whether it is posted or
      // gives way to the default is left to the idle step.
      EXPECT_EQ(m_shell.getPendingCommand(), 33500) << c.what << ": the same command again";
      EXPECT_EQ(m_shell.getEditingView(), nullptr) << c.what;
    }
    enableAll();
    getDocEditMgr()->abortEditors(nullptr);
    // Goes back after the tool is gone, so that no tool meets this switch and the next case again
    // starts from the first window.
    activateGraphicView(m_window);
  }
}

TEST_F(RestartTest, SwitchingToAnotherDocumentEndsTheToolWithTheDefaultThere) {
  MFCDoc second;
  second.OnNewDocument(UT_Metric);
  ADocument* doc2 = second.getADocument();
  doc2->beginUndoTransaction(33041, ElementId(), false);
  auto* view2 = new FixtureView(doc2);
  doc2->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  doc2->setDBViewIdForNextWindow(view2->id());
  auto* window2 = static_cast<MFCView*>(second.addView(Owner<CView>(new MFCView(&second))));
  window2->setClientSize(400, 300);
  // A marker: had the switch written its restart to the document of the new window, 33000 would be
  // replaced.
  second.setRestart(-33000, false);

  auto* tool = new RestartTool;
  // The tool would follow a switch within its own document, so its end here comes from the change
  // of document. That also gives Modify (32776) as the restart and not the tool's 33500.
  tool->switchRestarts = false;
  startEditor(&m_shell, tool, 33500);
  activateGraphicView(window2);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(m_shell.getPendingCommand(), 32776);
  EXPECT_EQ(second.getPendingCommand(), 33000) << "the new window's document is left alone";
  // The second document is local to this test and owns its window, so the active view is moved off
  // that window before both are destroyed.
  activateGraphicView(m_window);
  setActiveCView(nullptr);
}

TEST_F(RestartTest, ATransactionNamedMinusTwoTakesTheRunningToolsCommand) {
  // Differs from the tool's 33500, so the checks below can tell the pending command from the
  // running one.
  m_shell.setRestart(-33900, false);
  startEditor(&m_shell, new RestartTool, 33500);
  m_doc->beginUndoTransaction(-2, ElementId(), false);
  m_doc->addElement(new MovableElem(ControlledDocAccess(m_doc)));
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, -2);
  // The undo entry carries the resolved id, not -2. The code has this meaning for transaction
  // names; setRestart() refuses -2 as unknown.
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), 33500);
  // A running tool comes before the pending restart here, while getPendingCommand() goes on giving
  // 33900 untouched.
  EXPECT_EQ(m_shell.getRestartCommand(), 33500);
  EXPECT_EQ(m_shell.getPendingCommand(), 33900);
  getDocEditMgr()->abortEditors(nullptr);
  EXPECT_EQ(m_shell.getRestartCommand(), 33900) << "without a tool, the pending command";
}

TEST_F(RestartTest, AViewToolEndsOnASwitchOnlyWhenItAsksAndTheJournalIsNotOlder) {
  m_doc->setDBViewIdForNextWindow(m_view->id());
  auto* other = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
  struct Case {
    const char* what;
    bool playing;
    const char* older;
    bool ends;
  } cases[] = {
      {"no journal plays", false, "", true},
      {"a journal of this version plays", true, "", true},
      {"a journal older than 1.059 plays", true, "1.058", false},
  };
  for (const Case& c : cases) {
    // The same steps run either directly or as an event inside a playing journal, so the journal
    // is the one difference between the cases.
    auto switchWindows = [&] {
      // Only the version matters here, not the values the switch passes.
      JournalMuteGuard mute(true);
      startViewEditor(m_window, newZoomRegionEditor(), 32780);
      activateGraphicView(other);
      EXPECT_EQ(getViewEditMgr()->getRoot() == nullptr, c.ends) << c.what;
      getViewEditMgr()->abortEditors(nullptr);
    };
    if (c.playing) {
      // Lives only in this branch, so the journal is gone before the switch back to the first
      // window below.
      ScopedJournalMgr journal;
      // A version of 1.058 lies before 1.059, so the view tool survives the switch; at 1.082 it
      // ends as it does with no journal. Checking that playback finished shows the run was not cut
      // short.
      EXPECT_TRUE(journal.playEvent(*c.older ? c.older : "1.082", {}, switchWindows).finished)
          << c.what;
    } else {
      switchWindows();
    }
    activateGraphicView(m_window);
  }
}

TEST_F(RestartTest, AToolThatEndsAsItStartsHandsItsResultToTheRestart) {
  class EndsOnLoad : public RestartTool {
  public:
    EditorResult onLoadEditor() override { return -33800; }
  };
  // The result of loading is both returned to the caller and stored as the restart, and the tool
  // is already off the stack when the call returns.
  EXPECT_EQ(startEditor(&m_shell, new EndsOnLoad, 33500), -33800);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(m_shell.getPendingCommand(), 33800);
  EXPECT_TRUE(m_shell.isRestartRequired());
  // Unlike a tool ended by a switch of windows, which leaves no editing view, this one keeps its
  // window.
  EXPECT_EQ(m_shell.getEditingView(), m_window) << "the window the tool was started in";
}

TEST_F(RestartTest, AViewChangeResultIsARequiredRestart) {
  class ViewChangeTool : public RestartTool {
  public:
    EditorResult onViewChanged() override { return -33800; }
  };
  startEditor(&m_shell, new ViewChangeTool, 33500);
  // The answer to a view change takes the same road as the answer to a press: -33800 becomes the
  // required command 33800.
  m_window->viewChanged();
  EXPECT_EQ(m_shell.getPendingCommand(), 33800);
  EXPECT_TRUE(m_shell.isRestartRequired());
}

} // namespace
