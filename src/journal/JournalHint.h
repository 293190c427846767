/// \file JournalHint.h
/// A recorded value line rebuilt at playback: the value's name and its values, handed
/// out in file order to the code that asks for the value.
#pragma once

#include "journal/JournalEvent.h"
#include "journal/JournalValue.h"

#include <vector>

class JournalHint : public JournalEvent {
public:
  JournalHint(JournalFile* file, const AString& name, bool isDirective);

  /// Appends a value; a missing one is not added and answers false (the list ends there).
  bool addValue(const JournalValue& value);
  /// Marks the hint consumed and hands the playing event back to its parent.
  void pickUp();
  /// A directive runs; any other value not skippable reports itself skipped.
  void play() override;
  bool isHint() const override { return true; }

  /// "JournalData \"%s\" from file was skipped", after "while searching for JournalData
  /// \"%s\", " when it was passed over in a search.
  void reportSkipped();
  void reportMismatch(const AString& current, const AString& file);
  static void reportJournalDataNotFound(const AString& name, int line = 0);

  const AString& getName() const { return m_name; }
  const std::vector<JournalValue>& getValues() const { return m_values; }
  const AString& getExpectedName() const { return m_expectedName; }
  void setExpectedName(const AString& name) { m_expectedName = name; }
  bool isDirective() const { return m_isDirective; }

private:
  AString m_name;
  std::vector<JournalValue> m_values;
  AString m_expectedName;
  bool m_isDirective;
};
