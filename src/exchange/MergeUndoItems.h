/// \file MergeUndoItems.h
/// The undo records of a merge: the episodes it brought into a history, the tie between a
/// transaction of one document and its partner in the other, and saved merge states.
#pragma once

#include "exchange/ConflictResolutionState.h"
#include "model/Episode.h"
#include "tarnel/Arr.h"
#include "undo/UndoItem.h"

class ADocument;

/// The episodes first..last a merge appended: undone, their GUIDs are cleared in place
/// (the indices stay put); redone, they come back.
class EpisodesUndoItem : public UndoItem {
public:
  EpisodesUndoItem(ADocument* doc, int first, int last)
      : m_pDoc(doc), m_first(first), m_last(last) {}
  void undo(bool swap) override;
  std::string undoPrintThis() const override { return "(Episodes)"; }
  bool isPresent() const { return m_present; }

private:
  bool m_present = true;
  ADocument* m_pDoc;
  int m_first;
  int m_last;
  Arr<Episode> m_saved;
};

/// Undoing or redoing its transaction undoes or redoes the partner document's transaction
/// once; unarmed (the pair did not end) it does nothing. The partner's manager ignores the
/// call while it is itself undoing, so the pair's second record stays quiet.
class DrivingPartnerUndoItem : public UndoItem {
public:
  explicit DrivingPartnerUndoItem(ADocument* partner) : m_pPartner(partner) {}
  void undo(bool swap) override;
  std::string undoPrintThis() const override { return "(Driving partner:)\n"; }
  void arm() { m_armed = true; }
  bool isArmed() const { return m_armed; }

private:
  bool m_armed = false;
  bool m_backwards = true;
  ADocument* m_pPartner;
};

/// A saved copy of one of the merge's two states (the pair held by value, active first).
class ConflictResolutionStateUndoItem : public UndoItem {
public:
  ConflictResolutionStateUndoItem(ConflictResolutionState* states, bool active)
      : m_pStates(states), m_active(active), m_saved(live()) {}
  void undo(bool swap) override;
  std::string undoPrintThis() const override { return "(Conflict resolution state)"; }

private:
  ConflictResolutionState& live() const { return m_pStates[m_active ? 0 : 1]; }

  ConflictResolutionState* m_pStates;
  bool m_active;
  ConflictResolutionState m_saved;
};
