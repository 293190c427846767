/// \file GPoint.h
/// A point or direction as graphics nodes store it (Vec3 has no stored form); the arithmetic
/// is done on Vec3, to and from which it converts.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/VecMath.h"

class GPoint {
  DECLARE_VALUE_CLASS(GPoint)
public:
  GPoint() = default;
  GPoint(const Vec3& v) : m_x(v.x), m_y(v.y), m_z(v.z) {}
  operator Vec3() const { return {m_x, m_y, m_z}; }

  friend bool operator==(const GPoint&, const GPoint&) = default;

private:
  double m_x = 0.0;
  double m_y = 0.0;
  double m_z = 0.0;
};
