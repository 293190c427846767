#include "vospin/GCurve.h"

#include "tarnel/ADDTable.h"

#include <cmath>

IMPLEMENT_SERIAL(GCurve, GNode)

ADDTable GCurve::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(GLine, GCurve)

ADDTable GLine::describe() {
  return ADDTable(1).field<&GLine::m_start>("m_start").field<&GLine::m_end>("m_end");
}

Vec3 GLine::evaluate(double t) const {
  return vecAdd(m_start, vecScale(vecSub(m_end, m_start), t));
}

void GLine::getEndParams(double* start, double* end) const {
  if (start) *start = 0.0;
  if (end) *end = 1.0;
}

IMPLEMENT_SERIAL(GArc, GCurve)

ADDTable GArc::describe() {
  return ADDTable(1)
      .field<&GArc::m_center>("m_center")
      .field<&GArc::m_xAxis>("m_xAxis")
      .field<&GArc::m_yAxis>("m_yAxis")
      .field<&GArc::m_radius>("m_radius")
      .field<&GArc::m_startAngle>("m_startAngle")
      .field<&GArc::m_endAngle>("m_endAngle");
}

Vec3 GArc::evaluate(double t) const {
  Vec3 offset = vecAdd(vecScale(m_xAxis, std::cos(t)), vecScale(m_yAxis, std::sin(t)));
  return vecAdd(m_center, vecScale(offset, m_radius));
}

void GArc::getEndParams(double* start, double* end) const {
  if (start) *start = m_startAngle;
  if (end) *end = m_endAngle;
}
