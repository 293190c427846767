/*
 * Runs small scripts through the script host against a fake journal object and checks which calls
 * arrive, on which script lines, and how failures surface. Script errors come out as a crash
 * report that the fixture turns into an exception, while a refused run, such as one with a missing
 * file, an oversized journal or a nested start, returns false and leaves a warning. The fixture
 * hands its fake to the host before each test, and the tests compare the calls the fake recorded.
 * Several tests also check that the host no longer counts as running afterwards.
 */
#include "journal/ScriptHost.h"

#include "os/DynamicModule.h"
#include "settings/SettingsFile.h"
#include "settings/TypeLibRegistration.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The journal object's stand-in: every call recorded as "Member@line(args)".
class FakeJournal : public script::ScriptObject {
public:
  std::vector<std::string> calls;
  // Called after the call has been recorded, so a hook that throws still leaves its own call in
  // the list.
  std::function<void(const std::wstring&)> onCall;

  // The id is the position in kNames, which invoke uses to get the name back. A result of -1 makes
  // the host report a missing member, as for Frobnicate.
  int memberId(std::wstring_view name) override {
    for (size_t i = 0; i < kNames.size(); ++i)
      if (script::namesEqual(kNames[i], name)) return static_cast<int>(i);
    return -1;
  }
  script::Variant invoke(int id, std::vector<script::Variant>& args, int line) override {
    const std::wstring& name = kNames[static_cast<size_t>(id)];
    std::string call(name.begin(), name.end());
    call += "@" + std::to_string(line) + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      std::wstring t = args[i].toString();
      call += (i ? "|" : "") + std::string(t.begin(), t.end());
    }
    calls.push_back(call + ")");
    if (onCall) onCall(name);
    return script::Variant();
  }

private:
  const std::vector<std::wstring> kNames{L"Version", L"Command", L"Return", L"Data"};
};

const char* const kJournal = "' Build: test\r\n"
                             "Dim QelJrn\r\n"
                             "Set QelJrn = QelJournalScript\r\n"
                             "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\r\n";

class ScriptHostTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/zolmo-scripthost-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
    m_host.setJournalObject(&m_journal);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = m_dir + "/" + name;
    // Binary mode keeps the line ends and the byte count exact, which the size limit test needs.
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs and expects the crash report of a script error; returns its text.
  std::string scriptFailure(bool breakFirst, const AString& source, bool isFileName) {
    // Lasts for this call only; while it is in scope a crash report arrives as the exception
    // caught below.
    ScopedThrowingCrashHandler throwing;
    try {
      m_host.run(breakFirst, source, isFileName);
    } catch (const DbgCrashException& e) {
      EXPECT_FALSE(m_host.isRunning());
      return e.what();
    }
    ADD_FAILURE() << "no crash report";
    return {};
  }

  // Members are built in this order and destroyed in reverse: the capture is in place before the
  // host is constructed, and the journal outlives the host that was given its address.
  ScopedWarnCapture m_warnings;
  std::string m_dir;
  FakeJournal m_journal;
  Scripting m_host{777};
};

bool saw(const ScopedWarnCapture& capture, const std::string& text) {
  for (const auto& r : capture.reports())
    if (r.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(ScriptHostTest, WorksWithoutATypeLibraryAndSaysSo) {
  // With no settings root the registry store refuses the library's keys.
  const std::string previous = SettingsRoot::get();
  // The library is registered in the host's constructor, so the root has to be empty only around
  // that line and is put back at once for the rest of the process.
  SettingsRoot::set("");
  ScopedWarnCapture warnings;
  Scripting host(777);
  SettingsRoot::set(previous);
  EXPECT_TRUE(
      saw(warnings, "Failed to register typelib! (the registry refused the keys of TypeLib\\"));
  host.setJournalObject(&m_journal);
  EXPECT_TRUE(host.run(false, AString(std::string(kJournal) + "QelJrn.Return\r\n"), false));
}

TEST_F(ScriptHostTest, RegistersTheTypeLibraryBesideTheProgramWithoutAWarning) {
  const std::string previous = SettingsRoot::get();
  SettingsRoot::set(m_dir);
  ScopedWarnCapture warnings;
  Scripting host(777);
  SettingsRoot::set(previous);
  // The message is evaluated only when the check fails, so front() is not reached with an empty
  // list.
  EXPECT_TRUE(warnings.reports().empty()) << warnings.reports().front();
  const std::optional<TypeLibrary> library =
      readTypeLibrary(executableDirectory() + "/" + Scripting::kTypeLibraryFile, nullptr);
  ASSERT_TRUE(library);
  EXPECT_TRUE(
      fs::exists(m_dir + "/registry/HKEY_CLASSES_ROOT/TypeLib/" + library->guid + "/1.0/0/linux"));
  // The library describes the host's own members in their order, and the journal object's 46.
  const std::vector<std::string>* scripter = library->members("IScripter");
  ASSERT_TRUE(scripter);
  ASSERT_EQ(scripter->size(), 2u);
  // A member's position in the library must equal the id the host gives for its name.
  for (size_t id = 0; id < scripter->size(); ++id) {
    const std::wstring name((*scripter)[id].begin(), (*scripter)[id].end());
    EXPECT_EQ(host.memberId(name), static_cast<int>(id)) << (*scripter)[id];
  }
  ASSERT_TRUE(library->members("IQelJournalScript"));
  EXPECT_EQ(library->members("IQelJournalScript")->size(), 46u);
  EXPECT_TRUE(library->members("ICBTServer") && library->members("_ICBTServerEvents"));
}

TEST_F(ScriptHostTest, RunsAJournalOnTheObjectsItPublishes) {
  std::string text = std::string(kJournal) +
                     "Set j = XJournal\r\nj.Command \"x , 33037 , ID_JOURNAL_PLAYBACK\"\r\n"
                     "Scripter.XJournal.Return\r\nQelJrn.Return\r\n";
  EXPECT_TRUE(m_host.run(true, AString(text), false));
  EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"Version@4(0.500 (alpha)|1.082)",
                                                       "Command@6(x , 33037 , ID_JOURNAL_PLAYBACK)",
                                                       "Return@7()", "Return@8()"}));
  EXPECT_FALSE(m_host.isRunning());
  EXPECT_TRUE(m_host.lastFailure().empty());
}

TEST_F(ScriptHostTest, AJournalFileKeepsItsLineNumbersWithOrWithoutTheStopLine) {
  std::string path =
      write("journal0001.txt", std::string(kJournal) + "QelJrn.Return\r\nQelJrn.Frobnicate 1\r\n");
  for (bool breakFirst : {true, false}) {
    m_journal.calls.clear();
    std::string report = scriptFailure(breakFirst, AString(path), true);
    EXPECT_NE(report.find("Scripting failure the object 'QelJrn' has no member 'Frobnicate'\nSrc: "
                          "script runtime error\n"
                          "Line:6 Error:438 Scode:800a01b6"),
              std::string::npos)
        << report;
    EXPECT_EQ(m_journal.calls.size(), 2u);
    EXPECT_EQ(m_host.lastFailure().substr(0, 18), "Scripting failure ");
  }
}

TEST_F(ScriptHostTest, AFileNamedRelativelyIsFoundInTheProgramsCurrentFolder) {
  // The current directory is shared by the process, so it is put back before the checks that
  // follow.
  AString saved = AutoName::currentDirectory();
  write("rel.txt", std::string(kJournal) + "QelJrn.Return\r\n");
  AutoName::setCurrentDirectory(AString(m_dir));
  EXPECT_TRUE(m_host.run(false, AString("rel.txt"), true));
  AutoName::setCurrentDirectory(saved);
  EXPECT_EQ(m_journal.calls.size(), 2u);
}

TEST_F(ScriptHostTest, AScriptThatDoesNotParseRunsNothingAndFails) {
  std::string report = scriptFailure(
      false, AString(std::string(kJournal) + "QelJrn.Return\r\nIf x Then\r\n"), false);
  EXPECT_NE(report.find("Src: script syntax error\nLine:6 Error:1002"), std::string::npos)
      << report;
  EXPECT_TRUE(m_journal.calls.empty());
}

TEST_F(ScriptHostTest, JournalsOfUpToThirtyMillionBytesRun) {
  // The trailing quote opens a script comment, so the padding is one long comment line that
  // executes nothing. Taking off the head and the 2 bytes of the line end brings the file to the
  // limit exactly.
  std::string head = std::string(kJournal) + "QelJrn.Return\r\n'";
  std::string exact =
      head + std::string(Scripting::kMaxJournalBytes - head.size() - 2, 'x') + "\r\n";
  ASSERT_EQ(exact.size(), 30000000u);
  EXPECT_TRUE(m_host.run(false, AString(write("big.txt", exact)), true));
  EXPECT_EQ(m_journal.calls.size(), 2u);

  m_journal.calls.clear();
  // One byte over the limit, 30000001, is refused before any statement runs.
  EXPECT_FALSE(m_host.run(false, AString(write("bigger.txt", exact + "x")), true));
  EXPECT_TRUE(saw(m_warnings, "ridiculously large file"));
  EXPECT_TRUE(m_journal.calls.empty());
  EXPECT_FALSE(m_host.isRunning());
}

TEST_F(ScriptHostTest, AMissingFileOrJournalObjectFailsTheRun) {
  EXPECT_FALSE(m_host.run(false, AString(m_dir + "/none.txt"), true));
  EXPECT_TRUE(saw(m_warnings, "cannot open the journal file"));
  // A directory in place of a file must fail in the same way as a missing one.
  EXPECT_FALSE(m_host.run(false, AString(m_dir), true));

  // Without an object to publish under QelJournalScript the engine is not created, so the run
  // gives up before the script starts.
  m_host.setJournalObject(nullptr);
  EXPECT_FALSE(m_host.run(false, AString(std::string(kJournal)), false));
  EXPECT_TRUE(saw(m_warnings, "Couldn't add named item QelJournalScript"));
  EXPECT_TRUE(saw(m_warnings, "Failed to create script engine. Cannot execute script."));
  EXPECT_FALSE(m_host.isRunning());
}

TEST_F(ScriptHostTest, AnAbortLeavesTheRunWithTheInterpreterStopped) {
  // A type of its own shows that the very exception thrown by the journal object leaves run,
  // instead of being turned into a crash report.
  struct Abort : script::ScriptAbort {};
  m_journal.onCall = [](const std::wstring& name) {
    if (name == L"Command") throw Abort();
  };
  std::string text = std::string(kJournal) + "QelJrn.Command \"a\"\r\nQelJrn.Return\r\n";
  EXPECT_THROW(m_host.run(false, AString(text), false), Abort);
  EXPECT_FALSE(m_host.isRunning());
  EXPECT_EQ(m_journal.calls.size(), 2u); // Version, Command: the Return never ran

  // The same host must be usable again after an abort; this time Version, Command and Return all
  // arrive.
  m_journal.onCall = nullptr;
  m_journal.calls.clear();
  EXPECT_TRUE(m_host.run(false, AString(text), false));
  EXPECT_EQ(m_journal.calls.size(), 3u);
}

TEST_F(ScriptHostTest, ARunFromInsideARunningScriptIsRefused) {
  // Starts as true, so the test also fails if the hook is never reached. The refusal must not
  // disturb the outer script, which still makes its three calls.
  bool inner = true;
  m_journal.onCall = [&](const std::wstring& name) {
    if (name == L"Command") inner = m_host.run(false, AString("QelJrn.Return"), false);
  };
  EXPECT_TRUE(m_host.run(
      false, AString(std::string(kJournal) + "QelJrn.Command 1\r\nQelJrn.Return\r\n"), false));
  EXPECT_FALSE(inner);
  EXPECT_TRUE(saw(m_warnings, "attempt to run script while a script is running"));
  EXPECT_EQ(m_journal.calls.size(), 3u);
}

TEST_F(ScriptHostTest, HostCreateObjectFindsNoServers) {
  // A number is rejected as an invalid argument, while a server name is accepted and then fails to
  // produce an object. Error is again the low half of Scode: 0x0057 = 87 and 0x4005 = 16389.
  std::string report = scriptFailure(false, AString("HostCreateObject 5"), false);
  EXPECT_NE(report.find("Line:1 Error:87 Scode:80070057"), std::string::npos) << report;
  report =
      scriptFailure(false, AString("Set x = Scripter.HostCreateObject(\"Some.Server\")"), false);
  EXPECT_NE(report.find("Line:1 Error:16389 Scode:80004005"), std::string::npos) << report;
  EXPECT_TRUE(saw(m_warnings, "HostCreateObject failed to create object"));
}

TEST_F(ScriptHostTest, TheHostOfTheProcessIsOne) {
  EXPECT_EQ(Scripting::scripter(), Scripting::scripter());
  EXPECT_NE(Scripting::scripter(), nullptr);
}

} // namespace
