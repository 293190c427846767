// The shell document's view windows: a view is shown in the window that already shows it,
// or in a new one; the project browser's window opens only while the main frame shows the
// browser. Also the loading of a family file into a model.
#include "shell/document/MFCDoc.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ElemTable.h"
#include "model/Register.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellExtensions.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCHtmlView.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "tarnel/FileName.h"
#include "views/DBView.h"

#include <string>

namespace {

constexpr int kBrowserViewKind = 3;
// The view type of the project browser's view.
constexpr int kBrowserViewType = 7;

using AddFamilyToDocumentFn = Err (*)(ADocument* target, ADocument* family, const AString& name,
                                      ElementId* familyId, bool upgrading);

} // namespace

void MFCDoc::gotoDBView(ElementId view, ViewDataType viewDataType, bool skipDraftingBases) {
  m_gotoRequests.append(GotoDBViewRequest{view, viewDataType, skipDraftingBases});
  // The browser's view has its own frame, which opening finds or makes.
  if (static_cast<int>(viewDataType) == kBrowserViewKind) {
    openViewWindow(view, viewDataType);
    return;
  }
  for (int i = 0; i < getViewCount(); ++i) {
    CanvasBase* canvas = getCanvasBaseOfView(getView(i));
    if (!canvas || canvas->getDBViewId() != view) continue;
    if (skipDraftingBases && canvas->getBaseViewType() == VT_Drafting) continue;
    activateChildFrame(getView(i));
    return;
  }
  openViewWindow(view, viewDataType);
}

CView* MFCDoc::openViewWindow(ElementId view, ViewDataType viewDataType) {
  if (!m_pADoc) return nullptr;
  const int kind = static_cast<int>(viewDataType);
  if (kind == kBrowserViewKind) {
    // The browser's own frame and tree are the browser's; the document opens it only
    // while the main frame says it is shown.
    MFCMainFrame* frame = MFCMainFrame::get();
    if (!frame || !frame->m_browserShown) return nullptr;
    frame->openProjectBrowser(this, view);
    return nullptr;
  }
  m_pADoc->setDBViewIdForNextWindow(view);
  CView* window = createWindowOfKind(kind);
  m_pADoc->setDBViewIdForNextWindow(ElementId());
  if (!window) return nullptr;
  // A new frame is initially updated, which shows and activates it.
  if (MFCChildFrame* frame = window->getChildFrame())
    frame->InitialUpdateFrame(this, true);
  else
    activateChildFrame(window);
  return window;
}

CView* MFCDoc::createWindowOfKind(int kind) {
  if (!m_pADoc) return nullptr;
  if (kind == 1) {
    // The schedule's page: the shell hosts it, the building module writes it.
    auto* html = static_cast<MFCHtmlView*>(addView(Owner<CView>(new MFCHtmlView(this))));
    html->OnInitialUpdate();
    return html;
  }
  if (kind == 2) {
    CView* window = createShellViewOfKind(kind, this);
    if (window) {
      addView(Owner<CView>(window));
      window->onOpenedByDocument();
    }
    return window;
  }
  if (kind == kBrowserViewKind) return nullptr;
  CView* window = addView(Owner<CView>(new MFCView(this)));
  // A model view's window counts itself once it is open; a schedule's grid view does the
  // same from its own initial update.
  if (window) warnIfManyOpenViews(this);
  return window;
}

void MFCDoc::activateOwnCanvas() {
  CanvasBase* active = getCanvasBaseOfView(getActiveCView());
  if (active && active->getADocument() == m_pADoc) return;
  for (int i = 0; i < getViewCount(); ++i)
    if (getCanvasBaseOfView(getView(i))) {
      activateChildFrame(getView(i));
      return;
    }
}

void MFCDoc::showBrowserView() {
  MFCMainFrame* frame = MFCMainFrame::get();
  if (!m_pADoc || !frame || !frame->m_browserShown) return;
  for (ElementId id : m_pADoc->getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(m_pADoc->getElement(id));
    if (view && static_cast<int>(view->getViewType()) == kBrowserViewType) {
      // The browser's view is shown in the browser's frame, never in a model window: a
      // model window would be activated again while this document is being activated.
      gotoDBView(id, static_cast<ViewDataType>(kBrowserViewKind), false);
      return;
    }
  }
}

void MFCDoc::openAllViews() {
  if (!m_pADoc) return;
  // A copy: opening a window may make records of the views.
  const qel::Set<ElementId> views = m_pADoc->getAllDBViews();
  for (ElementId id : views) m_pADoc->gotoDBView(id, false, false);
}

Err MFCDoc::loadFamilyDocument(ADocument* target, const AString& path, ElementId* familyId) {
  MFCApp* app = MFCApp::get();
  MFCDocTemplate* families = app ? app->getFamilyTemplate() : nullptr;
  MFCDoc* family = families ? families->accessDocumentFile(path) : nullptr;
  if (!family) return ErrFailure;
  DBG_ASSERT_MSG(family->getADocument(), "a family document opened without its model");
  auto addFamily =
      buildingModules::lookupDllFncAs<AddFamilyToDocumentFn>(kBriskoDll, "addFamilyToDocument");
  if (!addFamily) {
    // Without the building module no family can be added; the file is let go again.
    families->releaseAccessedDocument(family);
    dbgWarn(__LINE__, __FILE__, "addFamilyToDocument is missing", "the family is not loaded");
    return ErrFailure;
  }
  const Err result = addFamily(target, family->getADocument(), familyNameOfPath(path), familyId,
                               target->getElemTable().isInUpgrade());
  families->releaseAccessedDocument(family);
  if (result == ErrSuccess) target->updateAllViews(nullptr, 0, nullptr);
  return result;
}

AString familyNameOfPath(const AString& path) {
  // The file's own name: a folder's dot ("lib.v2/Door") is no extension of it.
  std::string name = fileNameBytes(path);
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  return fileNameFromBytes(name);
}
