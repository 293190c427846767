// Commands in journals.

#include "journal/JournalCommand.h"

#include "journal/JournalFile.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"

namespace {
constexpr unsigned kJournalStop = 33036;
constexpr unsigned kJournalPlayback = 33037;
constexpr unsigned kAppExit = 57665;

// Commands a journal names but never replays: the journal's own and the debug panels'.
bool isNeverReplayed(unsigned id) {
  switch (id) {
  case 33019: case kJournalStop: case kJournalPlayback: case 33135:
  case 33363: case 33364: case 33366: case 33367:
    return true;
  default:
    return false;
  }
}
} // namespace

std::unique_ptr<JournalCommand> JournalCommand::recordId(unsigned commandId) {
  JournalFile* file = JournalMgr::recordingFile();
  if (!file) return nullptr;
  return std::make_unique<JournalCommand>(file, commandId);
}

std::unique_ptr<JournalCommand> JournalCommand::record(unsigned wParam, const void* lParam) {
  unsigned id = wParam & 0xFFFF;
  if ((wParam >> 16) > 1 || lParam) return nullptr;
  if (id == kJournalStop || id == kJournalPlayback || (id >= 0xFF00 && id <= 0xFF10))
    return nullptr;
  return recordId(id);
}

std::unique_ptr<JournalCommand> JournalCommand::recordSysCommand(unsigned nID) {
  if ((nID & 0xFFF0) != 0xF060) return nullptr;
  return recordId(kAppExit);
}

AString JournalCommand::descriptor() const {
  std::wstring prompt = AString::loadString(static_cast<int>(m_commandId)).wstr();
  size_t lf = prompt.find(L'\n');
  if (lf != std::wstring::npos) prompt.resize(lf);
  return vbQuote(AString(prompt)) +
         AString::format(L" , %d , ", static_cast<int>(m_commandId)) +
         symbolOfId(static_cast<int>(m_commandId));
}

void JournalCommand::write(JournalOutput& out) {
  out << (AString(L"QelJrn.Command \"") + descriptor() + AString(L"\"\n"));
}

void JournalCommand::play() {
  if (isNeverReplayed(m_commandId)) return;
  JournalHost& host = JournalHost::get();
  if (!host.isCommandEnabled(m_commandId)) {
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString(L"command not enabled \"") + descriptor() + AString(L"\""), m_line);
    return;
  }
  host.runCommand(m_commandId);
}
