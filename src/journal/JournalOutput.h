/// \file JournalOutput.h
/// The text output of a journal being recorded: indented lines, written as 8-bit text with
/// Windows line ends into a file made on first use, or into memory.
#pragma once

#include "tarnel/AString.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

class JournalOutput {
public:
  /// Opens the file on the first write; returns null when it cannot be made (the output
  /// then drops everything, once reported by the caller's opener).
  using Opener = std::function<std::FILE*()>;

  /// Into memory (for tests and benchmarks): `memory` receives the bytes.
  explicit JournalOutput(std::string* memory) : m_pMemory(memory) {}
  explicit JournalOutput(Opener opener) : m_opener(std::move(opener)) {}
  /// Discards everything.
  JournalOutput() = default;
  ~JournalOutput();
  JournalOutput(const JournalOutput&) = delete;
  JournalOutput& operator=(const JournalOutput&) = delete;

  /// Writes text; "\n" ends a line (CR LF in the file); every line starts with the
  /// current indentation.
  JournalOutput& operator<<(std::wstring_view text);
  JournalOutput& operator<<(const AString& text) { return *this << text.view(); }
  JournalOutput& operator<<(const wchar_t* text) { return *this << std::wstring_view(text); }
  /// Text already in the journal's code page (digits, words of the grammar, a line put
  /// together with appendWindows1252), written as `operator<<` writes text.
  JournalOutput& writeAscii(std::string_view text);
  void printf(const wchar_t* fmt, ...);

  int getIndent() const { return m_indent; }
  void indent(int by = 2) { m_indent += by; }
  /// Never below 0.
  void outdent(int by = 2) { m_indent = m_indent > by ? m_indent - by : 0; }

  /// Storage for a line its writer puts together in the journal's code page before
  /// writing it whole (with writeAscii), emptied; its capacity is reused from line to line.
  std::string& scratchLine() {
    m_scratch.clear();
    return m_scratch;
  }

  /// Hands the buffered bytes to the file or the memory.
  void flush();
  /// Whether the file could not be made (and what is written is lost).
  bool isDead() const { return m_dead; }

  /// Windows-1252 bytes of a text; characters without one become '?'.
  static void appendWindows1252(std::string& bytes, std::wstring_view text);

private:
  std::string* m_pMemory = nullptr;
  Opener m_opener;
  std::FILE* m_pFile = nullptr;
  bool m_dead = false;
  std::string m_buffer;
  std::string m_scratch;
  int m_indent = 0;
  bool m_atLineStart = true;
};
