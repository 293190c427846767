// The document's side of transactions. Opening one clears what was posted before (unless
// it joins the transaction in progress) and hands it to the undo manager; closing one
// deletes the moribund elements with what depends on them and regenerates, lets the failure
// record handle what was posted (which may show the warning dialog, change the request or
// close the transaction itself), then ends, joins or aborts it, and always leaves the view
// batcher and the failure record empty. While the warning dialog holds the document in
// failure mode, opening and closing only queue and unqueue names with the dialog.

#include "model/ADocument.h"

#include "model/ADocumentFailure.h"
#include "model/DocumentDialogs.h"
#include "model/DocumentViews.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/ShellDocument.h"
#include "regen/GeomRef.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

namespace {

// The name id that stands for the command the document's editor stack restarts.
constexpr int kRestartedCommandName = -2;

/// The name a transaction named -2 gets: the command that the shell document restarts (the
/// running document tool's, or the document's own pending restart) when it names a command;
/// otherwise the transaction goes unnamed (-1).
int restartCommandNameId(const ADocument* doc) {
  ShellDocument* shell = doc->getShellDocument();
  int command = shell ? shell->getRestartCommand() : -1;
  return command > 0 ? command : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Transactions

void ADocument::beginUndoTransaction(int nameId, ElementId id, bool append) {
  beginUndoTransactionFor(nameId, id, append);
}

void ADocument::beginUndoTransaction(const qel::Set<ElementId>& ids, int nameId, bool append) {
  beginUndoTransactionFor(nameId, ids, append);
}

void ADocument::beginUndoTransaction(const Arr<ElementId>& ids, int nameId, bool append) {
  beginUndoTransactionFor(nameId, ids, append);
}

template <class Ids>
void ADocument::beginUndoTransactionFor(int nameId, const Ids& ids, bool append) {
  if (m_failureMode) {
    // The failure dialog owns the document: it begins the transaction again once answered.
    m_pUndoMgr->addToUserChangeableElements(ids);
    if (DocumentDialogs* dialogs = DocumentDialogs::get())
      dialogs->addPendingTransaction(this, nameId);
    return;
  }
  if (nameId == kRestartedCommandName) nameId = restartCommandNameId(this);
  if (!append) clearDocFailureInfo();
  m_pUndoMgr->beginUndoTransaction(nameId, ids, append);
}

int ADocument::endOrAbortUndoTransaction(EoaType request, int nameId) {
  if (m_failureMode) {
    if (DocumentDialogs* dialogs = DocumentDialogs::get()) dialogs->removePendingTransaction(this);
    return -1;
  }
  const EoaType entry = request;
  if (request.isEnd() && nameId == kRestartedCommandName) nameId = restartCommandNameId(this);

  int moribundCount = 0;
  if (!m_pUndoMgr->isTransactionClean() && !request.isAbort()) {
    // In ascending id order, as a walk over the table would find them.
    Arr<ElementId> moribund = m_elemTable->takeMoribund();
    moribundCount = moribund.size();
    if (moribundCount > 0) {
      deleteElementsAndChildren(moribund);
      if (regenerate() != ErrSuccess) {
        dbgWarn(__LINE__, __FILE__, "deleting moribund elements got a bad regenerate!");
        request = EoaType::kAbort;
      }
    }
  }

  bool closed = m_pDocFailure->handleAllFailures(&request, m_pUndoMgr.get(), nameId);
  int result = (request == entry ? 0 : 1) + (moribundCount > 0 ? 4 : 0);
  if (!closed) {
    // Any request but end and abort joins the changes to the previous undo step.
    if (!request.isAbort())
      m_pUndoMgr->endUndoTransaction(nameId, !request.isEnd());
    else
      m_pUndoMgr->abortUndoTransaction();
  }
  if (m_pViews) m_pViews->clearChangedElements();
  clearDocFailureInfo();
  return result;
}

void ADocument::registerElementForUserChange(ElementId id) {
  m_pUndoMgr->addToUserChangeableElements(id);
}
void ADocument::registerElementsForUserChange(const qel::Set<ElementId>& ids) {
  m_pUndoMgr->addToUserChangeableElements(ids);
}
void ADocument::registerElementsForUserChange(const Arr<ElementId>& ids) {
  m_pUndoMgr->addToUserChangeableElements(ids);
}
void ADocument::hackRegisterElementForUserChange(ElementId id) { registerElementForUserChange(id); }
void ADocument::hackRegisterElementsForUserChange(const qel::Set<ElementId>& ids) {
  registerElementsForUserChange(ids);
}
void ADocument::hackRegisterElementsForUserChange(const Arr<ElementId>& ids) {
  registerElementsForUserChange(ids);
}

// ---------------------------------------------------------------------------------------
// Failures

Err ADocument::postError(bool warning, bool plain, unsigned messageId, const Arr<GeomRef>& refs,
                         unsigned fixCaptionId, FailureCB* fixCB, WarningCB* ignoreCB,
                         unsigned cancelCaptionId) const {
  return m_pDocFailure->postError(warning, plain, messageId, AString(), refs, fixCaptionId, fixCB,
                                  ignoreCB, cancelCaptionId);
}

Err ADocument::postError(bool warning, bool plain, unsigned messageId,
                         const qel::Set<ElementId>& ids, unsigned fixCaptionId, FailureCB* fixCB,
                         WarningCB* ignoreCB, unsigned cancelCaptionId) const {
  return postError(warning, plain, messageId, AString(), ids, fixCaptionId, fixCB, ignoreCB,
                   cancelCaptionId);
}

Err ADocument::postError(bool warning, bool plain, unsigned messageId, const AString& argument,
                         const qel::Set<ElementId>& ids, unsigned fixCaptionId, FailureCB* fixCB,
                         WarningCB* ignoreCB, unsigned cancelCaptionId) const {
  // Each element as a whole, in ascending id order.
  Arr<GeomRef> refs;
  for (ElementId id : ids) refs.append(GeomRef(id, -1, false, GeomRef::NoPoint));
  return m_pDocFailure->postError(warning, plain, messageId, argument, refs, fixCaptionId, fixCB,
                                  ignoreCB, cancelCaptionId);
}

int ADocument::getDocFailureCursor() const { return m_pDocFailure->getCursor(); }
void ADocument::clearDocFailureInfo() { m_pDocFailure->clearDocFailureInfo(); }
void ADocument::assertOnlyWarnings() const { m_pDocFailure->assertOnlyWarnings(); }
