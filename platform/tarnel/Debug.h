/// \file Debug.h
/// Reports of broken invariants (dbgCrash) and developer warnings (dbgWarn), each going
/// to a replaceable handler so that the program and the tests decide what they do.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

/// The assertion stop. The report is "Assertion failed: line %d of %s\n", or with a
/// message "%s at line %d of %s\n". The current crash handler receives it; when the
/// handler returns, the process aborts.
[[noreturn]] void dbgCrash(int line, const char* file, const char* message = nullptr);

/// A developer warning: recoverable oddities that nothing relies on. The default sink writes
/// it to stderr and hands it to the hooks as a diagnostic message.
void dbgWarn(int line, const char* file, const char* message, const char* note1 = nullptr,
             const char* note2 = nullptr);

/// A developer's debug line, written as it is given (with its own line break); it goes to
/// a replaceable sink (stderr by default) and never to the user.
void dbgPrintf(const char* text);
using DbgPrintSink = std::function<void(const std::string& line)>;
/// Replaces the debug-line sink (null: stderr); returns the previous one.
DbgPrintSink setDbgPrintSink(DbgPrintSink sink);

/// A diagnostic crash box that does not stop the program: headless, the message goes to
/// stderr and to the hooks as a diagnostic message, between the pre- and post-crash calls.
void showDbgCrashBox(const std::string& message);
/// Whether a crash report is being handled; clearInDbgCrash forgets one that a hook left by
/// throwing (the flag is also cleared as the exception leaves dbgCrash).
bool isInDbgCrash();
void clearInDbgCrash();

/// The text dbgCrash reports.
std::string dbgCrashReport(int line, const char* file, const char* message);
/// The text dbgWarn reports.
std::string dbgWarnReport(int line, const char* file, const char* message, const char* note1,
                          const char* note2);

using DbgCrashHandler = std::function<void(const std::string& report)>;
using DbgWarnSink = std::function<void(const std::string& report)>;

/// Replaces the crash handler; returns the previous one. The default handler writes the
/// report to stderr and hands it to the hooks as a diagnostic message; the report counts as
/// cancelled (Hook::onPreCrashMessage, onPostCrashMessage, then onCancelCrash(true), where
/// a hook may throw to unwind, as the journal's player does to end a playback); otherwise it
/// runs the termination hooks (Hook::terminateProgram) before the abort. Inside a hook it
/// throws DbgCrashInTermination instead.
DbgCrashHandler setDbgCrashHandler(DbgCrashHandler handler);
/// Replaces the warning sink (stderr by default); returns the previous one.
DbgWarnSink setDbgWarnSink(DbgWarnSink sink);

/// Thrown by the default crash handler for a broken invariant met while the termination
/// hooks run: the report is written, and the hook that met it goes on with what is left of
/// its work instead of being cut short (the program stops once every hook has run).
class DbgCrashInTermination : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// Thrown by the crash handler that tests install.
class DbgCrashException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// Installs, for its lifetime, a crash handler that throws DbgCrashException with the report.
class ScopedThrowingCrashHandler {
public:
  ScopedThrowingCrashHandler();
  ~ScopedThrowingCrashHandler();
  ScopedThrowingCrashHandler(const ScopedThrowingCrashHandler&) = delete;
  ScopedThrowingCrashHandler& operator=(const ScopedThrowingCrashHandler&) = delete;

private:
  DbgCrashHandler m_previous;
};

/// Collects, for its lifetime, every developer warning instead of printing it.
class ScopedWarnCapture {
public:
  ScopedWarnCapture();
  ~ScopedWarnCapture();
  ScopedWarnCapture(const ScopedWarnCapture&) = delete;
  ScopedWarnCapture& operator=(const ScopedWarnCapture&) = delete;

  const std::vector<std::string>& reports() const { return m_reports; }

private:
  DbgWarnSink m_previous;
  std::vector<std::string> m_reports;
};

/// Stops with an assertion report naming this line and file when `cond` is false.
#define DBG_ASSERT(cond)                                                                           \
  do {                                                                                             \
    if (!(cond)) ::dbgCrash(__LINE__, __FILE__);                                                   \
  } while (0)
#define DBG_ASSERT_MSG(cond, msg)                                                                  \
  do {                                                                                             \
    if (!(cond)) ::dbgCrash(__LINE__, __FILE__, msg);                                              \
  } while (0)
