/// \file JournalMgr.h
/// The application's journal manager (off, recording, playing), the static queries the
/// whole program asks of it, the recorder and the player, and the guard that mutes values.
#pragma once

#include "journal/JournalItem.h"
#include "tarnel/AString.h"

#include <functional>
#include <memory>
#include <string>

class JournalFile;
class JournalRecorder;
class JournalPlayer;
class JournalEvent;

/// How the last playback ended.
struct JournalPlaybackResult {
  /// Played to its end, every event as recorded.
  bool finished = false;
  /// Stopped because the program no longer did what the journal recorded.
  bool outOfSequence = false;
  /// The first report that stopped it (empty when finished).
  AString message;
  /// The journal line that report names (0 when none).
  int line = 0;
};

/// One manager per application. The queries are static and tolerate a missing manager: they
/// answer as a run with no journal (nothing plays, nothing records, values are muted).
class JournalMgr {
public:
  enum State : int { Off = 0, Recording = 1, Playing = 2 };
  /// Runs a journal's text (or the file it names) to its end; installed by the script
  /// host. It throws JournalScriptError for a journal that cannot be run, and lets
  /// JournalAbortPlayback through.
  using ScriptRunner = std::function<void(bool breakFirst, const AString& source, bool isFileName)>;

  JournalMgr();
  virtual ~JournalMgr();
  JournalMgr(const JournalMgr&) = delete;
  JournalMgr& operator=(const JournalMgr&) = delete;

  /// The manager of the application (which owns it), or null.
  static JournalMgr* appJournalMgr();
  /// Installs the application's manager (null removes it); returns the previous one.
  static JournalMgr* setAppJournalMgr(JournalMgr* mgr);

  // --- static queries ------------------------------------------------------------------------
  static bool isNowPlaying();
  static bool isNowRecording();
  /// No manager, or nothing plays.
  static bool isNowRunningInteractively();
  /// No manager, or its mute count is above zero: values are neither read nor written.
  static bool isMute();
  /// True while a journal plays whose data version compares below `version` (texts of the
  /// form digit, point, three digits, compared as text).
  static bool filePlayingIsOlderThan(const AString& version);
  /// The files of the application's manager, or null.
  static JournalFile* recordingFile();
  static JournalFile* playingFile();

  // --- states --------------------------------------------------------------------------------
  /// 0 or 2. 0 to 2 plays the playback source to its end and returns; the state stays 2
  /// until the caller sets 0. A non-zero state other than the current one throws
  /// InvalidJournalingOperation, changing nothing.
  virtual void setPlayingState(State state);
  /// 0 or 1: 1 starts recording, 0 writes the last Returns and closes the journal.
  virtual void setRecordingState(State state);
  virtual void onPlaybackStart() {}
  virtual void onPlaybackEnd() {}
  virtual void pausePlayback();
  virtual void resumePlayback();

  bool isPlaying() const { return m_playingState == Playing; }
  bool isRecording() const { return m_recordingState == Recording; }
  int getMuteCount() const { return m_muteCount; }

  /// The recorder's or the player's file (a broken invariant when there is none).
  JournalFile* fileRecording() const;
  JournalFile* filePlaying() const;

  // --- what is recorded and played -----------------------------------------------------------
  /// Recordings go into this folder under the next free numbered name (by default the
  /// current folder when recording starts).
  void setRecordingFolder(const AString& folder) { m_recordingFolder = folder; }
  /// Recordings go into memory instead (tests, benchmarks); null goes back to files.
  void recordInto(std::string* memory) { m_pMemory = memory; }
  /// The path of the journal file being recorded (empty in memory or before its first line).
  const AString& getRecordingPath() const { return m_recordingPath; }

  void setPlaybackFileName(const AString& path);
  /// Asks for a journal to play (the file chooser, not journaled): on a choice it becomes
  /// the playback file name, is copied into `chosen` when given, and the answer is true.
  bool selectFileToPlay(AString* chosen = nullptr);
  void setPlaybackScript(const AString& text);
  bool isFileName() const { return m_isFileName; }
  bool isAutoPlay() const { return m_isAutoPlay; }
  void setAutoPlay(bool autoPlay) { m_isAutoPlay = autoPlay; }
  bool playMaximized() const { return m_playMaximized; }
  void setPlayMaximized(bool maximized) { m_playMaximized = maximized; }
  void setPlaybackMode(int mode) { m_playbackMode = mode; }
  const JournalPlaybackResult& lastPlaybackResult() const { return m_result; }

  /// The script host's runner (one for the process).
  static void setScriptRunner(ScriptRunner runner);

  /// The data version of the journal being played: "0.000" until its Version line sets it.
  const AString& getPlayingDataVersion() const { return m_playingDataVersion; }
  void setPlayingDataVersion(const AString& version) { m_playingDataVersion = version; }

  // --- files and paths -----------------------------------------------------------------------
  /// A ".txt" file (any case) whose first byte is the comment quote.
  static bool isJournalFile(const AString& path);
  /// A path relative to the journal's start folder.
  static AString relativizePath(const AString& path);
  /// A journal's path resolved against the playing journal's start folder ("\" or "/").
  static AString unrelativizePath(const AString& path);

  // --- document variables --------------------------------------------------------------------
  /// The document's variable is written when the open top-level scope closes.
  static void postDocumentReference(const AString& pathName);
  static void unpostDocumentReference(const AString& pathName);
  /// The index of the name among the recorded documents, or -1; `add` appends an absent one.
  static int getDocumentReferenceIndex(const AString& pathName, bool add);
  static AString dereferenceDocumentReference(int index);

  // --- playback control ----------------------------------------------------------------------
  /// The program no longer does what the journal recorded: the report (string 38769, a
  /// blank line and `detail`, then the journal line) is logged, shown, and the playback
  /// stops at the next check.
  static void reportOutOfSequenceAndStopPlayback(const AString& detail, int line = 0);
  static void stopPlayback();
  /// A modal loop's idle turn during playback plays one pending event of its scope.
  static void playModalIdle(JournalEvent* modalEvent);

private:
  friend class JournalMuteGuard;
  friend class JournalPlayer;
  friend class JournalRecorder;

  State m_playingState = Off;
  State m_recordingState = Off;
  std::unique_ptr<JournalPlayer> m_player;
  std::unique_ptr<JournalRecorder> m_recorder;
  AString m_playbackSource;
  bool m_isFileName = true;
  bool m_isAutoPlay = false;
  bool m_playMaximized = false;
  int m_playbackMode = 0;
  int m_muteCount = 0;
  AString m_playingDataVersion;
  AString m_recordingFolder;
  AString m_recordingPath;
  std::string* m_pMemory = nullptr;
  JournalPlaybackResult m_result;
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
  JournalMgr* m_pMgr = nullptr;
};
