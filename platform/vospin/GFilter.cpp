/*
 * Decides whether a group's nodes show in a view and exports them only if they do. The tests run
 * from the view type through the added conditions to the filter's own direction, and the first
 * failure settles the answer.
 */
#include "vospin/GFilter.h"

#include "tarnel/ADDTable.h"
#include "vospin/Exporter.h"

#include <cmath>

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
  for (const Condition& c : m_conditions)
    if (!holds(c, viewType, direction)) return false;
  if (!m_hasDirection || !direction) return true;
  Vec3 unit;
  if (!vecUnit(*direction, unit)) return false;
  // The sense counts here, so an opposite view fails, whereas the added direction conditions
  // accept either sense.
  return almostEqual(unit, Vec3(m_direction));
}

void GFilter::addDirCondition(GCType type, GCComp comp, const Vec3& direction, bool negated) {
  m_conditions.push_back(Condition{type, comp, direction, 0, negated});
}

void GFilter::addCondition(GCType type, GCComp comp, int32_t value) {
  m_conditions.push_back(Condition{type, comp, Vec3(), value, false});
}

bool GFilter::holds(const Condition& c, int32_t viewType, const Vec3* direction) {
  if (c.type == GCT_ViewType)
    return c.comp == GCC_LinesUp ? viewType == c.value : viewType != c.value;
  if (c.type != GCT_ViewDirection) return false;
  // A view without a direction, or a condition without one, cannot be judged: it fails.
  Vec3 view, given;
  if (!direction || !vecUnit(*direction, view) || !vecUnit(c.direction, given)) return false;
  const double cosine = std::fabs(vecDot(view, given));
  constexpr double kTolerance = 1e-9;
  // Near parallel the cosine is flat, so 1e-9 admits about 4.5e-5 radians there, but only about
  // 1e-9 radians around the perpendicular.
  const bool result = c.comp == GCC_LinesUp ? cosine > 1.0 - kTolerance : cosine < kTolerance;
  return result != c.negated;
}

// The group's own export is reached only for a good view, so a rejected filter hides everything
// nested in it.
void GFilter::exportTo(const Exporter& exporter) const {
  if (isGoodView(exporter.getViewType(), &exporter.getProjDir())) GGroup::exportTo(exporter);
}
