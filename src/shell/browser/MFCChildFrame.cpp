// Activating and closing a view window's frame, and the title the frame shows.

#include "shell/browser/MFCChildFrame.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "canvas/ModScope.h"
#include "model/ADocument.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellExtensions.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/CView.h"
#include "tarnel/AString.h"

#include <filesystem>

AString documentWindowTitle(const MFCDoc* doc) {
  AString path = doc ? doc->GetPathName() : AString();
  if (path.isEmpty()) return AString(L"Untitled");
  return AString(std::filesystem::path(path.wstr()).filename().wstring());
}

AString CView::getFrameDocumentTitle() const { return documentWindowTitle(m_pDocument); }

void activateChildFrame(CView* window) {
  CView* previous = getActiveCView();
  if (window == previous) return;
  if (previous) previous->onDeactivating();
  CanvasBase* canvas = getCanvasBaseOfView(window);
  WindowEventScope event(JournalView::record(JournalView::Activate, canvas));
  if (CanvasBase* left = getCanvasBaseOfView(previous)) left->setTimeStamp();
  MFCMainFrame* main = MFCMainFrame::get();
  if (main) main->m_pActiveCanvas = canvas;
  auto* graphic = dynamic_cast<MFCView*>(window);
  if (graphic)
    activateGraphicView(graphic);
  else
    setActiveCView(window);
  // A switch to another document's window tells both documents, the one left first. The
  // new window is already the active one, so what the documents open meanwhile (the
  // browser's frame) finds it so and activates nothing again.
  MFCDoc* activated = window ? window->GetDocument() : nullptr;
  MFCDoc* deactivated = previous ? previous->GetDocument() : nullptr;
  if (activated != deactivated) {
    if (deactivated) deactivated->onDeactivateDoc(activated);
    if (activated) activated->onActivateDoc(deactivated);
  }
  if (!canvas) return;
  canvas->setTimeStamp();
  if (auto* drawn = dynamic_cast<Canvas*>(canvas)) drawn->popupRaytraceImageDirtyMBox();
}

// --- the frames of documents' windows ---------------------------------------------------------

namespace {
Owner<MFCChildFrame>& frameForNextView() {
  static Owner<MFCChildFrame> frame;
  return frame;
}
} // namespace

MFCChildFrame::MFCChildFrame(MFCDoc* doc, bool visible) : m_pDocument(doc) {
  Create(AString(L"MDIChildFrame"), AString(), CView::getFrameParent(), 0, visible);
}

MFCChildFrame::~MFCChildFrame() { DestroyWindow(); }

void MFCChildFrame::reserveForNextView(Owner<MFCChildFrame> frame) {
  frameForNextView() = std::move(frame);
}

Owner<MFCChildFrame> MFCChildFrame::takeFrameForNextView() { return std::move(frameForNextView()); }

// The frame's model view window sets itself up once, as it first shows: the screen's
// resolution and the page rectangle (both journaled), and its view fitted or restored.
void MFCChildFrame::OnInitialUpdateViews(CCmdTarget*) {
  if (!m_pView) return;
  if (auto* window = dynamic_cast<MFCView*>(m_pView)) window->OnInitialUpdate();
  m_pView->OnUpdateFrameTitle(true);
}

void MFCChildFrame::ActivateFrame(int showCommand) {
  CFrameWnd::ActivateFrame(showCommand);
  if (m_pView)
    activateChildFrame(m_pView);
  else
    activateDocumentWithoutWindow(m_pDocument);
}

void activateDocumentWithoutWindow(MFCDoc* doc) {
  MFCMainFrame* main = MFCMainFrame::get();
  CView* previous = getActiveCView();
  MFCDoc* deactivated = previous
                            ? previous->GetDocument()
                            : (main ? dynamic_cast<MFCDoc*>(main->GetActiveDocument()) : nullptr);
  setActiveCView(nullptr);
  if (main) {
    main->SetActiveView(nullptr, doc);
    main->followActiveDocument();
  }
  if (doc == deactivated) return;
  if (deactivated) deactivated->onDeactivateDoc(doc);
  if (doc) doc->onActivateDoc(deactivated);
}

void activateNextDocument() {
  for (CWnd* window : CView::getFrameParent()->getChildren()) {
    auto* frame = dynamic_cast<MFCChildFrame*>(window);
    CView* view = frame ? frame->getView() : nullptr;
    MFCDoc* doc = view ? view->GetDocument() : nullptr;
    if (doc && MFCDoc::isLive(doc) && !doc->isCloseRequested() && doc->getADocument()) {
      activateChildFrame(view);
      return;
    }
  }
  if (MFCApp* app = MFCApp::get())
    if (MFCDocManager* manager = app->getDocManager())
      for (int i = manager->templateCount() - 1; i >= 0; --i) {
        const std::vector<MFCDoc*> open = manager->getTemplate(i)->documents();
        for (auto it = open.rbegin(); it != open.rend(); ++it)
          if ((*it)->getADocument() && !(*it)->isCloseRequested()) {
            activateDocumentWithoutWindow(*it);
            return;
          }
      }
  setActiveCView(nullptr);
  if (MFCMainFrame* main = MFCMainFrame::get()) {
    main->SetActiveView(nullptr, nullptr);
    main->followActiveDocument();
  }
}

namespace {

// Whether the document is still one the program has open: asked of the document manager
// when there is one, since a closed document's object may have gone.
bool isDocumentStillOpen(MFCDoc* shell, ADocument* doc) {
  if (MFCApp* app = MFCApp::get())
    if (MFCDocManager* manager = app->getDocManager()) {
      bool found = false;
      for (int i = 0; i < manager->templateCount() && !found; ++i)
        for (MFCDoc* open : manager->getTemplate(i)->documents())
          if (open == shell) found = true;
      if (!found) return false;
    }
  return shell && !shell->isCloseRequested() && shell->getADocument() == doc;
}

} // namespace

void closeChildFrame(CView* window) {
  if (!window) return;
  // The window is left before it closes: what it finishes then ends before the Close.
  window->onDeactivating();
  MFCDoc* shell = window->GetDocument();
  CanvasBase* canvas = window->getCanvasBase();
  WindowEventScope event(JournalView::record(JournalView::Close, canvas));
  ADocument* doc = canvas ? canvas->getADocument() : nullptr;
  ElementId nameless = canvas ? canvas->isSingleNamelessView() : ElementId();
  // The last model window of a document whose browser is open closes the document with it;
  // only the browser of this very document counts, never another document's.
  MFCMainFrame* main = MFCMainFrame::get();
  MFCDockableFrame* browser = main ? main->getProjectBrowserFrame() : nullptr;
  if (shell && shell->getViewCount() == 1 && browser && browser->getTreeView() &&
      browser->getTreeView()->GetDocument() == shell) {
    if (doc) cancelShellDocumentWarningDialog(doc);
    if (shell->SaveModified() == 0) return;
    browser->OnClose();
    window->destroyFrame();
    shell->OnCloseDocument();
    return;
  }
  window->destroyFrame();
  if (nameless.isValid() && isDocumentStillOpen(shell, doc))
    CanvasBase::deleteDBView(doc, nameless);
}

// --- the browser's frame ----------------------------------------------------------------------

MFCDockableFrame::MFCDockableFrame(Owner<MFCTreeView> tree) : m_pTree(std::move(tree)) {}

MFCDockableFrame::~MFCDockableFrame() {
  MFCMainFrame* main = MFCMainFrame::get();
  if (main && main->getProjectBrowserFrame() == this) main->forgetProjectBrowserFrame(this);
}

void MFCDockableFrame::OnUpdateFrameTitle() {
  if (CanvasBase* canvas = m_pTree ? m_pTree->getCanvasBase() : nullptr)
    m_windowText = canvas->getCanvasTitleForUI();
}

void MFCDockableFrame::OnNcActivate(bool active) {
  if (active == m_active || m_closed) return;
  MFCDoc* shell = m_pTree ? m_pTree->GetDocument() : nullptr;
  ADocument* doc = shell ? shell->getADocument() : nullptr;
  // Torn down meanwhile: nothing left to tell.
  if (!doc) return;
  WindowEventScope event(JournalBrowser::recordFrameAction(active ? L"Activate" : L"Deactivate"));
  m_active = active;
  ModScope* scope = doc->getModScope();
  if (!scope) return;
  if (!active) {
    scope->clearSelected();
    if (scope->getUpdateDialogBars()) scope->popUpdateDialogBars();
    return;
  }
  shell->endEditing(-1);
  scope->pushUpdateDialogBars(true);
  m_pTree->updateModScope();
}

void MFCDockableFrame::OnClose() {
  if (m_closed) return;
  WindowEventScope event(JournalBrowser::recordFrameAction(L"Close"));
  m_closed = true;
  m_active = false;
  if (m_pTree) m_pTree->setClosing();
  if (MFCMainFrame* main = MFCMainFrame::get()) {
    main->m_browserShown = false;
    if (main->getProjectBrowserFrame() == this) main->forgetProjectBrowserFrame(this);
  }
}
