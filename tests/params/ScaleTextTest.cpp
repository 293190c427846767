// Drawing scale text in each kind of display and the fixed lists of common scales.

#include "params/ScaleText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Start value for results that a failed call must leave alone. It is a power of two and so exact
// in binary, which lets the checks use plain equality.
constexpr double kUntouched = 0.125;

// Sets the display type alone and leaves the other settings of AUnits at their defaults.
AUnits unitsOf(DisplayUnitsType type) {
  AUnits units;
  units.setDisplayUnitsType(type);
  return units;
}

std::string scaleText(DisplayUnitsType type, double scale, const char* separator) {
  AString text;
  scaleToString(unitsOf(type), scale, AString(separator), &text);
  return text.astr();
}

// ---------------------------------------------------------------------------------------
// Scale lists

TEST(ScaleLists, KeepTheirOrderAndLabels) {
  const int metric[] = {25, 50, 100, 200, 250, 500, 1000};
  auto metricList = getDrawingScaleList(UT_Metric);
  ASSERT_EQ(metricList.size(), std::size(metric));
  for (size_t i = 0; i < metricList.size(); ++i) {
    EXPECT_EQ(metricList[i].m_invScale, metric[i]);
    // Metric labels begin with a space but do not end with one, while the imperial labels below
    // have both. The spaces are part of the expected text.
    EXPECT_EQ(AString(metricList[i].m_label).astr(), " 1 : " + std::to_string(metric[i]));
  }
  // The inverse scale is twelve inches divided by the paper inches for one foot: 1 1/2" gives 12 /
  // 1.5 = 8, and 1" for 10' gives 120. The list is not sorted by it, since 192 stands before 120,
  // so a search may not stop at the first larger value.
  const struct {
    int invScale;
    const char* label;
  } imperial[] = {
      {4, " 3\" = 1'-0\" "},      {8, " 1 1/2\" = 1'-0\" "}, {12, " 1\" = 1'-0\" "},
      {16, " 3/4\" = 1'-0\" "},   {24, " 1/2\" = 1'-0\" "},  {32, " 3/8\" = 1'-0\" "},
      {48, " 1/4\" = 1'-0\" "},   {64, " 3/16\" = 1'-0\" "}, {96, " 1/8\" = 1'-0\" "},
      {192, " 1/16\" = 1'-0\" "}, {120, " 1\" = 10'-0\" "},  {240, " 1\" = 20'-0\" "},
      {360, " 1\" = 30'-0\" "},   {480, " 1\" = 40'-0\" "},  {600, " 1\" = 50'-0\" "},
      {720, " 1\" = 60'-0\" "},   {960, " 1\" = 80'-0\" "},  {1920, " 1\" = 160'-0\" "},
  };
  auto imperialList = getDrawingScaleList(UT_Imperial);
  ASSERT_EQ(imperialList.size(), std::size(imperial));
  for (size_t i = 0; i < imperialList.size(); ++i) {
    EXPECT_EQ(imperialList[i].m_invScale, imperial[i].invScale);
    EXPECT_EQ(AString(imperialList[i].m_label).astr(), imperial[i].label);
  }
  // A value that is neither unit system yields an empty list, not a crash or one of the two real
  // lists.
  EXPECT_TRUE(getDrawingScaleList(static_cast<UnitsType>(2)).empty());
}

// Each case gives the label and the combo choice expected for one scale. A listed scale keeps its
// list label even when the custom word is asked for, as 1/1000 shows; the word replaces only the
// "1 : n" text of unlisted scales. The choice is the inverse scale itself, or -1 when it is not
// listed.
TEST(ScaleLists, LabelListedScalesAndNameTheOthers) {
  const struct {
    UnitsType units;
    double scale;
    bool customWord;
    bool listed;
    const char* label;
    int choice;
  } cases[] = {
      {UT_Imperial, 1.0 / 96, false, true, " 1/8\" = 1'-0\" ", 96},
      {UT_Imperial, 1.0 / 120, false, true, " 1\" = 10'-0\" ", 120}, // after 1/192 in the list
      {UT_Imperial, 1.0 / 90, false, false, "1 : 90", -1},
      {UT_Imperial, 1.0 / 90, true, false, "Custom", -1},
      {UT_Imperial, 1.0 / 100, false, false, "1 : 100", -1},
      {UT_Metric, 1.0 / 100.4, false, true, " 1 : 100", 100},
      {UT_Metric, 1.0 / 99.6, false, true, " 1 : 100", 100},
      {UT_Metric, 1.0 / 96, true, false, "Custom", -1},
      {UT_Metric, 1.0 / 1000, true, true, " 1 : 1000", 1000},
      {static_cast<UnitsType>(2), 1.0 / 100, false, false, "1 : 100", -1},
      // Damaged scales have an inverse to show and are never listed.
      {UT_Metric, 0.0, false, false, "1 : 2147483647", -1},
      {UT_Metric, -0.01, false, false, "1 : -99", -1},
      {UT_Metric, std::numeric_limits<double>::quiet_NaN(), false, false, "1 : 0", -1},
      {UT_Metric, std::numeric_limits<double>::infinity(), false, false, "1 : 0", -1},
      {UT_Metric, 1e-300, false, false, "1 : 2147483647", -1},
  };
  // Inverses are rounded before the list is searched, so 100.4 and 99.6 both find 100. An inverse
  // too large for an int is held at 2147483647, as for scale 0 and 1e-300, while NaN and infinity
  // give 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The start text shows up in the comparison if a call leaves the label unwritten.
    AString label("untouched");
    EXPECT_EQ(getStringForScale(c.units, c.scale, c.customWord, &label), c.listed);
    EXPECT_EQ(label.astr(), c.label);
    // The label is optional: with null the call answers only whether the scale is listed, and the
    // answer must not change.
    EXPECT_EQ(getStringForScale(c.units, c.scale, c.customWord, nullptr), c.listed);
    EXPECT_EQ(getComboChoiceForScale(c.units, c.scale), c.choice);
  }
  AString label;
  // These variants take the inverse directly, so no rounding is involved. 20 is missing from the
  // metric list, and 1000 is in the metric list but not in the imperial one.
  EXPECT_TRUE(getStringForInvScale(UT_Metric, 250, false, &label));
  EXPECT_EQ(label.astr(), " 1 : 250");
  EXPECT_FALSE(getStringForInvScale(UT_Metric, 20, false, &label));
  EXPECT_EQ(label.astr(), "1 : 20");
  EXPECT_EQ(getComboChoiceForInvScale(UT_Imperial, 1920), 1920);
  EXPECT_EQ(getComboChoiceForInvScale(UT_Imperial, 1000), -1);
}

// ---------------------------------------------------------------------------------------
// Scale text

TEST(ScaleText, WritesOneToTheInverseOrThePaperLengthOfAFoot) {
  // The separator is set between single spaces by the function, so callers pass it bare.
  EXPECT_EQ(scaleText(DUT_Millimeters, 0.01, ":"), "1 : 100");
  EXPECT_EQ(scaleText(DUT_Meters, 1.0 / 1250, "to"), "1 to 1250");
  EXPECT_EQ(scaleText(DUT_DecimalFeet, 1.0 / 96, ":"), "1 : 96");
  // With feet and fractional inches the left side is the paper length of one foot: 12 / 96 = 1/8
  // inch. At scale 1 that length is a full foot and is itself written as 1' - 0".
  EXPECT_EQ(scaleText(DUT_FeetFractionalInches, 1.0 / 96, "="), "1/8\" = 1' - 0\"");
  EXPECT_EQ(scaleText(DUT_FeetFractionalInches, 1.0 / 4, "="), "3\" = 1' - 0\"");
  EXPECT_EQ(scaleText(DUT_FeetFractionalInches, 1.0, "="), "1' - 0\" = 1' - 0\"");
  EXPECT_EQ(scaleText(DUT_FeetFractionalInches, 1.0 / 8, "="), "1 1/2\" = 1' - 0\"");
  AString value;
  // Gives the changing part alone, without the fixed "1 :" or "= 1' - 0"" around it.
  scaleValueToString(unitsOf(DUT_FeetFractionalInches), 1.0 / 96, &value);
  EXPECT_EQ(value.astr(), "1/8\"");
  scaleValueToString(unitsOf(DUT_Centimeters), 1.0 / 50, &value);
  EXPECT_EQ(value.astr(), "50");
}

TEST(ScaleText, ReadsBackWhatItWrites) {
  const double scales[] = {1.0,        0.5,        1.0 / 4,    1.0 / 8,     1.0 / 25,
                           1.0 / 75,   1.0 / 96,   1.0 / 100,  1.0 / 120,   1.0 / 192,
                           1.0 / 1250, 1.0 / 1920, 1.0 / 5000, 1.0 / 100000};
  const DisplayUnitsType types[] = {DUT_Meters, DUT_Millimeters, DUT_DecimalFeet,
                                    DUT_FeetFractionalInches, DUT_DecimalInches};
  for (DisplayUnitsType type : types) {
    // The last separator brings its own spaces, so reading must build the fixed part from the
    // separator exactly as writing does.
    for (const char* separator : {":", "=", "to", " : "}) {
      for (double scale : scales) {
        const std::string text = scaleText(type, scale, separator);
        SCOPED_TRACE(text);
        double back = kUntouched;
        ASSERT_EQ(stringToScale(unitsOf(type), AString(text), AString(separator), &back),
                  ErrSuccess);
        if (type == DUT_FeetFractionalInches) {
          // To the paper length's 1/16384 inch.
          EXPECT_NEAR(back, scale, 0.5 / (12 * 16384.0) + 1e-12);
        } else {
          // Only the whole inverse is in the text, so the value read back is exactly one divided
          // by that integer.
          EXPECT_EQ(back, 1.0 / inverseScale(scale));
        }
      }
    }
  }
}

// Reading accepts just the form that writing produces, down to the spaces: "1'-0"", the spacing of
// the drawing scale lists, is refused here. Numbers must be plain decimal integers within int
// range, so 1e3, 0x60 and a trailing space fail as well.
TEST(ScaleText, RefusesTextsOfAnotherShapeOrNoPositiveScale) {
  const struct {
    DisplayUnitsType type;
    const char* text;
    const char* separator;
  } cases[] = {
      // The fixed part is checked, not cut off blind: "1:1250" is not 1 : 50.
      {DUT_Millimeters, "1:1250", ":"},
      {DUT_Millimeters, "1 :1250", ":"},
      {DUT_Millimeters, "2 : 100", ":"},
      {DUT_Millimeters, "1 = 100", ":"},
      {DUT_Millimeters, "1 : ", ":"},
      {DUT_Millimeters, "", ":"},
      {DUT_Millimeters, "1 : 0", ":"},
      {DUT_Millimeters, "1 : -100", ":"},
      {DUT_Millimeters, "1 : 99999999999", ":"},
      {DUT_Millimeters, "1 : 1e3", ":"},
      {DUT_Millimeters, "1 : 100 ", ":"},
      {DUT_Millimeters, "1 : nan", ":"},
      {DUT_DecimalFeet, "1 : 0x60", ":"},
      {DUT_FeetFractionalInches, "0\" = 1' - 0\"", "="},
      {DUT_FeetFractionalInches, "1/8\" : 1' - 0\"", "="},
      {DUT_FeetFractionalInches, "1/8\" = 1'-0\"", "="},
      {DUT_FeetFractionalInches, "1/8\"", "="},
      {DUT_FeetFractionalInches, " = 1' - 0\"", "="},
      {DUT_FeetFractionalInches, "-1/8\" = 1' - 0\"", "="},
      {DUT_FeetFractionalInches, "1/8 x\" = 1' - 0\"", "="},
      {DUT_FeetFractionalInches, "nan\" = 1' - 0\"", "="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double scale = kUntouched;
    EXPECT_EQ(stringToScale(unitsOf(c.type), AString(c.text), AString(c.separator), &scale),
              ErrFailure);
    // A refused text must not disturb the caller's scale.
    EXPECT_EQ(scale, kUntouched);
  }
}

// For feet and fractional inches the value is the paper length of one foot, so its length in feet
// is the scale: 3" is 3 / 12 = 0.25 and 1' is 1.0. For the other type it is the inverse, where
// 2147483648 is one more than an int can hold. 1/100000" is about 0.16 of a 1/16384 inch step,
// hence zero.
TEST(ScaleText, ReadsTheValuePartAlone) {
  const struct {
    DisplayUnitsType type;
    const char* text;
    Err err;
    double scale;
  } cases[] = {
      {DUT_Millimeters, "100", ErrSuccess, 0.01},
      {DUT_Millimeters, "+50", ErrSuccess, 0.02},
      {DUT_Millimeters, "0", ErrFailure, kUntouched},
      {DUT_Millimeters, "-100", ErrFailure, kUntouched},
      {DUT_Millimeters, "2147483648", ErrFailure, kUntouched},
      {DUT_Millimeters, "12.5", ErrFailure, kUntouched},
      {DUT_Millimeters, "", ErrFailure, kUntouched},
      {DUT_FeetFractionalInches, "1/8\"", ErrSuccess, 1.0 / 96},
      {DUT_FeetFractionalInches, "3\"", ErrSuccess, 0.25},
      {DUT_FeetFractionalInches, "1'", ErrSuccess, 1.0},
      {DUT_FeetFractionalInches, "0\"", ErrFailure, kUntouched},
      {DUT_FeetFractionalInches, "1/100000\"", ErrFailure, kUntouched}, // rounds to zero
      {DUT_FeetFractionalInches, "-1\"", ErrFailure, kUntouched},
      {DUT_FeetFractionalInches, "2001'", ErrFailure, kUntouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double scale = kUntouched;
    EXPECT_EQ(stringToScaleValue(unitsOf(c.type), AString(c.text), &scale), c.err);
    // Failing cases list kUntouched as their scale, so this line also checks that they wrote
    // nothing.
    EXPECT_DOUBLE_EQ(scale, c.scale);
  }
}

} // namespace
