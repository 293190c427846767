#include "tarnel/ADumpContext.h"

#include <iostream>

ADumpContext& ADumpContext::stdOut(bool second) {
  // Narrow streams: a wide write to the C streams would lock their orientation and mute
  // every later narrow write of the program.
  static ADumpContext out(std::cout);
  static ADumpContext err(std::cerr);
  return second ? err : out;
}

ADumpContext& ADumpContext::operator<<(std::wstring_view text) {
  // Indentation goes in front of each line's first character, so that a line feed at the
  // end of one write and an indent change before the next both take effect.
  while (!text.empty()) {
    size_t eol = text.find(L'\n');
    std::wstring_view piece =
        text.substr(0, eol == std::wstring_view::npos ? text.size() : eol + 1);
    if (m_atLineStart && piece != L"\n" && m_indent > 0)
      write(std::wstring(static_cast<size_t>(m_indent), L' '));
    write(piece);
    m_atLineStart = piece.back() == L'\n';
    text.remove_prefix(piece.size());
  }
  return *this;
}

ADumpContext& ADumpContext::operator<<(std::string_view utf8) { return *this << fromUtf8(utf8); }
ADumpContext& ADumpContext::operator<<(int v) { return *this << std::to_wstring(v); }
ADumpContext& ADumpContext::operator<<(long v) { return *this << std::to_wstring(v); }
ADumpContext& ADumpContext::operator<<(long long v) { return *this << std::to_wstring(v); }
ADumpContext& ADumpContext::operator<<(unsigned v) { return *this << std::to_wstring(v); }
ADumpContext& ADumpContext::operator<<(unsigned long v) { return *this << std::to_wstring(v); }
ADumpContext& ADumpContext::operator<<(unsigned long long v) { return *this << std::to_wstring(v); }
ADumpContext& ADumpContext::operator<<(double v) { return *this << AString::format(L"%g", v); }

void ADumpContext::printf(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  AString text = AString::vformat(fmt, args);
  va_end(args);
  *this << text;
}

void ADumpContext::flush() {
  if (m_wide) m_wide->flush();
  if (m_narrow) m_narrow->flush();
}

void ADumpContext::write(std::wstring_view text) {
  if (m_wide)
    m_wide->write(text.data(), static_cast<std::streamsize>(text.size()));
  else if (m_narrow)
    *m_narrow << toUtf8(text);
  else
    m_text.append(text);
}
