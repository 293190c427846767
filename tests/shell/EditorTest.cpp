// The editor stacks: dispatch, the finish protocol, loading, aborting and restarting, and
// the graphic view's mouse rules that choose the stack and build the events.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "canvas/ViewEditors.h"
#include "support/JournalTestKit.h"
#include "tarnel/AString.h"
#include "tarnel/DebugModeTable.h"

#include <functional>
#include <map>

namespace {

// Runs scripted editors through the document and view editor managers and compares the order of
// their callbacks in one shared log. A test starts a tool with restart or startEditor, then sends
// events either straight to the document manager or through the window, which adds the view's own
// rules for recording and for choosing a stack. The log lives outside the editors because the
// managers delete them, and a deletion is itself a logged step. Tests that check an exact sequence
// clear the log once their setup is done, since loading a tool already writes to it.
std::vector<std::string> g_log;

/// An editor that logs what reaches it and answers as told.
class LogEditor : public Editor {
public:
  explicit LogEditor(std::string name) : m_name(std::move(name)) {}
  // Deletion gets its own line, so a test can tell an editor that finished from one that was
  // aborted: the first leaves "deleted" with no "abort" before it.
  ~LogEditor() override { g_log.push_back(m_name + " deleted"); }
  int statusPrompt() override { return 10019; }
  bool restartOnViewSwitch() override { return switchRestarts; }
  bool switchRestarts = true;
  EditorResult onMouseMove(MouseEvent*) override { return log("move"); }
  EditorResult onLButtonDown(MouseEvent* e) override {
    // The pointer is cleared before returning, so a later press is handled as an ordinary "down".
    // This branch logs nothing, which is why the linking test expects no "root down" line.
    if (linkOnDown) {
      linkSubEditor(linkOnDown);
      linkOnDown = nullptr;
      return 0;
    }
    // The hook runs before the line is logged. If a restart inside it deleted this editor at once,
    // "deleted" would come before "down" in the log; the restart test compares exactly these two
    // positions.
    if (onDown) onDown();
    return log("down");
  }
  EditorResult onLButtonUp(MouseEvent*) override { return log("up"); }
  EditorResult onMButtonDown(MouseEvent*) override { return log("mdown"); }
  EditorResult onMetaKey(unsigned key, bool) override { return log("meta " + std::to_string(key)); }
  EditorResult onChildFinished(int code) override {
    g_log.push_back(m_name + " child " + std::to_string(code));
    return childAnswer;
  }
  EditorResult onLoadEditor() override {
    g_log.push_back(m_name + " load");
    // loadAnswer is read after the hook returns, so the editor must still exist even when the hook
    // has asked the manager for another tool.
    if (onLoad) onLoad();
    return loadAnswer;
  }
  void onAbortEditor() override { g_log.push_back(m_name + " abort"); }
  Editor* link(Editor* sub) {
    linkSubEditor(sub);
    return sub;
  }
  // The logged text is also the key for the scripted answer: answers["down"] = 5 makes the next
  // press return 5. A text with no entry returns 0, which keeps the editor running.
  EditorResult log(const std::string& what) {
    g_log.push_back(m_name + " " + what);
    auto it = answers.find(what);
    return it == answers.end() ? 0 : it->second;
  }

  std::string m_name;
  std::map<std::string, int> answers;
  int childAnswer = 0;
  int loadAnswer = 0;
  // Held only until the press links it. From then on the stack owns the sub-editor and deletes it,
  // so tests create editors with new and do not delete them.
  Editor* linkOnDown = nullptr;
  std::function<void()> onDown;
  std::function<void()> onLoad;
};

class EditorTest : public CanvasFixture {
protected:
  EditorTest() { g_log.clear(); }
  // Both stacks are emptied before the log is cleared, because the editors still write "abort" and
  // "deleted" while they go. Clearing first would leave those lines behind.
  ~EditorTest() override {
    getViewEditMgr()->abortEditors(nullptr);
    getDocEditMgr()->abortEditors(nullptr);
    g_log.clear();
  }
  EditorResult down() { return mouse(MEK_LButtonDown); }
  // Bypasses the window: the event carries only its kind and goes directly to the document manager
  // with the fixture's canvas, so the view's rules for recording and the middle button play no
  // part.
  EditorResult mouse(int kind) {
    MouseEvent e;
    e.kind = kind;
    return getDocEditMgr()->processMouseEvent(m_canvas, &e);
  }
  bool logged(const std::string& line) const {
    return std::find(g_log.begin(), g_log.end(), line) != g_log.end();
  }
};

TEST_F(EditorTest, TheFinishProtocolHandsResultsUpTheChain) {
  struct Case {
    const char* what;
    int subAnswer;
    int parentChildAnswer;
    int expected;
    bool rootLeft;
    const char* mustLog;
    const char* mustNotLog;
  } cases[] = {
      {"a sub finishing hands the parent the code", 5, 0, 0, true, "root child 5", "sub abort"},
      {"-1 ends the stack, aborting all but the finished", -1, 0, -1, false, "root abort", "sub abort"},
      {"-3 restarts the tool's command", -3, 0, -32776, false, "root abort", "sub abort"},
      {"-2 finishes the parent as well", 5, -2, -2, false, "root child 5", "root abort"},
  };
  // In the first row the sub returns 5, root's onChildFinished(5) answers 0, so root stays and
  // down() gives 0. In the last row root answers -2 to the same 5, which ends root too and comes
  // back as the result. In the -3 row the result is the command given to restart, negated: 32776
  // becomes -32776.
  for (const Case& c : cases) {
    // Cleared for each row, so a line left by an earlier row cannot satisfy mustLog or break
    // mustNotLog.
    g_log.clear();
    auto* root = new LogEditor("root");
    root->childAnswer = c.parentChildAnswer;
    EXPECT_EQ(getDocEditMgr()->restart(root, 32776), 0);
    auto* sub = new LogEditor("sub");
    sub->answers["down"] = c.subAnswer;
    root->link(sub);
    EXPECT_EQ(down(), c.expected) << c.what;
    EXPECT_EQ(getDocEditMgr()->getRoot() != nullptr, c.rootLeft) << c.what;
    EXPECT_TRUE(logged(c.mustLog)) << c.what;
    EXPECT_FALSE(logged(c.mustNotLog)) << c.what;
    EXPECT_TRUE(logged("sub deleted")) << c.what;
    if (c.rootLeft) {
      // The parent, tail again, hears of the same event as a move.
      EXPECT_EQ(g_log.back(), "root move") << c.what;
      // Only the first row leaves a root behind. It is aborted here so that the restart command is
      // 0 for every row and the next one starts on an empty stack.
      getDocEditMgr()->abortEditors(m_canvas);
    }
    EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 0) << c.what;
  }
}

TEST_F(EditorTest, ARootFinishingEndsTheStackAndStartsNothing) {
  auto* root = new LogEditor("root");
  root->answers["down"] = 5;
  getDocEditMgr()->restart(root, 33000);
  EXPECT_EQ(down(), 5);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 0);
}

TEST_F(EditorTest, LoadingLinkingAndDoubleClicks) {
  // A tool whose load ends it never sees the event that loaded it.
  auto* refusing = new LogEditor("refusing");
  refusing->loadAnswer = 7;
  setActiveCView(nullptr);  // no active canvas: loading waits for the first event
  getDocEditMgr()->restart(refusing, 33000);
  // The 7 is the load's answer, handed back by the dispatch because the load was put off until
  // this event. With an active canvas, restart itself loads the tool and returns that answer.
  EXPECT_EQ(down(), 7);
  EXPECT_FALSE(logged("refusing down"));
  setActiveCView(m_window);

  // Linking a sub-editor in a handler sends it the same event as a move at once.
  g_log.clear();
  auto* root = new LogEditor("root");
  auto* sub = new LogEditor("sub");
  root->linkOnDown = sub;
  getDocEditMgr()->restart(root, 33000);
  down();
  EXPECT_EQ(g_log, (std::vector<std::string>{"root load", "sub load", "sub move"}));
  EXPECT_EQ(getDocTailEditor(), sub);
  EXPECT_EQ(sub->getCanvas(), m_canvas);

  // A double click reaches a tool that only knows button-downs as a second one.
  g_log.clear();
  mouse(MEK_LButtonDblClk);
  EXPECT_EQ(g_log, (std::vector<std::string>{"sub down"}));

  // The same root again only records the new command.
  getDocEditMgr()->restart(root, 33001);
  EXPECT_EQ(getDocEditMgr()->getRoot(), root);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 33001);
}

TEST_F(EditorTest, ARestartFromTheRootsOwnHandlerWaitsForItsReturn) {
  auto* root = new LogEditor("root");
  auto* next = new LogEditor("next");
  root->onDown = [&] { getDocEditMgr()->restart(next, 33002); };
  getDocEditMgr()->restart(root, 33000);
  EXPECT_EQ(down(), 0);
  // The old root finished its handler before it was deleted.
  auto downAt = std::find(g_log.begin(), g_log.end(), "root down");
  auto deletedAt = std::find(g_log.begin(), g_log.end(), "root deleted");
  EXPECT_LT(downAt, deletedAt);
  EXPECT_EQ(getDocEditMgr()->getRoot(), next);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 33002);
}

TEST_F(EditorTest, ARestartAskedForWhileAnEditorLoadsWaitsForTheLoadAndWarns) {
  // The loading editor asks for another tool, then finishes: it must outlive its handler.
  auto* loading = new LogEditor("loading");
  auto* next = new LogEditor("next");
  loading->loadAnswer = 5;
  // The hook checks the log right after its own restart call returns, while the load is still on
  // the call stack. A "loading deleted" line at that point would mean the editor was freed under
  // its running handler.
  loading->onLoad = [&] {
    getDocEditMgr()->restart(next, 32776);
    g_log.push_back(logged("loading deleted") ? "freed under its load" : "alive after the restart");
  };
  ScopedWarnCapture local;
  EXPECT_EQ(getDocEditMgr()->restart(loading, 33000), 5) << "the load's finish answers";
  EXPECT_TRUE(logged("alive after the restart"));
  EXPECT_EQ(getDocEditMgr()->getRoot(), next);
  // The inner request wins: the root and command are those of next, although the outer restart was
  // called with 33000 and still returns the 5 of the editor it loaded.
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 32776);
  ASSERT_EQ(local.reports().size(), 1u);
  EXPECT_NE(local.reports()[0].find("recursive editor restart!"), std::string::npos);

  // The same road one step later: the root of a restart put off by a handler asks for yet
  // another tool while it loads.
  auto* last = new LogEditor("last");
  auto* third = new LogEditor("third");
  next->onDown = [&] { getDocEditMgr()->restart(third, 33002); };
  third->onLoad = [&] {
    getDocEditMgr()->restart(last, 33004);
    g_log.push_back(logged("third deleted") ? "third freed under its load" : "third alive after the restart");
  };
  // The press reaches next, the root left by the first half. Its handler asks for third, which is
  // loaded after the handler returns, and third's load asks for last. The same warning capture
  // spans both halves, so the count goes from 1 to 2.
  EXPECT_EQ(down(), 0);
  EXPECT_TRUE(logged("third alive after the restart"));
  EXPECT_TRUE(logged("last load"));
  EXPECT_EQ(getDocEditMgr()->getRoot(), last);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 33004);
  EXPECT_EQ(local.reports().size(), 2u);
}

TEST_F(EditorTest, AbortingWithoutACanvasSkipsTheCanvasWork) {
  auto* root = new LogEditor("root");
  getDocEditMgr()->restart(root, 33000);
  root->link(new LogEditor("sub"));
  getDocEditMgr()->abortEditors(nullptr);
  // The stack is taken down from the tail: sub is aborted and deleted before root. There is no
  // "sub load" because sub was linked outside a handler and no event followed, yet it is still
  // told of the abort.
  EXPECT_EQ(g_log, (std::vector<std::string>{"root load", "sub abort", "sub deleted",
                                             "root abort", "root deleted"}));
}

TEST_F(EditorTest, FlagsAndIdentities) {
  MouseEvent e;
  e.flags = MEF_Journaled | MEF_Fake;
  e.systemFlags(0x1C);
  // 28 is 0x1C alone (16 + 8 + 4), so setting the system flags replaces the earlier value instead
  // of adding to it.
  EXPECT_EQ(e.flags, 28u);
  EXPECT_EQ(e.systemFlags(), 0x1Cu);
  LogEditor a("a"), b("b");
  // Holds only while no other editor is constructed between a and b, since the numbers are handed
  // out one after another.
  EXPECT_EQ(b.getUID(), a.getUID() + 1);
}

// --- the graphic view's mouse rules ----------------------------------------------------------------

TEST_F(EditorTest, TheViewChoosesTheStackAndBuildsTheEvent) {
  ScopedJournalMgr recording;
  recording.startRecording();
  auto* tool = new LogEditor("tool");
  tool->answers["up"] = -1;
  startEditor(&m_shell, tool, 33000);

  struct Case {
    const char* what;
    int kind;
    unsigned keys;
    const char* logs;  // what the tool hears, or "" for nothing
    size_t recorded;   // journal mouse records after the event
  } cases[] = {
      {"a move reaches the tool unrecorded", MEK_MouseMove, 0, "tool move", 0},
      {"a move flagged journaled is recorded", MEK_MouseMove, MEF_Journaled, "tool move", 1},
      {"a button is recorded", MEK_LButtonDown, 0x1, "tool down", 2},
  };
  // The recorded counts are running totals over one journal (0, then 1, then 2), so the order of
  // the rows matters and a new row shifts the counts after it.
  for (const Case& c : cases) {
    g_log.clear();
    m_window->processMouse(c.kind, c.keys, 20, 30);
    EXPECT_TRUE(logged(c.logs)) << c.what;
    EXPECT_EQ(recordedMouseLines(recording.recorded()), c.recorded) << c.what;
  }
  int x = 0, y = 0;
  Canvas::getLastEditorPoint(&x, &y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(m_window->getStatusText().astr(), AString::loadString(10019).astr());

  // A release ending the stack with -1 asks the document for the default command.
  m_window->processMouse(MEK_LButtonUp, 0, 20, 30);
  // The tool was started with 33000, so 32776 shows that the default command is requested, not the
  // tool's own.
  EXPECT_EQ(m_shell.getRestartCommand(), 32776);
  EXPECT_EQ(m_window->getStatusText().astr(), "Ready");

  // A window that is not the active one dispatches nothing.
  auto* idle = new LogEditor("idle");
  startEditor(&m_shell, idle, 33000);
  g_log.clear();
  setActiveCView(nullptr);
  m_window->processMouse(MEK_LButtonDown, 0, 1, 1);
  EXPECT_TRUE(g_log.empty());
  setActiveCView(m_window);
}

TEST_F(EditorTest, TheMiddleButtonRunsTheDynamicViewAboveTheDocumentTool) {
  auto* tool = new LogEditor("tool");
  startEditor(&m_shell, tool, 33000);
  g_log.clear();
  // Right with Shift is the middle button: the dynamic view starts on the view stack and
  // takes the event; the document tool hears nothing.
  m_window->processMouse(MEK_RButtonDown, 0x4 | 0x2, 50, 50);
  ASSERT_NE(getViewEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(getViewEditMgr()->getRestartCommand(), 32962);
  EXPECT_TRUE(m_window->hasCapture());
  m_window->processMouse(MEK_MouseMove, 0x4 | 0x2, 70, 50);
  // The right button is already up, so only the Shift flag 0x4 is passed. That is enough to treat
  // the release as a middle one, which ends the view stack and opens no context menu.
  m_window->processMouse(MEK_RButtonUp, 0x4, 70, 50);
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr) << "a middle release ends the view stack";
  EXPECT_EQ(m_window->getContextMenus(), 0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(m_window->hasCapture());
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());
  // A plain right release opens the context menu.
  m_window->processMouse(MEK_RButtonUp, 0, 70, 50);
  EXPECT_EQ(m_window->getContextMenus(), 1);
}

TEST_F(EditorTest, AMiddlePressStartsTheDynamicViewInPlaceOfARunningViewTool) {
  startViewEditor(m_window, newZoomRegionEditor(), 32780);
  double before[3];
  m_canvas->getProjToPageOrigin(before);
  m_window->processMouse(MEK_MButtonDown, 0x10, 100, 100);
  EXPECT_NE(dynamic_cast<DynamicViewEditor*>(getViewEditMgr()->getRoot()), nullptr);
  EXPECT_EQ(getViewEditMgr()->getRestartCommand(), 32962);
  m_window->processMouse(MEK_MouseMove, 0x10 | MEF_Journaled, 140, 100);
  double after[3];
  m_canvas->getProjToPageOrigin(after);
  EXPECT_NE(after[0], before[0]) << "the middle drag pans";
  m_window->processMouse(MEK_MButtonUp, 0, 140, 100);
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);

  // The dynamic view's own drag in progress is left alone by a middle press.
  auto* running = newDynamicViewEditor();
  startViewEditor(m_window, running, 32962);
  m_window->processMouse(MEK_LButtonDown, 0x1, 100, 100);
  ASSERT_TRUE(static_cast<DynamicViewEditor*>(running)->isDragging());
  m_window->processMouse(MEK_MButtonDown, 0x1 | 0x10, 100, 100);
  EXPECT_EQ(getViewEditMgr()->getRoot(), running);
}

/// An editor whose prompt and cursor tell the last thing that reached it.
class PromptEditor : public Editor {
public:
  int statusPrompt() override { return prompt; }
  int getCursor() override { return prompt; }
  EditorResult onMetaKey(unsigned, bool) override { return set(10064); }
  EditorResult processMouseLeave() override { return set(10070); }
  EditorResult onViewChanged() override { return set(10062); }
  EditorResult set(int value) {
    prompt = value;
    return 0;
  }
  // Differs from the three values the handlers set, so each row of the test must bring a real
  // change.
  int prompt = 10063;
};

TEST_F(EditorTest, PromptAndCursorFollowEveryDispatchAndTheDocumentsFailure) {
  auto* tool = new PromptEditor;
  startEditor(&m_shell, tool, 33000);
  struct Case {
    const char* what;
    std::function<void()> send;
    int prompt;
  } cases[] = {
      {"a key", [&] { m_window->processMetaKey(16, true); }, 10064},
      {"the loss of the focus", [&] { m_window->onKillFocus(); }, 10070},
      {"a changed view", [&] { m_window->viewChanged(); }, 10062},
  };
  for (const Case& c : cases) {
    c.send();
    EXPECT_EQ(m_window->getStatusText().astr(), AString::loadString(c.prompt).astr()) << c.what;
    EXPECT_EQ(m_window->getCursor(), c.prompt) << c.what;
  }
  // While an error awaits its answer, the document's failure cursor shows instead.
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  qel::Set<ElementId> ids;
  ids.insert(m_view->id());
  m_doc->postError(false, false, 38690, ids, 0, nullptr, nullptr, 0);
  ASSERT_EQ(m_doc->getDocFailureCursor(), 267);
  // A move does not change this editor's prompt, which stays at 10062 from the last row. The
  // cursor therefore reads 267 while the error is pending and 10062 once the transaction is
  // aborted.
  m_window->processMouse(MEK_MouseMove, 0, 10, 10);
  EXPECT_EQ(m_window->getCursor(), 267);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
  m_window->processMouse(MEK_MouseMove, 0, 11, 10);
  EXPECT_EQ(m_window->getCursor(), 10062) << "the tool's own cursor again";
}

TEST_F(EditorTest, AReplayedClickSendsItsKeysAndAMadeUpMoveFirst) {
  auto* tool = new LogEditor("tool");
  startEditor(&m_shell, tool, 33000);
  g_log.clear();
  // The key flags are turned into key events ahead of the click: 0x4 (Shift) gives key 16 and 0x8
  // (Control) gives key 17. The move follows, so the tool knows keys and position before the
  // release arrives.
  m_window->processMouse(MEK_LButtonUp, MEF_Journaled | 0x4 | 0x8, 5, 5);
  EXPECT_EQ(g_log, (std::vector<std::string>{"tool meta 16", "tool meta 17", "tool move",
                                             "tool up"}));
}

TEST_F(EditorTest, AResultOfMinusTwoAtTheTopIsReported) {
  auto* tool = new LogEditor("tool");
  // -2 asks for the parent to finish as well, but a root has no parent to pass it to, so the code
  // is left over at the top and raises a warning.
  tool->answers["down"] = -2;
  startEditor(&m_shell, tool, 33000);
  ScopedWarnCapture local;
  m_window->processMouse(MEK_LButtonDown, 0x1, 5, 5);
  ASSERT_EQ(local.reports().size(), 1u);
  EXPECT_NE(local.reports()[0].find("Unknown restartAction"), std::string::npos);
}

TEST_F(EditorTest, SwitchingWindowsContinuesOrRestartsTheRunningTool) {
  // Must come before the second window is created, as it names the database view that window will
  // show.
  m_doc->setDBViewIdForNextWindow(m_view->id());
  auto* other = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
  struct Case {
    const char* what;
    bool restarts;
    bool running;
    int restart;
  } cases[] = {{"a tool that follows the canvas", false, true, 0},
               {"a tool that restarts", true, false, 32776}};
  for (const Case& c : cases) {
    auto* tool = new LogEditor("tool");
    tool->switchRestarts = c.restarts;
    startEditor(&m_shell, tool, 32776);
    // The first window is made active again so that activating the other one is a real switch with
    // the tool already running.
    activateGraphicView(m_window);
    activateGraphicView(other);
    EXPECT_EQ(getDocEditMgr()->getRoot() != nullptr, c.running) << c.what;
    if (c.running) {
      EXPECT_EQ(tool->getCanvas(), other->getCanvas()) << c.what;
      getDocEditMgr()->abortEditors(nullptr);
    } else {
      EXPECT_EQ(m_shell.getRestartCommand(), c.restart) << c.what;
    }
    activateGraphicView(m_window);
  }
  // A view tool that restarts on a switch ends.
  startViewEditor(m_window, newZoomRegionEditor(), 32780);
  activateGraphicView(other);
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);
  activateGraphicView(m_window);
}

} // namespace
