#include "shell/view/CView.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "model/ADocument.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/MFCDialogCore.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/InCanvasControls.h"
#include "shell/view/MFCViewWnd.h"
#include "shell/view/OpenGLCamera.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"
#include "vospin/ADC.h"

#include <cmath>

CView::CView(MFCDoc* doc) : m_pDocument(doc) {
  DBG_ASSERT_MSG(doc, "a view window belongs to a document");
  registerLiveView(this, true);
  // The frame a document template made for its first window, else one of its own.
  Owner<MFCChildFrame> reserved = MFCChildFrame::takeFrameForNextView();
  adoptFrame(reserved ? std::move(reserved) : Owner<MFCChildFrame>(new MFCChildFrame(doc, true)));
}

CWnd* CView::getFrameWnd() const { return m_pFrameWnd.get(); }

Owner<MFCChildFrame> CView::releaseFrame() {
  if (m_pFrameWnd) m_pFrameWnd->setView(nullptr);
  return std::move(m_pFrameWnd);
}

void CView::adoptFrame(Owner<MFCChildFrame> frame) {
  m_pFrameWnd = std::move(frame);
  if (m_pFrameWnd) m_pFrameWnd->setView(this);
}

CWnd* CView::getFrameParent() {
  // Lives as long as the program: frames of windows closed at exit leave it on their own.
  static CWnd* parent = [] {
    CWnd* client = new CWnd;
    client->Create(AString(L"MDIClient"), AString(), nullptr, 0, true);
    return client;
  }();
  return parent;
}

void CView::setShowCommand(int command) {
  m_showCommand = command;
  if (m_pFrameWnd) m_pFrameWnd->ShowWindow(command);
}

void CView::setFrameRect(const WindowRect& rect) {
  m_frameRect = rect;
  if (m_pFrameWnd) m_pFrameWnd->MoveWindow(CRect{rect.left, rect.top, rect.right, rect.bottom});
}

void CView::bringToTop() {
  ++m_broughtToTop;
  if (m_pFrameWnd) m_pFrameWnd->BringWindowToTop();
}

namespace {
CView* s_pActiveView = nullptr;
} // namespace

// The canvas goes first: it still reaches its document through the window.
CView::~CView() {
  registerLiveView(this, false);
  if (m_pFrameWnd) m_pFrameWnd->setView(nullptr);
  if (s_pActiveView == this) setActiveCView(nullptr);
  // The main frame's active canvas must not outlive its window.
  if (MFCMainFrame* main = MFCMainFrame::get();
      main && m_pCanvas && main->m_pActiveCanvas == m_pCanvas.get())
    main->m_pActiveCanvas = nullptr;
  m_pCanvas.reset();
}

void CView::OnUpdateFrameTitle(bool) {
  ++m_frameTitleUpdates;
  if (m_pCanvas) m_pWindowText.reset(new AString(m_pCanvas->getCanvasTitleForUI()));
}

const AString& CView::getWindowText() const {
  static const AString none;
  return m_pWindowText ? *m_pWindowText : none;
}

ADocument* CView::getFrameDocument() const {
  return m_pDocument ? m_pDocument->getADocument() : nullptr;
}

int CView::startDocumentEditor(Editor* editor, int command) {
  return startEditor(m_pDocument, editor, command);
}

CView* getActiveCView() { return s_pActiveView; }

// The main frame routes commands to the active window and its document, so it learns them
// here: a graphic window through its command road, any other window's document directly.
// The menu bar follows the active document, and an activated view window shows the
// design bar's pane set of its document's mode.
void setActiveCView(CView* view) {
  s_pActiveView = view;
  if (MFCMainFrame* main = MFCMainFrame::get()) {
    auto* graphic = dynamic_cast<MFCView*>(view);
    MFCDoc* doc = view ? view->GetDocument() : nullptr;
    main->SetActiveView(view ? view->getCommandRoute() : nullptr, doc);
    main->followActiveDocument();
    if (graphic && doc && doc->getADocument())
      main->selectDesignBarPane(static_cast<unsigned>(doc->getToolbarId()));
  }
}

MFCView* getActiveMFCView() { return dynamic_cast<MFCView*>(s_pActiveView); }

Canvas* getActiveMFCViewCanvas() {
  MFCView* view = getActiveMFCView();
  return view ? view->getCanvas() : nullptr;
}

// The canvas knows its window only as a frame; the shell, which made the window, answers.
CView* getCView(const CanvasBase* canvas) {
  return canvas ? dynamic_cast<CView*>(canvas->getViewFrame()) : nullptr;
}

MFCView* getMFCView(const CanvasBase* canvas) { return dynamic_cast<MFCView*>(getCView(canvas)); }

const WindowRect& CView::getClientRect() {
  static const WindowRect client{0, 0, 1280, 1024};
  return client;
}

void CView::getVisibleProjRect(double* leftBottom, double* rightTop) const {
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
  m_pCanvas = std::move(canvas);
  m_pCanvas->restoreWindowState(this);
}

MFCView::MFCView(MFCDoc* doc) : CView(doc) {
  ADocument* model = doc->getADocument();
  DBG_ASSERT_MSG(model, "a view window of a document without model");
  // A window the document opens for a schedule or the browser shows no model view: it
  // gets no canvas and stays passive.
  m_nonGraphic = model->getDBViewIdForNextWindow().isValid() &&
                 model->getViewDataTypeForNextWindow() != VDT_ModelView;
  if (!m_nonGraphic) createCanvas(Owner<CanvasBase>(new Canvas(model, this, this)));
  registerZoomCommands();
  registerDisplayCommands();
  registerEditingCommands();
  m_pViewWnd.reset(new MFCViewWnd(this));
  m_pViewWnd->Create(AString(L"MFCView"), AString(), nullptr, 0, true);
  m_pDialogCore.reset(new MFCDialogCore(m_pViewWnd.get(), MFCDialogCore::kViewDialogId, true,
                                        JournalDialog::View, MFCDialogCore::NotModal));
}

CWnd* MFCView::getViewWnd() const { return m_pViewWnd.get(); }

MFCView::~MFCView() {
  detachInCanvasControls(this);
  forgetEditorView(this);
  if (MFCMainFrame* main = MFCMainFrame::get(); main && main->GetActiveView() == &m_commandRoute)
    main->SetActiveView(nullptr, nullptr);
}

Canvas* MFCView::getCanvas() const { return static_cast<Canvas*>(getCanvasBase()); }

CanvasBase* getCanvasBaseOfView(CView* view) { return view ? view->getCanvasBase() : nullptr; }

void MFCView::getVisibleProjRect(double* leftBottom, double* rightTop) const {
  if (!getCanvas()) return CView::getVisibleProjRect(leftBottom, rightTop);
  double lb[3], rt[3];
  getCanvas()->getProjRect(lb, rt);
  for (int i = 0; i < 3; ++i) {
    if (leftBottom) leftBottom[i] = lb[i];
    if (rightTop) rightTop[i] = rt[i];
  }
}

void MFCView::getClientSize(int* width, int* height) const {
  *width = m_clientWidth;
  *height = m_clientHeight;
}

void MFCView::clientToPage(int x, int y, double* page) const {
  page[0] = x;
  page[1] = -y;
  page[2] = 0.0;
}

void MFCView::invalidate(bool erase) {
  ++m_invalidations;
  m_lastErase = erase;
}

bool MFCView::zoomAndCenterRect(const double* c1, const double* c2) {
  return zoomAndCenterRect(c1, c2, nullptr, nullptr);
}

bool MFCView::zoomAndCenterRect(const double* c1, const double* c2, const double* currentMin,
                                const double* currentMax) {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "a graphic view without canvas");
  canvas->fitProjRect(c1, c2, currentMin, currentMax);
  resetScrollBars();
  return true;
}

void MFCView::zoomFit() {
  if (m_clientWidth < 1 || m_clientHeight < 1) return;
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "a graphic view without canvas");
  double lo[3], hi[3];
  canvas->getProjOutline(lo, hi, true);
  zoomAndCenterRect(lo, hi);
  invalidate(true);
}

// The wheel's turn is recorded first, whatever it then does; x and y are the pointer's
// place (the headless screen is the client area).
void MFCView::onMouseWheel(unsigned keyFlags, int delta, int x, int y) {
  if (!getCanvas()) return;
  WindowEventScope event(
      JournalMouseWheel::record(static_cast<int>(keyFlags), static_cast<short>(delta), x, y));
  constexpr unsigned kShift = 0x4, kControl = 0x8;
  if ((keyFlags & (kShift | kControl)) != 0 || delta == 0) return;
  zoomAbout(std::pow(1.15, 120.0 / delta), x, y);
}
