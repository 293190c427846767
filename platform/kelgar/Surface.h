/// \file Surface.h
/// Surfaces of generated faces: a point function of two parameters (u, v), with an optional
/// envelope, the parameter rectangle the face covers. Planes and cylinders are the kinds.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/VecMath.h"
#include "vospin/GPoint.h"

class Trf;

class Surface : public AObject {
  DECLARE_SERIAL(Surface)
public:
  Surface() = default;

  /// The point at the parameters (u, v).
  virtual Vec3 evaluate(double u, double v) const { return {0, 0, 0}; }

  /// Whether the surface has an envelope, and the envelope itself: false when it has none.
  bool isEnvelopeSet() const { return m_envelopeSet; }
  bool getEnvelope(double* uMin, double* vMin, double* uMax, double* vMax) const;
  void setEnvelope(double uMin, double vMin, double uMax, double vMax);
  /// The envelope's corners in order: (uMin, vMin), (uMax, vMin), (uMax, vMax), (uMin, vMax).
  bool getEnvelopeCorner(int i, double* u, double* v) const;

private:
  bool m_envelopeSet = false;
  double m_uMin = 0.0;
  double m_vMin = 0.0;
  double m_uMax = 0.0;
  double m_vMax = 0.0;
};

/// A circular cylinder: points axisOrigin + r (cos u x + sin u y) + v axis, with x and y unit
/// vectors perpendicular to the unit axis. u is an angle (radians), v a length along the axis.
class CylSurf : public Surface {
  DECLARE_SERIAL(CylSurf)
public:
  CylSurf() = default;
  /// `axis` and `xVec` need not be unit; `xVec` is made perpendicular to the axis.
  CylSurf(const Vec3& axisOrigin, const Vec3& axis, const Vec3& xVec, double radius);

  Vec3 getAxisOrigin() const { return m_origin; }
  Vec3 getAxis() const { return m_axis; }
  Vec3 getXVec() const { return m_xVec; }
  Vec3 getYVec() const { return vecCross(m_axis, m_xVec); }
  double getRadius() const { return m_radius; }

  Vec3 evaluate(double u, double v) const override;

private:
  GPoint m_origin;
  GPoint m_axis = Vec3{0, 0, 1};
  GPoint m_xVec = Vec3{1, 0, 0};
  double m_radius = 1.0;
};
