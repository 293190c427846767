/// \file JournalData.h
/// Journaled values: whatever the program would ask the user for, written as a value line
/// while a journal records and taken back from the journal while one plays; with the
/// typed bases values derive from and the registry of value classes.
#pragma once

#include "tarnel/AString.h"

#include <map>
#include <string_view>

class JournalArchive;
class JournalHint;

/// The protocol: fill the value with the current state, call lookAhead, then use it. While
/// recording the value line is written; while playing the recorded values replace the
/// fields (criterion 1) or must equal them (criterion 0: a difference stops the playback).
/// A value a journal predates (its version is newer than the journal's data version) is
/// not looked for. Nothing happens while values are muted or no manager exists.
class JournalData {
public:
  enum MatchCriteria : int { MC_Compare = 0, MC_Replace = 1 };

  virtual ~JournalData() = default;

  virtual AString name() const = 0;
  /// The data version the value first appeared in; "0.0" for values as old as journals.
  virtual AString version() const = 0;
  /// The last data version that records the value (a text that outlives the value: a
  /// class's own constant).
  virtual const AString& getFinalVersion() const { return getCurrentVersion(); }
  /// What a Directive line of the value does.
  virtual void executeDirective() {}
  /// True when the fields now hold the journal's values.
  virtual bool lookAhead(int criteria);
  /// Writes or reads the fields in their fixed order.
  virtual void serialize(JournalArchive&) {}

  bool peekAhead() const { return peekAhead(name()); }
  /// Whether a value line of that name is the next pending one of the playing event.
  static bool peekAhead(const AString& name);
  /// "1.082".
  static const AString& getCurrentVersion();

protected:
  bool pickUpHint(int criteria);
  void dropHint();
  /// The name as text that outlives the value, for classes that keep it so (empty for the
  /// others): a value line is then written without building the name.
  virtual std::wstring_view nameView() const { return {}; }
};

/// A typed base with the value's name and version given at construction, for the values
/// whose classes add nothing else.
template <class Base> class JournalDataNamed : public Base {
public:
  JournalDataNamed(const wchar_t* name, const wchar_t* version)
      : m_name(name), m_version(version) {}
  AString name() const override { return AString(m_name); }
  AString version() const override { return AString(m_version); }

protected:
  std::wstring_view nameView() const override {
    return m_name ? std::wstring_view(m_name) : std::wstring_view();
  }

private:
  const wchar_t* m_name;
  const wchar_t* m_version;
};

class JournalDataBool : public JournalData {
public:
  bool m_value = false;
  void serialize(JournalArchive& ar) override;
};

class JournalDataDouble : public JournalData {
public:
  double m_value = 0.0;
  void serialize(JournalArchive& ar) override;
};

class JournalDataDouble2 : public JournalData {
public:
  double m_values[2] = {0.0, 0.0};
  void serialize(JournalArchive& ar) override;
};

class JournalDataPosition : public JournalData {
public:
  double m_xyz[3] = {0.0, 0.0, 0.0};
  void serialize(JournalArchive& ar) override;
};

class JournalDataOrientation : public JournalData {
public:
  /// Row by row.
  double m_matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  void serialize(JournalArchive& ar) override;
};

class JournalDataViewFrame : public JournalData {
public:
  double m_scale = 0.0;
  double m_triples[3][3] = {};
  void serialize(JournalArchive& ar) override;
};

class JournalDataPosition2 : public JournalData {
public:
  double m_first[3] = {0.0, 0.0, 0.0};
  double m_second[3] = {0.0, 0.0, 0.0};
  void serialize(JournalArchive& ar) override;
};

class JournalDataAttribute : public JournalData {
public:
  AString m_value;
  void serialize(JournalArchive& ar) override;
};

class JournalDataAttribute2 : public JournalData {
public:
  AString m_first;
  AString m_second;
  void serialize(JournalArchive& ar) override;
};

/// A message box's answer, written by its name ("IDOK", "IDYES", ...).
class JournalDataAnswerBox : public JournalData {
public:
  static const wchar_t* const s_vszAnswerTypes[10];
  void answer(int a) { m_answer = a; }
  int answer() const { return m_answer; }
  AString answerType() const;
  /// The first name that matches exactly, else 0.
  static int getAnswerType(const AString& name);
  void serialize(JournalArchive& ar) override;

private:
  int m_answer = 0;
};

class JournalDataSelection : public JournalData {
public:
  static const wchar_t* const s_vszChangeTypes[6];
  void changeType(int t) { m_changeType = t; }
  int changeType() const { return m_changeType; }
  AString changeTypeStr() const;
  void className(const AString& name) { m_className = name; }
  const AString& className() const { return m_className; }
  void clearClassName() { m_className = AString(L"(no element)"); }
  void pickDepth(double d) { m_pickDepth = d; }
  double pickDepth() const { return m_pickDepth; }
  static int getChangeType(const AString& name);
  void serialize(JournalArchive& ar) override;

private:
  int m_changeType = 0;
  AString m_className;
  double m_pickDepth = 0.0;
};

/// Before, boxed and after: a count and, for one element, its name.
class JournalDataBoxSelect : public JournalData {
public:
  int m_counts[3] = {0, 0, 0};
  AString m_names[3];
  /// "%d %s", or "1 %s (%s)" with the name for a count of one.
  AString descriptor(int i) const;
  /// Reads a descriptor back; false (the fields unchanged) when it is malformed.
  bool parseDescriptor(int i, const AString& text);
  void serialize(JournalArchive& ar) override;
};

class JournalDataControl : public JournalData {
public:
  void className(const AString& name) { m_className = name; }
  const AString& className() const { return m_className; }
  void pickDepth(double d) { m_pickDepth = d; }
  double pickDepth() const { return m_pickDepth; }
  void serialize(JournalArchive& ar) override;

private:
  AString m_className;
  double m_pickDepth = 0.0;
};

/// A path, written relative to the journal's start folder and read back absolute.
class JournalDataFileName : public JournalData {
public:
  AString m_path;
  void serialize(JournalArchive& ar) override;
};

/// One registered value class: its name, whether a recorded value the program no longer
/// asks for may be passed over, the data version the value first appeared in (its
/// `version()`), and the prototype a Directive line runs (null for most). Each layer
/// registers its classes from its register function.
class JournalDataClass {
public:
  JournalDataClass() = default;
  JournalDataClass(const AString& name, bool mayBeSkipped, JournalData* prototype,
                   const AString& version = AString())
      : m_name(name), m_version(version), m_mayBeSkipped(mayBeSkipped), m_pPrototype(prototype) {}

  /// Registers (or replaces) the class of that name.
  static void add(const AString& name, bool mayBeSkipped, JournalData* prototype = nullptr);
  /// The same, with the value's data version.
  static void add(const AString& name, bool mayBeSkipped, const AString& version,
                  JournalData* prototype = nullptr);
  static bool isRegistered(const AString& name);
  /// True for names without a registration.
  static bool mayBeSkipped(const AString& name);
  /// Reads the hint into the class's prototype and runs it as a directive; a class
  /// without one is reported (naming the line) and stops the playback.
  static void invokeFunction(const AString& name, JournalHint* hint);
  static const std::map<AString, JournalDataClass>& registry();

  const AString& getName() const { return m_name; }
  /// Empty for a class registered without its version.
  const AString& getVersion() const { return m_version; }
  bool getMayBeSkipped() const { return m_mayBeSkipped; }

private:
  AString m_name;
  AString m_version;
  bool m_mayBeSkipped = false;
  JournalData* m_pPrototype = nullptr;
};
