/// \file Plane.h
/// An infinite plane as a surface: an origin with a right-handed orthonormal frame whose
/// third vector is the normal.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/VecMath.h"
#include "vospin/GPoint.h"

class Plane : public AObject {
  DECLARE_SERIAL(Plane)
public:
  /// The plane z = 0 with the world axes as its frame.
  Plane() = default;

  Vec3 getOrigin() const { return m_origin; }
  Vec3 getXVec() const { return m_xVec; }
  Vec3 getYVec() const { return m_yVec; }
  Vec3 getNormal() const { return m_normal; }

  /// Makes this the plane through `origin` with the unit vector of `normal` as normal, and
  /// in-plane axes chosen from the normal alone (the same normal always gives the same
  /// axes). A normal too short to have a direction leaves the plane unchanged: false.
  bool setArbitraryPlane(const Vec3& origin, const Vec3& normal);

private:
  GPoint m_origin;
  GPoint m_xVec = Vec3{1, 0, 0};
  GPoint m_yVec = Vec3{0, 1, 0};
  GPoint m_normal = Vec3{0, 0, 1};
};
