// The failure record of a document: what is posted during a transaction, at three levels
// and with callbacks that merge, and how it is resolved when the transaction ends, through
// the document warning dialog. Also the trial scope with a record of its own.

#include "model/ADocumentFailure.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/DocumentDialogs.h"
#include "model/JournalGates.h"
#include "model/MessageIds.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

namespace {
// The cursor view windows show while failures await an answer.
constexpr int kFailureCursor = 267;
// The transaction name of the review of ignored warnings (its command's id).
constexpr unsigned kReviewWarningsCommand = 33352;
// The dialog's answers.
constexpr int kAnswerIgnore = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerCancelButton = 3;
constexpr int kAnswerFix = 4;
// Journals recorded before this data version showed the warning dialog modally.
constexpr const wchar_t* kModelessWarningsVersion = L"1.046";
} // namespace

bool FailureItem::isDuplicateOf(const FailureItem& other) const {
  if (m_messageId != other.m_messageId || m_text.compare(other.m_text) != 0) return false;
  if (m_refs.size() != other.m_refs.size()) return false;
  for (int i = 0; i < m_refs.size(); ++i)
    if (!m_refs[i].equalTo(other.m_refs[i])) return false;
  return true;
}

ADocumentFailure::ADocumentFailure(ADocument* doc) : m_pADoc(doc) {}

ADocumentFailure::~ADocumentFailure() = default;

void ADocumentFailure::addItem(Arr<FailureItem>& list, FailureItem item) {
  for (const FailureItem& held : list)
    if (held.isDuplicateOf(item)) return;
  list.append(std::move(item));
}

void ADocumentFailure::clearCBInfo() {
  m_fixCaptionId = 0;
  m_pFixCB.reset();
  m_pIgnoreCB.reset();
}

void ADocumentFailure::clearDocFailureInfo() {
  m_current.m_messageId = FailureItem::kNoMessage;
  m_alerts.clear();
  m_warnings.clear();
  m_cancelCaptionId = 0;
  clearCBInfo();
}

Err ADocumentFailure::postError(bool warning, bool plain, unsigned messageId,
                                const AString& argument, const Arr<GeomRef>& refs,
                                unsigned fixCaptionId, FailureCB* fixCB, WarningCB* ignoreCB,
                                unsigned cancelCaptionId) {
  // Every path takes both callbacks: what is not stored goes with these owners.
  Owner<FailureCB> givenFix(fixCB);
  Owner<WarningCB> givenIgnore(ignoreCB);

  const UndoMgrInterface* undo = m_pADoc ? m_pADoc->getUndoMgr() : nullptr;
  if (undo && !undo->isUndoEnabled() && !plain) {
    dbgWarn(__LINE__, __FILE__,
            "No mechanism to deal with regen failure inside document upgrade.Please report "
            "this as a high priority crash!!");
    return ErrFailure;
  }

  AString text =
      AString::format(AString::loadString(static_cast<int>(messageId)).c_str(), argument.c_str());
  if (text.isEmpty()) {
    dbgWarn(__LINE__, __FILE__,
            "No alert message passed into postError!  Please tell the poster of the error.");
    text = AString::loadString(msg::kGenericError);
  }
  FailureItem item(messageId, text, refs);

  bool merged = false;
  if (m_pFixCB && m_pFixCB->mergeCallback(givenFix.get()) == ErrSuccess) merged = true;
  if (m_pIgnoreCB && m_pIgnoreCB->mergeCallback(givenIgnore.get()) == ErrSuccess) merged = true;
  if (merged) {
    if (warning) addItem(plain ? m_warnings : m_alerts, std::move(item));
    return warning ? ErrSuccess : ErrFailure;
  }

  if (!m_current.isEmpty()) {
    // The fix no longer covers every failure.
    if (hasCallback()) clearCBInfo();
    return warning ? ErrSuccess : ErrFailure;
  }

  if (!warning) {
    clearDocFailureInfo();
    m_current = std::move(item);
    m_fixCaptionId = static_cast<int32_t>(fixCaptionId);
    m_cancelCaptionId = static_cast<int32_t>(cancelCaptionId);
    m_pFixCB = std::move(givenFix);
    m_pIgnoreCB = std::move(givenIgnore);
    return ErrFailure;
  }

  int alerts = m_alerts.size();
  int warnings = m_warnings.size();
  bool store = false;
  if (!plain) {
    if (hasCallback()) clearCBInfo();
    store = alerts == 0;
  } else if (alerts == 0 && warnings == 0) {
    store = true;
  } else if (alerts == 0 && givenFix) {
    if (hasCallback()) clearCBInfo();
  }
  if (store) {
    m_fixCaptionId = static_cast<int32_t>(fixCaptionId);
    m_pFixCB = std::move(givenFix);
    m_pIgnoreCB = std::move(givenIgnore);
  }
  addItem(plain ? m_warnings : m_alerts, std::move(item));
  return ErrSuccess;
}

bool ADocumentFailure::atErrorLevel(bool warning, bool plain) const {
  if (!m_current.isEmpty()) return !warning;
  if (!m_alerts.isEmpty()) return warning && !plain;
  if (!m_warnings.isEmpty()) return warning && plain;
  return false;
}

bool ADocumentFailure::noError() const {
  return m_current.isEmpty() && m_alerts.isEmpty() && m_warnings.isEmpty();
}

void ADocumentFailure::assertOnlyWarnings() const {
  DBG_ASSERT_MSG(m_current.isEmpty() && m_alerts.isEmpty(),
                 "an error or alert is pending where only warnings may be");
}

int ADocumentFailure::getCursor() const {
  return atErrorLevel(false, false) || atErrorLevel(true, false) ? kFailureCursor : -1;
}

bool ADocumentFailure::handleAllFailures(EoaType* request, UndoMgrInterface* undoMgr,
                                         int transactionNameId) {
  if (!m_current.isEmpty()) {
    if (request->isEnd())
      dbgWarn(__LINE__, __FILE__, "error was flagged: should abort transaction.");
    if (undoMgr) undoMgr->abortUndoTransaction();
    handleDocFailure(false, false, transactionNameId, nullptr);
    return true;
  }
  if (m_alerts.isEmpty() && m_warnings.isEmpty()) return false;
  bool warningsOnly = !request->isAbort() && atErrorLevel(true, true);
  bool handled = true;
  if (handleDocFailure(true, warningsOnly, transactionNameId, &handled) == ErrFailure) {
    *request = EoaType::kAbort;
    // An accepted answer whose callback failed has aborted the transaction already.
    if (!handled && undoMgr) undoMgr->abortUndoTransaction();
    return true;
  }
  return handled;
}

Err ADocumentFailure::handleDocFailure(bool warning, bool warningsOnly, int transactionNameId,
                                       bool* handled) {
  // Nobody would ever answer a modeless dialog without an answer source: it runs modally
  // then, and cancels at once.
  DocumentDialogs* dialogs = DocumentDialogs::get();
  bool modal = !dialogs || dialogs->mustRunModally() ||
               JournalGates::filePlayingIsOlderThan(AString(kModelessWarningsVersion));

  // The building module may add references derived from sketch-based elements.
  if (!buildingModules::appendSketchUsersToFailureItemList(m_pADoc, &m_current.m_refs))
    dbgCrash(__LINE__, __FILE__, "appendSketchUsersToFailureItemList not found");
  for (FailureItem& alert : m_alerts)
    buildingModules::appendSketchUsersToFailureItemList(m_pADoc, &alert.m_refs);
  for (FailureItem& plainWarning : m_warnings)
    buildingModules::appendSketchUsersToFailureItemList(m_pADoc, &plainWarning.m_refs);

  if (!modal) {
    // The dialog takes copies of the items and the callbacks, and from now on holds the
    // transaction; the handled flag stays as it was.
    dialogs->showWarningDialog(m_pADoc, m_pFixCB.release(), m_pIgnoreCB.release(), &m_current,
                               m_alerts, m_warnings, static_cast<unsigned>(transactionNameId),
                               m_cancelCaptionId, m_fixCaptionId, warning, warningsOnly);
    return ErrSuccess;
  }

  if (handled) *handled = false;
  int answer = kAnswerCancelButton;
  // Without dialogs nobody answers: the dialog cancels.
  int endCode = kAnswerCancel;
  if (dialogs)
    endCode = dialogs->runWarningDialog(m_pADoc, &m_current, m_alerts, m_warnings,
                                        static_cast<unsigned>(transactionNameId), m_cancelCaptionId,
                                        m_fixCaptionId, warning, warningsOnly, &answer);
  if (answer == kAnswerCancel || answer == kAnswerCancelButton || endCode == kAnswerCancel ||
      endCode == kAnswerCancelButton)
    return ErrFailure;
  if (answer != kAnswerIgnore && answer != kAnswerFix) {
    // An answer the dialog does not give must not run the fix, which may delete elements.
    dbgWarn(__LINE__, __FILE__, "Unhandled return case", "the failure is cancelled");
    return ErrFailure;
  }
  return carryOutModalAnswer(answer, warning, transactionNameId, handled);
}

Err ADocumentFailure::carryOutModalAnswer(int answer, bool warning, int transactionNameId,
                                          bool* handled) {
  ADocument* doc = m_pADoc;
  int nameId = transactionNameId;
  Owner<FailureCB> callback;
  if (answer == kAnswerIgnore) {
    callback.reset(m_pIgnoreCB.release());
    // Nothing to run: the caller ends the transaction.
    if (!callback) return ErrSuccess;
  } else {
    // Only a dialog answers with the fix.
    nameId = DocumentDialogs::get()->fixTransactionName(m_fixCaptionId);
    callback = std::move(m_pFixCB);
    // The failed transaction was aborted: the fix runs in a new one.
    if (!warning) doc->beginUndoTransaction(nameId, ElementId(), false);
    if (warning && !callback) return ErrSuccess;
  }
  Err result = ErrSuccess;
  if (callback) {
    result = (*callback)(doc);
    if (result == ErrSuccess) {
      doc->clearDocFailureInfo();
      result = doc->regenerate();
    }
  }
  EoaType request = result == ErrSuccess ? EoaType::kEnd : EoaType::kAbort;
  if (result != ErrSuccess) {
    if (DocumentDialogs* dialogs = DocumentDialogs::get())
      dialogs->messageBox(msg::kCouldNotFix, MB_OK | MB_ICONEXCLAMATION);
    // The failures were answered: the abort must not show them again.
    clearDocFailureInfo();
  }
  doc->endOrAbortUndoTransaction(request, nameId);
  if (handled) *handled = true;
  return result == ErrSuccess ? ErrSuccess : ErrFailure;
}

Err ADocumentFailure::displayDocWarning() const {
  if (!m_current.isEmpty() || !m_alerts.isEmpty()) {
    dbgWarn(__LINE__, __FILE__, "Unexpected error");
    return ErrFailure;
  }
  // Without dialogs there is nobody to review them with.
  DocumentDialogs* dialogs = DocumentDialogs::get();
  if (!dialogs) return ErrFailure;
  dialogs->showWarningDialog(m_pADoc, nullptr, nullptr, &m_current, m_alerts, m_warnings,
                             kReviewWarningsCommand, -2, 0, true, true);
  return ErrSuccess;
}

// ---------------------------------------------------------------------------------------
// The trial scope

ADocUndoAndFailureSwapper::ADocUndoAndFailureSwapper(ADocument* doc)
    : m_pADoc(doc), m_pSavedUndoMgr(doc->m_pUndoMgr.release()),
      m_pSavedFailure(doc->m_pDocFailure.release()), m_savedFailureMode(doc->isInFailureMode()) {
  doc->m_pUndoMgr.reset(createUndoMgr(doc));
  doc->m_pDocFailure.reset(new ADocumentFailure(doc));
  doc->getUndoMgrForWrite()->enableUndo(false);
  // The trial is not the user's answer to an open warning dialog: its transaction opens
  // in the trial manager rather than being queued with the dialog.
  doc->setFailureMode(false);
  doc->beginUndoTransaction(-2, ElementId(), false);
  doc->getUndoMgrForWrite()->beginUndoInternalTransaction();
}

ADocUndoAndFailureSwapper::~ADocUndoAndFailureSwapper() {
  JournalMute mute(true);
  UndoMgrInterface* trial = m_pADoc->getUndoMgrForWrite();
  trial->endOrAbortUndoInternalTransaction(EoaType::kAbort);
  trial->disableUndo(false);
  m_pADoc->m_pUndoMgr.reset(m_pSavedUndoMgr);
  m_pADoc->m_pDocFailure.reset(m_pSavedFailure);
  m_pADoc->setFailureMode(m_savedFailureMode);
}

bool ADocUndoAndFailureSwapper::atErrorLevel(bool warning, bool plain) const {
  return m_pADoc->getDocFailure()->atErrorLevel(warning, plain);
}
