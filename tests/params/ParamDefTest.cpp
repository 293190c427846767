// Parameter definitions of every plain kind: the text of a value, reading text back with
// bounds and messages, the control kind and choices, and the stored form of each kind.

#include "ParamTestDocument.h"

#include "params/Conversions.h"
#include "params/Params.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "vospin/Fonts.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

const ElementId kId(-1001300);
const AString kCaption(L"Width");
// These two values appear in no expected result, so finding one after a refused text proves that
// the output was not written.
constexpr int kUntouchedInt = 77;
constexpr double kUntouched = 42.25;

// What reading a text gave: the value (untouched on failure) and the message.
template <class T> struct Scan {
  bool ok;
  T value;
  std::string message;
};

// The value and message are filled beforehand, so a field the definition leaves alone keeps its
// marker. T must be the type the definition stores (int, double or AString), because the value
// goes through the base class as a bare pointer.
template <class T>
Scan<T> scan(const ParamDef& def, const ControlledConstDocAccess& access, const AString& text,
             T untouched) {
  T value = untouched;
  AString message(L"(none)");
  bool ok = def.scanString(access, text, &value, &message);
  return {ok, value, message.astr()};
}

// The text starts with a marker too, so a formatter that writes nothing cannot pass for one that
// writes an empty text.
template <class T>
std::string format(const ParamDef& def, const ControlledConstDocAccess& access, T value) {
  AString text(L"(untouched)");
  def.formatString(access, &value, &text);
  return text.astr();
}

// ---------------------------------------------------------------------------------------
// Integers

TEST(ParamDefInt, ReadsIntegersWithinItsBoundsAndNamesTheBoundsWhenRefusing) {
  // An access without a document is enough here, since integers do not depend on display units.
  ControlledConstDocAccess none;
  ParamDefInt bounded(kId, kCaption, 1, 10);
  // With the full int range there are no bounds worth naming, so a refusal uses the general
  // message instead.
  ParamDefInt full(kId, kCaption, INT_MIN, INT_MAX);
  // The table below keeps pointers into this string, so it must outlive the table.
  const std::string between = "Please enter an integer between 1 and 10";
  // The cases sit on the edges: 1 and 10 are accepted, 0 and 11 refused, and text that is no
  // number gets the same bounds message. 2147483648 is one more than INT_MAX and must be refused,
  // not wrapped round. Fractions, empty text and a leading space are refused too.
  const struct {
    const ParamDefInt* def;
    const wchar_t* text;
    bool ok;
    int value;
    const char* message;
  } cases[] = {
      {&bounded, L"10", true, 10, "(none)"},
      {&bounded, L"1", true, 1, "(none)"},
      {&bounded, L"0", false, kUntouchedInt, between.c_str()},
      {&bounded, L"11", false, kUntouchedInt, between.c_str()},
      {&bounded, L"five", false, kUntouchedInt, between.c_str()},
      {&full, L"-2147483648", true, INT_MIN, "(none)"},
      {&full, L"2147483648", false, kUntouchedInt, "Please enter a valid integer"},
      {&full, L"1.5", false, kUntouchedInt, "Please enter a valid integer"},
      {&full, L"", false, kUntouchedInt, "Please enter a valid integer"},
      {&full, L" 3", false, kUntouchedInt, "Please enter a valid integer"},
  };
  for (const auto& c : cases) {
    Scan<int> r = scan(*c.def, none, c.text, kUntouchedInt);
    EXPECT_EQ(r.ok, c.ok) << AString(c.text).astr();
    EXPECT_EQ(r.value, c.value) << AString(c.text).astr();
    EXPECT_EQ(r.message, c.message) << AString(c.text).astr();
  }
  // Both pointers may be null when the text is refused.
  EXPECT_FALSE(bounded.scanString(none, L"0", nullptr, nullptr)) << "no message wanted";
  // Formatting does not check bounds: -42 lies outside 1 to 10 and is still written.
  EXPECT_EQ(format(bounded, none, -42), "-42");
  EXPECT_EQ(bounded.getStorageType(), StorageTypeInt);
  EXPECT_EQ(bounded.getCtrlType(), 10030);
}

// ---------------------------------------------------------------------------------------
// Plain numbers and areas

TEST(ParamDefDouble, WritesTwoDecimalsAndReadsOnlyFiniteDecimalNumbers) {
  ControlledConstDocAccess none;
  ParamDefDouble def(kId, kCaption);
  EXPECT_EQ(format(def, none, 2.5), "2.50");
  // -0.125 is exact in binary, so at two decimals it is a true tie. The expected text goes to the
  // even digit, giving -0.12 and not -0.13.
  EXPECT_EQ(format(def, none, -0.125), "-0.12");
  Scan<double> ok = scan(def, none, L"-3.75", kUntouched);
  EXPECT_TRUE(ok.ok);
  // -3.75 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(ok.value, -3.75);
  // The C library's strtod would take nan, inf and 0x10 and turn 1e999 into infinity, so accepting
  // whatever it parses would fail here. A comma is no decimal separator either, so 2,5 is not read
  // as 2.
  for (const wchar_t* bad : {L"", L"abc", L"nan", L"inf", L"1e999", L"0x10", L"2,5"}) {
    Scan<double> r = scan(def, none, bad, kUntouched);
    EXPECT_FALSE(r.ok) << AString(bad).astr();
    EXPECT_EQ(r.value, kUntouched);
    EXPECT_EQ(r.message, "Please enter a valid floating point number.");
  }
  EXPECT_EQ(def.getCtrlType(), 10021);
}

TEST(ParamDefArea, ReadsItsOwnTextAndBareNumbersButNothingElse) {
  ControlledConstDocAccess none;
  ParamDefArea def(kId, kCaption);
  // Areas are written as whole numbers, so the .4 is lost in the text.
  EXPECT_EQ(format(def, none, 1234.4), "1234 SF");
  // The unit may be left out and its case does not matter, but when present it needs a space
  // before it and a number in front, so "1234SF" and " SF" are refused.
  const struct {
    const wchar_t* text;
    bool ok;
    double value;
  } cases[] = {
      {L"1234 SF", true, 1234},
      {L"1235", true, 1235},
      {L"12", true, 12},
      {L"7", true, 7},
      {L"0.5 sf", true, 0.5},
      {L"SF", false, kUntouched},
      {L" SF", false, kUntouched},
      {L"", false, kUntouched},
      {L"1234 XX", false, kUntouched},
      {L"1234SF", false, kUntouched},
      {L"nan SF", false, kUntouched},
  };
  for (const auto& c : cases) {
    Scan<double> r = scan(def, none, c.text, kUntouched);
    EXPECT_EQ(r.ok, c.ok) << AString(c.text).astr();
    EXPECT_EQ(r.value, c.value) << AString(c.text).astr();
    EXPECT_EQ(r.message, "(none)") << "an area has no message of its own";
  }
  // Every text it writes reads back.
  for (double area : {0.0, 1.0, 99.0, 123456.0}) {
    AString text;
    def.formatString(none, &area, &text);
    EXPECT_EQ(scan(def, none, text, kUntouched).value, area) << text.astr();
  }
}

// ---------------------------------------------------------------------------------------
// Lengths and angles, in the document's units

using ParamDefUnits = ParamDocTest;

TEST_F(ParamDefUnits, ALengthIsWrittenAndReadInTheDocumentsDisplayUnits) {
  ParamDefLength def(kId, kCaption, false, false);
  // In this document lengths are held in metres, so 1.5 is shown as 1500.00 millimetres and a
  // typed 1500 without a unit is read back as 1.5.
  setDisplay(DUT_Millimeters, 2);
  EXPECT_EQ(format(def, access(), 1.5), "1500.00");
  Scan<double> r = scan(def, access(), L"1500", kUntouched);
  EXPECT_TRUE(r.ok);
  EXPECT_DOUBLE_EQ(r.value, 1.5);
  setDisplay(DUT_Meters, 3);
  EXPECT_EQ(format(def, access(), 1.5), "1.500");

  // The new document replaces the metric one, so the display is set again and access() is asked
  // for afresh in each call that follows.
  newDocument(UT_Imperial);
  setDisplay(DUT_FeetFractionalInches, 3);
  AString text;
  double length = 5.5;
  def.formatString(access(), &length, &text);
  AString expected;
  // The expected text comes from formatLength with the same unit and accuracy, so the test checks
  // what the definition passes on and not how fractions are spelled.
  formatLength(DUT_FeetFractionalInches, 3, 5.5, &expected, false, false, false, false);
  EXPECT_EQ(text, expected);
  r = scan(def, access(), text, kUntouched);
  EXPECT_TRUE(r.ok) << text.astr();
  EXPECT_DOUBLE_EQ(r.value, 5.5);
}

TEST_F(ParamDefUnits, ALengthIsRefusedWithTheMessageOfItsFault) {
  // Numbers typed without a unit are taken as millimetres from here on, so -2 means -0.002 metres.
  setDisplay(DUT_Millimeters, 2);
  // The last two arguments are the sheet-sized flag and whether negatives are allowed; these two
  // definitions differ only in the second.
  ParamDefLength positive(kId, kCaption, false, false);
  ParamDefLength signedLength(kId, kCaption, false, true);
  // Each fault has its own message: a negative where none is allowed, unreadable or leftover text,
  // and a value that is too large. A typed unit overrides the display, so "2000 m" is 2000 metres;
  // that limit itself is accepted, and 2001 is refused.
  const struct {
    const ParamDefLength* def;
    const wchar_t* text;
    bool ok;
    double value;
    const char* message;
  } cases[] = {
      {&positive, L"-2", false, kUntouched, "Please enter a non negative value."},
      {&signedLength, L"-2", true, -0.002, "(none)"},
      {&positive, L"abc", false, kUntouched, "Invalid Input"},
      {&positive, L"", false, kUntouched, "Invalid Input"},
      {&positive, L"12 mm and more", false, kUntouched, "Invalid Input"},
      {&positive, L"2000 m", true, 2000.0, "(none)"},
      {&positive, L"2001 m", false, kUntouched, "Please enter a value less than 2000"},
      {&positive, L"0", true, 0.0, "(none)"},
  };
  for (const auto& c : cases) {
    Scan<double> r = scan(*c.def, access(), c.text, kUntouched);
    EXPECT_EQ(r.ok, c.ok) << AString(c.text).astr();
    EXPECT_DOUBLE_EQ(r.value, c.value) << AString(c.text).astr();
    EXPECT_EQ(r.message, c.message) << AString(c.text).astr();
  }
}

TEST_F(ParamDefUnits, ASizeOnPaperIsShownInWholeMillimetresOrFractionalInches) {
  ParamDefLength def(kId, kCaption, true, false);
  setDisplay(DUT_Meters, 4);
  // The display is set to metres with four decimals, yet a sheet-sized length of 0.003 metres is
  // written as 3 mm.
  EXPECT_EQ(format(def, access(), 0.003), "3 mm") << "the paper unit, whatever the display";
  // Reading uses the same paper unit: a bare 3 means 3 millimetres, not 3 metres.
  Scan<double> r = scan(def, access(), L"3", kUntouched);
  EXPECT_TRUE(r.ok);
  EXPECT_DOUBLE_EQ(r.value, 0.003);

  newDocument(UT_Imperial);
  setDisplay(DUT_DecimalFeet, 2);
  // Imperial lengths are held in feet, so a quarter of an inch is 0.25 / 12, about 0.0208.
  const double quarterInch = 0.25 / 12;
  AString text;
  def.formatString(access(), &quarterInch, &text);
  AString expected;
  // The expected text is in fractional inches with accuracy 7, although the display is decimal
  // feet.
  formatLength(DUT_FractionalInches, 7, quarterInch, &expected, true, true, true, false);
  EXPECT_EQ(text, expected);
  // The written text must read back to the same length, so reading has to understand the inch form
  // as well.
  r = scan(def, access(), text, kUntouched);
  EXPECT_TRUE(r.ok) << text.astr();
  EXPECT_DOUBLE_EQ(r.value, quarterInch);
}

TEST_F(ParamDefUnits, AnAngleIsCheckedInWholeDegreesCutTowardZero) {
  setAngleAccuracy(2);
  // Angles are held in radians; this factor turns them back into degrees for the comparison.
  const double degree = kConversionsPi / 180;
  ParamDefAngle right(kId, kCaption, 0, 90);
  ParamDefAngle symmetric(kId, kCaption, -90, 90);
  ParamDefAngle full(kId, kCaption, INT_MIN, INT_MAX);
  const std::string between = "Please enter an angle between 0 and 90 degrees";
  // The fraction is dropped before the bounds are checked, but the full value is kept: 90.4 counts
  // as 90 and passes, -0.5 counts as 0 and passes a lower bound of 0, and -90.99 counts as -90. 91
  // and -91 lose nothing and are refused.
  const struct {
    const ParamDefAngle* def;
    const wchar_t* text;
    bool ok;
    double degrees;
    const char* message;
  } cases[] = {
      {&right, L"90.4", true, 90.4, "(none)"},
      {&right, L"90", true, 90, "(none)"},
      {&right, L"91", false, 91, between.c_str()},
      {&right, L"-0.5", true, -0.5, "(none)"},
      {&symmetric, L"-90.99", true, -90.99, "(none)"},
      {&symmetric, L"-91", false, -91, "Please enter an angle between -90 and 90 degrees"},
      {&full, L"abc", false, 0, "Please enter an angle"},
      // Far beyond any int: refused, not an overflow of the degrees.
      {&full, L"1e300", false, 1e300, "Please enter an angle"},
  };
  for (const auto& c : cases) {
    Scan<double> r = scan(*c.def, access(), c.text, kUntouched);
    EXPECT_EQ(r.ok, c.ok) << AString(c.text).astr();
    EXPECT_EQ(r.message, c.message) << AString(c.text).astr();
    // The degrees are compared only for accepted texts; in refused rows that column is informative
    // only.
    if (c.ok) {
      // Going from degrees to radians and back is not exact, hence the small tolerance.
      EXPECT_NEAR(r.value / degree, c.degrees, 1e-9) << AString(c.text).astr();
    }
  }
  AString expected;
  // 0.5 is in radians, and the text expected for it follows the document's own angle units.
  formatAngle(m_doc->getAUnits(), 0.5, &expected);
  EXPECT_EQ(format(right, access(), 0.5), expected.astr());
  EXPECT_EQ(right.getCtrlType(), 10021);
}

// ---------------------------------------------------------------------------------------
// Text, fonts and buttons

TEST(ParamDefText, TextKindsTakeAnyTextAsTypedAndOfferTheirChoices) {
  ControlledConstDocAccess none;
  ParamDefString str(kId, kCaption);
  ParamDefText text(kId, kCaption);
  ParamDefFont font(kId, kCaption);
  // The list type is spelled out because the three addresses have different pointer types, from
  // which a plain braced list could not deduce a common one.
  for (const ParamDef* def : std::initializer_list<const ParamDef*>{&str, &text, &font}) {
    for (const wchar_t* typed : {L"", L"  Brick, red  ", L"Ünïcode"}) {
      // The old text shows that an empty input really replaces the value and is not taken as no
      // input.
      AString value(L"old");
      EXPECT_TRUE(def->scanString(none, typed, &value, nullptr));
      // Leading and trailing spaces, commas and non-ASCII letters come through unchanged; nothing
      // is trimmed.
      EXPECT_EQ(value, AString(typed));
      EXPECT_EQ(format(*def, none, AString(typed)), AString(typed).astr());
    }
    EXPECT_EQ(def->getStorageType(), StorageTypeString);
  }
  EXPECT_EQ(str.getCtrlType(), 10021);
  EXPECT_EQ(text.getCtrlType(), 10287);
  EXPECT_EQ(font.getCtrlType(), 10024);

  // The list starts with one entry, so the checks show that choices are appended and that a plain
  // string, which offers none, leaves the list alone.
  Arr<AString> choices = {AString(L"kept")};
  EXPECT_FALSE(str.getChoiceList(nullptr, nullptr, &choices));
  EXPECT_TRUE(text.getChoiceList(nullptr, nullptr, &choices));
  EXPECT_EQ(choices, (Arr<AString>{AString(L"kept"), AString(L"Edit...")}));
  Arr<AString> fonts;
  EXPECT_TRUE(font.getChoiceList(nullptr, nullptr, &fonts));
  // The font definition offers the complete list of enumAllFonts, in the same order.
  EXPECT_EQ(fonts, enumAllFonts());
}

TEST(ParamDefButton, OffersItsTextAsTheOnlyChoiceAndWarnsWhenAskedForText) {
  // The capture is set up first so that it collects the warnings of the two calls made further
  // down.
  ScopedWarnCapture warnings;
  ControlledConstDocAccess none;
  ParamDefButton def(kId, kCaption);
  def.setButtonText(L"Edit Type...");
  Arr<AString> choices;
  EXPECT_TRUE(def.getChoiceList(nullptr, nullptr, &choices));
  EXPECT_EQ(choices, (Arr<AString>{AString(L"Edit Type...")}));
  // A button holds no value, which is why formatting and scanning it are treated as calling
  // mistakes.
  EXPECT_EQ(def.getStorageType(), StorageTypeNone);
  EXPECT_EQ(def.getCtrlType(), 10702);
  Arr<ElementId> elements;
  // A plain button with no behaviour of its own reports the click as not handled.
  EXPECT_FALSE(def.onClickedButton(nullptr, elements));

  AString text(L"untouched");
  // The value pointer is null here, so the call must warn and return without reading it, and leave
  // the text alone.
  def.formatString(none, nullptr, &text);
  EXPECT_EQ(text, AString(L"untouched"));
  EXPECT_FALSE(def.scanString(none, L"x", nullptr, &text));
  EXPECT_EQ(text, AString(L"untouched"));
  // Exactly one warning per call is expected: one from formatString and one from scanString.
  ASSERT_EQ(warnings.reports().size(), 2u);
  EXPECT_TRUE(warned(warnings, "unexpected call to formatString"));
  EXPECT_TRUE(warned(warnings, "unexpected call to scanStringString"));
}

TEST(ParamDef, TheBaseOffersNoChoicesDisablesNothingAndLoadsCaptionsById) {
  // The caption is given as a number here, and the constructor loads the text for it.
  ParamDefInt def(kId, 10148, 0, 5);
  EXPECT_EQ(def.getCaption(), AString(L"Id"));
  EXPECT_EQ(def.getParamId(), kId);
  EXPECT_FALSE(def.getRequireUnique());
  EXPECT_FALSE(def.isReadOnly());
  Arr<AString> choices;
  EXPECT_FALSE(def.getChoiceList(nullptr, nullptr, &choices));
  int value = 3;
  // One id is already in the list, so the final check would notice either call clearing it or
  // adding to it.
  Arr<ElementId> ids = {ElementId(9)};
  def.getDisabledParamIds(&value, &ids);
  def.getAllDisabledParamIds(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(9)}));
  AString full;
  // For an integer the full form is the same text as the short one, and no document is needed.
  def.formatStringFull(ControlledConstDocAccess(), &value, &full);
  EXPECT_EQ(full, AString(L"3"));
}

// ---------------------------------------------------------------------------------------
// Stored forms

Owner<ParamDef> roundTrip(const ParamDef& def) {
  // Loading through the base class means the stored bytes alone must decide which kind is created.
  return AArchive::loadAs<ParamDef>(AArchive::store(def));
}

TEST(ParamDefStoredForm, EveryKindComesBackAsItselfWithItsStoredFieldsOnly) {
  std::vector<std::unique_ptr<ParamDef>> defs;
  defs.emplace_back(new ParamDefInt(kId, kCaption, -3, 12));
  defs.emplace_back(new ParamDefDouble(kId, kCaption));
  defs.emplace_back(new ParamDefLength(kId, kCaption, true, true));
  defs.emplace_back(new ParamDefAngle(kId, kCaption, -45, 45));
  defs.emplace_back(new ParamDefArea(kId, kCaption));
  defs.emplace_back(new ParamDefString(kId, kCaption));
  defs.emplace_back(new ParamDefText(kId, kCaption));
  defs.emplace_back(new ParamDefFont(kId, kCaption));
  // The raw pointer stays usable after the vector takes ownership, because a growing vector moves
  // its owning pointers and not the objects.
  auto* button = new ParamDefButton(kId, kCaption);
  button->setButtonText(L"Press");
  defs.emplace_back(button);
  for (const auto& def : defs) {
    // Both flags are set away from their default, so the reloaded copy shows which one is stored:
    // read-only returns as true, require-unique falls back to false.
    def->setReadOnly(true);
    def->setRequireUnique(true);
    Owner<ParamDef> back = roundTrip(*def);
    const std::string kind = def->GetRuntimeClass()->name();
    // A null result has to stop the test here, as the lines below go through the pointer.
    ASSERT_TRUE(back) << kind;
    EXPECT_EQ(back->GetRuntimeClass(), def->GetRuntimeClass()) << kind;
    EXPECT_EQ(back->getParamId(), kId) << kind;
    EXPECT_EQ(back->getCaption(), kCaption) << kind;
    EXPECT_TRUE(back->isReadOnly()) << kind;
    EXPECT_FALSE(back->getRequireUnique()) << kind << ": set at registration, not stored";
  }
  // The positions 0, 2 and 3 used from here on follow the order in which the kinds were added
  // above. release() gives up ownership, hence the delete after the checks.
  auto* i = dynamic_cast<ParamDefInt*>(roundTrip(*defs[0]).release());
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->getLowBound(), -3);
  EXPECT_EQ(i->getUpBound(), 12);
  delete i;
  Owner<ParamDef> length = roundTrip(*defs[2]);
  // The static casts rely on the loop above, which compared the runtime class of each reloaded
  // kind with the original.
  EXPECT_TRUE(static_cast<ParamDefLength*>(length.get())->isSheetSized());
  EXPECT_TRUE(static_cast<ParamDefLength*>(length.get())->getAllowNegatives());
  Owner<ParamDef> angle = roundTrip(*defs[3]);
  EXPECT_EQ(static_cast<ParamDefAngle*>(angle.get())->getLowBound(), -45);
  EXPECT_EQ(static_cast<ParamDefAngle*>(angle.get())->getUpBound(), 45);
  Owner<ParamDef> pressed = roundTrip(*button);
  // The text Press was set before storing but is not part of the stored form, so it comes back
  // empty.
  EXPECT_EQ(static_cast<ParamDefButton*>(pressed.get())->getButtonText(), AString());
}

TEST(ParamDefStoredForm, DataDictionariesNameTheFieldsWithTheirVersions) {
  // A class's table lists only the fields it adds itself, so the id, caption and read-only flag
  // appear under ParamDef and not again under each kind.
  auto names = [](const ARuntimeClass& cls) {
    std::vector<std::string> out;
    for (const ADDEntry& e : cls.table()->entries()) out.push_back(e.name());
    return out;
  };
  using V = std::vector<std::string>;
  // Kinds that add no fields have version 0, the others version 1. Changing, renaming or
  // reordering a stored field has to show up here.
  const struct {
    const ARuntimeClass& cls;
    uint32_t version;
    V fields;
  } cases[] = {
      {ParamDef::classInfo(), 1, V{"m_paramElemId", "m_caption", "m_readOnly"}},
      {ParamDefInt::classInfo(), 1, V{"m_lowBound", "m_upBound"}},
      {ParamDefDouble::classInfo(), 0, V{}},
      {ParamDefLength::classInfo(), 1, V{"m_sheetSized", "m_allowNegatives"}},
      {ParamDefAngle::classInfo(), 1, V{"m_lowBound", "m_upBound"}},
      {ParamDefArea::classInfo(), 0, V{}},
      {ParamDefString::classInfo(), 0, V{}},
      {ParamDefText::classInfo(), 0, V{}},
      {ParamDefFont::classInfo(), 0, V{}},
      {ParamDefButton::classInfo(), 0, V{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cls.table()->version(), c.version) << c.cls.name();
    EXPECT_EQ(names(c.cls), c.fields) << c.cls.name();
    // No kind has fields kept for older forms or a step that runs after reading, so the listed
    // fields are the whole stored form.
    EXPECT_TRUE(c.cls.table()->oldFields().empty()) << c.cls.name();
    EXPECT_EQ(c.cls.table()->postReadStep(), nullptr) << c.cls.name();
  }
  // The base class cannot be created by itself; only the concrete kinds can.
  EXPECT_FALSE(ParamDef::classInfo().isCreatable());
}

TEST(ParamDefStoredForm, KindsMadeForReadingHaveTheDocumentedDefaults) {
  // CreateObject builds the empty object through the runtime class, with no constructor arguments,
  // so these are the values present before any stored field is read.
  Owner<AObject> i(ParamDefInt::classInfo().CreateObject());
  auto* def = static_cast<ParamDefInt*>(i.get());
  EXPECT_EQ(def->getParamId(), ElementId(-1));
  // The default bounds span the whole int range, so an integer definition made this way refuses no
  // int.
  EXPECT_EQ(def->getLowBound(), INT_MIN);
  EXPECT_EQ(def->getUpBound(), INT_MAX);
  Owner<AObject> l(ParamDefLength::classInfo().CreateObject());
  EXPECT_FALSE(static_cast<ParamDefLength*>(l.get())->isSheetSized());
  EXPECT_FALSE(static_cast<ParamDefLength*>(l.get())->getAllowNegatives());
}

TEST(ParamDefStoredForm, ATruncatedDefinitionIsRefused) {
  ParamDefInt def(kId, kCaption, 1, 2);
  std::string bytes = AArchive::store(def);
  // One cut falls in the middle and one drops just the last byte; even that single missing byte
  // must raise an exception and not yield a partly filled definition.
  for (size_t cut : {bytes.size() / 2, bytes.size() - 1})
    EXPECT_THROW(AArchive::load(bytes.substr(0, cut)), Archive::Exception) << cut;
}

} // namespace
