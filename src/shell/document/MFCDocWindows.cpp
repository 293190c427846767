// The shell document's side of the model's windows: which canvases and drawings the
// windows show, updates and view requests handed to them, and the window states saved
// with the model and reopened after it was read.

#include "shell/document/MFCDoc.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBDrawingInfo.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "views/WindowState.h"

namespace {

// Canvases of this view type are the building modules' own and keep no saved window.
constexpr int kViewTypeWithoutSavedWindow = 7;

struct GotoViewRequest {
  MFCDoc* shellDocument;
  ElementId view;
  ViewDataType viewDataType;
  bool flag;
};

// A request that waited in the queue may find its document closed or its view gone (the
// view's making undone meanwhile): it is dropped then.
void runGotoViewRequest(void* argument) {
  Owner<GotoViewRequest> request(static_cast<GotoViewRequest*>(argument));
  if (!MFCDoc::isLive(request->shellDocument)) return;
  ADocument* doc = request->shellDocument->getADocument();
  if (!doc || !dynamic_cast<DBView*>(doc->getElement(request->view))) return;
  request->shellDocument->gotoDBView(request->view, request->viewDataType, request->flag);
}

} // namespace

void MFCDoc::getCanvases(Arr<CanvasBase*>& canvases) const {
  for (int i = 0; i < getViewCount(); ++i) {
    CanvasBase* canvas = getCanvasBaseOfView(getView(i));
    if (canvas && canvas->getDBDrawing() && canvas->getDBView()) canvases.append(canvas);
  }
}

void MFCDoc::getOpenDBDrawings(qel::Set<ElementId>* drawings) const {
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases) drawings->insert(canvas->getDBDrawingId());
}

void MFCDoc::updateAllViewsFrom(Canvas* sender, long hint, AObject* object) {
  updateAllViews(sender ? getMFCView(sender) : nullptr, hint, object);
}

void MFCDoc::showDBView(ElementId view, ViewDataType viewDataType, bool flag, bool now) {
  auto* request = new GotoViewRequest{this, view, viewDataType, flag};
  if (now)
    runGotoViewRequest(request);
  else
    postQueuedFunction(&runGotoViewRequest, request);
}

void MFCDoc::clearCanvasPens() {
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases)
    if (auto* graphic = dynamic_cast<Canvas*>(canvas)) graphic->clearCachedCanvasPens();
}

void MFCDoc::saveOpenWindowStates(ADocument* doc) {
  DBDrawingInfo* sheets = getOrCreateAppInfo<DBDrawingInfo>(doc, AIT_DBDrawingInfo);
  sheets->setDeviceResolution();
  OwnerArr<WindowState>& states = sheets->getOpenWindowStates();
  states.clear();
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases)
    if (static_cast<int>(canvas->getViewType()) != kViewTypeWithoutSavedWindow)
      states.append(canvas->getWindowState());
}

void MFCDoc::reopenSavedWindows(ADocument* doc, bool openAllWindows) {
  DBDrawingInfo* sheets = getAppInfoAs<DBDrawingInfo>(doc, AIT_DBDrawingInfo);
  if (!sheets) return;
  sheets->updateForCurrentDeviceResolution();
  OwnerArr<WindowState>& states = sheets->getOpenWindowStates();
  // Last to first: the first saved window is the one the shell opens itself.
  for (int i = states.size() - 1; i >= 0; --i) {
    Owner<WindowState> state = states.takeAt(i);
    auto* sheet = dynamic_cast<DBDrawing*>(doc->getElement(state->getDBDrawingId()));
    Viewport* viewport = sheet ? sheet->getBaseViewport() : nullptr;
    if (!viewport) {
      // A saved window whose sheet or viewport went is not worth stopping the program for.
      dbgWarn(__LINE__, __FILE__, "saved window shows a missing drawing sheet or viewport",
              "the window is not reopened");
      continue;
    }
    ElementId view = viewport->getDBViewId();
    CanvasBase::setWindowStateForNextWindow(state.release());
    if (openAllWindows || i != 0)
      doc->gotoDBView(view, false, true);
    else
      doc->setDBViewIdForNextWindow(view);
  }
  states.clear();
}
