// The conversions between variant types: numbers round half to even, texts parse and print
// without the locale (from_chars and a fixed fifteen-digit form), and a conversion that
// cannot be made raises the automation's type mismatch.

#include "script/Variant.h"

#include "script/ScriptError.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace script {

namespace {

// Line breaks do not count as blanks, so a text ending in one is not read as a number.
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

[[noreturn]] void typeMismatch(const Variant& v, const char* wanted) {
  throw ScriptError::ofNumber(errc::kTypeMismatch, std::string("type mismatch: ") + v.typeName() +
                                                       " where " + wanted + " is expected");
}

[[noreturn]] void overflow() {
  throw ScriptError::ofNumber(errc::kOverflow, "overflow: the number does not fit in 32 bits");
}

int32_t roundToInt(double d) {
  if (!std::isfinite(d) || d < -2147483648.5 || d > 2147483647.5) overflow();
  // Half to even, as the automation conversion rounds, whatever the rounding mode.
  double f = std::floor(d);
  double diff = d - f;
  double r = f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) r = f + 1.0;
  // The first test lets the halves at both ends through, so the rounded result is tested again:
  // 2147483647.5 rounds up to 2147483648 and overflows here, while -2147483648.5 rounds to
  // -2147483648 and fits. Without this the cast would be undefined.
  if (r < -2147483648.0 || r > 2147483647.0) overflow();
  return static_cast<int32_t>(r);
}

bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

std::wstring_view trimBlanks(std::wstring_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

} // namespace

// Checks the characters first, then lets from_chars compute the magnitude. `out` is written only
// on success, so after false it holds what the caller put there.
bool parseNumber(std::wstring_view text, double& out) {
  text = trimBlanks(text);
  // Each character adds at most one byte to the buffer, so 400 of them fit; from_chars takes an
  // end pointer and needs no terminating zero.
  if (text.empty() || text.size() > 400) return false;
  // Only the characters of a decimal number, narrowed for from_chars (which never looks at
  // the locale).
  char buffer[401];
  size_t n = 0;
  size_t i = 0;
  bool negative = false;
  // The sign stays out of the buffer, because from_chars refuses a leading plus; a minus is
  // applied to the finished value.
  if (text[0] == L'+' || text[0] == L'-') {
    negative = text[0] == L'-';
    i = 1;
  }
  bool digits = false;
  bool point = false;
  bool exponent = false;
  for (; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c >= L'0' && c <= L'9') {
      digits = true;
    } else if (c == L'.' && !point && !exponent) {
      point = true;
    } else if ((c == L'e' || c == L'E') && digits && !exponent) {
      exponent = true;
      buffer[n++] = 'e';
      // The exponent's sign is taken together with the "e", since the loop itself accepts no sign.
      // "1E" and "1E+" end right after and are refused.
      if (i + 1 < text.size() && (text[i + 1] == L'+' || text[i + 1] == L'-'))
        buffer[n++] = static_cast<char>(text[++i]);
      if (i + 1 >= text.size()) return false;
      continue;
    } else {
      return false;
    }
    buffer[n++] = static_cast<char>(c);
  }
  // Refuses texts such as "." or a lone "-", which pass the loop without a digit.
  if (!digits) return false;
  double value = 0;
  auto [end, ec] = std::from_chars(buffer, buffer + n, value, std::chars_format::general);
  if (end != buffer + n) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small underflows to zero; too large is no number the automation accepts.
    std::string_view digitsText(buffer, n);
    size_t e = digitsText.find('e');
    if (e == std::string_view::npos || e + 1 >= n || buffer[e + 1] != '-') return false;
    value = 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// Builds the text from the digits and the decimal exponent. 1234.5 gives digits "12345" and
// exponent 3, so four digits go before the point; 1200 gives "12" and exponent 3, so two zeros are
// added.
std::wstring formatNumber(double value) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value < 0 ? L"-Infinity" : L"Infinity";
  if (value == 0.0) return L"0";
  // Fifteen significant digits, taken without the locale: "d.ddddddddddddddde[+-]x".
  char buffer[64];
  // One digit before the point and 14 after make the fifteen. Rounding there hides binary residue:
  // 0.1 + 0.2 prints as "0.3". The sign is left off here and put in front later.
  auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                           std::chars_format::scientific, 14);
  std::string sci(buffer, res.ptr);
  size_t e = sci.find('e');
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
  int exponent = std::stoi(sci.substr(e + 1));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text = value < 0 ? "-" : "";
  // 0.0001 has exponent -4 and is still written out, while 0.00001 becomes "1E-05"; at the other
  // end 1E+15 is the first power of ten with an exponent.
  if (exponent >= 15 || exponent < -4) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text += exp;
  } else if (exponent < 0) {
    text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      text += digits + std::string(whole - digits.size(), '0');
    } else {
      text += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  // The text holds ASCII only, so widening it byte by byte is exact.
  return std::wstring(text.begin(), text.end());
}

const char* Variant::typeName() const {
  // type() is the index of the stored alternative, so the order of Type and of the alternatives in
  // m_value must stay the same.
  switch (type()) {
  case Type::Empty: return "Empty";
  case Type::Missing: return "a left-out argument";
  case Type::Bool: return "Boolean";
  case Type::Int: return "Long";
  case Type::Double: return "Double";
  case Type::String: return "String";
  case Type::Object: return "Object";
  }
  return "?";
}

std::wstring Variant::toString() const {
  switch (type()) {
  case Type::Empty: return std::wstring();
  case Type::Bool: return boolValue() ? L"True" : L"False";
  case Type::Int: return std::to_wstring(intValue());
  case Type::Double: return formatNumber(doubleValue());
  case Type::String: return stringValue();
  // A left-out argument and an object end here; typeMismatch never returns, so no value is needed
  // after the switch.
  default: typeMismatch(*this, "a text");
  }
}

int32_t Variant::toInt() const {
  switch (type()) {
  case Type::Empty: return 0;
  case Type::Bool: return boolValue() ? -1 : 0;
  case Type::Int: return intValue();
  case Type::Double: return roundToInt(doubleValue());
  case Type::String: {
    double d = 0;
    if (!parseNumber(stringValue(), d)) typeMismatch(*this, "a number");
    // A numeric text goes through double, so "2.5" gives 2, and "3000000000" is an overflow rather
    // than a type mismatch.
    return roundToInt(d);
  }
  default: typeMismatch(*this, "a number");
  }
}

double Variant::toDouble() const {
  switch (type()) {
  case Type::Empty: return 0.0;
  case Type::Bool: return boolValue() ? -1.0 : 0.0;
  case Type::Int: return intValue();
  case Type::Double: return doubleValue();
  case Type::String: {
    double d = 0;
    if (!parseNumber(stringValue(), d)) typeMismatch(*this, "a number");
    return d;
  }
  default: typeMismatch(*this, "a number");
  }
}

bool Variant::toBool() const {
  switch (type()) {
  case Type::Empty: return false;
  case Type::Bool: return boolValue();
  case Type::Int: return intValue() != 0;
  case Type::Double: return doubleValue() != 0.0;
  case Type::String: {
    // The view points into the stored text, which lives as long as this value, so nothing is
    // copied.
    std::wstring_view text = trimBlanks(stringValue());
    if (equalsNoCase(text, L"true")) return true;
    if (equalsNoCase(text, L"false")) return false;
    double d = 0;
    // An empty text is no number and so a type mismatch, although an Empty value reads as False.
    if (!parseNumber(text, d)) typeMismatch(*this, "a truth value");
    return d != 0.0;
  }
  default: typeMismatch(*this, "a truth value");
  }
}

ScriptObject* Variant::toObject() const {
  // A null object reference is refused as well, so a caller never gets a null pointer back.
  if (type() != Type::Object || objectValue() == nullptr)
    throw ScriptError::ofNumber(errc::kObjectRequired,
                                std::string("object required, not ") + typeName());
  return objectValue();
}

} // namespace script
