/*
 * Pins down the exact text of crash and warning reports, and how their handlers are installed,
 * nested and restored. Scoped helpers swap in a throwing crash handler or a capturing warning
 * sink, so a report can be read without ending the process. The paths that really abort run as
 * death tests, where a child process dies and its stderr is matched.
 */
#include "tarnel/Debug.h"

#include "tarnel/Hook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Gets the report by letting the scoped handler throw it out of dbgCrash. The text at the end
// matches no expected report, so a plain return fails the comparison.
std::string crashReportOf(int line, const char* file, const char* message) {
  ScopedThrowingCrashHandler crashes;
  try {
    dbgCrash(line, file, message);
  } catch (const DbgCrashException& e) {
    return e.what();
  }
  return "(dbgCrash returned)";
}

TEST(Debug, CrashReportsTheAssertionTextsExactly) {
  EXPECT_EQ(crashReportOf(12, "model/Element.cpp", nullptr),
            "Assertion failed: line 12 of model/Element.cpp\n");
  EXPECT_EQ(crashReportOf(7, "a.cpp", "could not index"), "could not index at line 7 of a.cpp\n");
  // An empty message is treated like a null one.
  EXPECT_EQ(crashReportOf(7, "a.cpp", ""), "Assertion failed: line 7 of a.cpp\n");
  EXPECT_EQ(dbgCrashReport(3, "b.cpp", "not supported"), "not supported at line 3 of b.cpp\n");
}

TEST(Debug, AssertMacrosStopOnlyWhenTheConditionFails) {
  ScopedThrowingCrashHandler crashes;
  EXPECT_NO_THROW(DBG_ASSERT(1 + 1 == 2));
  EXPECT_NO_THROW(DBG_ASSERT_MSG(true, "never"));
  // The line of each failing assertion, taken where it stands, whatever the layout after it.
  int line = 0;
  try {
    // The + 1 points at the assertion directly below, so nothing may be put between these two
    // lines.
    line = __LINE__ + 1;
    DBG_ASSERT(1 + 1 == 3);
    ADD_FAILURE() << "no stop";
  } catch (const DbgCrashException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Assertion failed: line " + std::to_string(line) + " of " __FILE__ "\n");
  }
  try {
    line = __LINE__ + 1;
    DBG_ASSERT_MSG(false, "could not index");
    ADD_FAILURE() << "no stop";
  } catch (const DbgCrashException& e) {
    EXPECT_EQ(std::string(e.what()),
              "could not index at line " + std::to_string(line) + " of " __FILE__ "\n");
  }
}

TEST(Debug, ScopedHandlersNestAndRestore) {
  std::vector<std::string> outer;
  // Throws another type than the scoped handler does, so the exception caught tells which handler
  // ran. It has to throw, because dbgCrash aborts once a handler returns.
  DbgCrashHandler original = setDbgCrashHandler([&](const std::string& r) {
    outer.push_back(r);
    throw std::runtime_error("outer");
  });
  {
    ScopedThrowingCrashHandler inner;
    EXPECT_THROW(dbgCrash(1, "x.cpp"), DbgCrashException);
  }
  EXPECT_THROW(dbgCrash(2, "y.cpp"), std::runtime_error);
  // A single entry shows that the inner crash never reached this handler.
  EXPECT_EQ(outer, std::vector<std::string>{"Assertion failed: line 2 of y.cpp\n"});
  // The lambda refers to the local vector, so it must be replaced before that vector is destroyed.
  setDbgCrashHandler(std::move(original));
}

TEST(Debug, WarningsReachTheSinkWithLineFileMessageAndNotes) {
  ScopedWarnCapture warnings;
  dbgWarn(40, "params/Params.cpp", "expected integer");
  dbgWarn(41, "model/Element.cpp", "bad value", "first note", "second note");
  // A null first note is skipped and leaves no stray separator.
  dbgWarn(42, "f.cpp", "only the second", nullptr, "n2");
  ASSERT_EQ(warnings.reports().size(), 3u);
  EXPECT_EQ(warnings.reports()[0], "Warning: expected integer at line 40 of params/Params.cpp\n");
  EXPECT_EQ(warnings.reports()[1],
            "Warning: bad value (first note; second note) at line 41 of model/Element.cpp\n");
  EXPECT_EQ(warnings.reports()[2], "Warning: only the second (n2) at line 42 of f.cpp\n");
}

TEST(Debug, AWarningCaptureRestoresThePreviousSink) {
  ScopedWarnCapture outer;
  {
    ScopedWarnCapture inner;
    dbgWarn(1, "a.cpp", "inner");
    EXPECT_EQ(inner.reports().size(), 1u);
  }
  dbgWarn(2, "a.cpp", "outer");
  // A count of one shows that the inner warning was not passed on to this capture.
  ASSERT_EQ(outer.reports().size(), 1u);
  EXPECT_NE(outer.reports()[0].find("outer"), std::string::npos);
}

// The default handler in a child process: the report goes to stderr, the termination
// hooks run after it, and the process aborts.
struct AnnouncingHook : Hook {
  // The text depends on the flag, so the expected "hook ran" also proves that the flag arrives as
  // true.
  int handleTerminateProgram(Severity, bool flag, bool*) override {
    std::fputs(flag ? "hook ran\n" : "hook skipped\n", stderr);
    return 0;
  }
};

TEST(DebugDeathTest, TheDefaultHandlerReportsRunsTheHooksAndAborts) {
  // This style runs the test program anew for the child instead of carrying on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        setDbgCrashHandler(nullptr); // back to the default, whatever the test set
        AnnouncingHook hook;
        dbgCrash(99, "core/Fatal.cpp", "fatal thing");
      },
      "fatal thing at line 99 of core/Fatal.cpp\nhook ran\n");
}

TEST(DebugDeathTest, AHandlerThatReturnsStillAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The handler only prints and returns, so the child dies only if dbgCrash itself ends the
  // process. Matching output alone would not pass.
  EXPECT_DEATH(
      {
        setDbgCrashHandler(
            [](const std::string& r) { std::fputs(("seen: " + r).c_str(), stderr); });
        dbgCrash(5, "g.cpp");
      },
      "seen: Assertion failed: line 5 of g.cpp");
}

} // namespace
