// The shell's part of undo, reached by the undo manager through UndoShell.

#include "shell/ShellUndoHooks.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "dialogs/StdMessage.h"
#include "journal/JournalData.h"
#include "journal/JournalEvent.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoLayers.h"

#include <cmath>

namespace {

// The view display commands whose commit journals of before "1.015" did not record.
bool isOldUnjournaledDisplayCommand(int nameId) {
  // The same four ids that MFCView::onDisplayCommand maps to a render type; its polygon mode and
  // toggle commands are not among them.
  return nameId == 32921 || nameId == 32922 || nameId == 32923 || nameId == 33041;
}
// "DebugMode"
constexpr unsigned kDebugModeMessage = 10341;

// Holds no state, so one const instance serves all documents. Calls that need the shell's document
// do nothing, or answer false, when the model document has none.
class ShellUndoHooks final : public UndoShell {
public:
  void endEditing(ADocument* doc) const override {
    if (MFCDoc* shell = MFCDoc::ofDocument(doc)) shell->endEditing(-3);
  }
  void setModified(ADocument* doc, bool modified) const override {
    if (MFCDoc* shell = MFCDoc::ofDocument(doc)) shell->SetModifiedFlag(modified);
  }
  bool isWindowInMerge(ADocument* doc) const override {
    return MFCDoc::ofDocument(doc) && MFCDoc::ofDocument(doc)->isInMerge();
  }
  void journalCommit(int nameId, const AString& displayName) const override {
    bool oldJournal = JournalMgr::filePlayingIsOlderThan(AString("1.015"));
    // Such a journal holds no value for these commits, so looking for one would put the replay out
    // of step with the file.
    if (oldJournal && isOldUnjournaledDisplayCommand(nameId)) return;
    JournalDataAttribute committed("Transaction Successful", "1.002", displayName);
    committed.lookAhead(JournalData::MC_Replace);
  }
  // The order matters: the command's event opens first so that the count is journaled inside it,
  // editing ends before any step is undone or redone, and the event closes after the run.
  void journaledMultiUndo(ADocument* doc, bool undo, int count,
                          const std::function<void(int)>& run) const override {
    constexpr int kMultiUndoCommand = 33153;
    constexpr int kMultiRedoCommand = 33154;
    Owner<JournalEvent> event;
    int depth = 0;
    if (JournalMgr::isNowRunningInteractively() && JournalMgr::isNowRecording()) {
      event = JournalCommand::record(undo ? kMultiUndoCommand : kMultiRedoCommand, 0);
      if (event) {
        depth = journalEventDepth++;
        event->begin(depth);
      }
    }
    // Recording writes the count; a replayed command (count 0) takes the recorded one.
    JournalDataDouble steps("NumberUndoRedoOps", "1.005", count);
    steps.lookAhead(JournalData::MC_Replace);
    endEditing(doc);
    double n = std::floor(steps.getValue());
    // Converting a double outside int's range is undefined, so the count is first limited to a
    // thousand million either way: 3e9 becomes 1000000000, while 2.7 has already been floored to
    // 2.
    int whole = n > 1e9 ? 1000000000 : n < -1e9 ? -1000000000 : static_cast<int>(n);
    run(whole);
    if (event) {
      event->end(depth);
      --journalEventDepth;
    }
  }
  void updateWindowTitles(ADocument* doc) const override {
    Arr<CanvasBase*> canvases;
    doc->getCanvases(canvases);
    // A missing canvas or window is reported and passed over, so the remaining windows still get
    // their titles.
    for (CanvasBase* canvas : canvases) {
      if (!canvas) {
        dbgWarn(__LINE__, __FILE__, "CanvasBase missing -- skipping!");
        continue;
      }
      if (!canvas->getCView()) {
        dbgWarn(__LINE__, __FILE__, "CView missing -- skipping!");
        continue;
      }
      canvas->getCView()->OnUpdateFrameTitle(false);
    }
  }
  void showRecordedElements(ADocument* doc, const Arr<ElementId>&) const override {
    Canvas* active = getActiveCanvas();
    // Goes on only when the active canvas shows this document; otherwise the message would appear
    // over a view of another one.
    if (!doc || !active || active->getADocument() != doc) return;
    // The elements stay shown in the active view while the developer looks.
    doc->updateAllViews(nullptr, 0, nullptr);
    // The box is modal, so this call returns only once it is closed, and the views are then
    // updated again.
    stdMessageBox(kDebugModeMessage, MB_OK, 0);
    doc->updateAllViews(nullptr, 0, nullptr);
  }
};

} // namespace

void registerShellUndoHooks() {
  // Static because the undo manager is given its address, which must stay valid after this
  // function returns.
  static const ShellUndoHooks hooks;
  setUndoShell(&hooks);
}
