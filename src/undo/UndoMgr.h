/// \file UndoMgr.h
/// The document's undo manager: the undo history as one list of records cut into
/// transactions by markers, the current position in it, and the recording of changes.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/FlatPointerMap.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"
#include "undo/UndoMgrInterface.h"

#include <cstdint>
#include <string>
#include <vector>

class AppInfo;
class ElemRec;
class UndoElement;
class UndoElementBase;
class UndoItem;
class UndoSizeMgr;

/// The records form a doubly linked list, oldest first; the current record is the newest
/// one in effect, and everything after it can be redone. A committed transaction is the run
/// of records after the previous UndoTransactionMarker up to and including its own; it
/// opens with the view state of the window that was active (an UndoCanvas) when there was
/// one. The position counts the committed transactions up to the current record, and the
/// transaction names hold one string id per marker, the undo side and then the redo side.
/// Objects carry a stamp, the transaction id counter at their last recording, so that each
/// is recorded at most once per transaction; the counter moves on at every commit and
/// abort, when the history is flushed and around internal transactions.
class UndoMgr : public UndoMgrInterface {
public:
  explicit UndoMgr(ADocument* doc);
  ~UndoMgr() override;

  // --- UndoMgrInterface ------------------------------------------------------------------------
  bool isInATransaction() const override;
  void onEndOfEpisode(bool trim) override;
  void flushUndoManager() override;
  void removeUndoItemsForDeletedView(const UndoWindow* window) override;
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
  const UndoItem* getCurrent() const override { return m_pCurrent; }
  void addToUserChangeableElements(const Arr<ElementId>& ids) override;
  void addToUserChangeableElements(const qel::Set<ElementId>& ids) override;
  void addToUserChangeableElements(ElementId id) override;

  // --- the history -----------------------------------------------------------------------------
  const UndoItem* getFirst() const { return m_pFirst.get(); }
  /// The record after the current one, or the first record when there is no current one.
  UndoItem* getNextSafe() const;
  /// The number of records in the history, and record i (0 the oldest; a walk).
  int getItemCount() const { return m_itemCount; }
  const UndoItem* getItem(int index) const;
  /// The records of the open transaction, oldest first (empty at a clean position).
  Arr<const UndoItem*> getOpenRecords() const;
  /// The committed transactions up to the current record, whether undo is enabled or not.
  int getPosition() const { return m_position; }
  /// The transaction id counter: objects stamped with it were recorded in this transaction.
  int getTransactionIdCounter() const { return m_transactionId; }
  /// The name ids of the transactions begun and not yet ended, innermost last.
  const Arr<int>& getOpenTransactions() const { return m_openTransactions; }
  /// The positions at which the open transaction blocks began, innermost last.
  const Arr<int>& getBlockStarts() const { return m_blockStarts; }
  UndoSizeMgr& getSizeMgr() const { return *m_pSizeMgr; }
  /// The bytes all records keep (UndoItem::heldBytes), the figure the byte mode of the
  /// size limit counts. A walk over the history.
  int64_t getRecordBytes() const;
  void clearUserChangeableElements() { m_userChangeable = FlatPointerMap<bool>(); }

  // --- used by the size manager ----------------------------------------------------------------
  /// Removes the records from `first` through `last` (to the end when null), also the first
  /// `count` transaction names, and lowers the position by `count`.
  void removeUndoTransactions(const UndoItem* first, const UndoItem* last, int count);

  // --- used by the records while they are undone -----------------------------------------------
  void addElemToModified(ElementId id) { m_modifiedElems.insert(id); }
  void removeElemFromModified(ElementId id) { m_modifiedElems.erase(id); }
  void addElemToDeleted(ElementId id) { m_deletedElems.insert(id); }
  void removeElemFromDeleted(ElementId id) { m_deletedElems.erase(id); }
  /// Puts `record` in the place of the document's record of its type.
  void replaceAppInfo(AppInfo* record);
  // The document operations the records need, which only the manager may reach.
  void replaceElementInDocument(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                                bool markModified);
  void deleteElementFromDocument(ElementId id);
  /// The element's record in the document's table (made when absent).
  ElemRec& getLiveRecord(ElementId id);

  /// The undo trace (debug switch 1): "add: ", "undoing: " and the list after each step.
  /// Tests may catch it; by default it goes to standard error.
  using TraceSink = void (*)(const std::string& line);
  static TraceSink setTraceSink(TraceSink sink);
  /// The records as tags, the current one marked with '*'.
  std::string printList() const;

  /// Adds a record after the current one and makes it current; at a clean position the
  /// view record of the active window comes first. The layers above add their own records
  /// (a merge start's) through it.
  void addUndoItem(Owner<UndoItem> item);
  /// The record of one id entering or leaving a set of `record`, unless the record was
  /// recorded whole in this transaction.
  void createUndoAppInfoIdChange(AppInfo* record, const AppInfoIdChange& change);
  /// Deletes the records after the current one (the redo records); a merge whose second
  /// document failed takes back the first one's part for good this way.
  void destroyRedoItems();
  /// The last `count` committed transactions become one step, under the name of the last
  /// of them (a finished merge: everything from its start is undone and redone at once).
  void joinLastTransactions(int count);

private:
  enum UndoFlags { kNoUndo = 1, kNoSwap = 2 };
  enum class StopAt { Clean, TransactionMarker, InternalMarker };

  UndoItem* current() const { return m_pCurrent; }
  bool isPositionClean() const;
  void linkAfterCurrent(Owner<UndoItem> item);
  /// Removes and deletes the records from `first` through `last` (to the end when null).
  void removeUndoItems(UndoItem* first, UndoItem* last);
  void removeUndoItem(UndoItem* item) { removeUndoItems(item, item); }
  void dropEffectiveRecordsBeforeSaveLocation();
  template <class Ids> void beginTransactionFor(int nameId, bool append, const Ids& ids);
  /// A commit with append: the new marker joins the transaction to the one before it, or,
  /// with none before, the whole history goes (`marker` becomes null). Whether the
  /// document is to be marked modified.
  bool appendToPreviousTransaction(UndoItem*& marker);
  void popOpenTransaction();

  bool atTransactionMarker() const;
  bool atInternalTransactionMarker() const;
  bool stopReached(StopAt stop) const;
  /// Undoes records from the current one while the stop test is false, walking backwards or
  /// forwards; the number of records passed.
  int undoTransactionLoop(StopAt stop, bool backwards, int flags);
  void baseAbortTransaction(int flags);
  void baseUndoTransaction();
  void baseRedoTransaction();
  void processStartUndo(bool endEditing);
  void processEndUndo(bool clearSelection, bool internal);
  void syncBlocksWithOpenModes();
  void cleanDBViews();
  void markDocumentModified(bool modified);
  void showRecordedElements(const UndoItem* marker);
  /// The trace is written only while debug switch 1 is set; callers ask first, so that
  /// nothing is formatted otherwise.
  static bool isTracing();
  void trace(const std::string& line) const;

  /// A fresh value of the transaction id counter: the values are drawn from one sequence
  /// for every manager of the process, so that the stamps one manager gave (a trial
  /// scope's, another document's) never pass for another's.
  void advanceTransactionId();

  // The open transaction's records of each element, oldest first, so that a record is found
  // by the element's id without a walk. Records inside an internal transaction that is still
  // open lie after the sequence number of its marker.
  void indexRecord(UndoItem* item);
  void unindexRecord(UndoItem* item);
  void clearOpenIndex();
  uint64_t currentLevelStart() const;
  /// The element's newest record in the open transaction, at the current level (after the
  /// innermost open internal transaction's marker), that holds or brings back its state:
  /// appearance records and view records do not. Null when there is none.
  UndoElement* newestStateRecord(ElementId id) const;
  /// The element's records of the open transaction, at any level, that are no appearance
  /// records and no view records.
  int countStateRecords(ElementId id) const;
  /// The element is deleted while the open transaction holds `into`, its newest state
  /// record: a modification record becomes the deletion record, a creation record goes.
  /// The element's newer records (its view frame, its appearance) go with it: they would
  /// be undone on an element that is not there.
  void foldDeletion(ElementId id, UndoElement* into);

  bool canCreateUndoElement(ElementId id, UndoElementAction action);
  bool passesSpecialDeletionUndoCheck(ElementId id, UndoElementAction action, bool keepLive);
  /// Modification records of the open transaction whose element is unchanged become
  /// appearance records.
  void checkUndoNecessity(int nameId);

  Owner<UndoItem> m_pFirst;
  UndoItem* m_pCurrent = nullptr;
  int m_itemCount = 0;
  Arr<int> m_transactionNames;
  int m_position = 0;
  Arr<int> m_blockStarts;
  Owner<UndoSizeMgr> m_pSizeMgr;
  qel::Set<ElementId> m_modifiedElems;
  qel::Set<ElementId> m_deletedElems;
  int m_initialTransactionId = 0;
  int m_transactionId = 0;
  bool m_appendPending = false;
  Arr<int> m_openTransactions;
  Arr<ElementId>* m_pCollecting = nullptr;
  /// The elements registered for the open transaction's user change, by hashed id.
  FlatPointerMap<bool> m_userChangeable;
  int m_openModesAtUndoStart = 0;
  bool m_fullUpdateNeeded = false;
  uint64_t m_lastSequence = 0;
  /// The newest record of each element in the open transaction; older ones are chained.
  FlatPointerMap<UndoElementBase*> m_openByElement;
  std::vector<uint64_t> m_openInternalMarkers;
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

/// The number of document modes open now: merge, sketch mode, an owning family.
int getNumOpenDocumentModes(ADocument* doc);
