/// \file JournalArchive.h
/// The writer and reader of one value line: values three to a continuation line while
/// recording, and the recorded values of a hint, in order, while playing.
#pragma once

#include "tarnel/AString.h"

#include <cstddef>
#include <string>
#include <string_view>

class JournalHint;
class JournalLineBuffer;
class JournalOutput;

class JournalArchive {
public:
  /// Writes into `output`.
  explicit JournalArchive(JournalOutput& output);
  /// Reads the values of `hint`; with `checkMismatches` a recorded value that differs from
  /// the current one is reported and stops the playback.
  JournalArchive(JournalHint& hint, bool checkMismatches);

  bool isWriting() const { return m_isWriting; }

  void beginLine(const AString& name);
  /// The same for a name that outlives the line (until endLine).
  void beginLine(std::wstring_view name);
  void endLine();

  void writeDouble(double value);
  /// `count` doubles in turn. When they are all the line holds, a line of the same name and
  /// numbers written before is copied rather than formatted again (the same bytes).
  void writeDoubles(const double* values, int count);
  void writeString(const AString& value);
  void writeBool(bool value);
  /// Replace the current value by the recorded one.
  void readDouble(double& value);
  void readString(AString& value);
  void readBool(bool& value);

  /// Room for the numbers of a line the output's memo may keep.
  using MemoValues = double[16];

  /// A double as the journal writes it: "%.14lf", or a quoted word for the values fixed
  /// point has no digits for ("NaN", "Infinity", "-Infinity").
  static AString formatDouble(double value);

private:
  /// Starts a line that has no head, at the output's indentation.
  void openLine();
  /// Writes the head of the line begun, unless it is written.
  void writeHead();
  /// Writes what goes before the next value, with room after it for `valueSize` bytes:
  /// where the value goes (it is then committed).
  char* separate(size_t valueSize);
  /// False, after reporting once, when the line holds no further value.
  bool haveValue();
  void mismatch(const AString& current, const AString& file);

  int m_count = 0;
  JournalOutput* m_pOutput = nullptr;
  /// The value line being written, in its final bytes (the output's scratch line): the
  /// output takes it whole at its end.
  JournalLineBuffer* m_pLine = nullptr;
  JournalHint* m_pHint = nullptr;
  bool m_isWriting;
  bool m_checkMismatches = false;
  bool m_separatorPending = false;
  bool m_exhausted = false;
  /// The value's name and the indentation its line starts with; whether its head is yet
  /// to be written.
  std::wstring_view m_name;
  int m_startIndent = 0;
  bool m_headPending = false;
  /// The numbers of a line that holds them alone so far, kept in the output's memo when
  /// the line ends without more (0: none).
  int m_memoCount = 0;
  MemoValues m_memoValues;
};
