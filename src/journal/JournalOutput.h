/// \file JournalOutput.h
/// The text output of a journal being recorded: indented lines, written as 8-bit text with
/// Windows line ends into a file made on first use, or into memory.
#pragma once

#include "tarnel/AString.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

/// A line (or a few) put together in its final bytes before it is written whole. Its
/// writer asks for room before each piece and writes the piece in place; the storage is
/// kept from line to line.
class JournalLineBuffer {
public:
  void clear() { m_size = 0; }
  /// Room for at least `n` more bytes: where they go, to be committed after.
  char* room(size_t n) {
    if (m_capacity - m_size < n) grow(n);
    return m_data.get() + m_size;
  }
  /// The bytes written into the room end at `end`.
  void commit(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }
  void append(std::string_view bytes);
  void appendBlanks(size_t n);
  std::string_view view() const { return {m_data.get(), m_size}; }

private:
  void grow(size_t n);
  std::unique_ptr<char[]> m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

/// The value lines of numbers alone written last, each with what made it: the value's
/// name, the indentation the line and its continuation lines start with, and the numbers'
/// bits. A line made of the same again has the same bytes: its writer copies them from
/// here instead of formatting the numbers again.
class JournalLineMemo {
public:
  static constexpr int kMaxValues = 16;
  /// The bytes of a line of these numbers under this name (up to its line end), or null
  /// when no such line is kept.
  const std::string* find(std::wstring_view name, int startIndent, int indent, const double* values,
                          int count) const;
  /// Keeps a line in place of the one of the same name and start, or else of the oldest
  /// (counts above kMaxValues are not kept).
  void keep(std::wstring_view name, int startIndent, int indent, const double* values, int count,
            std::string_view bytes);

private:
  struct Line {
    std::wstring name;
    int startIndent = -1;
    int indent = -1;
    int count = 0;
    double values[kMaxValues];
    std::string bytes;
  };
  static constexpr int kLines = 4;
  Line m_lines[kLines];
  int m_next = 0;
};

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

  /// Storage for a line its writer puts together in its final bytes (the code page, CR LF
  /// line ends, the indentation of every line) before writing it whole with writeLines,
  /// emptied; its storage is reused from line to line.
  JournalLineBuffer& scratchLine() {
    m_scratch.clear();
    return m_scratch;
  }
  /// The blanks a line begun now starts with: the indentation at the start of a line, none
  /// in the middle of one.
  int startIndent() const { return m_atLineStart ? m_indent : 0; }
  /// Lines already in their final bytes, as scratchLine's writer makes them, taken as they
  /// stand: what `writeAscii` would write for the same text with "\n" line ends.
  void writeLines(std::string_view bytes) {
    m_buffer.append(bytes);
    if (!bytes.empty()) m_atLineStart = bytes.back() == '\n';
  }

  /// The value lines of numbers written last (see JournalLineMemo).
  JournalLineMemo& lineMemo() { return m_memo; }

  /// Hands the buffered bytes to the file or the memory.
  void flush();
  /// writeLines and flush in one: with nothing buffered before, the bytes go to the file or
  /// the memory as they stand.
  void writeLinesAndFlush(std::string_view bytes);
  /// Whether the file could not be made (and what is written is lost).
  bool isDead() const { return m_dead; }

  /// Windows-1252 bytes of a text; characters without one become '?'.
  static void appendWindows1252(std::string& bytes, std::wstring_view text);
  /// The same, written at `out` (room for one byte a character); returns the end.
  static char* putWindows1252(char* out, std::wstring_view text);

private:
  /// Hands bytes to the file (opened on first use) or the memory.
  void deliver(std::string_view bytes);

  std::string* m_pMemory = nullptr;
  Opener m_opener;
  std::FILE* m_pFile = nullptr;
  bool m_dead = false;
  std::string m_buffer;
  JournalLineBuffer m_scratch;
  JournalLineMemo m_memo;
  int m_indent = 0;
  bool m_atLineStart = true;
};
