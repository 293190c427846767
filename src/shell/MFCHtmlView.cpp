// The HTML schedule view: the building module's page in a browser control.

#include "shell/MFCHtmlView.h"

#include "canvas/CanvasBase.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Register.h"
#include "shell/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

// Shows a schedule as a web page in a browser control laid over the window. OnInitialUpdate sets
// up the canvas and the control, then display asks the building module for the page's address and
// stamp. Later paints and updates run the same display, where m_address, m_contentStamp and
// m_shown decide between navigating, reloading and redrawing.
MFCHtmlView::MFCHtmlView(MFCDoc* doc) : CView(doc) {}

MFCHtmlView::~MFCHtmlView() { m_browser.DestroyWindow(); }

MFCDoc* MFCHtmlView::getMFCDoc() const {
  MFCDoc* doc = GetDocument();
  DBG_ASSERT_MSG(doc, "an HTML view without its project document");
  return doc;
}

void MFCHtmlView::OnInitialUpdate() {
  ADocument* doc = getMFCDoc()->getADocument();
  // Undo stays off while the canvas is created and the view cleaned; the enableUndo below must be
  // reached for it to come back.
  doc->getUndoMgrForWrite()->disableUndo(false);
  createCanvas(Owner<CanvasBase>(new CanvasBase(doc, this)));
  if (!m_browser.IsWindow()) m_browser.Create(AString(L"Shell.Explorer"), AString());
  m_contentStamp = 0;
  // Forgetting the shown page makes the display below navigate again.
  m_shown = false;
  if (DBView* view = getCanvasBase()->getDBView()) view->cleanDBView();
  doc->getUndoMgrForWrite()->enableUndo(false);
  // Asked once undo is back, so that the page is the one later paints find current.
  display();
}

void MFCHtmlView::OnPaint() { display(); }

void MFCHtmlView::OnUpdate() { OnPaint(); }

void MFCHtmlView::OnSize(int, int cx, int cy) {
  if (!m_browser.IsWindow()) return;
  // A client area of 800 by 600 gives the control the rectangle -2, -2, 802, 602.
  m_browser.MoveWindow(CRect{-kClientEdge, -kClientEdge, cx + kClientEdge, cy + kClientEdge});
}

void MFCHtmlView::display() {
  CanvasBase* canvas = getCanvasBase();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  // A schedule view that went shows nothing more.
  if (!view) return;
  auto page = buildingModules::lookupDllFncAs<GetScheduleHtmlFn>(kMauvelDll, "getScheduleHTML");
  if (!page) {
    dbgWarn(__LINE__, __FILE__, "the building module has no schedule page", "getScheduleHTML");
    return;
  }
  AString address;
  const int stamp = page(view, &address);
  if (address.isEmpty()) return;
  // With stamp 7 shown, another 7 only redraws, while an 8 reloads the same address or navigates
  // to a different one.
  if (m_shown && stamp == m_contentStamp) {
    m_browser.redrawNow();
  } else if (m_shown && address == m_address) {
    m_browser.Refresh();
    m_contentStamp = stamp;
  } else {
    m_address = address;
    m_browser.Navigate2(address);
    m_contentStamp = stamp;
    m_shown = true;
  }
}
