/*
 * Maintains a plane's frame of two in-plane unit vectors and a normal, and maps points to and from
 * it. The constructor, setArbitraryPlane and setFrame derive the y vector as normal cross x, which
 * keeps the frame right-handed; projecting with plain dot products depends on those vectors being
 * unit and perpendicular. A separate function cuts a cylinder square to its axis into a full
 * circle.
 */
#include "kelgar/Plane.h"

#include "tarnel/ADDTable.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/Trf.h"
#include "vospin/GCurve.h"

#include <cmath>

IMPLEMENT_SERIAL(Plane, Surface)

ADDTable Plane::describe() {
  return ADDTable(1)
      .field<&Plane::m_origin>("m_origin")
      .field<&Plane::m_xVec>("m_xVec")
      .field<&Plane::m_yVec>("m_yVec")
      .field<&Plane::m_normal>("m_normal");
}

bool Plane::setArbitraryPlane(const Vec3& origin, const Vec3& normal) {
  Vec3 n;
  if (!vecUnit(normal, n)) return false;
  // The world axis most nearly perpendicular to the normal, projected into the plane, is
  // the x axis: far from parallel, so the projection is never short. The z = 0 plane gets
  // the world axes back.
  Vec3 axis{1, 0, 0};
  // Ties favour x, then y. The normal (1, 0, 0) picks y as the axis and gives the x vector (0, 1,
  // 0) and the y vector (0, 0, 1).
  if (std::fabs(n.y) < std::fabs(n.x) && std::fabs(n.y) <= std::fabs(n.z))
    axis = {0, 1, 0};
  else if (std::fabs(n.z) < std::fabs(n.x) && std::fabs(n.z) < std::fabs(n.y))
    axis = {0, 0, 1};
  Vec3 x;
  vecUnit(vecSub(axis, vecScale(n, vecDot(axis, n))), x);
  m_origin = origin;
  m_normal = n;
  m_xVec = x;
  m_yVec = vecCross(n, x);
  return true;
}

bool Plane::setFrame(const Vec3& origin, const Vec3& xVec, const Vec3& yVec) {
  Vec3 x, n;
  if (!vecUnit(xVec, x) || !vecUnit(vecCross(xVec, yVec), n)) return false;
  m_origin = origin;
  m_xVec = x;
  m_normal = n;
  m_yVec = vecCross(n, x);
  return true;
}

void Plane::getVecs(Vec3* xVec, Vec3* yVec, Vec3* normal, Vec3* origin) const {
  if (xVec) *xVec = m_xVec;
  if (yVec) *yVec = m_yVec;
  if (normal) *normal = m_normal;
  if (origin) *origin = m_origin;
}

void Plane::projectPntToSurf(const Vec3& point, double* u, double* v) const {
  Vec3 w = vecSub(point, m_origin);
  *u = vecDot(w, m_xVec);
  *v = vecDot(w, m_yVec);
}

Vec3 Plane::projectPoint(const Vec3& point) const {
  double u = 0, v = 0;
  projectPntToSurf(point, &u, &v);
  return evaluate(u, v);
}

Vec3 Plane::evaluate(double u, double v) const {
  return vecAdd(m_origin, vecAdd(vecScale(m_xVec, u), vecScale(m_yVec, v)));
}

// The normal is rebuilt from the moved x and y vectors, so mirroring along the normal does not
// turn it round. If the moved vectors span no plane, nothing changes, the origin included.
void Plane::transform(const Trf& trf) {
  Vec3 origin = trf.transformPoint(m_origin);
  Vec3 x = trf.transformVector(m_xVec), y = trf.transformVector(m_yVec);
  setFrame(origin, x, y);
}

bool intersectSurfaces(const Surface& surface, const Plane& plane, OwnerArr<GCurve>* curves) {
  auto* cylinder = dynamic_cast<const CylSurf*>(&surface);
  if (!cylinder) return false;
  Vec3 axis = cylinder->getAxis(), normal = plane.getNormal();
  // Both are unit vectors, so this is the sine of the angle between them. Passing the test also
  // keeps the divisor below close to 1 or -1.
  if (vecLength(vecCross(axis, normal)) > 1e-9) return false;
  // The axis meets the plane at the circle's centre.
  double along =
      vecDot(vecSub(plane.getOrigin(), cylinder->getAxisOrigin()), normal) / vecDot(axis, normal);
  Vec3 center = vecAdd(cylinder->getAxisOrigin(), vecScale(axis, along));
  constexpr double kTurn = 6.283185307179586;
  curves->append(Owner<GCurve>(new GArc(center, cylinder->getXVec(), cylinder->getYVec(),
                                        cylinder->getRadius(), 0.0, kTurn)));
  return true;
}

Plane::Plane(const Vec3& xVec, const Vec3& yVec, const Vec3& normal, const Vec3& origin)
    : m_origin(origin) {
  Vec3 n = vecUnitOr(normal, vecUnitOr(vecCross(xVec, yVec), Vec3{0, 0, 1}));
  Vec3 x = vecUnitOr(vecSub(xVec, vecScale(n, vecDot(xVec, n))), Vec3{});
  // x is either a unit vector or the zero fallback, so 0.5 tells the two apart.
  if (vecLength(x) < 0.5) {
    // An x vector along the normal: the same axes as an arbitrary plane of that normal.
    Plane arbitrary;
    arbitrary.setArbitraryPlane(origin, n);
    x = arbitrary.getXVec();
  }
  m_normal = n;
  m_xVec = x;
  m_yVec = vecCross(n, x);
}
