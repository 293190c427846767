/// \file LightData.h
/// A point light source as the graphics library keeps it: where it is, where it points
/// and how bright it is.
#pragma once

#include "tarnel/AObject.h"
#include "vospin/GPoint.h"

class LightData {
  DECLARE_VALUE_CLASS(LightData)
public:
  /// At the origin, pointing down, 0 lumens (renderers give such a light a brightness of
  /// their own).
  LightData() = default;

  void getPosition(double* out) const;
  void setPosition(const double* position);
  void getDirection(double* out) const;
  void setDirection(const double* direction);
  float getLumens() const { return m_lumens; }
  void setLumens(float lumens) { m_lumens = lumens; }

  friend bool operator==(const LightData&, const LightData&) = default;

private:
  GPoint m_position;
  GPoint m_direction = Vec3{0, 0, -1};
  float m_lumens = 0.0f;
};
