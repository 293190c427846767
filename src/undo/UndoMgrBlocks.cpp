// Transaction blocks and internal transactions. A block groups the transactions committed
// between its begin and end, to be undone, redone or aborted as one, and suspends the size
// limit while it is open; the block count of a transaction marker says how many blocks have
// a boundary there. An internal transaction is a part of the open transaction that can be
// aborted alone or ended into it; an UndoInternalTransactionMarker starts it.

#include "undo/UndoMgr.h"

#include "tarnel/Debug.h"

#include "undo/UndoItem.h"
#include "undo/UndoSizeMgr.h"
#include <algorithm>

// --- transaction blocks ------------------------------------------------------------------------

namespace {
/// The nearest transaction marker at or before `from` (with a block count above 0 when
/// `needBlock`), or null.
UndoTransactionMarker* markerAtOrBefore(UndoItem* from, bool needBlock) {
  for (UndoItem* item = from; item; item = item->getPrevious()) {
    UndoTransactionMarker* marker = item->asUndoTransactionMarker();
    if (marker && (!needBlock || marker->getBlockCount() > 0)) return marker;
  }
  return nullptr;
}

/// Lowers the block count of the current marker, never below zero.
void lowerBlockBoundary(UndoItem* current) {
  UndoTransactionMarker* marker = current ? current->asUndoTransactionMarker() : nullptr;
  if (!marker) return;
  if (!marker->lowerBlockCount())
    dbgWarn(__LINE__, __FILE__, "Transaction Marker is not block marker!");
}
} // namespace

int UndoMgr::getNumBlockTransactions() const {
  if (!isUndoEnabled() || m_blockStarts.isEmpty()) return 0;
  return m_position - m_blockStarts.last();
}

void UndoMgr::beginTransactionBlock() {
  if (UndoTransactionMarker* marker = markerAtOrBefore(m_pCurrent, false))
    marker->raiseBlockCount();
  m_pSizeMgr->push(0, USM_Suspended);
  m_blockStarts.append(m_position);
}

void UndoMgr::endTransactionBlock() {
  // A nested block merges into the one around it and leaves no boundary of its own; an
  // outermost block keeps its start, so that it can be undone and redone as one.
  if (m_pSizeMgr->getPushedCount() >= 2 && m_pCurrent)
    if (UndoTransactionMarker* marker = markerAtOrBefore(m_pCurrent, true))
      marker->lowerBlockCount();
  m_pSizeMgr->pop();
  if (m_blockStarts.isEmpty()) {
    dbgWarn(__LINE__, __FILE__, "Extraneous endTransactionBlock.");
    return;
  }
  m_blockStarts.removeAt(m_blockStarts.size() - 1);
}

void UndoMgr::joinLastTransactions(int count) {
  if (count < 2 || !m_pCurrent || !m_pCurrent->isTransactionMarker() || count > m_position) return;
  // The markers between the first and the last transaction go; the joined step keeps the
  // name of its last transaction (the one that closed the block).
  int removed = 0;
  for (UndoItem* item = m_pCurrent->getPrevious(); item && removed < count - 1;) {
    UndoItem* previous = item->getPrevious();
    if (item->isTransactionMarker()) {
      removeUndoItem(item);
      ++removed;
    }
    item = previous;
  }
  const int last = m_position - 1;
  if (last < m_transactionNames.size()) {
    const int name = m_transactionNames[last];
    const int first = m_position - count;
    for (int i = last; i >= first && i < m_transactionNames.size(); --i)
      m_transactionNames.removeAt(i);
    m_transactionNames.insertAt(std::min(first, m_transactionNames.size()), name);
  }
  m_position -= removed;
  if (isTracing()) trace("after joining a block: " + printList());
}

void UndoMgr::abortTransactionBlock(bool keepEditing) {
  if (isUndoing()) return;
  bool inTransaction = isInATransaction();
  bool clean = isPositionClean();
  if (clean && getNumBlockTransactions() < 1) {
    m_pSizeMgr->pop();
    if (!m_blockStarts.isEmpty()) m_blockStarts.removeAt(m_blockStarts.size() - 1);
    if (m_pCurrent) lowerBlockBoundary(m_pCurrent);
  } else {
    UndoModeWrapper wrapper(this);
    processStartUndo(!keepEditing);
    if (!clean) {
      // The open transaction's records would stop the abort at once and stay behind,
      // uncommitted, when their transaction is dropped below: they are rolled back first.
      dbgWarn(__LINE__, __FILE__, "please abort transaction before calling abortTransactionBlock");
      baseAbortTransaction(0);
    }
    int blocksBefore = m_blockStarts.size();
    for (;;) {
      UndoItem* cur = m_pCurrent;
      if (!cur) {
        dbgWarn(__LINE__, __FILE__, "getCurrent missing in abortTransactionBlock");
        break;
      }
      UndoTransactionMarker* marker = cur->asUndoTransactionMarker();
      if (!marker) {
        dbgWarn(__LINE__, __FILE__, "UndoTransactionMarker missing in abortTransactionBlock");
        break;
      }
      if (marker->getBlockCount() > 0) break;
      removeUndoItem(marker);
      baseAbortTransaction(0);
      DBG_ASSERT_MSG(m_position > 0, "a transaction block holds more than the history");
      --m_position;
      if (m_position < m_transactionNames.size()) m_transactionNames.removeAt(m_position);
      if (!m_pCurrent) break;
    }
    if (m_pCurrent) lowerBlockBoundary(m_pCurrent);
    destroyRedoItems();
    processEndUndo(!keepEditing, false);
    // The block of a document mode goes with the mode it held (processEndUndo brings the
    // blocks in line with the modes); any other block, a cancelled dialog's, ends here.
    if (blocksBefore > 0 && m_blockStarts.size() >= blocksBefore) {
      m_pSizeMgr->pop();
      m_blockStarts.removeAt(blocksBefore - 1);
    }
    if (isTracing()) trace("after abort transaction: " + printList());
  }
  if (inTransaction && !clean) popOpenTransaction();
  markDocumentModified(!isAtCurrSaveLoc());
}

void UndoMgr::undoRedoTransactionBlock(bool undo) {
  if (isUndoing()) return;
  if (isInATransaction()) {
    dbgWarn(__LINE__, __FILE__, "please abort transaction before calling undoTransactionBlock");
    return;
  }
  UndoModeWrapper wrapper(this);
  processStartUndo(true);
  if (undo) {
    if (!m_pCurrent) return;
    UndoTransactionMarker* marker = m_pCurrent->asUndoTransactionMarker();
    if (!marker) {
      dbgWarn(__LINE__, __FILE__, "not at transaction marker!");
      return;
    }
    // The block's end: its redo stops here.
    int before = marker->getBlockCount();
    marker->raiseBlockCount();
    if (before > 0) return;
    while (m_pCurrent) {
      baseUndoTransaction();
      UndoTransactionMarker* now = m_pCurrent ? m_pCurrent->asUndoTransactionMarker() : nullptr;
      if (!now || now->getBlockCount() > 0) break;
    }
  } else {
    if (m_pCurrent) {
      UndoTransactionMarker* marker = m_pCurrent->asUndoTransactionMarker();
      if (!marker || marker->getBlockCount() <= 0) {
        dbgWarn(__LINE__, __FILE__, "not at transaction marker!");
        return;
      }
      if (marker->getBlockCount() > 1) {
        marker->lowerBlockCount();
        return;
      }
    }
    for (;;) {
      const UndoItem* before = m_pCurrent;
      baseRedoTransaction();
      if (m_pCurrent == before) break; // nothing left to redo
      UndoTransactionMarker* now = m_pCurrent ? m_pCurrent->asUndoTransactionMarker() : nullptr;
      if (!now) break;
      if (now->getBlockCount() > 0) {
        now->lowerBlockCount();
        break;
      }
    }
  }
  processEndUndo(true, false);
  if (isTracing()) trace("after abort transaction: " + printList());
}

// --- internal transactions ---------------------------------------------------------------------

void UndoMgr::beginInternalTransaction() {
  // A new counter value: objects are recorded again inside the internal transaction.
  advanceTransactionId();
  UndoModeWrapper wrapper(this);
  addUndoItem(Owner<UndoItem>(new UndoInternalTransactionMarker));
}

void UndoMgr::abortInternalTransaction() {
  if (isUndoing()) {
    dbgWarn(__LINE__, __FILE__, "abort internal outside of undo!");
    return;
  }
  {
    UndoModeWrapper wrapper(this);
    UndoItem* noted = m_pCurrent;
    undoTransactionLoop(StopAt::InternalMarker, true, kNoSwap);
    UndoItem* first = m_pCurrent;
    if (!m_pCurrent || !m_pCurrent->isInternalTransactionMarker()) {
      dbgWarn(__LINE__, __FILE__, "didn't end at internal transaction marker!");
      // Nothing before the enclosing transaction may go.
      if (!m_pCurrent || m_pCurrent->isTransactionMarker()) first = getNextSafe();
    }
    // Objects touched inside keep the counter value of the internal transaction as their
    // stamp: the counter moves on, never back, so that their next change is recorded.
    advanceTransactionId();
    bool anythingOpen = noted && !noted->isTransactionMarker() && first;
    if (anythingOpen) removeUndoItems(first, noted);
    processEndUndo(false, true);
    if (isTracing()) trace("after abort internal transaction: " + printList());
  }
  clearAllElementRefs();
}

void UndoMgr::endInternalTransaction() {
  UndoItem* start = m_pCurrent;
  while (start && !start->isTransactionMarker()) start = start->getPrevious();
  start = start ? start->getNext() : m_pFirst.get();
  UndoItem* redoStart = getNextSafe();
  UndoItem* internal = nullptr;
  qel::Set<ElementId> held;
  for (UndoItem* item = start; item && item != redoStart; item = item->getNext()) {
    if (item->isInternalTransactionMarker()) {
      internal = item;
      break;
    }
    // Only records that hold the element's state from before count: an appearance record
    // holds none, so a modification inside must stay.
    if (const UndoElement* rec = item->asUndoElement()) {
      if (rec->getAction() == UEA_Delete)
        held.erase(rec->getElementId());
      else if (rec->getAction() != UEA_Appearance)
        held.insert(rec->getElementId());
    }
  }
  if (internal) {
    UndoItem* item = internal->getNext();
    removeUndoItem(internal);
    // Modifications of elements the enclosing transaction already holds are redundant.
    while (item && item != redoStart) {
      UndoItem* next = item->getNext();
      const UndoElement* rec = item->asUndoElement();
      if (rec && rec->getAction() == UEA_Modify && held.contains(rec->getElementId()))
        removeUndoItem(item);
      item = next;
    }
  }
  advanceTransactionId();
}
