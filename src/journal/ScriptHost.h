/// \file ScriptHost.h
/// The host that plays journal scripts: a fresh interpreter for each run, the two objects it
/// publishes ("Scripter", the host, whose members need no prefix, and "QelJournalScript",
/// the journal automation object), and script errors turned into crash reports.
///
/// The journal player is its caller: it plugs in the automation object (setJournalObject,
/// any script::ScriptObject) and calls run. A run fails (returns false) when it cannot be
/// set up, when a journal file is missing or larger than 30,000,000 bytes, and on a script
/// error, which is also raised as a crash report (during playback the report counts as
/// cancelled and the player's hook ends the playback by throwing through here). Whatever
/// leaves a run, the interpreter is stopped and released first.
#pragma once

#include "script/Interpreter.h"
#include "tarnel/AString.h"

#include <cstdint>
#include <memory>
#include <string>

class Scripting : public script::ScriptObject {
public:
  /// The largest journal file that is run.
  static constexpr std::uintmax_t kMaxJournalBytes = 30000000;

  /// The one host of the process, made on first use.
  static Scripting* scripter();

  /// The type library file the build puts beside the program.
  static constexpr const char* kTypeLibraryFile = "Zolmo.tlb";

  /// `unused` is kept from the host's original signature. Registers the type library beside
  /// the program in the settings' registry store; when that fails (no file, no settings
  /// root, a store that refuses) it warns "Failed to register typelib!" with the reason and
  /// works on.
  explicit Scripting(int unused);
  ~Scripting() override;

  /// The object published as "QelJournalScript" (not owned); null takes it away.
  void setJournalObject(script::ScriptObject* journal) { m_journal = journal; }
  script::ScriptObject* journalObject() const { return m_journal; }

  /// Runs one journal: the file `source` (resolved against the program's current folder,
  /// read as Windows-1252 text; with `breakFirst` a "Stop" line goes first, and the
  /// journal's own lines keep their numbers) or, when not `isFileName`, the script text
  /// itself. True when the script ran to its end.
  bool run(bool breakFirst, const AString& source, bool isFileName);
  /// Ends a run: the interpreter is released and the host no longer counts as running.
  void stop();
  bool isRunning() const { return m_running; }
  void setRunning(bool running) { m_running = running; }

  /// Why the last run failed ("Scripting failure ...\nSrc: ...\nLine:%d Error:%d Scode:%x",
  /// or the set-up warning); empty after a run that ran to its end.
  const std::string& lastFailure() const { return m_lastFailure; }
  /// The script error behind the last failure: its line and description (failed is false
  /// when the run failed in its set-up or ran to its end).
  const script::ScriptFailure& lastScriptFailure() const { return m_lastScriptFailure; }

  // --- the dispatch interface of "Scripter" -------------------------------------------------
  /// `XJournal` (the journal object) and `HostCreateObject(progId)`. No other automation
  /// servers exist here: a text ProgID warns "HostCreateObject failed to create object" and
  /// raises E_FAIL; anything but a text raises E_INVALIDARG.
  int memberId(std::wstring_view name) override;
  script::Variant invoke(int id, std::vector<script::Variant>& args, int line) override;

private:
  bool createEngine();
  bool fail(int line, const std::string& warning);
  [[noreturn]] void reportScriptFailure(const script::ScriptFailure& failure);

  script::ScriptObject* m_journal = nullptr;
  std::unique_ptr<script::Interpreter> m_engine;
  bool m_running = false;
  bool m_executing = false;
  std::string m_lastFailure;
  script::ScriptFailure m_lastScriptFailure;
};
