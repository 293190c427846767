// The program's application for a test: started on a run's installed folder (its metric
// template and rendering folder, as the build makes them), its questions answered by a
// script, and its journal recorded into memory.
#pragma once

#include "frame/AnswerSource.h"
#include "journal/JournalHost.h"
#include "shell/application/MFCApp.h"
#include "shell/application/ShellJournal.h"
#include "support/InstalledRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ApplicationRunTest : public ::testing::Test {
protected:
  explicit ApplicationRunTest(const char* folderPrefix) : m_run(folderPrefix) {}

  /// A new application in place of the last one, started with `args`; whether it started.
  bool startApplication(std::vector<AString> args) {
    m_app.reset();
    m_journal.clear();
    m_app.reset(new MFCApp);
    m_app->m_installedFolder = AString((m_root / "install").string());
    m_app->m_pJournalMemory = &m_journal;
    return m_app->InitInstance(args);
  }
  /// The ids of the message boxes asked so far.
  std::vector<unsigned> boxes() const {
    std::vector<unsigned> ids;
    for (const DialogQuestion& q : m_answers.questions())
      if (q.kind == DialogQuestion::MessageBox) ids.push_back(q.id);
    return ids;
  }
  /// The program's journal host, for a test that plays or records through the application.
  struct ShellHostScope {
    ShellHostScope() { JournalHost::install(&host); }
    ~ShellHostScope() { JournalHost::install(nullptr); }
    ShellJournalHost host;
  };

  InstalledRun m_run;
  const std::filesystem::path& m_root = m_run.root();
  ScriptedAnswerSource m_answers;
  ScopedAnswerSource m_installed{&m_answers};
  std::string m_journal;
  std::unique_ptr<MFCApp> m_app;
};
