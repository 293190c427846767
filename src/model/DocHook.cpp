#include "model/DocHook.h"

#include "model/ADocument.h"
#include "shell/MFCDoc.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/DrawingImproperMeter.h"
#include "undo/UndoMgrInterface.h"

namespace {
// The fatal-error message with the recovery offer, its buttons, and the message without it.
constexpr unsigned kRecoveryMessage = 38568;
constexpr unsigned kExitProgramCaption = 38566;
constexpr unsigned kSaveRecoveryCaption = 38565;
// Debug mode 19: fatal errors pass straight through, for the debugger.
constexpr int kDebugModeNoCrashProtection = 19;
} // namespace

DocHook::DocHook(ADocument* doc) : m_pADoc(doc) {}

DocHook::~DocHook() { UndoMgrInterface::documentDestroyed(m_pADoc); }

int DocHook::handleTerminateProgram(Severity, bool flag, bool* out) {
  if (!m_pADoc || !m_pADoc->getUndoMgrForWrite() ||
      DebugModeTable::isSet(kDebugModeNoCrashProtection) || !flag)
    return 0;
  DrawingImproperMeter noDrawing;
  UndoMgrInterface* undo = m_pADoc->getUndoMgrForWrite();
  bool modesOpen = abortOpenModeTransactions(m_pADoc, true);
  if (!modesOpen && UndoMgrInterface::s_pCurrentDocumentInTransaction == m_pADoc) {
    if (undo->isInATransaction()) {
      bool clean = undo->isTransactionClean();
      m_pADoc->clearDocFailureInfo();
      m_pADoc->endOrAbortUndoTransaction(EoaType(2), -2);
      if (clean) undo->undoTransactions(1);
    } else {
      undo->undoTransactions(1);
    }
    abortOpenModeTransactions(m_pADoc, false);
  }
  if (undo->isAtCurrSaveLoc()) return -1;
  if (out) *out = false;
  return offerRecovery(kRecoveryMessage, kExitProgramCaption, kSaveRecoveryCaption) == 1 ? -2
                                                                                          : -1;
}

int DocHook::offerRecovery(unsigned, unsigned, unsigned fixCaptionId) {
  DrawingImproperMeter noDrawing;
  // The recovery copy needs the shell document to save through; without one, only the
  // plain fatal-error message can be shown.
  bool canSave = fixCaptionId != 0 && MFCDoc::ofDocument(m_pADoc) != nullptr;
  // The warning dialog takes its answer from the answer source of dialogs, and there is
  // none yet: it answers "Exit Program", and nothing is saved.
  return canSave ? 0 : 1;
}
