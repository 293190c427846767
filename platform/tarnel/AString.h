/// \file AString.h
/// Wide text as the whole program holds it, with the string table of user-facing texts.
#pragma once

#include <compare>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnel_detail {
struct StringText;
}

class AString {
public:
  AString() = default;
  AString(const wchar_t* text) : m_text(text ? text : L"") {}
  AString(std::wstring text) : m_text(std::move(text)) {}
  AString(std::wstring_view text) : m_text(text) {}
  /// Narrow text is UTF-8.
  AString(const char* utf8);
  AString(std::string_view utf8);
  AString(const std::string& utf8) : AString(std::string_view(utf8)) {}

  /// The text of the string table under `id`; empty when the table has no such id.
  static AString loadString(int id);
  /// printf-style formatting. As everywhere in this library, `%s` and `%c` take wide
  /// arguments (`const wchar_t*`, `wchar_t`); `%hs` and `%hc` take narrow ones.
  /// Numbers are written in the C locale, so that toInt and toDouble read them back.
  static AString format(const wchar_t* fmt, ...);
  static AString vformat(const wchar_t* fmt, va_list args);

  /// The text as UTF-8.
  std::string astr() const;
  const wchar_t* c_str() const { return m_text.c_str(); }
  const std::wstring& wstr() const { return m_text; }
  std::wstring_view view() const { return m_text; }

  int getLength() const { return static_cast<int>(m_text.size()); }
  bool isEmpty() const { return m_text.empty(); }
  wchar_t operator[](int i) const { return m_text[static_cast<size_t>(i)]; }

  /// Ordinal comparison: 0 equal, negative when this sorts first, positive otherwise.
  int compare(const AString& other) const;
  /// The same, with letters compared without regard to case.
  int compareNoCase(const AString& other) const;

  /// True, with `out` set, only when the whole text is a number (no leading or trailing
  /// characters); otherwise false and `out` unchanged.
  bool toInt(int& out) const;
  bool toDouble(double& out) const;

  /// The first / last `count` characters (all of them when the text is shorter).
  AString left(int count) const;
  AString right(int count) const;
  AString mid(int first, int count = -1) const;
  /// The text without the white space (as iswspace says) at either end.
  AString trimmed() const;

  AString& append(const AString& other);
  AString& assign(const AString& other);
  AString& operator+=(const AString& other) { return append(other); }
  void clear() { m_text.clear(); }

  friend AString operator+(AString a, const AString& b) { return a.append(b); }
  friend bool operator==(const AString& a, const AString& b) { return a.m_text == b.m_text; }
  friend std::strong_ordering operator<=>(const AString& a, const AString& b) {
    return a.m_text <=> b.m_text;
  }

private:
  // The archive reads a stored text straight into the string it belongs to.
  friend struct tarnel_detail::StringText;
  std::wstring m_text;
};

/// Wide counterparts of the C library's strtol, strtod and strnicmp. Numbers are read
/// in the C locale whatever the user's locale is.
long astrtol(const wchar_t* text, wchar_t** end, int base);
double astrtod(const wchar_t* text, wchar_t** end);
int astrnicmp(const wchar_t* a, const wchar_t* b, size_t count);

/// UTF-8 <-> wide conversion used at files and the console.
std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view utf8);
/// Appends the UTF-8 form of `codePoint`, which must lie below 0x110000 (a surrogate gets
/// its three-byte form).
void appendUtf8(std::string& out, uint32_t codePoint);
