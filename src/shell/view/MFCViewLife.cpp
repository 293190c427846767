// The graphic view window's life beyond its creation: activation (and the click that
// activates it, which is swallowed), the document's updates, focus, and its destruction,
// which ends the document's tool when the tool runs in this window. The windows of every
// document are found by their titles for journal playback.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "shell/view/OpenGLCamera.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<CView*>& liveViews() {
  static std::vector<CView*> views;
  return views;
}
} // namespace

void registerLiveView(CView* view, bool alive) {
  auto& views = liveViews();
  if (alive)
    views.push_back(view);
  else
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

std::vector<CanvasBase*> canvasesOfWindowsTitled(const AString& title) {
  std::vector<CanvasBase*> found;
  for (CView* view : liveViews())
    if (CanvasBase* canvas = view->getCanvasBase())
      if (canvas->getCanvasTitleForUI().wstr() == title.wstr()) found.push_back(canvas);
  return found;
}

void MFCView::OnActivateView(bool activate, CView* activated, CView* deactivated,
                             bool processHasActiveWindow) {
  if (activated != deactivated || !processHasActiveWindow) m_eatActivatingClick = true;
  if (activate && activated) {
    auto* view = dynamic_cast<MFCView*>(activated);
    DBG_ASSERT_MSG(view, "the activated view is not a graphic view window");
    // A window without a canvas hands none to the stacks: they keep theirs.
    if (Canvas* canvas = view->getCanvas()) {
      getViewEditMgr()->setCanvas(canvas);
      getDocEditMgr()->setCanvas(canvas);
    }
  }
  if (deactivated)
    DBG_ASSERT_MSG(dynamic_cast<MFCView*>(deactivated),
                   "the deactivated view is not a graphic view window");
  // The design bar shows the pane set of the activated window's document.
  if (activate && activated)
    if (MFCDoc* doc = activated->GetDocument(); doc && doc->getADocument())
      if (MFCMainFrame* main = MFCMainFrame::get())
        main->selectDesignBarPane(static_cast<unsigned>(doc->getToolbarId()));
}

int MFCView::OnMouseActivate() {
  bool eat = m_eatActivatingClick;
  m_eatActivatingClick = false;
  return eat ? kActivateAndEat : kActivate;
}

void MFCView::setFocus() {
  // A journal that plays leaves the focus where the replay put it.
  if (JournalMgr::isNowPlaying()) return;
  m_focused = true;
}

bool MFCView::OnUpdate(CView* /*sender*/, long hint) {
  Canvas* canvas = getCanvas();
  if (!canvas) {
    DBG_ASSERT_MSG(m_nonGraphic, "a graphic view window without canvas is updated");
    return true;
  }
  if (!canvas->getDBView() || !canvas->getDBDrawing()) {
    // The view or its sheet is gone: the window closes.
    destroyFrame();
    return false;
  }
  if ((hint & 1) != 0 || canvas->changedSinceLastFullRedraw()) invalidate(true);
  return true;
}

// A window may close while the document's windows are updated (its view was deleted): the
// walk goes over the windows as they were and skips those that have gone meanwhile.
void updateViewWindows(MFCDoc* doc, CView* sender, long hint) {
  std::vector<CView*> windows;
  for (int i = 0; i < doc->getViewCount(); ++i) windows.push_back(doc->getView(i));
  for (CView* window : windows) {
    auto& live = liveViews();
    if (std::find(live.begin(), live.end(), window) == live.end()) continue;
    if (auto* view = dynamic_cast<MFCView*>(window))
      view->OnUpdate(sender, hint);
    else
      window->onDocumentUpdate(sender, hint);
  }
}

void MFCView::OnDestroy() {
  if (m_pOpenGLCamera) m_pOpenGLCamera->destroy();
  MFCDoc* doc = GetDocument();
  if (doc && doc->getEditingView() == this) {
    doc->endEditing(-3);
    doc->setEditingView(nullptr);
  }
  if (Canvas* canvas = getCanvas())
    if (DBView* view = canvas->getDBView()) view->shutdownAnyRaytracing();
}
