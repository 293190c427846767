// The termination hook of a document. When the program must stop, the change under way is
// rolled back so that the model is consistent again, and a document with unsaved changes
// offers to save a recovery copy of itself before the program ends.

#include "model/DocHook.h"

#include "model/ADocument.h"
#include "model/ADocumentFailure.h"
#include "model/DocumentDialogs.h"
#include "model/JournalGates.h"
#include "model/MessageIds.h"
#include "model/ShellDocument.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/DrawingImproperMeter.h"
#include "undo/UndoMgrInterface.h"

#include <cfenv>
#include <cstdio>
#include <string>

namespace {
// The fatal-error message with the recovery offer, its buttons, and the message without it.
constexpr unsigned kRecoveryMessage = 38568;
constexpr unsigned kFatalMessage = 38572;
constexpr unsigned kExitProgramCaption = 38566;
constexpr unsigned kSaveRecoveryCaption = 38565;
// The dialog's fix button.
constexpr int kAnswerFix = 4;
} // namespace

DocHook::DocHook(ADocument* doc) : m_pADoc(doc) {}

DocHook::~DocHook() {
  UndoMgrInterface::documentDestroyed(m_pADoc);
  // A warning dialog left open must not outlive the document it would answer for.
  if (DocumentDialogs* dialogs = DocumentDialogs::get()) dialogs->discardWarningDialogs(m_pADoc);
}

int DocHook::handleTerminateProgram(Severity, bool flag, bool* out) {
  if (!m_pADoc || !m_pADoc->getUndoMgr() || DebugModeTable::isSet(debugMode::kPassExceptions) ||
      !flag)
    return 0;
  DrawingImproperMeter noDrawing;
  UndoMgrInterface* undo = m_pADoc->getUndoMgrForWrite();
  // A warning dialog holding the transaction would keep the abort below from reaching it.
  if (m_pADoc->isInFailureMode()) {
    if (DocumentDialogs* dialogs = DocumentDialogs::get()) dialogs->discardWarningDialogs(m_pADoc);
    m_pADoc->setFailureMode(false);
  }
  try {
    bool modesOpen = abortOpenModeTransactions(m_pADoc, true);
    if (!modesOpen && UndoMgrInterface::s_pCurrentDocumentInTransaction == m_pADoc) {
      // Only the open transaction is rolled back. Undoing the last committed one as well
      // would throw away the user's last finished change, and the document could then look
      // saved and offer no recovery copy at all.
      if (undo->isInATransaction()) {
        m_pADoc->clearDocFailureInfo();
        m_pADoc->endOrAbortUndoTransaction(EoaType::kAbort, -2);
      }
      abortOpenModeTransactions(m_pADoc, false);
    }
  } catch (const DbgCrashInTermination&) {
    // A broken invariant in the rollback (reported already) does not cost the user the
    // recovery copy of the work committed before.
  }
  if (undo->isAtCurrSaveLoc()) return -1;
  if (out) *out = false;
  return offerRecovery(kRecoveryMessage, kExitProgramCaption, kSaveRecoveryCaption) == 1 ? -2 : -1;
}

int DocHook::offerRecovery(unsigned messageId, unsigned cancelCaptionId, unsigned fixCaptionId) {
  std::feclearexcept(FE_ALL_EXCEPT);
  DrawingImproperMeter noDrawing;
  FailureItem item(messageId, AString(), Arr<GeomRef>());
  Owner<RecoverySaveCB> callback;
  if (fixCaptionId != 0) {
    ShellDocument* shell = m_pADoc->getShellDocument();
    callback.reset(new RecoverySaveCB(shell));
    if (JournalGates::isPlaying() || !shell) {
      // Nobody could choose the file a copy would go to.
      callback->setCanSave(false);
      callback.reset();
    } else {
      item.m_text = AString::format(AString::loadString(static_cast<int>(messageId)).c_str(),
                                    shell->GetPathName().c_str());
    }
  }
  if (!callback) {
    item.m_messageId = kFatalMessage;
    item.m_text = AString::loadString(static_cast<int>(kFatalMessage));
    fixCaptionId = 0;
  }

  // Nobody can answer (no dialogs, no answer source, or a hook says nobody is there): the
  // copy is saved without asking, as the user would choose.
  DocumentDialogs* dialogs = DocumentDialogs::get();
  if (callback && (!dialogs || !dialogs->canAnswer() || !Hook::programIsInteractive())) {
    ADocument* doc = m_pADoc;
    (*callback)(doc);
    return 0;
  }

  Hook::onPreCrashMessage(0);
  int answer = 3;
  if (dialogs)
    dialogs->runWarningDialog(m_pADoc, &item, Arr<FailureItem>(), Arr<FailureItem>(),
                              static_cast<unsigned>(-1), static_cast<int>(cancelCaptionId),
                              static_cast<int>(fixCaptionId), false, false, &answer);
  Hook::onPostCrashMessage(0);
  if (answer == kAnswerFix && callback) {
    ADocument* doc = m_pADoc;
    (*callback)(doc);
  }
  return callback ? 0 : 1;
}

Err RecoverySaveCB::operator()(ADocument* const& doc) {
  if (!m_pMFCDoc || !m_canSave) {
    abortOpenModeTransactions(doc, false);
    return ErrSuccess;
  }
  AString suffix = AString::loadString(msg::kRecoverySuffix);
  const std::string name = m_pMFCDoc->GetPathName().isEmpty() ? std::string("the unsaved project")
                                                              : m_pMFCDoc->GetPathName().astr();
  m_pMFCDoc->setAppendedSaveName(true, suffix);
  bool saved = false;
  std::string why;
  try {
    abortOpenModeTransactions(doc, false);
    // A document marked corrupt is never saved: the shell refuses.
    saved = m_pMFCDoc->onFileSaveAs();
    why = m_pMFCDoc->getLastError();
  } catch (const DbgCrashInTermination&) {
    why = "a broken invariant while it was stored";
  }
  m_pMFCDoc->setAppendedSaveName(false, suffix);
  // Said on standard error, where the user of a program that is about to stop looks.
  if (saved)
    std::fprintf(stderr, "A recovery copy of %s was saved as %s\n", name.c_str(),
                 m_pMFCDoc->GetPathName().astr().c_str());
  else
    std::fprintf(stderr, "No recovery copy of %s could be saved: %s\n", name.c_str(), why.c_str());
  std::fflush(stderr);
  return ErrSuccess;
}
