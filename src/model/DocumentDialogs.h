/// \file DocumentDialogs.h
/// The dialogs the document model shows: the document warning dialog, which answers the
/// failures of a transaction, and message boxes.
#pragma once

#include "tarnel/Arr.h"

class ADocument;
class FailureCB;
class FailureItem;

/// The framework's message-box styles used by the program (the low four bits pick the
/// buttons).
enum MessageBoxStyle : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_CANCELTRYCONTINUE = 0x6,
  MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_TASKMODAL = 0x2000,
};

/// Registered once at start-up by the dialogs; with none registered, every dialog cancels
/// at once and no message box shows.
class DocumentDialogs {
public:
  /// The dialogs in use (null: none).
  static DocumentDialogs* get();
  static void install(DocumentDialogs* dialogs);

  virtual ~DocumentDialogs();

  /// Whether a warning dialog shown now must be modal: another modal dialog is up, or
  /// nobody could answer a modeless one.
  virtual bool mustRunModally() const = 0;
  /// Shows the modeless warning dialog, which takes the callbacks and from then on holds
  /// the transaction.
  virtual void showWarningDialog(ADocument* doc, FailureCB* fixCB, FailureCB* ignoreCB,
                                 const FailureItem* current, const Arr<FailureItem>& alerts,
                                 const Arr<FailureItem>& warnings, unsigned transactionName,
                                 int cancelCaptionId, int fixCaptionId, bool outsideTransaction,
                                 bool ignoreAllowed) = 0;
  /// Runs the warning dialog modally; `answer` gets the button, the result is its end code.
  virtual int runWarningDialog(ADocument* doc, const FailureItem* current,
                               const Arr<FailureItem>& alerts, const Arr<FailureItem>& warnings,
                               unsigned transactionName, int cancelCaptionId, int fixCaptionId,
                               bool outsideTransaction, bool ignoreAllowed, int* answer) = 0;
  /// The name of the transaction in which a fix runs.
  virtual int fixTransactionName(int fixCaptionId) const = 0;
  /// The open warning dialog of `doc` queues a transaction begun meanwhile, or drops one.
  virtual void addPendingTransaction(const ADocument* doc, int nameId) = 0;
  virtual void removePendingTransaction(const ADocument* doc) = 0;
  /// Deletes every modeless warning dialog of `doc` without finishing anything.
  virtual void discardWarningDialogs(const ADocument* doc) = 0;
  /// Whether anybody can answer a dialog now (a person or a scripted answer source).
  virtual bool canAnswer() const = 0;
  /// A message box with the text of the string `messageId`; its answer.
  virtual int messageBox(unsigned messageId, unsigned style) = 0;
};
