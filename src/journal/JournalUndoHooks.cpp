// The journal's part of undo, reached by the undo manager through UndoJournal.

#include "journal/JournalUndoHooks.h"

#include "journal/JournalCommand.h"
#include "journal/JournalData.h"
#include "journal/JournalMgr.h"
#include "undo/UndoLayers.h"

#include <cmath>

namespace {

// The view display commands whose commit journals of before "1.015" did not record.
bool isOldUnjournaledDisplayCommand(int nameId) {
  return nameId == 32921 || nameId == 32922 || nameId == 32923 || nameId == 33041;
}

class JournalUndoHooks final : public UndoJournal {
public:
  void journalCommit(int nameId, const AString& displayName) const override {
    // An older journal holds no line for the commits of these commands, so no value is looked for.
    // Other commands go on to the look-ahead whatever the journal's age.
    bool oldJournal = JournalMgr::filePlayingIsOlderThan(AString("1.015"));
    if (oldJournal && isOldUnjournaledDisplayCommand(nameId)) return;
    JournalDataNamed<JournalDataAttribute> committed(L"Transaction Successful", L"1.002");
    committed.m_value = displayName;
    committed.lookAhead(JournalData::MC_Replace);
  }
  // Brackets the run with a command event when recording, settles the step count through the
  // journal, ends any editing in the document and only then calls `run` with that count.
  void journaledMultiUndo(ADocument* doc, bool undo, int count,
                          const std::function<void(int)>& run) const override {
    constexpr int kMultiUndoCommand = 33153;
    constexpr int kMultiRedoCommand = 33154;
    std::unique_ptr<JournalCommand> event;
    int depth = 0;
    if (JournalMgr::isNowRunningInteractively() && JournalMgr::isNowRecording()) {
      event = JournalCommand::recordId(undo ? kMultiUndoCommand : kMultiRedoCommand);
      if (event) {
        // The event gets the depth from before the increment, and end() gets the same number: an
        // outermost event has 0 while anything nested in it sees 1.
        depth = journalEventDepth++;
        event->begin(depth);
      }
    }
    // Recording writes the count; a replayed command (count 0) takes the recorded one.
    JournalDataNamed<JournalDataDouble> steps(L"NumberUndoRedoOps", L"1.005");
    steps.m_value = count;
    steps.lookAhead(JournalData::MC_Replace);
    if (const UndoShell* shell = undoShell()) shell->endEditing(doc);
    // Fractions go down, so 2.7 gives 2 and -0.5 gives -1. Large values are clamped before the
    // cast, which is undefined outside the int range: 3e9 becomes 1000000000.
    double n = std::floor(steps.m_value);
    int whole = n > 1e9 ? 1000000000 : n < -1e9 ? -1000000000 : static_cast<int>(n);
    run(whole);
    if (event) {
      event->end(depth);
      --journalEventDepth;
    }
  }
  void withValuesMuted(const std::function<void()>& fn) const override {
    JournalMuteGuard mute(true);
    fn();
  }
};

} // namespace

void registerJournalUndoHooks() {
  // Static because the undo manager is handed only its address.
  static const JournalUndoHooks hooks;
  setUndoJournal(&hooks);
}
