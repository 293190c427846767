#include "params/ParamId.h"

#include "tarnel/Debug.h"

ElementId paramIdFromParamEnum(ParamEnum value) {
  // Values come from code, and from the keys of the oldest stored parameter sets, which
  // their reader checks first. Computed in 64 bits so that no value can overflow on the way.
  const int64_t v = static_cast<int64_t>(value);
  DBG_ASSERT_MSG(isParamEnumValue(v), "a built-in parameter value is within 0 to 999999");
  return ElementId(static_cast<int32_t>(int64_t(kParamIdBase) - v));
}

bool paramEnumFromParamId(ElementId id, ParamEnum* value) {
  const int32_t n = id.asInt();
  if (n < kLastBuiltInParamId || n > kParamIdBase) return false;
  if (value) *value = static_cast<ParamEnum>(kParamIdBase - n);
  return true;
}

bool isParamElemId(ElementId id) { return id.asInt() >= 0; }
