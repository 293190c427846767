// Drawing scale text and the lists of common scales. In feet and fractional inches a
// scale is shown as the paper length that stands for one foot ("1/8\" = 1' - 0\""); in
// every other display type as one to the inverse scale ("1 : 100").

#include "params/ScaleText.h"

#include "params/Conversions.h"

#include <climits>
#include <cmath>

namespace {

// The accuracy at which a scale is written and read as a paper length: 1/16384 inch,
// fine enough for every scale a drawing uses.
constexpr int kScaleLengthAccuracy = 14;

constexpr DrawingScaleEntry kMetricScales[] = {
    {25, L" 1 : 25"},   {50, L" 1 : 50"},   {100, L" 1 : 100"},   {200, L" 1 : 200"},
    {250, L" 1 : 250"}, {500, L" 1 : 500"}, {1000, L" 1 : 1000"},
};

// Paper inches to model feet, in the order the lists are shown: the architectural
// scales (a paper length to one foot) first, then the engineering ones (one inch to feet).
constexpr DrawingScaleEntry kImperialScales[] = {
    {4, L" 3\" = 1'-0\" "},      {8, L" 1 1/2\" = 1'-0\" "}, {12, L" 1\" = 1'-0\" "},
    {16, L" 3/4\" = 1'-0\" "},   {24, L" 1/2\" = 1'-0\" "},  {32, L" 3/8\" = 1'-0\" "},
    {48, L" 1/4\" = 1'-0\" "},   {64, L" 3/16\" = 1'-0\" "}, {96, L" 1/8\" = 1'-0\" "},
    {192, L" 1/16\" = 1'-0\" "}, {120, L" 1\" = 10'-0\" "},  {240, L" 1\" = 20'-0\" "},
    {360, L" 1\" = 30'-0\" "},   {480, L" 1\" = 40'-0\" "},  {600, L" 1\" = 50'-0\" "},
    {720, L" 1\" = 60'-0\" "},   {960, L" 1\" = 80'-0\" "},  {1920, L" 1\" = 160'-0\" "},
};

constexpr const wchar_t* kCustomWord = L"Custom";

const DrawingScaleEntry* findListed(UnitsType units, int invScale) {
  for (const DrawingScaleEntry& entry : getDrawingScaleList(units))
    if (entry.m_invScale == invScale) return &entry;
  return nullptr;
}

bool isFeetAndInches(const AUnits& units) {
  return units.getDisplayUnitsType() == DUT_FeetFractionalInches;
}

// The model side of a feet-and-inches scale text: one foot.
AString oneFootText() {
  AString text;
  formatLength(DUT_FeetFractionalInches, 2, 1.0, &text, false, false, false, false);
  return text;
}

} // namespace

std::span<const DrawingScaleEntry> getDrawingScaleList(UnitsType units) {
  switch (units) {
  case UT_Metric: return kMetricScales;
  case UT_Imperial: return kImperialScales;
  }
  return {};
}

int inverseScale(double scale) {
  const double inv = std::trunc(1.0 / scale + 0.5);
  if (std::isnan(inv)) return 0;
  if (inv >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (inv <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(inv);
}

void scaleValueToString(const AUnits& units, double scale, AString* text) {
  if (isFeetAndInches(units)) {
    formatLength(DUT_FeetFractionalInches, kScaleLengthAccuracy, scale, text, true, false, false,
                 false);
    return;
  }
  *text = AString::format(L"%d", inverseScale(scale));
}

Err stringToScaleValue(const AUnits& units, const AString& text, double* scale) {
  if (isFeetAndInches(units)) {
    double length = 0;
    if (!isLength(DUT_FeetFractionalInches, kScaleLengthAccuracy, text, &length, nullptr, true,
                  nullptr, false, false, true) ||
        std::fabs(length) <= kZeroLength)
      return ErrFailure;
    *scale = length;
    return ErrSuccess;
  }
  // toInt refuses what an int cannot hold; zero and below are no scale at all.
  int n = 0;
  if (!text.toInt(n) || n <= 0) return ErrFailure;
  *scale = 1.0 / n;
  return ErrSuccess;
}

void scaleToString(const AUnits& units, double scale, const AString& separator, AString* text) {
  AString value;
  scaleValueToString(units, scale, &value);
  if (isFeetAndInches(units))
    *text = AString::format(L"%s %s %s", value.c_str(), separator.c_str(), oneFootText().c_str());
  else
    *text = AString::format(L"%d %s %s", 1, separator.c_str(), value.c_str());
}

Err stringToScale(const AUnits& units, const AString& text, const AString& separator,
                  double* scale) {
  // Only the value part varies; the fixed part must be exactly what scaleToString
  // writes, or the characters cut off would be part of the number ("1:1250").
  AString value;
  if (isFeetAndInches(units)) {
    const AString fixed = AString::format(L" %s %s", separator.c_str(), oneFootText().c_str());
    const int keep = text.getLength() - fixed.getLength();
    if (keep < 0 || text.right(fixed.getLength()) != fixed) return ErrFailure;
    value = text.left(keep);
  } else {
    const AString fixed = AString::format(L"1 %s ", separator.c_str());
    if (text.left(fixed.getLength()) != fixed) return ErrFailure;
    value = text.mid(fixed.getLength());
  }
  return stringToScaleValue(units, value, scale);
}

bool getStringForInvScale(UnitsType units, int invScale, bool customWord, AString* label) {
  if (const DrawingScaleEntry* entry = findListed(units, invScale)) {
    if (label) *label = AString(entry->m_label);
    return true;
  }
  if (label) *label = customWord ? AString(kCustomWord) : AString::format(L"1 : %d", invScale);
  return false;
}

bool getStringForScale(UnitsType units, double scale, bool customWord, AString* label) {
  return getStringForInvScale(units, inverseScale(scale), customWord, label);
}

int getComboChoiceForInvScale(UnitsType units, int invScale) {
  return findListed(units, invScale) ? invScale : -1;
}

int getComboChoiceForScale(UnitsType units, double scale) {
  return getComboChoiceForInvScale(units, inverseScale(scale));
}
