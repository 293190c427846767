// The shell's recording of commands and drops in the journal.

#include "shell/application/ShellRecording.h"

#include "journal/JournalCommand.h"
#include "journal/JournalData.h"
#include "journal/JournalEvent.h"
#include "journal/JournalMgr.h"
#include "shell/application/ShellJournal.h"

namespace {
// Opens a journal event around the handling of one main-window message and carries dropped paths
// through the journal as named values. Each factory hands the bracket an event, or null to make it
// do nothing; constructor and destructor then raise and lower the shared journalEventDepth. A
// bracket must live until the handling is over, so that the event stays open meanwhile.
constexpr const wchar_t* kDroppedFileName = L"Dropped File Name";
} // namespace

RecordingBracket::RecordingBracket(std::unique_ptr<JournalEvent> event)
    : m_event(std::move(event)) {
  if (!m_event) return;
  // Kept so that end gets the same depth as begin: from 0, both get 1.
  m_depth = ++journalEventDepth;
  m_event->begin(m_depth);
}

// The move leaves the source's m_event null, so its destructor returns early and the event ends
// once.
RecordingBracket::RecordingBracket(RecordingBracket&& other) noexcept
    : m_event(std::move(other.m_event)), m_depth(other.m_depth) {}

RecordingBracket::~RecordingBracket() {
  if (!m_event) return;
  m_event->end(m_depth);
  --journalEventDepth;
}

RecordingBracket RecordingBracket::message(WPARAM wParam, LPARAM lParam) {
  return RecordingBracket(
      JournalCommand::record(static_cast<unsigned>(wParam), reinterpret_cast<const void*>(lParam)));
}

RecordingBracket RecordingBracket::command(unsigned id) {
  return RecordingBracket(JournalCommand::recordId(id));
}

RecordingBracket RecordingBracket::sysCommand(unsigned nID) {
  return RecordingBracket(JournalCommand::recordSysCommand(nID));
}

RecordingBracket RecordingBracket::dropFiles() {
  // The drop's line names the main window by a bare word; its paths follow as its values.
  JournalFile* file = JournalMgr::recordingFile();
  if (!file) return RecordingBracket(nullptr);
  return RecordingBracket(std::make_unique<JournalDropFiles>(file, AString(L"MainWnd"), AString()));
}

bool shellJournalIsPlaying() { return JournalMgr::isNowPlaying(); }
bool shellJournalIsRecording() { return JournalMgr::isNowRecording(); }

Arr<AString> takeJournaledDroppedFiles() {
  Arr<AString> paths;
  while (JournalData::peekAhead(AString(kDroppedFileName))) {
    JournalDataDroppedFileName value;
    // Stops at a value that cannot be taken, which the peek could otherwise find again endlessly.
    if (!value.lookAhead(JournalData::MC_Replace)) break;
    paths.append(value.m_path);
  }
  return paths;
}

void recordDroppedFile(const AString& path) {
  JournalDataDroppedFileName value;
  value.m_path = path;
  value.lookAhead(JournalData::MC_Replace);
}
