// The graphic view window's painting, its OpenGL set-up and client context, its command
// routing to the editors, and the placement of view frames as the framework changes it.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "frame/Wnd.h"
#include "model/ADocument.h"
#include "shell/application/CommandClassification.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "shell/view/CmdUIAction.h"
#include "shell/view/OpenGLCamera.h"
#include "tarnel/Debug.h"
#include "tarnel/DrawingImproperMeter.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/GraphicsMgr.h"
#include "vospin/ADC.h"
#include "vospin/ViewDisplayMgr.h"

#include <algorithm>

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
  m_surface.resize(width, height,
                   getCanvas() ? getCanvas()->getBkColor() & 0x00FFFFFF : 0x00FFFFFF);
  if (m_pOpenGLCamera) {
    m_pOpenGLCamera->setWidth(width);
    m_pOpenGLCamera->setHeight(height);
  }
}

void MFCView::OnInitialUpdate() {
  if (m_nonGraphic) return;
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
  OnPrepareDC(m_pClientDC.get());
  return m_pClientDC.get();
}

void MFCView::OnPrepareDC(ADC* dc) const {
  dc->setResolution(m_clientWidth, m_clientHeight);
  dc->SetMapMode(ADC::kMapText);
  dc->setFlipYTransform();
}

void MFCView::OnDraw(ADC* dc) {
  Canvas* canvas = getCanvas();
  if (!canvas) {
    DBG_ASSERT_MSG(m_nonGraphic, "a graphic view window without canvas draws");
    return;
  }
  ADocument* doc = GetDocument()->getADocument();
  if (!doc || !dc || m_inDraw || isDrawingImproper()) return;
  // A window under a maximised or covering sibling is not drawn at all.
  if (!canvas->getDBView() || !canvas->getDBDrawing() || !isFrameVisible()) return;
  if (!doc->getGraphicsMgr()->canUpdateNow()) return;
  DBView* view = canvas->getDBView();
  const ViewDisplayMgr* display = view ? view->getViewDisplayMgr() : nullptr;
  if (display && display->getViewDisplayRenderType() == VDRT_Raytraced) {
    showRaytracedImage();
    return;
  }
  // The view's lighting switch is the camera's while it draws the view.
  if (display && canvas->getUseOpenGL()) getCamera()->setLighting(display->getLighting());
  m_inDraw = true;
  canvas->onDraw(2, dc);
  m_inDraw = false;
}

bool MFCView::killViewCommand(int id) { return ::killViewCommand(id); }

namespace {

constexpr unsigned kHelpCommand = 57670;

} // namespace

bool MFCViewCommandRoute::OnCmdMsg(unsigned id, int code, void* extra) {
  return m_pView->OnCmdMsg(id, code, extra);
}

bool MFCView::OnCmdMsg(unsigned id, int code, void* extra) {
  MFCDoc* doc = GetDocument();
  if (id == kHelpCommand) return doc && doc->OnCmdMsg(id, code, extra);
  if (doc && doc->disableCommandIfNeeded(id, code, extra)) return true;
  // A window without canvas has no tools and no commands: the document and the frame
  // handle what comes its way.
  if (!getCanvas()) return false;
  const int command = static_cast<int>(id);
  if (code == CN_COMMAND) {
    EditMgr* views = getViewEditMgr();
    if (killViewCommand(command) && views->getRoot()) {
      // Choosing the running view tool's command again only ends the tool.
      bool own = views->getRestartCommand() == command;
      views->killEditors(getCanvas());
      refreshPromptAndCursor();
      if (own) return true;
    }
  }
  if (Editor* tail = getDocTailEditor()) {
    if (code == CN_COMMAND && tail->processCommand(command)) {
      refreshPromptAndCursor();
      return true;
    }
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      CmdUIAction ui(static_cast<CCmdUI*>(extra));
      if (tail->processUpdateCommand(command, &ui)) return true;
    }
  }
  // A command no tool took that ends document editing ends it first, whoever handles it
  // next: the window's own commands, or, when the window declines, the document, the
  // frame and the application on the framework's route.
  if (code == CN_COMMAND && doc && getDocTailEditor() && ::killDocCommand(command))
    doc->endEditing(-3);
  return m_commands.dispatchOwn(id, code, extra);
}

bool MFCView::onCommand(int id) { return OnCmdMsg(static_cast<unsigned>(id), CN_COMMAND, nullptr); }

bool MFCView::onUpdateCommand(int id, ActionUI* ui) {
  Editor* tail = getDocTailEditor();
  return tail && tail->processUpdateCommand(id, ui);
}

bool MFCView::isFrameVisibleAmong(const CWnd* frame, const std::vector<CWnd*>& siblings,
                                  const CRect& client, int extraWidth, int extraHeight) {
  auto covers = [](const CWnd* w) { return w->IsWindowVisible() && !w->IsIconic(); };
  auto at = std::find(siblings.begin(), siblings.end(), frame);
  if (at == siblings.end()) {
    dbgWarn(__LINE__, __FILE__, "View's frame is not found in Z order list");
    return true;
  }
  auto top = std::find_if(siblings.begin(), at, covers);
  if (top == at) return true;
  if ((*top)->IsZoomed()) return false;
  CRect left = client;
  for (auto it = top; it != at; ++it) {
    if (!covers(*it)) continue;
    SubtractRect(&left, left, (*it)->GetWindowRect());
    if (left.Width() <= extraWidth || left.Height() <= extraHeight) return false;
  }
  return true;
}

bool MFCView::isFrameVisible() const {
  const CWnd* frame = getFrameWnd();
  if (!frame) return true;
  // The client area sits one pixel inside the frame's rectangle; the frame's border and
  // caption are what the frame has beyond it.
  const WindowRect& rect = getFrameRect();
  const CRect client{rect.left + 1, rect.top + 1, rect.left + 1 + m_clientWidth,
                     rect.top + 1 + m_clientHeight};
  const int extraWidth = std::max(0, (rect.right - rect.left) - m_clientWidth);
  const int extraHeight = std::max(0, (rect.bottom - rect.top) - m_clientHeight);
  const CWnd* parent = frame->GetParent();
  const std::vector<CWnd*> alone{const_cast<CWnd*>(frame)};
  return isFrameVisibleAmong(frame, parent ? parent->getChildren() : alone, client, extraWidth,
                             extraHeight);
}
