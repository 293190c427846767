/// \file DxfText.h
/// The strings of drawing exchange files: bytes in a file's code page made UTF-8 and back,
/// the \U+XXXX escapes that stand for characters a code page lacks, and the plain content
/// of a formatted note.
#pragma once

#include <string>
#include <string_view>

namespace ondrix {

/// Reads the strings of one file as UTF-8: a file of the 2007 format or later (by its
/// $ACADVER) is UTF-8 already; an older one is in the Windows code page its $DWGCODEPAGE
/// names, Windows-1252 when it names none.
class DxfTextDecoder {
public:
  /// `version` and `codePage` as the header writes them; either may be empty.
  DxfTextDecoder(const std::string& version, const std::string& codePage);
  ~DxfTextDecoder();
  DxfTextDecoder(const DxfTextDecoder&) = delete;
  DxfTextDecoder& operator=(const DxfTextDecoder&) = delete;

  /// The string as UTF-8 with its escapes replaced by the characters they stand for.
  std::string decode(std::string_view raw) const;
  /// The string as UTF-8, escapes left as they are (a note's reader takes them together
  /// with its formatting codes).
  std::string toUtf8(std::string_view raw) const;
  /// Why the named code page is not honoured (its strings are then read as Windows-1252);
  /// empty when it is.
  const std::string& problem() const { return m_problem; }

private:
  enum class Mode { Utf8, Ansi1252, Guess1252, Converter };
  Mode m_mode = Mode::Ansi1252;
  void* m_converter = nullptr; // an iconv descriptor for the other code pages
  std::string m_problem;
};

/// Replaces \U+XXXX escapes in UTF-8 text by their characters (a pair of surrogates by the
/// character they encode).
std::string unescapeDxfUnicode(std::string_view utf8);

/// The plain content of a note (MTEXT) given as UTF-8: formatting codes and braces removed,
/// paragraph and column breaks as line breaks, stacked fractions as "a/b", escaped
/// characters as themselves.
std::string mtextPlainText(std::string_view utf8);

/// UTF-8 text as a file in Windows-1252 holds it: each character the code page lacks as
/// \U+XXXX (beyond the basic plane as a pair of surrogates), each control character as a
/// blank, since a line end would end the value.
std::string encodeAnsi1252(std::string_view utf8);

} // namespace ondrix
