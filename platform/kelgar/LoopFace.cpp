/*
 * Keeps a flat face as one owned run of boundary curves, loop after loop, beside a list of how
 * many curves belong to each loop. The constructor and postRead keep the two in step, and
 * getLoopCurves depends on that to find where a loop starts. Hatching turns copies of the loops
 * into polygons, lays lines across them and stores the segments as flat numbers. The extruded face
 * holds one curve and a vector, and builds its far edge on demand.
 */
#include "kelgar/LoopFace.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"
#include "tarnel/Persistence.h"
#include "tarnel/Trf.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(LoopFace, Face)

ADDTable LoopFace::describe() {
  return ADDTable(1)
      .field<&LoopFace::m_curves>("m_curves")
      .field<&LoopFace::m_loopSizes>("m_loopSizes")
      .field<&LoopFace::m_hatch>("m_hatch")
      .field<&LoopFace::m_hatchColorId>("m_hatchColorId")
      .field<&LoopFace::m_index>("m_index")
      .postRead<&LoopFace::postRead>();
}

LoopFace::LoopFace(std::vector<CurveLoop> loops, const Plane& plane) {
  setSurface(Owner<Surface>(new Plane(plane)));
  for (CurveLoop& loop : loops) {
    OwnerArr<GCurve> curves = loop.takeCurves();
    // The size is noted before the loop below empties `curves`; afterwards it would be zero.
    m_loopSizes.push_back(curves.size());
    while (curves.size() > 0) m_curves.append(curves.takeAt(0));
  }
}

// Rejects stored data that would send getLoopCurves or getHatchLine outside their arrays. The sum
// is 64-bit so that large stored sizes cannot wrap round to a matching total.
void LoopFace::postRead(uint32_t) {
  int64_t total = 0;
  for (int32_t size : m_loopSizes) {
    if (size < 0) throw Archive::Exception("a face loop of a negative size");
    total += size;
  }
  if (total != m_curves.size())
    throw Archive::Exception("a face whose loops do not match its curves");
  if (m_hatch.size() % 6) throw Archive::Exception("a face with an incomplete hatch line");
}

// With sizes 4 and 3, loop 1 starts at curve 4 and takes curves 4, 5 and 6. The pointers stay
// owned by the face, and `i` is not checked.
std::vector<const GCurve*> LoopFace::getLoopCurves(int i) const {
  std::vector<const GCurve*> curves;
  int first = 0;
  for (int k = 0; k < i; ++k) first += m_loopSizes[k];
  for (int k = 0; k < m_loopSizes[i]; ++k) curves.push_back(m_curves[first + k]);
  return curves;
}

bool LoopFace::getPlanarNormal(Vec3* normal) const {
  const Plane* plane = getPlane();
  if (!plane) return false;
  *normal = plane->getNormal();
  return true;
}

namespace {

// The points of each loop of the face, in order.
std::vector<std::vector<Vec3>> loopPolygons(const LoopFace& face) {
  std::vector<std::vector<Vec3>> polygons;
  for (int i = 0; i < face.getLoopCount(); ++i) {
    CurveLoop loop;
    for (const GCurve* curve : face.getLoopCurves(i)) loop.append(copyObjectAs<GCurve>(*curve));
    polygons.push_back(loop.tessellate());
  }
  return polygons;
}

} // namespace

bool LoopFace::isDegenerate(double tolerance) const {
  if (getLoopCount() == 0) return true;
  CurveLoop outer;
  for (const GCurve* curve : getLoopCurves(0)) outer.append(copyObjectAs<GCurve>(*curve));
  // The tolerance is squared to compare with an area: 0.001 takes areas up to 0.000001 as none.
  // Holes are not subtracted.
  return vecLength(outer.areaVector()) / 2 <= tolerance * tolerance;
}

void LoopFace::addToBox(Outline& box) const {
  for (const GCurve* curve : m_curves) curve->addToBox(box);
}

bool LoopFace::computeHatching(const FillPattern& pattern, const Trf& frame, int32_t colorId) {
  // Pattern and colour are recorded even if the call then fails; the segments are built in a local
  // list and stored only at the end, so a failure leaves none.
  m_pattern = pattern;
  m_hatchColorId = colorId;
  m_hatch.clear();
  if (pattern.m_familyCount <= 0) return true;
  if (!std::isfinite(pattern.m_spacing) || pattern.m_spacing <= 0 ||
      !std::isfinite(pattern.m_angle))
    return false;
  const Vec3 xAxis = vecUnitOr(frame.transformVector(Vec3{1, 0, 0}), Vec3{1, 0, 0});
  const Vec3 yAxis = vecUnitOr(frame.transformVector(Vec3{0, 1, 0}), Vec3{0, 1, 0});
  const Vec3 origin = getPlane() ? getPlane()->getOrigin() : Vec3{};
  const std::vector<std::vector<Vec3>> polygons = loopPolygons(*this);

  std::vector<double> lines;
  for (int family = 0; family < std::min(pattern.m_familyCount, 2); ++family) {
    const double angle = pattern.m_angle + family * 1.5707963267948966;
    // d runs along the lines, p across them.
    const Vec3 d = vecAdd(vecScale(xAxis, std::cos(angle)), vecScale(yAxis, std::sin(angle)));
    const Vec3 p = vecAdd(vecScale(xAxis, -std::sin(angle)), vecScale(yAxis, std::cos(angle)));
    struct Edge2 {
      double d0, p0, d1, p1;
    };
    std::vector<Edge2> edges;
    double lo = INFINITY, hi = -INFINITY;
    for (const std::vector<Vec3>& polygon : polygons)
      for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec3 a = vecSub(polygon[i], origin),
                   b = vecSub(polygon[(i + 1) % polygon.size()], origin);
        edges.push_back({vecDot(a, d), vecDot(a, p), vecDot(b, d), vecDot(b, p)});
        lo = std::min(lo, vecDot(a, p));
        hi = std::max(hi, vecDot(a, p));
      }
    if (edges.empty()) continue;
    // Lines at every multiple of the spacing across the face, so that neighbouring faces
    // of one pattern line up.
    const double first = std::ceil(lo / pattern.m_spacing),
                 last = std::floor(hi / pattern.m_spacing);
    // Negated so that a NaN range fails too. Both families share the limit: 15000 segments from
    // the first and a range of 6000 in the second exceed 20000.
    if (!(last - first < kMaxHatchLines) || lines.size() / 6 + (last - first) > kMaxHatchLines)
      return false;
    // For a spacing of 2 and a face reaching from -3 to 5 across the lines, k runs from -1 to 2:
    // lines at -2, 0, 2 and 4.
    for (double k = first; k <= last; ++k) {
      const double at = k * pattern.m_spacing;
      std::vector<double> crossings;
      for (const Edge2& e : edges) {
        // Half-open in p, so that a vertex on the line counts once.
        if ((e.p0 <= at) == (e.p1 <= at)) continue;
        // The test above leaves only edges whose ends differ in p, so the divisor is not zero.
        crossings.push_back(e.d0 + (at - e.p0) * (e.d1 - e.d0) / (e.p1 - e.p0));
      }
      std::sort(crossings.begin(), crossings.end());
      // Sorted crossings pair up as entry and exit, which leaves holes empty: 0, 3, 5, 10 gives
      // segments from 0 to 3 and from 5 to 10.
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const Vec3 base = vecAdd(origin, vecScale(p, at));
        const Vec3 s = vecAdd(base, vecScale(d, crossings[i])),
                   t = vecAdd(base, vecScale(d, crossings[i + 1]));
        lines.insert(lines.end(), {s.x, s.y, s.z, t.x, t.y, t.z});
      }
    }
  }
  m_hatch = std::move(lines);
  return true;
}

void LoopFace::getHatchLine(int i, Vec3* start, Vec3* end) const {
  *start = Vec3{m_hatch[6 * i], m_hatch[6 * i + 1], m_hatch[6 * i + 2]};
  *end = Vec3{m_hatch[6 * i + 3], m_hatch[6 * i + 4], m_hatch[6 * i + 5]};
}

IMPLEMENT_SERIAL(ExtrudedFace, Face)

ADDTable ExtrudedFace::describe() {
  return ADDTable(1)
      .field<&ExtrudedFace::m_pCurve>("m_pCurve")
      .field<&ExtrudedFace::m_extrusion>("m_extrusion");
}

Owner<GCurve> ExtrudedFace::makeTopCurve() const {
  if (!m_pCurve) return {};
  Owner<GCurve> top = copyObjectAs<GCurve>(*m_pCurve);
  const Vec3 v = m_extrusion;
  top->transform(Trf(Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, v));
  return top;
}

// Swept points lie between the curve and its moved copy, so boxing both ends covers the whole
// face.
void ExtrudedFace::addToBox(Outline& box) const {
  if (!m_pCurve) return;
  m_pCurve->addToBox(box);
  if (Owner<GCurve> top = makeTopCurve()) top->addToBox(box);
}
