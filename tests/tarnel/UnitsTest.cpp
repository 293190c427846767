/*
 * Checks the unit settings of a document: the tables that sort display types into metric and
 * imperial, the defaults of each system, and the rule that system and display type agree whichever
 * of them is set. The last test stores the settings and reads them back.
 */
#include "tarnel/AArchive.h"
#include "tarnel/AUnits.h"

#include <gtest/gtest.h>

namespace {

TEST(AUnits, EachDisplayTypeBelongsToOneSystemAndHasItsSheetTypes) {
  // The sheet types depend on the system alone: metric types give millimeters in both columns,
  // imperial ones fractional or decimal inches. Whether a type is decimal is a separate matter, as
  // decimal feet still have fractional inches as a sheet type.
  const struct {
    DisplayUnitsType type;
    UnitsType system;
    bool decimal;
    DisplayUnitsType fracSheet;
    DisplayUnitsType decSheet;
  } cases[] = {
      {DUT_Meters, UT_Metric, true, DUT_Millimeters, DUT_Millimeters},
      {DUT_Centimeters, UT_Metric, true, DUT_Millimeters, DUT_Millimeters},
      {DUT_Millimeters, UT_Metric, true, DUT_Millimeters, DUT_Millimeters},
      {DUT_DecimalFeet, UT_Imperial, true, DUT_FractionalInches, DUT_DecimalInches},
      {DUT_FeetFractionalInches, UT_Imperial, false, DUT_FractionalInches, DUT_DecimalInches},
      {DUT_FractionalInches, UT_Imperial, false, DUT_FractionalInches, DUT_DecimalInches},
      {DUT_DecimalInches, UT_Imperial, true, DUT_FractionalInches, DUT_DecimalInches},
      // Out of the enumeration (a damaged file): metric, never a crash.
      {static_cast<DisplayUnitsType>(-1), UT_Metric, true, DUT_Millimeters, DUT_Millimeters},
      {static_cast<DisplayUnitsType>(7), UT_Metric, true, DUT_Millimeters, DUT_Millimeters},
  };
  for (const auto& c : cases) {
    // The expectations below do not print the display type, so the trace tells which row failed.
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(getUnitsType(c.type), c.system);
    EXPECT_EQ(isDecimalType(c.type), c.decimal);
    EXPECT_EQ(convertToFracSheetUnits(c.type), c.fracSheet);
    EXPECT_EQ(convertToDecSheetUnits(c.type), c.decSheet);
  }
  EXPECT_TRUE(isDecimalType(ADUT_DecimalDegrees));
  EXPECT_FALSE(isDecimalType(ADUT_DegreesMinutes));
}

TEST(AUnits, ANewDocumentsUnitsFollowItsSystem) {
  AUnits metric(UT_Metric);
  EXPECT_EQ(metric.getUnitsType(), UT_Metric);
  EXPECT_EQ(metric.getDisplayUnitsType(), DUT_Millimeters);
  EXPECT_EQ(metric.getDisplayAccuracy(), 2);

  AUnits imperial(UT_Imperial);
  EXPECT_EQ(imperial.getUnitsType(), UT_Imperial);
  EXPECT_EQ(imperial.getDisplayUnitsType(), DUT_FeetFractionalInches);
  EXPECT_EQ(imperial.getDisplayAccuracy(), 5);

  // Angle settings do not depend on the system, so all three objects share them.
  for (const AUnits& u : {metric, imperial, AUnits()}) {
    EXPECT_EQ(u.getAngleDisplayUnitsType(), ADUT_DecimalDegrees);
    EXPECT_EQ(u.getAngleDisplayAccuracy(), 2);
    EXPECT_EQ(u.getRiseRunOrAngleType(), RRA_Angle);
  }
  EXPECT_EQ(AUnits(), metric);
}

TEST(AUnits, TheSystemStaysInStepWithTheDisplayType) {
  // A copy given only the display settings reports the document's system.
  AUnits copy;
  copy.setDisplayUnitsType(DUT_DecimalFeet);
  EXPECT_EQ(copy.getUnitsType(), UT_Imperial);
  copy.setDisplayUnitsType(DUT_Meters);
  EXPECT_EQ(copy.getUnitsType(), UT_Metric);

  // Changing the system moves display units of the other system to its defaults...
  AUnits u;
  // 4 is the default accuracy of neither system (metric has 2, imperial 5), so the 5 read below
  // shows that the accuracy was reset together with the display type.
  u.setDisplayAccuracy(4);
  u.setUnitsType(UT_Imperial);
  EXPECT_EQ(u.getDisplayUnitsType(), DUT_FeetFractionalInches);
  EXPECT_EQ(u.getDisplayAccuracy(), 5);
  // ...and leaves display units of its own system alone.
  u.setDisplayUnitsType(DUT_DecimalFeet);
  u.setDisplayAccuracy(3);
  // Decimal feet are already imperial, so this call must change nothing. A reset would bring back
  // feet with fractional inches and an accuracy of 5.
  u.setUnitsType(UT_Imperial);
  EXPECT_EQ(u.getDisplayUnitsType(), DUT_DecimalFeet);
  EXPECT_EQ(u.getDisplayAccuracy(), 3);
}

TEST(AUnits, CopiesCompareFieldByField) {
  AUnits a(UT_Imperial);
  AUnits b = a;
  EXPECT_EQ(a, b);
  b.setAngleDisplayAccuracy(3);
  EXPECT_NE(a, b);
  // Made equal again, so that the next difference comes from the slope setting alone.
  b = a;
  b.setRiseRunOrAngleType(RRA_RiseRun);
  EXPECT_NE(a, b);
}

} // namespace

TEST(AUnits, StoredFormRoundTrips) {
  AUnits units(UT_Imperial);
  units.setDisplayAccuracy(3);
  units.setAngleDisplayUnitsType(ADUT_DegreesMinutes);
  units.setRiseRunOrAngleType(RRA_RiseRun);
  // Starts out metric with the defaults, so the system, display type, accuracy, angle type and
  // slope setting must all come from the stored bytes for the two to match.
  AUnits back;
  AArchive::loadValue(AArchive::storeValue(&units, AUnits::classInfo()), &back,
                      AUnits::classInfo());
  EXPECT_EQ(back, units);
}
