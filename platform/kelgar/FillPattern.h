/// \file FillPattern.h
/// A hatch pattern of parallel line families: its name, how many families it has (none for
/// a solid fill), the distance between neighbouring lines and the angle of the first
/// family; a second family runs at right angles to the first.
#pragma once

#include "tarnel/AString.h"

#include <cstdint>

struct FillPattern {
  AString m_name;
  int32_t m_familyCount = 0;
  double m_spacing = 1.0;
  double m_angle = 0.0; // radians, in the hatch's frame
};
