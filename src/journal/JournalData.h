/// \file JournalData.h
/// Journaled values: written under their name and data version while a journal records,
/// and taken from the journal while one plays, so that a replay sees what the user saw.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"

#include <string>

/// One value line of the journal: the value class's name, its data version and the value
/// as text.
struct JournalValueLine {
  std::string name;
  std::string version;
  AString value;
};

/// The value lines of the headless journal: those recorded, in order, and those the
/// journal being played holds, taken in order. The journal files and the script engine
/// that write and read these lines come with the journal itself.
class JournalValueLog {
public:
  static void record(const JournalValueLine& line);
  static const Arr<JournalValueLine>& recorded();
  /// Queues a line of the journal being played.
  static void queueForPlayback(const JournalValueLine& line);
  /// The next queued line when it has this name (it is then taken off the queue).
  static bool takeForPlayback(const std::string& name, JournalValueLine* line);
  static int queuedForPlayback();
  /// Forgets both.
  static void clear();
};

/// The journaled-value protocol. While recording, lookAhead writes the value under its
/// name and version; while playing, it reads the recorded value: with criterion 0 a
/// recorded value that differs from the current one is a mismatch that stops the
/// playback, with criterion 1 the recorded value replaces the current one. Nothing while
/// journal values are muted (or no journal manager exists).
class JournalData {
public:
  enum MatchCriteria : int { MC_Compare = 0, MC_Replace = 1 };

  JournalData(const char* name, const char* version) : m_name(name), m_version(version) {}
  virtual ~JournalData() = default;

  /// Whether a value was taken from the journal.
  bool lookAhead(int criteria);

  const std::string& getName() const { return m_name; }
  const std::string& getVersion() const { return m_version; }

protected:
  virtual AString toText() const = 0;
  /// False for a text that is no value of this class.
  virtual bool fromText(const AString& text) = 0;

private:
  std::string m_name;
  std::string m_version;
};

/// One string.
class JournalDataAttribute : public JournalData {
public:
  JournalDataAttribute(const char* name, const char* version, const AString& value)
      : JournalData(name, version), m_value(value) {}
  const AString& getValue() const { return m_value; }

protected:
  AString toText() const override { return m_value; }
  bool fromText(const AString& text) override {
    m_value = text;
    return true;
  }

private:
  AString m_value;
};

/// One double.
class JournalDataDouble : public JournalData {
public:
  JournalDataDouble(const char* name, const char* version, double value)
      : JournalData(name, version), m_value(value) {}
  double getValue() const { return m_value; }

protected:
  AString toText() const override;
  bool fromText(const AString& text) override;

private:
  double m_value;
};
