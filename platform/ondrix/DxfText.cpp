// Strings of drawing exchange files. Windows-1252, the code page nearly every file of the
// older formats is in, is converted here by table, both ways; the other code pages through
// the C library's converter. Texts of plain ASCII, the common case, pass through untouched.

#include "ondrix/DxfText.h"

#include "tarnel/AString.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iconv.h>

namespace ondrix {

namespace {

// Windows-1252 from 0x80 to 0x9f; the five bytes it leaves undefined stand for the control
// characters of the same number, as the system's own conversion has them.
constexpr char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

// The character that starts at `i`, stepping past it; a byte that starts no valid sequence
// is the replacement character (and `valid` is cleared).
char32_t nextUtf8(std::string_view s, size_t& i, bool* valid = nullptr) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int length = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (b >= 0xF5) length = 0;
  char32_t c = length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
  bool good = length > 0 && i + length <= s.size();
  for (int k = 1; good && k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      good = false;
    else
      c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past the last are not characters.
  if (good && ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
               (c >= 0xD800 && c <= 0xDFFF)))
    good = false;
  if (!good) {
    if (valid) *valid = false;
    ++i;
    return kReplacement;
  }
  i += length;
  return c;
}

bool isValidUtf8(std::string_view s) {
  bool valid = true;
  for (size_t i = 0; i < s.size() && valid;) nextUtf8(s, i, &valid);
  return valid;
}

bool plainAscii(std::string_view s) {
  return std::none_of(s.begin(), s.end(),
                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string from1252(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + raw.size() / 2);
  for (char ch : raw) {
    const auto b = static_cast<unsigned char>(ch);
    appendUtf8(out, b >= 0x80 && b < 0xA0 ? k1252High[b - 0x80] : b);
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape \U+XXXX at `i`, or -1 when none starts there.
long escapeAt(std::string_view s, size_t i) {
  if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+')
    return -1;
  long value = 0;
  for (size_t k = i + 3; k < i + 7; ++k) {
    const int d = hexDigit(s[k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// Takes the escape at `i` (which escapeAt found), and its low surrogate when it is a high
// one, appending the character.
void takeEscape(std::string_view s, size_t& i, std::string& out) {
  const long unit = escapeAt(s, i);
  i += 7;
  if (unit >= 0xD800 && unit < 0xDC00) {
    const long low = escapeAt(s, i);
    if (low >= 0xDC00 && low < 0xE000) {
      i += 7;
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      return;
    }
  }
  if (unit == 0) return;
  appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : static_cast<char32_t>(unit));
}

// The converter's name of a code page as headers name them ("ANSI_1253", "DOS850").
std::string converterName(std::string page) {
  for (char& c : page) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (page.rfind("ANSI_", 0) == 0)
    page = page.substr(5);
  else if (page.rfind("DOS", 0) == 0)
    page = page.substr(3);
  else
    return std::string();
  if (page.empty() || !std::all_of(page.begin(), page.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return std::string();
  return "CP" + page;
}

} // namespace

DxfTextDecoder::DxfTextDecoder(const std::string& version, const std::string& codePage) {
  // Versions are "AC" and four digits; AC1021 is the 2007 format.
  if (version.size() == 6 && version.compare(0, 2, "AC") == 0 &&
      version.compare(2, 4, "1021") >= 0) {
    m_mode = Mode::Utf8;
    return;
  }
  if (codePage.empty()) {
    // A file that names no code page was often written in UTF-8 by a program that did not
    // care; a string that is valid UTF-8 is read so, any other as Windows-1252.
    m_mode = Mode::Guess1252;
    return;
  }
  const std::string name = converterName(codePage);
  if (name == "CP1252") return;
  if (!name.empty()) {
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter != reinterpret_cast<iconv_t>(-1)) {
      m_converter = converter;
      m_mode = Mode::Converter;
      return;
    }
  }
  m_problem = "the code page \"" + codePage + "\" is not known; its texts are read as Windows-1252";
}

DxfTextDecoder::~DxfTextDecoder() {
  if (m_converter) iconv_close(static_cast<iconv_t>(m_converter));
}

std::string DxfTextDecoder::toUtf8(std::string_view raw) const {
  if (m_mode == Mode::Utf8 || plainAscii(raw)) {
    if (m_mode != Mode::Utf8 || isValidUtf8(raw)) return std::string(raw);
    // A UTF-8 file with a broken sequence: each such byte becomes the replacement character.
    std::string out;
    for (size_t i = 0; i < raw.size();) appendUtf8(out, nextUtf8(raw, i));
    return out;
  }
  if (m_mode == Mode::Ansi1252) return from1252(raw);
  if (m_mode == Mode::Guess1252) return isValidUtf8(raw) ? std::string(raw) : from1252(raw);
  // The converter: a byte it cannot convert becomes the replacement character.
  const auto converter = static_cast<iconv_t>(m_converter);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  std::string buffer(raw.size() * 4 + 8, '\0');
  std::string input(raw);
  char* in = input.data();
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* outAt = buffer.data();
    size_t outLeft = buffer.size();
    const size_t done = iconv(converter, &in, &inLeft, &outAt, &outLeft);
    out.append(buffer.data(), outAt);
    if (done == static_cast<size_t>(-1) && inLeft > 0) {
      appendUtf8(out, kReplacement);
      ++in;
      --inLeft;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string DxfTextDecoder::decode(std::string_view raw) const {
  if (raw.find('\\') == std::string_view::npos) return toUtf8(raw);
  return unescapeDxfUnicode(toUtf8(raw));
}

std::string unescapeDxfUnicode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\\' && escapeAt(s, i) >= 0) {
      takeEscape(s, i, out);
      continue;
    }
    out += s[i++];
  }
  return out;
}

std::string mtextPlainText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c == '^' && i + 1 < s.size()) {
      // Caret notation: ^J a line break, ^I a tab, "^ " the caret itself.
      const char n = s[i + 1];
      if (n == 'J' || n == 'I' || n == ' ') {
        out += n == 'J' ? '\n' : n == 'I' ? '\t' : '^';
        i += 2;
        continue;
      }
    }
    if (c == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      const char n = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
      const char32_t special = n == 'd'   ? U'\u00B0'
                               : n == 'p' ? U'\u00B1'
                               : n == 'c' ? U'\u2300'
                                          : 0;
      if (special) {
        appendUtf8(out, special);
        i += 3;
        continue;
      }
    }
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      ++i;
      continue;
    }
    if (escapeAt(s, i) >= 0) {
      takeEscape(s, i, out);
      continue;
    }
    const char code = s[i + 1];
    i += 2;
    switch (code) {
    case 'P':
    case 'N':
    case 'X': out += '\n'; break;
    case '~': out += ' '; break;
    case '\\':
    case '{':
    case '}': out += code; break;
    case 'L':
    case 'l':
    case 'O':
    case 'o':
    case 'K':
    case 'k': break;
    case 'S': {
      // A stacked fraction up to its ';': top and bottom parted by '^', '/' or '#'.
      const size_t end = s.find(';', i);
      const std::string_view stack =
          s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      for (char k : stack) out += k == '^' || k == '#' ? '/' : k;
      i = end == std::string_view::npos ? s.size() : end + 1;
      break;
    }
    case 'A':
    case 'C':
    case 'c':
    case 'F':
    case 'f':
    case 'H':
    case 'h':
    case 'Q':
    case 'q':
    case 'T':
    case 't':
    case 'W':
    case 'w':
    case 'p': {
      // A setting (alignment, colour, font, height, slant, tracking, width, paragraph)
      // runs to its ';'.
      const size_t end = s.find(';', i);
      i = end == std::string_view::npos ? s.size() : end + 1;
      break;
    }
    default:
      // Not a code: kept as written.
      out += '\\';
      out += code;
      break;
    }
  }
  return out;
}

std::string encodeAnsi1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  auto escape = [&](unsigned unit) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
  };
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = nextUtf8(utf8, i);
    if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
    } else {
      const char16_t* found =
          std::find(std::begin(k1252High), std::end(k1252High), static_cast<char16_t>(c));
      if (c < 0x10000 && found != std::end(k1252High)) {
        out += static_cast<char>(0x80 + (found - std::begin(k1252High)));
      } else if (c >= 0x10000) {
        escape(0xD800 + ((c - 0x10000) >> 10));
        escape(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        escape(static_cast<unsigned>(c));
      }
    }
  }
  return out;
}

} // namespace ondrix
