/// \file ShellRecording.h
/// How the shell records what reaches its main window in the journal: the recording
/// bracket around the handling of one event (commands, system commands, the shell
/// command's New and Open), and the journaled paths of dropped files.
#pragma once

#include "frame/FrameMessages.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"

#include <memory>

class JournalEvent;

/// The recording bracket of one event: while it lives, the event (when a journal records
/// and the message is one that is recorded) is open one level deeper. With no event,
/// nothing happens.
class RecordingBracket {
public:
  /// A WM_COMMAND reaching the main frame (toolbar buttons come with no control).
  static RecordingBracket message(WPARAM wParam, LPARAM lParam);
  /// An explicit command (the shell command's New and Open, a DDE open).
  static RecordingBracket command(unsigned id);
  /// A system command: closing the main window is recorded as Exit, nothing else.
  static RecordingBracket sysCommand(unsigned nID);
  /// A drop of files on the main window.
  static RecordingBracket dropFiles();
  RecordingBracket(RecordingBracket&&) noexcept;
  ~RecordingBracket();
  bool isRecording() const { return m_event != nullptr; }

private:
  explicit RecordingBracket(std::unique_ptr<JournalEvent> event);
  std::unique_ptr<JournalEvent> m_event;
  int m_depth = 0;
};

/// Whether a journal plays or records now.
bool shellJournalIsPlaying();
bool shellJournalIsRecording();

/// The dropped paths of the journal being played ("Dropped File Name" values, in order).
Arr<AString> takeJournaledDroppedFiles();
/// Records one dropped path.
void recordDroppedFile(const AString& path);
