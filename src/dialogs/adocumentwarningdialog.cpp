// The document warning dialog. It copies the failures it is given into its own message
// list, owns the callbacks, and, used modelessly, holds the document's transaction until
// it is answered: the answer runs the callback, ends or aborts the transaction, and begins
// again what was begun meanwhile.

#include "dialogs/adocumentwarningdialog.h"

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "canvas/Selection.h"
#include "dialogs/StdMessage.h"
#include "frame/SystemServices.h"
#include "model/ADocument.h"
#include "model/DocumentExchange.h"
#include "model/Element.h"
#include "model/FailureCallback.h"
#include "model/MessageIds.h"
#include "regen/GeomRef.h"
#include "shell/application/ShellCommands.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

namespace {

// String table.
constexpr int kAlertWord = 10469;        // "Alert"
constexpr int kWarningWord = 10470;      // "Warning"
constexpr int kCounterFormat = 38674;    // "%d of %d"
constexpr int kIgnoreCaption = 38694;    // "Ignore"
constexpr int kApplicationTitle = 57344; // "Zolmo"
constexpr int kBold = 700;
// Help contexts of the messages lie above this base.
constexpr unsigned kMessageHelpBase = 0x60000;
// The restart action that starts the running editor's command again.
constexpr int kRestartSameCommand = -3;

// Set by the constructor, for modal and modeless use alike. It does not own the dialog.
adocumentwarningdialog* s_pOpenDialog = nullptr;

AString prefixed(int wordId, const AString& text) {
  return AString::format(L"%s: %s", AString::loadString(wordId).c_str(), text.c_str());
}

} // namespace

// --- the single open dialog ----------------------------------------------------------------------

adocumentwarningdialog* getDocumentWarningDialog() { return s_pOpenDialog; }

void setDocumentWarningDialog(adocumentwarningdialog* dialog) {
  // Clearing with null and registering the same dialog twice give no warning. A replaced dialog is
  // not closed or deleted; it merely stops being the one getDocumentWarningDialog() returns.
  if (dialog && s_pOpenDialog && s_pOpenDialog != dialog)
    dbgWarn(__LINE__, __FILE__, "Warning Dialog already created!");
  s_pOpenDialog = dialog;
}

void cancelDocumentWarningDialog(ADocument* doc) {
  // Goes through onCancel(), so modal use reports 2 to its caller, while modeless use aborts the
  // transaction if the dialog holds one.
  if (s_pOpenDialog && s_pOpenDialog->getADocument() == doc) s_pOpenDialog->onCancel();
}

void discardDocumentWarningDialogs(const ADocument* doc) {
  // The matches are collected first, so that no dialog is deleted while the list from
  // dialogBoxes() is still being walked.
  Arr<adocumentwarningdialog*> mine;
  for (ADialog* d : ADialog::dialogBoxes())
    if (auto* w = dynamic_cast<adocumentwarningdialog*>(d); w && w->getADocument() == doc)
      mine.append(w);
  for (adocumentwarningdialog* w : mine) {
    // Cleared here because a dialog in modal use is not deleted below, so its destructor cannot do
    // it yet.
    if (s_pOpenDialog == w) s_pOpenDialog = nullptr;
    if (!w->isModalUse()) delete w;
  }
}

// --- construction ------------------------------------------------------------------------------

int adocumentwarningdialog::fixTransactionName(int cleanUpLabel) {
  return cleanUpLabel > 0 ? cleanUpLabel : msg::kCleanUp;
}

adocumentwarningdialog::adocumentwarningdialog(ADocument* doc, FailureCB* errorCB,
                                               FailureCB* warningCB, const FailureItem* current,
                                               const Arr<FailureItem>& errors,
                                               const Arr<FailureItem>& warnings,
                                               unsigned ignoreTransactionName, int cancelLabel,
                                               int cleanUpLabel, bool outsideTransaction,
                                               bool ignoreAllowed, int* result, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pADoc(doc), m_pErrorCB(errorCB), m_pWarningCB(warningCB),
      m_cleanUpLabel(cleanUpLabel), m_cancelLabel(cancelLabel),
      m_ignoreTransactionName(ignoreTransactionName), m_ignoreAllowed(ignoreAllowed),
      m_outsideTransaction(outsideTransaction), m_modalUse(result != nullptr), m_pResult(result) {
  // A current error is shown alone, without a prefix, and the other two lists are ignored.
  // Otherwise the alerts come before the warnings: two errors and one warning take positions 0, 1
  // and 2.
  if (!current || current->isEmpty()) {
    for (const FailureItem& e : errors)
      m_messages.append(FailureItem(e.m_messageId, prefixed(kAlertWord, e.m_text), e.m_refs));
    for (const FailureItem& w : warnings)
      m_messages.append(FailureItem(w.m_messageId, prefixed(kWarningWord, w.m_text), w.m_refs));
  } else {
    m_messages.append(*current);
  }
  // The failed transaction was aborted: the fix runs in one of the dialog's own.
  if (!m_outsideTransaction && !m_modalUse && m_pADoc) {
    // Begun under the name that answerWith() later passes when it ends the fix, so both must go
    // through fixTransactionName().
    m_pADoc->beginUndoTransaction(fixTransactionName(m_cleanUpLabel), ElementId(), false);
    // Makes holdsTransaction() true even when Cancel is hidden and no fix is offered, so that
    // Escape still aborts what was begun here.
    m_beganTransaction = true;
  }
  setDocumentWarningDialog(this);
}

adocumentwarningdialog::~adocumentwarningdialog() {
  // Compared first, because a newer dialog may have taken over the registration and must keep it.
  if (s_pOpenDialog == this) s_pOpenDialog = nullptr;
}

bool adocumentwarningdialog::OnInitDialog() {
  ADialog::OnInitDialog();
  // Failure mode lasts until onIgnore(), onCleanUp() or onCancel() switches it off.
  if (m_pADoc) m_pADoc->setFailureMode(true);

  // A label of 1 or more is a string id, and 0 hides the button. A negative label changes nothing,
  // so the button stays as the template made it.
  if (m_cleanUpLabel >= 1) {
    setControlText(kCleanUpButton, AString::loadString(m_cleanUpLabel));
    showControl(kCleanUpButton, true);
    enableControl(kCleanUpButton, true);
  } else if (m_cleanUpLabel == 0) {
    showControl(kCleanUpButton, false);
    enableControl(kCleanUpButton, false);
  }
  // The ranges differ from the clean-up label: here 0 and -1 leave the button as the template made
  // it, and only -2 or less hides it.
  if (m_cancelLabel >= 1) {
    setControlText(kCancelButton, AString::loadString(m_cancelLabel));
  } else if (m_cancelLabel <= -2) {
    showControl(kCancelButton, false);
    enableControl(kCancelButton, false);
  }
  enableControl(kNextButton, m_messages.size() > 1);
  enableControl(kPreviousButton, false);
  if (!m_ignoreAllowed) {
    showControl(kIgnoreButton, false);
    enableControl(kIgnoreButton, false);
    // Cancel takes Ignore's place: its left and top edges and height, its own right edge.
    if (CWnd* cancel = getControl(kCancelButton)) {
      // Ignore has just been hidden and disabled, so the focus goes to a button the user can still
      // press.
      cancel->SetFocus();
      const CRect ignore = getControl(kIgnoreButton)->GetWindowRect();
      CRect moved = cancel->GetWindowRect();
      // The right edge is not touched, so the button grows: with Ignore at 100 to 180 and Cancel
      // at 190 to 270, Cancel ends up at 100 to 270.
      moved.left = ignore.left;
      moved.top = ignore.top;
      moved.bottom = ignore.top + ignore.Height();
      cancel->MoveWindow(moved);
    }
  }
  SetWindowText(AString::loadString(kApplicationTitle));
  if (CWnd* counter = getControl(kCounter)) counter->setFontWeight(kBold);
  showCurrentMessage();
  // With neither Cancel nor a fix, Ignore is the only answer and reads as an OK. This must follow
  // showCurrentMessage(), which writes the "Ignore" caption when there is a single message.
  if (m_cancelLabel <= -2 && m_cleanUpLabel < 1)
    setControlText(kIgnoreButton, AString::loadString(msg::kOk));
  if (m_messages.size() <= 1) {
    showControl(kNextButton, false);
    showControl(kPreviousButton, false);
    showControl(kCounter, false);
  }
  return true;
}

void adocumentwarningdialog::highlightCurrentMessage() {
  // An empty list has no entry at m_position, so it must be ruled out before the list is indexed.
  if (!m_pADoc || m_messages.isEmpty()) return;
  const FailureItem& message = m_messages[m_position];
  Arr<CanvasBase*> canvases;
  m_pADoc->getCanvases(canvases);
  for (CanvasBase* base : canvases) {
    auto* canvas = dynamic_cast<Canvas*>(base);
    if (!canvas) continue;
    // Each graphic canvas gets a selection of its own, because the elements are added together
    // with the view that canvas shows.
    auto* selection = new Selection;
    const ElementId view = canvas->getDBViewId();
    for (const GeomRef& ref : message.m_refs) {
      Element* element = m_pADoc->getElement(ref.getElementId());
      // A reference to an element deleted since highlights nothing.
      if (!element) continue;
      Owner<Pick> pick;
      // The exact piece of geometry is highlighted when the reference converts to a pick;
      // otherwise the whole element is.
      if (element->convertGeomRefToPick(ref, &pick) == ErrSuccess && pick)
        selection->addSelected(pick.release(), view);
      else
        selection->addSelected(ref.getElementId(), view);
    }
    canvas->setAlarmHiliting(selection);
  }
  m_pADoc->updateAllViews(nullptr, 0, nullptr);
}

void adocumentwarningdialog::dropHighlights() {
  if (!m_pADoc) return;
  Arr<CanvasBase*> canvases;
  m_pADoc->getCanvases(canvases);
  // Null takes the place of the selection that highlightCurrentMessage() set.
  for (CanvasBase* base : canvases)
    if (auto* canvas = dynamic_cast<Canvas*>(base)) canvas->setAlarmHiliting(nullptr);
  m_pADoc->updateAllViews(nullptr, 0, nullptr);
}

void adocumentwarningdialog::showCurrentMessage() {
  int count = m_messages.size();
  highlightCurrentMessage();
  setControlText(kMessageText, count > 0 ? m_messages[m_position].m_text : AString());
  // Only a single message has Ignore enabled and captioned here; with several, the button keeps
  // the state it already has.
  if (count == 1 && m_ignoreAllowed) {
    enableControl(kIgnoreButton, true);
    setControlText(kIgnoreButton, AString::loadString(kIgnoreCaption));
  }
  enableControl(kNextButton, m_position < count - 1);
  enableControl(kPreviousButton, m_position > 0);
  // Positions count from 0 and the counter from 1: position 0 of three messages reads "1 of 3",
  // and an empty list reads "0 of 0".
  setControlText(kCounter, AString::format(AString::loadString(kCounterFormat).c_str(),
                                           count > 0 ? m_position + 1 : 0, count));
}

DialogQuestion adocumentwarningdialog::getQuestion() const {
  DialogQuestion q = ADialog::getQuestion();
  // Read from the control, so the question carries the message now on screen.
  q.text = getControlText(kMessageText);
  return q;
}

// --- the answers -------------------------------------------------------------------------------

void adocumentwarningdialog::onCommand(int id) {
  // Ids without a case are dropped and do not reach the base class.
  switch (id) {
  case kIgnoreButton: onIgnore(); break;
  case kEscape:
  case kCancelButton: onCancel(); break;
  case kCleanUpButton: onCleanUp(); break;
  case kNextButton: onNext(); break;
  case kPreviousButton: onPrevious(); break;
  case kMoreInfoButton: onMoreInfo(); break;
  default: break;
  }
}

void adocumentwarningdialog::onNext() {
  int count = m_messages.size();
  if (count == 0) return;
  // Wraps from the last message to the first, although showCurrentMessage() disables the Next
  // button at the last one.
  m_position = (m_position + 1) % count;
  showCurrentMessage();
}

void adocumentwarningdialog::onPrevious() {
  int count = m_messages.size();
  if (count == 0) return;
  // Adding count keeps the left side from going negative: from position 0 of 3 it gives 2, whereas
  // -1 % 3 is -1 in C++ and would index outside the list.
  m_position = (m_position + count - 1) % count;
  showCurrentMessage();
}

// The help of a message: its context in the main window's help.
void adocumentwarningdialog::onMoreInfo() {
  if (m_messages.isEmpty()) return;
  // Message 100 (0x64), for example, has the help context 0x60064.
  const unsigned context =
      static_cast<unsigned>(m_messages[m_position].m_messageId) + kMessageHelpBase;
  recordSystemCall(AString::format(L"WinHelp HELP_CONTEXT %u", context));
}

void adocumentwarningdialog::onIgnore() {
  // Failure mode ends before the callback and the regeneration in answerWith() run.
  if (m_pADoc) m_pADoc->setFailureMode(false);
  if (m_modalUse) {
    *m_pResult = 1;
    closeDialog();
    return;
  }
  // Ownership passes to answerWith(), which destroys the callback before it closes the dialog. The
  // false means that this is no fix, so the transaction is finished only if the dialog holds one.
  answerWith(std::move(m_pWarningCB), false);
}

void adocumentwarningdialog::onCleanUp() {
  if (m_pADoc) m_pADoc->setFailureMode(false);
  if (m_modalUse) {
    *m_pResult = 4;
    closeDialog();
    return;
  }
  answerWith(std::move(m_pErrorCB), true);
}

void adocumentwarningdialog::onCancel() {
  // Cancel runs neither callback.
  if (m_pADoc) m_pADoc->setFailureMode(false);
  if (m_modalUse) {
    *m_pResult = 2;
    closeDialog();
    return;
  }
  // Only a dialog that holds a transaction aborts it and starts the command again (also one
  // whose Cancel is hidden, answered by Escape or by an answer it does not offer); the
  // review of warnings holds none, and Escape there just closes it.
  if (holdsTransaction()) {
    // The abort comes first, so that the command does not start again inside the failed
    // transaction.
    finishTransaction(EoaType::kAbort, -1);
    // The running command starts again, as if the user had not tried it.
    if (MFCDoc* shell = MFCDoc::ofDocument(m_pADoc)) shell->endEditing(kRestartSameCommand);
  } else if (s_pOpenDialog == this) {
    // finishTransaction() would have cleared the registration; without it, that is done here.
    s_pOpenDialog = nullptr;
  }
  closeDialog();
}

// Without a callback the answer counts as a success. With one, its result decides, followed by
// that of the regeneration: success ends the transaction and an error aborts it. A callback that
// wants the abort beforehand runs after finishTransaction(), which is then not called a second
// time.
void adocumentwarningdialog::answerWith(Owner<FailureCB> callback, bool cleanUp) {
  bool aborted = false;
  Err result = ErrSuccess;
  if (callback) {
    if (callback->needAbortBeforeCall()) {
      finishTransaction(EoaType::kAbort, -1);
      aborted = true;
    }
    // A dialog given a callback needs a document, which is used as soon as the callback succeeds.
    ADocument* doc = m_pADoc;
    result = (*callback)(doc);
    if (result == ErrSuccess) {
      // The old failures are cleared before the regeneration, so that it starts without them.
      doc->clearDocFailureInfo();
      result = doc->regenerate();
    }
  }
  if (!aborted) {
    EoaType answer = result == ErrSuccess ? EoaType::kEnd : EoaType::kAbort;
    if (result != ErrSuccess) stdMessageBox(msg::kCouldNotFix, MB_OK | MB_ICONEXCLAMATION, 0);
    // A fix the constructor began a transaction for ends under that same name; one opened with
    // m_outsideTransaction ends under the Ignore name. Neither case asks holdsTransaction().
    if (cleanUp)
      finishTransaction(answer, m_outsideTransaction ? static_cast<int>(m_ignoreTransactionName)
                                                     : fixTransactionName(m_cleanUpLabel));
    else if (holdsTransaction())
      finishTransaction(answer, static_cast<int>(m_ignoreTransactionName));
    else if (s_pOpenDialog == this)
      s_pOpenDialog = nullptr;
  }
  callback.reset();
  // The document command asked to start again while the dialog was open does so now, also
  // when no transaction was finished.
  if (m_restartRequested) {
    // finishTransaction() clears the flag when it restarts the command itself. The flag is still
    // set here only if that method was not called or returned early, as it does in a merge.
    m_restartRequested = false;
    if (int command = getDocEditMgr()->getRestartCommand())
      postCommand(static_cast<unsigned>(command));
  }
  // Comes last, since closing a modeless dialog can delete it.
  closeDialog();
}

void adocumentwarningdialog::finishTransaction(EoaType answer, int nameId) {
  // Unregistered before anything else, so that getDocumentWarningDialog() no longer returns this
  // dialog while the transaction is finished and the queued ones begin.
  if (s_pOpenDialog == this) s_pOpenDialog = nullptr;
  if (!m_pADoc) return;
  m_pADoc->endOrAbortUndoTransaction(answer, nameId);
  // A merge continues from the answer and begins nothing again.
  if (m_pADoc->isInMerge()) {
    if (DocumentExchange* exchange = m_pADoc->getDocumentExchange())
      exchange->continueMerge(answer == EoaType::kEnd);
    return;
  }
  // Moved to a local list, so that a transaction queued during the loop below cannot change the
  // list being walked.
  Arr<int> pending = std::move(m_pendingTransactions);
  m_pendingTransactions.clear();
  // -2 names the transaction of the command the editor stack restarts.
  const int restartName = getDocEditMgr() ? getDocEditMgr()->getRestartCommand() : 0;
  // Begun in the order they were queued: 5 and -2, with a restart command of 7, begin 5 and then
  // 7.
  for (int name : pending)
    m_pADoc->beginUndoTransaction(name == -2 ? restartName : name, ElementId(), false);
  if (m_restartRequested) {
    // Cleared before the restart, so that answerWith() does not start the command a second time.
    m_restartRequested = false;
    EditMgr::restartDocCommand();
  }
}

void adocumentwarningdialog::closeDialog() {
  // The highlights go while the dialog still exists. In modeless use no member may be touched once
  // this method returns, because closing the window leads to PostNcDestroy().
  dropHighlights();
  if (m_modalUse)
    EndDialog(IDOK);
  else
    closeWindow();
}

void adocumentwarningdialog::PostNcDestroy() {
  // This is the last call a window gets, so a modeless dialog can delete itself here. A modal one
  // is still in use by the code that ran it.
  if (!m_modalUse) delete this;
}

// --- the pending transactions ------------------------------------------------------------------

void adocumentwarningdialog::addPendingTransaction(int nameId) {
  // Only the name is kept; finishTransaction() begins the transaction.
  m_pendingTransactions.append(nameId);
}

void adocumentwarningdialog::removePendingTransaction(int) {
  if (!m_pendingTransactions.isEmpty())
    m_pendingTransactions.removeAt(m_pendingTransactions.size() - 1);
}
