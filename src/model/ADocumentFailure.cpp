#include "model/ADocumentFailure.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

namespace {
// "A generic error has occured.", for postings whose message comes out empty.
constexpr unsigned kGenericErrorMessage = 38675;
// The cursor view windows show while failures await an answer.
constexpr int kFailureCursor = 267;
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

  AString text = AString::format(AString::loadString(static_cast<int>(messageId)).c_str(),
                                 argument.c_str());
  if (text.isEmpty()) {
    dbgWarn(__LINE__, __FILE__,
            "No alert message passed into postError!  Please tell the poster of the error.");
    text = AString::loadString(static_cast<int>(kGenericErrorMessage));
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
    if (request->isEnd()) dbgWarn(__LINE__, __FILE__, "error was flagged: should abort transaction.");
    if (undoMgr) undoMgr->abortUndoTransaction();
    handleDocFailure(false, false, transactionNameId, nullptr);
    return true;
  }
  if (m_alerts.isEmpty() && m_warnings.isEmpty()) return false;
  bool warningsOnly = !request->isAbort() && atErrorLevel(true, true);
  bool handled = true;
  if (handleDocFailure(true, warningsOnly, transactionNameId, &handled) == ErrFailure) {
    *request = EoaType(2);
    if (undoMgr) undoMgr->abortUndoTransaction();
    return true;
  }
  return handled;
}

Err ADocumentFailure::handleDocFailure(bool, bool, int, bool* handled) {
  // The building module may add references derived from sketch-based elements.
  if (!buildingModules::appendSketchUsersToFailureItemList(m_pADoc, &m_current.m_refs))
    dbgCrash(__LINE__, __FILE__, "appendSketchUsersToFailureItemList not found");
  for (FailureItem& alert : m_alerts)
    buildingModules::appendSketchUsersToFailureItemList(m_pADoc, &alert.m_refs);
  for (FailureItem& plainWarning : m_warnings)
    buildingModules::appendSketchUsersToFailureItemList(m_pADoc, &plainWarning.m_refs);
  // The document warning dialog takes its answer from the answer source of dialogs, and
  // there is none yet: it answers as a user who cancels, and the transaction is aborted.
  if (handled) *handled = false;
  return ErrFailure;
}

Err ADocumentFailure::displayDocWarning() const {
  if (!m_current.isEmpty() || !m_alerts.isEmpty()) {
    dbgWarn(__LINE__, __FILE__, "Unexpected error");
    return ErrFailure;
  }
  return ErrSuccess;
}
