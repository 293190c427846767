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

/// The built-in parameters that more than one file reads or registers, each under one name.
/// They are plain numbers, as atoms of changed parameters carry them; ElementId(...) makes
/// the id.
namespace builtInParam {
// Every element.
inline constexpr int32_t kElementId = -1002100;
inline constexpr int32_t kDeletable = -1004004;
inline constexpr int32_t kLocked = -1009000;
// Types.
inline constexpr int32_t kFamilyAndType = -1002003;
// Views.
inline constexpr int32_t kViewName = -1005112;
inline constexpr int32_t kViewScaleValue = -1005150;
inline constexpr int32_t kViewScaleMetric = -1005151;
inline constexpr int32_t kViewScaleImperial = -1005152;
/// The sheet viewport that shows the view, as text.
inline constexpr int32_t kViewViewport = -1005157;
/// The number of the sheet that shows the view.
inline constexpr int32_t kViewSheetNumber = -1006601;
// Sheets and their viewports.
inline constexpr int32_t kSheetNumber = -1007401;
inline constexpr int32_t kViewportDetailNumber = -1005201;
// Lights.
inline constexpr int32_t kLightOn = -1005300;
inline constexpr int32_t kLightX = -1005310;
inline constexpr int32_t kLightY = -1005311;
inline constexpr int32_t kLightZ = -1005312;
} // namespace builtInParam
