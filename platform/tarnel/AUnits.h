/// \file AUnits.h
/// The units of a document: its unit system and how it shows lengths, angles and slopes,
/// with the rules that tie display units to a unit system and to sizes on paper.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

/// The document's unit system: lengths are held in metres (metric) or feet (imperial).
enum UnitsType : int32_t { UT_Metric = 0, UT_Imperial = 1 };

/// How lengths are shown. 5 and 6 serve sizes on paper.
enum DisplayUnitsType : int32_t {
  DUT_Meters = 0,
  DUT_Centimeters = 1,
  DUT_Millimeters = 2,
  DUT_DecimalFeet = 3,
  DUT_FeetFractionalInches = 4,
  DUT_FractionalInches = 5,
  DUT_DecimalInches = 6,
};

enum AngleDisplayUnitsType : int32_t { ADUT_DecimalDegrees = 0, ADUT_DegreesMinutes = 1 };

/// How slopes are shown: as rise over a run (0) or as an angle (1).
enum RiseRunOrAngleType : int32_t { RRA_RiseRun = 0, RRA_Angle = 1 };

template <> struct StoredDomain<UnitsType> : StoredRange<UT_Metric, UT_Imperial> {};
template <> struct StoredDomain<DisplayUnitsType> : StoredRange<DUT_Meters, DUT_DecimalInches> {};
template <>
struct StoredDomain<AngleDisplayUnitsType> : StoredRange<ADUT_DecimalDegrees, ADUT_DegreesMinutes> {
};
template <> struct StoredDomain<RiseRunOrAngleType> : StoredRange<RRA_RiseRun, RRA_Angle> {};

/// The accuracies a document may store, for lengths and for angles: decimal places, or the
/// power of two of the finest fraction of an inch.
inline constexpr int kMinDisplayAccuracy = 0;
inline constexpr int kMaxDisplayAccuracy = 30;

/// The unit system a display type belongs to: 0 to 2 metric, 3 to 6 imperial; a value
/// outside the enumeration counts as metric.
UnitsType getUnitsType(DisplayUnitsType type);
/// False for the fractional types (4 and 5), true for every other one.
bool isDecimalType(DisplayUnitsType type);
/// True for decimal degrees.
bool isDecimalType(AngleDisplayUnitsType type);
/// The paper-size type of a display type: millimetres for a metric type, fractional
/// inches (5) or decimal inches (6) for an imperial one.
DisplayUnitsType convertToFracSheetUnits(DisplayUnitsType type);
DisplayUnitsType convertToDecSheetUnits(DisplayUnitsType type);

/// The units of a document. The unit system follows the display type, so that a copy
/// given only the display settings still reports the document's system.
class AUnits {
  DECLARE_VALUE_CLASS(AUnits)
public:
  AUnits() = default;
  /// The defaults of a new document of that system: feet and fractional inches to 1/32
  /// for imperial, millimetres to 2 places otherwise.
  explicit AUnits(UnitsType units);

  UnitsType getUnitsType() const { return m_unitsType; }
  /// Changes the unit system; display units of the other system give way to the new
  /// system's defaults.
  void setUnitsType(UnitsType units);

  DisplayUnitsType getDisplayUnitsType() const { return m_displayUnitsType; }
  /// Sets the display type and, with it, the unit system it belongs to.
  void setDisplayUnitsType(DisplayUnitsType type);
  /// Decimal places of a decimal type, or k for 1/2^k inch of a fractional one.
  int getDisplayAccuracy() const { return m_displayAccuracy; }
  void setDisplayAccuracy(int accuracy) { m_displayAccuracy = accuracy; }

  AngleDisplayUnitsType getAngleDisplayUnitsType() const { return m_angleDisplayUnitsType; }
  void setAngleDisplayUnitsType(AngleDisplayUnitsType type) { m_angleDisplayUnitsType = type; }
  int getAngleDisplayAccuracy() const { return m_angleDisplayAccuracy; }
  void setAngleDisplayAccuracy(int accuracy) { m_angleDisplayAccuracy = accuracy; }

  RiseRunOrAngleType getRiseRunOrAngleType() const { return m_riseRunOrAngleType; }
  void setRiseRunOrAngleType(RiseRunOrAngleType type) { m_riseRunOrAngleType = type; }

  friend bool operator==(const AUnits&, const AUnits&) = default;

private:
  /// After reading: the unit system must be the one the display type belongs to.
  void checkRead(uint32_t storedVersion);

  // Plain fields, so that the stored form can name them one by one.
  UnitsType m_unitsType = UT_Metric;
  DisplayUnitsType m_displayUnitsType = DUT_Millimeters;
  int32_t m_displayAccuracy = 2;
  AngleDisplayUnitsType m_angleDisplayUnitsType = ADUT_DecimalDegrees;
  int32_t m_angleDisplayAccuracy = 2;
  RiseRunOrAngleType m_riseRunOrAngleType = RRA_Angle;
};
