/*
 * Holds the optional parameter rectangle of a surface and computes points on a circular cylinder.
 * The corner lookup goes through getEnvelope, so a surface without a rectangle fails there too.
 * The cylinder stores its axis and x vector; evaluate takes the y vector from their cross product.
 */
#include "kelgar/Surface.h"

#include "tarnel/ADDTable.h"

#include <cmath>

IMPLEMENT_SERIAL(Surface, AObject)

ADDTable Surface::describe() {
  return ADDTable(1)
      .field<&Surface::m_envelopeSet>("m_envelopeSet")
      .field<&Surface::m_uMin>("m_uMin")
      .field<&Surface::m_vMin>("m_vMin")
      .field<&Surface::m_uMax>("m_uMax")
      .field<&Surface::m_vMax>("m_vMax");
}

bool Surface::getEnvelope(double* uMin, double* vMin, double* uMax, double* vMax) const {
  if (!m_envelopeSet) return false;
  *uMin = m_uMin;
  *vMin = m_vMin;
  *uMax = m_uMax;
  *vMax = m_vMax;
  return true;
}

void Surface::setEnvelope(double uMin, double vMin, double uMax, double vMax) {
  m_envelopeSet = true;
  m_uMin = uMin;
  m_vMin = vMin;
  m_uMax = uMax;
  m_vMax = vMax;
}

// For the envelope from (0, 0) to (2, 5), corners 0 to 3 are (0, 0), (2, 0), (2, 5) and (0, 5).
bool Surface::getEnvelopeCorner(int i, double* u, double* v) const {
  double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  if (!getEnvelope(&u0, &v0, &u1, &v1) || i < 0 || i > 3) return false;
  *u = (i == 1 || i == 2) ? u1 : u0;
  *v = i >= 2 ? v1 : v0;
  return true;
}

IMPLEMENT_SERIAL(CylSurf, Surface)

ADDTable CylSurf::describe() {
  return ADDTable(1)
      .field<&CylSurf::m_origin>("m_origin")
      .field<&CylSurf::m_axis>("m_axis")
      .field<&CylSurf::m_xVec>("m_xVec")
      .field<&CylSurf::m_radius>("m_radius");
}

CylSurf::CylSurf(const Vec3& axisOrigin, const Vec3& axis, const Vec3& xVec, double radius)
    : m_origin(axisOrigin), m_radius(radius) {
  Vec3 a{0, 0, 1};
  vecUnit(axis, a);
  m_axis = a;
  Vec3 x{1, 0, 0};
  // The axis must be unit before this step, which removes the part of xVec along it: with the axis
  // (0, 0, 1), (3, 0, 4) becomes (1, 0, 0).
  vecUnit(vecSub(xVec, vecScale(a, vecDot(xVec, a))), x);
  m_xVec = x;
}

Vec3 CylSurf::evaluate(double u, double v) const {
  Vec3 radial = vecAdd(vecScale(m_xVec, std::cos(u)), vecScale(getYVec(), std::sin(u)));
  return vecAdd(vecAdd(m_origin, vecScale(radial, m_radius)), vecScale(m_axis, v));
}
