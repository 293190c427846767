// The graphic view's mouse rules: which stack its input goes to, the events it builds and
// records, the middle button, the prompt and cursor it shows, and the switch of windows.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "canvas/LogEditor.h"
#include "canvas/ViewEditors.h"
#include "support/JournalTestKit.h"
#include "tarnel/AString.h"
#include "tarnel/DebugModeTable.h"

#include <functional>
#include <map>

namespace {

std::vector<std::string>& g_log = g_editorLog;

class ViewMouseRulesTest : public EditorLogTest<CanvasFixture> {};

TEST_F(ViewMouseRulesTest, TheViewChoosesTheStackAndBuildsTheEvent) {
  ScopedJournalMgr recording;
  recording.startRecording();
  auto* tool = new LogEditor("tool");
  tool->answers["up"] = -1;
  startEditor(&m_shell, tool, 33000);

  struct Case {
    const char* what;
    int kind;
    unsigned keys;
    const char* logs; // what the tool hears, or "" for nothing
    size_t recorded;  // journal mouse records after the event
  } cases[] = {
      {"a move reaches the tool unrecorded", MEK_MouseMove, 0, "tool move", 0},
      {"a move flagged journaled is recorded", MEK_MouseMove, MEF_Journaled, "tool move", 1},
      {"a button is recorded", MEK_LButtonDown, 0x1, "tool down", 2},
  };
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

TEST_F(ViewMouseRulesTest, TheMiddleButtonRunsTheDynamicViewAboveTheDocumentTool) {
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

TEST_F(ViewMouseRulesTest, AMiddlePressStartsTheDynamicViewInPlaceOfARunningViewTool) {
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
  int prompt = 10063;
};

TEST_F(ViewMouseRulesTest, PromptAndCursorFollowEveryDispatchAndTheDocumentsFailure) {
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
  m_window->processMouse(MEK_MouseMove, 0, 10, 10);
  EXPECT_EQ(m_window->getCursor(), 267);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
  m_window->processMouse(MEK_MouseMove, 0, 11, 10);
  EXPECT_EQ(m_window->getCursor(), 10062) << "the tool's own cursor again";
}

TEST_F(ViewMouseRulesTest, AReplayedClickSendsItsKeysAndAMadeUpMoveFirst) {
  auto* tool = new LogEditor("tool");
  startEditor(&m_shell, tool, 33000);
  g_log.clear();
  m_window->processMouse(MEK_LButtonUp, MEF_Journaled | 0x4 | 0x8, 5, 5);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"tool meta 16", "tool meta 17", "tool move", "tool up"}));
}

// Every marked event replays the keys held with it, a move too; only a click gets the
// made-up move; an unmarked event presses nothing.
TEST_F(ViewMouseRulesTest, EveryReplayedEventSendsTheKeysItWasGivenWith) {
  auto* tool = new LogEditor("tool");
  startEditor(&m_shell, tool, 33000);
  const struct {
    const char* what;
    int kind;
    unsigned flags;
    std::vector<std::string> log;
  } cases[] = {
      {"a marked move with Shift",
       MEK_MouseMove,
       MEF_Journaled | 0x4,
       {"tool meta 16", "tool move"}},
      {"a marked move with Control",
       MEK_MouseMove,
       MEF_Journaled | 0x8,
       {"tool meta 17", "tool move"}},
      {"a marked move without keys", MEK_MouseMove, MEF_Journaled, {"tool move"}},
      {"a move of the user's with Shift", MEK_MouseMove, 0x4, {"tool move"}},
      {"a marked press with Shift",
       MEK_LButtonDown,
       MEF_Journaled | 0x4,
       {"tool meta 16", "tool move", "tool down"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.clear();
    m_window->processMouse(c.kind, c.flags, 5, 5);
    EXPECT_EQ(g_log, c.log);
  }
}

TEST_F(ViewMouseRulesTest, AResultOfMinusTwoAtTheTopIsReported) {
  auto* tool = new LogEditor("tool");
  tool->answers["down"] = -2;
  startEditor(&m_shell, tool, 33000);
  ScopedWarnCapture local;
  m_window->processMouse(MEK_LButtonDown, 0x1, 5, 5);
  ASSERT_EQ(local.reports().size(), 1u);
  EXPECT_NE(local.reports()[0].find("Unknown restartAction"), std::string::npos);
}

TEST_F(ViewMouseRulesTest, SwitchingWindowsContinuesOrRestartsTheRunningTool) {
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
