// A view window of a new project set up for recorded-and-replayed sessions: a plan of twenty
// pixels a model unit, one element to pick, the select tool, and what a replay must give again.
#pragma once

#include "CanvasFixture.h"

#include "canvas/CanvasJournalLink.h"
#include "canvas/DragEditors.h"
#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "canvas/PickEditor.h"
#include "frame/CmdTarget.h"
#include "journal/JournalHost.h"
#include "shell/ShellCommands.h"
#include "shell/ShellJournal.h"
#include "shell/WindowJournal.h"
#include "support/JournalTestKit.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"
#include "vospin/ViewDisplayMgr.h"

#include <cmath>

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

class ViewReplayTest : public CanvasFixture {
protected:
  ViewReplayTest() {
    registerCanvasEditors();
    registerCanvasJournal();
    registerShellJournal();
    registerWindowJournal();
    JournalHost::install(&m_host);
    testMainFrame();
    setActiveCView(m_window);
    // A plan of twenty pixels a model unit, and an element to pick.
    showPlan(m_doc, m_view, m_canvas);
    // Undo and redo put other copies of the view in place: it is looked up by its id.
    m_viewId = m_view->id();
    m_element = addMovable(m_doc, 1, 1, true)->id();
    m_scale = m_canvas->projToPageScale();
  }
  ~ViewReplayTest() override {
    getDocEditMgr()->abortEditors(nullptr);
    JournalHost::install(nullptr);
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
    double model[3] = {1.5, 1, 0}, page[3];
    m_canvas->modelToPage(model, page);
    const int x = int(std::lround(page[0])), y = int(std::lround(-page[1]));
    m_window->processMouse(MEK_MouseMove, 0, x, y);
    m_window->processMouse(MEK_LButtonDown, 0x1, x, y);
    m_window->processMouse(MEK_LButtonUp, 0, x, y);
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kUseOpenGL, 0), 0);
    runQueuedFunctions();
  }

  TestFrameHost m_host;
  ElementId m_element;
  ElementId m_viewId;
  double m_scale = 1.0;
};

} // namespace view_replay
