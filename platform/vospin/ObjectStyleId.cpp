/*
 * Converts old object style ids to category ids and back by shifting built-in numbers; -1 and
 * above pass unchanged.
 */
#include "vospin/ObjectStyleId.h"

#include "tarnel/ADDTable.h"

#include <limits>

IMPLEMENT_VALUE_CLASS(ObjectStyleId)

ADDTable ObjectStyleId::describe() { return ADDTable(1).field<&ObjectStyleId::m_id>("m_id"); }

ElementId categoryIdFromObjectStyleId(ObjectStyleId id) {
  int32_t v = id.asInt();
  if (v >= -1) return ElementId(v);
  // Tested before subtracting, because signed overflow is undefined.
  if (v < std::numeric_limits<int32_t>::min() + kBuiltInObjectStyleOffset) return ElementId();
  return ElementId(v - kBuiltInObjectStyleOffset);
}

ObjectStyleId objectStyleIdFromCategoryId(ElementId id) {
  int32_t v = id.asInt();
  if (v >= -1) return ObjectStyleId(v);
  // -2000001 would shift to -1, the "no style" value.
  if (v > -kBuiltInObjectStyleOffset - 2) return ObjectStyleId();
  return ObjectStyleId(v + kBuiltInObjectStyleOffset);
}
