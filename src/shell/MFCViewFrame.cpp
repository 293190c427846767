// The graphic view window's painting, its OpenGL set-up and client context, its command
// routing to the editors, and the placement of view frames as the framework changes it.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "model/ADocument.h"
#include "shell/CommandClassification.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "tarnel/DrawingImproperMeter.h"
#include "views/DBView.h"
#include "views/GraphicsMgr.h"
#include "vospin/ADC.h"
#include "vospin/OpenGLCamera.h"
#include "vospin/ViewDisplayMgr.h"

void CView::showWindow(int command) {
  m_showCommands.push_back(command);
  ViewFrame::showWindow(command);
}

void CView::moveWindow(const WindowRect& rect, bool repaint) {
  ++m_moves;
  ViewFrame::moveWindow(rect, repaint);
}

// The document owns its windows: forgetting this one destroys it, and its canvas with it.
void CView::destroyFrame() {
  if (MFCDoc* doc = GetDocument()) doc->removeView(this);
}

OpenGLCamera* MFCView::getOpenGLCamera() {
  if (!m_pOpenGLCamera) m_pOpenGLCamera.reset(new OpenGLCamera);
  return m_pOpenGLCamera.get();
}

ADC* MFCView::getClientDC() {
  // Each redraw opens a context of its own: the record of the last one goes.
  if (!m_pClientDC) m_pClientDC.reset(new ADC);
  m_pClientDC->clearRecord();
  return m_pClientDC.get();
}

void MFCView::OnDraw(ADC* dc) {
  Canvas* canvas = getCanvas();
  ADocument* doc = GetDocument()->getADocument();
  if (!canvas || !doc || !dc || isDrawingImproper()) return;
  if (!doc->getGraphicsMgr()->canUpdateNow()) return;
  DBView* view = canvas->getDBView();
  const ViewDisplayMgr* display = view ? view->getViewDisplayMgr() : nullptr;
  if (display && display->getViewDisplayRenderType() == VDRT_Raytraced) {
    showRaytracedImage();
    return;
  }
  canvas->onDraw(2, dc);
}


bool MFCView::killViewCommand(int id) { return ::killViewCommand(id); }

bool MFCView::onCommand(int id) {
  EditMgr* views = getViewEditMgr();
  if (killViewCommand(id) && views->getRoot()) {
    bool own = views->getRestartCommand() == id;
    views->killEditors(getCanvas());
    refreshPromptAndCursor();
    if (own) return true;
  }
  Editor* tail = getDocTailEditor();
  bool handled = tail && tail->processCommand(id);
  refreshPromptAndCursor();
  return handled || onViewCommand(id);
}

bool MFCView::onUpdateCommand(int id, ActionUI* ui) {
  Editor* tail = getDocTailEditor();
  return tail && tail->processUpdateCommand(id, ui);
}
