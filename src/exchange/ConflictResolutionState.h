/// \file ConflictResolutionState.h
/// What one document of a merge did since the shared history (additions, changes, the
/// deletions of the other copy grouped into conflict groups) and what the user resolved.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

class ADocument;

/// From an element to the conflict groups it depends on (empty: none).
using ChangeMap = qel::Map<ElementId, qel::Set<int>>;
/// From an element to its deletion parents.
using DeletionParentMap = qel::Map<ElementId, qel::Set<ElementId>>;

/// A value: copies are what the merge's undo records keep. "Here" is the state's own
/// document, "there" the other one.
class ConflictResolutionState {
public:
  ConflictResolutionState();

  // --- filling, by change detection ---------------------------------------------------
  void addChanged(ElementId id);
  void addAdded(ElementId id);
  /// Into group 0, before the groups are formed.
  void addDeleted(ElementId id);
  /// An element changed in both copies (it was entered by addChanged too).
  void addChangeChange(ElementId here, ElementId there);
  void addAddedGhost(ElementId id) { m_addedGhosts.insert(id); }
  void addGroupGhost(ElementId id) { m_groupGhosts.insert(id); }
  void addChangedThereOnly(ElementId id) { m_changedThereOnly.insert(id); }
  void addPairedGhost(ElementId ghost, ElementId local) { m_pairedGhosts.insert(ghost, local); }
  void addChangeToView(ElementId view, ElementId id);
  /// Splits the deleted elements into connected groups along deletion-parent links.
  void formGroups(const DeletionParentMap& parents);
  /// Gives every addition and change the groups it reaches through deletion parents and
  /// counts the conflicts.
  void attachChangesToGroups(const DeletionParentMap& parents);

  // --- resolution ---------------------------------------------------------------------
  void addKept(ElementId id) { m_kept.insert(id); }
  void addDiscarded(ElementId id) { m_discarded.insert(id); }
  void keepGroup(int group);
  void deleteGroup(int group);
  void findChangesDependingOnGroup(const ChangeMap& changes, int group, Arr<ElementId>* out) const;

  // --- questions ----------------------------------------------------------------------
  bool isChangeChangeConflict(ElementId id) const { return m_changeChange.contains(id); }
  bool isConflictGroup(int group) const;
  bool isConflict(ElementId id) const;
  /// kind: 0 none or applied, 1 added, 2 changed, 3 in a group not applied as kept;
  /// display: 0 untouched, 1 no conflict, 2 kept, 3 unresolved conflict, 4 discarded.
  void getElementStatus(ElementId id, int* kind, int* display) const;
  bool hasPendingDeletions() const {
    return !m_plainDeletionGroups.isEmpty() || !m_deletedGroups.isEmpty();
  }
  bool hasUnresolvedConflicts() const;

  // --- apply --------------------------------------------------------------------------
  void collectToCopy(qel::Set<ElementId>* out) const;
  void collectToDelete(qel::Set<ElementId>* out) const;
  void addDeletedByApply(const qel::Set<ElementId>& ids);
  /// Folds an Apply in: `deleted` and `copied` are the other copy's elements the Apply
  /// deleted or copied here, in this document's ids.
  void afterApply(ADocument* doc, const qel::Set<ElementId>& deleted,
                  const qel::Set<ElementId>& copied);

  // --- the fields -----------------------------------------------------------------------
  const Arr<qel::Set<ElementId>>& getGroups() const;
  ChangeMap& changed() { return m_changed; }
  ChangeMap& added() { return m_added; }
  const ChangeMap& changed() const { return m_changed; }
  const ChangeMap& added() const { return m_added; }
  const qel::Set<ElementId>& appliedChanges() const { return m_appliedChanges; }
  const qel::Set<ElementId>& appliedAdditions() const { return m_appliedAdditions; }
  int numPlainChanges() const { return m_numPlainChanges; }
  int numPlainAdditions() const { return m_numPlainAdditions; }
  bool groupsFormed() const { return m_groupsFormed; }
  const qel::Map<ElementId, int>& groupOfElem() const { return m_groupOfElem; }
  const qel::Set<int>& plainDeletionGroups() const { return m_plainDeletionGroups; }
  const qel::Set<int>& appliedKeptGroups() const { return m_appliedKeptGroups; }
  const qel::Set<int>& keptGroups() const { return m_keptGroups; }
  const qel::Set<int>& deletedGroups() const { return m_deletedGroups; }
  const qel::Set<ElementId>& addedGhosts() const { return m_addedGhosts; }
  const qel::Set<ElementId>& conflictGhostIds() const { return m_groupGhosts; }
  const qel::Map<ElementId, ElementId>& pairedGhosts() const { return m_pairedGhosts; }
  const qel::Set<ElementId>& changedThereOnly() const { return m_changedThereOnly; }
  const qel::Map<ElementId, ElementId>& changeChange() const { return m_changeChange; }
  const qel::Set<ElementId>& kept() const { return m_kept; }
  const qel::Set<ElementId>& discarded() const { return m_discarded; }
  int numConflicts() const { return m_numConflicts; }
  const qel::Map<ElementId, qel::Set<ElementId>>& changesPerView() const {
    return m_changesPerView;
  }
  const qel::Set<ElementId>& deletedByApply() const { return m_deletedByApply; }

  friend bool operator==(const ConflictResolutionState&, const ConflictResolutionState&) = default;

private:
  /// The group set of a key of m_added, else of m_changed; null for neither.
  const qel::Set<int>* groupsOf(ElementId id) const;

  ChangeMap m_changed;
  ChangeMap m_added;
  qel::Set<ElementId> m_appliedChanges;
  qel::Set<ElementId> m_appliedAdditions;
  int m_numPlainChanges = 0;
  int m_numPlainAdditions = 0;
  bool m_groupsFormed = false;
  Arr<qel::Set<ElementId>> m_groups;
  qel::Map<ElementId, int> m_groupOfElem;
  qel::Set<int> m_plainDeletionGroups;
  qel::Set<int> m_appliedKeptGroups;
  qel::Set<int> m_keptGroups;
  qel::Set<int> m_deletedGroups;
  qel::Set<ElementId> m_addedGhosts;
  qel::Set<ElementId> m_groupGhosts;
  qel::Map<ElementId, ElementId> m_pairedGhosts;
  qel::Set<ElementId> m_changedThereOnly;
  qel::Map<ElementId, ElementId> m_changeChange;
  qel::Set<ElementId> m_kept;
  qel::Set<ElementId> m_discarded;
  int m_numConflicts = 0;
  qel::Map<ElementId, qel::Set<ElementId>> m_changesPerView;
  qel::Set<ElementId> m_deletedByApply;
};
