/*
 * Keeps a document's unit system and its length display type in step, and picks the matching types
 * for sizes on paper. The free getUnitsType alone decides which system a display type belongs to;
 * setUnitsType, setDisplayUnitsType and checkRead all rely on it.
 */
#include "tarnel/AUnits.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

#include <string>

UnitsType getUnitsType(DisplayUnitsType type) {
  // The imperial types must stay contiguous in the enumeration, 3 to 6, for this range test to
  // hold.
  return type >= DUT_DecimalFeet && type <= DUT_DecimalInches ? UT_Imperial : UT_Metric;
}

bool isDecimalType(DisplayUnitsType type) {
  return type != DUT_FeetFractionalInches && type != DUT_FractionalInches;
}

bool isDecimalType(AngleDisplayUnitsType type) { return type == ADUT_DecimalDegrees; }

DisplayUnitsType convertToFracSheetUnits(DisplayUnitsType type) {
  return getUnitsType(type) == UT_Imperial ? DUT_FractionalInches : DUT_Millimeters;
}

DisplayUnitsType convertToDecSheetUnits(DisplayUnitsType type) {
  return getUnitsType(type) == UT_Imperial ? DUT_DecimalInches : DUT_Millimeters;
}

AUnits::AUnits(UnitsType units) { setUnitsType(units); }

void AUnits::setUnitsType(UnitsType units) {
  m_unitsType = units == UT_Imperial ? UT_Imperial : UT_Metric;
  // A display type already in the wanted system survives with its accuracy: metres to 3 places
  // stay so under UT_Metric.
  if (::getUnitsType(m_displayUnitsType) == m_unitsType) return;
  if (m_unitsType == UT_Imperial) {
    m_displayUnitsType = DUT_FeetFractionalInches;
    m_displayAccuracy = 5;
  } else {
    m_displayUnitsType = DUT_Millimeters;
    m_displayAccuracy = 2;
  }
}

// The accuracy is kept as it is, though its meaning depends on the type: 2 is two decimal places
// in millimetres but 1/4 inch in fractional inches.
void AUnits::setDisplayUnitsType(DisplayUnitsType type) {
  m_displayUnitsType = type;
  m_unitsType = ::getUnitsType(type);
}

IMPLEMENT_VALUE_CLASS(AUnits)

ADDTable AUnits::describe() {
  return ADDTable(1)
      .field<&AUnits::m_unitsType>("m_unitsType")
      .field<&AUnits::m_displayUnitsType>("m_displayUnitsType")
      .field<&AUnits::m_displayAccuracy>("m_displayAccuracy", kMinDisplayAccuracy,
                                         kMaxDisplayAccuracy)
      .field<&AUnits::m_angleDisplayUnitsType>("m_angleDisplayUnitsType")
      .field<&AUnits::m_angleDisplayAccuracy>("m_angleDisplayAccuracy", kMinDisplayAccuracy,
                                              kMaxDisplayAccuracy)
      .field<&AUnits::m_riseRunOrAngleType>("m_riseRunOrAngleType")
      .postRead<&AUnits::checkRead>();
}

// Runs through postRead; a stored metric system with display type 4, for instance, throws.
void AUnits::checkRead(uint32_t) {
  if (::getUnitsType(m_displayUnitsType) != m_unitsType)
    throw Archive::Exception("the stored units are inconsistent: display units " +
                             std::to_string(static_cast<int>(m_displayUnitsType)) +
                             " do not belong to the " +
                             (m_unitsType == UT_Imperial ? "imperial" : "metric") + " system");
}
