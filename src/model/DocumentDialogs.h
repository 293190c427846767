/// \file DocumentDialogs.h
/// The dialogs the document model shows: the document warning dialog, which answers the
/// failures of a transaction, and message boxes.
#pragma once

#include "frame/FrameMessages.h"
#include "tarnel/Arr.h"

class ADocument;
class FailureCB;
class FailureItem;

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
  /// While a warning dialog is open, asks it to restart the document command once the user
  /// has answered it, and answers true; false (the default) when none is open.
  virtual bool restartDocCommandAfterAnswer() { return false; }
  /// Whether anybody can answer a dialog now (a person or a scripted answer source).
  virtual bool canAnswer() const = 0;
  /// A message box with the text of the string `messageId`; its answer.
  virtual int messageBox(unsigned messageId, unsigned style) = 0;
};
