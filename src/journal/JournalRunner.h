/// \file JournalRunner.h
/// The two workers of the journal manager: the recorder, which writes the journal and
/// takes every diagnostic message into it as a comment, and the player, which runs one
/// journal through the script host.
#pragma once

#include "journal/JournalMgr.h"
#include "tarnel/Hook.h"

#include <memory>
#include <vector>

class JournalFile;

/// The common base; the operations a worker does not have throw InvalidJournalingOperation.
class JournalRunner {
public:
  virtual ~JournalRunner();
  virtual void start();
  virtual void play(const AString& source, int mode);
  virtual void stop();

  JournalFile* getFile() const { return m_file.get(); }
  /// The documents referenced by the journal's variables, by index.
  std::vector<AString> m_documents;

protected:
  std::unique_ptr<JournalFile> m_file;
};

class JournalRecorder : public JournalRunner, public Hook {
public:
  explicit JournalRecorder(JournalMgr& mgr) : m_mgr(mgr) {}
  void start() override;
  void stop() override;
  /// Every diagnostic message becomes a comment line of the journal.
  int handleDiagnosticMessage(const AString& message) override;

private:
  JournalMgr& m_mgr;
};

class JournalPlayer : public JournalRunner, public Hook {
public:
  JournalPlayer(JournalMgr& mgr, bool interactive) : m_mgr(mgr), m_interactive(interactive) {}
  void play(const AString& source, int mode) override;
  void stop() override {}
  /// The user cancelled a crash report during playback: the playback ends, with the
  /// report's message as the reason.
  bool handleCancelCrash(bool cancel) override;
  /// Keeps the last diagnostic message of the playback: a crash report comes as one first.
  int handleDiagnosticMessage(const AString& message) override;
  bool isInteractive() override { return m_interactive; }
  int handlePreCrashMessage(int kind) override;
  int handlePostCrashMessage(int kind) override;

  /// While installed the user's mouse does nothing (the host's pump drops it).
  void installMouseHook();
  void removeMouseHook();

private:
  JournalMgr& m_mgr;
  bool m_interactive;
  bool m_mouseHookInstalled = false;
  AString m_lastDiagnostic;
  /// The report of the fatal error that stopped the playback.
  AString m_crashReason;
};
