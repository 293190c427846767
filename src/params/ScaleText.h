/// \file ScaleText.h
/// Drawing scales (paper length over model length) as text and back, and the fixed lists
/// of common scales with their labels, one list per unit system.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Err.h"

#include <span>

/// One listed scale: the inverse scale N of 1/N and its label (" 1 : 100").
struct DrawingScaleEntry {
  int m_invScale;
  const wchar_t* m_label;
};

/// The fixed list of a unit system, in its own order (the imperial one is not sorted);
/// empty for any other unit system.
std::span<const DrawingScaleEntry> getDrawingScaleList(UnitsType units);

/// The integer part of 1/scale + 0.5, saturated to the int range (0 for NaN), so that a
/// damaged scale of 0 or below still has an inverse to show.
int inverseScale(double scale);

/// The variable part of a scale text: "%d" of the inverse scale, or in feet and
/// fractional inches the paper length that shows one foot of model ("1/8\"").
void scaleValueToString(const AUnits& units, double scale, AString* text);
/// Reads that part back; Err 1, with the scale unchanged, when the text does not read or
/// gives no positive scale.
Err stringToScaleValue(const AUnits& units, const AString& text, double* scale);
/// The whole scale text: "1 : 100" with separator ":", or "1/8\" = 1' - 0\"" with "=".
void scaleToString(const AUnits& units, double scale, const AString& separator, AString* text);
/// Reads a text made by scaleToString with the same separator; Err 1 when the text
/// does not have that shape or its value does not read.
Err stringToScale(const AUnits& units, const AString& text, const AString& separator,
                  double* scale);

/// The label of a listed scale; for another scale "Custom" (when asked for) or "1 : %d",
/// and false. The label is stored only when `label` is given.
bool getStringForScale(UnitsType units, double scale, bool customWord, AString* label);
bool getStringForInvScale(UnitsType units, int invScale, bool customWord, AString* label);
/// The inverse scale when listed, else -1.
int getComboChoiceForScale(UnitsType units, double scale);
int getComboChoiceForInvScale(UnitsType units, int invScale);
