#include "views/DBView.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/VecMath.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "vospin/DisplayInfo.h"

IMPLEMENT_VALUE_CLASS(ViewElemRec)

ADDTable ViewElemRec::describe() {
  return ADDTable(2)
      .field<&ViewElemRec::m_elemId>("m_elemId")
      .field<&ViewElemRec::m_isDirty>("m_isDirty")
      .field<&ViewElemRec::m_pGRep>("m_pGRep");
}

void ViewElemRec::setDirty(Owner<GRep>* out) const {
  m_isDirty = true;
  if (out)
    *out = std::move(m_pGRep);
  else
    m_pGRep.reset();
}

void ViewElemRec::setClean(Owner<GRep> grep) const {
  if (grep.get() != m_pGRep.get()) m_pGRep = std::move(grep);
  m_isDirty = false;
}

IMPLEMENT_SERIAL(DBView, Element)

ADDTable DBView::describe() {
  // The fields the view keeps so far, under their stored names; outlines, transforms,
  // excluded categories and display settings join them with the graphics of views.
  return ADDTable(6)
      .field<&DBView::m_pADoc>("m_pADoc")
      .field<&DBView::m_genElemId>("m_genElemId")
      .field<&DBView::m_viewerId>("m_viewerId")
      .field<&DBView::m_format>("m_format")
      .field<&DBView::m_outlineValid>("m_outlineValid")
      .field<&DBView::m_origin>("m_origin")
      .field<&DBView::m_viewDir>("m_viewDir")
      .field<&DBView::m_horzDir>("m_horzDir")
      .field<&DBView::m_vertDir>("m_vertDir")
      .field<&DBView::m_scale>("m_scale")
      .field<&DBView::m_fresh>("m_fresh")
      .field<&DBView::m_clean>("m_clean")
      .field<&DBView::m_visibleElems>("m_visibleElems")
      .field<&DBView::m_named>("m_named")
      .field<&DBView::m_viewName>("m_viewName")
      .field<&DBView::m_sheetViewportId>("m_sheetViewportId");
}

namespace {
// Until cameras push their frame, a view looks down the z axis like a plan.
void setPlanDirections(GPoint& view, GPoint& horz, GPoint& vert) {
  view = Vec3{0.0, 0.0, 1.0};
  horz = Vec3{1.0, 0.0, 0.0};
  vert = Vec3{0.0, 1.0, 0.0};
}

void copyOut(const GPoint& p, double* out) {
  if (!out) return;
  Vec3 v = p;
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

Vec3 vecOf(const double* p) { return {p[0], p[1], p[2]}; }
} // namespace

DBView::DBView() { setPlanDirections(m_viewDir, m_horzDir, m_vertDir); }

DBView::DBView(ADocument* doc, ElementId viewerId, ElementId genElemId)
    : Element(ControlledDocAccess(doc)) {
  DBG_ASSERT_MSG(doc, "a new view needs its document");
  setPlanDirections(m_viewDir, m_horzDir, m_vertDir);
  m_viewName = AString("???");
  m_pADoc = doc;
  setGenElemId(genElemId);
  m_outlineValid = false;
  m_scale = doc->getUnitsType() == UT_Imperial ? 1.0 / 24.0 : 0.05;
  // The camera that drives the frame comes with the cameras of the view subsystem; until
  // then the given id is kept as it is.
  m_viewerId = viewerId;
  doc->addElement(this, ElementId());
  makeDefaultDBDrawingAndViewportForDBView(doc, id());
}

DBView::~DBView() = default;

void DBView::setGenElemId(ElementId id) {
  preTouchElement();
  m_genElemId = id;
}

void DBView::getViewFrameInfo(double* scale, double* origin, double* viewDir, double* horzDir,
                              double* vertDir) const {
  if (scale) *scale = m_scale;
  copyOut(m_origin, origin);
  copyOut(m_viewDir, viewDir);
  copyOut(m_horzDir, horzDir);
  copyOut(m_vertDir, vertDir);
}

void DBView::setViewFrameInfo(double scale, const double* origin, const double* viewDir,
                              const double* horzDir, const double* vertDir) {
  bool anyDirection = viewDir || horzDir || vertDir;
  int given = (viewDir ? 1 : 0) + (horzDir ? 1 : 0) + (vertDir ? 1 : 0);
  DBG_ASSERT_MSG(!anyDirection || given == 2, "Need to specify only two vectors");
  if (anyDirection || origin || scale != 0.0) {
    // Each change is recorded for undo first; the stamp keeps it to one record.
    if (m_pADoc && id().isValid() && m_pADoc->getUndoMgrForWrite())
      m_pADoc->getUndoMgrForWrite()->preTouchDBView(id());
  }
  if (anyDirection) {
    Vec3 view, horz, vert;
    if (viewDir) vecUnit(vecOf(viewDir), view);
    if (horzDir) vecUnit(vecOf(horzDir), horz);
    if (vertDir) vecUnit(vecOf(vertDir), vert);
    if (!viewDir) vecUnit(vecCross(horz, vert), view);
    if (!horzDir) vecUnit(vecCross(vert, view), horz);
    if (!vertDir) vecUnit(vecCross(view, horz), vert);
    m_viewDir = view;
    m_horzDir = horz;
    m_vertDir = vert;
  }
  if (origin) m_origin = vecOf(origin);
  if (scale != 0.0) m_scale = scale;
}

bool DBView::maybeVisibleInView(const Element* element) const {
  if (!element || element->isInNonOwnerFamily()) return false;
  return element->maybeVisible(this);
}

bool DBView::maybeVisible(const DBView* view) const {
  return view && view->getViewType() == VT_FamilyTypes;
}

void DBView::move(const double* const, Arr<Atom>*) {}

bool DBView::isDefGenElemView(ElementId genElem) const {
  return m_genElemId.isValid() && m_pADoc && m_pADoc->isElementValid(m_genElemId) &&
         m_genElemId == genElem;
}

void DBView::setFresh(bool fresh) {
  if (!fresh) {
    clearVisibleElements();
    setClean(false);
  }
  m_fresh = fresh;
}

void DBView::processBeforeReplacement() {
  setOutlineValid(false);
  setFresh(false);
}

void DBView::refresh() {
  if (m_fresh) return;
  bool wasFilled = !m_visibleElems.isEmpty();
  clearVisibleElements();
  DBG_ASSERT_MSG(m_pADoc, "a view without its document");
  for (ElemRecIter it(*m_pADoc); !it.isDone(); it.increment()) {
    Element* element = it.getElement();
    DBG_ASSERT(element);
    if (maybeVisibleInView(element)) insertVisibleElement(element->id());
  }
  setFresh(true);
  if (wasFilled) dbgWarn(__LINE__, __FILE__, "Unfresh view is not empty");
}

bool DBView::insertVisibleElement(ElementId elemId) {
  Element* element = getOtherElement(elemId);
  if (element && maybeVisibleInView(element)) {
    auto [it, added] = m_visibleElems.insertAt(ViewElemRec(elemId));
    it->setDirty(nullptr);
    return true;
  }
  return m_visibleElems.impl().erase(ViewElemRec(elemId)) != 0;
}

bool DBView::removeVisibleElements(const Arr<ElementId>& ids) {
  bool removed = false;
  for (ElementId elemId : ids)
    if (m_visibleElems.impl().erase(ViewElemRec(elemId)) != 0) removed = true;
  return removed;
}

bool DBView::isElementVisible(ElementId elemId) const {
  return m_visibleElems.impl().find(ViewElemRec(elemId)) != m_visibleElems.impl().end();
}

void DBView::onElementsChanged(const Arr<ElementId>& changed, const Arr<ElementId>& deleted,
                               bool open, Arr<DisplayInfo>*) {
  if (!open) {
    if (m_fresh) {
      setFresh(false);
      onVisibleElementsChanged();
    }
    return;
  }
  // (The active view hands the old graphics of changed elements to its canvas once canvases
  // draw.)
  if (!m_fresh) return;
  bool anything = removeVisibleElements(deleted);
  for (ElementId elemId : changed)
    if (insertVisibleElement(elemId)) anything = true;
  if (!anything) anything = elemsAffectView(changed) || elemsAffectView(deleted);
  if (anything) {
    setOutlineValid(false);
    setClean(false);
    onVisibleElementsChanged();
  }
}
