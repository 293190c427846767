/*
 * Describes a light for storage and exchanges its position and direction as arrays of doubles. The
 * setters copy three elements, so the caller's array must hold at least three and need not outlive
 * the call.
 */
#include "vospin/LightData.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(LightData)

ADDTable LightData::describe() {
  return ADDTable(1)
      .field<&LightData::m_position>("m_position")
      .field<&LightData::m_direction>("m_direction")
      .field<&LightData::m_lumens>("m_lumens");
}

void LightData::getPosition(double* out) const { vecToArray(m_position, out); }
void LightData::setPosition(const double* p) { m_position = Vec3{p[0], p[1], p[2]}; }
void LightData::getDirection(double* out) const { vecToArray(m_direction, out); }
// The direction is kept as given, without being normalised.
void LightData::setDirection(const double* d) { m_direction = Vec3{d[0], d[1], d[2]}; }
