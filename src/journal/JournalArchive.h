/// \file JournalArchive.h
/// The writer and reader of one value line: values three to a continuation line while
/// recording, and the recorded values of a hint, in order, while playing.
#pragma once

#include "tarnel/AString.h"

#include <string>

class JournalHint;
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
  void endLine();

  void writeDouble(double value);
  void writeString(const AString& value);
  void writeBool(bool value);
  /// Replace the current value by the recorded one.
  void readDouble(double& value);
  void readString(AString& value);
  void readBool(bool& value);

  /// A double as the journal writes it: "%.14lf", or a quoted word for the values fixed
  /// point has no digits for ("NaN", "Infinity", "-Infinity").
  static AString formatDouble(double value);

private:
  void separate();
  /// False, after reporting once, when the line holds no further value.
  bool haveValue();
  void mismatch(const AString& current, const AString& file);

  int m_count = 0;
  JournalOutput* m_pOutput = nullptr;
  /// The value line being written, in the journal's bytes (the output's scratch line): the
  /// output takes it whole at its end.
  std::string* m_pLine = nullptr;
  JournalHint* m_pHint = nullptr;
  bool m_isWriting;
  bool m_checkMismatches = false;
  bool m_separatorPending = false;
  bool m_exhausted = false;
};
