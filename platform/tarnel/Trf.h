/// \file Trf.h
/// An affine transform of model space: three axis columns and an origin, so that a point p
/// maps to origin + p.x * x + p.y * y + p.z * z. Stored with the objects that keep one.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/VecMath.h"

#include <vector>

class Trf {
  DECLARE_VALUE_CLASS(Trf)
public:
  /// The identity.
  Trf();
  Trf(const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& origin);

  Vec3 getXAxis() const { return col(0); }
  Vec3 getYAxis() const { return col(1); }
  Vec3 getZAxis() const { return col(2); }
  Vec3 getOrigin() const { return col(3); }
  bool isIdentity(double tolerance = kDefaultTolerance) const;
  /// Whether the transform keeps angles: its three axes are mutually perpendicular and of
  /// one length (a rotation, a reflection, a uniform scale and a shift).
  bool isConformal(double tolerance = kDefaultTolerance) const;

  Vec3 transformPoint(const Vec3& p) const;
  Vec3 transformVector(const Vec3& v) const;
  /// Replaces this by its inverse; false (and unchanged) when it has none.
  bool invert();
  /// The inverse; the identity when there is none.
  Trf inverse() const;
  /// This after `first`: p -> this(first(p)).
  Trf compose(const Trf& first) const;

  /// Rotation by `angle` (radians, right-handed) about the line through `point` along
  /// `axis`; false (and unchanged) for a null axis.
  bool setToRotationAtPoint(const Vec3& point, const Vec3& axis, double angle);
  /// Reflection in the plane through `point` with `normal`; false for a null normal.
  bool setToMirror(const Vec3& point, const Vec3& normal);

  friend bool operator==(const Trf&, const Trf&) = default;

private:
  Vec3 col(int c) const { return {m_m[c * 3], m_m[c * 3 + 1], m_m[c * 3 + 2]}; }
  void setCol(int c, const Vec3& v);
  /// Read data of another length stands for the identity.
  void postRead(uint32_t version);

  std::vector<double> m_m; // four columns of three
};
