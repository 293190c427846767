// The size limit of a document's undo history. The manager tells it of every record it
// links and unlinks; after each commit it trims the oldest transactions down to the limit.

#include "undo/UndoSizeMgr.h"

#include "tarnel/Debug.h"
#include "undo/UndoItem.h"
#include "undo/UndoMgr.h"

UndoSizeMgr::UndoSizeMgr(UndoMgr* owner, int mode, int limit)
    : m_limit(limit < 1 ? 0 : limit), m_mode(mode), m_pOwner(owner) {}

bool UndoSizeMgr::counts(const UndoItem* item) const {
  if (!item) return false;
  switch (m_mode) {
  case USM_Records: return !item->isTransactionMarker() && !item->isInternalTransactionMarker();
  case USM_Transactions: return item->isTransactionMarker();
  case USM_Bytes: return true;
  default: return false;
  }
}

int64_t UndoSizeMgr::weigh(const UndoItem* item) const {
  if (m_mode != USM_Bytes) return 1;
  // Remembered in the record, so that what is taken off when it goes is what was counted.
  const_cast<UndoItem*>(item)->m_countedBytes = static_cast<int32_t>(item->heldBytes());
  return item->m_countedBytes;
}

void UndoSizeMgr::itemAdded(const UndoItem* item) {
  if (counts(item)) m_count += weigh(item);
}

void UndoSizeMgr::itemRemoved(const UndoItem* item) {
  if (counts(item)) m_count -= m_mode == USM_Bytes ? item->m_countedBytes : 1;
}

void UndoSizeMgr::itemResized(UndoItem* item) {
  if (m_mode != USM_Bytes || !item) return;
  m_count -= item->m_countedBytes;
  m_count += weigh(item);
}

void UndoSizeMgr::itemsRemoved(const UndoItem* first, const UndoItem* last) {
  for (const UndoItem* item = first; item; item = item->getNext()) {
    itemRemoved(item);
    if (item == last) break;
  }
}

void UndoSizeMgr::set(int limit, int mode) {
  m_limit = limit;
  m_mode = mode;
  m_count = 0;
  for (const UndoItem* item = m_pOwner->getFirst(); item; item = item->getNext()) itemAdded(item);
}

void UndoSizeMgr::push(int limit, int mode) {
  m_savedLimits.append(m_limit);
  m_savedModes.append(m_mode);
  set(limit, mode);
}

void UndoSizeMgr::pop() {
  if (m_savedLimits.isEmpty()) return;
  int limit = m_savedLimits.last();
  int mode = m_savedModes.last();
  m_savedLimits.removeAt(m_savedLimits.size() - 1);
  m_savedModes.removeAt(m_savedModes.size() - 1);
  set(limit, mode);
}

void UndoSizeMgr::trim() {
  const UndoItem* current = m_pOwner->getCurrent();
  // Everything undone: nothing lies before the position that could go.
  if (!current) return;
  DBG_ASSERT_MSG(current->isTransactionMarker(), "the history is trimmed at a clean position");
  if (m_count <= m_limit) return;
  if (m_mode == USM_Suspended) dbgCrash(__LINE__, __FILE__, "Impossible!");

  // Only undoable transactions go: the walk never passes the current marker, so that the
  // position cannot become negative and what can be redone still follows what is kept.
  const int undoable = m_pOwner->getNumUndoItems();
  if (undoable <= 0) return;
  const int64_t excess = m_count - m_limit;
  int markers = 0;
  int64_t records = 0;
  int64_t bytes = 0;
  const UndoItem* last = nullptr;
  for (const UndoItem* item = m_pOwner->getFirst(); item; item = item->getNext()) {
    // The byte mode removes the fewest whole transactions whose records cover the excess.
    bytes += item->m_countedBytes;
    if (item->isTransactionMarker()) {
      ++markers;
      last = item;
      if (m_mode == USM_Transactions && markers == excess) break;
      if (m_mode == USM_Records && records >= excess) break;
      if (m_mode == USM_Bytes && bytes >= excess) break;
      if (markers == undoable) break;
    } else if (!item->isInternalTransactionMarker()) {
      ++records;
    }
  }
  if (!last || markers == 0) return;
  m_pOwner->removeUndoTransactions(m_pOwner->getFirst(), last, markers);
}
