/// \file adocumentwarningdialog.h
/// The document warning dialog (template 233): shows the failures of a transaction one at a
/// time and ends them with Ignore, Cancel or the fix; modeless, it holds the transaction.
#pragma once

#include "dialogs/ADialog.h"
#include "model/ADocumentFailure.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

class ADocument;
class EoaType;
class FailureCB;

/// Modal use (a result pointer given) only reports the button: 1 Ignore, 2 Cancel, 4 the
/// fix; the caller acts on it and no transaction is touched. Modeless use keeps the
/// document in failure mode while it is open: the transaction stays open, transactions
/// begun meanwhile are queued, and the answer ends or aborts the transaction itself, begins
/// the queued ones again and deletes the dialog. At most one is registered at a time.
class adocumentwarningdialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 233;
  // The template's controls.
  enum : int {
    kIgnoreButton = 1,
    kEscape = 2,
    kCancelButton = 3,
    kCleanUpButton = 4,
    kMessageText = 1148,
    kCounter = 1437,
    kNextButton = 1435,
    kPreviousButton = 1436,
    kMoreInfoButton = 1333,
  };

  /// Takes ownership of both callbacks. `current` is the error (its message id -1, or a
  /// null pointer, when there is none); `errors` are the alerts and `warnings` the plain
  /// warnings, shown when there is no error. Without a result pointer and outside no
  /// transaction of its own, the dialog begins the transaction in which the fix runs.
  adocumentwarningdialog(ADocument* doc, FailureCB* errorCB, FailureCB* warningCB,
                         const FailureItem* current, const Arr<FailureItem>& errors,
                         const Arr<FailureItem>& warnings, unsigned ignoreTransactionName,
                         int cancelLabel, int cleanUpLabel, bool outsideTransaction,
                         bool ignoreAllowed, int* result, CWnd* parent);
  ~adocumentwarningdialog() override;

  virtual void onCancel();
  virtual void onIgnore();
  virtual void onCleanUp();
  virtual void onNext();
  virtual void onPrevious();
  virtual void onMoreInfo();

  /// The message map: 2 and 3 cancel, 1 ignores, 4 cleans up, 1435 and 1436 step.
  void onCommand(int id) override;
  DialogQuestion getQuestion() const override;

  /// A transaction begun while the dialog is open; it is begun again after the answer.
  void addPendingTransaction(int nameId);
  /// Drops the last queued transaction, if any (the argument is not used).
  void removePendingTransaction(int unused = 0);
  /// The document command is to be restarted once the user has answered.
  void requestRestartDocCommand() { m_restartRequested = true; }

  ADocument* getADocument() const { return m_pADoc; }
  const Arr<FailureItem>& getMessages() const { return m_messages; }
  int getPosition() const { return m_position; }
  const Arr<int>& getPendingTransactions() const { return m_pendingTransactions; }
  bool isModalUse() const { return m_modalUse; }
  bool isRestartRequested() const { return m_restartRequested; }
  const FailureCB* getErrorCB() const { return m_pErrorCB.get(); }
  const FailureCB* getWarningCB() const { return m_pWarningCB.get(); }

  /// The name of the transaction in which a fix runs: the clean-up label when it names a
  /// string, else the default "Clean Up" (a label of -2 would otherwise stand for the
  /// restarted command).
  static int fixTransactionName(int cleanUpLabel);

protected:
  bool OnInitDialog() override;
  /// A modeless dialog deletes itself when its window has gone.
  void PostNcDestroy() override;

private:
  void showCurrentMessage();
  /// Every graphic canvas of the document highlights what the current message refers to.
  void highlightCurrentMessage();
  void dropHighlights();
  /// Whether the answer finishes the transaction the dialog holds: the one it began itself,
  /// or, Cancel shown or a fix offered, the one it was opened in. The review of warnings,
  /// outside any transaction of its own, finishes none.
  bool holdsTransaction() const {
    return m_beganTransaction || m_cancelLabel > -2 || m_cleanUpLabel >= 1;
  }
  /// Runs the callback of an accepting answer and finishes the transaction (modeless).
  void answerWith(Owner<FailureCB> callback, bool cleanUp);
  void finishTransaction(EoaType answer, int nameId);
  void closeDialog();

  ADocument* m_pADoc;
  Arr<FailureItem> m_messages;
  Owner<FailureCB> m_pErrorCB;
  Owner<FailureCB> m_pWarningCB;
  int m_position = 0;
  int m_cleanUpLabel;
  int m_cancelLabel;
  unsigned m_ignoreTransactionName;
  bool m_ignoreAllowed;
  bool m_outsideTransaction;
  /// The constructor began the transaction in which the fix runs: every answer ends it.
  bool m_beganTransaction = false;
  Arr<int> m_pendingTransactions;
  bool m_restartRequested = false;
  bool m_modalUse;
  int* m_pResult;
};

/// The open (registered) dialog, or null.
adocumentwarningdialog* getDocumentWarningDialog();
/// Registers the open dialog (null clears); one already registered gives the developer
/// warning "Warning Dialog already created!" and is replaced.
void setDocumentWarningDialog(adocumentwarningdialog* dialog);
/// When the open dialog belongs to `doc`, cancels it (its frame is closing).
void cancelDocumentWarningDialog(ADocument* doc);
/// The document stops (it is destroyed, or the program terminates): every modeless warning
/// dialog of it is deleted without finishing anything; the document itself is not touched
/// (it may be going), so leaving failure mode is the caller's. A dialog in modal use is
/// only unregistered (its caller owns it).
void discardDocumentWarningDialogs(const ADocument* doc);
