// Conversions of journal arguments, in the C locale whatever the user's locale is.

#include "journal/JournalValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Bools need no case of their own, as the constructor stores them as 1.0 or 0.0. A Missing value
// is the one type that always fails.
bool JournalValue::toDouble(double& out) const {
  switch (m_type) {
  case Empty: out = 0.0; return true;
  case Bool:
  case Number: out = m_number; return true;
  case Text: {
    const AString& t = m_text;
    if (t == AString(L"NaN")) {
      out = std::numeric_limits<double>::quiet_NaN();
      return true;
    }
    if (t == AString(L"Infinity") || t == AString(L"-Infinity")) {
      out = t[0] == L'-' ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
      return true;
    }
    // Only plain decimal numbers: no hexadecimal forms, no words strtod would take.
    for (wchar_t c : t.wstr())
      if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' ||
            c == L'E' || c == L' '))
        return false;
    // Blanks passed the check above, so the outer ones are removed here: " 12 " is read as "12".
    AString trimmed = t;
    while (!trimmed.isEmpty() && trimmed[0] == L' ') trimmed = trimmed.mid(1);
    while (!trimmed.isEmpty() && trimmed[trimmed.getLength() - 1] == L' ')
      trimmed = trimmed.left(trimmed.getLength() - 1);
    return trimmed.toDouble(out);
  }
  case Missing: break;
  }
  return false;
}

bool JournalValue::toInt(int& out) const {
  double d = 0.0;
  // NaN has to be refused here, because both range comparisons below are false for it and it would
  // reach the cast.
  if (!toDouble(d) || !std::isfinite(d)) return false;
  double r = std::round(d);
  // The range is tested after rounding: 2147483647.4 is accepted as 2147483647, while 2147483647.5
  // rounds up and fails.
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  out = static_cast<int>(r);
  return true;
}

// Other texts fall through to the number rules, so "0.0" is false, "2" is true and "yes" has no
// bool form.
bool JournalValue::toBool(bool& out) const {
  if (m_type == Text) {
    if (m_text.compareNoCase(AString(L"True")) == 0) {
      out = true;
      return true;
    }
    if (m_text.compareNoCase(AString(L"False")) == 0) {
      out = false;
      return true;
    }
  }
  double d = 0.0;
  if (!toDouble(d)) return false;
  out = d != 0.0;
  return true;
}

AString JournalValue::toText() const {
  switch (m_type) {
  case Text: return m_text;
  case Bool: return AString(m_number != 0.0 ? L"True" : L"False");
  case Number: {
    char buffer[40];
    // Seventeen digits are enough for any finite double to read back exactly, so this is the
    // fallback for the loop.
    std::snprintf(buffer, sizeof buffer, "%.17g", m_number);
    // The shortest form that reads back.
    for (int precision = 1; precision <= 17; ++precision) {
      char shorter[40];
      std::snprintf(shorter, sizeof shorter, "%.*g", precision, m_number);
      // The first precision that reads back wins, exponent form included: 1500 fails as "2e+03"
      // and is returned as "1.5e+03".
      if (std::strtod(shorter, nullptr) == m_number) return AString(shorter);
    }
    return AString(buffer);
  }
  case Empty:
  case Missing: break;
  }
  return AString();
}
