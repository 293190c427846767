/// \file Variant.h
/// The values a script passes around: empty, a left-out argument, a truth value, a 32-bit
/// integer, a double, a text or an object, with the automation conversions between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace script {

class ScriptObject;

/// A script value. Conversions follow the automation rules: texts are read as numbers in
/// the C locale whatever the user's locale ("2.5", " -3 ", "1E3"); a text that is no number
/// ("abc", "True" as a number) is a type mismatch; doubles become integers by rounding half
/// to even, and out of range is an overflow. Failures throw ScriptError.
class Variant {
public:
  enum class Type { Empty, Missing, Bool, Int, Double, String, Object };

  /// Empty: an undeclared or unassigned name. Reads as 0, "" and False.
  Variant() = default;
  Variant(bool value) : m_value(value) {}
  Variant(int32_t value) : m_value(value) {}
  Variant(double value) : m_value(value) {}
  Variant(std::wstring value) : m_value(std::move(value)) {}
  Variant(std::wstring_view value) : m_value(std::wstring(value)) {}
  Variant(const wchar_t* value) : m_value(std::wstring(value ? value : L"")) {}
  /// An object reference; the object is not owned and must outlive the value.
  Variant(ScriptObject* object) : m_value(object) {}

  /// An argument the script left out (`obj.M a, , c`): an automation caller's "parameter
  /// not found" error value. Converts to nothing.
  static Variant missing() {
    Variant v;
    v.m_value = MissingTag{};
    return v;
  }

  Type type() const { return static_cast<Type>(m_value.index()); }
  bool isEmpty() const { return type() == Type::Empty; }
  bool isMissing() const { return type() == Type::Missing; }
  bool isObject() const { return type() == Type::Object; }
  bool isString() const { return type() == Type::String; }
  bool isNumber() const { return type() == Type::Int || type() == Type::Double; }

  /// The stored value of that type (asserts nothing: check type() first).
  bool boolValue() const { return std::get<bool>(m_value); }
  int32_t intValue() const { return std::get<int32_t>(m_value); }
  double doubleValue() const { return std::get<double>(m_value); }
  const std::wstring& stringValue() const { return std::get<std::wstring>(m_value); }
  ScriptObject* objectValue() const { return std::get<ScriptObject*>(m_value); }
  /// Moves the text out of a String value, which is left an empty text.
  std::wstring takeString() { return std::move(std::get<std::wstring>(m_value)); }

  /// Text: numbers as the automation writes them ("0.1", "1E+20", "-3"), True / False,
  /// Empty as "". Objects and missing arguments are a type mismatch.
  std::wstring toString() const;
  /// A 32-bit integer: True is -1; doubles and numeric texts are rounded half to even.
  int32_t toInt() const;
  double toDouble() const;
  /// Non-zero numbers are true; texts "True" / "False" (any case) or numbers.
  bool toBool() const;
  /// The object; anything else is "object required".
  ScriptObject* toObject() const;

  /// The name of the value's type, for messages ("Empty", "String", ...).
  const char* typeName() const;

  friend bool operator==(const Variant& a, const Variant& b) { return a.m_value == b.m_value; }

private:
  struct MissingTag {
    friend bool operator==(MissingTag, MissingTag) { return true; }
  };
  std::variant<std::monostate, MissingTag, bool, int32_t, double, std::wstring, ScriptObject*>
      m_value;
};

/// Reads a whole text as a number in the C locale: blanks around it, an optional sign,
/// digits with an optional point and exponent. False for anything else (words, "0x10",
/// "1,5", an empty text).
bool parseNumber(std::wstring_view text, double& out);

/// How a double is written as text: up to 15 significant digits, no trailing zeros, an
/// exponent "E+20" / "E-07" for very large or small magnitudes.
std::wstring formatNumber(double value);

} // namespace script
