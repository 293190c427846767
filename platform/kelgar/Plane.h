/// \file Plane.h
/// An infinite plane as a surface: an origin with a right-handed orthonormal frame whose
/// third vector is the normal.
#pragma once

#include "kelgar/Surface.h"
#include "tarnel/VecMath.h"
#include "vospin/GPoint.h"

class Trf;

/// Its parameters (u, v) are the coordinates along the x and y vectors from the origin.
class Plane : public Surface {
  DECLARE_SERIAL(Plane)
public:
  /// The plane z = 0 with the world axes as its frame.
  Plane() = default;
  /// The plane through `origin` whose normal is the unit vector of `normal` (x cross y
  /// when that is too short), with the x vector the part of `xVec` in the plane. `yVec`
  /// only stands in for a missing normal.
  Plane(const Vec3& xVec, const Vec3& yVec, const Vec3& normal, const Vec3& origin);

  Vec3 getOrigin() const { return m_origin; }
  Vec3 getXVec() const { return m_xVec; }
  Vec3 getYVec() const { return m_yVec; }
  Vec3 getNormal() const { return m_normal; }

  /// Makes this the plane through `origin` with the unit vector of `normal` as normal, and
  /// in-plane axes chosen from the normal alone (the same normal always gives the same
  /// axes). A normal too short to have a direction leaves the plane unchanged: false.
  bool setArbitraryPlane(const Vec3& origin, const Vec3& normal);
  /// Makes this the plane through `origin` with the unit x vector of `xVec` and the y vector
  /// perpendicular to it in the plane of `xVec` and `yVec`; false (unchanged) when the two
  /// do not span a plane.
  bool setFrame(const Vec3& origin, const Vec3& xVec, const Vec3& yVec);

  /// The frame: x vector, y vector, normal and origin.
  void getVecs(Vec3* xVec, Vec3* yVec, Vec3* normal, Vec3* origin) const;
  /// The parameters of the point's foot on the plane.
  void projectPntToSurf(const Vec3& point, double* u, double* v) const;
  /// The point's foot on the plane.
  Vec3 projectPoint(const Vec3& point) const;
  Vec3 evaluate(double u, double v) const override;
  /// Applies `trf` (taken as conformal) to the plane.
  void transform(const Trf& trf);

private:
  GPoint m_origin;
  GPoint m_xVec = Vec3{1, 0, 0};
  GPoint m_yVec = Vec3{0, 1, 0};
  GPoint m_normal = Vec3{0, 0, 1};
};

template <class T> class OwnerArr;
class GCurve;

/// The curves where a surface meets a plane, appended to `curves`: for a cylinder whose
/// axis runs along the plane's normal, its circle in the plane (a full arc in the
/// cylinder's frame). False for any other pair, which this library does not intersect.
bool intersectSurfaces(const Surface& surface, const Plane& plane, OwnerArr<GCurve>* curves);
