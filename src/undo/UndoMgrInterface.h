/// \file UndoMgrInterface.h
/// The document's face of its undo manager: the switches that turn recording on and off, the
/// write barriers every changing object calls first, transactions, and the save location.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/FlatPointerMap.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

#include <cstdint>
#include <vector>

class ADocument;
class AppInfo;
struct AppInfoIdChange;
class Element;
class UndoItem;

/// A window whose records the undo list may hold (the view state a transaction opens with):
/// they go when the window closes. The undo manager knows a window by this alone; the
/// canvases are such windows.
class UndoWindow {
protected:
  ~UndoWindow() = default;
};

/// An end-or-abort request: kEnd (1), kAbort (2), kNone (-1). Every other value ends a
/// transaction by joining it to the previous undo step.
class EoaType {
public:
  static const EoaType kEnd;
  static const EoaType kAbort;
  static const EoaType kNone;

  constexpr EoaType() = default;
  // Implicit, so that a request can be written as the number the callers pass.
  constexpr EoaType(int32_t value) : m_value(value) {}

  constexpr int32_t getValue() const { return m_value; }
  constexpr bool isEnd() const { return m_value == 1; }
  constexpr bool isAbort() const { return m_value == 2; }

  friend constexpr bool operator==(EoaType a, EoaType b) { return a.m_value == b.m_value; }

private:
  int32_t m_value = -1;
};

inline constexpr EoaType EoaType::kEnd{1};
inline constexpr EoaType EoaType::kAbort{2};
inline constexpr EoaType EoaType::kNone{-1};

/// What an element undo record says the recorded change did to the element.
enum UndoElementAction : int32_t {
  UEA_Modify = 0,     ///< the element changes
  UEA_Create = 1,     ///< the element comes into the model
  UEA_Delete = 2,     ///< the element leaves the model
  UEA_Appearance = 3, ///< only its appearance changes: nothing is saved
};

/// The interface holds the disable counters, the one-shot permission to regenerate outside a
/// transaction, the element references of the open transaction and the save location; the
/// undo history itself and its transactions are the manager's (UndoMgr, the only
/// implementation). A new manager starts disabled once: its owner enables it.
class UndoMgrInterface {
public:
  explicit UndoMgrInterface(ADocument* doc);
  virtual ~UndoMgrInterface();
  UndoMgrInterface(const UndoMgrInterface&) = delete;
  UndoMgrInterface& operator=(const UndoMgrInterface&) = delete;

  /// The document that most recently began a transaction. The document's termination hook
  /// reads it to close that document's transaction; it is cleared when that document goes
  /// (documentDestroyed), so that it never names a destroyed document.
  static ADocument* s_pCurrentDocumentInTransaction;
  /// Called as a document is destroyed: forgets it as the document in transaction.
  static void documentDestroyed(const ADocument* doc);

  ADocument* getADocument() const { return m_pADoc; }

  // --- the virtual operations, in their order ----------------------------------------------
  virtual bool isInATransaction() const = 0;
  virtual void onEndOfEpisode(bool trim) = 0;
  virtual void flushUndoManager() = 0;
  virtual void removeUndoItemsForDeletedView(const UndoWindow* window) = 0;
  virtual const Element* getMostCurrentElementCopy(ElementId id) const = 0;
  virtual int getNumBlockTransactions() const = 0;
  virtual void createUndoElement(ElementId id, UndoElementAction action, bool keepLive) = 0;
  virtual void createUndoDBView(ElementId id, UndoElementAction action) = 0;
  virtual void createUndoDocItem() = 0;
  virtual void createUndoAppInfo(AppInfo* record) = 0;
  virtual int getNumUndoItems() const = 0;
  virtual int getNumRedoItems() const = 0;
  virtual AString getUndoTransactionName(int index) const = 0;
  virtual AString getRedoTransactionName(int index) const = 0;
  virtual int getUndoTransactionNameId(int index) const = 0;
  virtual int getRedoTransactionNameId(int index) const = 0;
  virtual void removeOldestUndoTransactions(unsigned count) = 0;
  virtual void startCollectingElements(Arr<ElementId>* ids) = 0;
  virtual void finishCollectingElements() = 0;
  virtual bool isElementRegisteredForUserChange(ElementId id) const = 0;
  virtual void undoRedoTransactionBlock(bool undo) = 0;
  virtual int getInitialTransactionId() const = 0;
  virtual void beginTransaction(int nameId, bool append, const Arr<ElementId>& ids) = 0;
  virtual void beginTransaction(int nameId, bool append, const qel::Set<ElementId>& ids) = 0;
  virtual void beginTransaction(int nameId, bool append, ElementId id) = 0;
  virtual void endTransaction(int nameId, bool append) = 0;
  virtual void abortTransaction() = 0;
  virtual void beginTransactionBlock() = 0;
  virtual void endTransactionBlock() = 0;
  virtual void abortTransactionBlock(bool keepEditing) = 0;
  virtual void beginInternalTransaction() = 0;
  virtual void abortInternalTransaction() = 0;
  virtual void endInternalTransaction() = 0;
  virtual void undoTransactionsDriver(int count) = 0;
  virtual void redoTransactionsDriver(int count) = 0;
  virtual const UndoItem* getCurrent() const = 0;
  virtual void addToUserChangeableElements(const Arr<ElementId>& ids) = 0;
  virtual void addToUserChangeableElements(const qel::Set<ElementId>& ids) = 0;
  virtual void addToUserChangeableElements(ElementId id) = 0;

  // --- switches and queries ------------------------------------------------------------------
  /// Raises the disable counter; with `tempUpdate` also the temporary-update counter.
  void disableUndo(bool tempUpdate);
  /// Lowers them again; the disable counter must be at least 1.
  void enableUndo(bool tempUpdate);
  bool isUndoEnabled() const { return m_disableCount == 0; }
  bool isInModScopeUpdate() const { return m_tempUpdateCount > 0; }
  /// The disable counter, for diagnostics and tests.
  int getDisableCount() const { return m_disableCount; }
  bool isUndoing() const { return m_undoing; }
  void setUndoing(bool undoing) { m_undoing = undoing; }

  /// True while undo is disabled or the open transaction has recorded nothing.
  bool isTransactionClean() const;
  bool isUndoValid() const;
  bool isRedoValid() const;

  /// Lets the next regeneration run outside a transaction without a warning.
  void allowRegenOutsideUndo() { m_allowRegenOutsideUndo = true; }
  /// Called by the document's regeneration first: warns when it runs outside a transaction
  /// without the one-shot permission, and uses the permission up.
  void callingRegen();

  // --- transactions (each does nothing while undo is disabled) -------------------------------
  void beginUndoTransactionBlock();
  void endOrAbortUndoTransactionBlock(EoaType request, bool keepEditing);
  void beginUndoInternalTransaction();
  void endOrAbortUndoInternalTransaction(EoaType request);
  /// Each first saves the active window's view for its Previous View command.
  void undoTransactions(int count);
  void redoTransactions(int count);
  /// The journaled multi-step undo or redo behind the Undo and Redo lists and the commands
  /// ID_SIMULATE_MULTIUNDO (33153) and ID_SIMULATE_MULTIREDO (33154): the count goes
  /// through the journal as "NumberUndoRedoOps", so that a replayed command takes it from
  /// there; the running editor ends first.
  void performMultiUndo(bool undo, int count);

  // --- write barriers: called before the object changes -----------------------------------
  void preTouchElement(ElementId id);
  void preTouchAppearance(ElementId id);
  void preTouchDBView(ElementId id);
  void preTouchAppInfo(AppInfo* record);
  /// Before one id enters or leaves a set of the record; a manager that keeps no such
  /// records takes the record whole.
  void preTouchAppInfoIdChange(AppInfo* record, const AppInfoIdChange& change);
  void preTouchDoc();

  // --- element references of the open transaction ---------------------------------------------
  void updateElementRefsIfNotSet(ElementId id);
  void updateAllElementRefs();
  void clearAllElementRefs() {
    m_oldElementRefs = {};
    m_oldElementRefIndex = FlatPointerMap<uint32_t>();
  }
  /// The deletion parents the element had when it was first touched in the transaction.
  void getOldElementRefs(ElementId id, qel::Set<ElementId>* refs) const;

  // --- save location -------------------------------------------------------------------------
  /// The document was saved: the current record becomes the save location.
  void setCurrSaveLoc();
  /// Whether the document has not changed since it was last saved.
  bool isAtCurrSaveLoc() const;

protected:
  friend class ADocument;
  friend class ADocumentFailure;

  // Only the document (and its failure record, at the end of a transaction) calls these.
  void beginUndoTransaction(int nameId, ElementId id, bool append);
  void beginUndoTransaction(int nameId, const qel::Set<ElementId>& ids, bool append);
  void beginUndoTransaction(int nameId, const Arr<ElementId>& ids, bool append);
  void endUndoTransaction(int nameId, bool append);
  void abortUndoTransaction();

  void updateElementRefs(ElementId id);
  const UndoItem* getCurrSaveLoc() const { return m_pSaveLocation; }
  bool isCurrSaveLocValid() const { return m_saveLocationValid; }
  /// The saved state can no longer be reached by undo or redo.
  void invalidateCurrSaveLoc();
  /// Records that `doc` began a transaction.
  static void noteDocumentInTransaction(ADocument* doc) { s_pCurrentDocumentInTransaction = doc; }

private:
  ADocument* m_pADoc;
  int m_disableCount = 1;
  int m_tempUpdateCount = 0;
  bool m_undoing = false;
  bool m_allowRegenOutsideUndo = false;
  const UndoItem* m_pSaveLocation = nullptr;
  bool m_saveLocationValid = true;
  /// The references of each element the open transaction met, in the order met; found
  /// through an index by hashed id.
  std::vector<std::pair<ElementId, qel::Set<ElementId>>> m_oldElementRefs;
  FlatPointerMap<uint32_t> m_oldElementRefIndex;
  qel::Set<ElementId>* findOldElementRefs(ElementId id);
  const qel::Set<ElementId>* findOldElementRefs(ElementId id) const;
  void addOldElementRefs(ElementId id, qel::Set<ElementId> refs);
};

/// The document's new undo manager (an UndoMgr), owned by the caller; disabled once.
UndoMgrInterface* createUndoMgr(ADocument* doc);

/// While a mode of the document (merge, sketch, in-place family) holds an open transaction
/// block: forgets the posted failures, aborts the open transaction when asked and aborts the
/// block, until no mode is open or aborting no longer closes one. True when any was open.
bool abortOpenModeTransactions(ADocument* doc, bool alsoTransactions);
