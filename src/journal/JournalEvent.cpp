// Journal events: while a journal records, each command the user chose opens an event
// whose line names the command.

#include "journal/JournalEvent.h"

#include "journal/JournalData.h"
#include "journal/JournalMgr.h"

#include <string>

int journalEventDepth = 1;

void JournalEvent::begin(int depth) {
  if (!JournalMgr::isNowRecording()) return;
  m_open = true;
  m_depth = depth;
  writeBegin();
}

void JournalEvent::end(int depth) {
  if (!m_open || depth != m_depth) return;
  m_open = false;
}

Owner<JournalEvent> JournalCommand::record(int commandId, int flags) {
  if (!JournalMgr::isNowRecording()) return Owner<JournalEvent>();
  return Owner<JournalEvent>(new JournalCommand(commandId, flags));
}

void JournalCommand::writeBegin() const {
  JournalValueLog::record({"Jrn.Command", "", AString(std::to_string(m_commandId))});
}
