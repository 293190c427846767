/*
 * Connects the dialogs to the document, canvas, undo and journaling code, which reach them through
 * installed objects and function pointers. registerDialogsLayer installs these and must run before
 * that code asks for a dialog. A document's warning is then either shown modeless, with the answer
 * going to callbacks, or run modally, with the answer going to the caller. Later calls about
 * pending transactions look up the open warning dialog and act only if it belongs to the given
 * document.
 */
#include "dialogs/DialogsLayer.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/ADialogBar.h"
#include "dialogs/DialogShellExtensions.h"
#include "dialogs/DialogUndoHooks.h"
#include "dialogs/JournalControls.h"
#include "dialogs/MaterialPropDlg.h"
#include "dialogs/RecalcRaytraceDlg.h"
#include "dialogs/TimeDatePlaceDialog.h"
#include "dialogs/UndoListDlg.h"

#include "canvas/CanvasMessage.h"
#include "dialogs/StdMessage.h"
#include "dialogs/adocumentwarningdialog.h"
#include "frame/AnswerSource.h"
#include "model/DocumentDialogs.h"
#include "shell/journaling/MFCDialogCore.h"
#include "shell/view/CView.h"

namespace {

/// The open warning dialog when it is this document's.
adocumentwarningdialog* warningDialogOf(const ADocument* doc) {
  // Comparing documents keeps a call for one document from changing a dialog that is open for
  // another; the callers treat null as nothing to do.
  adocumentwarningdialog* dialog = getDocumentWarningDialog();
  return dialog && dialog->getADocument() == doc ? dialog : nullptr;
}

class WarningDialogs : public DocumentDialogs {
public:
  // Nobody would ever answer a modeless dialog without an answer source: it runs modally
  // then, and cancels at once.
  bool mustRunModally() const override {
    // A modal dialog that is already running also forces a modal warning, even when there is an
    // answer source.
    return MFCDialogCore::s_pModalTop != nullptr || getAnswerSource() == nullptr;
  }

  bool canAnswer() const override { return getAnswerSource() != nullptr; }

  void showWarningDialog(ADocument* doc, FailureCB* fixCB, FailureCB* ignoreCB,
                         const FailureItem* current, const Arr<FailureItem>& alerts,
                         const Arr<FailureItem>& warnings, unsigned transactionName,
                         int cancelCaptionId, int fixCaptionId, bool outsideTransaction,
                         bool ignoreAllowed) override {
    // Allocated on the heap because the modeless dialog must outlive this call. No pointer is kept
    // here; later calls find the dialog through getDocumentWarningDialog.
    auto* dialog = new adocumentwarningdialog(doc, fixCB, ignoreCB, current, alerts, warnings,
                                              transactionName, cancelCaptionId, fixCaptionId,
                                              outsideTransaction, ignoreAllowed, nullptr, nullptr);
    dialog->create(adocumentwarningdialog::kTemplateId, nullptr);
  }

  int runWarningDialog(ADocument* doc, const FailureItem* current, const Arr<FailureItem>& alerts,
                       const Arr<FailureItem>& warnings, unsigned transactionName,
                       int cancelCaptionId, int fixCaptionId, bool outsideTransaction,
                       bool ignoreAllowed, int* answer) override {
    // Lives on the stack, since doModal returns only when the dialog has ended. Both callbacks are
    // null because the caller gets the outcome through the answer pointer and the return value.
    adocumentwarningdialog dialog(doc, nullptr, nullptr, current, alerts, warnings, transactionName,
                                  cancelCaptionId, fixCaptionId, outsideTransaction, ignoreAllowed,
                                  answer, nullptr);
    return dialog.doModal();
  }

  int fixTransactionName(int fixCaptionId) const override {
    return adocumentwarningdialog::fixTransactionName(fixCaptionId);
  }

  void addPendingTransaction(const ADocument* doc, int nameId) override {
    if (adocumentwarningdialog* dialog = warningDialogOf(doc))
      dialog->addPendingTransaction(nameId);
  }

  void removePendingTransaction(const ADocument* doc) override {
    if (adocumentwarningdialog* dialog = warningDialogOf(doc)) dialog->removePendingTransaction(0);
  }

  void discardWarningDialogs(const ADocument* doc) override {
    discardDocumentWarningDialogs(doc);
    // The undo list of a document that goes closes with it.
    UndoListDlg::closeForDocument(doc);
  }

  // Takes whichever warning dialog is open, with no document to compare. False means none was open
  // and no restart was requested.
  bool restartDocCommandAfterAnswer() override {
    adocumentwarningdialog* dialog = getDocumentWarningDialog();
    if (!dialog) return false;
    dialog->requestRestartDocCommand();
    return true;
  }

  int messageBox(unsigned messageId, unsigned style) override {
    return stdMessageBox(messageId, style, 0);
  }
};

int canvasMessageBox(const CanvasMessage& message, unsigned style, unsigned helpId) {
  StdMessage request(message.m_messageId);
  // With one argument the request is built again to include it: a count of 1 passes m_arg1, a
  // count of 0 sends the message id alone.
  if (message.m_argCount == 1) request = StdMessage(message.m_messageId, message.m_arg1);
  return request.messageBox(style, helpId);
}

// The view locators' window: the active graphic view's journaling core.
MFCDialogCore* activeViewCore() {
  MFCView* view = getActiveMFCView();
  // Null when no graphic view is active, so users of the finder must allow for having no core.
  return view ? view->getDialogCore() : nullptr;
}

} // namespace

void registerDialogsLayer() {
  // Static because DocumentDialogs keeps using the object after this function returns.
  static WarningDialogs dialogs;
  DocumentDialogs::install(&dialogs);
  CanvasMessage::setMessageBox(&canvasMessageBox);
  registerDialogUndoHooks();
  registerRenderDialogs();
  registerControlEvents();
  setActiveViewCoreFinder(&activeViewCore);
  registerDialogBars();
  registerCommonDialogs();
  registerTimeDatePlaceDialog();
  registerMaterialPropDlg();
  registerDialogShellExtensions();
}
