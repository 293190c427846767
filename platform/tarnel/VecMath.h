/// \file VecMath.h
/// Three-dimensional vectors of doubles and the tolerant comparisons the model uses for
/// lengths, angles and scales.
#pragma once

#include <span>

/// A point or direction in model space (internal length units).
struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const Vec3&, const Vec3&) = default;
};

/// The tolerance the model uses when none is given: far below any length a user can draw
/// or type, far above the rounding noise of the arithmetic on them.
inline constexpr double kDefaultTolerance = 1e-9;

/// True when a and b differ by at most `tolerance` (equal infinities are equal; NaN never).
bool almostEqual(double a, double b, double tolerance = kDefaultTolerance);
/// True when the distance between a and b is at most `tolerance`.
bool almostEqual(const Vec3& a, const Vec3& b, double tolerance = kDefaultTolerance);

Vec3 vecAdd(const Vec3& a, const Vec3& b);
Vec3 vecSub(const Vec3& a, const Vec3& b);
Vec3 vecScale(const Vec3& v, double factor);
double vecDot(const Vec3& a, const Vec3& b);
Vec3 vecCross(const Vec3& a, const Vec3& b);
double vecLength(const Vec3& v);
double vecDist(const Vec3& a, const Vec3& b);
/// Newell's area vector of the closed polygon through `points`: along its normal (right
/// handed as the points run), twice its area long.
Vec3 newellAreaVector(std::span<const Vec3> points);
/// Sets `out` to v scaled to length 1 and answers true. A vector too short to have a
/// direction (length at most 1e-12, or not finite) gives the zero vector and false.
bool vecUnit(const Vec3& v, Vec3& out);
/// Sets v to the zero vector.
void vecZero(Vec3& v);
/// The unit vector of v, or `fallback` when v has no direction.
Vec3 vecUnitOr(const Vec3& v, const Vec3& fallback);
/// The vector of a three-element array, and back.
inline Vec3 vecFromArray(const double* p) { return {p[0], p[1], p[2]}; }
inline void vecToArray(const Vec3& v, double* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
/// True when v is within `tolerance` of the zero vector.
bool vecIsZero(const Vec3& v, double tolerance = kDefaultTolerance);
