/*
 * Checks that live hooks are found through a shared registry and called in the order of their
 * construction, and that this holds when hooks die, appear, throw or call back during a walk.
 * Constructing a hook is enough to register it and destroying it takes it out, so scopes and
 * unique_ptrs in the tests decide who is called. Later tests follow warnings and crash reports
 * from the debug functions to the hooks, and the last ones cover program exit and a nesting
 * drawing mark.
 */
#include "tarnel/Hook.h"

#include "tarnel/Debug.h"
#include "tarnel/DrawingImproperMeter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A hook that records its calls into a shared log and can run a step inside one.
struct LoggingHook : Hook {
  LoggingHook(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  int handleTerminateProgram(Severity severity, bool flag, bool* out) override {
    // The severity is logged as its number, so kSeverityFatal shows up as 1 in the expected logs.
    log.push_back(name + ":terminate " + std::to_string(severity) + (flag ? " flag" : ""));
    // A hook writes the answer just to say no; left alone, it stays true.
    if (clearOut) *out = false;
    // The step runs after the call is logged, so the log shows this hook even if the step throws
    // or destroys it.
    if (during) during();
    return 0;
  }
  int handleDiagnosticMessage(const AString& message) override {
    log.push_back(name + ":" + message.astr());
    if (during) during();
    return 0;
  }
  int handlePreCrashMessage(int) override {
    log.push_back(name + ":pre");
    return 0;
  }
  int handlePostCrashMessage(int) override {
    log.push_back(name + ":post");
    return 0;
  }
  bool handleCancelCrash(bool cancel) override { return cancel && handlesCancel; }
  bool isInteractive() override { return interactive; }

  // Held by reference so that several hooks write one sequence. The vector must outlive them,
  // which is why tests declare it first.
  std::vector<std::string>& log;
  std::string name;
  bool clearOut = false;
  bool handlesCancel = false;
  bool interactive = true;
  std::function<void()> during;
};

TEST(Hook, LiveHooksAreCalledInTheOrderTheyWereMade) {
  std::vector<std::string> log;
  // Counts are compared with this starting value, as hooks made elsewhere may be alive.
  const int before = Hook::liveCount();
  {
    LoggingHook a(log, "a");
    auto b = std::make_unique<LoggingHook>(log, "b");
    LoggingHook c(log, "c");
    EXPECT_EQ(Hook::liveCount(), before + 3);
    b.reset(); // a dead hook is not called
    EXPECT_TRUE(Hook::terminateProgram(Hook::kSeverityFatal));
    Hook::onPreCrashMessage(0);
    Hook::onPostCrashMessage(0);
    Hook::logDiagnosticMessage(AString(L"Timer has been started"));
  }
  EXPECT_EQ(Hook::liveCount(), before);
  // One event reaches all live hooks before the next event starts, hence the a, c pairs.
  EXPECT_EQ(log, (std::vector<std::string>{"a:terminate 1 flag", "c:terminate 1 flag", "a:pre",
                                           "c:pre", "a:post", "c:post", "a:Timer has been started",
                                           "c:Timer has been started"}));
}

TEST(Hook, TerminateProgramIsNotReentered) {
  std::vector<std::string> log;
  LoggingHook a(log, "a");
  LoggingHook b(log, "b");
  int nested = 0;
  // The nested call comes in the middle of a's turn. It must return without calling a hook:
  // otherwise a would start it again without end, and b would be logged twice.
  a.during = [&] {
    ++nested;
    Hook::terminateProgram(Hook::kSeverityFatal); // a fatal error inside a hook
  };
  Hook::terminateProgram(Hook::kSeverityFatal);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:terminate 1 flag", "b:terminate 1 flag"}));

  // Once the walk is over, a later termination walks again.
  log.clear();
  a.during = nullptr;
  Hook::terminateProgram(Hook::kSeverityFatal);
  EXPECT_EQ(log.size(), 2u);
}

TEST(Hook, AHookDestroyedDuringTheWalkIsSkippedAndTheRestStillRun) {
  std::vector<std::string> log;
  LoggingHook a(log, "a");
  auto b = std::make_unique<LoggingHook>(log, "b");
  LoggingHook c(log, "c");
  std::unique_ptr<LoggingHook> late;
  a.during = [&] {
    b.reset();                                         // dies before its turn
    late = std::make_unique<LoggingHook>(log, "late"); // made during the walk: next time
  };
  Hook::logDiagnosticMessage(AString(L"m"));
  // b was destroyed before its turn, and late joined after the walk had begun, so neither is
  // called.
  EXPECT_EQ(log, (std::vector<std::string>{"a:m", "c:m"}));

  log.clear();
  a.during = nullptr;
  Hook::logDiagnosticMessage(AString(L"n"));
  EXPECT_EQ(log, (std::vector<std::string>{"a:n", "c:n", "late:n"}));
}

TEST(Hook, AHookMayDestroyItselfDuringTheWalk) {
  std::vector<std::string> log;
  auto self = std::make_unique<LoggingHook>(log, "self");
  LoggingHook after(log, "after");
  // The reset destroys the hook while its handler is still running, so the handler must not touch
  // a member once during returns; it just returns 0.
  self->during = [&] { self.reset(); };
  Hook::logDiagnosticMessage(AString(L"x"));
  EXPECT_EQ(log, (std::vector<std::string>{"self:x", "after:x"}));
}

TEST(Hook, AnExceptionFromAHookLeavesTheRegistrySound) {
  std::vector<std::string> log;
  LoggingHook thrower(log, "t");
  auto doomed = std::make_unique<LoggingHook>(log, "d");
  // The registry changes and the walk is then cut short by the throw. The next walk must still
  // pass over the dead hook and reach the live one.
  thrower.during = [&] {
    doomed.reset();
    throw std::runtime_error("abort playback");
  };
  EXPECT_THROW(Hook::logDiagnosticMessage(AString(L"x")), std::runtime_error);
  thrower.during = nullptr;
  log.clear();
  Hook::logDiagnosticMessage(AString(L"y"));
  EXPECT_EQ(log, std::vector<std::string>{"t:y"});
  // Termination is not left blocked by a hook that threw.
  thrower.during = [] { throw std::runtime_error("again"); };
  // The mark against re-entry has to be released while the exception unwinds. If it stayed set,
  // the next termination would be taken for a nested one and log nothing.
  EXPECT_THROW(Hook::terminateProgram(Hook::kSeverityFatal), std::runtime_error);
  thrower.during = nullptr;
  log.clear();
  Hook::terminateProgram(Hook::kSeverityFatal);
  EXPECT_EQ(log.size(), 1u);
}

TEST(Hook, SharedAnswersCombineEveryHook) {
  std::vector<std::string> log;
  LoggingHook a(log, "a");
  LoggingHook b(log, "b");
  EXPECT_TRUE(Hook::terminateProgram(Hook::kSeverityFatal));
  // One hook saying no is enough to turn the shared answer to false.
  b.clearOut = true;
  EXPECT_FALSE(Hook::terminateProgram(Hook::kSeverityFatal));

  EXPECT_FALSE(Hook::onCancelCrash(true));
  // Cancelling works the other way round: one hook that handles it makes the answer true.
  b.handlesCancel = true;
  EXPECT_TRUE(Hook::onCancelCrash(true));
  EXPECT_FALSE(Hook::onCancelCrash(false));

  EXPECT_TRUE(Hook::programIsInteractive());
  // Interactivity again needs the agreement of all: a says no while b still says yes.
  a.interactive = false;
  EXPECT_FALSE(Hook::programIsInteractive());
}

// What the journal's hooks see of reports: diagnostics, the crash box calls, a cancel.
class ReportHook : public Hook {
public:
  std::vector<std::string> seen;
  bool abortOnCancel = false;
  // A type of its own, so the test can tell this unwinding from any other exception.
  struct Abort {};

  int handleDiagnosticMessage(const AString& message) override {
    seen.push_back("diag:" + message.astr());
    return 0;
  }
  int handlePreCrashMessage(int) override {
    seen.push_back("pre");
    return 0;
  }
  int handlePostCrashMessage(int) override {
    seen.push_back("post");
    return 0;
  }
  bool handleCancelCrash(bool cancel) override {
    seen.push_back(cancel ? "cancel" : "dismiss");
    // The call is recorded before the throw, so seen still shows that the cancel arrived.
    if (cancel && abortOnCancel) throw Abort();
    return abortOnCancel;
  }
};

// The program's own crash handler and warning sink, for the test's lifetime.
struct DefaultReporting {
  // Each setter returns what it replaces. The members keep the old handler and sink, and the
  // destructor puts them back, also when a test leaves early.
  DbgCrashHandler crash = setDbgCrashHandler(nullptr);
  DbgWarnSink warn = setDbgWarnSink(nullptr);
  ~DefaultReporting() {
    setDbgCrashHandler(std::move(crash));
    setDbgWarnSink(std::move(warn));
  }
};

TEST(Hook, WarningsAndCrashReportsAreDiagnosticsOfTheHooks) {
  DefaultReporting defaults;
  ReportHook hook;
  dbgWarn(12, "Here.cpp", "odd");
  ASSERT_EQ(hook.seen.size(), 1u);
  EXPECT_EQ(hook.seen[0], "diag:Warning: odd at line 12 of Here.cpp\n");

  hook.seen.clear();
  showDbgCrashBox("out of step");
  // The message is logged between the pre and post calls, with no line or file added to it.
  EXPECT_EQ(hook.seen, (std::vector<std::string>{"pre", "diag:out of step", "post"}));
}

TEST(Hook, ACrashReportCountsAsCancelledAndAHookMayUnwindFromIt) {
  DefaultReporting defaults;
  ReportHook hook;
  hook.abortOnCancel = true;
  EXPECT_THROW(dbgCrash(7, "There.cpp", "broken"), ReportHook::Abort);
  // Here the diagnostic comes before the pre call, unlike with showDbgCrashBox. The cancel comes
  // last, so a hook that throws from it leaves no pre call without its post.
  EXPECT_EQ(hook.seen, (std::vector<std::string>{"diag:broken at line 7 of There.cpp\n", "pre",
                                                 "post", "cancel"}));
  // Unwinding has already ended the crash state, and clearing it once more changes nothing.
  EXPECT_FALSE(isInDbgCrash());
  clearInDbgCrash();
  EXPECT_FALSE(isInDbgCrash());
}

TEST(Hook, UnderTheHarnessTheProgramEndsWithItsCode) {
  EXPECT_FALSE(Hook::runningInHarness());
  Hook::setRunningInHarness(true);
  EXPECT_TRUE(Hook::runningInHarness());
  Hook::setRunningInHarness(false);
  // The exit happens in a child process, so the test run goes on and can check the code 103.
  EXPECT_EXIT(Hook::softexit(103), testing::ExitedWithCode(103), "");
}

TEST(DrawingImproperMeter, DrawingIsImproperWhileAnyMeterLives) {
  EXPECT_FALSE(isDrawingImproper());
  {
    DrawingImproperMeter outer;
    EXPECT_TRUE(DrawingImproperMeter::isDrawingImproper());
    {
      DrawingImproperMeter inner;
      EXPECT_TRUE(isDrawingImproper());
    }
    // The inner meter's end must not end the state while the outer one lives; a plain flag cleared
    // by each destructor would fail here.
    EXPECT_TRUE(isDrawingImproper());
  }
  EXPECT_FALSE(isDrawingImproper());
}

} // namespace
