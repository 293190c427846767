#include "views/Viewport.h"

#include "model/ADocument.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"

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

void Viewport::move(const double* const, Arr<Atom>*) {}

void Viewport::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                  qel::Set<ElementId>* referenced) {
  if (parents) {
    if (m_dbViewId.asInt() >= 0) parents->insert(m_dbViewId);
    if (m_dbDrawingId.asInt() >= 0) parents->insert(m_dbDrawingId);
  }
  Element::addDeletionParents(parents, dependencySets, referenced);
}
