/// \file XJournal.h
/// The automation object a journal talks to: every journal line is a call of one of its
/// verbs, which rebuilds the recorded event or value in the playing journal; "Return"
/// closes the open event and so plays it when it stands at top level.
#pragma once

#include "journal/JournalValue.h"
#include "script/ScriptObject.h"

#include <functional>
#include <vector>

class JournalEvent;
class JournalFile;

class XJournal : public script::ScriptObject {
public:
  using Args = std::vector<JournalValue>;
  /// Builds what one verb stands for; may return a value (only ActiveDocument does).
  using Verb = std::function<JournalValue(XJournal&, const Args&)>;

  /// The verbs are open: each layer adds its own from its register function. A name is
  /// matched without regard to case; adding one again replaces it.
  static void addVerb(const AString& name, Verb verb);
  static bool hasVerb(const AString& name);
  /// The verbs' names, in the order they were first added.
  static std::vector<AString> verbNames();

  /// The script's view: a verb by name (-1 when none), and its call with the script's
  /// values; a script error of the journal reaches the script as a script error.
  int memberId(std::wstring_view name) override;
  script::Variant invoke(int id, std::vector<script::Variant>& args, int line) override;
  /// The object every script run talks to.
  static XJournal& instance();
  /// Forgets the file of an earlier run (one that ended early keeps it).
  void reset() {
    m_pFile = nullptr;
    m_closed = false;
  }

  /// Calls a verb for journal line `line`. A verb nobody registered, a call before the
  /// Version line or after the last Return, and an argument of the wrong form throw
  /// JournalScriptError naming the line.
  JournalValue call(const AString& verb, const Args& args, int line = 0);

  // --- for the verbs -------------------------------------------------------------------------
  /// The journal line of the call being made.
  int line() const { return m_line; }
  /// The current file; a script error when there is none.
  JournalFile& file();
  /// The playing journal becomes the current file (the Version line).
  void takePlayingFile();
  /// Adds an event under the open event and opens it.
  void addOpen(JournalEvent* event);
  /// Adds a value line of `name` holding args[first...] up to the first missing one, and
  /// closes it at once.
  void addValueLine(const AString& name, const Args& args, size_t first, bool isDirective = false);
  /// A value line from values already in order.
  void addValues(const AString& name, const Args& values);
  /// Closes the open event; forgets the file once its stack is empty.
  void closeCurrent();

  /// Argument conversions; a missing or unconvertible argument is a script error.
  AString textArg(const Args& args, size_t i) const;
  int intArg(const Args& args, size_t i) const;
  double doubleArg(const Args& args, size_t i) const;
  bool boolArg(const Args& args, size_t i) const;
  /// A script error naming the current line.
  [[noreturn]] void fail(const AString& message) const;

private:
  JournalValue callVerb(int id, const Args& args, int line);

  JournalFile* m_pFile = nullptr;
  /// The journal's last Return has been called.
  bool m_closed = false;
  int m_line = 0;
  /// The verb being called (its number in the table), or the name of one that is none.
  int m_verbId = -1;
  AString m_unknownVerb;
  const AString& verbName() const;
};

/// Runs a journal's text (or the file it names) on the process's script host
/// (Scripting::scripter) with the journal object published as "QelJournalScript"; a journal
/// that cannot be run throws JournalScriptError naming its line. A file over 30,000,000
/// bytes is refused. The player's runner (registerJournalLayer installs it).
void runJournalScript(bool breakFirst, const AString& source, bool isFileName);

/// The verbs of the journal itself: Version, Return, Command, the value lines and the old
/// value verbs, ActiveDocument.
void registerJournalVerbs();
