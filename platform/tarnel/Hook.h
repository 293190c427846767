/// \file Hook.h
/// Process-wide hooks told of crash reports, diagnostics and the program's fatal stop, so
/// that documents and the journal get their say before the program ends.
#pragma once

#include "tarnel/AString.h"

/// A live hook is registered from its construction to its destruction; the library walks
/// the live hooks in the order they were made. Every developer warning and crash report is
/// also a diagnostic message (handleDiagnosticMessage): the journal's recorder, a hook,
/// writes them into the journal being recorded. A crash report has no one to answer it in
/// this headless program and counts as cancelled (handleCancelCrash(true)): the journal's
/// player ends the playback there. Derived classes override the slots they
/// care about; the base answers as if no hook were there.
class Hook {
public:
  using Severity = int;
  static constexpr Severity kSeverityFatal = 1;

  Hook();
  virtual ~Hook();
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  /// A crash or error report is about to show / has gone.
  virtual int handlePreCrashMessage(int kind);
  virtual int handlePostCrashMessage(int kind);
  /// The program is about to stop after a fatal error. `flag` false asks the hook to do
  /// nothing; a hook clears `*out` when it has shown something to the user.
  virtual int handleTerminateProgram(Severity severity, bool flag, bool* out);
  /// A diagnostic message of the program (the journal records them).
  virtual int handleDiagnosticMessage(const AString& message);
  /// The user cancelled (true) or dismissed a crash report; true when the hook handled it.
  virtual bool handleCancelCrash(bool cancel);
  /// Whether a user is there to answer questions.
  virtual bool isInteractive();

  /// Calls handleTerminateProgram(severity, true, ...) of every live hook, in order. A
  /// call made while one is under way (a fatal error inside a hook) returns at once. A hook
  /// cut short by a broken invariant (DbgCrashInTermination) does not keep the next from
  /// running. Returns false when some hook cleared the shared flag.
  static bool terminateProgram(Severity severity);
  /// Whether terminateProgram is running the hooks.
  static bool isTerminating();
  static void onPreCrashMessage(int kind);
  static void onPostCrashMessage(int kind);
  static void logDiagnosticMessage(const AString& message);
  /// True when some live hook handled the cancelled report.
  static bool onCancelCrash(bool cancel);
  /// False when some live hook says nobody is there to answer.
  static bool programIsInteractive();

  /// The live hooks, for tests and diagnostics.
  static int liveCount();

  /// Whether the program runs under the automated test harness, which wants a journal out of
  /// sequence to end the run at once with its own exit code. Off unless set.
  static bool runningInHarness();
  static void setRunningInHarness(bool inHarness);
  /// Ends the program at once with `code`, after flushing the standard streams (every
  /// journal line is flushed when written). Destructors do not run.
  [[noreturn]] static void softexit(int code);
};
