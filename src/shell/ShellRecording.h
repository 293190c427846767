/// \file ShellRecording.h
/// How the shell records what reaches its main window in the journal: the filter of the
/// commands that are recorded, the recording bracket around the handling of one event, and
/// the journaled paths of dropped files.
#pragma once

#include "frame/FrameMessages.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"

#include <memory>

class JournalEvent;

/// Whether a WM_COMMAND reaching the main frame is recorded: not a control's notification
/// (high word above 1), not from a control (lParam set; the frame passes none for its own
/// toolbar), not Stop or Play (33036, 33037), not an entry of the window list (0xFF00 to
/// 0xFF10).
bool isRecordedCommand(WPARAM wParam, LPARAM lParam);
/// The command a system command records: closing the window is Exit (57665); else 0.
unsigned recordedSysCommand(unsigned nID);

/// The recording bracket of one event: while it lives, the event (when a journal records
/// and one was made) is open one level deeper. With no event, nothing happens.
class RecordingBracket {
public:
  /// Records command `id` (a menu command without a control).
  static RecordingBracket command(unsigned id);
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
