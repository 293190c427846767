/*
 * Keeps each view window tied to its shell document and its canvas, and tracks the one active
 * window. A graphic view makes its canvas during construction, and the canvas then restores its
 * state through the finished CView part.
 */
#include "shell/CView.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "shell/MFCDoc.h"
#include "tarnel/Debug.h"

CView::CView(MFCDoc* doc) : m_pDocument(doc) {
  DBG_ASSERT_MSG(doc, "a view window belongs to a document");
}

namespace {
CView* s_pActiveView = nullptr;
} // namespace

// The canvas goes first: it still reaches its document through the window.
CView::~CView() {
  // Without this, getActiveCView() would hand out a dangling pointer after the active window
  // closes.
  if (s_pActiveView == this) s_pActiveView = nullptr;
  m_pCanvas.reset();
}

void CView::OnUpdateFrameTitle(bool) { ++m_frameTitleUpdates; }

CView* getActiveCView() { return s_pActiveView; }

void setActiveCView(CView* view) { s_pActiveView = view; }

// Null both when no window is active and when the active one is another kind.
MFCView* getActiveMFCView() { return dynamic_cast<MFCView*>(s_pActiveView); }

const WindowRect& CView::getClientRect() {
  static const WindowRect client{0, 0, 1280, 1024};
  return client;
}

void CView::getVisibleProjRect(double* leftBottom, double* rightTop) const {
  // Either corner may be null and is then skipped.
  for (int i = 0; i < 3; ++i) {
    if (leftBottom) leftBottom[i] = m_projLeftBottom[i];
    if (rightTop) rightTop[i] = m_projRightTop[i];
  }
}

void CView::setVisibleProjRect(const double* leftBottom, const double* rightTop) {
  for (int i = 0; i < 3; ++i) {
    if (leftBottom) m_projLeftBottom[i] = leftBottom[i];
    if (rightTop) m_projRightTop[i] = rightTop[i];
  }
}

void CView::createCanvas(Owner<CanvasBase> canvas) {
  // Stored before the restore, so getCanvasBase() already returns it during that call.
  m_pCanvas = std::move(canvas);
  m_pCanvas->restoreWindowState(this);
}

MFCView::MFCView(MFCDoc* doc) : CView(doc) {
  DBG_ASSERT_MSG(doc->getADocument(), "a view window of a document without model");
  createCanvas(Owner<CanvasBase>(new Canvas(doc->getADocument(), this)));
}

// The members and the CanvasWindow base go before ~CView drops the canvas, whose destructor can
// therefore use only the CView part.
MFCView::~MFCView() = default;

// The unchecked cast relies on the constructor having stored a Canvas.
Canvas* MFCView::getCanvas() const { return static_cast<Canvas*>(getCanvasBase()); }

CanvasBase* getCanvasBaseOfView(CView* view) { return view ? view->getCanvasBase() : nullptr; }
