// Commands in journals.

#include "journal/JournalCommand.h"

#include "journal/JournalArchive.h"
#include "journal/JournalData.h"
#include "journal/JournalFile.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"
#include "tarnel/UIEmulator.h"

namespace {
constexpr unsigned kJournalStop = 33036;
constexpr unsigned kJournalPlayback = 33037;
constexpr unsigned kAppExit = 57665;

// Commands a journal names but never replays: the journal's own and the debug panels'.
bool isNeverReplayed(unsigned id) {
  switch (id) {
  case 33019:
  case kJournalStop:
  case kJournalPlayback:
  case 33135:
  case 33363:
  case 33364:
  case 33366:
  case 33367: return true;
  default: return false;
  }
}
// How a training lesson shows the command about to run: a value the program never writes,
// which a lesson may place before a command. Its values are written by name.
class JournalDataCommandOrigin : public JournalData {
public:
  enum Origin : int { Invalid = 0, MenuBar = 1, ToolBar = 2, ShortCut = 3 };
  AString name() const override { return AString(L"CommandOrigin"); }
  AString version() const override { return AString(L"0.0"); }
  void serialize(JournalArchive& ar) override {
    static const wchar_t* const names[] = {L"Invalid", L"MenuBar", L"ToolBar", L"ShortCut"};
    if (ar.isWriting()) {
      ar.writeString(AString(names[m_origin >= 0 && m_origin < 4 ? m_origin : 0]));
      return;
    }
    AString text;
    ar.readString(text);
    m_origin = Invalid;
    for (int i = 0; i < 4; ++i)
      if (text == AString(names[i])) m_origin = i;
  }
  int m_origin = MenuBar;
};

// The item a training lesson shows before the command runs, from the lesson's origin of
// the command (the menu bar when it names none).
std::unique_ptr<UIEmulatorItem> commandItem(unsigned id) {
  JournalDataCommandOrigin origin;
  if (origin.peekAhead()) origin.lookAhead(JournalData::MC_Replace);
  auto item = std::make_unique<UIEmulatorItem>();
  item->id = id;
  switch (origin.m_origin) {
  case JournalDataCommandOrigin::MenuBar: item->kind = UIEmulatorItem::MenuBar; return item;
  case JournalDataCommandOrigin::ShortCut:
    item->kind = UIEmulatorItem::ContextMenu;
    item->window = JournalHost::get().activeDocumentWindow();
    return item;
  default: return nullptr; // a toolbar button is not shown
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
  return vbQuote(AString(prompt)) + AString::format(L" , %d , ", static_cast<int>(m_commandId)) +
         symbolOfId(static_cast<int>(m_commandId), ResourceKind::Command);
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
  if (m_pFile && m_pFile->getMode() == 1 && !uiItem()) {
    setUIItem(commandItem(m_commandId));
    animate();
  }
  host.runCommand(m_commandId);
}
