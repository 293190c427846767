// Resolving references to generated geometry: walking from an element's geometry table,
// base graphics or a view's graphics (and through instances into their symbols) to the
// node a reference names, and making a segment or an arc of it in a plane.

#include "regen/GeomResolution.h"

#include "kelgar/Edge.h"
#include "kelgar/Face.h"
#include "kelgar/PlanarFace.h"
#include "kelgar/Plane.h"
#include "model/BuildingModules.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/JournalGates.h"
#include "tarnel/Debug.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/Trf.h"
#include "vospin/GCurve.h"
#include "vospin/GEdge.h"
#include "vospin/GInstance.h"
#include "vospin/GNode.h"
#include "vospin/GRep.h"
#include "vospin/Pick.h"

#include <algorithm>
#include <cmath>

namespace {

// One tolerance serves for lengths and for the products of direction vectors, where it bounds the
// sine or cosine of an angle.
constexpr double kTolerance = 1e-9;

// Null until the views install a lookup; a search for a view's own graphics then finds nothing and
// findGeomNode goes on to the geometry table.
ViewGraphicsLookup s_viewGraphics = nullptr;

// Opposite directions count as parallel: (0,0,1) and (0,0,-2) have a zero cross product. A vector
// without length is parallel to nothing.
bool parallel(const Vec3& a, const Vec3& b) {
  Vec3 ua, ub;
  if (!vecUnit(a, ua) || !vecUnit(b, ub)) return false;
  return vecLength(vecCross(ua, ub)) <= kTolerance;
}

/// The element's base graphics searched for the tag: its nodes, then its geometry node.
GNode* searchBaseGraphics(const ControlledConstDocAccess& access, const Element* element, int tag,
                          Trf* trf) {
  if (!element || !element->id().isValid()) return nullptr;
  const GRep* grep = element->getGRep();
  if (!grep) return nullptr;
  if (GNode* node = getGNodeFromGGroupAndTag(access, grep, tag, trf)) return node;
  GNode* geometry = grep->getGeometry();
  if (!geometry) return nullptr;
  // The group search tests only the nodes inside a group, so the geometry node's own tag has to be
  // compared here.
  if (geometry->getTag() == tag) return geometry;
  // A geometry node that is no group casts to null, which the search answers with null.
  return getGNodeFromGGroupAndTag(access, dynamic_cast<GGroup*>(geometry), tag, trf);
}

/// The element's table first, then its base graphics.
GNode* tableThenGraphics(const ControlledConstDocAccess& access, const Element* element, int tag,
                         Trf* trf) {
  if (GNode* node = element->getGeometryFromId(tag)) return node;
  return searchBaseGraphics(access, element, tag, trf);
}

// The direction is copied on its own because a segment of zero length, such as one made from an
// end point, cannot give it back from its ends.
void copyLine(GLine* to, const GLine& from) {
  to->setEnds(from.getStart(), from.getEnd());
  to->setDirection(from.getDirection());
}

void copyArc(GArc* to, const GArc& from) {
  *to = GArc(from.getCenter(), from.getXAxis(), from.getYAxis(), from.getRadius(),
             from.getStartAngle(), from.getEndAngle());
}

// False only while a journal older than 1.025 is played; an edge is then examined as it stands,
// without conversion to a curve.
bool edgesConvert() { return !JournalGates::filePlayingIsOlderThan(AString("1.025")); }

/// The segment where the plane cuts a flat face standing upright on it.
Err segmentFromFace(const Face& face, const Plane& plane, GLine* line) {
  auto* facePlane = dynamic_cast<const Plane*>(face.getSurface());
  if (!facePlane) return ErrNotSupported;
  // Upright means that the normals are perpendicular: a plane with normal (0,0,1) accepts a face
  // with normal (1,0,0), dot product 0, and refuses one with normal (0,0,1), dot product 1.
  if (std::fabs(vecDot(plane.getNormal(), facePlane->getNormal())) > kTolerance) return ErrFailure;
  Vec3 origin, direction;
  if (!intersectPlanes(plane, *facePlane, &origin, &direction)) return ErrFailure;
  // The range starts inverted so that the first point taken sets both bounds.
  double lo = 1e30, hi = -1e30;
  // Points are projected onto the intersection line, so they need not lie in the plane. With
  // origin (0,0,0) and direction (1,0,0), the points (2,0,3) and (5,0,0) give the range 2 to 5.
  // The segment therefore spans the face's full extent along the line, not just its width at the
  // plane's height.
  auto take = [&](const Vec3& p) {
    double t = vecDot(vecSub(p, origin), direction);
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  };
  bool found = false;
  for (const GEdge* edge : face.getEdges()) {
    Arr<GPoint> pts = edge->getPointsOnSide(edge->sideOfFace(&face));
    // Starting at 1 leaves out an edge's first point, which in a closed loop is supplied as the
    // last point of the neighbouring edge.
    for (int i = 1; i < pts.size(); ++i) {
      take(pts[i]);
      found = true;
    }
  }
  // The envelope is only a substitute for a face whose edges gave no point.
  if (!found && facePlane->isEnvelopeSet()) {
    for (int c = 0; c < 4; ++c) {
      double u = 0, v = 0;
      // The envelope was just found to be set, so a corner that cannot be read is a broken
      // invariant and not a failure to report.
      if (!facePlane->getEnvelopeCorner(c, &u, &v))
        dbgCrash(__LINE__, __FILE__, "Envelope is not set.\n");
      take(facePlane->evaluate(u, v));
      found = true;
    }
  }
  // With neither edges nor envelope the extent is unknown; a stretch from parameter 0 to 1 still
  // carries the right position and direction in place of the inverted bounds.
  if (!found) {
    lo = 0.0;
    hi = 1.0;
  }
  line->setEnds(vecAdd(origin, vecScale(direction, lo)), vecAdd(origin, vecScale(direction, hi)));
  line->setDirection(direction);
  return ErrSuccess;
}

} // namespace

void setViewGraphicsLookup(ViewGraphicsLookup lookup) { s_viewGraphics = lookup; }

GNode* getGNodeFromGGroupAndTag(const ControlledConstDocAccess& access, const GGroup* group,
                                int tag, Trf* trf) {
  if (!group) return nullptr;
  for (int i = 0; i < group->getNodeCount(); ++i) {
    GNode* node = group->getNode(i);
    if (!node) continue;
    // The tag is compared before the node's kind, so a tagged group or instance can itself be the
    // answer. Following intermediate tags depends on this.
    if (node->getTag() == tag) return node;
    if (auto* instance = dynamic_cast<GInstance*>(node)) {
      // Past an instance only its symbol is searched.
      const Element* symbol = access.getElement(instance->getSymbolId());
      if (!symbol) return nullptr;
      // The inner transform is composed after those gathered so far, so nested instances build up
      // one transform from the innermost symbol's coordinates outwards.
      if (trf) *trf = trf->compose(instance->getTrf());
      return tableThenGraphics(access, symbol, tag, trf);
    }
    if (node->getTag() != -1) continue; // tagged groups other than the match are not entered
    if (auto* sub = dynamic_cast<GGroup*>(node))
      if (GNode* found = getGNodeFromGGroupAndTag(access, sub, tag, trf)) return found;
  }
  return nullptr;
}

AObject* getAObjectFromGeomRef(const Element* element, const GeomRef& ref, Trf* trf) {
  DBG_ASSERT_MSG(element && ref.getElementId() == element->id(),
                 "the reference is resolved in its own element");
  // The search composes onto whatever the transform holds, so it must start from the identity.
  if (trf) *trf = Trf();
  return tableThenGraphics(ControlledConstDocAccess(element->getControlledDocAccess()), element,
                           ref.getGeomTag(), trf);
}

AObject* getAObjectFromPick(const Element* element, const Pick& pick) {
  GeomRef ref;
  element->convertPickToGeomRef(pick, &ref);
  // A pick that the element could not convert, or that names another element, stops here; the
  // lookup below asserts that the reference is the element's own.
  if (ref.getElementId() != element->id()) return nullptr;
  return getAObjectFromGeomRef(element, ref);
}

GNode* findGeomNodeInGraphics(const Element* element, int tag, const Arr<int>& intermediateTags,
                              ElementId viewId) {
  if (!element->id().isValid()) return nullptr;
  ControlledConstDocAccess access(element->getControlledDocAccess());
  // Only this route also looks into the geometry node of the base graphics; the route below
  // searches the nodes of the root group.
  if (!viewId.isValid() && intermediateTags.isEmpty())
    return searchBaseGraphics(access, element, tag, nullptr);
  const GGroup* root = nullptr;
  if (viewId.isValid()) {
    const Element* view = access.getElement(viewId);
    root = view && s_viewGraphics ? s_viewGraphics(view, element->id()) : nullptr;
  } else {
    root = element->getGRep();
  }
  if (!root) return nullptr;
  // Each tag is looked up inside the group found for the one before. For intermediate tags 4, 7
  // and tag 12, group 4 is found in the root, group 7 in group 4, and node 12 in group 7.
  for (int t : intermediateTags) {
    root = dynamic_cast<GGroup*>(getGNodeFromGGroupAndTag(access, root, t));
    if (!root) return nullptr;
  }
  return getGNodeFromGGroupAndTag(access, root, tag);
}

GNode* findGeomNode(const Element* element, int tag, const Arr<int>& intermediateTags,
                    ElementId viewId) {
  if (viewId.isValid())
    if (GNode* node = findGeomNodeInGraphics(element, tag, intermediateTags, viewId)) return node;
  if (GNode* node = element->getGeometryFromId(tag)) return node;
  return findGeomNodeInGraphics(element, tag, intermediateTags, ElementId());
}

Err segmentFromGeomNode(const GNode* node, GeomRef::Point point, const Plane& plane, GLine* line) {
  // After a conversion `node` points into this object, so it has to live until the segment has
  // been filled.
  Owner<GCurve> converted; // deleted on the way out
  if (auto* edge = dynamic_cast<const Edge*>(node); edge && edgesConvert()) {
    converted = edge->convertToCrv(nullptr);
    // Flipping makes parameter 0 the start of the edge as it is directed, so that StartPoint and
    // EndPoint pick the proper ends.
    if (converted && edge->isReversed()) converted->flip();
    node = converted.get();
  }
  // Catches both a null node passed in and an edge that gave no curve.
  if (!node) return ErrFailure;
  if (auto* curve = dynamic_cast<const GCurve*>(node)) {
    if (point == GeomRef::NoPoint) {
      auto* referenced = dynamic_cast<const GLine*>(curve);
      if (!referenced) return ErrNotSupported;
      // Only the ends are projected: in the plane z = 0 the line from (0,0,5) to (3,0,9) becomes
      // (0,0,0) to (3,0,0).
      line->setEnds(plane.projectPoint(referenced->getStart()),
                    plane.projectPoint(referenced->getEnd()));
      // Seen end-on the segment has no length: it keeps the referenced line's direction.
      if (line->length() <= kTolerance) line->setDirection(referenced->getDirection());
      return ErrSuccess;
    }
    DBG_ASSERT_MSG(point == GeomRef::StartPoint || point == GeomRef::EndPoint,
                   "a segment has only a start and an end point");
    Vec3 p, derivative, normal, direction;
    curve->evaluateNormalised(point == GeomRef::StartPoint ? 0.0 : 1.0, &p, &derivative);
    plane.getVecs(nullptr, nullptr, &normal, nullptr);
    Vec3 foot = plane.projectPoint(p);
    // A point is a segment of zero length whose direction lies in the plane, across the curve.
    // With normal (0,0,1) and derivative (2,0,0) the cross product (0,2,0) gives (0,1,0). A curve
    // running along the normal has no such direction and gets the zero vector.
    line->setEnds(foot, foot);
    line->setDirection(vecUnit(vecCross(normal, derivative), direction) ? direction
                                                                        : Vec3{0, 0, 0});
    return ErrSuccess;
  }
  if (auto* face = dynamic_cast<const Face*>(node)) return segmentFromFace(*face, plane, line);
  return ErrFailure;
}

Err arcFromElementTag(const Element* element, int tag, const Arr<int>& intermediateTags,
                      GeomRef::Point point, const Plane& plane, ElementId viewId, GArc* arc) {
  // The unused line argument is null, which tells the element that an arc is wanted.
  if (element->getEffectiveSegInPlane(GeomRef(element->id(), tag, point), &plane, viewId, nullptr,
                                      arc, nullptr) == ErrSuccess)
    return ErrSuccess;
  const GNode* node = findGeomNode(element, tag, intermediateTags, viewId);
  Owner<GCurve> converted;
  if (auto* edge = dynamic_cast<const Edge*>(node); edge && edgesConvert()) {
    converted = edge->convertToCrv(nullptr);
    node = converted.get();
  }
  if (auto* curve = dynamic_cast<const GCurve*>(node)) {
    auto* found = dynamic_cast<const GArc*>(curve);
    if (point != GeomRef::NoPoint || !found) return ErrNotSupported;
    // A tilted arc would project to an ellipse, which an arc cannot hold.
    if (!parallel(found->getNormal(), plane.getNormal())) return ErrNotSupported;
    copyArc(arc, *found);
    // As the planes are parallel, moving the centre is enough; radius, axes and angles stay as
    // they are.
    arc->setCenter(plane.projectPoint(found->getCenter()));
    return ErrSuccess;
  }
  if (auto* face = dynamic_cast<const Face*>(node)) {
    auto* cylinder = dynamic_cast<const CylSurf*>(face->getSurface());
    if (!cylinder) return ErrNotSupported;
    if (!parallel(cylinder->getAxis(), plane.getNormal())) return ErrFailure;
    OwnerArr<GCurve> curves;
    // A plane across the axis cuts a cylinder in one circle, so another number of curves is a
    // failure.
    if (!intersectSurfaces(*cylinder, plane, &curves) || curves.size() != 1) return ErrFailure;
    auto* circle = dynamic_cast<GArc*>(curves[0]);
    if (!circle) return ErrFailure;
    // Corners 0 and 1 of the envelope give the angular range of the face; without them the full
    // circle stands.
    double u0 = 0, u1 = 0, v = 0;
    if (cylinder->getEnvelopeCorner(0, &u0, &v) && cylinder->getEnvelopeCorner(1, &u1, &v))
      circle->boundCurve(u0, u1);
    // `curves` owns the circle and deletes it on return, so its values are copied out.
    copyArc(arc, *circle);
    return ErrSuccess;
  }
  return ErrFailure;
}

Err segmentFromElementTag(const Element* element, int tag, const Arr<int>& intermediateTags,
                          GeomRef::Point point, const Plane& plane, ElementId viewId, GLine* line) {
  if (element->getEffectiveSegInPlane(GeomRef(element->id(), tag, point), &plane, viewId, line,
                                      nullptr, nullptr) == ErrSuccess)
    return ErrSuccess;
  const GNode* model = findGeomNode(element, tag, intermediateTags, ElementId());
  Err result = segmentFromGeomNode(model, point, plane, line);
  if (viewId.isValid()) {
    const GNode* inView = findGeomNode(element, tag, intermediateTags, viewId);
    // The search with a view falls back to the model's node, so the same pointer means that the
    // view has none of its own.
    if (inView && inView != model) {
      GLine seen;
      // A view may shorten the model's segment but not move it. For a model line from (0,0,0) to
      // (10,0,0), a view line from (2,0,0) to (8,0,0) replaces it, while one at y = 1 is ignored.
      // `line` is compared only when the model's result succeeded, since otherwise it may not be
      // filled.
      if (segmentFromGeomNode(inView, point, plane, &seen) == ErrSuccess &&
          (result != ErrSuccess || segmentsOnSameLine(*line, seen))) {
        copyLine(line, seen);
        return ErrSuccess;
      }
    }
  }
  return result;
}

bool segmentsOnSameLine(const GLine& a, const GLine& b) {
  Vec3 da = a.getDirection(), db = b.getDirection();
  if (!parallel(da, db)) return false;
  Vec3 offset = vecSub(b.getStart(), a.getStart());
  // Coinciding starts leave an offset without direction, which the parallel test would refuse, so
  // they are accepted first.
  return vecIsZero(offset, kTolerance) || parallel(offset, da);
}

Err resolveGeomRefInPlane(const GeomRef& ref, const Plane& plane,
                          const ControlledConstDocAccess& access, ElementId viewId, GLine* line,
                          GArc* arc) {
  DBG_ASSERT_MSG((line != nullptr) != (arc != nullptr), "a segment is either a line or an arc");
  const Element* element = access.getElement(ref.getElementId());
  if (!element) return ErrFailure;
  const Arr<int>& tags = ref.getIntermediateTags();
  // Without a symbol or nested path the plane is already in the element's coordinates and needs no
  // transform.
  if (!ref.getInSymbol() && tags.isEmpty()) {
    return line ? segmentFromElementTag(element, ref.getGeomTag(), tags, ref.getPoint(), plane,
                                        viewId, line)
                : arcFromElementTag(element, ref.getGeomTag(), tags, ref.getPoint(), plane, viewId,
                                    arc);
  }

  // Into the symbols, gathering the transform from their coordinates into the model's.
  Trf trf;
  const Element* current = element;
  if (ref.getInSymbol()) {
    bool offered = buildingModules::getTrfFromElement(element, &trf);
    DBG_ASSERT_MSG(offered, "an element in a symbol gives its transform");
    current = access.getElement(element->getSymbolId());
    if (!current) return ErrFailure;
  }
  // Counts the tags up to and including the last instance; groups do not advance it. For tags 3
  // (group), 8 (instance), 5 (group) it ends at 2, so the search starts in the symbol of 8 with
  // only tag 5 left.
  int consumed = 0;
  const GGroup* group = current->getGRep();
  for (int i = 0; i < tags.size(); ++i) {
    GNode* node = getGNodeFromGGroupAndTag(access, group, tags[i]);
    if (auto* instance = dynamic_cast<GInstance*>(node)) {
      const Element* symbol = access.getElement(instance->getSymbolId());
      if (!symbol) return ErrFailure;
      trf = trf.compose(instance->getTrf());
      current = symbol;
      group = symbol->getGRep();
      consumed = i + 1;
    } else if (auto* sub = dynamic_cast<GGroup*>(node)) {
      group = sub;
    } else {
      // The tags not followed stay in `rest`, and the lookup below may still find the node in the
      // geometry table, which needs no path.
      break;
    }
  }
  // A conformal transform keeps angles and circles, so the upright and parallel tests made in
  // symbol coordinates hold in the model too.
  if (!trf.isConformal()) return ErrFailure;
  Plane local;
  Vec3 x, y, n, o;
  plane.getVecs(&x, &y, &n, &o);
  local.setFrame(o, x, y);
  // The plane is taken into symbol coordinates by the inverse, and the result is brought back by
  // the forward transform.
  local.transform(trf.inverse());
  Arr<int> rest;
  for (int i = consumed; i < tags.size(); ++i) rest.append(tags[i]);

  if (arc) {
    Err err =
        arcFromElementTag(current, ref.getGeomTag(), rest, ref.getPoint(), local, viewId, arc);
    if (err == ErrSuccess) arc->transform(trf);
    return err;
  }
  // Resolving into a local segment leaves the caller's `line` untouched on failure.
  GLine local_line;
  if (segmentFromElementTag(current, ref.getGeomTag(), rest, ref.getPoint(), local, viewId,
                            &local_line) != ErrSuccess)
    return ErrFailure;
  local_line.transform(trf);
  copyLine(line, local_line);
  return ErrSuccess;
}
