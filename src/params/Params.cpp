// Parameter definitions of the plain kinds (integer, yes or no, length, angle, text and the
// others): their captions, storage types, text of a value both ways and grid controls.

#include "params/Params.h"

#include "model/ControlledDocAccess.h"
#include "model/MessageIds.h"
#include "params/Conversions.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "vospin/Fonts.h"

#include <cmath>

namespace {

// The single entry that ParamDefText::getChoiceList offers; it labels an action and is not a value
// of the parameter.
constexpr int kEditChoice = 10294; // "Edit..."

// Scanners pass their optional message straight in; with null the string table is not even read.
void setMessage(AString* message, int stringId) {
  if (message) *message = AString::loadString(stringId);
}

// The string behind `stringId` must hold exactly two %d, low bound first. With kMsgIntegerBetween,
// 1 and 10 the user reads "Please enter an integer between 1 and 10".
void setBoundsMessage(AString* message, int stringId, int low, int up) {
  if (message) *message = AString::format(AString::loadString(stringId).c_str(), low, up);
}

// Both bounds must be at their extremes. With only one of them open, the scanners still use the
// message with bounds and show the extreme number in it.
bool isFullRange(int low, int up) { return low == INT32_MIN && up == INT32_MAX; }

// The display type and accuracy of a length: a size on paper is shown in the paper units of
// the display type, to 1/128 inch or whole millimetres.
struct LengthDisplay {
  DisplayUnitsType type;
  int accuracy;
  // True only for a sheet size in a document that is not imperial. Only formatting uses it; the
  // scanner passes type and accuracy alone.
  bool mmSuffix;
};

// ParamDefLength formats and scans through this one function, so a text is read back under the
// same display type and accuracy it was written with.
LengthDisplay lengthDisplay(const ControlledConstDocAccess& access, bool sheetSized) {
  const AUnits& units = access.getAUnits();
  LengthDisplay d{units.getDisplayUnitsType(), units.getDisplayAccuracy(), false};
  if (sheetSized) {
    const bool imperial = access.getUnitsType() == UT_Imperial;
    d.type = convertToFracSheetUnits(d.type);
    // The 7 gives the 1/128 inch named above, 2 to the 7th being 128; the 0 gives whole
    // millimetres. The choice follows the document's unit system, not the display type.
    d.accuracy = imperial ? 7 : 0;
    d.mmSuffix = !imperial;
  }
  return d;
}

// The cast is unchecked: `value` must point to an AString, which holds for definitions whose
// storage type is StorageTypeString.
void formatText(const void* value, AString* text) { *text = *static_cast<const AString*>(value); }

// Every text is accepted, the empty one included, so the text kinds have no failure to report and
// leave `message` alone.
bool scanText(const AString& text, void* value) {
  *static_cast<AString*>(value) = text;
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// ParamDef

IMPLEMENT_SERIAL(ParamDef, AObject)

ADDTable ParamDef::describe() {
  // m_requireUnique is not listed, so a definition that is read back has it false until
  // registration sets it again.
  return ADDTable(1)
      .field<&ParamDef::m_paramElemId>("m_paramElemId")
      .field<&ParamDef::m_caption>("m_caption")
      .field<&ParamDef::m_readOnly>("m_readOnly");
}

// A caption given as a string id was already loaded when the ParamCaption was built. The
// definition keeps only the text, and a later change has to go through setCaption.
ParamDef::ParamDef(ElementId id, const ParamCaption& caption)
    : m_paramElemId(id), m_caption(caption.text) {}

// The call is virtual, so a kind that overrides only formatString gets a matching full text.
void ParamDef::formatStringFull(const ControlledConstDocAccess& access, const void* value,
                                AString* text) const {
  formatString(access, value, text);
}

bool ParamDef::getChoiceList(ADocument*, const Arr<ElementId>*, Arr<AString>*) const {
  return false;
}

void ParamDef::getDisabledParamIds(const void*, Arr<ElementId>*) const {}

// A kind that overrides getDisabledParamIds has to override this too, since the list here must
// cover every id the other can return for some value.
void ParamDef::getAllDisabledParamIds(Arr<ElementId>*) const {}

bool ParamDef::onClickedButton(ADocument*, Arr<ElementId>&) const { return false; }

// ---------------------------------------------------------------------------------------
// ParamDefInt

IMPLEMENT_SERIAL(ParamDefInt, ParamDef)

ADDTable ParamDefInt::describe() {
  return ADDTable(1)
      .field<&ParamDefInt::m_lowBound>("m_lowBound")
      .field<&ParamDefInt::m_upBound>("m_upBound");
}

// The bounds are stored as given. lowBound must not exceed upBound, or scanString would refuse
// every number.
ParamDefInt::ParamDefInt(ElementId id, const ParamCaption& caption, int lowBound, int upBound)
    : ParamDef(id, caption), m_lowBound(lowBound), m_upBound(upBound) {}

void ParamDefInt::formatString(const ControlledConstDocAccess&, const void* value,
                               AString* text) const {
  *text = AString::format(L"%d", *static_cast<const int*>(value));
}

bool ParamDefInt::scanString(const ControlledConstDocAccess&, const AString& text, void* value,
                             AString* message) const {
  int n = 0;
  // The bounds are tested only once toInt has succeeded; otherwise the initial 0 could pass as
  // input. With bounds 1 to 10, "10" is stored, while "11" and "abc" both end in the message below
  // and leave `*value` unchanged.
  if (text.toInt(n) && m_lowBound <= n && n <= m_upBound) {
    *static_cast<int*>(value) = n;
    return true;
  }
  if (isFullRange(m_lowBound, m_upBound))
    setMessage(message, kMsgInvalidInteger);
  else
    setBoundsMessage(message, kMsgIntegerBetween, m_lowBound, m_upBound);
  return false;
}

// ---------------------------------------------------------------------------------------
// ParamDefDouble

IMPLEMENT_SERIAL(ParamDefDouble, ParamDef)

ADDTable ParamDefDouble::describe() { return ADDTable(0); }

// Two decimals are kept, so a value sent through its text loses the rest: 1.239 becomes "1.24" and
// reads back as 1.24.
void ParamDefDouble::formatString(const ControlledConstDocAccess&, const void* value,
                                  AString* text) const {
  *text = AString::format(L"%.2f", *static_cast<const double*>(value));
}

bool ParamDefDouble::scanString(const ControlledConstDocAccess&, const AString& text, void* value,
                                AString* message) const {
  double d = 0.0;
  // Parsing goes into a local, so a text that does not read leaves `*value` as it was. There is no
  // range check for this kind.
  if (!text.toDouble(d)) {
    setMessage(message, kMsgInvalidDouble);
    return false;
  }
  *static_cast<double*>(value) = d;
  return true;
}

// ---------------------------------------------------------------------------------------
// ParamDefLength

IMPLEMENT_SERIAL(ParamDefLength, ParamDef)

ADDTable ParamDefLength::describe() {
  return ADDTable(1)
      .field<&ParamDefLength::m_sheetSized>("m_sheetSized")
      .field<&ParamDefLength::m_allowNegatives>("m_allowNegatives");
}

ParamDefLength::ParamDefLength(ElementId id, const ParamCaption& caption, bool sheetSized,
                               bool allowNegatives)
    : ParamDef(id, caption), m_sheetSized(sheetSized), m_allowNegatives(allowNegatives) {}

void ParamDefLength::formatString(const ControlledConstDocAccess& access, const void* value,
                                  AString* text) const {
  const LengthDisplay d = lengthDisplay(access, m_sheetSized);
  formatLength(d.type, d.accuracy, *static_cast<const double*>(value), text, m_sheetSized,
               m_sheetSized, m_sheetSized, d.mmSuffix);
}

bool ParamDefLength::scanString(const ControlledConstDocAccess& access, const AString& text,
                                void* value, AString* message) const {
  const LengthDisplay d = lengthDisplay(access, m_sheetSized);
  double length = 0.0;
  // The fallback message, for a failure where isLength sets no id of its own.
  int messageId = msg::kInvalidInput;
  // The rule on negative lengths is applied inside isLength through m_allowNegatives; there is no
  // second check of the sign here.
  if (!isLength(d.type, d.accuracy, text, &length, &messageId, true, nullptr, false,
                m_allowNegatives, true)) {
    setMessage(message, messageId);
    return false;
  }
  *static_cast<double*>(value) = length;
  return true;
}

// ---------------------------------------------------------------------------------------
// ParamDefAngle

IMPLEMENT_SERIAL(ParamDefAngle, ParamDef)

ADDTable ParamDefAngle::describe() {
  return ADDTable(1)
      .field<&ParamDefAngle::m_lowBound>("m_lowBound")
      .field<&ParamDefAngle::m_upBound>("m_upBound");
}

ParamDefAngle::ParamDefAngle(ElementId id, const ParamCaption& caption, int lowBound, int upBound)
    : ParamDef(id, caption), m_lowBound(lowBound), m_upBound(upBound) {}

void ParamDefAngle::formatString(const ControlledConstDocAccess& access, const void* value,
                                 AString* text) const {
  formatAngle(access.getAUnits(), *static_cast<const double*>(value), text);
}

// Unlike the other scanners, this one writes `*value` before it tests the bounds. An angle out of
// range returns false with `*value` already changed, so callers must go by the result.
bool ParamDefAngle::scanString(const ControlledConstDocAccess& access, const AString& text,
                               void* value, AString* message) const {
  double radians = 0.0;
  if (isAngle(access.getAUnits(), text, &radians, true, nullptr)) {
    *static_cast<double*>(value) = radians;
    // The bounds are whole degrees, the fraction cut toward zero. Compared as doubles: a
    // huge angle does not fit an int.
    const double degrees = std::trunc(radians * 180.0 / kConversionsPi);
    // Cutting the fraction widens the range by just under one degree at a bound away from zero:
    // with bounds -90 to 90, 90.5 is cut to 90 and passes, while 91.5 is cut to 91 and fails.
    if (m_lowBound <= degrees && degrees <= m_upBound) return true;
  }
  // Reached both by text that is no angle and by an angle out of bounds. Even the full range can
  // refuse an angle, one beyond the int limits in degrees, and then the message without numbers is
  // used.
  if (isFullRange(m_lowBound, m_upBound))
    setMessage(message, kMsgInvalidAngle);
  else
    setBoundsMessage(message, kMsgAngleBetween, m_lowBound, m_upBound);
  return false;
}

// ---------------------------------------------------------------------------------------
// ParamDefArea

IMPLEMENT_SERIAL(ParamDefArea, ParamDef)

ADDTable ParamDefArea::describe() { return ADDTable(0); }

// Rounded to a whole number: 123.6 is written "123.6" without its fraction, as "124 SF", and reads
// back as 124.
void ParamDefArea::formatString(const ControlledConstDocAccess&, const void* value,
                                AString* text) const {
  *text = AString::format(L"%.0f SF", *static_cast<const double*>(value));
}

bool ParamDefArea::scanString(const ControlledConstDocAccess&, const AString& text, void* value,
                              AString* message) const {
  (void)message; // an area that does not read has no message of its own
  // The text this definition writes ends in " SF"; a bare number is taken too. Nothing is
  // dropped that is not the suffix.
  static const AString suffix(L" SF");
  AString number = text;
  // The length of what precedes the suffix: "120 SF" has 6 characters, the suffix 3, so n is 3 and
  // "120" remains. It is negative for a text shorter than the suffix, which is then parsed whole.
  const int n = text.getLength() - suffix.getLength();
  if (n >= 0 && text.right(suffix.getLength()).compareNoCase(suffix) == 0) number = text.left(n);
  double area = 0.0;
  if (!number.toDouble(area)) return false;
  *static_cast<double*>(value) = area;
  return true;
}

// ---------------------------------------------------------------------------------------
// The text kinds

IMPLEMENT_SERIAL(ParamDefString, ParamDef)

ADDTable ParamDefString::describe() { return ADDTable(0); }

void ParamDefString::formatString(const ControlledConstDocAccess&, const void* value,
                                  AString* text) const {
  formatText(value, text);
}

bool ParamDefString::scanString(const ControlledConstDocAccess&, const AString& text, void* value,
                                AString*) const {
  return scanText(text, value);
}

// The text and font kinds derive from ParamDef and not from ParamDefString, so a cast to
// ParamDefString does not find them. What the three share is in formatText and scanText.
IMPLEMENT_SERIAL(ParamDefText, ParamDef)

ADDTable ParamDefText::describe() { return ADDTable(0); }

void ParamDefText::formatString(const ControlledConstDocAccess&, const void* value,
                                AString* text) const {
  formatText(value, text);
}

bool ParamDefText::scanString(const ControlledConstDocAccess&, const AString& text, void* value,
                              AString*) const {
  return scanText(text, value);
}

// `choices` must not be null. The entry is appended, and what the array already holds stays.
bool ParamDefText::getChoiceList(ADocument*, const Arr<ElementId>*, Arr<AString>* choices) const {
  choices->append(AString::loadString(kEditChoice));
  return true;
}

IMPLEMENT_SERIAL(ParamDefFont, ParamDef)

ADDTable ParamDefFont::describe() { return ADDTable(0); }

void ParamDefFont::formatString(const ControlledConstDocAccess&, const void* value,
                                AString* text) const {
  formatText(value, text);
}

// The name is not compared with the installed fonts, so a font missing from the choice list is
// still accepted.
bool ParamDefFont::scanString(const ControlledConstDocAccess&, const AString& text, void* value,
                              AString*) const {
  return scanText(text, value);
}

bool ParamDefFont::getChoiceList(ADocument*, const Arr<ElementId>*, Arr<AString>* choices) const {
  // The fonts are requested anew at each call and keep the order in which enumAllFonts gives them.
  for (const AString& font : enumAllFonts()) choices->append(font);
  return true;
}

// ---------------------------------------------------------------------------------------
// ParamDefButton

IMPLEMENT_SERIAL(ParamDefButton, ParamDef)

ADDTable ParamDefButton::describe() { return ADDTable(0); }

void ParamDefButton::formatString(const ControlledConstDocAccess&, const void*, AString*) const {
  dbgWarn(__LINE__, __FILE__, "unexpected call to formatString");
}

bool ParamDefButton::scanString(const ControlledConstDocAccess&, const AString&, void*,
                                AString*) const {
  dbgWarn(__LINE__, __FILE__, "unexpected call to scanStringString");
  return false;
}

// The text is empty until setButtonText is called, also after reading, because describe does not
// list it. The result is true even then, with an empty entry appended.
bool ParamDefButton::getChoiceList(ADocument*, const Arr<ElementId>*, Arr<AString>* choices) const {
  choices->append(m_buttonText);
  return true;
}
