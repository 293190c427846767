/// \file JournalValue.h
/// One argument of a journal line as the journal keeps it: empty, left out, a bool, a
/// number or a text, with the conversions the journal's readers apply to it.
#pragma once

#include "tarnel/AString.h"

/// A value of a journal line. A left-out optional argument is Missing: a value list ends
/// at the first one.
class JournalValue {
public:
  enum Type { Empty, Missing, Bool, Number, Text };

  JournalValue() = default;
  static JournalValue missing() {
    JournalValue v;
    v.m_type = Missing;
    return v;
  }
  JournalValue(bool b) : m_type(Bool), m_number(b ? 1.0 : 0.0) {}
  JournalValue(int n) : m_type(Number), m_number(n) {}
  JournalValue(double n) : m_type(Number), m_number(n) {}
  JournalValue(const AString& text) : m_type(Text), m_text(text) {}
  JournalValue(AString&& text) : m_type(Text), m_text(std::move(text)) {}
  JournalValue(const wchar_t* text) : m_type(Text), m_text(text) {}

  Type type() const { return m_type; }
  bool isMissing() const { return m_type == Missing; }
  double number() const { return m_number; }
  const AString& text() const { return m_text; }

  /// The conversions of a line's arguments: false when the value has no such form (a
  /// word where a number is wanted). Texts are numbers in the C locale; "NaN",
  /// "Infinity" and "-Infinity" are the forms the journal writes for those doubles.
  bool toDouble(double& out) const;
  /// Rounds half away from zero; false out of the 32-bit range.
  bool toInt(int& out) const;
  /// Non-zero is true; the texts "True" and "False" (any case) too.
  bool toBool(bool& out) const;
  /// Numbers as the shortest text that reads back; bools as "True" / "False".
  AString toText() const;

private:
  Type m_type = Empty;
  double m_number = 0.0;
  AString m_text;
};
