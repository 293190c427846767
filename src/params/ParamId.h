/// \file ParamId.h
/// Parameter ids: a built-in parameter is a ParamEnum value v with the id -1000000 - v, a
/// user parameter is the id of its parameter element; every other id is no parameter.
#pragma once

#include "tarnel/ElementId.h"

#include <cstdint>

/// The built-in parameters. Valid values are 0 to 999999; the kinds that own parameters
/// name their own values.
enum ParamEnum : int32_t {
  kParamEnumFirst = 0,
  kParamEnumLast = 999999,
};

/// The id of built-in parameter value 0; value v has the id kParamIdBase - v.
inline constexpr int32_t kParamIdBase = -1000000;
/// The built-in ids are exactly kLastBuiltInParamId to kParamIdBase.
inline constexpr int32_t kLastBuiltInParamId = kParamIdBase - kParamEnumLast;

/// Whether `value` is a valid ParamEnum value. Takes any 64-bit number, so that values read
/// from a stream can be tested before they are used.
constexpr bool isParamEnumValue(int64_t value) {
  return value >= kParamEnumFirst && value <= kParamEnumLast;
}

/// -1000000 - value. A value outside 0..999999 is a broken invariant.
ElementId paramIdFromParamEnum(ParamEnum value);
/// True exactly for the built-in ids; the enumeration value is then written to `value`
/// when it is given.
bool paramEnumFromParamId(ElementId id, ParamEnum* value);
/// True for the ids of user parameters (0 and above).
bool isParamElemId(ElementId id);
