/*
 * Maintains an axis-aligned box as two corner arrays plus an empty flag, and tests it against
 * lines, rays and planes. While the flag is set the corners mean nothing, so the operations check
 * it before using them. The line and ray tests share one slab routine and differ only in the
 * parameter range and growth they pass.
 */
#include "tarnel/Outline.h"

#include "tarnel/ADDTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_VALUE_CLASS(Outline)

ADDTable Outline::describe() {
  return ADDTable(1)
      .field<&Outline::m_empty>("m_empty")
      .field<&Outline::m_min>("m_min")
      .field<&Outline::m_max>("m_max")
      .postRead<&Outline::postRead>();
}

// Corners read with a length other than three are replaced, because the accessors index 0 to 2
// unchecked.
void Outline::postRead(uint32_t) {
  if (m_min.size() != 3 || m_max.size() != 3) {
    m_min.assign(3, 0.0);
    m_max.assign(3, 0.0);
    m_empty = true;
  }
}

void Outline::makeZero() {
  m_empty = false;
  m_min.assign(3, 0.0);
  m_max.assign(3, 0.0);
}

void Outline::addPoint(const Vec3& p) {
  double v[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    if (m_empty) {
      m_min[i] = m_max[i] = v[i];
    } else {
      m_min[i] = std::min(m_min[i], v[i]);
      m_max[i] = std::max(m_max[i], v[i]);
    }
  }
  // Cleared only after the loop, so that all three axes take the first point instead of merging
  // with stale corners.
  m_empty = false;
}

void Outline::addOutline(const Outline& other) {
  if (other.isEmpty()) return;
  addPoint(other.getMin());
  addPoint(other.getMax());
}

void Outline::transform(const Trf& trf) {
  if (m_empty) return;
  Outline out;
  // Bits 0, 1 and 2 of c choose the maximum in x, y and z. All eight corners are needed: a square
  // reaching 1 each way, turned by 45 degrees, reaches about 1.414.
  for (int c = 0; c < 8; ++c) {
    Vec3 corner{(c & 1) ? m_max[0] : m_min[0], (c & 2) ? m_max[1] : m_min[1],
                (c & 4) ? m_max[2] : m_min[2]};
    out.addPoint(trf.transformPoint(corner));
  }
  *this = out;
}

void Outline::expand(double d) {
  if (m_empty) return;
  for (int i = 0; i < 3; ++i) {
    m_min[i] -= d;
    m_max[i] += d;
  }
}

namespace {
// The slab test: the parameter range of the line inside the box grown by `grow` on every
// side, clipped to [lo, hi].
bool slabs(const Vec3& o, const Vec3& d, const Outline& box, double grow, double lo, double hi) {
  if (box.isEmpty()) return false;
  double orig[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) {
    const double mn = box.minAt(i) - grow, mx = box.maxAt(i) + grow;
    // A direction parallel to the slab would divide by almost zero; such a line either stays
    // inside the slab or misses the box.
    if (std::fabs(dir[i]) < 1e-15) {
      if (orig[i] < mn || orig[i] > mx) return false;
      continue;
    }
    double t1 = (mn - orig[i]) / dir[i], t2 = (mx - orig[i]) / dir[i];
    if (t1 > t2) std::swap(t1, t2);
    lo = std::max(lo, t1);
    hi = std::min(hi, t2);
    // From the origin along (1,1,0), a box from (1,2,-1) to (3,4,1) gives [1,3] in x and [2,4] in
    // y, leaving [2,3]: a hit. Equal ends also pass, so touching counts.
    if (lo > hi) return false;
  }
  return true;
}
} // namespace

bool lineIntersectBox(const Vec3& origin, const Vec3& direction, const Outline& box) {
  double inf = std::numeric_limits<double>::infinity();
  return slabs(origin, direction, box, 0.0, -inf, inf);
}

bool lineIntersectBox(const Vec3& origin, const Vec3& direction, const Outline& box, double grow) {
  double inf = std::numeric_limits<double>::infinity();
  return slabs(origin, direction, box, grow, -inf, inf);
}

bool rayIntersectBox(const Vec3& origin, const Vec3& direction, const Outline& box, double from) {
  return slabs(origin, direction, box, 0.0, from, std::numeric_limits<double>::infinity());
}

int bboxPositionWithRespectToPlane(const Outline& box, const Vec3& planePoint, const Vec3& normal) {
  if (box.isEmpty()) return 0;
  bool anyPos = false, anyNeg = false;
  for (int c = 0; c < 8; ++c) {
    Vec3 corner{(c & 1) ? box.maxAt(0) : box.minAt(0), (c & 2) ? box.maxAt(1) : box.minAt(1),
                (c & 4) ? box.maxAt(2) : box.minAt(2)};
    double s = vecDot(vecSub(corner, planePoint), normal);
    // A corner within the tolerance sets both flags, which makes a touching box return 0.
    if (s > 1e-12)
      anyPos = true;
    else if (s < -1e-12)
      anyNeg = true;
    else
      anyPos = anyNeg = true;
  }
  if (anyNeg && !anyPos) return -1;
  if (anyPos && !anyNeg) return 1;
  return 0;
}
