// The shell's recording of commands and drops in the journal.

#include "shell/ShellRecording.h"

#include "journal/JournalData.h"
#include "journal/JournalCommand.h"
#include "journal/JournalMgr.h"

namespace {
constexpr unsigned kJournalStop = 33036;
constexpr unsigned kJournalPlayback = 33037;
constexpr unsigned kAppExit = 57665;
constexpr const wchar_t* kDroppedFileName = L"Dropped File Name";
} // namespace

// A high word of 0 is a menu choice and 1 an accelerator, so both pass the first test.
bool isRecordedCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) > 1 || lParam != 0) return false;
  const unsigned id = LOWORD(wParam);
  if (id == kJournalStop || id == kJournalPlayback) return false;
  return !(id >= 0xFF00 && id <= 0xFF10);
}

// Windows uses the low four bits of a system command itself, so they are masked off first: 0xF063
// still counts as SC_CLOSE, 0xF060.
unsigned recordedSysCommand(unsigned nID) { return (nID & 0xFFF0) == SC_CLOSE ? kAppExit : 0; }

// The depth is raised before the event begins and kept in the bracket, so that the destructor ends
// the event at the level it began.
RecordingBracket::RecordingBracket(std::unique_ptr<JournalEvent> event) : m_event(std::move(event)) {
  if (!m_event) return;
  m_depth = ++journalEventDepth;
  m_event->begin(m_depth);
}

// The move leaves the source without an event, so its destructor does nothing and the event ends
// once.
RecordingBracket::RecordingBracket(RecordingBracket&& other) noexcept
    : m_event(std::move(other.m_event)), m_depth(other.m_depth) {}

RecordingBracket::~RecordingBracket() {
  if (!m_event) return;
  m_event->end(m_depth);
  --journalEventDepth;
}

RecordingBracket RecordingBracket::command(unsigned id) {
  return RecordingBracket(JournalCommand::recordId(id));
}

RecordingBracket RecordingBracket::dropFiles() {
  // The drop event's own line comes with the journal's event classes; the paths are its
  // values.
  return RecordingBracket(nullptr);
}

bool shellJournalIsPlaying() { return JournalMgr::isNowPlaying(); }
bool shellJournalIsRecording() { return JournalMgr::isNowRecording(); }

Arr<AString> takeJournaledDroppedFiles() {
  Arr<AString> paths;
  // Stops at the first value of another kind, which stays for its own reader. A failed read also
  // ends the loop.
  while (JournalData::peekAhead(AString(kDroppedFileName))) {
    JournalDataNamed<JournalDataAttribute> value(kDroppedFileName, L"0.0");
    if (!value.lookAhead(JournalData::MC_Replace)) break;
    paths.append(value.m_value);
  }
  return paths;
}

void recordDroppedFile(const AString& path) {
  JournalDataNamed<JournalDataAttribute> value(kDroppedFileName, L"0.0");
  // Set before lookAhead, the call that passes the value to the journal.
  value.m_value = path;
  value.lookAhead(JournalData::MC_Replace);
}
