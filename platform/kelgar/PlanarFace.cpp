/*
 * Answers where lines and rays meet a flat polygon, and where planes and lines meet each other. A
 * ray test runs in two stages: intersectLine finds the point on the unbounded plane, then contains
 * decides whether that point belongs to the polygon. Both use the stored normal, which the
 * constructor works out from the order of the vertices.
 */
#include "kelgar/PlanarFace.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(PlanarFace, Face)

ADDTable PlanarFace::describe() {
  return ADDTable(1)
      .field<&PlanarFace::m_polygon>("m_polygon")
      .field<&PlanarFace::m_normal>("m_normal")
      .field<&PlanarFace::m_tolerance>("m_tolerance")
      .field<&PlanarFace::m_opaque>("m_opaque");
}

PlanarFace::PlanarFace(const Arr<GPoint>& polygon, double tolerance)
    : m_polygon(polygon), m_tolerance(tolerance) {
  // Newell's normal: robust for any simple polygon.
  Vec3 n{0, 0, 0};
  // The sum is twice the area along the normal: a counter-clockwise unit square in z = 0 gives n.z
  // = 2. If no direction comes out, the default normal (0, 0, 1) stays.
  for (int i = 0; i < m_polygon.size(); ++i) {
    Vec3 a = m_polygon[i], b = m_polygon[(i + 1) % m_polygon.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  Vec3 unit;
  if (vecUnit(n, unit)) m_normal = unit;
}

bool PlanarFace::isDegenerate(double tolerance) const {
  Vec3 n{0, 0, 0};
  for (int i = 0; i < m_polygon.size(); ++i)
    n = vecAdd(n, vecCross(m_polygon[i], m_polygon[(i + 1) % m_polygon.size()]));
  return vecLength(n) * 0.5 <= tolerance;
}

// The parameter counts lengths of `direction`, which need not be unit: from z = 5 along (0, 0,
// -2), the plane z = 0 is met at 2.5. A negative value lies behind the origin.
bool PlanarFace::intersectLine(const Vec3& origin, const Vec3& direction, double* param) const {
  if (m_polygon.isEmpty()) return false;
  Vec3 n = m_normal;
  double denom = vecDot(n, direction);
  if (std::fabs(denom) < 1e-15) return false;
  *param = vecDot(vecSub(m_polygon[0], origin), n) / denom;
  return true;
}

bool PlanarFace::contains(const Vec3& point, double tolerance) const {
  int n = m_polygon.size();
  if (n < 3) return false;
  Vec3 normal = m_normal;
  if (std::fabs(vecDot(vecSub(point, m_polygon[0]), normal)) > tolerance) return false;
  // Drop the normal's largest coordinate and test in the remaining two.
  int drop = 2;
  if (std::fabs(normal.x) >= std::fabs(normal.y) && std::fabs(normal.x) >= std::fabs(normal.z))
    drop = 0;
  else if (std::fabs(normal.y) >= std::fabs(normal.z))
    drop = 1;
  auto uv = [drop](const Vec3& v, double* u, double* w) {
    *u = drop == 0 ? v.y : v.x;
    *w = drop == 2 ? v.y : v.z;
  };
  double px, py;
  uv(point, &px, &py);
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    double xi, yi, xj, yj;
    uv(m_polygon[i], &xi, &yi);
    uv(m_polygon[j], &xj, &yj);
    // Each edge crossed on one side of the point flips the parity. The first condition also rules
    // out yj == yi, so the divisor is not zero.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    // On the boundary within the tolerance counts as inside.
    Vec3 a = m_polygon[j], b = m_polygon[i];
    Vec3 ab = vecSub(b, a);
    double len2 = vecDot(ab, ab);
    // A repeated vertex makes an edge of zero length, measured as the distance to that vertex.
    double s = len2 > 0 ? vecDot(vecSub(point, a), ab) / len2 : 0.0;
    s = s < 0 ? 0 : (s > 1 ? 1 : s);
    if (vecDist(point, vecAdd(a, vecScale(ab, s))) <= tolerance) return true;
  }
  return inside;
}

void PlanarFace::addToBox(Outline& box) const {
  for (const GPoint& p : m_polygon) box.addPoint(p);
}

bool PlanarFace::hitByRay(const Vec3& origin, const Vec3& direction, double tolerance,
                          double* param, Vec3* point) const {
  double t = 0;
  if (!intersectLine(origin, direction, &t)) return false;
  Vec3 p = vecAdd(origin, vecScale(direction, t));
  if (!contains(p, std::max(tolerance, m_tolerance))) return false;
  if (param) *param = t;
  if (point) *point = p;
  return true;
}

bool intersectPlanes(const Plane& a, const Plane& b, Vec3* point, Vec3* direction) {
  Vec3 n1 = a.getNormal(), n2 = b.getNormal();
  Vec3 d = vecCross(n1, n2);
  double dd = vecDot(d, d);
  if (dd < 1e-24) return false;
  // The planes x = 2 and y = 3 have h1 = 2, h2 = 3 and d = (0, 0, 1), which gives the point (2, 3,
  // 0).
  double h1 = vecDot(n1, a.getOrigin()), h2 = vecDot(n2, b.getOrigin());
  // The point of the line nearest the origin.
  Vec3 p = vecScale(vecAdd(vecScale(vecCross(n2, d), h1), vecScale(vecCross(d, n1), h2)), 1.0 / dd);
  *point = p;
  vecUnit(d, *direction);
  return true;
}

bool intersectLines(const Vec3& p1, const Vec3& d1, const Vec3& p2, const Vec3& d2, double* t1,
                    double tolerance) {
  Vec3 c = vecCross(d1, d2);
  double cc = vecDot(c, c);
  if (cc < 1e-24) return false;
  Vec3 w = vecSub(p2, p1);
  // t and s give the lines' closest points. The allowed gap grows with the distance between p1 and
  // p2: at 100 apart, 1e-9 becomes 1e-7.
  double t = vecDot(vecCross(w, d2), c) / cc;
  double s = vecDot(vecCross(w, d1), c) / cc;
  Vec3 a = vecAdd(p1, vecScale(d1, t)), b = vecAdd(p2, vecScale(d2, s));
  if (vecDist(a, b) > tolerance * std::max(1.0, vecLength(w))) return false;
  *t1 = t;
  return true;
}
