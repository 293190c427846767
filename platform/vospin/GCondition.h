/// \file GCondition.h
/// Process-wide conditions of the graphics library that change how all graphics are
/// drawn: the view mode type (0 the normal one; other values are the building modules').
#pragma once

#include <cstdint>

using GViewModeType = int32_t;

class GCondition {
public:
  static GViewModeType getViewModeType() { return s_viewModeType; }
  static void setViewModeType(GViewModeType type) { s_viewModeType = type; }

private:
  static inline GViewModeType s_viewModeType = 0;
};
