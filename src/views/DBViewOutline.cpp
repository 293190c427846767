// The view's look at its graphics as a whole: its extent in model and in projection
// coordinates, the projection of points under a parallel or a perspective camera, picking
// with the removal of hits hidden behind solid faces, and the hidden-point test.

#include "kelgar/PlanarFace.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/MessageIds.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "views/DBView.h"
#include "views/ViewCanvasLink.h"
#include "views/ViewPickIndex.h"
#include "views/Viewer.h"
#include "vospin/Category.h"
#include "vospin/GFilter.h"
#include "vospin/GInstance.h"
#include "vospin/Picker.h"
#include "vospin/StyleSettings.h"

#include <cmath>

// -------------------------------------------------------------------------------------------
// Outlines

void DBView::setDefaultOutline(Outline* out) const {
  out->makeZero();
  bool imperial = m_pADoc && m_pADoc->getUnitsType() == UT_Imperial;
  out->addPoint(imperial ? Vec3{20, 15, 0} : Vec3{7, 5, 0});
}

void DBView::computeOutline(ObjectType type, bool useDefault, const OutlineFilter* filter,
                            Outline* out) {
  out->makeEmpty();
  for (const ViewElemRec& rec : getDrawnElems()) {
    Element* element = getOtherElement(rec.getId());
    if (filter && !filter->useOutline(element)) continue;
    GRep* g =
        rec.getSpecGRep() ? rec.getSpecGRep() : (m_pADoc ? m_pADoc->getGRep(rec.getId()) : nullptr);
    if (!g || !g->hasBBox()) continue;
    if (type != OT_All && g->getObjectType() != type) continue;
    out->addOutline(g->getBBox());
  }
  if (useDefault && out->isEmpty()) setDefaultOutline(out);
}

void DBView::lazyInsureOutlineComputed() {
  if (m_outlineValid) return;
  computeOutline(OT_Model, false, nullptr, &m_modelOutline);
  computeOutline(OT_Annotation, false, nullptr, &m_annotationOutline);
  m_outlineValid = true;
}

void DBView::getModelOutline(ObjectType type, Outline* out) {
  DBG_ASSERT_MSG(type != 0, "an outline of no type");
  if (!isClean()) dbgWarn(__LINE__, __FILE__, "Attempt to get outline of a dirty view");
  lazyInsureOutlineComputed();
  out->makeEmpty();
  if (!m_modelOutline.isEmpty() && (type == OT_All || type == OT_Model))
    out->addOutline(m_modelOutline);
  if (!m_annotationOutline.isEmpty() && (type == OT_All || type == OT_Annotation))
    out->addOutline(m_annotationOutline);
  if (out->isEmpty()) setDefaultOutline(out);
}

void DBView::getProjOutline(ObjectType type, Outline* out) {
  DBG_ASSERT_MSG(type != 0, "an outline of no type");
  if (!isClean()) dbgWarn(__LINE__, __FILE__, "Attempt to get outline of a dirty view");
  lazyInsureOutlineComputed();
  out->makeEmpty();
  if (!m_modelOutline.isEmpty() && (type == OT_All || type == OT_Model)) {
    Outline model = m_modelOutline;
    projectOutlineInView(&model);
    Viewer* viewer = getViewer();
    DBG_ASSERT_MSG(viewer, "the outline of a view without its camera");
    bool perspective = viewer->getProjectionMethodType() == PMT_Perspective;
    // The plane's normal in projection coordinates says which end of the box it cuts: a
    // normal along +axis keeps what lies above the plane's coordinate, so it raises the
    // minimum. (The projection's z points towards the viewer, against the camera's
    // forward axis, and a flipped camera turns its right axis round.)
    Vec3 horz, vert, viewDir;
    {
      double h[3], v[3], p[3];
      getViewFrameInfo(nullptr, nullptr, p, h, v);
      horz = vecFromArray(h);
      vert = vecFromArray(v);
      viewDir = vecFromArray(p);
    }
    for (int axis = 0; axis < 3; ++axis) {
      // In perspective the side planes pass through the eye: they do not bound the box.
      if (perspective && axis < 2) continue;
      for (int side = 0; side < 2; ++side) {
        Vec3 point, normal;
        if (!viewer->getClipPlane(axis, side, &point, &normal)) continue;
        double pm[3] = {point.x, point.y, point.z}, pp[3];
        projectPointInView(pm, pp);
        Vec3 projNormal{vecDot(normal, horz), vecDot(normal, vert), vecDot(normal, viewDir)};
        double comp[3] = {projNormal.x, projNormal.y, projNormal.z};
        int along = 0;
        for (int i = 1; i < 3; ++i)
          if (std::fabs(comp[i]) > std::fabs(comp[along])) along = i;
        if (std::fabs(comp[along]) < 1e-12) continue;
        double c = pp[along];
        if (comp[along] > 0) {
          if (c > model.minAt(along)) model.setMin(along, c);
        } else if (c < model.maxAt(along)) {
          model.setMax(along, c);
        }
        // A plane beyond the whole box leaves nothing: never an inverted box.
        if (model.minAt(along) > model.maxAt(along)) model.setMax(along, model.minAt(along));
      }
    }
    out->addOutline(model);
  }
  if (!m_annotationOutline.isEmpty() && (type == OT_All || type == OT_Annotation)) {
    Outline annotation = m_annotationOutline;
    annotation.transform(m_modelToProjTrf);
    out->addOutline(annotation);
  }
  if (out->isEmpty()) {
    setDefaultOutline(out);
    out->transform(m_modelToProjTrf);
  }
}

void DBView::projectPointInView(const double* modelPoint, double* projPoint) const {
  Viewer* viewer = getViewer();
  DBG_ASSERT_MSG(viewer, "projecting in a view without its camera");
  ProjectionMethodType method = viewer->getProjectionMethodType();
  Vec3 p = vecFromArray(modelPoint);
  if (method == PMT_Parallel) {
    vecToArray(m_modelToProjTrf.transformPoint(p), projPoint);
    return;
  }
  DBG_ASSERT_MSG(method == PMT_Perspective, "an unknown projection method");
  Trf frame(m_horzDir, m_vertDir, m_viewDir, m_origin);
  Vec3 q = frame.inverse().transformPoint(p);
  double d = viewer->getProjDist();
  // Points at the eye's depth have no image; they go to the projection plane's centre.
  double z = std::fabs(q.z) < 1e-12 ? -1e-12 : q.z;
  Vec3 r{-d * q.x / z, -d * q.y / z, -d - d * d / z};
  vecToArray(vecScale(r, m_scale), projPoint);
}

void DBView::projectOutlineInView(Outline* outline) const {
  Viewer* viewer = getViewer();
  DBG_ASSERT_MSG(viewer, "projecting in a view without its camera");
  ProjectionMethodType method = viewer->getProjectionMethodType();
  if (method == PMT_Parallel) {
    outline->transform(m_modelToProjTrf);
    return;
  }
  DBG_ASSERT_MSG(method == PMT_Perspective, "an unknown projection method");
  if (outline->isEmpty()) return;
  Outline out;
  for (int c = 0; c < 8; ++c) {
    double corner[3] = {(c & 1) ? outline->maxAt(0) : outline->minAt(0),
                        (c & 2) ? outline->maxAt(1) : outline->minAt(1),
                        (c & 4) ? outline->maxAt(2) : outline->minAt(2)};
    double p[3];
    projectPointInView(corner, p);
    out.addPoint(vecFromArray(p));
  }
  *outline = out;
}

// -------------------------------------------------------------------------------------------
// Picking

namespace {
// Whether the point lies outside one of the planes (point, normal pairs) the pick line runs
// along, by more than the tolerance.
bool isPointClippedByPlanes(const Arr<Vec3>& planes, const Vec3& point, const Vec3& direction,
                            double tolerance) {
  DBG_ASSERT_MSG(planes.size() % 2 == 0, "clip planes come in pairs of point and normal");
  for (int i = 0; i + 1 < planes.size(); i += 2) {
    const Vec3& n = planes[i + 1];
    if (std::fabs(vecDot(n, direction)) >= 1e-9) continue;
    if (vecDot(vecSub(point, planes[i]), n) < -tolerance) return true;
  }
  return false;
}
} // namespace

bool DBView::isPointClippedByView(const Vec3& point, const Vec3& direction,
                                  double tolerance) const {
  // Every point pick asks: the planes' buffer is kept from call to call (a call made while
  // one runs finds it taken and makes its own).
  thread_local Arr<Vec3> kept;
  Arr<Vec3> planes = std::move(kept);
  planes.reserve(12);
  getClipPlanes(&planes);
  bool clipped = isPointClippedByPlanes(planes, point, direction, tolerance);
  kept = std::move(planes);
  return clipped;
}

bool DBView::doObjectsAppearSolid() const {
  DBG_ASSERT_MSG(m_pViewDisplayMgr, "a view without its display settings");
  return m_pViewDisplayMgr->getPolygonMode() == PolygonMode::kFill &&
         !m_pViewDisplayMgr->getUseGDI();
}

namespace {
// Restores the picker's mode flags on every exit, and ends the loan of the view's excluded
// categories: the picker never holds them past the pick.
class PickerFlagsScope {
public:
  explicit PickerFlagsScope(Picker& picker) : m_picker(picker), m_flags(picker.getFlags()) {}
  ~PickerFlagsScope() {
    m_picker.setFlags(m_flags);
    m_picker.lendExcludedCategories(nullptr);
  }
  PickerFlagsScope(const PickerFlagsScope&) = delete;
  PickerFlagsScope& operator=(const PickerFlagsScope&) = delete;

private:
  Picker& m_picker;
  uint32_t m_flags;
};

Pick* makePick(const GPick& hit) {
  if (hit.m_tags.isEmpty()) return new Pick(hit.m_elementId);
  Arr<int> path;
  path.reserve(1 + hit.m_tags.size());
  path.append(hit.m_elementId.asInt());
  for (int t : hit.m_tags) path.append(t);
  return new Pick(path);
}

bool isModelCategory(const ADocument* doc, ElementId category) {
  if (!doc || !category.isValid()) return false;
  const CategoryTableInterface* table = doc->getStyleSettings().getCategoryTable();
  const Category* cat = table ? table->getCategory(category) : nullptr;
  return cat && cat->getCategoryType() == CT_Model;
}

void collectFaces(const GNode* node, Arr<const PlanarFace*>& faces) {
  if (!node) return;
  if (auto* face = dynamic_cast<const PlanarFace*>(node)) faces.append(face);
  if (auto* group = dynamic_cast<const GGroup*>(node))
    for (int i = 0; i < group->getNodeCount(); ++i) collectFaces(group->getNode(i), faces);
}
} // namespace

void DBView::pickElements(Picker* picker, const PickFilter* filter, OwnerArr<Pick>* picks,
                          Arr<GPick>* rawHits) {
  PickerFlagsScope flags(*picker);
  bool pointPick = !picker->isAreaPick();
  bool pointClipped = pointPick && isPointClippedByView(picker->getPoint(), picker->getDirection(),
                                                        picker->getTolerance());
  DBG_ASSERT_MSG(m_pADoc, "picking in a view without its document");
  cleanDBView();
  // Lent, not copied: a copy would allocate a node per excluded category on every pick.
  picker->lendExcludedCategories(&m_pExcludedCategoriesWrapper->getSet());
  uint32_t mode = picker->getFlags();
  DBG_ASSERT_MSG(!(mode & PickFlags::kWithPoint) || mode == PickFlags::kWithPoint,
                 "picks that carry their point come alone");
  DBG_ASSERT_MSG(!((mode & PickFlags::kWholeElements) && (mode & PickFlags::kEdges)),
                 "whole-element picks and edge picks do not mix");
  if (mode & (PickFlags::kWholeElements | PickFlags::kWithPoint))
    picker->setFlags(mode | PickFlags::kEdges);
  // Without the caller's array the hits go into a buffer kept from pick to pick, taken
  // out while this pick runs (as the candidates' buffer below).
  Arr<GPick> localHits;
  if (!rawHits) {
    localHits = std::move(m_pickHits);
    localHits.clear();
    rawHits = &localHits;
  }
  // The picks made here stand at the end of the caller's array, one per raw hit made here.
  int firstHit = rawHits->size();
  int firstPick = picks->size();
  // The candidates' buffer of the last pick is reused; a pick made from inside this one
  // (an element's callback) finds none there and makes its own.
  std::vector<ElementId> candidates = std::move(m_pickCandidates);
  candidates.clear();
  pickCandidates(*picker, candidates);
  const uint64_t indexChanges = m_pickIndexChanges;
  addPicksOfCandidates(candidates, picker, filter, pointClipped, picks, rawHits);
  // Hits hidden behind the front face along the ray go, with their picks. The candidates
  // hold every record whose box the line meets (their boxes were grown by the tolerance)
  // as long as no record changed while the hits were made; else the face is looked for
  // afresh.
  if (rawHits->size() > firstHit && pointPick && doObjectsAppearSolid() &&
      !DebugModeTable::isSet(debugMode::kPickBehindFrontFace)) {
    bool current = indexChanges == m_pickIndexChanges && m_pickIndexStale.empty() &&
                   picker->getTolerance() >= 0;
    cullHitsBehindFrontFace(*picker, picks, rawHits, firstHit, firstPick,
                            current ? &candidates : nullptr);
  }
  if (candidates.capacity() <= 4096) m_pickCandidates = std::move(candidates);
  if (rawHits == &localHits && localHits.vec().capacity() <= 256) {
    localHits.clear();
    m_pickHits = std::move(localHits);
  }
}

void DBView::updatePickIndex() {
  if (!m_pPickIndex) {
    std::vector<std::pair<ElementId, ViewPickIndex::Box>> boxed;
    boxed.reserve(getDrawnElems().size());
    std::vector<ElementId> unboxed;
    for (const ViewElemRec& rec : getDrawnElems()) {
      GRep* g = rec.getSpecGRep() ? rec.getSpecGRep() : m_pADoc->getGRep(rec.getId());
      if (!g) continue;
      if (g->hasBBox())
        boxed.emplace_back(rec.getId(), ViewPickIndex::boxOf(g->getBBox()));
      else
        unboxed.push_back(rec.getId());
    }
    m_pPickIndex.reset(new ViewPickIndex(std::move(boxed), std::move(unboxed)));
    m_pickIndexStale.clear();
    return;
  }
  // The records that changed since the index last saw them, each as it stands now.
  for (ElementId id : m_pickIndexStale) {
    const ViewElemRec* rec = findDrawnRecord(id);
    GRep* g = !rec ? nullptr : rec->getSpecGRep() ? rec->getSpecGRep() : m_pADoc->getGRep(id);
    if (!g)
      m_pPickIndex->remove(id);
    else if (g->hasBBox())
      m_pPickIndex->update(id, ViewPickIndex::boxOf(g->getBBox()));
    else
      m_pPickIndex->updateUnboxed(id);
  }
  m_pickIndexStale.clear();
  m_pPickIndex->compactIfWorthIt();
}

void DBView::notePickIndexStale(ElementId id) {
  ++m_pickIndexChanges;
  if (!m_pPickIndex) return;
  m_pickIndexStale.push_back(id);
  // A view changed again and again but never picked: past a quarter of its records, the
  // next pick builds the index afresh for less.
  if (m_pickIndexStale.size() > 1024 + static_cast<size_t>(getDrawnElems().size()) / 4)
    dropPickIndex();
}

void DBView::dropPickIndex() {
  ++m_pickIndexChanges;
  m_pPickIndex.reset();
  m_pickIndexStale.clear();
}

void DBView::pickCandidates(const Picker& picker, std::vector<ElementId>& candidates) {
  // Only the records whose boxes the pick meets can give hits; they are taken in
  // ascending id order, as a walk of the whole set would take them.
  updatePickIndex();
  if (!picker.isAreaPick())
    m_pPickIndex->queryLine(picker.getPoint(), picker.getDirection(), picker.getTolerance(),
                            candidates);
  else
    m_pPickIndex->queryBox(picker.getAreaBox(), candidates);
}

void DBView::addPicksOfCandidates(const std::vector<ElementId>& candidates, Picker* picker,
                                  const PickFilter* filter, bool pointClipped,
                                  OwnerArr<Pick>* picks, Arr<GPick>* rawHits) {
  Viewer* viewer = getViewer();
  DBG_ASSERT_MSG(viewer, "picking in a view without its camera");
  bool perspective = viewer->getProjectionMethodType() == PMT_Perspective;
  bool showSecret = viewCanvasLink().showSecretNodes(m_pADoc);
  // The first candidates' records are sought before any is used: in a large view each
  // look-up is a chain of cache misses, and so the chains run side by side.
  for (size_t i = 0; i < candidates.size() && i < 8; ++i) {
    __builtin_prefetch(findDrawnRecord(candidates[i]));
    if (const ElemRec* er = m_pADoc->getElemRec(candidates[i])) {
      __builtin_prefetch(er->getGRep());
      __builtin_prefetch(er->getElement());
    }
  }
  for (ElementId candidate : candidates) {
    const ViewElemRec* found = findDrawnRecord(candidate);
    if (!found) continue;
    const ViewElemRec& rec = *found;
    GRep* g = rec.getSpecGRep() ? rec.getSpecGRep() : m_pADoc->getGRep(rec.getId());
    if (!g) continue;
    Element* element = getOtherElement(rec.getId());
    if (!element) continue;
    if (pointClipped && isModelCategory(m_pADoc, element->getCategoryId())) continue;
    if (perspective && !dynamic_cast<InViewClipBox*>(element)) continue;
    if (filter && !filter->allowElement(element)) continue;
    picker->setPerElementFlag(false);
    int before = rawHits->size();
    g->pick(*picker, picker->getTarget() != 1, showSecret, *rawHits);
    for (int i = before; i < rawHits->size();) {
      GPick& hit = (*rawHits)[i];
      if (!hit.m_elementId.isValid()) hit.m_elementId = rec.getId();
      Owner<Pick> pick(makePick(hit));
      if (picker->getFlags() & PickFlags::kWholeElements) {
        if (pick->isWholeElement()) {
          Owner<Pick> whole(element->createWholeElementPick());
          if (!whole) {
            rawHits->removeAt(i);
            continue;
          }
          pick = std::move(whole);
          hit.m_priority = false;
          hit.m_wholeElement = true;
        } else {
          hit.m_priority = element->isPriorityReference(*pick);
        }
      } else {
        hit.m_priority = element->isPriorityReference(*pick);
      }
      if (filter && !hit.m_onControl &&
          !filter->allowPick(m_pADoc, *pick, picker->getPickedPoint(), picker->getFilterValue())) {
        rawHits->removeAt(i);
        continue;
      }
      picks->append(std::move(pick));
      ++i;
    }
  }
}

void DBView::cullHitsBehindFrontFace(const Picker& picker, OwnerArr<Pick>* picks,
                                     Arr<GPick>* rawHits, int firstHit, int firstPick,
                                     const std::vector<ElementId>* lineCandidates) const {
  DBG_ASSERT_MSG(picks->size() - firstPick == rawHits->size() - firstHit, "one pick per raw hit");
  double front = 0;
  Face* face = findFrontFace(picker.getPoint(), picker.getDirection(), &front, lineCandidates);
  auto* planar = dynamic_cast<PlanarFace*>(face);
  if (!planar) return;
  for (int i = rawHits->size() - 1; i >= firstHit; --i) {
    const GPick& hit = (*rawHits)[i];
    if (hit.m_param >= front - 1e-9) continue;
    if (hit.m_objectType == OT_Annotation) continue;
    double t = 0;
    if (!planar->intersectLine(hit.m_point, picker.getDirection(), &t) || t < 1e-9) continue;
    Vec3 at = vecAdd(hit.m_point, vecScale(picker.getDirection(), t));
    if (!planar->contains(at, 1e-9)) continue;
    rawHits->removeAt(i);
    picks->removeAt(firstPick + (i - firstHit));
  }
}

Face* DBView::findFrontFace(const Vec3& point, const Vec3& direction, double* param,
                            const std::vector<ElementId>* lineCandidates) const {
  Face* best = nullptr;
  double bestT = 0;
  Arr<const PlanarFace*> faces; // one buffer for every record's faces
  auto look = [&](const ViewElemRec& rec) {
    GRep* g =
        rec.getSpecGRep() ? rec.getSpecGRep() : (m_pADoc ? m_pADoc->getGRep(rec.getId()) : nullptr);
    if (!g || g->getObjectType() == OT_Annotation || !g->hasBBox() || !g->getGeometry()) return;
    if (!lineIntersectBox(point, direction, g->getBBox())) return;
    faces.clear();
    collectFaces(g->getGeometry(), faces);
    for (const PlanarFace* face : faces) {
      double t = 0;
      if (!face->intersectLine(point, direction, &t)) continue;
      if (!face->contains(vecAdd(point, vecScale(direction, t)), face->getTolerance())) continue;
      if (!best || t > bestT) {
        best = const_cast<PlanarFace*>(face);
        bestT = t;
      }
    }
  };
  if (lineCandidates) {
    // The caller's candidates along this line, ascending: a superset of the records whose
    // boxes the line meets, which the box test above narrows.
    for (ElementId id : *lineCandidates)
      if (const ViewElemRec* rec = findDrawnRecord(id)) look(*rec);
  } else if (m_pPickIndex && m_pickIndexStale.empty()) {
    // The index is current: only the records whose boxes the line meets, in the ascending
    // order of a walk (the first of equally near faces wins either way).
    std::vector<ElementId> ids;
    m_pPickIndex->queryLine(point, direction, 0.0, ids);
    for (ElementId id : ids)
      if (const ViewElemRec* rec = findDrawnRecord(id)) look(*rec);
  } else {
    for (const ViewElemRec& rec : getDrawnElems()) look(rec);
  }
  if (best && param) *param = bestT;
  return best;
}

// -------------------------------------------------------------------------------------------
// Hidden points

namespace {
void rayHitsFrontFace(const DBView* view, const GNode* node, const Vec3& origin,
                      const Vec3& direction, ViewType viewType, const Vec3* looking, bool* hidden) {
  if (*hidden || !node) return;
  // An instance is searched in its symbol's own frame.
  if (auto* instance = dynamic_cast<const GInstance*>(node)) {
    const GRep* symbol = instance->getSymbolGRep(view);
    if (!symbol) return;
    Trf back = instance->getTrf().inverse();
    Vec3 lookingBack = looking ? back.transformVector(*looking) : Vec3{};
    rayHitsFrontFace(view, symbol, back.transformPoint(origin), back.transformVector(direction),
                     viewType, looking ? &lookingBack : nullptr, hidden);
    return;
  }
  if (auto* filter = dynamic_cast<const GFilter*>(node)) {
    if (!filter->isGoodView(viewType, looking)) return;
  }
  auto* group = dynamic_cast<const GGroup*>(node);
  if (!group) return;
  for (int i = 0; i < group->getNodeCount() && !*hidden; ++i) {
    const GNode* child = group->getNode(i);
    if (auto* face = dynamic_cast<const PlanarFace*>(child)) {
      if (!face->isOpaque()) continue;
      double t = 0;
      if (face->intersectLine(origin, direction, &t) && t >= 0 &&
          face->contains(vecAdd(origin, vecScale(direction, t)), 1.0 / 192.0))
        *hidden = true;
    } else {
      rayHitsFrontFace(view, child, origin, direction, viewType, looking, hidden);
    }
  }
}
} // namespace

bool DBView::isPointHidden(const double* point) {
  Vec3 p = vecFromArray(point);
  Arr<Vec3> planes;
  getClipPlanes(&planes);
  DBG_ASSERT_MSG(planes.size() % 2 == 0, "clip planes come in pairs of point and normal");
  for (int i = 0; i + 1 < planes.size(); i += 2)
    if (vecDot(vecSub(p, planes[i]), planes[i + 1]) < -1e-9) return true;
  if (!doObjectsAppearSolid()) return false;
  double v[3];
  getViewFrameInfo(nullptr, nullptr, v, nullptr, nullptr);
  Vec3 dir = vecFromArray(v);
  Vec3 looking = vecScale(dir, -1.0);
  bool hidden = false;
  for (const ViewElemRec& rec : getDrawnElems()) {
    if (hidden) break;
    GRep* g =
        rec.getSpecGRep() ? rec.getSpecGRep() : (m_pADoc ? m_pADoc->getGRep(rec.getId()) : nullptr);
    if (!g || g->getObjectType() == OT_Annotation) continue;
    if (g->hasBBox() && !rayIntersectBox(p, dir, g->getBBox(), 0.0)) continue;
    rayHitsFrontFace(this, g, p, dir, getViewType(), &looking, &hidden);
    if (!hidden && g->getGeometry())
      rayHitsFrontFace(this, g->getGeometry(), p, dir, getViewType(), &looking, &hidden);
  }
  return hidden;
}

int isPointHiddenExported(DBView* view, const double* point) {
  return view && view->isPointHidden(point) ? 1 : 0;
}
