// The merge object: the two documents of a merge, the correspondences and states it owns,
// the paired transactions of the two documents, and the steps of the merge's start.
// Resolution, the display and the commands are in MergeResolution.cpp, Apply in
// MergeApply.cpp.
#include "exchange/ADocumentMerge.h"

#include "exchange/ElementCorrespondence.h"
#include "exchange/GhostElement.h"
#include "exchange/MergeUndoItems.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/DependencySets.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/UpgradeElementHistorySet.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgr.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/GraphicsMgr.h"

namespace {

// Null when the document's undo manager is not an `UndoMgr`, so callers test the result before
// they use it.
UndoMgr* undoRecords(ADocument* doc) { return dynamic_cast<UndoMgr*>(doc->getUndoMgrForWrite()); }

// Ownership of `item` passes in whichever branch runs: the undo records take it, or it is deleted
// here. A caller must not free it.
void addUndoItem(ADocument* doc, UndoItem* item) {
  if (UndoMgr* records = undoRecords(doc))
    records->addUndoItem(Owner<UndoItem>(item));
  else
    delete item;
}

// An element's deletion parents into its entry of `parents` (made empty when missing):
// what it reports as parents and the members of its dependency groups, last group first.
qel::Set<ElementId>& addDeletionParents(DeletionParentMap& parents, ADocument* doc, ElementId id) {
  if (!parents.contains(id)) parents.set(id, qel::Set<ElementId>());
  qel::Set<ElementId>& entry = *parents.find(id);
  // An id with no element in `doc` still has its entry, just with nothing added, so the closure
  // below stops there and does not look it up again.
  if (Element* element = doc->getElement(id)) {
    DependencySets sets;
    qel::Set<ElementId> referenced;
    element->addDeletionParents(&entry, &sets, &referenced);
    for (int g = sets.m_groups.size() - 1; g >= 0; --g)
      for (const auto& [member, weight] : sets.m_groups[g].m_memberWeights) entry.insert(member);
  }
  return entry;
}

// Every element reachable from the map's elements through deletion parents gets its entry.
void closeDeletionParents(DeletionParentMap& parents, ADocument* doc) {
  // The ids are copied out first because `addDeletionParents` adds entries to the map while the
  // loop below runs.
  Arr<ElementId> list;
  for (const auto& [id, set] : parents) list.append(id);
  // Marks where the starting ids end: positions below `n` had an entry on arrival, later ones were
  // appended as somebody's parent.
  const int n = list.size();
  for (int i = 0; i < list.size(); ++i) {
    const ElementId id = list[i];
    if (!id.isValid()) continue;
    qel::Set<ElementId> next;
    if (const qel::Set<ElementId>* entry = parents.find(id)) {
      // An entry met at or past `n` has had its members appended already, so skipping it ends the
      // walk on cycles. With A the one start, A's parent B and B's parent A, the list grows to A,
      // B, A: B gets its entry at 1, and at 2 the known A is skipped.
      if (i >= n) continue;
      next = *entry;
    } else {
      next = addDeletionParents(parents, doc, id);
    }
    for (ElementId p : next) list.append(p);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The object

ADocumentMerge::ADocumentMerge(MFCDoc* active, MFCDoc* other, bool saveAs)
    : m_activeDoc(active), m_otherDoc(other), m_saveAs(saveAs) {
  // Both histories are read here, so the two documents must be open and have a model;
  // `makeDocumentMerge` checks this before it constructs.
  m_episodeCorrespondence.reset(new EpisodeCorrespondence(active->getADocument()->getHistory(),
                                                          other->getADocument()->getHistory()));
  m_styleOverrider.reset(new MergeStyleOverrider(this));
}

// A closed document comes back as null from the model accessors and is passed over. The comparison
// leaves alone an overrider that some other object has set.
ADocumentMerge::~ADocumentMerge() {
  // Neither graphics manager may keep the overrider that goes with this object.
  for (ADocument* doc : {activeModel(), otherModel()})
    if (doc && doc->getGraphicsMgr() &&
        doc->getGraphicsMgr()->m_pStyleOverrider == m_styleOverrider.get())
      doc->getGraphicsMgr()->m_pStyleOverrider = nullptr;
  m_otherImageClickCallback.reset();
  m_activeImageClickCallback.reset();
  m_styleOverrider.reset();
  m_elementCorrespondence.reset();
  m_episodeCorrespondence.reset();
}

// Returns an empty owner when either document or its model is missing, since the constructor
// dereferences all four pointers.
Owner<ShellMerge> makeDocumentMerge(MFCDoc* active, MFCDoc* other, bool saveAs) {
  if (!active || !other || !active->getADocument() || !other->getADocument())
    return Owner<ShellMerge>();
  return Owner<ShellMerge>(new ADocumentMerge(active, other, saveAs));
}

// The merge may outlive either document (the other's undo keeps it after a Finish).
ADocument* ADocumentMerge::activeModel() const {
  // `isLive` is asked before the pointer is followed, because the document may have been closed
  // since. Callers that can run after a close must expect null.
  return MFCDoc::isLive(m_activeDoc) ? m_activeDoc->getADocument() : nullptr;
}
ADocument* ADocumentMerge::otherModel() const {
  return MFCDoc::isLive(m_otherDoc) ? m_otherDoc->getADocument() : nullptr;
}

// Usable once `createElementCorrespondence` has run; `mapInto` and the ghost steps all come
// through here.
ElementCorrespondence& ADocumentMerge::getElementCorrespondence() const {
  DBG_ASSERT_MSG(m_elementCorrespondence, "the element correspondence exists");
  return *m_elementCorrespondence;
}

void ADocumentMerge::createElementCorrespondence(
    const qel::Map<ElementId, ElementId>& upgradePairs) {
  DBG_ASSERT_MSG(!m_elementCorrespondence, "the element correspondence is made once");
  m_elementCorrespondence.reset(new ElementCorrespondence(activeModel(), otherModel(), upgradePairs,
                                                          *m_episodeCorrespondence));
}

void ADocumentMerge::createElementCorrespondence() {
  ADocument* active = activeModel();
  ADocument* other = otherModel();
  qel::Map<ElementId, ElementId> pairs;
  // `pairs` runs from the other document's id to the active one's, the direction in which the loop
  // below and `ElementCorrespondence` read it.
  active->getElemTable().getUpgradeHistories().pairUpgradeElements(
      other->getElemTable().getUpgradeHistories(), m_episodeCorrespondence->m_otherToActive, pairs);
  // A pair whose element is gone on one side leaves the other side's element without its
  // partner: deleted there.
  qel::Map<ElementId, ElementId> kept;
  // With pairs 20→10, 21→11 and 22→12, where the active document lacks 11 and the other lacks 22,
  // 21 goes to `m_otherOnlyUpgrade`, 12 to `m_activeOnlyUpgrade` and 20→10 is kept. A pair gone on
  // both sides is dropped without a record.
  for (const auto& [otherId, activeId] : pairs) {
    if (!active->getElement(activeId)) {
      if (other->getElement(otherId)) m_otherOnlyUpgrade.insert(otherId);
    } else if (!other->getElement(otherId)) {
      m_activeOnlyUpgrade.insert(activeId);
    } else {
      kept.set(otherId, activeId);
    }
  }
  createElementCorrespondence(kept);
}

// `side` names the document the values belong to: for true the keys are ids of the other document
// and the values ids of the active one.
const qel::Map<ElementId, ElementId>& ADocumentMerge::mapInto(bool side) const {
  const ElementCorrespondence& c = getElementCorrespondence();
  return side ? c.m_otherToActive : c.m_activeToOther;
}

const qel::Map<EpisodeId, EpisodeId>& ADocumentMerge::episodeMapInto(bool side) const {
  return side ? m_episodeCorrespondence->m_otherToActive : m_episodeCorrespondence->m_activeToOther;
}

const qel::Set<EpisodeId>& ADocumentMerge::onlyHere(bool active) const {
  return active ? m_episodeCorrespondence->m_onlyActive : m_episodeCorrespondence->m_onlyOther;
}

// ---------------------------------------------------------------------------------------
// Two-document transactions

void ADocumentMerge::beginUndoTransaction(int nameId) {
  ADocument* active = activeModel();
  ADocument* other = otherModel();
  // The state runs 0 while both parts are open, 1 while the active part is closing, 2 while the
  // other part is ending, and 3 once the pair is settled, which is also its value before the first
  // transaction.
  m_transactionState = 0;
  m_transactionNameId = nameId;
  // Each item names the opposite document. The raw pointers are kept besides handing the items
  // over, so that `continueEndOrAbort` can arm them after both parts have ended.
  m_partnerItemInActive = new DrivingPartnerUndoItem(other);
  m_partnerItemInOther = new DrivingPartnerUndoItem(active);
  active->beginUndoTransaction(nameId, ElementId(), false);
  addUndoItem(active, m_partnerItemInActive);
  // Both documents' merge states are recorded with the active document's transaction; the other
  // document's transaction gets just its partner item.
  addUndoItem(active, new ConflictResolutionStateUndoItem(m_states, true));
  addUndoItem(active, new ConflictResolutionStateUndoItem(m_states, false));
  other->beginUndoTransaction(nameId, ElementId(), false);
  addUndoItem(other, m_partnerItemInOther);
}

void ADocumentMerge::endOrAbortUndoTransaction(bool abort) {
  ADocument* active = activeModel();
  ADocument* other = otherModel();
  m_transactionState = 1;
  if (!abort) {
    // Bit 0 of the result set means that the end became an abort, so `held` is true when that bit
    // is clear.
    const int result = active->endOrAbortUndoTransaction(EoaType::kEnd, m_transactionNameId);
    if (active->isInFailureMode()) return;
    const bool held = (result & 1) == 0;
    // The state is 1 here, so this either goes on to end the other part or, when the active end
    // did not hold, aborts it.
    continueEndOrAbort(held);
    if (held) return;
    // The end turned into an abort: the active part is closed already, and aborting it
    // again would abort a transaction that is not open.
  } else {
    active->endOrAbortUndoTransaction(EoaType::kAbort, m_transactionNameId);
  }
  // After an end that did not hold, `continueEndOrAbort` has set state 3 and aborted the other
  // part, and the test keeps it from being aborted twice. After a plain abort the state is still
  // 1, and the other part is aborted here.
  if (!active->isInFailureMode() && m_transactionState != 3) {
    other->endOrAbortUndoTransaction(EoaType::kAbort, m_transactionNameId);
    m_transactionState = 3;
  }
}

void ADocumentMerge::continueEndOrAbort(bool ended) {
  ADocument* active = activeModel();
  ADocument* other = otherModel();
  // When all goes well the call enters at 1, ends the other part under state 2, calls itself with
  // that result and arrives at 3. A failure in the active part goes from 1 straight to 3.
  switch (m_transactionState) {
  case 1:
    if (ended) {
      m_transactionState = 2;
      const int result = other->endOrAbortUndoTransaction(EoaType::kEnd, m_transactionNameId);
      if (other->isInFailureMode()) return;
      continueEndOrAbort((result & 1) == 0);
    } else {
      m_transactionState = 3;
      other->endOrAbortUndoTransaction(EoaType::kAbort, m_transactionNameId);
    }
    return;
  case 2:
    m_transactionState = 3;
    if (ended) {
      // Arming waits until both parts have ended; if either one fails, this line is not reached
      // and neither item is armed.
      if (m_partnerItemInActive) m_partnerItemInActive->arm();
      if (m_partnerItemInOther) m_partnerItemInOther->arm();
    } else {
      // The other part failed after the active part ended: no half of the pair survives.
      active->getUndoMgrForWrite()->undoTransactions(1);
      // The undo alone would leave the active half available to redo, and a redo would bring it
      // back without its partner.
      if (UndoMgr* records = undoRecords(active)) records->destroyRedoItems();
    }
    return;
  case 3: return;
  default: dbgCrash(__LINE__, __FILE__, "a two-document transaction in an unknown state");
  }
}

// ---------------------------------------------------------------------------------------
// Change and conflict detection

int ADocumentMerge::findChangesAndConflicts() {
  // Uses the sets that the pairing in `createElementCorrespondence()` filled, so that step has to
  // come first.
  return findChangesAndConflicts(m_activeOnlyUpgrade, m_otherOnlyUpgrade);
}

int ADocumentMerge::findChangesAndConflicts(const qel::Set<ElementId>& activeOnlyUpgrade,
                                            const qel::Set<ElementId>& otherOnlyUpgrade) {
  ADocument* active = activeModel();
  ADocument* other = otherModel();
  // Two copies of one project begin with the same first episode. An empty GUID on either side
  // counts as no shared history, even if both are empty.
  const AString& firstActive = active->getHistory().firstEpisodeGuid();
  const AString& firstOther = other->getHistory().firstEpisodeGuid();
  if (firstActive.isEmpty() || firstOther.isEmpty() || firstActive.compare(firstOther) != 0)
    return kNoSharedHistory;

  const ElementCorrespondence& corr = getElementCorrespondence();
  DeletionParentMap parents[2];
  const EpisodeId upgrade(EpisodeId::kUpgrade);
  // Sorts an element without a partner: made in this copy it is an addition, otherwise the other
  // copy once had it and deleted it. Its deletion parents are collected in both cases, for the
  // groups formed at the end.
  auto classify = [&](bool side, ElementId e) {
    ADocument* doc = model(side);
    ConflictResolutionState& s = state(side);
    const qel::Set<EpisodeId>& here = onlyHere(side);
    const qel::Set<ElementId>& upgradeOnly = side ? activeOnlyUpgrade : otherOnlyUpgrade;
    const ElementHistory& h = doc->getElementHistory(e);
    // Elements in `upgradeOnly` did have a partner, so they skip the made-here test, which would
    // take their upgrade creation date for an addition.
    if (!upgradeOnly.contains(e)) {
      // Made here: in an episode only this copy has, by an upgrade that found no partner,
      // or in an episode no history names any more (its GUID gone, or none at all), which
      // the other copy cannot have shared.
      const int created = h.m_creationDate.asInteger();
      const DocumentHistory& history = doc->getHistory();
      // With 5 episodes the valid indices are 0 to 4, so a creation date of 5 counts as unnamed,
      // as does 3 if that episode's GUID is invalid. The upgrade marker is excluded because the
      // next test handles it by itself.
      const bool unnamed =
          h.m_creationDate != upgrade && (created < 0 || created >= history.getEpisodeCount() ||
                                          !history.getEpisode(created).isValid());
      if (h.m_creationDate == upgrade || here.contains(h.m_creationDate) || unnamed) {
        s.addAdded(e);
        addDeletionParents(parents[side ? 0 : 1], doc, e);
        return;
      }
    } else {
      DBG_ASSERT_MSG(h.m_creationDate == upgrade,
                     "an unpartnered upgrade element was made by an upgrade");
    }
    s.addDeleted(e);
    // Deleted there and modified here: the element is entered as both, so that the change can be
    // attached to the deletion's group later.
    if (here.contains(h.m_lastModificationDate)) s.addChanged(e);
    addDeletionParents(parents[side ? 0 : 1], doc, e);
  };
  for (ElementId e : corr.m_unpairedActive) classify(true, e);
  for (ElementId e : corr.m_unpairedOther) classify(false, e);

  // Only pairs whose element one copy may have changed are looked at: the correspondence
  // noted them on its walk, so detection costs what was changed, not what the project holds.
  for (const auto& [activeId, otherId] : corr.m_changeCandidates) {
    const ElemRec* a = active->getElemRec(activeId);
    const ElemRec* o = other->getElemRec(otherId);
    DBG_ASSERT_MSG(a && o, "both elements of a pair have records");
    const bool changedThere = onlyHere(false).contains(o->history().m_lastModificationDate);
    const bool changedHere = onlyHere(true).contains(a->history().m_lastModificationDate);
    // Each state stores the pair with its own id first. The two ids are also entered as changed
    // below, and `createPairedGhosts` relies on that, as it walks the changed elements.
    if (changedHere && changedThere) {
      state(true).addChangeChange(activeId, otherId);
      state(false).addChangeChange(otherId, activeId);
    }
    if (changedThere) state(false).addChanged(otherId);
    if (changedHere) state(true).addChanged(activeId);
  }

  // The order matters: closing needs the entries of all classified elements, the groups are formed
  // from the closed maps, and changes can be attached only to groups that exist.
  closeDeletionParents(parents[0], active);
  closeDeletionParents(parents[1], other);
  state(true).formGroups(parents[0]);
  state(false).formGroups(parents[1]);
  state(true).attachChangesToGroups(parents[0]);
  state(false).attachChangesToGroups(parents[1]);
  return hasUnresolvedConflicts() ? 1 : 0;
}

void ADocumentMerge::importEpisodes(int side, ADocument* into, ADocument* from) {
  DocumentHistory& history = into->getHistoryForWrite();
  // With 5 episodes before and 2 appended, `first` is 5 and `last` is 6, the range the undo item
  // covers. If nothing is appended, `last` is `first` - 1, an empty range.
  const int first = history.getEpisodeCount();
  history.appendEpisodesFrom(side != 0, from->getHistory(), *m_episodeCorrespondence);
  const int last = history.getEpisodeCount() - 1;
  addUndoItem(into, new EpisodesUndoItem(into, first, last));
}

void ADocumentMerge::mergeStyleSettings(int side, ADocument* into, ADocument* from) {
  getElementCorrespondence().mergeStyleSettings(side != 0, into, from);
}

// `reserveGhostIds` and `createUnpairedGhosts` each build this list and match ghosts to elements
// by position. The order must stay the same, and the state's additions and groups must not change
// between the two calls.
Arr<ElementId> ADocumentMerge::ghostList(const ConflictResolutionState& from) const {
  Arr<ElementId> list;
  for (const auto& [id, groups] : from.added()) list.append(id);
  const Arr<qel::Set<ElementId>>& groups = from.getGroups();
  for (int g = groups.size() - 1; g >= 0; --g)
    for (ElementId id : groups[g]) list.append(id);
  return list;
}

void ADocumentMerge::reserveGhostIds(int sideNumber, ADocument* into, ADocument* from) {
  const bool side = sideNumber != 0;
  // The ghosts stand in `into` for elements of the opposite document, hence the opposite state.
  const Arr<ElementId> list = ghostList(state(!side));
  if (list.isEmpty()) return;
  // One unbroken block, so that ghost i has the id `first` + i: three elements with `first` 500
  // get 500, 501 and 502.
  const ElementId first = into->reserveSequentialIds(static_cast<unsigned>(list.size()));
  ElementCorrespondence& corr = getElementCorrespondence();
  for (int i = 0; i < list.size(); ++i) {
    const ElementId ghost(first.asInt() + i);
    // `addPair` takes the active document's id first, so the arguments swap with the side that
    // receives the ghost.
    if (side)
      corr.addPair(ghost, list[i]);
    else
      corr.addPair(list[i], ghost);
  }
  if (!side || !from) return;
  // The upgrade histories of what the ghosts stand for, in the active document's terms, so
  // that copies Apply makes of them pair with later upgrades.
  const UpgradeElementHistorySet& theirs = from->getElemTable().getUpgradeHistories();
  UpgradeElementHistorySet& ours = into->getElemTableForWrite().getUpgradeHistoriesForWrite();
  for (ElementId f : list) {
    const ElementHistory& h = from->getElementHistory(f);
    // An element made by an upgrade is looked up under its own id, any other under its original
    // id, each together with the creation date.
    const bool byUpgrade = h.m_creationDate == EpisodeId(EpisodeId::kUpgrade);
    const UpgradeElementHistoryRec* rec =
        theirs.find(CrossDocumentElementId(byUpgrade ? f : h.m_originalId, h.m_creationDate));
    if (!rec) continue;
    UpgradeElementHistoryRec translated;
    if (!rec->mapIntoOtherDocument(true, m_episodeCorrespondence->m_otherToActive,
                                   corr.m_otherToActive, translated)) {
      dbgWarn(__LINE__, __FILE__, "an upgrade history does not translate into the active document",
              "the ghost's history is left out");
      continue;
    }
    ours.m_set.insert(translated);
  }
}

void ADocumentMerge::collectChangesPerView(int sideNumber, ADocument* doc) {
  const bool side = sideNumber != 0;
  ConflictResolutionState& s = state(side);
  // Gathers what takes part in a conflict: pairs changed on both sides, additions and changes
  // attached to a group, and members of conflict groups. Additions and changes without a group are
  // left out unless one of the other cases holds.
  Arr<ElementId> candidates;
  for (const auto& [here, there] : s.changeChange()) candidates.append(here);
  for (const auto& [id, groups] : s.added())
    if (!groups.isEmpty()) candidates.append(id);
  for (const auto& [id, groups] : s.changed())
    if (!groups.isEmpty()) candidates.append(id);
  const Arr<qel::Set<ElementId>>& groups = s.getGroups();
  for (int g = groups.size() - 1; g >= 0; --g)
    if (s.isConflictGroup(g))
      for (ElementId id : groups[g]) candidates.append(id);
  if (candidates.isEmpty()) return;
  // The document's index of its model views, in ascending id order as the element table
  // holds them, so that the sets cost what the views and the conflicts are rather than a
  // walk over every element.
  const Arr<ElementId> views = [doc] {
    Arr<ElementId> ids;
    for (ElementId id : doc->getAllDBViews()) ids.append(id);
    return ids;
  }();
  for (ElementId viewId : views) {
    const auto* view = dynamic_cast<const DBView*>(doc->getElement(viewId));
    if (!view) continue;
    for (ElementId id : candidates)
      if (view->isElementVisible(id)) s.addChangeToView(viewId, id);
  }
}

// Unpaired ghosts take the ids reserved for them; paired ones are given the local element they
// stand beside and no reserved id. `ghostIds` may be null.
void ADocumentMerge::createGhosts(bool unpaired, bool side, ADocument* into, ADocument* from,
                                  const Arr<ElementId>& foreignIds, Arr<ElementId>* ghostIds) {
  const qel::Map<ElementId, ElementId>& map = mapInto(side);
  OwnerArr<Element> ghosts;
  // `addElements` is handed the owning array, so these plain pointers are what the steps after it
  // use to reach the ghosts.
  Arr<GhostElement*> made;
  for (ElementId f : foreignIds) {
    auto* ghost = new GhostElement(into, f, unpaired ? ElementId() : map.lookup(f, ElementId()));
    ghosts.append(ghost);
    made.append(ghost);
  }
  if (made.isEmpty()) return;
  // Only the first id is looked up, since the reserved ids are consecutive. `foreignIds` must
  // therefore be in the order in which they were reserved.
  const ElementId first = unpaired ? map.lookup(foreignIds[0], ElementId()) : ElementId();
  into->addElements(&ghosts, first);
  if (ghostIds)
    for (GhostElement* ghost : made) ghostIds->append(ghost->id());
  // A second pass, so that all the new ghosts are in the document before the first one refreshes.
  for (GhostElement* ghost : made) ghost->refresh();
}

void ADocumentMerge::createUnpairedGhosts(int sideNumber, ADocument* into, ADocument* from) {
  const bool side = sideNumber != 0;
  const ConflictResolutionState& fromState = state(!side);
  const Arr<ElementId> list = ghostList(fromState);
  const int additions = fromState.added().size();
  createGhosts(true, side, into, from, list, nullptr);
  if (list.isEmpty()) return;
  const ElementId first = mapInto(side).lookup(list[0], ElementId());
  // The list starts with the additions. With 2 additions, 3 group members and `first` 500, ghosts
  // 500 and 501 are recorded as added and 502 to 504 as group ghosts.
  for (int i = 0; i < list.size(); ++i) {
    const ElementId ghost(first.asInt() + i);
    if (i < additions)
      state(side).addAddedGhost(ghost);
    else
      state(side).addGroupGhost(ghost);
  }
}

void ADocumentMerge::createPairedGhosts(int sideNumber, ADocument* into, ADocument* from) {
  const bool side = sideNumber != 0;
  UserChangeSetter notUser(into, false);
  const ConflictResolutionState& fromState = state(!side);
  // Changed elements attached to a group get no paired ghost here.
  Arr<ElementId> plain;
  for (const auto& [f, groups] : fromState.changed())
    if (groups.isEmpty()) plain.append(f);
  for (ElementId f : plain) {
    const ElementId local = mapInto(side).lookup(f, ElementId());
    const bool both = fromState.isChangeChangeConflict(f);
    Arr<ElementId> made;
    // One element per call, so that `made[0]` is sure to be the ghost of `f`.
    createGhosts(false, side, into, from, Arr<ElementId>{f}, &made);
    if (made.isEmpty()) continue;
    state(side).addPairedGhost(made[0], local);
    // An element changed on both sides is already a conflict in this state, so just the one-sided
    // changes are noted as made there.
    if (!both) state(side).addChangedThereOnly(local);
  }
}

// ---------------------------------------------------------------------------------------
// Merge mode

void ADocumentMerge::applyStyleOverrider(ADocument* doc, bool on) {
  if (!doc) return;
  // Switching off clears whatever overrider is set, while the destructor clears just its own.
  if (GraphicsMgr* graphics = doc->getGraphicsMgr())
    graphics->m_pStyleOverrider = on ? m_styleOverrider.get() : nullptr;
}

void MergeImageClickCallback::onImageClick(ElementId id) {
  m_pMerge->applyToolToElement(m_pDoc, id);
}

void ADocumentMerge::installImageClickCallbacks() {
  // The function is looked up by name at run time. Without it the merge goes on, and clicks in
  // images have no effect.
  auto set = buildingModules::lookupDllFncAs<buildingModules::SetImgClkCallbackFn>(
      kMauvelDll, "setImgClkCallback");
  if (!set) {
    dbgWarn(__LINE__, __FILE__, "setImgClkCallback is missing", "clicks in images resolve nothing");
    return;
  }
  for (bool active : {true, false}) {
    ADocument* doc = model(active);
    Owner<MergeImageClickCallback>& slot =
        active ? m_activeImageClickCallback : m_otherImageClickCallback;
    // The merge owns the callback and the module receives a plain pointer, so the registration
    // must be removed before the callback is destroyed.
    slot.reset(new MergeImageClickCallback(doc, this));
    set(doc, slot.get());
  }
}

// Passes null for each document still open. The callback objects themselves stay until the next
// install or the destructor. A missing function needs no warning here, as nothing could have been
// installed.
void ADocumentMerge::removeImageClickCallbacks() {
  auto set = buildingModules::lookupDllFncAs<buildingModules::SetImgClkCallbackFn>(
      kMauvelDll, "setImgClkCallback");
  if (!set) return;
  for (bool active : {true, false})
    if (ADocument* doc = model(active)) set(doc, nullptr);
}
