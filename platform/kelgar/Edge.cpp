/*
 * Gives edges their curves, and tests loops of edges for closure, area, self-crossing and
 * orientation. The loop tests all read edge points through sideOfFace, so they see each edge in
 * the direction in which the loop's face runs along it. getPolygon joins those points into
 * corners, areaVector sums them into a normal with a length, and isLoopOk and loopsWithinOrientOk
 * judge by that vector. Association is kept on both loops, so whoever deletes one must have the
 * others forget it.
 */
#include "kelgar/Edge.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Persistence.h"

#include <cmath>

IMPLEMENT_SERIAL(Edge, GEdge)

ADDTable Edge::describe() { return ADDTable(1).field<&Edge::m_pCurve>("m_pCurve"); }

Owner<GCurve> Edge::convertToCrv(const Face* face) const {
  Owner<GCurve> curve;
  if (m_pCurve) {
    curve = copyObjectAs<GCurve>(*m_pCurve);
  } else {
    const Arr<GPoint>& pts = getPoints();
    if (pts.size() < 2) return curve;
    curve.reset(new GLine(pts[0], pts.last()));
  }
  // Only the new curve is flipped, so m_pCurve keeps the edge's own direction.
  if (face && sideOfFace(face) == 1) curve->flip();
  return curve;
}

void EdgeLoop::associate(EdgeLoop* other) {
  if (!other || other == this) return;
  if (!m_assocLoops.contains(other)) m_assocLoops.append(other);
  if (!other->m_assocLoops.contains(this)) other->m_assocLoops.append(this);
}

void EdgeLoop::forgetAssoc(const EdgeLoop* other) {
  // Running backwards keeps the entries still to be visited in place when one is removed.
  for (int i = m_assocLoops.size() - 1; i >= 0; --i)
    if (m_assocLoops[i] == other) m_assocLoops.removeAt(i);
}

Arr<GPoint> EdgeLoop::getPolygon() const {
  Arr<GPoint> polygon;
  for (const GEdge* edge : m_edges) {
    Arr<GPoint> pts = edge->getPointsOnSide(edge->sideOfFace(m_pFace));
    // Point 0 is skipped because it repeats the last point of the edge before: a square of four
    // two-point edges gives four corners, not eight.
    for (int i = 1; i < pts.size(); ++i) polygon.append(pts[i]);
  }
  return polygon;
}

Vec3 EdgeLoop::areaVector() const {
  Arr<GPoint> p = getPolygon();
  Vec3 n{0, 0, 0};
  // The modulo closes the polygon. A unit square run counter-clockwise in the XY plane sums to (0,
  // 0, 2), twice its area.
  for (int i = 0; i < p.size(); ++i) n = vecAdd(n, vecCross(p[i], p[(i + 1) % p.size()]));
  return n;
}

namespace {
// Whether the 2D segments a-b and c-d cross at a point inside both.
bool segmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                   double dy, double tolerance) {
  auto orient = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  double d1 = orient(cx, cy, dx, dy, ax, ay), d2 = orient(cx, cy, dx, dy, bx, by);
  double d3 = orient(ax, ay, bx, by, cx, cy), d4 = orient(ax, ay, bx, by, dx, dy);
  // The ends of each segment must lie strictly on opposite sides of the other, so segments that
  // merely touch or lie along each other do not count as crossing.
  return ((d1 > tolerance && d2 < -tolerance) || (d1 < -tolerance && d2 > tolerance)) &&
         ((d3 > tolerance && d4 < -tolerance) || (d3 < -tolerance && d4 > tolerance));
}
} // namespace

bool EdgeLoop::isLoopOk(double tolerance, bool rejectDegenerate, bool checkSelfIntersection) const {
  if (m_edges.isEmpty()) return false;
  for (int i = 0; i < m_edges.size(); ++i) {
    const GEdge* a = m_edges[i];
    const GEdge* b = m_edges[(i + 1) % m_edges.size()];
    Arr<GPoint> pa = a->getPointsOnSide(a->sideOfFace(m_pFace));
    Arr<GPoint> pb = b->getPointsOnSide(b->sideOfFace(m_pFace));
    if (pa.size() < 2 || pb.isEmpty()) return false;
    if (vecDist(pa.last(), pb[0]) > tolerance) return false;
  }
  Vec3 area = areaVector();
  Vec3 normal;
  bool hasArea = vecLength(area) * 0.5 > tolerance && vecUnit(area, normal);
  if (rejectDegenerate && !hasArea) return false;
  // Without an area there is no normal to project along, so an allowed degenerate loop passes here
  // untested for crossings.
  if (!checkSelfIntersection || !hasArea) return true;
  // Crossing segments, seen along the loop's normal.
  Vec3 x = std::fabs(normal.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  // Taking out the part along the normal leaves an axis in the loop's plane. The 0.9 limit above
  // avoids a start axis almost parallel to the normal, of which next to nothing would remain.
  vecUnit(vecSub(x, vecScale(normal, vecDot(x, normal))), x);
  Vec3 y = vecCross(normal, x);
  Arr<GPoint> p = getPolygon();
  int n = p.size();
  for (int i = 0; i < n; ++i) {
    Vec3 a = p[i], b = p[(i + 1) % n];
    // Starting at i + 2 skips the next segment, which shares a corner with this one.
    for (int j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue; // neighbours through the closing corner
      Vec3 c = p[j], d = p[(j + 1) % n];
      if (segmentsCross(vecDot(a, x), vecDot(a, y), vecDot(b, x), vecDot(b, y), vecDot(c, x),
                        vecDot(c, y), vecDot(d, x), vecDot(d, y), tolerance))
        return false;
    }
  }
  return true;
}

bool EdgeLoop::loopsWithinOrientOk() const {
  // Opposed area vectors have a negative dot product. A loop without area gives 0 and fails, while
  // a loop without associates passes.
  Vec3 own = areaVector();
  for (const EdgeLoop* other : m_assocLoops)
    if (vecDot(own, other->areaVector()) >= 0.0) return false;
  return true;
}
