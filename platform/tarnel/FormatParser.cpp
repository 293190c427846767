/*
 * Splits one conversion into a rebuilt prefix, a length and a conversion character, reading
 * strictly left to right. Star arguments leave the va_list in that order, width before precision,
 * so the converted value itself must be fetched after the call.
 */
#include "tarnel/FormatParser.h"

#include <climits>
#include <cwchar>

namespace {

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

const wchar_t* readLength(const wchar_t* p, FormatConversion::Length* length) {
  using Length = FormatConversion::Length;
  switch (*p) {
  case L'h': *length = p[1] == L'h' ? Length::hh : Length::h; return p + (p[1] == L'h' ? 2 : 1);
  case L'l': *length = p[1] == L'l' ? Length::ll : Length::l; return p + (p[1] == L'l' ? 2 : 1);
  case L'j': *length = Length::j; return p + 1;
  case L'z': *length = Length::z; return p + 1;
  case L't': *length = Length::t; return p + 1;
  case L'L': *length = Length::L; return p + 1;
  default: *length = Length::None; return p;
  }
}

} // namespace

const wchar_t* parseFormatConversion(const wchar_t* p, va_list* args, FormatConversion* out) {
  std::wstring& prefix = out->prefix;
  prefix = L"%";
  while (*p && std::wcschr(L"-+ #0'", *p)) prefix += *p++;
  if (*p == L'*') {
    int w = va_arg(*args, int);
    if (w < 0) {
      prefix += L'-';
      // INT_MIN has no positive counterpart in int, so it is clamped; -5 simply gives "%-5".
      w = w == INT_MIN ? INT_MAX : -w;
    }
    prefix += std::to_wstring(w);
    ++p;
  } else {
    while (isDigit(*p)) prefix += *p++;
  }
  if (*p == L'.') {
    ++p;
    if (*p == L'*') {
      int precision = va_arg(*args, int);
      // A negative precision drops the dot too, since a lone "." would mean precision zero.
      if (precision >= 0) prefix += L"." + std::to_wstring(precision);
      ++p;
    } else {
      prefix += L'.';
      while (isDigit(*p)) prefix += *p++;
    }
  }
  p = readLength(p, &out->length);
  out->conversion = *p;
  // At the end of the text the pointer stays on the terminator, so the caller's scan cannot run
  // past it.
  return *p ? p + 1 : p;
}
