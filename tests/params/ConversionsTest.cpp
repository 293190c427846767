// Length and angle text: writing in every display type, reading in both unit systems,
// round trips at each accuracy, and the texts that must be refused with their message.

#include "params/Conversions.h"

#include "model/MessageIds.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Runs the length, sheet length and angle conversions over tables of inputs and expected results,
// with a trace that names the failing row. Writers fill a string; readers return a bool and store
// the value on success alone, so outputs start from a sentinel that no row expects. The round-trip
// cases feed written text to the reader and allow half a rounding step. Reports and crash handlers
// are process state, so the scoped capture objects must exist before the call they observe.
constexpr double kUntouched = 42.25;

// The four switches default to off, so a call names just what it varies. The result is narrow text
// and compares directly with the literals in the tables.
std::string formatted(DisplayUnitsType type, int accuracy, double length, bool compact = false,
                      bool dropZeroFeet = false, bool dropZeroInches = false,
                      bool mmSuffix = false) {
  AString text;
  formatLength(type, accuracy, length, &text, compact, dropZeroFeet, dropZeroInches, mmSuffix);
  return text.astr();
}

// The rounding quantum of a display type, per internal unit, as reading applies it.
double quantumOf(DisplayUnitsType type, int accuracy) {
  // Gives the number of steps in one internal unit, which is a metre for the metric types and a
  // foot for the others.
  switch (type) {
  case DUT_Meters: return std::pow(10.0, accuracy);
  case DUT_Centimeters: return std::pow(10.0, accuracy + 2);
  // The display unit's own factor of 1000 is folded into the exponent: at accuracy 2 there are
  // 10^5 steps to a metre, or hundredths of a millimetre.
  case DUT_Millimeters: return std::pow(10.0, accuracy + 3);
  case DUT_DecimalFeet: return std::pow(10.0, accuracy);
  // Counts decimal steps per inch, then twelve inches to the foot: accuracy 2 gives 1200.
  case DUT_DecimalInches: return 12 * std::pow(10.0, accuracy);
  // Fractional inches take the accuracy as a power of two: 3 means eighths of an inch, so 12 * 8 =
  // 96 steps to the foot.
  default: return 12 * std::ldexp(1.0, accuracy);
  }
}

// ---------------------------------------------------------------------------------------
// Writing lengths

TEST(FormatLength, WritesEachDisplayTypeAndEachFeetAndInchesCase) {
  // Imperial lengths are held in feet, so an inch is a twelfth; 5 + 6.5 * inch is five feet six
  // and a half inches.
  const double inch = 1.0 / 12;
  const struct {
    DisplayUnitsType type;
    // Decimal places for the decimal types, a power of two for the fractional ones. Fractions are
    // reduced after rounding: 6.25 inches at accuracy 3 is 6 2/8 and is written as 6 1/4.
    int accuracy;
    double length;
    // The switches interact. Half an inch with zero feet dropped gives 0 1/2", and with zero
    // inches dropped as well 1/2". Compact drops zero feet but keeps zero inches behind real feet,
    // so one foot stays 1' - 0".
    bool compact = false, dropZeroFeet = false, dropZeroInches = false, mmSuffix = false;
    // Rounding comes before the choice of form. 1e-4 feet is 0.0096 of an eighth-inch step at
    // accuracy 3, becomes zero, and is then written by the rules for zero. In the same way 0.0015
    // m is 1.5 mm and becomes "2" at accuracy 0.
    const char* expected;
  } cases[] = {
      // 1.5 internal units at accuracy 2 in every type.
      {.type = DUT_Meters, .accuracy = 2, .length = 1.5, .expected = "1.50"},
      {.type = DUT_Centimeters, .accuracy = 2, .length = 1.5, .expected = "150.00"},
      {.type = DUT_Millimeters, .accuracy = 2, .length = 1.5, .expected = "1500.00"},
      {.type = DUT_Millimeters,
       .accuracy = 2,
       .length = 1.5,
       .mmSuffix = true,
       .expected = "1500.00 mm"},
      // The suffix is for mm only.
      {.type = DUT_Meters, .accuracy = 2, .length = 1.5, .mmSuffix = true, .expected = "1.50"},
      {.type = DUT_DecimalFeet, .accuracy = 2, .length = 1.5, .expected = "1.50"},
      {.type = DUT_FeetFractionalInches, .accuracy = 2, .length = 1.5, .expected = "1' - 6\""},
      {.type = DUT_FractionalInches, .accuracy = 2, .length = 1.5, .expected = "18\""},
      {.type = DUT_DecimalInches, .accuracy = 2, .length = 1.5, .expected = "18.00\""},
      {.type = DUT_Millimeters, .accuracy = 0, .length = 0.0015, .expected = "2"},
      // Negative lengths go through "-%s".
      {.type = DUT_DecimalFeet, .accuracy = 2, .length = -0.5, .expected = "-0.50"},
      {.type = DUT_FeetFractionalInches, .accuracy = 3, .length = -5.5, .expected = "-5' - 6\""},
      {.type = DUT_Millimeters,
       .accuracy = 1,
       .length = -0.25,
       .mmSuffix = true,
       .expected = "-250.0 mm"},
      // Feet and inches, full form.
      {.type = DUT_FeetFractionalInches, .accuracy = 3, .length = 5.5, .expected = "5' - 6\""},
      {.type = DUT_FeetFractionalInches, .accuracy = 2, .length = 1.0, .expected = "1' - 0\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 2,
       .length = 1.0,
       .dropZeroInches = true,
       .expected = "1'"},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 5 + 6.5 * inch,
       .expected = "5' - 6 1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 5 + 0.5 * inch,
       .expected = "5' - 0 1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 5 + 0.5 * inch,
       .dropZeroInches = true,
       .expected = "5' - 1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 5 + 6.5 * inch,
       .dropZeroInches = true,
       .expected = "5' - 6 1/2\""},
      {.type = DUT_FeetFractionalInches, .accuracy = 3, .length = 0.5, .expected = "0' - 6\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 5,
       .length = 3 * inch / 32,
       .expected = "0' - 0 3/32\""},
      // Zero feet dropped.
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 6.5 * inch,
       .dropZeroFeet = true,
       .dropZeroInches = true,
       .expected = "6 1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 6 * inch,
       .dropZeroFeet = true,
       .dropZeroInches = true,
       .expected = "6\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 0.5 * inch,
       .dropZeroFeet = true,
       .dropZeroInches = true,
       .expected = "1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 0.0,
       .dropZeroFeet = true,
       .dropZeroInches = true,
       .expected = "0'"},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 0.5 * inch,
       .dropZeroFeet = true,
       .expected = "0 1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 6 * inch,
       .dropZeroFeet = true,
       .expected = "6\""},
      {.type = DUT_FractionalInches, .accuracy = 3, .length = 6.25 * inch, .expected = "6 1/4\""},
      {.type = DUT_FractionalInches, .accuracy = 0, .length = 2000.0, .expected = "24000\""},
      // Compact form.
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 5.5,
       .compact = true,
       .expected = "5' - 6\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 5 + 6.5 * inch,
       .compact = true,
       .expected = "5' - 6 1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 2,
       .length = 1.0,
       .compact = true,
       .expected = "1' - 0\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 14,
       .length = 1.0 / 96,
       .compact = true,
       .expected = "1/8\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 6.5 * inch,
       .compact = true,
       .expected = "6 1/2\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 0.0,
       .compact = true,
       .dropZeroFeet = true,
       .expected = "0\""},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 0.0,
       .compact = true,
       .expected = "0'"},
      {.type = DUT_FractionalInches,
       .accuracy = 3,
       .length = 0.0,
       .compact = true,
       .dropZeroInches = true,
       .expected = "0\""},
      // Rounds to nothing at this accuracy: shown as zero, not as an inch mark alone.
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .length = 1e-4,
       .compact = true,
       .expected = "0'"},
      {.type = DUT_FractionalInches,
       .accuracy = 3,
       .length = 1e-4,
       .compact = true,
       .dropZeroFeet = true,
       .dropZeroInches = true,
       .expected = "0\""},
      // Beyond what an int holds, the feet are still written whole.
      {.type = DUT_FeetFractionalInches,
       .accuracy = 0,
       .length = 1e12,
       .expected = "1000000000000' - 0\""},
      // An accuracy out of range (a damaged document) is taken at the nearest end.
      {.type = DUT_Meters, .accuracy = -3, .length = 1.25, .expected = "1"},
      {.type = DUT_FeetFractionalInches, .accuracy = -3, .length = 1.5, .expected = "1' - 6\""},
  };
  // Captures what the zero rows may report. The reports are not checked here; the next test counts
  // them.
  ScopedWarnCapture warnings;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " acc " +
                 std::to_string(c.accuracy) + " length " + std::to_string(c.length));
    EXPECT_EQ(formatted(c.type, c.accuracy, c.length, c.compact, c.dropZeroFeet, c.dropZeroInches,
                        c.mmSuffix),
              c.expected);
  }
}

TEST(FormatLength, ZeroWithZeroFeetDroppedButZeroInchesKeptIsWarnedAbout) {
  ScopedWarnCapture warnings;
  // With zero feet suppressed and zero inches kept, the writer falls back to 0" and reports it.
  EXPECT_EQ(formatted(DUT_FeetFractionalInches, 3, 0.0, false, true, false), "0\"");
  // Fractional inches have no feet part, so a zero length reaches the same fallback without the
  // zero-feet switch.
  EXPECT_EQ(formatted(DUT_FractionalInches, 3, 0.0), "0\"");
  // Fatal, because the next check indexes the first report.
  ASSERT_EQ(warnings.reports().size(), 2u);
  EXPECT_NE(warnings.reports()[0].find(
                "supressing 0 ft AND 0 inches with 0 vale!  don't know what to display"),
            std::string::npos);
  // Nothing to warn about when zero inches are dropped too, or zero feet kept.
  EXPECT_EQ(formatted(DUT_FractionalInches, 3, 0.0, false, false, true), "0'");
  EXPECT_EQ(formatted(DUT_FeetFractionalInches, 3, 0.0), "0' - 0\"");
  // Still two: neither the form with both zeros dropped nor the full form added a report.
  EXPECT_EQ(warnings.reports().size(), 2u);
}

TEST(FormatLength, NonFiniteFeetAndInchesAreShownNotTakenApart) {
  ScopedWarnCapture warnings;
  // Infinity has no whole feet to split off, so the number is written as it is and one report is
  // made. The sign survives in the negative case.
  EXPECT_EQ(formatted(DUT_FeetFractionalInches, 5, std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(formatted(DUT_FractionalInches, 5, -std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(warnings.reports().size(), 2u);
}

TEST(FormatLength, UnknownDisplayTypeIsABrokenInvariant) {
  // Turns the crash path into an exception that the test can catch, so it has to be in place
  // before the call. 7 is outside the types the writer handles.
  ScopedThrowingCrashHandler crashes;
  AString text;
  EXPECT_THROW(
      formatLength(static_cast<DisplayUnitsType>(7), 2, 1.0, &text, false, false, false, false),
      DbgCrashException);
}

// ---------------------------------------------------------------------------------------
// Reading lengths

struct ReadCase {
  DisplayUnitsType type;
  // Reading rounds to this accuracy as writing does, so the expected value is the rounded one.
  int accuracy;
  const char* text;
  // In internal units: metres for the metric types, feet for the imperial ones, whatever unit the
  // text names.
  double expected;
  int charsUsed = -1; // checked when not -1
};

// Reads one text that must be accepted. The fatal check inside leaves this helper and not its
// caller, so a loop goes on to the next row after a failure.
void expectReads(const ReadCase& c, bool wholeText, bool radius = false, bool negative = true) {
  SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " acc " +
               std::to_string(c.accuracy) + " text '" + c.text + "'");
  double value = kUntouched;
  // -2 differs from the -1 that means "do not check", and from any possible count.
  int message = 0, used = -2;
  ASSERT_TRUE(isLength(c.type, c.accuracy, AString(c.text), &value, &message, wholeText, &used,
                       radius, negative, true));
  // Tight on purpose: rounding to the accuracy must already have happened, so no display step is
  // allowed for here.
  EXPECT_NEAR(value, c.expected, 1e-12);
  if (c.charsUsed != -1) {
    EXPECT_EQ(used, c.charsUsed);
  }
}

TEST(IsLength, ReadsImperialForms) {
  // Expected values are in feet, so six inches is 0.5.
  const double inch = 1.0 / 12;
  // A bare number takes the display's unit, and a second one behind feet is inches: "5 1/2" is
  // five feet and half an inch. Rounding is visible in "1.01" at accuracy 3: 1.01 * 96 = 96.96
  // steps becomes 97, hence 97/96.
  const ReadCase cases[] = {
      {DUT_FeetFractionalInches, 5, "5", 5.0},
      {DUT_FeetFractionalInches, 5, "6\"", 0.5},
      {DUT_FeetFractionalInches, 5, "1/2\"", 0.5 * inch},
      {DUT_FeetFractionalInches, 5, "6 1/2\"", 6.5 * inch},
      {DUT_FeetFractionalInches, 5, "5'-6 1/2\"", 5 + 6.5 * inch},
      {DUT_FeetFractionalInches, 5, "5' 6\"", 5.5},
      {DUT_FeetFractionalInches, 5, "5 6", 5.5},
      {DUT_FeetFractionalInches, 5, "5-6", 5.5},
      {DUT_FeetFractionalInches, 5, "5' - 6\"", 5.5},
      {DUT_FeetFractionalInches, 5, "5 1/2", 5 + 0.5 * inch}, // feet, then inches
      {DUT_FeetFractionalInches, 5, "5'", 5.0},
      {DUT_FeetFractionalInches, 5, "5.25'", 5.25},
      {DUT_FeetFractionalInches, 5, "5 ft 6 in", 5.5},
      {DUT_FeetFractionalInches, 5, "5 FEET 6 Inches", 5.5},
      {DUT_FeetFractionalInches, 5, "5 foot 6 inch", 5.5},
      {DUT_FeetFractionalInches, 5, "5ft.6in.", 5.5},
      {DUT_FeetFractionalInches, 5, "  5'  ", 5.0},
      {DUT_FeetFractionalInches, 5, "-2", -2.0},
      {DUT_FeetFractionalInches, 5, "- 5' - 6\"", -5.5},
      {DUT_FeetFractionalInches, 5, "2000", 2000.0},
      {DUT_FeetFractionalInches, 5, "0", 0.0},
      {DUT_FeetFractionalInches, 3, "1.01", 97.0 / 96}, // to 1/8 inch
      {DUT_FractionalInches, 3, "6", 0.5},              // a bare number is inches here
      {DUT_FractionalInches, 3, "6'", 6.0},             // ... but not before a foot mark
      {DUT_FractionalInches, 3, "1/8", 1.0 / 96},
      {DUT_DecimalInches, 2, "18", 1.5},
      {DUT_DecimalInches, 2, "1.5 in", 0.125},
      {DUT_DecimalInches, 2, "0.004\"", 0.0}, // to a hundredth of an inch
      {DUT_DecimalFeet, 2, "1.504", 1.5},
      {DUT_DecimalFeet, 2, "1.5'", 1.5},
      {DUT_DecimalFeet, 2, "6\"", 0.5},
      {DUT_DecimalFeet, 3, "1e3", 1000.0},
      {DUT_DecimalFeet, 2, "+1.5", 1.5},
      {DUT_DecimalFeet, 2, ".5", 0.5},
      {DUT_DecimalFeet, 2, "5.", 5.0},
  };
  for (const ReadCase& c : cases) expectReads(c, true);
}

TEST(IsLength, ReadsMetricForms) {
  // Parts with units are summed before rounding: "2 m 30 cm 4 mm" is 2 + 0.3 + 0.004 = 2.304. A
  // bare number takes the display's unit, so "1.5" in millimetres at accuracy 0 becomes 2 mm, or
  // 0.002. A unit without a number counts as zero.
  const ReadCase cases[] = {
      {DUT_Millimeters, 0, "1.5", 0.002},
      {DUT_Millimeters, 1, "1.5", 0.0015},
      {DUT_Millimeters, 0, "2 m 30 cm 4 mm", 2.304},
      {DUT_Millimeters, 2, "2m30cm4mm", 2.304},
      {DUT_Millimeters, 2, "1500.00 mm", 1.5},
      {DUT_Millimeters, 2, "5 dm", 0.5},
      {DUT_Millimeters, 2, "1 Meters 5 decimeters", 1.5},
      {DUT_Millimeters, 2, "1 meter 5 Decimeter 2 centimeter 1 millimeter", 1.521},
      {DUT_Millimeters, 2, "m", 0.0},
      {DUT_Millimeters, 2, "-1.5 m", -1.5},
      {DUT_Centimeters, 2, "150.00", 1.5},
      {DUT_Meters, 2, "1.50", 1.5},
      {DUT_Meters, 3, "5mm", 0.005}, // "m" does not match the start of "mm"
      {DUT_Meters, 3, "2000", 2000.0},
      {DUT_Meters, 2, "1e3", 1000.0},
      {DUT_Meters, 2, "+2", 2.0},
      {DUT_Meters, 2, "1e-400", 0.0}, // below what a double holds: zero, still a number
  };
  for (const ReadCase& c : cases) expectReads(c, true);
  // The same texts in every metric display.
  for (DisplayUnitsType type : {DUT_Meters, DUT_Centimeters, DUT_Millimeters}) {
    // Named units override the display type, which then affects just the rounding; 1.50 m is a
    // whole number of steps in all three types.
    expectReads({type, 2, "1 m 50 cm", 1.5}, true);
    expectReads({type, 2, "150cm", 1.5}, true);
    expectReads({type, 2, "150 CM", 1.5}, true);
  }
}

TEST(IsLength, ReadsAPrefixWhenTheWholeTextIsNotRequired) {
  // The last number is how many characters were consumed. Units must run from large to small, so
  // "30 cm 2 m" stops after "30 cm", which is 5 characters. Blanks behind the last accepted part
  // are not counted: "5' rest" uses 2.
  const ReadCase cases[] = {
      {DUT_FeetFractionalInches, 5, "1/2", 1.0, 1}, // one foot; the slash and 2 are left
      {DUT_FeetFractionalInches, 5, "5' rest", 5.0, 2},
      {DUT_Meters, 2, "5 m rest", 5.0, 3},
      {DUT_Meters, 2, "30 cm 2 m", 0.3, 5},
      {DUT_Meters, 2, "2 m 5", 2.0, 3}, // the unitless 5 is left in the text
      {DUT_Meters, 3, "1 m 2 cm 3 mm 4", 1.023, 13},
  };
  // With the whole text required, the reader refuses trailing matter; here it returns true and
  // leaves the rest to the caller.
  for (const ReadCase& c : cases) expectReads(c, false);
}

TEST(IsLength, TakesTheRadiusMarkOnlyWhenAllowed) {
  // The mark is accepted in either case and with or without a blank, and it is optional: "250"
  // alone reads the same as "R 250".
  expectReads({DUT_Millimeters, 2, "R 250", 0.25}, true, true);
  expectReads({DUT_FeetFractionalInches, 5, "r5'", 5.0}, true, true);
  expectReads({DUT_Millimeters, 2, "250", 0.25}, true, true);
  int message = 0;
  // The same text without the radius permission is plain invalid input.
  EXPECT_FALSE(isLength(DUT_Millimeters, 2, AString("R 250"), nullptr, &message, true, nullptr,
                        false, true, true));
  EXPECT_EQ(message, msg::kInvalidInput);
}

TEST(IsLength, RefusesBadTextsWithTheirMessageAndLeavesTheValue) {
  // The defaults describe the commonest refusal: whole text required, negatives and zero allowed,
  // invalid input expected. A row therefore names just what differs.
  const struct {
    DisplayUnitsType type;
    int accuracy;
    // Text that is no finite decimal number, such as "nan" or "1e400", is invalid input. "1e307"
    // is finite but becomes infinite when scaled to hundredths, so it gets the limit message
    // instead.
    const char* text;
    // Both permissions are judged on the result. 1/1000" at accuracy 3 is 0.008 of a step and
    // rounds to zero, so it is refused where zero is not allowed.
    bool wholeText = true, negativeAllowed = true, zeroAllowed = true;
    // The limit applies to the magnitude: -2000.001 and 2000.001 are both refused, while the
    // reading cases accept "2000" itself.
    int message = msg::kInvalidInput;
    const char* messageText = "Invalid Input";
  } cases[] = {
      {.type = DUT_Millimeters, .accuracy = 2, .text = ""},
      {.type = DUT_FeetFractionalInches, .accuracy = 5, .text = ""},
      {.type = DUT_Millimeters, .accuracy = 2, .text = "   "},
      {.type = DUT_Millimeters, .accuracy = 2, .text = "   ", .wholeText = false},
      {.type = DUT_Millimeters, .accuracy = 2, .text = "abc", .wholeText = false},
      {.type = DUT_FeetFractionalInches, .accuracy = 5, .text = "1/2"},
      {.type = DUT_FeetFractionalInches, .accuracy = 5, .text = "5 x"},
      {.type = DUT_FeetFractionalInches, .accuracy = 5, .text = "1/0\""},
      {.type = DUT_Millimeters, .accuracy = 0, .text = "30 cm 2 m"},
      {.type = DUT_Millimeters, .accuracy = 0, .text = "2 m 5"},
      {.type = DUT_Millimeters, .accuracy = 0, .text = "0 m 5"},
      {.type = DUT_Millimeters, .accuracy = 0, .text = "5 m m"},
      {.type = DUT_Meters, .accuracy = 2, .text = "1,5"},
      {.type = DUT_DecimalFeet, .accuracy = 2, .text = "1.5\"\""},
      // Only finite decimal numbers are numbers.
      {.type = DUT_Meters, .accuracy = 2, .text = "nan"},
      {.type = DUT_Meters, .accuracy = 2, .text = "NAN", .wholeText = false},
      {.type = DUT_Meters, .accuracy = 2, .text = "inf"},
      {.type = DUT_Meters, .accuracy = 2, .text = "infinity"},
      {.type = DUT_Meters, .accuracy = 2, .text = "0x10"},
      {.type = DUT_Meters, .accuracy = 2, .text = "1e400"},
      {.type = DUT_DecimalFeet, .accuracy = 2, .text = "nan"},
      {.type = DUT_DecimalFeet, .accuracy = 2, .text = "-inf"},
      {.type = DUT_FeetFractionalInches, .accuracy = 5, .text = "0x1A'"},
      {.type = DUT_FeetFractionalInches, .accuracy = 5, .text = "inf\""},
      {.type = DUT_DecimalInches, .accuracy = 2, .text = "nan\""},
      // Negatives, limits and zero.
      {.type = DUT_FeetFractionalInches,
       .accuracy = 5,
       .text = "-2",
       .negativeAllowed = false,
       .message = msg::kNonNegative,
       .messageText = "Please enter a non negative value."},
      {.type = DUT_Millimeters,
       .accuracy = 2,
       .text = "-1",
       .negativeAllowed = false,
       .message = msg::kNonNegative,
       .messageText = "Please enter a non negative value."},
      {.type = DUT_Meters,
       .accuracy = 3,
       .text = "2000.001",
       .message = msg::kLessThan2000,
       .messageText = "Please enter a value less than 2000"},
      {.type = DUT_DecimalFeet,
       .accuracy = 3,
       .text = "-2000.001",
       .message = msg::kLessThan2000,
       .messageText = "Please enter a value less than 2000"},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 5,
       .text = "99999999999999999999'",
       .message = msg::kLessThan2000,
       .messageText = "Please enter a value less than 2000"},
      // Finite text that overflows once rounded.
      {.type = DUT_Meters,
       .accuracy = 2,
       .text = "1e307",
       .message = msg::kLessThan2000,
       .messageText = "Please enter a value less than 2000"},
      {.type = DUT_DecimalInches,
       .accuracy = 2,
       .text = "1e307",
       .message = msg::kLessThan2000,
       .messageText = "Please enter a value less than 2000"},
      {.type = DUT_Millimeters,
       .accuracy = 2,
       .text = "0",
       .zeroAllowed = false,
       .message = msg::kPositive,
       .messageText = "Please enter a positive value."},
      {.type = DUT_Millimeters,
       .accuracy = 2,
       .text = "m",
       .zeroAllowed = false,
       .message = msg::kPositive,
       .messageText = "Please enter a positive value."},
      {.type = DUT_FeetFractionalInches,
       .accuracy = 3,
       .text = "1/1000\"",
       .zeroAllowed = false,
       .message = msg::kPositive,
       .messageText = "Please enter a positive value."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " text '" + c.text + "'");
    // Seeded so that a value written before the refusal would show; a caller's old value must
    // survive a bad entry.
    double value = kUntouched;
    int message = 0;
    EXPECT_FALSE(isLength(c.type, c.accuracy, AString(c.text), &value, &message, c.wholeText,
                          nullptr, false, c.negativeAllowed, c.zeroAllowed));
    EXPECT_EQ(message, c.message);
    // Checks the message id and the text behind it, so renumbering the strings or rewording them
    // shows up.
    EXPECT_EQ(AString::loadString(message).astr(), c.messageText);
    EXPECT_EQ(value, kUntouched);
    // Every pointer may be null.
    EXPECT_FALSE(isLength(c.type, c.accuracy, AString(c.text), nullptr, nullptr, c.wholeText,
                          nullptr, false, c.negativeAllowed, c.zeroAllowed));
  }
}

TEST(IsLength, UnknownMetricTypeIsWarnedAndReadAsMillimetres) {
  ScopedWarnCapture warnings;
  double value = 0;
  // 9 matches no known type, and the call still succeeds. The result tells which unit was assumed:
  // 1500 mm is 1.5 m, while centimetres would give 15 and metres 1500.
  EXPECT_TRUE(isLength(static_cast<DisplayUnitsType>(9), 2, AString("1500"), &value, nullptr, true,
                       nullptr, false, false, true));
  EXPECT_DOUBLE_EQ(value, 1.5);
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("unknown metric units type"), std::string::npos);
}

// A locale with a decimal comma must change nothing: numbers are the C locale's.
TEST(IsLength, ReadsAndWritesTheSameUnderADecimalCommaLocale) {
  // A null name asks for the current locale without changing it.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous ? previous : "C";
  // The second name is tried just when the first is not installed. A failed setlocale changes
  // nothing, so skipping here needs no restoring.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  // The results are kept in variables and judged after the locale is restored. The locale belongs
  // to the whole process, so nothing between the change and the restoring may leave the test
  // early.
  double value = 0;
  const bool readPoint =
      isLength(DUT_Meters, 2, AString("1.5"), &value, nullptr, true, nullptr, false, false, true);
  const bool readComma =
      isLength(DUT_Meters, 2, AString("1,5"), nullptr, nullptr, true, nullptr, false, false, true);
  const std::string text = formatted(DUT_Meters, 2, 1.5);
  // Must run before the checks below, so that neither their output nor later tests see the decimal
  // comma.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_TRUE(readPoint);
  EXPECT_DOUBLE_EQ(value, 1.5);
  // The comma is refused even where the locale would take it as the decimal point.
  EXPECT_FALSE(readComma);
  EXPECT_EQ(text, "1.50");
}

// ---------------------------------------------------------------------------------------
// Round trips

TEST(Conversions, FormattedLengthsReadBackWithinTheDisplayAccuracy) {
  // Covers zero, lengths that vanish when rounded, negatives and the limit. 1999.9 is written as
  // 2000 in whole metres and must still be read back.
  const double lengths[] = {0.0,      1e-4,  0.0123,    0.5,    1.0 / 96, 1.5,      3.14159265,
                            12.34567, 99.99, 1234.5678, 1999.9, -0.75,    -12.3456, -2000.0};
  const struct {
    DisplayUnitsType type;
    // Four accuracies for each type: decimal places, or powers of two for the two fractional
    // kinds, so 8 means 1/256 inch.
    int accuracies[4];
  } units[] = {
      {DUT_Meters, {0, 2, 3, 6}},
      {DUT_Centimeters, {0, 1, 2, 4}},
      {DUT_Millimeters, {0, 1, 2, 7}},
      {DUT_DecimalFeet, {0, 2, 3, 6}},
      {DUT_FeetFractionalInches, {0, 3, 5, 8}},
      {DUT_FractionalInches, {0, 3, 5, 7}},
      {DUT_DecimalInches, {0, 2, 4, 7}},
  };
  ScopedWarnCapture warnings; // zero with zero feet dropped warns
  for (const auto& u : units) {
    for (int accuracy : u.accuracies) {
      // Half a rounding step plus a little for floating-point error. Whole millimetres allow
      // 0.0005 m, and eighths of an inch allow 0.5 / 96, about 0.0052 ft.
      const double tolerance = 0.5 / quantumOf(u.type, accuracy) + 1e-9;
      for (double length : lengths) {
        // Counts through all 16 combinations of the four switches, one bit for each; 5, for
        // example, is compact with zero inches dropped.
        for (int flags = 0; flags < 16; ++flags) {
          const bool compact = flags & 1, dropFeet = flags & 2, dropInches = flags & 4,
                     suffix = flags & 8;
          AString text;
          // Each shortened form must stay readable by itself, including a lone 1/2" and a value
          // followed by "mm".
          formatLength(u.type, accuracy, length, &text, compact, dropFeet, dropInches, suffix);
          // Set after formatting, so that the trace can quote the text that failed to read back.
          SCOPED_TRACE(std::string("type ") + std::to_string(u.type) + " acc " +
                       std::to_string(accuracy) + " length " + std::to_string(length) + " text '" +
                       text.astr() + "'");
          double back = kUntouched;
          int message = 0;
          // Negatives and zero are allowed because the lengths include both, and small ones round
          // to zero. A refusal ends the test, with the message id in its output.
          ASSERT_TRUE(
              isLength(u.type, accuracy, text, &back, &message, true, nullptr, false, true, true))
              << message;
          EXPECT_NEAR(back, length, tolerance);
        }
      }
    }
  }
}

TEST(Conversions, SheetLengthsUseThePaperUnitsOfTheirSystem) {
  // Sheet lengths ignore the display unit within a system: both metric types write millimetres,
  // and the imperial ones write inches even when the display is in feet.
  const struct {
    DisplayUnitsType type;
    double length;
    const char* frac;
    // Seven decimals in this form. In metric the fractional form is the same text, since fractions
    // are used for inches alone: 1/96 ft is 1/8" in one and 0.1250000" in the other.
    const char* dec;
  } cases[] = {
      {DUT_Millimeters, 0.00025, "0.2500000", "0.2500000"},
      {DUT_Meters, 0.003, "3.0000000", "3.0000000"},
      {DUT_FeetFractionalInches, 1.0 / 96, "1/8\"", "0.1250000\""},
      {DUT_DecimalFeet, 1.0 / 96, "1/8\"", "0.1250000\""},
      {DUT_DecimalInches, 1.5, "18\"", "18.0000000\""},
      {DUT_FractionalInches, 0.0, "0\"", "0.0000000\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frac);
    AString frac, dec;
    formatFracSheetLength(c.type, c.length, &frac);
    formatDecSheetLength(c.type, c.length, &dec);
    EXPECT_EQ(frac.astr(), c.frac);
    EXPECT_EQ(dec.astr(), c.dec);
    double back = kUntouched;
    // The last two arguments permit negatives and zero, in that order. Zero must be allowed
    // because the last row holds it.
    ASSERT_TRUE(isFracSheetLength(c.type, frac, &back, nullptr, false, true));
    EXPECT_NEAR(back, c.length, 1e-9);
    // Reset so that the second reader cannot pass on the value left by the first.
    back = kUntouched;
    ASSERT_TRUE(isDecSheetLength(c.type, dec, &back, nullptr, false, true));
    EXPECT_NEAR(back, c.length, 1e-9);
  }
  // Paper sizes take their inches without the mark, but read as whole texts only.
  double value = 0;
  // A bare number is inches here, although isLength takes one as feet for this same type: 0.125 /
  // 12 = 1/96 ft.
  EXPECT_TRUE(
      isDecSheetLength(DUT_FeetFractionalInches, AString("0.125"), &value, nullptr, false, false));
  EXPECT_DOUBLE_EQ(value, 1.0 / 96);
  int message = 0;
  // The fraction itself is readable; the trailing "x" alone causes the refusal.
  EXPECT_FALSE(isFracSheetLength(DUT_FeetFractionalInches, AString("1/8 x"), nullptr, &message,
                                 false, false));
  EXPECT_EQ(message, msg::kInvalidInput);
  EXPECT_FALSE(isFracSheetLength(DUT_Millimeters, AString("-1"), nullptr, &message, false, true));
  EXPECT_EQ(message, msg::kNonNegative);
  EXPECT_FALSE(isDecSheetLength(DUT_DecimalFeet, AString("0"), nullptr, &message, false, false));
  EXPECT_EQ(message, msg::kPositive);
}

// ---------------------------------------------------------------------------------------
// Angles

AUnits angleUnits(int accuracy, AngleDisplayUnitsType type = ADUT_DecimalDegrees) {
  // Starts from default units and sets just the two properties that the angle cases vary.
  AUnits units;
  units.setAngleDisplayUnitsType(type);
  units.setAngleDisplayAccuracy(accuracy);
  return units;
}

// Angles are held in radians. It uses the conversions' own constant for pi, so comparisons are not
// disturbed by a slightly different one.
double degreesToRadians(double degrees) { return kConversionsPi * (1.0 / 180.0) * degrees; }

TEST(Angles, FormatAndReadDecimalDegrees) {
  // Rounding acts on the degrees and does not wrap: 359.96 at one decimal is 360.0 and not 0.0.
  // Trailing zeros are kept to the accuracy.
  const struct {
    int accuracy;
    double degrees;
    const char* text;
  } formats[] = {
      {2, 30, "30.00°"},     {0, 30, "30°"},        {2, -45, "-45.00°"},
      {3, 0.1236, "0.124°"}, {1, 359.96, "360.0°"}, {2, 0, "0.00°"},
  };
  for (const auto& c : formats) {
    AString text;
    formatAngle(angleUnits(c.accuracy), degreesToRadians(c.degrees), &text);
    EXPECT_EQ(text.astr(), c.text);
  }

  const struct {
    int accuracy;
    const char* text;
    bool wholeText = true;
    double degrees;
    // Counts characters and not bytes, so the degree mark is one: "30°" uses 3. Leading blanks
    // count and trailing ones do not, which gives 8 for " -45.5 ° ".
    int charsUsed;
  } reads[] = {
      {.accuracy = 2, .text = "30", .degrees = 30, .charsUsed = 2},
      {.accuracy = 2, .text = "30°", .degrees = 30, .charsUsed = 3},
      {.accuracy = 2, .text = " -45.5 ° ", .degrees = -45.5, .charsUsed = 8},
      {.accuracy = 0, .text = "29.6", .degrees = 30, .charsUsed = 4},
      {.accuracy = 2, .text = "+1e1", .degrees = 10, .charsUsed = 4},
      {.accuracy = 2, .text = "30 x", .wholeText = false, .degrees = 30, .charsUsed = 2},
      {.accuracy = 2, .text = "12.344° rest", .wholeText = false, .degrees = 12.34, .charsUsed = 7},
      // A letter right after it: no degree mark.
      {.accuracy = 2, .text = "12.344°rest", .wholeText = false, .degrees = 12.34, .charsUsed = 6},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.text);
    double radians = kUntouched;
    int used = -1;
    ASSERT_TRUE(isAngle(angleUnits(c.accuracy), AString(c.text), &radians, c.wholeText, &used));
    // The expected angle is the rounded one: "29.6" at accuracy 0 must give exactly 30 degrees.
    EXPECT_NEAR(radians, degreesToRadians(c.degrees), 1e-12);
    EXPECT_EQ(used, c.charsUsed);
  }
}

TEST(Angles, RefuseTextsThatAreNoFiniteAngle) {
  // A lone degree mark has no number. "1e307" is finite by itself but overflows when scaled to two
  // decimals, so it is refused like "1e400".
  const char* bad[] = {"",          "   ",  "°",     "30 x",  "nan", "inf",
                       "-infinity", "0x1A", "1e400", "1e307", "30,5"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    double radians = kUntouched;
    EXPECT_FALSE(isAngle(angleUnits(2), AString(text), &radians, true, nullptr));
    // There is no message here, so the bool and the untouched value are all a caller has to go by.
    EXPECT_EQ(radians, kUntouched);
  }
}

TEST(Angles, FormattedAnglesReadBackWithinTheAccuracy) {
  // Includes a negative angle and 100 radians, about 5730 degrees, so neither direction may fold
  // an angle into one turn.
  const double angles[] = {0, 0.1, 0.5235987755982988, 1.0, -2.5, 3.14159265358979, 6.2, 100.0};
  for (int accuracy : {0, 1, 2, 4, 8}) {
    for (double radians : angles) {
      AString text;
      formatAngle(angleUnits(accuracy), radians, &text);
      SCOPED_TRACE(text.astr());
      double back = kUntouched;
      ASSERT_TRUE(isAngle(angleUnits(accuracy), text, &back, true, nullptr));
      // Half a unit of the last decimal, taken from degrees to radians; at accuracy 1 that is 0.05
      // degrees, about 0.00087.
      EXPECT_NEAR(back, radians, degreesToRadians(0.5 * std::pow(10.0, -accuracy)) + 1e-12);
    }
  }
}

TEST(Angles, DegreesAndMinutesHaveNoTextAndOtherTypesAreBrokenInvariants) {
  {
    // Its own block, so that the capture ends before the crash handler below is set up.
    ScopedWarnCapture warnings;
    double radians = kUntouched;
    EXPECT_FALSE(
        isAngle(angleUnits(2, ADUT_DegreesMinutes), AString("30"), &radians, true, nullptr));
    EXPECT_EQ(radians, kUntouched);
    // A preset text shows that the writer leaves the string alone when it has no form for the
    // type, so a caller must not expect it to be cleared.
    AString text("unchanged");
    formatAngle(angleUnits(2, ADUT_DegreesMinutes), 1.0, &text);
    EXPECT_EQ(text.astr(), "unchanged");
    // One report from each call, in call order: reading first, then writing.
    ASSERT_EQ(warnings.reports().size(), 2u);
    EXPECT_NE(warnings.reports()[0].find("isAngle: degrees and minutes not supported"),
              std::string::npos);
    EXPECT_NE(warnings.reports()[1].find("formatAngle: degrees and minutes not supported"),
              std::string::npos);
  }
  ScopedThrowingCrashHandler crashes;
  // 5 is no known angle type. Unlike degrees and minutes, which are reported and refused, it ends
  // in the crash handler in both directions.
  const AUnits other = angleUnits(2, static_cast<AngleDisplayUnitsType>(5));
  AString text;
  EXPECT_THROW(isAngle(other, AString("30"), nullptr, true, nullptr), DbgCrashException);
  EXPECT_THROW(formatAngle(other, 1.0, &text), DbgCrashException);
}

// ---------------------------------------------------------------------------------------
// Millimetres

TEST(Conversions, MillimetresFromAndToEachUnitSystem) {
  const AUnits metric(UT_Metric), imperial(UT_Imperial);
  // The internal unit decides the factor: 1000 mm to a metre, and 304.8 mm to a foot in the
  // imperial checks.
  EXPECT_DOUBLE_EQ(convertToMM(metric, 1.5), 1500.0);
  EXPECT_DOUBLE_EQ(convertToMM(imperial, 1.0), 304.8);
  EXPECT_DOUBLE_EQ(convertToMM(imperial, 10.0), 3048.0);
  EXPECT_DOUBLE_EQ(convertFromMM(metric, 250.0), 0.25);
  EXPECT_DOUBLE_EQ(convertFromMM(imperial, 304.8), 1.0);
  // Zero and negatives pass through both conversions like other lengths, with no rounding to a
  // display accuracy, hence the small tolerance.
  for (double length : {0.0, 0.001, 1.0, 3.3, -7.25, 2000.0}) {
    EXPECT_NEAR(convertFromMM(metric, convertToMM(metric, length)), length, 1e-12);
    EXPECT_NEAR(convertFromMM(imperial, convertToMM(imperial, length)), length, 1e-12);
  }
}

} // namespace
