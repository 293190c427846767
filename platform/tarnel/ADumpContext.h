/// \file ADumpContext.h
/// Indented text output for developer dumps and the journal: to a wide stream, to a
/// narrow stream as UTF-8, or into a string.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/ElementId.h"

#include <iosfwd>
#include <string>
#include <string_view>

class ADumpContext {
public:
  /// Collects the text; see text().
  ADumpContext() = default;
  explicit ADumpContext(std::wostream& out) : m_wide(&out) {}
  /// Writes UTF-8, so that the console and files get the same bytes whatever the locale.
  explicit ADumpContext(std::ostream& out) : m_narrow(&out) {}
  ADumpContext(const ADumpContext&) = delete;
  ADumpContext& operator=(const ADumpContext&) = delete;

  /// The two standard dump contexts: false standard output, true standard error.
  static ADumpContext& stdOut(bool second);

  ADumpContext& operator<<(std::wstring_view text);
  ADumpContext& operator<<(const wchar_t* text) {
    return *this << std::wstring_view(text ? text : L"");
  }
  ADumpContext& operator<<(const AString& text) { return *this << text.view(); }
  ADumpContext& operator<<(const std::wstring& text) { return *this << std::wstring_view(text); }
  ADumpContext& operator<<(std::string_view utf8);
  ADumpContext& operator<<(const char* utf8) { return *this << std::string_view(utf8 ? utf8 : ""); }
  ADumpContext& operator<<(const std::string& utf8) { return *this << std::string_view(utf8); }
  ADumpContext& operator<<(wchar_t c) { return *this << std::wstring_view(&c, 1); }
  ADumpContext& operator<<(char c) { return *this << std::string_view(&c, 1); }
  ADumpContext& operator<<(int v);
  ADumpContext& operator<<(long v);
  ADumpContext& operator<<(long long v);
  ADumpContext& operator<<(unsigned v);
  ADumpContext& operator<<(unsigned long v);
  ADumpContext& operator<<(unsigned long long v);
  ADumpContext& operator<<(double v);
  ADumpContext& operator<<(ElementId id) { return *this << id.asInt(); }

  /// printf-style, with AString::format's rules.
  void printf(const wchar_t* fmt, ...);

  /// Every line starts with this many blanks.
  int getIndent() const { return m_indent; }
  void setIndent(int indent) { m_indent = indent < 0 ? 0 : indent; }
  void indent(int by = 2) { setIndent(m_indent + by); }
  /// Never below 0.
  void outdent(int by = 2) { setIndent(m_indent - by); }

  /// How deep object dumps go (the verbosity level); 0 when negative.
  int getDepth() const { return m_depth; }
  void setDepth(int depth) { m_depth = depth < 0 ? 0 : depth; }

  void flush();
  /// What a string context has collected.
  const std::wstring& text() const { return m_text; }

  /// Raises the indentation for its lifetime and then puts the old one back.
  class ScopedIndent {
  public:
    explicit ScopedIndent(ADumpContext& ctx, int by = 2) : m_ctx(ctx), m_saved(ctx.getIndent()) {
      ctx.indent(by);
    }
    ~ScopedIndent() { m_ctx.setIndent(m_saved); }
    ScopedIndent(const ScopedIndent&) = delete;
    ScopedIndent& operator=(const ScopedIndent&) = delete;

  private:
    ADumpContext& m_ctx;
    int m_saved;
  };

private:
  void write(std::wstring_view text);

  std::wostream* m_wide = nullptr;
  std::ostream* m_narrow = nullptr;
  std::wstring m_text;
  int m_indent = 0;
  int m_depth = 0;
  bool m_atLineStart = true;
};
