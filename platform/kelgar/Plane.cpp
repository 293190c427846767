#include "kelgar/Plane.h"

#include "tarnel/ADDTable.h"

#include <cmath>

IMPLEMENT_SERIAL(Plane, AObject)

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
  if (std::fabs(n.y) < std::fabs(n.x) && std::fabs(n.y) <= std::fabs(n.z)) axis = {0, 1, 0};
  else if (std::fabs(n.z) < std::fabs(n.x) && std::fabs(n.z) < std::fabs(n.y)) axis = {0, 0, 1};
  Vec3 x;
  vecUnit(vecSub(axis, vecScale(n, vecDot(axis, n))), x);
  m_origin = origin;
  m_normal = n;
  m_xVec = x;
  m_yVec = vecCross(n, x);
  return true;
}
