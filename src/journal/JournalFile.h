/// \file JournalFile.h
/// One journal being recorded or played: the root of its own event tree, the writer of
/// its lines while recording, and the playback engine while playing.
#pragma once

#include "journal/JournalEvent.h"
#include "journal/JournalOutput.h"

#include <cstdint>
#include <memory>
#include <string>

class JournalHint;
class UIEmulator;

class JournalFile : public JournalEvent {
public:
  /// The engine version every journal names.
  static const wchar_t* const kEngineVersion;

  /// Recording files write into `output`; playing files take none. Mode 1 is training
  /// playback, whose file takes the process's UI emulator; a recording file in mode 1 is a
  /// broken invariant.
  JournalFile(bool recording, int mode, std::unique_ptr<JournalOutput> output = nullptr);
  ~JournalFile() override;

  bool isRecordingFile() const { return m_recording; }
  /// A number no other journal file of the run has: what outlives a file (a window's
  /// pending event, say) tells by it that a later file is another one, wherever it lives.
  uint64_t getFileSerial() const { return m_fileSerial; }
  int getMode() const { return m_mode; }
  /// The emulator of a training playback (null otherwise).
  UIEmulator* getUIEmulator() const { return m_pEmulator; }

  // --- recording ---------------------------------------------------------------------------
  JournalOutput& output() { return *m_output; }
  /// The header: build, the journal variable and the Version line.
  void write(JournalOutput& out) override;
  void writeEventStart(JournalEvent* event, int depth, bool inModalScope);
  void writeEventEnd(JournalEvent* event, int depth);
  /// Closes the open top-level scope (depth 2) or writes a Return (any other depth).
  void writeReturn(int depth);
  /// A comment line in the journal being recorded (nothing when none records).
  static void recordComment(const AString& text);
  /// The document whose variable is written when the open top-level scope closes.
  void setPendingDocumentReference(const AString& pathName) {
    m_pendingDocument = pathName;
    m_hasPendingDocument = true;
  }
  void clearPendingDocumentReference(const AString& pathName);
  void recordDocumentReference(const AString& pathName);
  void writeDocumentVariable(int index, bool isActive, const AString& pathName);
  /// The open event of the recording (the file itself between top-level events).
  JournalEvent* getOpenEvent() const { return m_pOpen; }
  void setOpenEvent(JournalEvent* event) { m_pOpen = event; }

  // --- versions ----------------------------------------------------------------------------
  const AString& getEngineVersion() const { return m_engineVersion; }
  const AString& getDataVersion() const { return m_dataVersion; }
  void setVersions(const AString& engine, const AString& data) {
    m_engineVersion = engine;
    m_dataVersion = data;
  }
  bool isOlderThan(const AString& version) const { return m_dataVersion.compare(version) < 0; }
  const AString& getStartFolder() const { return m_startFolder; }

  // --- playback ----------------------------------------------------------------------------
  /// Makes the file the root of its stack of open events (the journal's Version line).
  void openAsRoot();
  /// Whether the stack of open events is empty (before Version, after the last Return).
  bool isStackEmpty() const { return m_pOpen == nullptr; }
  /// The most events a played journal may hold open at once: a real journal nests a few
  /// dialogs deep, and what is deeper is refused before it can cost the stack.
  static constexpr int kMaxOpenEvents = 1000;
  /// Adds an event read from the journal under the open event and opens it (owned). One
  /// event more than kMaxOpenEvents is deleted again and refused as a script error naming
  /// the event's line.
  void addEvent(JournalEvent* event);
  /// The journal's Return: closes the open event and, when it stands at top level, plays
  /// it. A Return with nothing open is a script error naming `line`.
  void closeEvent(int line);
  /// One pending event of `modalEvent`'s scope, from a modal loop's idle turn.
  void playPendingChildren(JournalEvent* modalEvent);
  JournalHint* nextPendingHint();
  bool peekAhead(const AString& name);
  void checkAbort() const;
  /// Runs the messages that wait, between played events; while a training lesson is paused
  /// it waits on for the command that continues it.
  void pumpMessages();

  JournalEvent* getPlayingEvent() const { return m_pPlaying; }
  void setPlayingEvent(JournalEvent* event) { m_pPlaying = event; }
  bool isAborted() const { return m_abort; }
  void setAborted() { m_abort = true; }
  bool isModal() const { return m_modal; }
  JournalEvent* getCurrentModalEvent() const { return m_pCurrentModal; }
  bool isHookActive() const { return m_hookActive; }
  void setHookActive(bool active) { m_hookActive = active; }

private:
  friend class JournalModalGuard;

  std::unique_ptr<JournalOutput> m_output;
  uint64_t m_fileSerial;
  bool m_recording;
  int m_mode;
  UIEmulator* m_pEmulator = nullptr;
  bool m_modal = false;
  JournalEvent* m_pCurrentModal = nullptr;
  AString m_engineVersion;
  AString m_dataVersion;
  bool m_scopeOpen = false;
  AString m_startFolder;
  bool m_abort = false;
  JournalEvent* m_pOpen = nullptr;
  /// How many events of the playback are open below the file.
  int m_openDepth = 0;
  JournalEvent* m_pPlaying = nullptr;
  bool m_hookActive = false;
  bool m_hasPendingDocument = false;
  AString m_pendingDocument;
};

/// Sets the file's modal flag and current modal event for its lifetime (modal loops nest).
class JournalModalGuard {
public:
  JournalModalGuard(JournalFile& file, JournalEvent* modalEvent);
  ~JournalModalGuard();
  JournalModalGuard(const JournalModalGuard&) = delete;
  JournalModalGuard& operator=(const JournalModalGuard&) = delete;

private:
  JournalFile& m_file;
  bool m_savedModal;
  JournalEvent* m_pSavedEvent;
};
