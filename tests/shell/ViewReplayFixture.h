// A view window of a new project set up for recorded-and-replayed sessions: a plan of twenty
// pixels a model unit with the user's clicks and commands; and on it one element to pick, the
// select tool, and what a replay must give again.
#pragma once

#include "CanvasFixture.h"

#include "canvas/CanvasJournalLink.h"
#include "canvas/DragEditors.h"
#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "canvas/PickEditor.h"
#include "frame/CmdTarget.h"
#include "journal/JournalHost.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellJournal.h"
#include "shell/journaling/WindowJournal.h"
#include "support/JournalTestKit.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"
#include "vospin/ViewDisplayMgr.h"

#include <cmath>

/// The fixture's window shown as a plan (see showPlan), made the active one, with the
/// canvas's editors, the canvas's, the shell's and the window's journal events registered
/// and the test main frame's journal host installed: what a run needs to record and replay.
class RecordedPlanWindow : public CanvasFixture {
public:
  /// The user gives the command, as a menu would.
  static void give(unsigned id) {
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    runQueuedFunctions();
  }

protected:
  RecordedPlanWindow() {
    registerCanvasEditors();
    registerCanvasJournal();
    registerShellJournal();
    registerWindowJournal();
    JournalHost::install(&m_host);
    testMainFrame();
    setActiveCView(m_window);
    showPlan(m_doc, m_view, m_canvas);
  }
  ~RecordedPlanWindow() override {
    getDocEditMgr()->abortEditors(nullptr);
    JournalHost::install(nullptr);
  }
  /// A click of the left button on the model point (x, y) of the plan, with `keys` held.
  void clickAt(double x, double y, unsigned keys = 0) {
    int px, py;
    clientOfModel(m_canvas, x, y, &px, &py);
    m_window->processMouse(MEK_MouseMove, keys, px, py);
    m_window->processMouse(MEK_LButtonDown, keys | 0x1, px, py);
    m_window->processMouse(MEK_LButtonUp, keys, px, py);
  }

  TestFrameHost m_host;
};

namespace view_replay {

constexpr int kUseOpenGL = 32909;

/// Selects with the document's selection.
class SelectTool : public PickEditor {
public:
  explicit SelectTool(ADocument* doc) : PickEditor(doc->getModScope(), nullptr) {}
  int statusPrompt() override { return 0; }
};

/// What the replay must give again.
struct ViewState {
  double lb[3], rt[3];
  bool selected;
  bool openGL;
};

class ViewReplayTest : public RecordedPlanWindow {
protected:
  ViewReplayTest() {
    // Undo and redo put other copies of the view in place: it is looked up by its id.
    m_viewId = m_view->id();
    // The user found the view drawn by the device context, and turns OpenGL on.
    transaction([&] { m_view->getViewDisplayMgrForWrite()->setUseOpenGL(false); });
    // An element to pick.
    m_element = addMovable(m_doc, 1, 1, true)->id();
    m_scale = m_canvas->projToPageScale();
  }

  void startTool() {
    getDocEditMgr()->abortEditors(nullptr);
    startEditor(&m_shell, new SelectTool(m_doc), 32776);
  }
  /// The window as the user found it: the first zoom and pan, nothing selected, GDI.
  void restore() {
    getDocEditMgr()->abortEditors(nullptr);
    if (display()->getUseOpenGL()) m_doc->getUndoMgrForWrite()->undoTransactions(1);
    ASSERT_FALSE(display()->getUseOpenGL());
    m_canvas->setProjToPageScale(m_scale);
    double pageOrigin[3] = {100, -150, 0};
    m_canvas->setProjToPageOrigin(pageOrigin);
    m_doc->getModScope()->clearSelected();
    startTool();
  }
  const ViewDisplayMgr* display() const {
    auto* view = dynamic_cast<DBView*>(m_doc->getElement(m_viewId));
    return view->getViewDisplayMgr();
  }
  ViewState state() const {
    ViewState s{};
    m_canvas->getProjRect(s.lb, s.rt);
    s.selected = m_doc->getModScope()->contains(m_element);
    s.openGL = display()->getUseOpenGL();
    return s;
  }
  // The user's run: a wheel turn, a line to the right, a click on the element, Use OpenGL.
  void userRun() {
    m_window->onMouseWheel(0, 120, 200, 150);
    m_window->onHScroll(1, 0);
    clickAt(1.5, 1);
    give(kUseOpenGL);
  }

  ElementId m_element;
  ElementId m_viewId;
  double m_scale = 1.0;
};

} // namespace view_replay
