// The export of a view's graphics into the current export drawing: the set-up of the
// exporter, the graphics of every drawn element under its category (hidden lines when the
// view shows solids), and the viewports of a sheet after them.

#include "model/ADocument.h"
#include "model/Element.h"
#include "tarnel/Debug.h"
#include "tarnel/Outline.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/Exporter.h"
#include "vospin/GRep.h"
#include "vospin/StyleSettings.h"

void DBView::exportView(GView* gview, bool startSave, const Arr<Viewport*>* viewports,
                        bool projectEven3D) {
  DBG_ASSERT_MSG(m_pADoc, "exporting a view without a document");
  if (!m_pADoc) return;
  const ViewType type = getViewType();
  const bool projected = type != VT_ThreeD || projectEven3D;
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  bool solid = false;
  if (projected) {
    double o[3], v[3];
    getViewFrameInfo(nullptr, o, v, nullptr, nullptr);
    origin = vecFromArray(o);
    direction = vecFromArray(v);
    solid = doObjectsAppearSolid();
  }
  if (startSave) exportStartSave(static_cast<int32_t>(m_pADoc->getUnitsType()), direction, true);

  Exporter exporter(gview, &m_pADoc->getStyleSettings(), type, projected);
  exporter.setProjDir(direction);
  exporter.setProjOrig(origin);
  exporter.setSolid(solid);

  cleanDBView();
  Outline outline;
  getModelOutline(OT_All, &outline);
  exportResetSave(type != VT_Drafting, startSave, exporter, outline.getMin(), outline.getMax(),
                  id());

  // Transient elements and the viewports are not part of the drawing's graphics; the
  // viewports of a sheet are placed after them.
  qel::Set<ElementId> leaveOut;
  for (const ViewElemRec& rec : getDrawnElems()) {
    const Element* element = m_pADoc->getElement(rec.getId());
    if (element && (element->isTransient() || dynamic_cast<const Viewport*>(element)))
      leaveOut.insert(rec.getId());
  }
  Arr<GRep*> reps;
  getGRepsToDraw(&reps, nullptr, &leaveOut, solid);
  for (GRep* rep : reps) {
    Element* element = m_pADoc->getElement(rep->getElementId());
    if (!element) continue;
    exporter.setCurrentCategory(element->getCategoryId());
    element->exportGRep(rep, exporter);
  }

  // Each viewport once, in order; it writes its own title unless titles are suppressed.
  if (viewports)
    for (Viewport* viewport : *viewports)
      if (viewport) viewport->exportGRep(nullptr, exporter);
}
