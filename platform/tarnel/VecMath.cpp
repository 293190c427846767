#include "tarnel/VecMath.h"

#include <cmath>

namespace {
// Below this a vector's direction is rounding noise (the cross product of two parallel
// unit vectors, say), so it has none to give.
constexpr double kShortestDirection = 1e-12;
} // namespace

bool almostEqual(double a, double b, double tolerance) {
  return a == b || std::fabs(a - b) <= tolerance;
}

bool almostEqual(const Vec3& a, const Vec3& b, double tolerance) {
  return a == b || vecDist(a, b) <= tolerance;
}

Vec3 vecAdd(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 vecSub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 vecScale(const Vec3& v, double f) { return {v.x * f, v.y * f, v.z * f}; }
double vecDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 vecCross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// hypot avoids overflow and underflow in the squares of very large or small components.
double vecLength(const Vec3& v) { return std::hypot(v.x, v.y, v.z); }
double vecDist(const Vec3& a, const Vec3& b) { return vecLength(vecSub(a, b)); }

Vec3 newellAreaVector(std::span<const Vec3> points) {
  Vec3 n{0, 0, 0};
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3& a = points[i];
    const Vec3& b = points[(i + 1) % points.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

bool vecUnit(const Vec3& v, Vec3& out) {
  double len = vecLength(v);
  if (!std::isfinite(len) || len <= kShortestDirection) {
    out = Vec3{};
    return false;
  }
  out = vecScale(v, 1.0 / len);
  return true;
}

void vecZero(Vec3& v) { v = Vec3{}; }

bool vecIsZero(const Vec3& v, double tolerance) { return vecLength(v) <= tolerance; }

Vec3 vecUnitOr(const Vec3& v, const Vec3& fallback) {
  Vec3 u;
  return vecUnit(v, u) ? u : fallback;
}
