// Wide text: construction, formatting, comparison, conversion to and from numbers and UTF-8,
// the searching and slicing helpers, and the string table that loadString reads, compiled in
// from the program's table of user-facing texts.

#include "tarnel/AString.h"

#include "tarnel/Debug.h"
#include "tarnel/FormatParser.h"
#include "tarnel/StringTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <type_traits>
#include <vector>
#include <wchar.h>

static_assert(sizeof(wchar_t) == 4, "AString holds UTF-32 code points in wchar_t");

namespace {

// Numbers are read and written in the C locale whatever the user's locale says, so that
// texts made by format read back with toDouble and stored texts mean the same everywhere.
locale_t cLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

class ScopedCLocale {
public:
  ScopedCLocale() : m_previous(uselocale(cLocale())) {}
  ~ScopedCLocale() { uselocale(m_previous); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
  locale_t m_previous;
};

constexpr wchar_t kReplacement = 0xFFFD;

// Case folding for compareNoCase and astrnicmp: a fixed table, independent of the process
// locale, covering the scripts of names a user types (Latin, Greek, Cyrillic).
struct FoldRange {
  uint32_t first, last;
  int32_t delta;
  int parity; // -1: every code point; 0 / 1: only even / odd ones (upper of a pair)
};
constexpr FoldRange kFoldRanges[] = {
    {0x41, 0x5A, 32, -1},   {0xC0, 0xD6, 32, -1},
    {0xD8, 0xDE, 32, -1},   {0x100, 0x12F, 1, 0},
    {0x132, 0x137, 1, 0},   {0x139, 0x148, 1, 1},
    {0x14A, 0x177, 1, 0},   {0x178, 0x178, 0xFF - 0x178, -1},
    {0x179, 0x17E, 1, 1},   {0x391, 0x3A1, 32, -1},
    {0x3A3, 0x3AB, 32, -1}, {0x3C2, 0x3C2, 1, -1},
    {0x400, 0x40F, 80, -1}, {0x410, 0x42F, 32, -1},
    {0x460, 0x481, 1, 0},   {0x48A, 0x4BF, 1, 0},
};

wchar_t foldCase(wchar_t c) {
  auto u = static_cast<uint32_t>(c);
  if (u < 0x41) return c;
  for (const FoldRange& r : kFoldRanges) {
    if (u < r.first) break;
    if (u <= r.last && (r.parity < 0 || static_cast<int>(u & 1) == r.parity))
      return static_cast<wchar_t>(u + static_cast<uint32_t>(r.delta));
  }
  return c;
}

int sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The text as ASCII for the number readers; false when it holds anything else.
bool asciiOf(std::wstring_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c <= 0 || c > 0x7F) return false;
    out += static_cast<char>(c);
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number forms toInt and toDouble accept: an optional sign, decimal digits, and for
// doubles a fraction and an exponent. Spelled-out values ("nan", "inf") and hexadecimal
// are refused here, before from_chars (which would take them) sees the text.
size_t skipDigits(const std::string& s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

bool isWholeInteger(const std::string& s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  size_t end = skipDigits(s, i);
  return end > i && end == s.size();
}

bool isWholeDecimal(const std::string& s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  size_t intEnd = skipDigits(s, i);
  size_t digits = intEnd - i;
  i = intEnd;
  if (i < s.size() && s[i] == '.') {
    size_t fracEnd = skipDigits(s, i + 1);
    digits += fracEnd - (i + 1);
    i = fracEnd;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expEnd = skipDigits(s, i);
    if (expEnd == i) return false;
    i = expEnd;
  }
  return i == s.size();
}

// Formats one conversion with a buffer that grows until the piece fits. A piece too big
// to be meant (a runaway width) is reported instead of cut short without a word.
constexpr size_t kMaxPiece = size_t(1) << 22;

template <class T> void appendPiece(std::wstring& out, const std::wstring& fmt1, T value) {
  std::vector<wchar_t> buf(256);
  for (;;) {
    int n = std::swprintf(buf.data(), buf.size(), fmt1.c_str(), value);
    if (n >= 0) {
      out.append(buf.data(), static_cast<size_t>(n));
      return;
    }
    if (buf.size() >= kMaxPiece) {
      dbgWarn(__LINE__, __FILE__, "AString::format: a conversion is too long to write",
              toUtf8(fmt1).c_str());
      return;
    }
    buf.resize(buf.size() * 2);
  }
}

void appendText(std::wstring& out, std::wstring fmt1, const wchar_t* text) {
  if (!text) text = L"(null)";
  if (fmt1 == L"%") {
    out += text;
    return;
  }
  appendPiece(out, fmt1 + L"ls", text);
}

/// Writes one conversion read from the text between `start` and `end`, taking its value
/// from `ap`.
void appendConversion(std::wstring& out, const FormatConversion& c, const wchar_t* start,
                      const wchar_t* end, va_list* ap) {
  using Length = FormatConversion::Length;
  switch (c.conversion) {
  case L'd':
  case L'i': {
    long long v = 0;
    switch (c.length) {
    case Length::hh: v = static_cast<signed char>(va_arg(*ap, int)); break;
    case Length::h: v = static_cast<short>(va_arg(*ap, int)); break;
    case Length::l: v = va_arg(*ap, long); break;
    case Length::ll: v = va_arg(*ap, long long); break;
    case Length::j: v = va_arg(*ap, intmax_t); break;
    case Length::z: v = va_arg(*ap, std::make_signed_t<size_t>); break;
    case Length::t: v = va_arg(*ap, ptrdiff_t); break;
    default: v = va_arg(*ap, int); break;
    }
    appendPiece(out, c.prefix + L"ll" + c.conversion, v);
    break;
  }
  case L'u':
  case L'o':
  case L'x':
  case L'X': {
    unsigned long long v = 0;
    switch (c.length) {
    case Length::hh: v = static_cast<unsigned char>(va_arg(*ap, unsigned)); break;
    case Length::h: v = static_cast<unsigned short>(va_arg(*ap, unsigned)); break;
    case Length::l: v = va_arg(*ap, unsigned long); break;
    case Length::ll: v = va_arg(*ap, unsigned long long); break;
    case Length::j: v = va_arg(*ap, uintmax_t); break;
    case Length::z: v = va_arg(*ap, size_t); break;
    case Length::t: v = static_cast<unsigned long long>(va_arg(*ap, ptrdiff_t)); break;
    default: v = va_arg(*ap, unsigned); break;
    }
    appendPiece(out, c.prefix + L"ll" + c.conversion, v);
    break;
  }
  case L'f':
  case L'F':
  case L'e':
  case L'E':
  case L'g':
  case L'G':
  case L'a':
  case L'A':
    if (c.length == Length::L)
      appendPiece(out, c.prefix + L'L' + c.conversion, va_arg(*ap, long double));
    else
      appendPiece(out, c.prefix + c.conversion, va_arg(*ap, double));
    break;
  case L'c': {
    wchar_t ch;
    if (c.length == Length::h) {
      int b = va_arg(*ap, int);
      ch = (b >= 0 && b < 0x80) ? static_cast<wchar_t>(b) : kReplacement;
    } else {
      ch = static_cast<wchar_t>(va_arg(*ap, wint_t));
    }
    appendPiece(out, c.prefix + L"lc", static_cast<wint_t>(ch));
    break;
  }
  case L's':
    if (c.length == Length::h) {
      const char* narrow = va_arg(*ap, const char*);
      if (narrow) {
        std::wstring wide = fromUtf8(narrow);
        appendText(out, c.prefix, wide.c_str());
      } else {
        appendText(out, c.prefix, nullptr);
      }
    } else {
      appendText(out, c.prefix, va_arg(*ap, const wchar_t*));
    }
    break;
  case L'p': appendPiece(out, c.prefix + L'p', va_arg(*ap, void*)); break;
  case L'n':
    // Writing through an argument is never wanted from a text; the pointer is skipped.
    (void)va_arg(*ap, void*);
    dbgWarn(__LINE__, __FILE__, "AString::format: %n is not supported");
    break;
  default:
    // Not a conversion: keep the text as written, consuming no argument.
    out.append(start, end);
    dbgWarn(__LINE__, __FILE__, "AString::format: unknown conversion",
            toUtf8(std::wstring(start, end)).c_str());
    break;
  }
}

} // namespace

AString::AString(const char* utf8) : m_text(fromUtf8(utf8 ? utf8 : "")) {}
AString::AString(std::string_view utf8) : m_text(fromUtf8(utf8)) {}

AString AString::loadString(int id) {
  const auto& table = tarnel_detail::compiledStringTable();
  auto it = table.find(id);
  return it == table.end() ? AString() : AString(it->second);
}

AString AString::format(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  AString result = vformat(fmt, args);
  va_end(args);
  return result;
}

AString AString::vformat(const wchar_t* fmt, va_list args) {
  if (!fmt) return AString();
  ScopedCLocale cLocaleForNumbers;
  std::wstring out;
  va_list ap;
  va_copy(ap, args);
  const wchar_t* p = fmt;
  while (*p) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    const wchar_t* start = p++;
    if (*p == L'%') {
      out += L'%';
      ++p;
      continue;
    }
    FormatConversion conversion;
    p = parseFormatConversion(p, &ap, &conversion);
    appendConversion(out, conversion, start, p, &ap);
  }
  va_end(ap);
  return AString(std::move(out));
}

std::string AString::astr() const { return toUtf8(m_text); }

int AString::compare(const AString& other) const { return sign(m_text.compare(other.m_text)); }

int AString::compareNoCase(const AString& other) const {
  size_t n = std::min(m_text.size(), other.m_text.size());
  for (size_t i = 0; i < n; ++i) {
    wchar_t a = foldCase(m_text[i]), b = foldCase(other.m_text[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return sign(static_cast<long long>(m_text.size()) - static_cast<long long>(other.m_text.size()));
}

bool AString::toInt(int& out) const {
  std::string s;
  if (!asciiOf(m_text, s) || !isWholeInteger(s)) return false;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const char* last = s.data() + s.size();
  int v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last) return false;
  out = v;
  return true;
}

bool AString::toDouble(double& out) const {
  std::string s;
  if (!asciiOf(m_text, s) || !isWholeDecimal(s)) return false;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const char* last = s.data() + s.size();
  double v = 0;
  auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
  out = v;
  return true;
}

AString AString::left(int count) const {
  if (count <= 0) return AString();
  return AString(m_text.substr(0, static_cast<size_t>(count)));
}

AString AString::right(int count) const {
  if (count <= 0) return AString();
  size_t n = std::min(static_cast<size_t>(count), m_text.size());
  return AString(m_text.substr(m_text.size() - n));
}

AString AString::mid(int first, int count) const {
  size_t from = first < 0 ? 0 : static_cast<size_t>(first);
  if (from >= m_text.size()) return AString();
  return AString(count < 0 ? m_text.substr(from) : m_text.substr(from, static_cast<size_t>(count)));
}

AString AString::trimmed() const {
  size_t first = 0, last = m_text.size();
  while (first < last && std::iswspace(static_cast<wint_t>(m_text[first]))) ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(m_text[last - 1]))) --last;
  return AString(m_text.substr(first, last - first));
}

AString& AString::append(const AString& other) {
  m_text += other.m_text;
  return *this;
}

AString& AString::assign(const AString& other) {
  if (this != &other) m_text = other.m_text;
  return *this;
}

long astrtol(const wchar_t* text, wchar_t** end, int base) {
  if (!text) {
    if (end) *end = nullptr;
    return 0;
  }
  return wcstol_l(text, end, base, cLocale());
}

double astrtod(const wchar_t* text, wchar_t** end) {
  if (!text) {
    if (end) *end = nullptr;
    return 0.0;
  }
  return wcstod_l(text, end, cLocale());
}

int astrnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
  if (!a) a = L"";
  if (!b) b = L"";
  for (size_t i = 0; i < count; ++i) {
    wchar_t ca = foldCase(a[i]), cb = foldCase(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) break;
  }
  return 0;
}

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string toUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
    appendUtf8(out, c);
  }
  return out;
}

// Invalid input gives one U+FFFD per maximal ill-formed part (the usual practice), so a
// sequence cut short costs one replacement and the next character survives.
std::wstring fromUtf8(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0; // no overlong forms
      if (b == 0xED) hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 1; k < len; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      auto c = static_cast<unsigned char>(utf8[j]);
      if (c < lo || c > hi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    out += ok ? static_cast<wchar_t>(cp) : kReplacement;
    i = j;
  }
  return out;
}
