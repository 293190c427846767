/*
 * Undo steps for a merge. Each undo call puts back the state its record stands for, and with swap
 * set it also flips the record so that the next call goes the other way.
 */
#include "exchange/MergeUndoItems.h"

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "undo/UndoMgrInterface.h"

#include <algorithm>
#include <utility>

void EpisodesUndoItem::undo(bool swap) {
  DocumentHistory& history = m_pDoc->getHistoryForWrite();
  const int last = std::min(m_last, history.getEpisodeCount() - 1);
  if (m_present) {
    // The copy must be taken before the clearing below, as the redo branch restores from it alone;
    // later undos reuse it.
    if (m_saved.isEmpty() && swap)
      for (int i = m_first; i <= last; ++i) m_saved.append(history.getEpisode(i));
    for (int i = m_first; i <= last; ++i) history.getEpisodeForWrite(i).clear();
    if (swap) m_present = false;
  } else {
    for (int i = m_first; i <= last && i - m_first < m_saved.size(); ++i)
      history.getEpisodeForWrite(i) = m_saved[i - m_first];
    if (swap) m_present = true;
  }
}

void DrivingPartnerUndoItem::undo(bool swap) {
  if (m_armed) {
    UndoMgrInterface* partner = m_pPartner->getUndoMgrForWrite();
    if (m_backwards)
      partner->undoTransactions(1);
    else
      partner->redoTransactions(1);
  }
  if (swap) m_backwards = !m_backwards;
}

void ConflictResolutionStateUndoItem::undo(bool swap) {
  if (swap)
    std::swap(live(), m_saved);
  else
    live() = m_saved;
}
