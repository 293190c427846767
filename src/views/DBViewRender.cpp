// A view's attachments for rendering: its rendering document, made on first use for a 3D
// view and made the rendering toolkit's current document, and its raytracing view.

#include "views/DBView.h"

#include "render/CAr3View.h"
#include "views/AccuRenderDoc.h"

struct DBViewRendering {
  Owner<AccuRenderDoc> doc;
  Owner<CAr3View> view;
};

void DBViewRenderingDeleter::operator()(DBViewRendering* rendering) const {
  if (!rendering) return;
  if (rendering->view && rendering->view->IsRaytracing()) rendering->view->StopRaytracing(1);
  // The raytracing view goes before the document it renders.
  rendering->view.reset();
  delete rendering;
}

AccuRenderDoc* DBView::getAccuRenderDoc() const {
  return m_pRendering ? m_pRendering->doc.get() : nullptr;
}

AccuRenderDoc* DBView::getAccuRenderDocForWrite() {
  if (!getAccuRenderDoc() && getViewType() == VT_ThreeD) initAccuRenderDoc();
  return getAccuRenderDoc();
}

namespace {
CAr3Toolkit* s_toolkit = &CAr3Toolkit::Get();
} // namespace

CAr3Toolkit* getRenderingToolkit() { return s_toolkit; }

CAr3Toolkit* setRenderingToolkit(CAr3Toolkit* toolkit) {
  CAr3Toolkit* was = s_toolkit;
  s_toolkit = toolkit;
  return was;
}

// Without the rendering library a view has no rendering document.
void DBView::initAccuRenderDoc() {
  CAr3Toolkit* toolkit = getRenderingToolkit();
  if (!toolkit) return;
  if (!m_pRendering) m_pRendering.reset(new DBViewRendering);
  // A raytracing view of the old document would outlive it.
  m_pRendering->view.reset();
  m_pRendering->doc.reset(new AccuRenderDoc);
  m_pRendering->doc->SetScale(0.3048);
  toolkit->SetCurrentDocument(m_pRendering->doc.get());
}

CAr3View* DBView::getCAr3View() const { return m_pRendering ? m_pRendering->view.get() : nullptr; }

void DBView::setCAr3View(CAr3View* view) {
  if (!m_pRendering) m_pRendering.reset(new DBViewRendering);
  if (m_pRendering->view.get() == view) return;
  if (m_pRendering->view) shutdownAnyRaytracing();
  m_pRendering->view.reset(view);
}

void DBView::shutdownAnyRaytracing() {
  CAr3View* view = getCAr3View();
  if (view && view->IsRaytracing()) view->StopRaytracing(1);
}
