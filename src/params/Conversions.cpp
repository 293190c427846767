// Length and angle text. Reading walks a view of the user's text with a small cursor
// (TextScan) whose readings either take what they understood or leave the text as it
// was, so each form of a length can be tried on a fresh copy and dropped when it fails.
// Writing goes by display type; feet and fractional inches have their own composer.
//
// Numbers are read by our own scanner rather than the C library's: only finite decimal
// numbers in the C locale's notation are numbers here, so "nan", "inf" and hexadecimal
// text never become a length, whatever locale the user runs under.

#include "params/Conversions.h"

#include "model/MessageIds.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// String ids of the unit words and the pieces of length text.
enum : int {
  kStrFeet = 10155,
  kStrFoot = 10154,
  kStrApostrophe = 10156,
  kStrFtDot = 10161,
  kStrFt = 10160,
  kStrInches = 10159,
  kStrInch = 10158,
  kStrDoubleQuote = 10157,
  kStrInDot = 10164,
  kStrIn = 10163,
  kStrDash = 10174,
  kStrSlash = 10162,
  kStrDegree = 10259,
  kStrRadius = 10656,
  kStrMeters = 10095,
  kStrMeter = 10165,
  kStrM = 10166,
  kStrDecimeters = 10173,
  kStrDecimeter = 10171,
  kStrDm = 10172,
  kStrCentimeters = 10096,
  kStrCentimeter = 10167,
  kStrCm = 10168,
  kStrMillimeters = 10097,
  kStrMillimeter = 10169,
  kStrMm = 10170,
  kStrMinusFormat = 10716,
  kStrZeroInches = 1163,
  kStrZeroFeet = 10179,
};

// Accuracy comes from a document's units and may be anything in a damaged file; beyond
// these ends the quantum either means nothing or overflows.
constexpr int kMinAccuracy = 0;
constexpr int kMaxAccuracy = 30;

int clampAccuracy(int accuracy) { return std::clamp(accuracy, kMinAccuracy, kMaxAccuracy); }

using WordGroup = std::vector<std::wstring>;

// The unit words, loaded from the string table on first use. The table is compiled in
// and never changes, so one load serves the process.
struct UnitWords {
  WordGroup foot, inch, dash, slash, degree, radius;
  std::array<WordGroup, 4> metric; // metres, decimetres, centimetres, millimetres
  std::wstring footMark, inchMark, dashWord, slashWord, degreeMark, mmWord;
  std::wstring minusFormat, zeroInches, zeroFeet;
};

WordGroup loadGroup(std::initializer_list<int> ids) {
  WordGroup group;
  for (int id : ids) {
    AString word = AString::loadString(id);
    // A missing word would match every text; it is a build fault, not a word.
    DBG_ASSERT_MSG(!word.isEmpty(), "unit word missing from the string table");
    group.push_back(word.wstr());
  }
  return group;
}

UnitWords loadUnitWords() {
  UnitWords w;
  w.foot = loadGroup({kStrFeet, kStrFoot, kStrApostrophe, kStrFtDot, kStrFt});
  w.inch = loadGroup({kStrInches, kStrInch, kStrDoubleQuote, kStrInDot, kStrIn});
  w.dash = loadGroup({kStrDash});
  w.slash = loadGroup({kStrSlash});
  w.degree = loadGroup({kStrDegree});
  w.radius = loadGroup({kStrRadius});
  w.metric[0] = loadGroup({kStrMeters, kStrMeter, kStrM});
  w.metric[1] = loadGroup({kStrDecimeters, kStrDecimeter, kStrDm});
  w.metric[2] = loadGroup({kStrCentimeters, kStrCentimeter, kStrCm});
  w.metric[3] = loadGroup({kStrMillimeters, kStrMillimeter, kStrMm});
  w.footMark = AString::loadString(kStrApostrophe).wstr();
  w.inchMark = AString::loadString(kStrDoubleQuote).wstr();
  w.dashWord = w.dash.front();
  w.slashWord = w.slash.front();
  w.degreeMark = w.degree.front();
  w.mmWord = AString::loadString(kStrMm).wstr();
  w.minusFormat = AString::loadString(kStrMinusFormat).wstr();
  w.zeroInches = AString::loadString(kStrZeroInches).wstr();
  w.zeroFeet = AString::loadString(kStrZeroFeet).wstr();
  return w;
}

const UnitWords& unitWords() {
  static const UnitWords words = loadUnitWords();
  return words;
}

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Letters end a unit word's match ("m" must not match "mm"). A fixed test, independent
// of the process locale: ASCII and the letters of the Latin, Greek and Cyrillic blocks.
bool isLetter(wchar_t c) {
  if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  return (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF);
}

bool startsWithNoCase(std::wstring_view text, const std::wstring& word) {
  if (text.size() < word.size()) return false;
  return astrnicmp(text.data(), word.c_str(), word.size()) == 0;
}

// Converts a scanned decimal number, already checked to be one, to a double. Too large
// a value is no number; too small a one is what the C library makes of it (zero or a
// denormal), since it is still a finite decimal the user typed.
bool decimalValue(std::wstring_view number, double& out) {
  std::string ascii;
  ascii.reserve(number.size());
  for (wchar_t c : number)
    if (c != L'+') ascii += static_cast<char>(c);
  double v = 0;
  auto [end, ec] =
      std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    std::wstring wide(number);
    v = astrtod(wide.c_str(), nullptr);
  } else if (ec != std::errc() || end != ascii.data() + ascii.size()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

// A cursor over the text being read. Copies are cheap, so a form is tried on a copy
// and the copy kept only when the form succeeds.
class TextScan {
public:
  explicit TextScan(std::wstring_view text) : m_rest(text) {}

  std::wstring_view rest() const { return m_rest; }

  /// Removes leading spaces (only the space counts as a blank); true when there were any.
  bool skipBlanks() {
    size_t n = 0;
    while (n < m_rest.size() && m_rest[n] == L' ') ++n;
    m_rest.remove_prefix(n);
    return n > 0;
  }

  /// A base-10 integer after blanks, as strtol reads it (sign allowed), refused when
  /// negative. Held in a double: a count of feet with more digits than an int holds is
  /// still a number, and the length limit deals with it.
  bool readInt(double& out) {
    std::wstring_view s = m_rest;
    size_t i = 0;
    while (i < s.size() && s[i] == L' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    const size_t first = i;
    double v = 0;
    while (i < s.size() && isDigit(s[i])) v = v * 10 + (s[i++] - L'0');
    if (i == first || !std::isfinite(v) || (negative && v != 0)) return false;
    out = v;
    m_rest.remove_prefix(i);
    return true;
  }

  /// A finite decimal number after blanks: sign, digits with an optional point, an
  /// optional exponent. Nothing else (no "inf", "nan" or hexadecimal) is a number.
  bool readNumber(double& out) {
    std::wstring_view s = m_rest;
    size_t i = 0;
    while (i < s.size() && s[i] == L' ') ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == L'.') {
      ++i;
      while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
      size_t j = i + 1;
      if (j < s.size() && (s[j] == L'+' || s[j] == L'-')) ++j;
      size_t k = j;
      while (k < s.size() && isDigit(s[k])) ++k;
      if (k > j) i = k; // an "e" without digits is not part of the number
    }
    double v = 0;
    if (!decimalValue(s.substr(start, i - start), v)) return false;
    out = v;
    m_rest.remove_prefix(i);
    return true;
  }

  bool readNonNegative(double& out) {
    TextScan t = *this;
    double v = 0;
    if (!t.readNumber(v) || v < 0) return false;
    out = v;
    *this = t;
    return true;
  }

  /// The first word of the group that the text (after blanks) begins with, compared
  /// without case, and not followed by a letter; a match removes the blanks and the word.
  bool matchWord(const WordGroup& group) {
    size_t len = matchLength(group);
    if (len == 0) return false;
    m_rest.remove_prefix(len);
    return true;
  }

  bool peekWord(const WordGroup& group) const { return matchLength(group) != 0; }

private:
  size_t matchLength(const WordGroup& group) const {
    size_t blanks = 0;
    while (blanks < m_rest.size() && m_rest[blanks] == L' ') ++blanks;
    std::wstring_view s = m_rest.substr(blanks);
    for (const std::wstring& word : group) {
      if (!startsWithNoCase(s, word)) continue;
      if (word.size() < s.size() && isLetter(s[word.size()])) continue;
      return blanks + word.size();
    }
    return 0;
  }

  std::wstring_view m_rest;
};

// floor(q * value + 0.5) / q. The result may overflow to infinity for a huge value;
// callers refuse what is not finite.
double roundToQuantum(double value, double quantum) {
  return std::floor(quantum * value + 0.5) / quantum;
}

double powerOfTen(int e) { return std::pow(10.0, e); }

// --- Imperial reading -------------------------------------------------------------------

// An integer, the slash, and an integer that is not zero: numerator / denominator inches.
bool readFraction(TextScan& scan, double& inches) {
  TextScan t = scan;
  double numerator = 0, denominator = 0;
  if (!t.readInt(numerator) || !t.matchWord(unitWords().slash) || !t.readInt(denominator) ||
      !(std::fabs(denominator) > kZeroLength))
    return false;
  inches = numerator / denominator;
  scan = t;
  return true;
}

// Whole inches and a fraction, a fraction alone, or a plain non-negative number.
bool readInchesValue(TextScan& scan, double& inches) {
  {
    TextScan t = scan;
    double whole = 0, fraction = 0;
    if (t.readInt(whole) && readFraction(t, fraction)) {
      inches = whole + fraction;
      scan = t;
      return true;
    }
  }
  if (readFraction(scan, inches)) return true;
  return scan.readNonNegative(inches);
}

bool readInchesForm(TextScan& scan, DisplayUnitsType type, double& feet) {
  const UnitWords& w = unitWords();
  TextScan t = scan;
  double inches = 0;
  if (!readInchesValue(t, inches)) return false;
  if (!t.matchWord(w.inch)) {
    // Sizes on paper are inches anyway; the mark may be left out, but not for feet.
    if (type != DUT_FractionalInches && type != DUT_DecimalInches) return false;
    if (t.peekWord(w.foot)) return false;
  }
  feet = inches / 12;
  scan = t;
  return true;
}

bool readFeetAndInchesForm(TextScan& scan, double& feet) {
  const UnitWords& w = unitWords();
  TextScan t = scan;
  double wholeFeet = 0, inches = 0;
  if (!t.readInt(wholeFeet)) return false;
  bool separated = t.matchWord(w.foot);
  separated = t.matchWord(w.dash) || separated;
  separated = t.skipBlanks() || separated;
  if (!separated || !readInchesValue(t, inches)) return false;
  t.matchWord(w.inch);
  feet = wholeFeet + inches / 12;
  scan = t;
  return true;
}

bool readDecimalFeetForm(TextScan& scan, double& feet) {
  TextScan t = scan;
  double v = 0;
  if (!t.readNonNegative(v)) return false;
  t.matchWord(unitWords().foot);
  feet = v;
  scan = t;
  return true;
}

bool parseImperial(TextScan& scan, DisplayUnitsType type, int accuracy, double& feet) {
  if (!readInchesForm(scan, type, feet) && !readFeetAndInchesForm(scan, feet) &&
      !readDecimalFeetForm(scan, feet))
    return false;
  double quantum;
  if (type == DUT_DecimalInches)
    quantum = 12 * powerOfTen(accuracy);
  else if (isDecimalType(type))
    quantum = powerOfTen(accuracy);
  else
    quantum = 12 * std::ldexp(1.0, accuracy);
  feet = roundToQuantum(feet, quantum);
  return true;
}

// --- Metric reading ---------------------------------------------------------------------

// Numbers each followed by a unit word, larger units first, each unit once ("1 m 50 cm");
// or one number alone in the display unit. A number after a unit word with no unit word
// of its own ("2 m 5") is left in the text: whether it meant centimetres or millimetres
// cannot be told, so a whole-text read refuses it rather than drop it without a word.
bool parseMetric(TextScan& scan, DisplayUnitsType type, int accuracy, double& metres) {
  if (scan.rest().empty()) return false;
  int displayPower;
  switch (type) {
  case DUT_Meters: displayPower = 0; break;
  case DUT_Centimeters: displayPower = 2; break;
  case DUT_Millimeters: displayPower = 3; break;
  default:
    dbgWarn(__LINE__, __FILE__, "unknown metric units type");
    displayPower = 3;
    break;
  }
  const UnitWords& w = unitWords();
  double sum = 0;
  bool matched = false;
  size_t nextGroup = 0;
  while (nextGroup < w.metric.size()) {
    TextScan before = scan;
    double n = 0;
    const bool hadNumber = scan.readNonNegative(n);
    size_t group = nextGroup;
    while (group < w.metric.size() && !scan.matchWord(w.metric[group])) ++group;
    if (group == w.metric.size()) {
      if (!matched && hadNumber) {
        sum = n / powerOfTen(displayPower);
        break;
      }
      scan = before;
      if (!matched) return false;
      break;
    }
    sum += n / powerOfTen(static_cast<int>(group));
    matched = true;
    nextGroup = group + 1;
  }
  metres = roundToQuantum(sum, powerOfTen(accuracy + displayPower));
  return true;
}

// --- Writing ----------------------------------------------------------------------------

// Numbers are written with to_chars: the same digits as printf's "%.*f" in the C locale,
// without a format to parse for every piece, since grids write lengths by the thousand.
void appendFixed(std::wstring& out, double value, int decimals) {
  char buf[400]; // 309 integer digits, the point, 30 decimals and a sign at most
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                 clampAccuracy(decimals));
  DBG_ASSERT_MSG(ec == std::errc(), "a fixed number fits its buffer");
  out.append(buf, end);
}

AString fixedText(double value, int decimals) {
  std::wstring out;
  appendFixed(out, value, decimals);
  return AString(std::move(out));
}

void appendInteger(std::wstring& out, int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  DBG_ASSERT_MSG(ec == std::errc(), "an integer fits its buffer");
  out.append(buf, end);
}

// Feet and fractional inches of a length v >= 0 in feet, to 1/2^a inch.
AString feetAndInchesText(double v, int accuracy, bool inchesOnly, bool compact, bool dropZeroFeet,
                          bool dropZeroInches) {
  const UnitWords& w = unitWords();
  if (inchesOnly) dropZeroFeet = true;
  if (!std::isfinite(v)) {
    // No count of feet to take apart; show what the value is rather than invent one.
    dbgWarn(__LINE__, __FILE__, "formatLength: length is not finite");
    return fixedText(v, 0);
  }
  const int a = clampAccuracy(accuracy);
  const double denominator = std::ldexp(1.0, a);
  const double perFoot = 12 * denominator;
  // Half a quantum above the rounded value keeps the cuts below from landing a hair
  // under a whole inch or a whole fraction.
  const double wv = roundToQuantum(v, perFoot) + 0.5 / perFoot;
  // Counts are held as doubles: a computed length can be far beyond what an int holds.
  const double feet = inchesOnly ? 0.0 : std::floor(wv);
  const double inchesExact = (wv - feet) * 12;
  const double inches = std::floor(inchesExact);
  const double fraction = inchesExact - inches;
  auto numerator = static_cast<int64_t>(std::floor(denominator * fraction));
  auto denom = static_cast<int64_t>(denominator);
  while (numerator != 0 && numerator % 2 == 0) {
    numerator /= 2;
    denom /= 2;
  }

  const bool isZero = v <= kZeroLength;
  if (isZero && dropZeroFeet && !dropZeroInches)
    dbgWarn(__LINE__, __FILE__,
            "supressing 0 ft AND 0 inches with 0 vale!  don't know what to display");

  // The pieces: F feet, I inches, R the fraction, and the marks.
  std::wstring out;
  auto F = [&] { appendFixed(out, feet, 0); };
  auto I = [&] { appendFixed(out, inches, 0); };
  auto R = [&] {
    appendInteger(out, numerator);
    out += w.slashWord;
    appendInteger(out, denom);
  };
  auto footMark = [&] { out += w.footMark; };
  auto inchMark = [&] { out += w.inchMark; };
  auto blank = [&] { out += L' '; };
  auto dash = [&] { // " - " between the feet and the inches
    out += L' ';
    out += w.dashWord;
    out += L' ';
  };

  if (compact) {
    // A length that rounds to nothing at this accuracy is shown as zero too, rather
    // than as an inch mark alone.
    if (isZero || (feet == 0 && inches == 0 && numerator == 0))
      return AString(dropZeroFeet ? w.zeroInches : w.zeroFeet);
    if (feet != 0) F(), footMark(), dash();
    if (feet != 0 || inches != 0) {
      I();
      if (numerator != 0) blank();
    }
    if (numerator != 0) R();
    inchMark();
    return AString(std::move(out));
  }

  if (feet == 0 && dropZeroFeet) {
    if (dropZeroInches && inches == 0) {
      if (numerator != 0)
        R(), inchMark();
      else
        F(), footMark();
    } else if (numerator != 0) {
      I(), blank(), R(), inchMark();
    } else {
      I(), inchMark();
    }
  } else if (dropZeroInches && (inches == 0 || numerator == 0)) {
    F(), footMark();
    if (inches != 0)
      dash(), I(), inchMark();
    else if (numerator != 0)
      dash(), R(), inchMark();
  } else {
    F(), footMark(), dash(), I();
    if (numerator != 0) blank(), R();
    inchMark();
  }
  return AString(std::move(out));
}

bool fail(int* messageId, int id) {
  if (messageId) *messageId = id;
  return false;
}

} // namespace

bool isLength(DisplayUnitsType type, int accuracy, const AString& text, double* value,
              int* messageId, bool wholeText, int* charsUsed, bool radiusMarkAllowed,
              bool negativeAllowed, bool zeroAllowed) {
  const UnitWords& w = unitWords();
  accuracy = clampAccuracy(accuracy);
  TextScan scan(text.view());
  if (radiusMarkAllowed) scan.matchWord(w.radius);
  double sign = 1;
  if (scan.matchWord(w.dash)) {
    if (!negativeAllowed) return fail(messageId, msg::kNonNegative);
    sign = -1;
  }
  double length = 0;
  const bool parsed = getUnitsType(type) == UT_Imperial
                          ? parseImperial(scan, type, accuracy, length)
                          : parseMetric(scan, type, accuracy, length);
  if (!parsed) return fail(messageId, msg::kInvalidInput);
  length *= sign;
  if (charsUsed) *charsUsed = text.getLength() - static_cast<int>(scan.rest().size());
  if (wholeText) {
    scan.skipBlanks();
    if (!scan.rest().empty()) return fail(messageId, msg::kInvalidInput);
  }
  // A finite text can still round to infinity; it is too large either way.
  if (!std::isfinite(length) || std::fabs(length) > kMaxTypedLength)
    return fail(messageId, msg::kLessThan2000);
  if (std::fabs(length) <= kZeroLength && !zeroAllowed) return fail(messageId, msg::kPositive);
  if (value) *value = length;
  return true;
}

bool isFracSheetLength(DisplayUnitsType type, const AString& text, double* value, int* messageId,
                       bool negativeAllowed, bool zeroAllowed) {
  return isLength(convertToFracSheetUnits(type), 7, text, value, messageId, true, nullptr, false,
                  negativeAllowed, zeroAllowed);
}

bool isDecSheetLength(DisplayUnitsType type, const AString& text, double* value, int* messageId,
                      bool negativeAllowed, bool zeroAllowed) {
  return isLength(convertToDecSheetUnits(type), 7, text, value, messageId, true, nullptr, false,
                  negativeAllowed, zeroAllowed);
}

void formatLength(DisplayUnitsType type, int accuracy, double length, AString* text, bool compact,
                  bool dropZeroFeet, bool dropZeroInches, bool mmSuffix) {
  DBG_ASSERT_MSG(text, "the length text is given");
  const UnitWords& w = unitWords();
  const bool negative = length < 0;
  const double v = std::fabs(length);
  AString out;
  switch (type) {
  case DUT_Meters: out = fixedText(v, accuracy); break;
  case DUT_Centimeters: out = fixedText(v * 100, accuracy); break;
  case DUT_Millimeters:
    out = fixedText(v * 1000, accuracy);
    if (mmSuffix) out += AString(L" ") + AString(w.mmWord);
    break;
  case DUT_DecimalFeet: out = fixedText(v, accuracy); break;
  case DUT_FeetFractionalInches:
    out = feetAndInchesText(v, accuracy, false, compact, dropZeroFeet, dropZeroInches);
    break;
  case DUT_FractionalInches:
    out = feetAndInchesText(v, accuracy, true, compact, dropZeroFeet, dropZeroInches);
    break;
  case DUT_DecimalInches: out = fixedText(v * 12, accuracy) + AString(w.inchMark); break;
  default: dbgCrash(__LINE__, __FILE__, "unknown unit type");
  }
  if (negative) out = AString::format(w.minusFormat.c_str(), out.c_str());
  *text = out;
}

void formatFracSheetLength(DisplayUnitsType type, double length, AString* text) {
  formatLength(convertToFracSheetUnits(type), 7, length, text, true, true, true, false);
}

void formatDecSheetLength(DisplayUnitsType type, double length, AString* text) {
  formatLength(convertToDecSheetUnits(type), 7, length, text, false, false, false, false);
}

bool isAngle(const AUnits& units, const AString& text, double* radians, bool wholeText,
             int* charsUsed) {
  switch (units.getAngleDisplayUnitsType()) {
  case ADUT_DecimalDegrees: break;
  case ADUT_DegreesMinutes:
    dbgWarn(__LINE__, __FILE__, "isAngle: degrees and minutes not supported");
    return false;
  default: dbgCrash(__LINE__, __FILE__, "not supported");
  }
  TextScan scan(text.view());
  double degrees = 0;
  if (!scan.readNumber(degrees)) return false;
  scan.matchWord(unitWords().degree);
  degrees = roundToQuantum(degrees, powerOfTen(clampAccuracy(units.getAngleDisplayAccuracy())));
  const double angle = kConversionsPi * (1.0 / 180.0) * degrees;
  if (charsUsed) *charsUsed = text.getLength() - static_cast<int>(scan.rest().size());
  if (wholeText) {
    scan.skipBlanks();
    if (!scan.rest().empty()) return false;
  }
  // "1e307" is finite but not once rounded; no caller can use an infinite angle.
  if (!std::isfinite(angle)) return false;
  if (radians) *radians = angle;
  return true;
}

void formatAngle(const AUnits& units, double radians, AString* text) {
  DBG_ASSERT_MSG(text, "the angle text is given");
  switch (units.getAngleDisplayUnitsType()) {
  case ADUT_DecimalDegrees: break;
  case ADUT_DegreesMinutes:
    dbgWarn(__LINE__, __FILE__, "formatAngle: degrees and minutes not supported");
    return;
  default: dbgCrash(__LINE__, __FILE__, "not supported");
  }
  const double degrees = 180 / kConversionsPi * radians;
  *text = fixedText(degrees, units.getAngleDisplayAccuracy()) + AString(unitWords().degreeMark);
}

double convertToMM(const AUnits& units, double length) {
  if (units.getUnitsType() == UT_Imperial) return length * kMetersPerFoot * 1000;
  return length * 1000;
}

double convertFromMM(const AUnits& units, double millimetres) {
  double length = millimetres * 0.001;
  if (units.getUnitsType() == UT_Imperial) length /= kMetersPerFoot;
  return length;
}
