/*
 * Implements an affine transform held as twelve numbers: three axis columns, then the origin.
 * Points get the combined axes plus the origin, vectors the axes alone. The operations that return
 * false do so before their first write, so a failure leaves the transform unchanged.
 */
#include "tarnel/Trf.h"

#include "tarnel/ADDTable.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_VALUE_CLASS(Trf)

ADDTable Trf::describe() { return ADDTable(1).field<&Trf::m_m>("m_m").postRead<&Trf::postRead>(); }

Trf::Trf() : m_m{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}

Trf::Trf(const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& origin)
    : m_m(12, 0.0) {
  // setCol writes by index, so the twelve elements must exist already.
  setCol(0, xAxis);
  setCol(1, yAxis);
  setCol(2, zAxis);
  setCol(3, origin);
}

void Trf::postRead(uint32_t) {
  // A stored list of the wrong length becomes the identity, which keeps the column indexes in
  // range.
  if (m_m.size() != 12) *this = Trf();
}

void Trf::setCol(int c, const Vec3& v) {
  // Column c starts at c * 3, so the origin, column 3, fills elements 9 to 11.
  m_m[c * 3] = v.x;
  m_m[c * 3 + 1] = v.y;
  m_m[c * 3 + 2] = v.z;
}

bool Trf::isIdentity(double tolerance) const {
  Trf id;
  for (int i = 0; i < 12; ++i)
    if (std::fabs(m_m[i] - id.m_m[i]) > tolerance) return false;
  return true;
}

bool Trf::isConformal(double tolerance) const {
  Vec3 a = col(0), b = col(1), c = col(2);
  double la = vecLength(a), lb = vecLength(b), lc = vecLength(c);
  if (la < 1e-300) return false;
  // Lengths are compared against the scale and dot products against its square, so uniform scaling
  // does not change the answer. Handedness is not tested: a mirror passes.
  double scale = std::max({la, lb, lc});
  return std::fabs(la - lb) <= tolerance * scale && std::fabs(la - lc) <= tolerance * scale &&
         std::fabs(vecDot(a, b)) <= tolerance * scale * scale &&
         std::fabs(vecDot(a, c)) <= tolerance * scale * scale &&
         std::fabs(vecDot(b, c)) <= tolerance * scale * scale;
}

Vec3 Trf::transformVector(const Vec3& v) const {
  return vecAdd(vecAdd(vecScale(col(0), v.x), vecScale(col(1), v.y)), vecScale(col(2), v.z));
}

Vec3 Trf::transformPoint(const Vec3& p) const { return vecAdd(col(3), transformVector(p)); }

bool Trf::invert() {
  Vec3 a = col(0), b = col(1), c = col(2);
  double det = vecDot(a, vecCross(b, c));
  if (std::fabs(det) < 1e-300) return false;
  // The rows of the inverse are the cross products of the columns over the determinant.
  Vec3 r0 = vecScale(vecCross(b, c), 1.0 / det);
  Vec3 r1 = vecScale(vecCross(c, a), 1.0 / det);
  Vec3 r2 = vecScale(vecCross(a, b), 1.0 / det);
  Vec3 o = col(3);
  // Needs the old origin, read before the columns are overwritten. Scaling by 2 with origin (4, 0,
  // 0) gives r0 = (0.5, 0, 0) and a new origin of (-2, 0, 0).
  Vec3 newOrigin{-vecDot(r0, o), -vecDot(r1, o), -vecDot(r2, o)};
  setCol(0, {r0.x, r1.x, r2.x});
  setCol(1, {r0.y, r1.y, r2.y});
  setCol(2, {r0.z, r1.z, r2.z});
  setCol(3, newOrigin);
  return true;
}

Trf Trf::inverse() const {
  Trf t = *this;
  // The identity also stands for "no inverse"; invert() tells the two apart.
  if (!t.invert()) return Trf();
  return t;
}

Trf Trf::compose(const Trf& first) const {
  // The result applies `first`, then this transform.
  return Trf(transformVector(first.getXAxis()), transformVector(first.getYAxis()),
             transformVector(first.getZAxis()), transformPoint(first.getOrigin()));
}

bool Trf::setToRotationAtPoint(const Vec3& point, const Vec3& axis, double angle) {
  Vec3 k;
  if (!vecUnit(axis, k)) return false;
  double c = std::cos(angle), s = std::sin(angle);
  // Rodrigues: R v = v c + (k x v) s + k (k . v)(1 - c), column by column.
  auto rot = [&](const Vec3& v) {
    return vecAdd(vecAdd(vecScale(v, c), vecScale(vecCross(k, v), s)),
                  vecScale(k, vecDot(k, v) * (1 - c)));
  };
  Trf r(rot({1, 0, 0}), rot({0, 1, 0}), rot({0, 0, 1}), {0, 0, 0});
  // Keeps `point` fixed: a quarter turn about z at (1, 0, 0) carries it to (0, 1, 0), so the
  // origin becomes (1, -1, 0).
  r.setCol(3, vecSub(point, r.transformVector(point)));
  *this = r;
  return true;
}

bool Trf::setToMirror(const Vec3& point, const Vec3& normal) {
  Vec3 n;
  if (!vecUnit(normal, n)) return false;
  auto refl = [&](const Vec3& v) { return vecSub(v, vecScale(n, 2 * vecDot(n, v))); };
  Trf r(refl({1, 0, 0}), refl({0, 1, 0}), refl({0, 0, 1}), {0, 0, 0});
  // Puts the plane through `point`: with normal z and point (0, 0, 5) the origin is (0, 0, 10),
  // and height 3 maps to 7.
  r.setCol(3, vecSub(point, r.transformVector(point)));
  *this = r;
  return true;
}
