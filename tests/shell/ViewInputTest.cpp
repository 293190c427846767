// The graphic view's input road: which event kind and flags a mouse message becomes, what
// is recorded, keys and the wheel in the journal, focus, and the command road past the
// running tools.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "canvas/ViewEditors.h"
#include "frame/Wnd.h"
#include "shell/application/MFCMainFrame.h"
#include "support/JournalTestKit.h"
#include "support/TestMainFrame.h"
#include "tarnel/DebugModeTable.h"
#include "views/ActionUI.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/// Hears every mouse event, character and command, and answers as told.
class HearingTool : public Editor {
public:
  int statusPrompt() override { return 10019; }
  // Notes the kind and flags that reach the tool, after any translation by the window, and returns
  // 0. Every button and move handler leads here, so the order of the list is the order of arrival.
  EditorResult hear(MouseEvent* e) {
    heard.push_back({e->kind, e->flags});
    return 0;
  }
  EditorResult processMouseMove(MouseEvent* e) override { return hear(e); }
  EditorResult processLButtonDown(MouseEvent* e) override { return hear(e); }
  EditorResult processLButtonUp(MouseEvent* e) override { return hear(e); }
  EditorResult processLButtonDblClk(MouseEvent* e) override { return hear(e); }
  EditorResult processMButtonDown(MouseEvent* e) override { return hear(e); }
  EditorResult processMButtonUp(MouseEvent* e) override { return hear(e); }
  EditorResult processMButtonDblClk(MouseEvent* e) override { return hear(e); }
  EditorResult processRButtonDown(MouseEvent* e) override { return hear(e); }
  EditorResult processRButtonUp(MouseEvent* e) override { return hear(e); }
  EditorResult processRButtonDblClk(MouseEvent* e) override { return hear(e); }
  EditorResult onChar(unsigned ch, bool, bool) override {
    chars.push_back(ch);
    return 0;
  }
  // The reply when the pointer leaves is set by the test, so that it can differ from the usual 0.
  EditorResult processMouseLeave() override { return leaveAnswer; }
  // Logs each id offered, including those it declines, so tests can tell whether a command got as
  // far as the tool. It accepts the one id in takes; the default 0 matches none of the commands
  // used here.
  bool processCommand(int id) override {
    commands.push_back(id);
    return takes == id;
  }
  bool processUpdateCommand(int id, ActionUI* ui) override {
    if (id != takes) return false;
    ui->setEnabled(true);
    return true;
  }
  std::vector<std::pair<int, unsigned>> heard;
  std::vector<unsigned> chars;
  std::vector<int> commands;
  int takes = 0;
  int leaveAnswer = 0;
};

class ViewInputTest : public CanvasFixture {
protected:
  // Both managers are cleared because a test may leave a view tool, a document tool or both
  // running. The debug modes are static state that would carry over into the next test.
  ~ViewInputTest() override {
    getViewEditMgr()->abortEditors(nullptr);
    getDocEditMgr()->abortEditors(nullptr);
    DebugModeTable::clearAll();
  }
  // The pointer is for reading what the tool heard and is good while the tool runs; ending the
  // tool may destroy it.
  HearingTool* startTool(int command = 33000) {
    auto* tool = new HearingTool;
    startEditor(&m_shell, tool, command);
    return tool;
  }
};

} // namespace

TEST_F(ViewInputTest, MouseMessagesWithAndWithoutShiftBecomeTheirKinds) {
  struct Case {
    int message;
    // The button and key bits of a Windows mouse message: 0x1 left, 0x2 right, 0x4 Shift, 0x8
    // Control, 0x10 middle.
    unsigned keys;
    int kind;
    bool contextMenu;
  } cases[] = {
      {MEK_MouseMove, 0, MEK_MouseMove, false},
      {MEK_LButtonDown, 0x1, MEK_LButtonDown, false},
      {MEK_LButtonDblClk, 0x1 | 0x8, MEK_LButtonDblClk, false},
      {MEK_RButtonDown, 0x2, MEK_RButtonDown, false},
      {MEK_RButtonUp, 0, MEK_RButtonUp, true},
      {MEK_RButtonDblClk, 0x2, MEK_RButtonDblClk, false},
      // Shift turns the right button into the middle one, and keeps its own flag.
      {MEK_RButtonDblClk, 0x2 | 0x4, MEK_MButtonDblClk, false},
  };
  auto* tool = startTool();
  for (const Case& c : cases) {
    tool->heard.clear();
    // The window's count keeps growing, so each case looks at the difference.
    int menus = m_window->getContextMenus();
    m_window->processMouse(c.message, c.keys, 12, 34);
    // After the context menu closes, a move to the click point follows.
    ASSERT_EQ(tool->heard.size(), c.contextMenu ? 2u : 1u) << c.message;
    EXPECT_EQ(tool->heard[0].first, c.kind) << c.message;
    // Compares the five message bits and ignores any higher flags that the window adds. Shift with
    // the right button stays 0x2 | 0x4 = 0x6 even though the kind has become the middle button's.
    EXPECT_EQ(tool->heard[0].second & 0x1F, c.keys) << c.message;
    EXPECT_EQ(m_window->getContextMenus() - menus, c.contextMenu ? 1 : 0) << c.message;
  }
  // Shift with the right button press and release is the middle button: the dynamic view
  // runs meanwhile and no context menu opens.
  m_window->processMouse(MEK_RButtonDown, 0x2 | 0x4, 10, 10);
  // 32962 is the dynamic view's command. It runs in the view tools' manager, so the document tool
  // started above is not ended by it.
  EXPECT_EQ(getViewEditMgr()->getRestartCommand(), 32962);
  int menus = m_window->getContextMenus();
  // The release carries Shift alone, as the button is already up. It still has to count as the
  // middle button's, or the dynamic view would go on and a context menu would open.
  m_window->processMouse(MEK_RButtonUp, 0x4, 10, 10);
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(m_window->getContextMenus(), menus);
}

TEST_F(ViewInputTest, WhatIsRecordedAndWhenTheMiddleButtonRunsTheDynamicView) {
  startTool();
  struct Case {
    const char* what;
    int kind;
    unsigned keys;
    bool debugEveryMouse;
    // Set for cases that play a stored event. The version decides whether the press starts the
    // dynamic view: "1.042" does not and "1.043" does, which puts the change exactly between them.
    // Played events add no lines of their own.
    const char* playingVersion; // null: recording
    size_t recorded;
    bool dynamicView;
  } cases[] = {
      {"a plain move", MEK_MouseMove, 0, false, nullptr, 0, false},
      {"a move in the every-mouse debug mode", MEK_MouseMove, 0, true, nullptr, 1, false},
      {"a button", MEK_LButtonDown, 0x1, false, nullptr, 1, false},
      {"a middle press", MEK_MButtonDown, 0x10, false, nullptr, 1, true},
      {"a middle press of an old journal", MEK_MButtonDown, 0x10 | MEF_Journaled, false, "1.042", 0,
       false},
      {"a middle press of a new journal", MEK_MButtonDown, 0x10 | MEF_Journaled, false, "1.043", 0,
       true},
  };
  for (const Case& c : cases) {
    // Set in every case, also to false, so the every-mouse mode does not stay on for the cases
    // after it.
    DebugModeTable::setMode(11, c.debugEveryMouse);
    // A new journal for each case, so the lines counted at the end belong to this event alone.
    ScopedJournalMgr recording;
    if (c.playingVersion) {
      // What the version decides, without the values the press passes.
      auto press = [&] {
        JournalMuteGuard mute(true);
        m_window->processMouse(c.kind, c.keys, 5, 6);
        EXPECT_EQ(getViewEditMgr()->getRoot() != nullptr, c.dynamicView) << c.what;
      };
      // playEvent calls the lambda as the body of a journal event, so the check inside it runs
      // while playback is under way. Asking for finished makes sure that the event ran to its end.
      EXPECT_TRUE(recording.playEvent(c.playingVersion, {}, press).finished) << c.what;
    } else {
      recording.startRecording();
      m_window->processMouse(c.kind, c.keys, 5, 6);
      EXPECT_EQ(getViewEditMgr()->getRoot() != nullptr, c.dynamicView) << c.what;
    }
    EXPECT_EQ(recordedMouseLines(recording.recorded()), c.recorded) << c.what;
    // A middle press leaves the dynamic view running; without this the next case would find a tool
    // that it did not start.
    getViewEditMgr()->abortEditors(nullptr);
  }
}

TEST_F(ViewInputTest, TabRecordsThePointerFirstAndTheWheelIsRecordedEvenWhenItDoesNothing) {
  auto* tool = startTool();
  ScopedJournalMgr journal;
  journal.startRecording();
  // A plain move writes no line when it happens. Its place, 70 and 80, has to be remembered until
  // the Tab key causes it to be written.
  m_window->processMouse(MEK_MouseMove, 0, 70, 80);
  m_window->processChar('a', false, false);
  m_window->processChar(9, false, true);
  double scale = m_canvas->projToPageScale();
  // Two wheel turns that must not zoom, for different reasons: the first has Control held, the
  // second has a delta of 0. Each must still leave its line in the journal.
  m_window->onMouseWheel(0x8, 120, 10, 10);
  m_window->onMouseWheel(0, 0, 10, 10);
  // An exact comparison is right here, since a scale that nobody has touched keeps every bit.
  EXPECT_EQ(m_canvas->projToPageScale(), scale) << "Control and a zero delta change nothing";
  const std::string text = journal.stopRecording();
  EXPECT_EQ(tool->chars, (std::vector<unsigned>{'a', 9}));
  const size_t move = text.find("QelJrn.MouseMove    0 ,     70 ,     80");
  const size_t tab = text.find("QelJrn.Key    4 , \"Tab\"");
  ASSERT_NE(move, std::string::npos) << text;
  ASSERT_NE(tab, std::string::npos) << text;
  EXPECT_LT(move, tab) << "the pointer's place goes first";
  // The search starts 20 characters on, beyond the 16 of "QelJrn.MouseMove", so it does not find
  // the same line again. A second hit would mean that the letter key had recorded the pointer too.
  EXPECT_EQ(text.find("MouseMove", move + 20), std::string::npos) << "only Tab records the pointer";
  EXPECT_NE(text.find("QelJrn.Wheel      8 ,  120 ,     10 ,     10"), std::string::npos) << text;
  EXPECT_NE(text.find("QelJrn.Wheel      0 ,    0 ,     10 ,     10"), std::string::npos) << text;
}

namespace {
// The largest double has 309 digits before the point; with a sign, the point and 14 decimals that
// makes 325 characters, which fit the buffer.
std::string fixed14(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.14f", value);
  return text;
}

// A value line of the event's scope as the journal's grammar has it: the head, then the
// values three to a continuation line, each "%.14f".
std::string valueLine(const char* name, const double* values, int count) {
  std::string line = std::string("    QelJrn.Data \"") + name + "\" ";
  for (int i = 0; i < count; ++i) {
    // Breaks the line before values 0, 3, 6 and so on: a position of 3 values takes one
    // continuation line and an orientation of 9 takes three. The comma goes before each value, the
    // first one included.
    if (i % 3 == 0) line += " _\r\n            ";
    line += ", " + fixed14(values[i]);
  }
  return line + "\r\n";
}
} // namespace

// A recorded press and release writes their lines and the "Position" and "Orientation" they
// pass byte for byte as the grammar has them, in any view: stored journals are compared as
// text, so a faster writer must not move one digit.
TEST_F(ViewInputTest, ARecordedClickWritesItsLinesAndValuesAsTheGrammarHasThem) {
  startTool();
  // c and s are the cosine and sine of 30 degrees, and t is both for 45. In the tilted case right
  // is (c, s, 0) and up is (-st, ct, t): their product is -cst + cst = 0 and up's squared length
  // is t² + t² = 1, so the axes are perpendicular unit vectors.
  const double c = std::cos(std::acos(-1.0) / 6), s = 0.5, t = std::sqrt(0.5);
  const struct {
    const char* what;
    double scale;
    double origin[3];
    double right[3];
    double up[3];
    // Pixels in a window of 400 by 300. The points 399, 0 and 0, 299 are opposite corners, the
    // last pixels inside it.
    int x, y;
  } cases[] = {
      {"a plan view", 0.01, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 12, 34},
      {"a turned and tilted view", 0.02, {3.25, -7.5, 1}, {c, s, 0}, {-s * t, c * t, t}, 399, 0},
      {"a view far from the origin",
       0.005,
       {1.5e6, -2.5e5, 12345.678},
       {0, -1, 0},
       {1, 0, 0},
       0,
       299},
      {"a view looking up", 0.5, {-0.125, 89999.5, -3}, {-1, 0, 0}, {0, 1, 0}, 200, 150},
  };
  for (const auto& k : cases) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new FixtureView(m_doc);
    view->setViewFrameInfo(k.scale, k.origin, nullptr, k.right, k.up);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    // Each case opens a window on its own new view, as the scale and axes belong to the view.
    MFCView* window = openWindow(view->id(), 400, 300);
    Canvas* canvas = window->getCanvas();
    double position[3], axes[3][3];
    // The expected numbers come from the canvas itself, for the pixel about to be clicked. The
    // test therefore checks how values are written and that they are the canvas's, not the
    // projection's arithmetic.
    canvas->getModelPoint(k.x, k.y, position);
    canvas->getViewVectors(axes[0], axes[1], axes[2]);
    char press[96], release[96];
    // The padding is part of the text compared: the flags take 4 columns and each coordinate 6.
    // The flag is 1 for the press, with the left button down, and 0 for the release.
    std::snprintf(press, sizeof press, "  QelJrn.LButtonDown %4d , %6d , %6d\r\n", 1, k.x, k.y);
    std::snprintf(release, sizeof release, "  QelJrn.LButtonUp %4d , %6d , %6d\r\n", 0, k.x, k.y);
    // The three axes lie one after another in memory, so the address of the first number serves as
    // a list of nine: three for each axis in turn.
    const std::string values =
        valueLine("Position", position, 3) + valueLine("Orientation", &axes[0][0], 9);
    // The press is closed by a Return line before the release begins. The release's own closing
    // line is not part of the expected text.
    const std::string expected = press + values + "  QelJrn.Return\r\n" + release + values;

    ScopedJournalMgr journal;
    journal.startRecording();
    window->processMouse(MEK_LButtonDown, 0x1, k.x, k.y);
    window->processMouse(MEK_LButtonUp, 0, k.x, k.y);
    const std::string text = journal.stopRecording();
    // Skips whatever the journal writes before the press. The comparison then covers exactly the
    // expected length, so later lines do not matter.
    const size_t at = text.find("  QelJrn.LButtonDown");
    ASSERT_NE(at, std::string::npos) << k.what << "\n" << text;
    EXPECT_EQ(text.substr(at, expected.size()), expected) << k.what;
  }
}

TEST_F(ViewInputTest, InputIsDroppedWhileAnotherProgramHasTheFocus) {
  auto* tool = startTool();
  CWnd elsewhere; // a window that is not the main window's
  ASSERT_TRUE(elsewhere.Create(AString(L"STATIC"), AString()));
  elsewhere.SetFocus();
  m_window->processMouse(MEK_LButtonDown, 0x1, 1, 1);
  EXPECT_TRUE(tool->heard.empty());
  testMainFrame().SetFocus();
  m_window->processMouse(MEK_LButtonDown, 0x1, 1, 1);
  // One event, not two: the press made while the focus was elsewhere has been dropped, not held
  // back and delivered later.
  EXPECT_EQ(tool->heard.size(), 1u);
  elsewhere.DestroyWindow();
}

TEST_F(ViewInputTest, LosingTheFocusDoesNotOverrideARequiredRestart) {
  auto* tool = startTool();
  // A non-zero reply, so the tool's answer to the lost focus has a chance to disturb the restart
  // that is already set.
  tool->leaveAnswer = -1;
  // The id goes in negative with the flag set, and the check below reads it back as 33100.
  m_shell.setRestart(-33100, true);
  m_window->onKillFocus();
  EXPECT_EQ(m_shell.getRestartCommand(), 33100);
}

TEST_F(ViewInputTest, TheCommandRoadEndsTheViewToolFirstAndOffersTheRestToTheTool) {
  auto* tool = startTool();
  // The tool accepts 33400 and declines 32780, which the window handles itself.
  tool->takes = 33400;
  // The running view tool's own command only ends it.
  EXPECT_TRUE(m_window->onCommand(32780));
  ASSERT_NE(getViewEditMgr()->getRoot(), nullptr) << "the command starts the zoom region";
  EXPECT_EQ(tool->commands, (std::vector<int>{32780})) << "offered to the document tool first";
  // Empties the log so that the check after the second command sees that command alone.
  tool->commands.clear();
  EXPECT_TRUE(m_window->onCommand(32780));
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);
  EXPECT_TRUE(tool->commands.empty()) << "a command that ended the view tool goes no further";
  // Another command ends the view tool and goes on to the document tool.
  startViewTool(m_window, &newZoomRegionEditor, 32780);
  EXPECT_TRUE(m_window->onCommand(33400));
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(tool->commands, (std::vector<int>{33400}));
  // A frame that routes through the window reaches the same road.
  CCmdUI ui(32780);
  CCmdTarget* route = m_window->getCommandRoute();
  ASSERT_TRUE(route->OnCmdMsg(32780, CN_UPDATE_COMMAND_UI, &ui));
  EXPECT_EQ(ui.m_nCheck, 0);
  // The same request is sent again with the zoom region running. The mark has to turn from 0 to 1
  // in an object that has been through one update already.
  startViewTool(m_window, &newZoomRegionEditor, 32780);
  route->OnCmdMsg(32780, CN_UPDATE_COMMAND_UI, &ui);
  EXPECT_EQ(ui.m_nCheck, 1) << "the running view tool's command is marked";
}

TEST_F(ViewInputTest, TheMainFrameRoutesThroughTheActiveWindowThenItsDocumentThenItself) {
  MFCMainFrame& frame = testMainFrame();
  setActiveCView(m_window);
  // The frame's active view is the window's routing object, not the window itself, so the two
  // pointers are compared by way of getCommandRoute().
  ASSERT_EQ(frame.GetActiveView(), m_window->getCommandRoute());
  std::vector<std::string> reached;
  // Probes on the document's and the frame's maps, some on ids the window handles too.
  constexpr unsigned kDocOnly = 40101, kFrameOnly = 40102, kDocAndFrame = 40103, kCascade = 57650;
  // One of these ids is also put on the frame's map below. Each probe logs its own name, so the
  // log shows which of the two was reached.
  for (unsigned id : {kDocOnly, kDocAndFrame})
    m_shell.onCommand(id, [&](unsigned) { reached.push_back("document"); });
  // The u suffix is needed: the list's elements must all have one type, and a plain 32782 would be
  // an int among unsigned values.
  for (unsigned id : {kFrameOnly, kDocAndFrame, kCascade, 32782u})
    frame.onCommand(id, [&](unsigned) { reached.push_back("frame"); });
  const struct {
    const char* what;
    unsigned id;
    const char* handler; // who took it
    // Tells whether the zoom region survives the command. It ends in every case but the
    // window-menu one, which leaves both tools alone.
    bool viewToolRuns;   // after the command
    bool docToolRuns;
  } cases[] = {
      {"the window's own zoom, which the frame has too", 32782, "window", false, true},
      {"the document's command", kDocOnly, "document", false, false},
      {"the document before the frame", kDocAndFrame, "document", false, false},
      {"the frame's own command", kFrameOnly, "frame", false, false},
      {"a window-menu command keeps both tools", kCascade, "frame", true, true},
      {"the running tool's command", 33400, "tool", false, true},
  };
  for (const auto& c : cases) {
    reached.clear();
    // Every case starts with both tools running, whatever the one before has ended.
    getDocEditMgr()->abortEditors(nullptr);
    auto* tool = startTool();
    tool->takes = 33400;
    startViewTool(m_window, &newZoomRegionEditor, 32780);
    ASSERT_NE(getViewEditMgr()->getRoot(), nullptr);
    const bool ran = routeCommandWithUpdate(frame, c.id);
    // Taken straight after the command, since the tool pointer may be followed only while the tool
    // still runs.
    const bool toolRuns = getDocEditMgr()->getRoot() != nullptr;
    // The window and the tool have no probe, so an empty log means one of the two. It is put down
    // to the window unless the tool is still running and the last command it was offered is the
    // one it takes.
    std::string handler = reached.empty() ? "window" : reached.front();
    if (reached.empty() && toolRuns && !tool->commands.empty() &&
        tool->commands.back() == tool->takes)
      handler = "tool";
    EXPECT_TRUE(ran) << c.what;
    EXPECT_EQ(handler, c.handler) << c.what;
    // Stopping at the first taker is the rule: the id on both maps must log "document" once, with
    // no "frame" after it.
    EXPECT_LE(reached.size(), 1u) << c.what << ": one handler only";
    EXPECT_EQ(getViewEditMgr()->getRoot() != nullptr, c.viewToolRuns) << c.what;
    EXPECT_EQ(toolRuns, c.docToolRuns) << c.what;
    if (!c.docToolRuns) {
      // A command taken by the document or the frame ends the tool but leaves its own command,
      // 33000, set for restart.
      EXPECT_EQ(m_shell.getRestartCommand(), 33000) << c.what << ": the tool restarts";
    }
    getViewEditMgr()->abortEditors(nullptr);
  }
  // Without an active window the frame reaches no document.
  setActiveCView(nullptr);
  EXPECT_EQ(frame.GetActiveView(), nullptr);
  EXPECT_EQ(frame.GetActiveDocument(), nullptr);
  reached.clear();
  // The document still has its probe for this id. The command fails because the frame finds the
  // document through the active window, and there is none.
  EXPECT_FALSE(routeCommandWithUpdate(frame, kDocOnly));
  EXPECT_TRUE(reached.empty());
  // The frame's handlers refer to the local log, so they are taken off before it goes out of
  // scope.
  for (unsigned id : {kFrameOnly, kDocAndFrame, kCascade, 32782u}) frame.removeCommand(id);
}
