/*
 * Keeps a point light's kind and position exactly as given, checking neither.
 */
#include "render/CAr3Light.h"

CAr3PointLight::CAr3PointLight(CAr3Doc* doc, int kind) : CAr3Light(doc), m_kind(kind) {}

void CAr3PointLight::SetPosition(double x, double y, double z) {
  m_position[0] = x;
  m_position[1] = y;
  m_position[2] = z;
}
