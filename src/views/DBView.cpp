// The view element's data, frame, visible set and the regeneration of its view-specific
// graphics. Changes only mark records dirty (or empty the set of a view no window shows);
// every reader of the view's graphics cleans the view first, which regenerates each dirty
// record once.

#include "views/DBView.h"

#include "model/DocumentViews.h"

#include "kelgar/VHLR.h"
#include "model/ElemTable.h"
#include "model/MessageIds.h"
#include "views/ImportedDrawing.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/InTryBlockSwapper.h"
#include "tarnel/Persistence.h"
#include "tarnel/VecMath.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/GraphicsMgr.h"
#include "views/InstanceInfo.h"
#include "views/VHLRStuff.h"
#include "views/ViewCanvasLink.h"
#include "views/ViewPickIndex.h"
#include "views/Viewer.h"
#include "views/Viewport.h"
#include "vospin/BBoxComputer.h"
#include "vospin/DisplayInfo.h"
#include "vospin/StyleSettings.h"

#include <algorithm>
#include <exception>

IMPLEMENT_VALUE_CLASS(ViewElemRec)

ADDTable ViewElemRec::describe() {
  return ADDTable(2)
      .field<&ViewElemRec::m_elemId>("m_elemId")
      .field<&ViewElemRec::m_isDirty>("m_isDirty")
      .field<&ViewElemRec::m_pGRep>("m_pGRep");
}

// Const because records sit in an ordered set, whose elements cannot be changed through it; the
// flag and graphics may change in place while the id that orders the record stays. With `out` the
// caller takes over the old graphics, otherwise they are destroyed here.
void ViewElemRec::setDirty(Owner<GRep>* out) const {
  m_isDirty = true;
  if (out)
    *out = std::move(m_pGRep);
  else
    m_pGRep.reset();
}

void ViewElemRec::setClean(Owner<GRep> grep) const {
  // Handing back the very graphics the record owns would leave two owners of one object. Releasing
  // the argument leaves the record as the single owner and avoids a double delete.
  if (grep.get() == m_pGRep.get())
    (void)grep.release(); // the record holds these already
  else
    m_pGRep = std::move(grep);
  m_isDirty = false;
}

IMPLEMENT_SERIAL(DBView, Element)

ADDTable DBView::describe() {
  return ADDTable(6)
      .field<&DBView::m_pADoc>("m_pADoc")
      .field<&DBView::m_genElemId>("m_genElemId")
      .field<&DBView::m_viewerId>("m_viewerId")
      .field<&DBView::m_format>("m_format")
      .field<&DBView::m_modelOutline>("m_modelOutline")
      .field<&DBView::m_annotationOutline>("m_annotationOutline")
      .field<&DBView::m_outlineValid>("m_outlineValid")
      .field<&DBView::m_origin>("m_origin")
      .field<&DBView::m_viewDir>("m_viewDir")
      .field<&DBView::m_horzDir>("m_horzDir")
      .field<&DBView::m_vertDir>("m_vertDir")
      .field<&DBView::m_scale>("m_scale")
      .field<&DBView::m_modelToProjTrf>("m_modelToProjTrf")
      .field<&DBView::m_fresh>("m_fresh")
      .field<&DBView::m_clean>("m_clean")
      .field<&DBView::m_visibleElems>("m_visibleElems")
      .field<&DBView::m_named>("m_named")
      .field<&DBView::m_viewName>("m_viewName")
      .field<&DBView::m_sheetViewportId>("m_sheetViewportId")
      .field<&DBView::m_pExcludedCategoriesWrapper>("m_pExcludedCategoriesWrapper")
      .field<&DBView::m_pViewDisplayMgr>("m_pViewDisplayMgr")
      .postRead<&DBView::postRead>();
}

namespace {

// A view without a camera looks down the z axis like a plan.
void setPlanDirections(GPoint& view, GPoint& horz, GPoint& vert) {
  // The three form a right-handed frame, horz cross vert giving view, which is also how
  // setViewVectors completes a frame.
  view = Vec3{0.0, 0.0, 1.0};
  horz = Vec3{1.0, 0.0, 0.0};
  vert = Vec3{0.0, 1.0, 0.0};
}

int s_seriousErrors = 0;
} // namespace

// Besides warning, this adds to a count for the whole process, whatever the document, which
// seriousErrorReportCount reads.
void reportSeriousError(ADocument*) {
  ++s_seriousErrors;
  // The dialog takes its answer from the answer source; a headless program continues.
  AString text = AString::loadString(38567);
  dbgWarn(__LINE__, __FILE__, text.astr().c_str(), AString::loadString(38573).astr().c_str(),
          AString::loadString(38574).astr().c_str());
}

int seriousErrorReportCount() { return s_seriousErrors; }

bool PhysObjOutlineFilter::useOutline(const Element* element) const {
  return element && element->getGeometry() != nullptr;
}

// -------------------------------------------------------------------------------------------
// Construction

DBView::DBView()
    : m_pExcludedCategoriesWrapper(new IckyExcludedCategoriesSetPtrWrapper),
      m_pViewDisplayMgr(new ViewDisplayMgr), m_pVHLRStuff(new VHLRStuff) {
  setPlanDirections(m_viewDir, m_horzDir, m_vertDir);
}

// The order matters: the camera must exist before the view can store its id, the view needs its
// own id from addElement before the camera can refer back to it, and the default drawing and
// viewport are made last because they refer to the view by that id.
DBView::DBView(ADocument* doc, ElementId viewerId, ElementId genElemId)
    : Element(ControlledDocAccess(doc)),
      m_pExcludedCategoriesWrapper(new IckyExcludedCategoriesSetPtrWrapper),
      m_pViewDisplayMgr(new ViewDisplayMgr), m_pVHLRStuff(new VHLRStuff) {
  DBG_ASSERT_MSG(doc, "a new view needs its document");
  setPlanDirections(m_viewDir, m_horzDir, m_vertDir);
  m_viewName = AString("???");
  m_pADoc = doc;
  setGenElemId(genElemId);
  m_outlineValid = false;
  // The scale is drawing size over model size: 1/24 draws one foot as half an inch, and 0.05 is
  // 1:20.
  m_scale = doc->getUnitsType() == UT_Imperial ? 1.0 / 24.0 : 0.05;
  m_origin = Vec3{0, 0, 0};
  if (viewerId.asInt() >= 0) {
    // A given camera id must name a Viewer; a negative id asks for a default one to be made.
    DBG_ASSERT_MSG(dynamic_cast<Viewer*>(doc->getElement(viewerId)),
                   "a view's camera must be a Viewer");
  } else {
    viewerId = Viewer::makeDefaultViewer(doc, false)->id();
  }
  DBG_ASSERT_MSG(viewerId.asInt() >= 0, "a view is made for a camera");
  m_viewerId = viewerId;
  installDefaultExcludedCategories();
  doc->addElement(this, ElementId());
  Viewer* viewer = getViewer();
  viewer->setDBViewId(id());
  viewer->setDBViewFrameInfo(this);
  makeDefaultDBDrawingAndViewportForDBView(doc, id());
}

DBView::~DBView() { clearVisibleElements(); }

void DBView::setGenElemId(ElementId elemId) {
  preTouchElement();
  m_genElemId = elemId;
}

Element* DBView::getGenElement() const {
  return m_genElemId.isValid() ? getOtherElement(m_genElemId) : nullptr;
}

// The view's own document is asked first when there is one; otherwise the lookup goes through the
// element. Null covers both no camera and an id that is not a Viewer.
Viewer* DBView::getViewer() const {
  if (m_viewerId.asInt() < 0) return nullptr;
  if (m_pADoc) return dynamic_cast<Viewer*>(m_pADoc->getElement(m_viewerId));
  return dynamic_cast<Viewer*>(getOtherElement(m_viewerId));
}

IckyExcludedCategoriesSetPtrWrapper* DBView::getExclusionMgrForWrite() {
  preTouchElement();
  // Excluded categories decide which records stay in the visible set, so the set is emptied here
  // and refilled by the next cleaning. This happens when the wrapper is fetched, not when it is
  // changed: fetch it again for each change instead of keeping the pointer across a cleaning.
  setFresh(false);
  DBG_ASSERT_MSG(m_pExcludedCategoriesWrapper, "the view has its excluded categories");
  return m_pExcludedCategoriesWrapper.get();
}

// Collects the categories of imported drawing masters that should not show in this view, by the
// type of the view each was imported into. A 3D view hides drafting imports; no-scale, drafting
// and family type views hide every import examined. Other views hide imports made in views that
// are neither 3D nor `importView`: with importView 40, an import made in plan 40 stays, one made
// in plan 41 is hidden and one made in a 3D view stays.
void DBView::addImportElementsToExclusionSet(ADocument* doc, ElementId importView) {
  if (!doc) return;
  const int32_t thisType = getViewType();
  qel::Set<ElementId> hide;
  ElemRecIterSymbols it(*doc);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    const auto* drawing = dynamic_cast<const ImportedDrawing*>(it.getElement());
    if (!drawing || !drawing->isImportedDrawingMaster()) continue;
    const ElementId drawingView = drawing->getImportedDrawingViewId();
    const auto* view =
        drawingView.isValid() ? dynamic_cast<const DBView*>(doc->getElement(drawingView)) : nullptr;
    if (!view) continue;
    const int32_t importType = view->getViewType();
    bool hidden = false;
    if (thisType == VT_ThreeD)
      hidden = importType == VT_Drafting;
    else if (thisType == VT_NoScale || thisType == VT_Drafting || thisType == VT_FamilyTypes)
      hidden = true;
    else
      hidden = importType != VT_ThreeD && drawingView != importView;
    if (hidden && drawing->getImportedDrawingCategoryId().isValid())
      hide.insert(drawing->getImportedDrawingCategoryId());
  }
  // Leaving early matters because fetching the set for writing pre-touches the view and empties
  // its visible set.
  if (hide.isEmpty()) return;
  qel::Set<ElementId>& set = getExclusionMgrForWrite()->getSetForWrite();
  for (ElementId category : hide) set.insert(category);
}

// Unlike getExclusionMgrForWrite, this leaves the visible set and the clean state as they are.
ViewDisplayMgr* DBView::getViewDisplayMgrForWrite() {
  preTouchElement();
  return m_pViewDisplayMgr.get();
}

StyleOverrider* DBView::getStyleOverrider() const {
  return m_pADoc ? m_pADoc->getGraphicsMgr()->m_pStyleOverrider : nullptr;
}

// -------------------------------------------------------------------------------------------
// Frame

void DBView::getViewFrameInfo(double* scale, double* origin, double* viewDir, double* horzDir,
                              double* vertDir) const {
  if (scale) *scale = m_scale;
  if (origin) vecToArray(m_origin, origin);
  if (viewDir) vecToArray(m_viewDir, viewDir);
  if (horzDir) vecToArray(m_horzDir, horzDir);
  if (vertDir) vecToArray(m_vertDir, vertDir);
}

// A view with a camera passes the change to the camera's handler; without one it writes its own
// fields directly.
void DBView::setViewFrameInfo(double scale, const double* origin, const double* viewDir,
                              const double* horzDir, const double* vertDir) {
  if (Viewer* viewer = getViewer()) {
    viewer->setDBViewFrameInfoHandler(scale, origin, viewDir, horzDir, vertDir);
    return;
  }
  setViewFrameInfoDirectly(scale, origin, viewDir, horzDir, vertDir);
}

// Null pointers and a zero scale mean "leave as it is". The transform is rebuilt last because it
// is derived from the directions, origin and scale together.
void DBView::setViewFrameInfoDirectly(double scale, const double* origin, const double* viewDir,
                                      const double* horzDir, const double* vertDir) {
  if (viewDir || horzDir || vertDir) setViewVectors(horzDir, vertDir, viewDir);
  if (origin) setViewOrigin(origin);
  if (scale != 0.0) setViewScale(scale);
  setModelToProjTrfFromViewFrameInfo();
}

void DBView::setViewVectors(const double* horz, const double* vert, const double* view) {
  // Exactly two: the third follows. One alone would leave the cross product without its
  // second factor.
  int given = (horz ? 1 : 0) + (vert ? 1 : 0) + (view ? 1 : 0);
  DBG_ASSERT_MSG(given == 2, "Need to specify only two vectors");
  Vec3 h, u, v;
  if (horz) vecUnit(vecFromArray(horz), h);
  if (vert) vecUnit(vecFromArray(vert), u);
  if (view) vecUnit(vecFromArray(view), v);
  // With exactly one vector missing, both factors of its product are already unit vectors. The
  // cyclic order keeps the frame right-handed: horz (1,0,0) and vert (0,2,0) give u = (0,1,0) and
  // v = (0,0,1); with horz missing, (0,1,0) cross (0,0,1) gives back (1,0,0). The two given
  // vectors are normalized but not made perpendicular, so the caller must pass perpendicular ones.
  if (!view) vecUnit(vecCross(h, u), v);
  if (!horz) vecUnit(vecCross(u, v), h);
  if (!vert) vecUnit(vecCross(v, h), u);
  double hv[3] = {h.x, h.y, h.z}, uv[3] = {u.x, u.y, u.z}, vv[3] = {v.x, v.y, v.z};
  setHorzDir(hv);
  setVertDir(uv);
  setProjDir(vv);
}

// Records the frame for undo through the undo manager's view-specific call instead of
// preTouchElement. A view without a document, a valid id or an undo manager has nothing to record,
// which lets the setters run on a view still being built.
void DBView::preTouchFrame() {
  if (m_pADoc && id().isValid() && m_pADoc->getUndoMgrForWrite())
    m_pADoc->getUndoMgrForWrite()->preTouchDBView(id());
}

void DBView::setViewOrigin(const double* origin) {
  preTouchFrame();
  m_origin = vecFromArray(origin);
}

void DBView::setHorzDir(const double* dir) {
  preTouchFrame();
  m_horzDir = vecFromArray(dir);
}

void DBView::setVertDir(const double* dir) {
  preTouchFrame();
  m_vertDir = vecFromArray(dir);
}

void DBView::setProjDir(const double* dir) {
  preTouchFrame();
  m_viewDir = vecFromArray(dir);
}

void DBView::setViewScale(double scale) {
  preTouchFrame();
  m_scale = scale;
  // Canvases showing the view drop their cached pens, so none goes on drawing with pens made under
  // the old scale.
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases) viewCanvasLink().clearCachedCanvasPens(canvas);
}

// Writing through this reference does not inform the canvases; setModelToProjTrf does both.
Trf& DBView::getModelToProjTrfForWrite() {
  preTouchFrame();
  return m_modelToProjTrf;
}

void DBView::setModelToProjTrf(const Trf& trf) {
  getModelToProjTrfForWrite() = trf;
  updateTransformsInAllCanvases();
}

void DBView::setModelToProjTrfFromViewFrameInfo() {
  double s = m_scale;
  // Builds the drawing-to-model transform and inverts it. With scale 0.05 and horizontal direction
  // (1,0,0) the first axis is (20,0,0), so after inversion a model point 20 units along it from
  // the origin lands at 1. The scale must not be zero, and the three directions must be
  // independent for the inverse to exist.
  Trf t(vecScale(m_horzDir, 1.0 / s), vecScale(m_vertDir, 1.0 / s), vecScale(m_viewDir, 1.0 / s),
        m_origin);
  t.invert();
  setModelToProjTrf(t);
}

void DBView::updateTransformsInAllCanvases() {
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  for (CanvasBase* canvas : canvases) viewCanvasLink().updateModelToProjTransformInfo(canvas);
}

// Goes from the document's canvases through their drawings to the viewports, appending the canvas
// for each viewport that shows this view; a drawing with two such viewports yields its canvas
// twice.
void DBView::getCanvases(Arr<CanvasBase*>& out) const {
  out.clear();
  if (!m_pADoc) return;
  ViewCanvasLink& link = viewCanvasLink();
  Arr<CanvasBase*> all;
  link.getCanvases(m_pADoc, all);
  for (CanvasBase* canvas : all) {
    auto* drawing = dynamic_cast<DBDrawing*>(m_pADoc->getElement(link.getDBDrawingId(canvas)));
    DBG_ASSERT_MSG(drawing, "a canvas without a drawing");
    for (ElementId vpId : drawing->getViewports()) {
      Viewport* viewport = drawing->getViewport(vpId);
      DBG_ASSERT_MSG(viewport, "a drawing lists a missing viewport");
      if (viewport->getDBViewId() == id()) out.append(canvas);
    }
  }
}

bool DBView::isActiveView() const {
  if (!m_pADoc) return false;
  ViewCanvasLink& link = viewCanvasLink();
  CanvasBase* active = link.getActiveCanvas();
  // This test is enough to answer false, but a matching id alone does not prove the view active:
  // ids are local to a document, so the canvas is also looked up among this document's own.
  if (!active || link.getDBViewId(active) != id()) return false;
  // The active canvas must be one of this document's.
  Arr<CanvasBase*> all;
  link.getCanvases(m_pADoc, all);
  return all.contains(active);
}

// -------------------------------------------------------------------------------------------
// Which elements may be visible

bool DBView::maybeVisibleInView(const Element* element) const {
  if (!element || element->isInNonOwnerFamily()) return false;
  return element->maybeVisible(this);
}

// This concerns the view as an element inside another view, not what it shows itself.
bool DBView::maybeVisible(const DBView* view) const {
  return view && view->getViewType() == VT_FamilyTypes;
}

void DBView::getClipPlanes(Arr<Vec3>* planes) const {
  planes->clear();
  if (Viewer* viewer = getViewer()) viewer->getClipPlanes(planes);
}

// Judges by the bounding box of the element's model graphics. Without graphics, or with an empty
// box, there is nothing to test and the element counts as not clipped.
bool DBView::isElementClippedOut(const Element* element) const {
  if (!element || !element->id().isValid() || !m_pADoc) return false;
  GRep* base = m_pADoc->getGRep(element->id());
  if (!base) return false;
  Outline box = base->hasBBox() ? base->getBBox() : BBoxComputer().compute(*base);
  if (box.isEmpty()) return false;
  Arr<Vec3> planes;
  getClipPlanes(&planes);
  // Entries are taken in pairs, one pair for each plane: four entries are tested at i = 0 and i =
  // 2, and an unpaired last one is ignored. A box on the negative side of a single plane is enough
  // to clip the element.
  for (int i = 0; i + 1 < planes.size(); i += 2)
    if (bboxPositionWithRespectToPlane(box, planes[i], planes[i + 1]) < 0) return true;
  return false;
}

void DBView::move(const double* const, Arr<Atom>*) {}

// Comparing ids is not enough: the generating element must also still be valid in the document.
bool DBView::isDefGenElemView(ElementId genElem) const {
  return m_genElemId.isValid() && m_pADoc && m_pADoc->isElementValid(m_genElemId) &&
         m_genElemId == genElem;
}

// -------------------------------------------------------------------------------------------
// States and the visible set

void DBView::setFresh(bool fresh) {
  // Losing freshness implies losing cleanness: the records are gone, so the next cleaning must
  // walk the whole rebuilt set instead of a list of dirty ids. Setting the flag to true does no
  // work itself; refresh does it after filling the set.
  if (!fresh) {
    clearVisibleElements();
    setClean(false);
    m_walkAll = true;
    dropPickIndex();
  }
  m_fresh = fresh;
}

void DBView::setClean(bool clean) {
  // Canvases are signalled just on the step from unclean to clean, and only graphic ones that
  // regard themselves as clean, since those would otherwise keep showing the old contents.
  if (clean && !m_clean && m_pADoc) {
    ViewCanvasLink& link = viewCanvasLink();
    Arr<CanvasBase*> canvases;
    getCanvases(canvases);
    for (CanvasBase* canvas : canvases)
      if (link.isGraphic(canvas) && link.isClean(canvas)) link.signalContentsUpdate(canvas);
  }
  if (!clean) {
    // Hidden-line graphics are computed from the view's records, so they become invalid with them
    // and are made again on demand.
    if (m_pVHLRStuff) m_pVHLRStuff->setValid(false);
    // The index follows the view's own records; those of another drawn set it cannot.
    if (hasSeparateDrawnElems()) dropPickIndex();
  }
  m_clean = clean;
}

void DBView::processBeforeReplacement() {
  setOutlineValid(false);
  setFresh(false);
}

// Rebuilds the visible set from every element of the document. The records inserted are dirty, so
// graphics are produced later, by cleanDBView. A view that is not fresh is expected to have an
// empty set, because setFresh(false) clears it; one found filled is cleared, rebuilt and reported.
void DBView::refresh() {
  if (m_fresh) return;
  bool wasFilled = !m_visibleElems.isEmpty();
  clearVisibleElements();
  DBG_ASSERT_MSG(m_pADoc, "a view without its document");
  for (ElemRecIter it(*m_pADoc); !it.isDone(); it.increment()) {
    Element* element = it.getElement();
    DBG_ASSERT_MSG(element, "an element is refreshed");
    if (maybeVisibleInView(element)) insertVisibleElement(element->id());
  }
  setFresh(true);
  if (DocumentViews* views = m_pADoc->getDocumentViews()) views->noteFreshView(id());
  if (wasFilled) dbgWarn(__LINE__, __FILE__, "Unfresh view is not empty");
}

// Brings the record of one element up to date after a change: adds it or marks it dirty when the
// element may be visible, and removes it when the element is missing or no longer visible. The
// answer is true when a record was added, marked or removed, which onElementsChanged uses to
// decide whether the view needs cleaning.
bool DBView::insertVisibleElement(ElementId elemId) {
  notePickIndexStale(elemId);
  bool changed = false;
  if (hasSeparateDrawnElems()) {
    // The separate drawn set has its own record for the element, which must be marked as well
    // because that set is the one drawn.
    if (const ViewElemRec* drawn = getDrawnElems().find(ViewElemRec(elemId))) {
      drawn->setDirty(nullptr);
      m_dirtyIds.push_back(elemId);
      changed = true;
    }
  }
  Element* element = getOtherElement(elemId);
  if (element && maybeVisibleInView(element)) {
    // A record already there is found by the hash, when it is built (a rebuilt set fills
    // without it); a new one walks the ordered set.
    const ViewElemRec* rec = m_recordIndex.isBuilt() ? findVisibleRecord(elemId) : nullptr;
    if (!rec) {
      auto [it, added] = m_visibleElems.insertAt(ViewElemRec(elemId));
      // The index holds pointers into the visible set, so once built it must follow every
      // insertion and removal there; an entry left behind would point to a destroyed record.
      if (m_recordIndex.isBuilt()) m_recordIndex.insert(elemId, &*it);
      rec = &*it;
    }
    rec->setDirty(nullptr);
    m_dirtyIds.push_back(elemId);
    return true;
  }
  // An element without a record is settled by the hash alone, without a search of the ordered set.
  // The answer is still true if its record in the separate drawn set was marked.
  if (m_recordIndex.isBuilt() && !findVisibleRecord(elemId)) return changed;
  m_recordIndex.erase(elemId);
  return m_visibleElems.erase(ViewElemRec(elemId)) || changed;
}

bool DBView::removeVisibleElements(const Arr<ElementId>& ids) {
  bool removed = false;
  // With the index built, ids that have no record are rejected by the hash. The index and the pick
  // index are told only of records really removed.
  for (ElementId elemId : ids)
    if ((!m_recordIndex.isBuilt() || findVisibleRecord(elemId)) &&
        m_visibleElems.erase(ViewElemRec(elemId))) {
      m_recordIndex.erase(elemId);
      notePickIndexStale(elemId);
      removed = true;
    }
  return removed;
}

bool DBView::isElementVisible(ElementId elemId) const { return findDrawnRecord(elemId) != nullptr; }

const ViewElemRec* DBView::findDrawnRecord(ElementId id) const {
  if (hasSeparateDrawnElems()) return getDrawnElems().find(ViewElemRec(id));
  return findVisibleRecord(id);
}

const ViewElemRec* DBView::findVisibleRecord(ElementId id) const {
  // The index is built on the first lookup and then kept in step by the methods that insert and
  // erase, so filling a new set does not pay for it.
  if (!m_recordIndex.isBuilt()) {
    m_recordIndex.startBuild(static_cast<size_t>(m_visibleElems.size()));
    for (const ViewElemRec& rec : m_visibleElems) m_recordIndex.insert(rec.getId(), &rec);
  }
  const ViewElemRec* rec = m_recordIndex.find(id);
#ifndef NDEBUG
  // A writer of the set that left the index behind shows here, before its pointer is used.
  DBG_ASSERT_MSG(rec == m_visibleElems.find(ViewElemRec(id)),
                 "the record index follows the visible set");
#endif
  return rec;
}

void DBView::onElementsChanged(const Arr<ElementId>& changed, const Arr<ElementId>& deleted,
                               bool open, Arr<DisplayInfo>* displayInfos) {
  // A view that no window shows is just emptied, whatever changed. If it is already unfresh there
  // is nothing to do, so a series of changes costs it one clearing.
  if (!open) {
    if (m_fresh) {
      setFresh(false);
      onVisibleElementsChanged();
    }
    return;
  }
  bool active = isActiveView();
  Arr<DisplayInfo> local;
  // When the caller brings no list, the active view makes one with an empty entry for each id:
  // changed 7 and deleted 9 give two entries, to be filled below with the graphics this view
  // holds.
  if (!displayInfos && active) {
    for (ElementId e : changed) local.append(DisplayInfo(Owner<GRep>(), e));
    for (ElementId e : deleted) local.append(DisplayInfo(Owner<GRep>(), e));
    displayInfos = &local;
  }
  if (active && displayInfos) {
    DBG_ASSERT_MSG(m_fresh, "the active view hands over graphics of a view that is not fresh");
    // View-specific graphics are moved out of the records before the set is updated below; done
    // later, removing or marking a record would destroy graphics the canvas still has to erase. An
    // element not drawn here gets an empty entry, and one without view-specific graphics keeps the
    // entry it came with.
    for (DisplayInfo& info : *displayInfos) {
      ElementId e = info.getElementId();
      const ViewElemRec* rec = findDrawnRecord(e);
      if (!rec) {
        info = DisplayInfo(Owner<GRep>(), e);
      } else if (rec->getSpecGRep()) {
        DBG_ASSERT_MSG(!rec->isDirty(), "a dirty record holds view-specific graphics");
        Owner<GRep> old;
        rec->setDirty(&old);
        m_dirtyIds.push_back(e);
        info = DisplayInfo(std::move(old), e);
      }
    }
  }
  if (m_fresh) {
    bool anything = removeVisibleElements(deleted);
    for (ElementId e : changed)
      if (insertVisibleElement(e)) anything = true;
    bool affects = false;
    // Asked only when no record was added, marked or removed: an element without a record here may
    // still influence how the view looks.
    if (!anything) affects = elemsAffectView(changed) || elemsAffectView(deleted);
    if (anything || affects) {
      setOutlineValid(false);
      setClean(false);
      onVisibleElementsChanged();
    }
  }
  if (active) {
    // The canvas is told last, when the records already reflect the change. The old graphics go to
    // the undraw list and the changed ids to the auxiliary draw list.
    ViewCanvasLink& link = viewCanvasLink();
    if (!changed.isEmpty()) link.pickEditorElementsChanged(m_pADoc, changed);
    if (!deleted.isEmpty()) link.pickEditorElementsChanged(m_pADoc, deleted);
    CanvasBase* canvas = link.getActiveCanvas();
    if (displayInfos) link.relinquishToUndrawList(canvas, *displayInfos);
    link.addToAuxDrawList(canvas, changed);
  }
}

// -------------------------------------------------------------------------------------------
// Cleaning

namespace {
// Restores a flag on every exit, exceptions included.
class FlagScope {
public:
  // The old value is read in the initializer list, before the body overwrites the flag. Restoring
  // that value instead of a fixed false lets scopes nest.
  FlagScope(bool& flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
  ~FlagScope() { m_flag = m_old; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

private:
  bool& m_flag;
  bool m_old;
};
} // namespace

// Brings the set and its graphics up to date in stages: fill the set if it is not fresh,
// regenerate dirty records and drop those not shown, tell the pick index, let elements adjust
// their graphics to each other, and finally declare the view clean. Callers reading graphics rely
// on this having run.
void DBView::cleanDBView() {
  if (isClean()) return;
  // Generating graphics can ask for the view's graphics and so come back here. The nested call
  // returns with the view still unclean instead of changing the set under the outer walk.
  if (m_inCleanDBView) {
    dbgWarn(__LINE__, __FILE__,
            "Already cleaning!  Please ignore this message if in the middle of crash protection.");
    return;
  }
  FlagScope cleaning(m_inCleanDBView, true);
  refresh();
  qel::Set<ElementId> tweak;
  qel::Set<ViewElemRec>& drawn = getDrawnElemsForWrite();
  // Each record in ascending id order: all of them after the set was rebuilt (or when the
  // drawn set is another's), else the records marked dirty since the last cleaning, which
  // are the only ones whose graphics can have changed.
  bool walkAll = m_walkAll || hasSeparateDrawnElems();
  // Marked in any order and maybe twice: taken once each, ascending.
  std::vector<ElementId> dirty;
  // Swapping leaves m_dirtyIds empty, so marks made while this cleaning runs are collected apart
  // from the ones being processed. Marks 9, 4, 9 become 4, 9.
  dirty.swap(m_dirtyIds);
  std::sort(dirty.begin(), dirty.end());
  dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
  m_walkAll = false;
  // Regenerates the record; false when it must leave the set.
  auto keep = [&](const ViewElemRec& rec) {
    // Read before updateGRep, which clears the flag when it succeeds; the tweak pass needs to know
    // which records were regenerated.
    bool wasDirty = rec.isDirty();
    bool shown = true;
    GRep* graphics = updateGRep(rec, &tweak, &shown);
    if (shown) {
      // An element without graphics stays in the set: what a rebuild would give.
      if (graphics && wasDirty) tweak.insert(rec.getId());
      return true;
    }
    if (hasSeparateDrawnElems())
      dbgWarn(__LINE__, __FILE__,
              "generateAllGReps: Modifying VisibleElems when DrawnElems are different");
    else
      m_recordIndex.erase(rec.getId());
    // The index entry is erased here, while the record still exists; the caller erases the record
    // itself once it gets false.
    return false;
  };
  try {
    if (walkAll) {
      // Erasing a record while walking the set: step past it first.
      for (auto it = drawn.impl().begin(); it != drawn.impl().end();)
        it = keep(*it) ? std::next(it) : drawn.impl().erase(it);
    } else if (!hasSeparateDrawnElems() && m_recordIndex.isBuilt()) {
      // The dirty records through the hash; only one that leaves walks the ordered set.
      for (ElementId e : dirty)
        if (const ViewElemRec* rec = findVisibleRecord(e))
          if (!keep(*rec)) drawn.erase(ViewElemRec(e));
    } else {
      // Without a built index the ordered set is searched directly. An id marked dirty may have
      // left the set since, so a miss is normal.
      for (ElementId e : dirty) {
        auto it = drawn.impl().find(ViewElemRec(e));
        if (it != drawn.impl().end() && !keep(*it)) drawn.impl().erase(it);
      }
    }
  } catch (...) {
    // What was not cleaned is cleaned in full next time.
    m_walkAll = true;
    // Some records may have new graphics and others not, and the list of dirty ids has been
    // consumed, so the pick index cannot be corrected record by record.
    dropPickIndex();
    throw;
  }
  // The pick index learns of every record this cleaning visited, or starts over after a
  // walk of all of them.
  if (walkAll) {
    dropPickIndex();
  } else {
    for (ElementId e : dirty) notePickIndexStale(e);
    for (ElementId e : tweak) notePickIndexStale(e);
  }
  // The buffer serves the next cleaning, unless records were marked meanwhile.
  if (m_dirtyIds.empty() && dirty.capacity() <= 4096) {
    dirty.clear();
    m_dirtyIds.swap(dirty);
  }
  // Runs after all regeneration, so that an element adjusting its graphics finds those of the
  // others in `tweak` already made. Ids whose element is missing are skipped.
  for (ElementId e : tweak)
    if (Element* element = getOtherElement(e)) element->tweakGReps(this, tweak);
  processAfterTweakingGReps(tweak);
  setOutlineValid(false);
  // Comes last because it signals the canvases, which may then read the finished graphics.
  setClean(true);
}

// Returns the graphics to draw for a record, regenerating them first when it is dirty. A false
// `shown` tells cleanDBView to drop the record; null with `shown` true means the element stays but
// has no graphics at present.
GRep* DBView::updateGRep(const ViewElemRec& rec, qel::Set<ElementId>* tweak, bool* shown) {
  DBG_ASSERT_MSG(rec.getId().isValid(), "a view record without an element");
  *shown = true;
  if (rec.isDirty()) {
    Element* element = getOtherElement(rec.getId());
    DBG_ASSERT_MSG(element, "a dirty view record of a missing element");
    const StyleSettings* settings = m_pADoc ? &m_pADoc->getStyleSettings() : nullptr;
    // Exclusion is tested before generating, so an excluded element costs no graphics. The record
    // stays dirty, which does no harm as the caller then removes it.
    if (m_pExcludedCategoriesWrapper &&
        m_pExcludedCategoriesWrapper->isExcluded(settings, element->getCategoryId())) {
      *shown = false;
      return nullptr;
    }
    bool ok = true;
    Owner<GRep> made;
    try {
      InTryBlockSwapper guarded(true);
      made.reset(generateViewSpecificGRep(element, &ok, tweak));
    } catch (const DbgCrashException&) {
      throw; // a broken invariant is not an element's failure
    } catch (...) {
      if (DebugModeTable::isSet(debugMode::kPassExceptions)) throw;
      // A failure while generating one element is reported and costs just that element its place
      // in the view; the other records are still cleaned.
      reportSeriousError(m_pADoc);
      *shown = false;
      return nullptr;
    }
    if (!ok) {
      *shown = false;
      return nullptr;
    }
    if (made) {
      // Generated graphics get their element id and bounding box here, before the record takes
      // ownership, so generateGRep need not set them.
      made->setElementId(rec.getId());
      made->setBBox(BBoxComputer());
    }
    // Null is a valid result: the record becomes clean without graphics of its own, and the
    // model's graphics are used through the fallback below.
    rec.setClean(std::move(made));
  }
  if (rec.getSpecGRep()) return rec.getSpecGRep();
  return m_pADoc ? m_pADoc->getGRep(rec.getId()) : nullptr;
}

GRep* DBView::generateViewSpecificGRep(Element* element, bool* ok, qel::Set<ElementId>* tweak) {
  // Clipping is tested ahead of generation. Clearing `ok` makes updateGRep report the element as
  // not shown, which removes its record from the visible set.
  if (isElementClippedOut(element)) {
    *ok = false;
    return nullptr;
  }
  return element->generateGRep(this, ok, tweak);
}

// Reads without cleaning, so the view should be clean already; a dirty record causes a warning.
// Pass `fallBack` false to learn whether the view has graphics of its own for the element.
GRep* DBView::getGRep(ElementId elemId, bool fallBack) const {
  const ViewElemRec* rec = findDrawnRecord(elemId);
  if (!rec) return nullptr;
  if (rec->isDirty()) dbgWarn(__LINE__, __FILE__, "Attempt to use dirty view-specific GRep");
  if (rec->getSpecGRep()) return rec->getSpecGRep();
  return fallBack && m_pADoc ? m_pADoc->getGRep(elemId) : nullptr;
}

// Appends to `out` without clearing it. `only` and `leaveOut` exclude each other; with neither,
// all records are used. The pointers still belong to the records or the document, so they must not
// be deleted or kept past the next change.
void DBView::getGRepsToDraw(Arr<GRep*>* out, const qel::Set<ElementId>* only,
                            const qel::Set<ElementId>* leaveOut, bool hiddenLine) {
  DBG_ASSERT_MSG(!(only && leaveOut), "either the elements to draw or those to leave out");
  cleanDBView();
  const qel::Set<ViewElemRec>* records = &getDrawnElems();
  // A drawing asked for from inside the view's own cleaning finds it unclean: it gets the
  // records as they stand rather than hidden lines of a half-cleaned view.
  if (hiddenLine && isClean()) {
    generateVHLRGReps();
    records = &m_pVHLRStuff->getElemRecs();
  }
  auto graphicsOf = [&](const ViewElemRec& rec) -> GRep* {
    if (rec.getSpecGRep()) return rec.getSpecGRep();
    // For hidden lines there is no fallback to the model's graphics: those are unprocessed and
    // would show edges that the hidden-line processing took away.
    return !hiddenLine && m_pADoc ? m_pADoc->getGRep(rec.getId()) : nullptr;
  };
  if (only) {
    for (ElementId e : *only)
      if (const ViewElemRec* rec = records->find(ViewElemRec(e)))
        if (GRep* g = graphicsOf(*rec)) out->append(g);
    return;
  }
  for (const ViewElemRec& rec : *records) {
    if (leaveOut && leaveOut->contains(rec.getId())) continue;
    if (GRep* g = graphicsOf(rec)) out->append(g);
  }
}

void DBView::generateVHLRGReps() {
  DBG_ASSERT_MSG(isClean(), "hidden lines of a view that is not clean");
  // A valid result is reused until setClean(false) invalidates it. When it is invalid the record
  // set must start out empty, as the assertion on insertion below requires.
  if (m_pVHLRStuff->isValid()) return;
  qel::Set<ViewElemRec>& records = m_pVHLRStuff->getElemRecsForWrite();
  Arr<GRep*> copies;
  Arr<ElementId> ids;
  for (const ViewElemRec& rec : m_visibleElems) {
    if (!rec.getId().isValid()) continue;
    // An element that has no graphics (yet) has nothing to hide or show.
    GRep* g =
        rec.getSpecGRep() ? rec.getSpecGRep() : (m_pADoc ? m_pADoc->getGRep(rec.getId()) : nullptr);
    if (!g) continue;
    auto [it, added] = records.insertAt(ViewElemRec(rec.getId()));
    DBG_ASSERT_MSG(added, "an element twice in the hidden-line state");
    // The processing changes graphics in place, so it gets copies; the originals belong to the
    // view's records or to the document and are still needed for ordinary drawing.
    it->setClean(copyObjectAs<GRep>(*g));
    // `copies` and `ids` run in parallel: entry i of one belongs to entry i of the other, so both
    // are appended together and an element without graphics is left out of both.
    copies.append(it->getSpecGRep());
    ids.append(rec.getId());
  }
  // The geometry library processes the copies in place and adds the symbol graphics that
  // the instances it leaves refer to.
  InstanceInfoVHLR prototype(ControlledConstDocAccess(m_pADoc), id());
  AuxDataVHLR aux(this, getViewType(), m_pADoc ? static_cast<int32_t>(m_pADoc->getUnitsType()) : 0,
                  m_viewDir, &m_pVHLRStuff->getSymbolGRepsForWrite(),
                  &m_pVHLRStuff->getSymbolIdsForWrite(), &prototype);
  applyVHLR(copies, ids, m_modelToProjTrf, aux);
  // Set only after the processing returns, so an exception on the way does not leave
  // half-processed graphics marked as valid.
  m_pVHLRStuff->setValid(true);
}

// -------------------------------------------------------------------------------------------
// Regeneration

Atom DBView::atom(ElementId viewId) { return Atom(AtomType::Finish, viewId, -1); }

void DBView::getAllAtoms(Arr<Atom>* atoms) const {
  atoms->append(Atom(AtomType::AtomViewParams, id(), 0));
  Element::getAllAtoms(atoms);
}

void DBView::getDetermRegenSteps(Arr<RegenStep*>* steps) const {
  steps->append(new ViewParamsRegenStep(id()));
  Element::getDetermRegenSteps(steps);
}

// Lists what the view's regeneration depends on: its parameters and its camera. If the parameters
// cannot be listed, the camera's atom is still appended.
void DBView::getAllParamAtoms(Arr<Atom>* atoms) const {
  Arr<ElementId> params;
  if (const_cast<DBView*>(this)->listParams(&params) == ErrSuccess)
    for (ElementId p : params) atoms->append(Atom(AtomType::ElementParam, id(), p.asInt()));
  atoms->append(Viewer::atom(m_viewerId));
}

// Hands the frame to the camera and empties the visible set. No graphics are made here; the next
// cleaning does that, so several regenerations in a row do not generate them repeatedly. Without a
// document there is nothing to update and that counts as success.
Err DBView::regen() {
  if (!m_pADoc) return ErrSuccess;
  if (Viewer* viewer = getViewer()) viewer->setDBViewFrameInfo(this);
  setFresh(false);
  return ErrSuccess;
}

Err ViewParamsRegenStep::executeOrGetParents(const ControlledConstDocAccess& access,
                                             Arr<Atom>* parentsOrNull) {
  auto* view = dynamic_cast<DBView*>(getResultElement(access));
  if (!view) return ErrFailure;
  // One method serves two calls: with a list it reports the atoms the step depends on and changes
  // nothing, and with null it regenerates the view. A result element that is not a view fails in
  // both.
  if (parentsOrNull) {
    view->getAllParamAtoms(parentsOrNull);
    return ErrSuccess;
  }
  return view->regen();
}
