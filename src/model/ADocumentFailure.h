/// \file ADocumentFailure.h
/// The failures and warnings posted to a document during a transaction, and their handling
/// when the transaction ends: an error aborts it, alerts and warnings wait for the user.
#pragma once

#include "model/FailureCallback.h"
#include "regen/GeomRef.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"

#include <cstdint>

class ADocument;
class EoaType;
class UndoMgrInterface;

/// One posted failure: its message, the text as formatted when posted, and the geometry
/// concerned (an element as a whole is {id, -1, not in a symbol, no end point}).
class FailureItem {
public:
  /// An empty item (message id -1).
  FailureItem() = default;
  FailureItem(unsigned messageId, const AString& text, const Arr<GeomRef>& refs)
      : m_messageId(messageId), m_text(text), m_refs(refs) {}

  bool isEmpty() const { return m_messageId == kNoMessage; }
  /// Same message, same text, and the same references in the same order.
  bool isDuplicateOf(const FailureItem& other) const;

  static constexpr uint32_t kNoMessage = 0xffffffffu;
  uint32_t m_messageId = kNoMessage;
  AString m_text;
  Arr<GeomRef> m_refs;
};

/// Owned by its document; empty between transactions. Failures come in three levels: an
/// error (the single current failure), alerts and plain warnings (lists in posting order,
/// without duplicates).
class ADocumentFailure {
public:
  explicit ADocumentFailure(ADocument* doc);
  ~ADocumentFailure();
  ADocumentFailure(const ADocumentFailure&) = delete;
  ADocumentFailure& operator=(const ADocumentFailure&) = delete;

  /// Posts one failure; takes both callbacks in every case, storing or deleting them.
  /// 1 for an error or a refused posting, 0 for an accepted alert or plain warning.
  Err postError(bool warning, bool plain, unsigned messageId, const AString& argument,
                const Arr<GeomRef>& refs, unsigned fixCaptionId, FailureCB* fixCB,
                WarningCB* ignoreCB, unsigned cancelCaptionId);
  /// Forgets everything posted.
  void clearDocFailureInfo();
  /// Resolves what was posted at the end of a transaction. True when the transaction was
  /// ended or aborted here, or handed to the warning dialog (the caller must not end or
  /// abort it); the request may become abort (2).
  bool handleAllFailures(EoaType* request, UndoMgrInterface* undoMgr, int transactionNameId);
  /// Shows the plain warnings for review in a modeless warning dialog with a single "OK";
  /// 1 (and a developer warning) when an error or alert is pending.
  Err displayDocWarning() const;
  /// Developer assertion: neither an error nor an alert is pending.
  void assertOnlyWarnings() const;
  /// 267 while an error, or alerts as the most severe failures, await an answer; else -1.
  int getCursor() const;

  const FailureItem& getCurrent() const { return m_current; }
  const Arr<FailureItem>& getAlerts() const { return m_alerts; }
  const Arr<FailureItem>& getWarnings() const { return m_warnings; }
  int getFixCaptionId() const { return m_fixCaptionId; }
  int getCancelCaptionId() const { return m_cancelCaptionId; }
  const FailureCB* getFixCB() const { return m_pFixCB.get(); }
  const WarningCB* getIgnoreCB() const { return m_pIgnoreCB.get(); }
  /// (false, false): is there an error; (true, false): are alerts the most severe; (true,
  /// true): are plain warnings the only failures.
  bool atErrorLevel(bool warning, bool plain) const;
  bool noError() const;

private:
  void clearCBInfo();
  bool hasCallback() const { return m_pFixCB || m_pIgnoreCB; }
  static void addItem(Arr<FailureItem>& list, FailureItem item);
  /// Shows the failures and carries out the answer; 1 means the user cancelled (or that
  /// the accepted answer failed, with `handled` then true: the transaction is closed).
  Err handleDocFailure(bool warning, bool warningsOnly, int transactionNameId, bool* handled);
  /// The modal dialog's answer: runs the chosen callback and closes the transaction.
  Err carryOutModalAnswer(int answer, bool warning, int transactionNameId, bool* handled);

  ADocument* m_pADoc;
  FailureItem m_current;
  Arr<FailureItem> m_alerts;
  Arr<FailureItem> m_warnings;
  int32_t m_fixCaptionId = 0;
  int32_t m_cancelCaptionId = 0;
  Owner<FailureCB> m_pFixCB;
  Owner<WarningCB> m_pIgnoreCB;
};

/// A scope for throw-away trial changes: the document gets a fresh undo manager and failure
/// record for the scope's life, with a transaction and an internal transaction open in it.
/// Whatever changes inside is rolled back and whatever is posted is discarded when the scope
/// ends; atErrorLevel tells what the trial posted.
class ADocUndoAndFailureSwapper {
public:
  explicit ADocUndoAndFailureSwapper(ADocument* doc);
  ~ADocUndoAndFailureSwapper();
  // A copy would put the saved manager and record back twice.
  ADocUndoAndFailureSwapper(const ADocUndoAndFailureSwapper&) = delete;
  ADocUndoAndFailureSwapper& operator=(const ADocUndoAndFailureSwapper&) = delete;

  /// The level test of the scope's own failure record.
  bool atErrorLevel(bool warning, bool plain) const;

private:
  ADocument* m_pADoc;
  UndoMgrInterface* m_pSavedUndoMgr;
  ADocumentFailure* m_pSavedFailure;
  bool m_savedFailureMode;
};
