/*
 * Lists the stored fields of a bitmap node and of a flagged group, and treats the bitmap as a
 * single point for both its extent and picking.
 */
#include "vospin/GBitmap.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"

IMPLEMENT_SERIAL(GBitmap, GNode)

ADDTable GBitmap::describe() {
  return ADDTable(1)
      .field<&GBitmap::m_resourceId>("m_resourceId")
      .field<&GBitmap::m_point>("m_point")
      .field<&GBitmap::m_controlCommand>("m_controlCommand")
      .field<&GBitmap::m_controlFlag>("m_controlFlag")
      .field<&GBitmap::m_flags>("m_flags");
}

void GBitmap::addToBox(Outline& box) const { box.addPoint(m_point); }

bool GBitmap::hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                       Vec3* point) const {
  Vec3 p = m_point;
  // This is a distance along the ray only if the direction has unit length. From the origin along
  // (0, 0, 1), the point (1, 0, 5) gives 5 and lies 1 off the ray.
  double t = vecDot(vecSub(p, origin), direction);
  if (vecDist(p, vecAdd(origin, vecScale(direction, t))) > tolerance) return false;
  if (param) *param = t;
  if (point) *point = p;
  return true;
}

IMPLEMENT_SERIAL(GFlagGroup, GGroup)

ADDTable GFlagGroup::describe() { return ADDTable(1).field<&GFlagGroup::m_flags>("m_flags"); }
