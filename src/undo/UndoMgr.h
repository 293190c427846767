/// \file UndoMgr.h
/// The document's undo manager: the undo history as one list of records cut into
/// transactions by markers, the current position in it, and the recording of changes.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"
#include "undo/UndoMgrInterface.h"

#include <vector>

class AppInfo;
class ElemRec;
class UndoItem;

/// The records of the history lie in one array, oldest first; the current record is the
/// newest one in effect, and everything after it can be redone. A committed transaction is
/// the run of records up to and including its UndoTransactionMarker. Objects carry a stamp,
/// the transaction id counter at their last recording, so that each is recorded at most once
/// per transaction; the counter moves on at every commit and abort.
class UndoMgr : public UndoMgrInterface {
public:
  explicit UndoMgr(ADocument* doc);
  ~UndoMgr() override;

  // --- UndoMgrInterface ------------------------------------------------------------------------
  bool isInATransaction() const override;
  void onEndOfEpisode(bool trim) override;
  void flushUndoManager() override;
  void removeUndoItemsForDeletedView(CanvasBase* canvas) override;
  const Element* getMostCurrentElementCopy(ElementId id) const override;
  int getNumBlockTransactions() const override;
  void createUndoElement(ElementId id, UndoElementAction action, bool keepLive) override;
  void createUndoDBView(ElementId id, UndoElementAction action) override;
  void createUndoDocItem() override;
  void createUndoAppInfo(AppInfo* record) override;
  int getNumUndoItems() const override;
  int getNumRedoItems() const override;
  AString getUndoTransactionName(int index) const override;
  AString getRedoTransactionName(int index) const override;
  int getUndoTransactionNameId(int index) const override;
  int getRedoTransactionNameId(int index) const override;
  void removeOldestUndoTransactions(unsigned count) override;
  void startCollectingElements(Arr<ElementId>* ids) override;
  void finishCollectingElements() override;
  bool isElementRegisteredForUserChange(ElementId id) const override;
  void undoRedoTransactionBlock(bool undo) override;
  int getInitialTransactionId() const override { return m_initialTransactionId; }
  void beginTransaction(int nameId, bool append, const Arr<ElementId>& ids) override;
  void beginTransaction(int nameId, bool append, const qel::Set<ElementId>& ids) override;
  void beginTransaction(int nameId, bool append, ElementId id) override;
  void endTransaction(int nameId, bool append) override;
  void abortTransaction() override;
  void beginTransactionBlock() override;
  void endTransactionBlock() override;
  void abortTransactionBlock(bool keepEditing) override;
  void beginInternalTransaction() override;
  void abortInternalTransaction() override;
  void endInternalTransaction() override;
  void undoTransactionsDriver(int count) override;
  void redoTransactionsDriver(int count) override;
  const UndoItem* getCurrent() const override;
  void addToUserChangeableElements(const Arr<ElementId>& ids) override;
  void addToUserChangeableElements(const qel::Set<ElementId>& ids) override;
  void addToUserChangeableElements(ElementId id) override;

  // --- the history -----------------------------------------------------------------------------
  /// The number of records in the history, and record i (0 the oldest).
  int getItemCount() const { return static_cast<int>(m_items.size()); }
  const UndoItem* getItem(int index) const;
  /// The index of the current record; -1 before the first one.
  int getCurrentIndex() const { return m_current; }
  const UndoItem* getFirst() const { return m_items.empty() ? nullptr : m_items.front().get(); }
  /// The records of the open transaction, oldest first (empty at a clean position).
  Arr<const UndoItem*> getOpenRecords() const;
  /// The transaction id counter: objects stamped with it were recorded in this transaction.
  int getTransactionIdCounter() const { return m_transactionId; }
  /// The name ids of the transactions begun and not yet ended, innermost last.
  const Arr<int>& getOpenTransactions() const { return m_openTransactions; }
  void clearUserChangeableElements() { m_userChangeable.clear(); }

  // Used by the element records while they are undone.
  void addElemToModified(ElementId id) { m_modifiedElems.insert(id); }
  void removeElemFromModified(ElementId id) { m_modifiedElems.erase(id); }
  void addElemToDeleted(ElementId id) { m_deletedElems.insert(id); }
  void removeElemFromDeleted(ElementId id) { m_deletedElems.erase(id); }
  /// Puts `record` in the place of the document's record of its type (the document's
  /// friend access for the records).
  void replaceAppInfo(AppInfo* record);
  // The document operations the records need, which only the manager may reach.
  void replaceElementInDocument(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                                bool notify);
  void deleteElementFromDocument(ElementId id);
  /// The element's record in the document's table (made when absent).
  ElemRec& getLiveRecord(ElementId id);

private:
  friend class UndoModeWrapper;

  /// Adds a record after the current one and makes it current.
  void addUndoItem(Owner<UndoItem> item);
  /// Removes and deletes records [first, last] (indices); keeps the current position on the
  /// record before a removed current one.
  void removeUndoItems(int first, int last);
  void destroyRedoItems();
  bool atTransactionMarker() const;
  bool atInternalTransactionMarker() const;
  UndoItem* current() const;

  enum UndoFlags { kNoUndo = 1, kNoSwap = 2 };
  enum class StopAt { Clean, TransactionMarker, InternalMarker };
  bool stopReached(StopAt stop) const;
  /// Undoes records from the current one while the stop test is false, walking backwards or
  /// forwards; the number of records passed.
  int undoTransactionLoop(StopAt stop, bool backwards, int flags);
  void baseAbortTransaction(int flags);
  void baseUndoTransaction();
  void baseRedoTransaction();
  void processStartUndo(bool endEditing);
  void processEndUndo(bool clearSelection, bool internal);
  void markDocumentModified(bool modified);

  bool canCreateUndoElement(ElementId id, UndoElementAction action);
  bool passesSpecialDeletionUndoCheck(ElementId id, UndoElementAction action, bool keepLive);
  bool changeElementAction(ElementId id, UndoElementAction from, UndoElementAction to);
  bool deleteUndoCreate(ElementId id);
  /// Modification records of the open transaction whose element is unchanged become
  /// appearance records.
  void checkUndoNecessity();

  std::vector<Owner<UndoItem>> m_items;
  int m_current = -1;
  Arr<int> m_transactionNames;
  int m_position = 0;
  Arr<int> m_blockStarts;
  qel::Set<ElementId> m_modifiedElems;
  qel::Set<ElementId> m_deletedElems;
  int m_initialTransactionId = 0;
  int m_transactionId = 0;
  bool m_appendPending = false;
  Arr<int> m_openTransactions;
  Arr<ElementId>* m_pCollecting = nullptr;
  qel::Set<ElementId> m_userChangeable;
  bool m_fullUpdateNeeded = false;
};

/// Sets the manager's undoing flag for its lifetime, so that nothing done meanwhile is
/// recorded again.
class UndoModeWrapper {
public:
  explicit UndoModeWrapper(UndoMgrInterface* mgr);
  ~UndoModeWrapper();
  UndoModeWrapper(const UndoModeWrapper&) = delete;
  UndoModeWrapper& operator=(const UndoModeWrapper&) = delete;

private:
  UndoMgrInterface* m_pMgr;
};
