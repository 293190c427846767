/// \file JournalMgr.h
/// The application's journal manager (off, recording, playing) with the static queries the
/// whole program asks of it, and the guard that mutes journal values inside a scope.
#pragma once

#include "tarnel/AString.h"

#include <cstdint>

/// Thrown by value when the journal is asked for what it cannot do; carries the state that
/// was asked for.
class InvalidJournalingOperation {
public:
  explicit InvalidJournalingOperation(int32_t requested) : m_requested(requested) {}
  int32_t getRequested() const { return m_requested; }

private:
  int32_t m_requested;
};

/// One manager per application. The queries are static and tolerate a missing manager: they
/// answer as a run with no journal (nothing plays, nothing records, values are muted).
///
/// The recorder and the player, the journal files and the script engine come with the
/// journal itself; what stands here is the state they switch and the data version of the
/// journal being played, which the playing file's Version line sets.
class JournalMgr {
public:
  enum State : int32_t { Off = 0, Recording = 1, Playing = 2 };

  JournalMgr();
  virtual ~JournalMgr();
  JournalMgr(const JournalMgr&) = delete;
  JournalMgr& operator=(const JournalMgr&) = delete;

  /// The manager of the application (which owns it), or null.
  static JournalMgr* appJournalMgr();
  /// Installs the application's manager (null removes it); returns the previous one. The
  /// caller keeps ownership.
  static JournalMgr* setAppJournalMgr(JournalMgr* mgr);

  // --- static queries, as every part of the program asks them --------------------------
  /// A manager exists and plays a journal.
  static bool isNowPlaying();
  /// A manager exists and records a journal.
  static bool isNowRecording();
  /// No manager, or nothing plays.
  static bool isNowRunningInteractively();
  /// No manager, or its mute count is above zero: journal values are neither read nor
  /// written.
  static bool isMute();
  /// True while a journal plays whose data version compares below `version` (texts of the
  /// form digit, point, three digits, compared as text); false otherwise.
  static bool filePlayingIsOlderThan(const AString& version);

  // --- states ------------------------------------------------------------------------------
  /// 0 or 2; asking for the current state does nothing, and 1 throws
  /// InvalidJournalingOperation, changing nothing.
  virtual void setPlayingState(State state);
  /// 0 or 1, refusing 2 the same way.
  virtual void setRecordingState(State state);
  virtual void onPlaybackStart() {}
  virtual void onPlaybackEnd() {}

  bool isPlaying() const { return m_playingState == Playing; }
  bool isRecording() const { return m_recordingState == Recording; }
  int getMuteCount() const { return m_muteCount; }

  /// The data version of the journal being played: "0.000" until its Version line sets it.
  const AString& getPlayingDataVersion() const { return m_playingDataVersion; }
  void setPlayingDataVersion(const AString& version) { m_playingDataVersion = version; }

private:
  friend class JournalMuteGuard;

  State m_playingState = Off;
  State m_recordingState = Off;
  AString m_playingDataVersion;
  int m_muteCount = 0;
};

/// With true, raises the application manager's mute count for its lifetime, so that
/// journal values are neither read nor written inside the scope; with false, nothing.
class JournalMuteGuard {
public:
  explicit JournalMuteGuard(bool mute);
  ~JournalMuteGuard();
  JournalMuteGuard(const JournalMuteGuard&) = delete;
  JournalMuteGuard& operator=(const JournalMuteGuard&) = delete;

private:
  // The manager muted at construction: the count goes back down where it went up.
  JournalMgr* m_pMgr = nullptr;
};
