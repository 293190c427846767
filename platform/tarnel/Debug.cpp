/*
 * Formats reports of broken invariants and warnings and passes each to a replaceable function held
 * in a function-local static. dbgCrash marks a crash as in progress, runs the handler and aborts
 * if it returns, so a throw is the handler's way to keep the program running. dbgWarn and
 * dbgPrintf go back to their caller once the sink has run. The setters hand back what they
 * replaced, and the scoped classes keep that value to restore it when they end.
 */
#include "tarnel/Debug.h"

#include "tarnel/AString.h"
#include "tarnel/Hook.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

const char* fileOrUnknown(const char* file) { return file && *file ? file : "(unknown file)"; }
bool hasText(const char* s) { return s && *s; }

constexpr int kCrashReport = 1;

void defaultCrashHandler(const std::string& report) {
  // Written and flushed before any hook is called, because the throw below, or one from a hook,
  // would skip whatever came later.
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  // A second broken invariant, met by a hook: that hook goes on with the rest of its work.
  if (Hook::isTerminating()) throw DbgCrashInTermination(report);
  // The journal being recorded keeps the report.
  Hook::logDiagnosticMessage(AString(report));
  // No one is there to answer the report: it counts as cancelled, which ends a playback
  // (the player's hook throws out of here).
  Hook::onPreCrashMessage(kCrashReport);
  Hook::onPostCrashMessage(kCrashReport);
  Hook::onCancelCrash(true);
  // Each document rolls back and offers its recovery copy before the process stops.
  Hook::terminateProgram(Hook::kSeverityFatal);
}

void defaultWarnSink(const std::string& report) {
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  Hook::logDiagnosticMessage(AString(report));
}

bool s_inDbgCrash = false;

// Built on first use, so code that runs during static initialization can already report or install
// a handler.
DbgCrashHandler& crashHandler() {
  static DbgCrashHandler handler = defaultCrashHandler;
  return handler;
}

DbgWarnSink& warnSink() {
  static DbgWarnSink sink = defaultWarnSink;
  return sink;
}

} // namespace

std::string dbgCrashReport(int line, const char* file, const char* message) {
  std::string report;
  if (hasText(message)) {
    report += message;
    report += " at line ";
  } else {
    report += "Assertion failed: line ";
  }
  report += std::to_string(line);
  report += " of ";
  report += fileOrUnknown(file);
  report += "\n";
  return report;
}

std::string dbgWarnReport(int line, const char* file, const char* message, const char* note1,
                          const char* note2) {
  std::string report = "Warning: ";
  report += hasText(message) ? message : "(no message)";
  if (hasText(note1) || hasText(note2)) {
    report += " (";
    if (hasText(note1)) report += note1;
    if (hasText(note1) && hasText(note2)) report += "; ";
    if (hasText(note2)) report += note2;
    report += ")";
  }
  report += " at line " + std::to_string(line) + " of " + fileOrUnknown(file) + "\n";
  return report;
}

void showDbgCrashBox(const std::string& message) {
  Hook::onPreCrashMessage(kCrashReport);
  std::fputs(message.c_str(), stderr);
  // Adds a line break only where the text lacks one. The empty test comes first because back() on
  // an empty string is undefined.
  if (message.empty() || message.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
  Hook::logDiagnosticMessage(AString(message));
  Hook::onPostCrashMessage(kCrashReport);
}

bool isInDbgCrash() { return s_inDbgCrash; }

void clearInDbgCrash() { s_inDbgCrash = false; }

void dbgCrash(int line, const char* file, const char* message) {
  std::string report = dbgCrashReport(line, file, message);
  // A guard object, so that the flag is cleared also when the handler leaves by throwing.
  struct InCrash {
    InCrash() { s_inDbgCrash = true; }
    ~InCrash() { s_inDbgCrash = false; }
  } inCrash;
  // A copy, so that a handler that replaces itself does not pull the rug from under us.
  DbgCrashHandler handler = crashHandler();
  if (handler)
    handler(report);
  else
    defaultCrashHandler(report);
  // Reached when the handler returns; the function is declared noreturn and must not fall off its
  // end.
  std::abort();
}

void dbgWarn(int line, const char* file, const char* message, const char* note1,
             const char* note2) {
  std::string report = dbgWarnReport(line, file, message, note1, note2);
  // Copied for the same reason as in dbgCrash: a sink may replace itself while it runs.
  DbgWarnSink sink = warnSink();
  if (sink)
    sink(report);
  else
    defaultWarnSink(report);
}

namespace {
// Starts empty, and empty means stderr; the crash and warning slots start with a default function
// instead.
DbgPrintSink& printSink() {
  static DbgPrintSink sink;
  return sink;
}
} // namespace

void dbgPrintf(const char* text) {
  if (!text) return;
  if (const DbgPrintSink& sink = printSink())
    sink(text);
  else
    std::fputs(text, stderr);
}

DbgPrintSink setDbgPrintSink(DbgPrintSink sink) {
  return std::exchange(printSink(), std::move(sink));
}

// A null handler puts the default back.
DbgCrashHandler setDbgCrashHandler(DbgCrashHandler handler) {
  return std::exchange(crashHandler(), handler ? std::move(handler) : defaultCrashHandler);
}

DbgWarnSink setDbgWarnSink(DbgWarnSink sink) {
  return std::exchange(warnSink(), sink ? std::move(sink) : defaultWarnSink);
}

// The exception passes through dbgCrash before its abort is reached, so the code that broke the
// invariant unwinds to whoever catches it.
ScopedThrowingCrashHandler::ScopedThrowingCrashHandler()
    : m_previous(
          setDbgCrashHandler([](const std::string& report) { throw DbgCrashException(report); })) {}

// Restores what the constructor found, so nested guards must end in the reverse order of their
// creation.
ScopedThrowingCrashHandler::~ScopedThrowingCrashHandler() {
  setDbgCrashHandler(std::move(m_previous));
}

// The sink holds a pointer to this object, so it must be uninstalled before the object goes; the
// destructor does that.
ScopedWarnCapture::ScopedWarnCapture()
    : m_previous(
          setDbgWarnSink([this](const std::string& report) { m_reports.push_back(report); })) {}

ScopedWarnCapture::~ScopedWarnCapture() { setDbgWarnSink(std::move(m_previous)); }
