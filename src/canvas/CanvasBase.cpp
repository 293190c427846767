/*
 * Binds a window to the drawing it shows and answers questions about views by walking from the
 * frame's document through the stored drawing id to a viewport and on to its view. Only the
 * drawing id and a viewport index are kept, so each lookup finds the elements afresh and gives
 * null or an invalid id when a link is gone. Window placement takes a separate path: a state is
 * captured from one window, waits in a single shared slot, and is consumed by the window that
 * restores it.
 */
#include "canvas/CanvasBase.h"

#include "canvas/CanvasCamera.h"
#include "canvas/CanvasWindow.h"
#include "canvas/ViewFrame.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "views/WindowState.h"

CanvasWindow::~CanvasWindow() = default;
CanvasCamera::~CanvasCamera() = default;
ViewFrame::~ViewFrame() = default;

namespace {
// The state reserved for the next window; freed at exit when no window took it.
Owner<WindowState>& reservedState() {
  static Owner<WindowState> state;
  return state;
}
} // namespace

CanvasBase::CanvasBase(ADocument* doc, ViewFrame* frame) : m_pFrame(frame) {
  DBG_ASSERT_MSG(doc && frame, "a canvas binds a window to a document");
  setTimeStamp();
  ElementId viewId = doc->getDBViewIdForNextWindow();
  DBG_ASSERT_MSG(viewId.isValid(), "a new window needs the view reserved for it");
  ElementId drawing = getDBDrawingIdFromActiveDBViewId(doc, viewId);
  if (!drawing.isValid()) {
    makeDefaultDBDrawingAndViewportForDBView(doc, viewId);
    drawing = getDBDrawingIdFromActiveDBViewId(doc, viewId);
    DBG_ASSERT_MSG(drawing.isValid(), "the window's default drawing was not made");
  }
  setDBDrawingId(drawing);
  // Cleared last, once the drawing is found, so the next window must have a view of its own
  // reserved or the assertion above stops it.
  doc->setDBViewIdForNextWindow(ElementId());
}

CanvasBase::~CanvasBase() {
  ADocument* doc = m_pFrame ? m_pFrame->getFrameDocument() : nullptr;
  // The undo manager is handed this canvas's address, so it has to be told while the object still
  // exists.
  if (doc && doc->getUndoMgrForWrite())
    doc->getUndoMgrForWrite()->removeUndoItemsForDeletedView(this);
  m_pFrame = nullptr;
}

ADocument* CanvasBase::getADocument() const {
  ADocument* doc = m_pFrame ? m_pFrame->getFrameDocument() : nullptr;
  DBG_ASSERT_MSG(doc, "a canvas without window or shell document");
  return doc;
}

DBDrawing* CanvasBase::getDBDrawing() const {
  ADocument* doc = m_pFrame ? m_pFrame->getFrameDocument() : nullptr;
  if (!doc || !m_drawingId.isValid()) return nullptr;
  return dynamic_cast<DBDrawing*>(doc->getElement(m_drawingId));
}

Viewport* CanvasBase::getViewport() const {
  DBDrawing* drawing = getDBDrawing();
  return drawing ? drawing->getViewport(m_activeViewport) : nullptr;
}

Viewport* CanvasBase::getBaseViewport() const {
  DBDrawing* drawing = getDBDrawing();
  return drawing ? drawing->getBaseViewport() : nullptr;
}

ElementId CanvasBase::getDBViewId() const {
  Viewport* viewport = getViewport();
  return viewport ? viewport->getDBViewId() : ElementId();
}

DBView* CanvasBase::getDBView() const {
  ElementId id = getDBViewId();
  // getADocument() asserts on a missing document, but a valid id can only have come through
  // getDBDrawing(), which already needed one.
  return id.isValid() ? dynamic_cast<DBView*>(getADocument()->getElement(id)) : nullptr;
}

ElementId CanvasBase::getBaseDBViewId() const {
  Viewport* viewport = getBaseViewport();
  return viewport ? viewport->getDBViewId() : ElementId();
}

DBView* CanvasBase::getBaseDBView() const {
  ElementId id = getBaseDBViewId();
  return id.isValid() ? dynamic_cast<DBView*>(getADocument()->getElement(id)) : nullptr;
}

ViewType CanvasBase::getViewType() const {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "the view type of a canvas without view");
  return view->getViewType();
}

ViewType CanvasBase::getBaseViewType() const {
  DBView* view = getBaseDBView();
  DBG_ASSERT_MSG(view, "the base view type of a canvas without base view");
  return view->getViewType();
}

ViewDataType CanvasBase::getViewDataType() const {
  // Asked only of canvases that show a view; without one, a model view is assumed.
  DBView* view = getDBView();
  return view ? view->getViewDataType() : VDT_ModelView;
}

WindowState* CanvasBase::getWindowState() const {
  DBG_ASSERT_MSG(m_pFrame, "the window state of a canvas without window");
  auto* state = new WindowState;
  state->setDBDrawingId(m_drawingId);
  state->saveShowState(m_pFrame->getShowCommand());
  if (state->getShowState() != SS_Minimized) {
    const WindowRect& f = m_pFrame->getFrameRect();
    const WindowRect& p = m_pFrame->getMainClientRect();
    // Width and height, then the gaps to the left, top, right and bottom of the main client area,
    // each less 2. A frame from x 102 to 502 in an area from 0 to 1000 gives width 400, left gap
    // 100 and right gap 496.
    state->setScreenCoords(f.right - f.left, f.bottom - f.top, f.left - p.left - 2,
                           f.top - p.top - 2, p.right - f.right - 2, p.bottom - f.bottom - 2);
    if (getViewDataType() == VDT_ModelView) {
      double leftBottom[3], rightTop[3];
      m_pFrame->getVisibleProjRect(leftBottom, rightTop);
      state->setProjRect(leftBottom, rightTop);
    }
  }
  return state;
}

void CanvasBase::setWindowStateForNextWindow(WindowState* state) {
  Owner<WindowState>& reserved = reservedState();
  // Reserving the state already held must change nothing, because resetting an owner to its own
  // pointer could delete the object it goes on holding.
  if (reserved.get() == state) return;
  reserved.reset(state);
}

const WindowState* CanvasBase::getWindowStateForNextWindow() { return reservedState().get(); }

Owner<WindowState> CanvasBase::useWindowStateForNextWindow() { return std::move(reservedState()); }

bool CanvasBase::restoreWindowState(ViewFrame* frame) {
  Owner<WindowState> state = useWindowStateForNextWindow();
  if (!state) return false;
  return implementRestoreWindowState(frame, state.get());
}

bool CanvasBase::implementRestoreWindowState(ViewFrame* frame, const WindowState* state) {
  // The state goes to this canvas's own window.
  DBG_ASSERT_MSG(frame == m_pFrame, "a window state restored into another canvas's window");
  // The present command goes in as the starting value, so it stays in force if the state leaves it
  // untouched.
  int command = m_pFrame->getShowCommand();
  state->restoreShowState(&command);
  m_pFrame->setShowCommand(command);
  WindowRect rect = state->getScreenRect();
  // A null rectangle leaves the window where it is; the result below does not tell whether it was
  // moved.
  if (!rect.isNull()) m_pFrame->moveWindow(rect, true);
  return state->isInitialized();
}

void CanvasBase::activateCanvas() {
  if (m_pFrame) {
    if (m_pFrame->isIconic()) m_pFrame->showWindow(ViewFrame::kShowRestore);
    m_pFrame->bringToTop();
  }
  // Stamped even without a frame, so the time records the request and not a visible change.
  setTimeStamp();
}

void CanvasBase::destroyCanvasBase(CanvasBase* canvas) {
  if (canvas && canvas->m_pFrame) canvas->m_pFrame->destroyFrame();
}
