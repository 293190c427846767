// The graphic view window's painting, its OpenGL set-up and client context, its command
// routing to the editors, and the placement of view frames as the framework changes it.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "model/ADocument.h"
#include "shell/CommandClassification.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "tarnel/DrawingImproperMeter.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/GraphicsMgr.h"
#include "vospin/ADC.h"
#include "shell/OpenGLCamera.h"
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
  OnDestroy();
  if (MFCDoc* doc = GetDocument()) doc->removeView(this);
}

OpenGLCamera* MFCView::getCamera() {
  if (!m_pOpenGLCamera) {
    m_pOpenGLCamera.reset(new OpenGLCamera);
    m_pOpenGLCamera->createDisplayContext(getClientDC());
    m_pOpenGLCamera->setWidth(m_clientWidth);
    m_pOpenGLCamera->setHeight(m_clientHeight);
  }
  return m_pOpenGLCamera.get();
}

CanvasCamera* MFCView::getOpenGLCamera() { return getCamera(); }

void MFCView::setClientSize(int width, int height) {
  m_clientWidth = width;
  m_clientHeight = height;
  m_surface.resize(width, height, getCanvas() ? getCanvas()->getBkColor() & 0x00FFFFFF : 0x00FFFFFF);
  if (m_pOpenGLCamera) {
    m_pOpenGLCamera->setWidth(width);
    m_pOpenGLCamera->setHeight(height);
  }
}

void MFCView::OnInitialUpdate() {
  ADocument* doc = GetDocument()->getADocument();
  UndoMgrInterface* undo = doc ? doc->getUndoMgrForWrite() : nullptr;
  if (undo) undo->disableUndo(false);
  setupResolution();
  if (Canvas* canvas = getCanvas(); canvas && !canvas->restoreWindowState(this)) zoomFit();
  m_scrollX = m_clientWidth / 2;
  m_scrollY = m_clientHeight / 2;
  updatePageRect();
  if (undo) undo->enableUndo(false);
}

// A client-area context draws into the window's pixels, page coordinates (y up) onto
// pixels (y down).
ADC* MFCView::getClientDC() {
  // Each redraw opens a context of its own: the record of the last one goes.
  if (!m_pClientDC) m_pClientDC.reset(new ADC);
  m_pClientDC->clearRecord();
  if (m_surface.getWidth() != m_clientWidth || m_surface.getHeight() != m_clientHeight)
    m_surface.resize(m_clientWidth, m_clientHeight);
  m_pClientDC->setSurface(&m_surface);
  m_pClientDC->setResolution(m_clientWidth, m_clientHeight);
  m_pClientDC->SetMapMode(ADC::kMapText);
  m_pClientDC->setFlipYTransform();
  return m_pClientDC.get();
}

void MFCView::OnDraw(ADC* dc) {
  Canvas* canvas = getCanvas();
  ADocument* doc = GetDocument()->getADocument();
  if (!canvas || !doc || !dc || m_inDraw || isDrawingImproper()) return;
  if (!doc->getGraphicsMgr()->canUpdateNow()) return;
  DBView* view = canvas->getDBView();
  const ViewDisplayMgr* display = view ? view->getViewDisplayMgr() : nullptr;
  if (display && display->getViewDisplayRenderType() == VDRT_Raytraced) {
    showRaytracedImage();
    return;
  }
  m_inDraw = true;
  canvas->onDraw(2, dc);
  m_inDraw = false;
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
