#include "vospin/GFilter.h"

#include "tarnel/ADDTable.h"
#include "vospin/Exporter.h"

IMPLEMENT_SERIAL(GFilter, GGroup)

ADDTable GFilter::describe() {
  return ADDTable(1)
      .field<&GFilter::m_viewTypes>("m_viewTypes")
      .field<&GFilter::m_direction>("m_direction")
      .field<&GFilter::m_hasDirection>("m_hasDirection");
}

void GFilter::setDirection(const Vec3& direction) {
  Vec3 unit;
  m_hasDirection = vecUnit(direction, unit);
  m_direction = unit;
}

bool GFilter::isGoodView(int32_t viewType, const Vec3* direction) const {
  if (!m_viewTypes.isEmpty() && !m_viewTypes.contains(viewType)) return false;
  if (!m_hasDirection || !direction) return true;
  Vec3 unit;
  if (!vecUnit(*direction, unit)) return false;
  return almostEqual(unit, Vec3(m_direction));
}

void GFilter::exportTo(const Exporter& exporter) const {
  if (isGoodView(exporter.getViewType(), &exporter.getProjDir())) GGroup::exportTo(exporter);
}
