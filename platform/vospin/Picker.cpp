/*
 * Finds which graphics a point ray or an area selects and appends a GPick for each hit. GRep::pick
 * tests an area against the bounding box alone; for a point it walks the node tree, carrying the
 * ray into each group's frame and the tag path along with it. Hits are turned back into the
 * graphics' own frame before they are classified, so compareGeometrically can rank their distances
 * together.
 */
#include "vospin/Picker.h"

#include "vospin/BBoxComputer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <cmath>
#include <optional>

Picker::Picker(const Vec3& point, const Vec3& direction, double tolerance)
    : m_point(point), m_tolerance(tolerance) {
  // A direction that can't be normalised falls back to +Z; the distance formula below relies on
  // unit length.
  if (!vecUnit(direction, m_direction)) m_direction = {0, 0, 1};
}

Picker::Picker(const Outline& area, const Vec3& direction, bool crossing)
    : m_area(true), m_crossing(crossing), m_areaBox(area) {
  if (!vecUnit(direction, m_direction)) m_direction = {0, 0, 1};
}

// A point pick has no area and gets a shared empty outline, so the returned reference is valid
// either way.
const Outline& Picker::getAreaBox() const {
  static const Outline none;
  return m_areaBox ? *m_areaBox : none;
}

bool PickFilter::allowElement(const Element*) const { return true; }

bool PickFilter::allowPick(const ADocument*, const Pick&, const Vec3&, int32_t) const {
  return true;
}

namespace {
// The cross product's length is the distance only for a unit `direction`: from the origin along Z,
// point (3, 4, 7) gives 5.
double distanceFromRay(const Vec3& p, const Vec3& origin, const Vec3& direction) {
  return vecLength(vecCross(vecSub(p, origin), direction));
}

// The ray of a point pick, in the frame of the nodes being walked.
struct PickRay {
  const Picker* picker; // the pick in the graphics' own frame
  Vec3 origin;
  Vec3 direction;
  double tolerance;
  // From the walked nodes' frame back to the graphics'; null for the graphics' own frame,
  // so that a pick of plain graphics builds no transform.
  const Trf* toModel;

  Vec3 toModelPoint(const Vec3& p) const { return toModel ? toModel->transformPoint(p) : p; }
};

// The hit's target kinds, hit flags and special point, judged in the graphics' frame.
void classifyHit(const GNode* node, const GBitmap* bitmap, const PickRay& ray, GPick& hit) {
  const Picker& picker = *ray.picker;
  // Reads m_point, which addHit must have set in the graphics' frame, and measures against the
  // picker's original ray rather than the local one.
  hit.m_distance = distanceFromRay(hit.m_point, picker.getPoint(), picker.getDirection());
  if (hit.m_distance <= 1e-9) hit.m_hitFlags |= GPickHitFlags::kOnNode;
  if (auto* curve = dynamic_cast<const GCurve*>(node)) {
    hit.m_targetKinds = GTarget::kCurves;
    hit.m_leafIsEdge = true;
    double t0 = 0, t1 = 0;
    curve->getEndParams(&t0, &t1);
    // A curve hit is special when either end of the curve lies within tolerance of the ray,
    // wherever the hit point itself is.
    for (double t : {t0, t1})
      if (distanceFromRay(ray.toModelPoint(curve->evaluate(t)), picker.getPoint(),
                          picker.getDirection()) <= picker.getTolerance())
        hit.m_specPoint = true;
  } else {
    hit.m_targetKinds = GTarget::kGraphics;
  }
  if (bitmap) {
    if (bitmap->getFlags() & GNodeFlags::kHidden) hit.m_hitFlags |= GPickHitFlags::kHidden;
    hit.m_browse = (bitmap->getFlags() & GNodeFlags::kBrowse) != 0;
  }
}

void addHit(const GNode* node, const GRep& rep, const Arr<int>& tags, const PickRay& ray, double t,
            const Vec3& p, Arr<GPick>& hits) {
  GPick hit;
  hit.m_elementId = rep.getElementId();
  hit.m_tags = tags;
  hit.m_param = t;
  hit.m_point = ray.toModelPoint(p);
  hit.m_objectType = rep.getObjectType();
  auto* bitmap = dynamic_cast<const GBitmap*>(node);
  hit.m_onControl = bitmap && bitmap->isControl();
  hit.m_controlCommand = bitmap ? bitmap->getControlCommand() : 0;
  classifyHit(node, bitmap, ray, hit);
  hits.append(hit);
}

void pickNode(const GNode* node, const PickRay& ray, const GRep& rep, Arr<int>& tags,
              Arr<GPick>& hits) {
  if (!node) return;
  // Negative tags stay out of the path. A tag appended here is removed at the end, so siblings
  // start from the same path.
  bool tagged = node->getTag() >= 0;
  if (tagged) tags.append(node->getTag());
  if (auto* group = dynamic_cast<const GGroup*>(node)) {
    Trf frame;
    // When the group gives no pick frame, its whole subtree is skipped.
    if (group->getPickFrame(&frame)) {
      PickRay local = ray;
      std::optional<Trf> toModel;
      if (!frame.isIdentity()) {
        Trf inverse = frame.inverse();
        // The ray moves into the group's frame instead of the nodes moving out: the origin as a
        // point, the direction as a vector, without translation.
        local.origin = inverse.transformPoint(ray.origin);
        local.direction = inverse.transformVector(ray.direction);
        // Composed so that `frame` applies first, then the outer transform. `toModel` lives in
        // this call, which outlasts the recursion using its address.
        toModel.emplace(ray.toModel ? ray.toModel->compose(frame) : frame);
        local.toModel = &*toModel;
      }
      int before = hits.size();
      for (int i = 0; i < group->getNodeCount(); ++i)
        pickNode(group->getNode(i), local, rep, tags, hits);
      // A group may have a shape of its own beyond its sub-nodes; it counts when they missed.
      double t = 0;
      Vec3 p{};
      if (hits.size() == before &&
          group->hitByRay(local.origin, local.direction, local.tolerance, &t, &p))
        addHit(node, rep, tags, local, t, p, hits);
    }
  } else {
    double t = 0;
    Vec3 p{};
    if (node->hitByRay(ray.origin, ray.direction, ray.tolerance, &t, &p))
      addHit(node, rep, tags, ray, t, p, hits);
  }
  if (tagged) tags.removeAt(tags.size() - 1);
}

// Crossing needs an overlap on all three axes, otherwise the box must lie wholly inside; touching
// limits count. With an area of 0 to 10, a box of 8 to 12 passes only when crossing.
bool inArea(const Outline& box, const Outline& area, bool crossing) {
  if (box.isEmpty()) return false;
  for (int i = 0; i < 3; ++i) {
    if (crossing) {
      if (box.maxAt(i) < area.minAt(i) || box.minAt(i) > area.maxAt(i)) return false;
    } else if (box.minAt(i) < area.minAt(i) || box.maxAt(i) > area.maxAt(i)) {
      return false;
    }
  }
  return true;
}
} // namespace

void GRep::pick(Picker& picker, bool, bool, Arr<GPick>& hits) const {
  if (picker.isAreaPick()) {
    // An area pick gives at most one hit for the whole representation, placed at the middle of the
    // box and without tags.
    Outline box = hasBBox() ? getBBox() : BBoxComputer().compute(*this);
    if (!inArea(box, picker.getAreaBox(), picker.isCrossing())) return;
    GPick hit;
    hit.m_elementId = getElementId();
    hit.m_objectType = getObjectType();
    Vec3 mid = vecScale(vecAdd(box.getMin(), box.getMax()), 0.5);
    hit.m_point = mid;
    hits.append(hit);
    return;
  }
  // A ray that misses the stored box skips the walk; without a stored box the nodes are walked
  // directly.
  if (hasBBox() &&
      !lineIntersectBox(picker.getPoint(), picker.getDirection(), getBBox(), picker.getTolerance()))
    return;
  Arr<int> tags;
  int first = hits.size();
  PickRay ray{&picker, picker.getPoint(), picker.getDirection(), picker.getTolerance(), nullptr};
  for (int i = 0; i < getNodeCount(); ++i) pickNode(getNode(i), ray, *this, tags, hits);
  if (getGeometry()) pickNode(getGeometry(), ray, *this, tags, hits);
  // `hits` may already hold other picks, hence the comparison with `first`. The picked point is
  // that of the last hit added, not the nearest.
  if (hits.size() > first) picker.setPickedPoint(hits[hits.size() - 1].m_point);
}

// Negative puts `a` first. The smaller distance from the ray wins: 0.2 beats 0.5. At equal
// distances, parameter 5 beats 3.
int Picker::compareGeometrically(const GPick& a, const GPick& b) {
  const double eps = 1e-9;
  if (std::fabs(a.m_distance - b.m_distance) > eps) return a.m_distance < b.m_distance ? -1 : 1;
  // The ray points towards the viewer: the larger parameter is nearer.
  if (std::fabs(a.m_param - b.m_param) > eps) return a.m_param > b.m_param ? -1 : 1;
  return 0;
}
