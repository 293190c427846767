#include "views/Viewport.h"

#include "model/ADocument.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/ViewCanvasLink.h"
#include "views/Viewer.h"

IMPLEMENT_SERIAL(Viewport, Element)

ADDTable Viewport::describe() {
  return ADDTable(3)
      .field<&Viewport::m_dbViewId>("m_dbViewId")
      .field<&Viewport::m_dbDrawingId>("m_dbDrawingId")
      .field<&Viewport::m_offset>("m_offset")
      .field<&Viewport::m_labelOffset>("m_labelOffset")
      .field<&Viewport::m_clipping>("m_clipping")
      .field<&Viewport::m_detailNumber>("m_detailNumber")
      .field<&Viewport::m_attrId>("m_attrId");
}

Viewport::Viewport() = default;

Viewport::Viewport(ADocument* doc, ElementId drawingId, ElementId viewId, ElementId attrId)
    : Element(ControlledDocAccess(doc)), m_dbViewId(viewId), m_dbDrawingId(drawingId),
      m_attrId(attrId) {
  DBG_ASSERT_MSG(doc, "a new viewport needs its document");
  doc->addElement(this, ElementId());
  DBG_ASSERT_MSG(getDBView(), "a viewport shows a view");
  DBG_ASSERT_MSG(getDBDrawing(), "a viewport belongs to a drawing");
}

Viewport::~Viewport() = default;

namespace {
void copyOut(const GPoint& p, double* out) {
  if (!out) return;
  Vec3 v = p;
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
} // namespace

void Viewport::getOffset(double* out) const { copyOut(m_offset, out); }

void Viewport::getLabelOffset(double* out) const { copyOut(m_labelOffset, out); }

DBView* Viewport::getDBView() const {
  return m_dbViewId.isValid() ? dynamic_cast<DBView*>(getOtherElement(m_dbViewId)) : nullptr;
}

DBDrawing* Viewport::getDBDrawing() const {
  return m_dbDrawingId.isValid() ? dynamic_cast<DBDrawing*>(getOtherElement(m_dbDrawingId))
                                 : nullptr;
}

void Viewport::setOffset(const double* offset) {
  preTouchElement();
  m_offset = Vec3{offset[0], offset[1], offset[2]};
  markAtomTouched(AtomType::AtomicElement, -1);
}

void Viewport::setLabelOffset(const double* offset) {
  preTouchElement();
  m_labelOffset = Vec3{offset[0], offset[1], offset[2]};
  markAtomTouched(AtomType::AtomicElement, -1);
}

void Viewport::setDetailNumber(const AString& number) {
  preTouchElement();
  m_detailNumber = number;
  markAtomTouched(AtomType::ElementParam, -1005201);
}

void Viewport::setClipping(bool on) {
  preTouchElement();
  m_clipping = on;
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view && view->getViewer(), "clipping a viewport whose view has no camera");
  Viewer* viewer = view->getViewer();
  viewer->setClipActive(0, 0, on);
  viewer->setClipActive(0, 1, on);
  viewer->setClipActive(1, 0, on);
  viewer->setClipActive(1, 1, on);
  markAtomTouched(AtomType::AtomicElement, -1);
}

void Viewport::changeSymbolId(ElementId attrId) {
  preTouchElement();
  m_attrId = attrId;
  markAtomTouched(AtomType::Finish, -1);
}

double Viewport::getScaleFactor() const {
  DBView* view = getDBView();
  DBDrawing* drawing = getDBDrawing();
  Viewport* drafting = drawing ? drawing->getDraftingViewport() : nullptr;
  DBView* sheetView = drafting ? drafting->getDBView() : nullptr;
  DBG_ASSERT_MSG(view && drawing && drafting && sheetView, "the scale of a viewport that is not on a sheet");
  return view->getViewScale() / sheetView->getViewScale();
}

bool Viewport::deactivateViewportInAllCanvases(ADocument* doc) {
  DBDrawing* drawing = getDBDrawing();
  int index = drawing ? drawing->getViewports().find(id()) : -1;
  DBG_ASSERT_MSG(index >= 0, "a viewport missing from its drawing's list");
  ViewCanvasLink& link = viewCanvasLink();
  Arr<CanvasBase*> canvases;
  link.getCanvases(doc, canvases);
  bool any = false;
  for (CanvasBase* canvas : canvases)
    if (link.isGraphic(canvas) && link.getDBDrawingId(canvas) == drawing->id() &&
        link.getActiveViewportIndex(canvas) == index) {
      link.setActiveViewport(canvas, 0);
      any = true;
    }
  return any;
}

bool Viewport::maybeVisible(const DBView* view) const {
  if (!view) return false;
  if (view->getViewType() == VT_FamilyTypes) return true;
  return getSpecificDBViewId() == view->id();
}

void Viewport::getParentsAtomic(Arr<Atom>* parents) {
  parents->append(Atom(AtomType::Finish, m_dbViewId, -1));
  DBView* view = getDBView();
  parents->append(Atom(AtomType::Finish, view ? view->getViewerId() : ElementId(), -1));
  parents->append(Atom(AtomType::Finish, m_attrId, -1));
}

void Viewport::move(const double* const vector, Arr<Atom>* atoms) {
  if (atoms) {
    atoms->append(Atom(AtomType::AtomicElement, id(), -1));
    return;
  }
  Vec3 o = m_offset;
  double moved[3] = {o.x + vector[0], o.y + vector[1], o.z + vector[2]};
  setOffset(moved);
}

void Viewport::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                  qel::Set<ElementId>* referenced) {
  if (parents) {
    if (m_dbViewId.asInt() >= 0) parents->insert(m_dbViewId);
    if (m_dbDrawingId.asInt() >= 0) parents->insert(m_dbDrawingId);
  }
  Element::addDeletionParents(parents, dependencySets, referenced);
}
