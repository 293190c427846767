// Apply: each document deletes what is to go, turns the ghosts of what comes over into
// copies of the other document's elements, takes over the other version of elements
// changed there or chosen from there, merges its per-document records, makes its elements
// consistent and regenerates; both parts run in one two-document transaction.
#include "exchange/ADocumentMerge.h"

#include "exchange/AdditionDeletionTracker.h"
#include "exchange/ElementCorrespondence.h"
#include "exchange/GhostElement.h"
#include "frame/MessageBox.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/BuildingModules.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "regen/RegenDriver.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/GRep.h"

namespace {

constexpr int kApplyName = 38641;
constexpr long kFullUpdate = 1;

// The array keeps the set's iteration order, which makeElementsConsistent later walks backwards.
Arr<ElementId> toArr(const qel::Set<ElementId>& ids) {
  Arr<ElementId> out;
  out.reserve(ids.size());
  for (ElementId id : ids) out.append(id);
  return out;
}

// The record is created on first use and added to the document. applyCommand calls this inside its
// transaction, so an abort can take a new record away again; the pointer must not be kept across
// the end of the transaction.
AdditionDeletionTracker* trackerOf(ADocument* doc) {
  auto* tracker = getAppInfoAs<AdditionDeletionTracker>(doc, AIT_AdditionDeletionTracker);
  if (!tracker) {
    tracker = new AdditionDeletionTracker(doc);
    AppInfo::addAppInfo(doc, tracker);
  }
  return tracker;
}

// Ids without an element are skipped, so the set may name elements deleted since they were noted.
// apply runs this twice on the same set: once after the consistency step and once after the roofs
// have been adjusted.
Err markAndRegenerate(ADocument* doc, const qel::Set<ElementId>& touched) {
  for (ElementId id : touched)
    if (Element* element = doc->getElement(id)) markAllAtomsTouched(element, doc);
  return doc->regenerate();
}

} // namespace

// All id sets are worked out first, then the active document is applied, then the other one, then
// the ghosts left in both are regenerated. The first error skips the remaining steps and aborts
// the whole transaction, so neither document keeps half an Apply. The result is that error, or
// ErrSuccess.
Err ADocumentMerge::applyCommand() {
  ADocument* active = activeModel();
  ADocument* other = otherModel();
  // A building-module function the Apply needs that is missing refuses the Apply before
  // anything changes.
  if (!buildingModules::lookupDllFncAs<buildingModules::MakeRoofsConsistentExportFn>(
          kBriskoDll, "makeRoofsConsistentExport")) {
    AfxMessageBox(
        AString(
            L"The building module lacks makeRoofsConsistentExport: the changes are not applied."),
        MB_OK);
    return ErrFailure;
  }
  beginUndoTransaction(kApplyName);
  auto mapped = [this](ADocument* doc, const qel::Set<ElementId>& ids) {
    // An element without a partner has nothing to map to: it is left out.
    qel::Set<ElementId> out;
    for (ElementId id : ids)
      if (ElementId there = getCorrespondingId(doc, id); there.isValid()) out.insert(there);
    return out;
  };
  // `a` and `e` hold ids of the active document, `b` and `f` ids of the other. Mapping turns each
  // set into partner ids on the opposite side: `c` and `g` are active ids, `d` and `h` ids of the
  // other document. If `f` holds 77 of the other document and its ghost in the active one is 40,
  // `g` holds 40. Mixing up the two id spaces would delete or copy unrelated elements.
  qel::Set<ElementId> a, b, e, f;
  state(true).collectToDelete(&a);
  state(false).collectToDelete(&b);
  const qel::Set<ElementId> d = mapped(active, a);
  const qel::Set<ElementId> c = mapped(other, b);
  state(true).collectToCopy(&e);
  state(false).collectToCopy(&f);
  const qel::Set<ElementId> h = mapped(active, e);
  const qel::Set<ElementId> g = mapped(other, f);

  // Tracking is switched on for both documents before anything is deleted, because the recorded
  // deletions are read back after each apply.
  AdditionDeletionTracker* trackers[2] = {trackerOf(active), trackerOf(other)};
  const bool wasTracking[2] = {trackers[0]->m_isTracking, trackers[1]->m_isTracking};
  for (AdditionDeletionTracker* t : trackers) t->m_isTracking = true;

  // The active document goes first, and what it deleted is added to its state before the second
  // call. That call receives the list as `deletedThereByApply`, so the other document does not
  // keep references to elements that have just disappeared here.
  Err r = apply(active, a, c, g, b, state(false).deletedByApply());
  if (r == ErrSuccess) {
    state(true).addDeletedByApply(trackers[0]->m_deletedIds);
    r = apply(other, b, d, h, a, state(true).deletedByApply());
    m_activeDoc->updateAllViews(nullptr, kFullUpdate, nullptr);
    if (r == ErrSuccess) {
      state(false).addDeletedByApply(trackers[1]->m_deletedIds);
      r = regenerateGhosts();
    }
  }
  // True means abort.
  endOrAbortUndoTransaction(r != ErrSuccess);
  m_activeDoc->updateAllViews(nullptr, kFullUpdate, nullptr);
  m_otherDoc->updateAllViews(nullptr, kFullUpdate, nullptr);
  for (int i = 0; i < 2; ++i) {
    // The records may have been put back by the abort: look them up again.
    auto* t =
        getAppInfoAs<AdditionDeletionTracker>(i == 0 ? active : other, AIT_AdditionDeletionTracker);
    if (!t) continue;
    // The earlier tracking setting returns after success and failure alike. A tracker that was off
    // also loses the ids gathered during the Apply, while one that was already on keeps its lists.
    t->m_isTracking = wasTracking[i];
    if (!wasTracking[i]) {
      t->m_deletedIds.clear();
      t->m_addedIds.clear();
    }
  }
  return r;
}

// Returns an element that belongs to no document yet, with its references already expressed in ids
// of `into`; the caller takes it over. `notCopied` holds ids of `from` and is consulted during the
// copying, so the remapping has to come afterwards. The result is null when `from` no longer has
// the element or it cannot be copied, and `grep` is then left alone.
Element* ADocumentMerge::copyForeignElement(ADocument* into, ADocument* from,
                                            const qel::Map<ElementId, ElementId>& map,
                                            const qel::Set<ElementId>& notCopied,
                                            ElementId foreignId, Owner<GRep>* grep) {
  if (!from->getElement(foreignId)) return nullptr;
  Owner<GRep> graphics;
  // The graphics are copied separately from the element, and need their own remapping below. An
  // element without graphics leaves the owner empty.
  if (const GRep* source = from->getGRep(foreignId)) graphics = copyObjectAs<GRep>(*source);
  Element* copy =
      from->copyElement(foreignId, [&notCopied](ElementId id) { return notCopied.contains(id); });
  if (!copy) return nullptr;
  remapIdentifiers(static_cast<AObject*>(copy), AObject::classInfo(), map);
  redirectDocumentPointers(*copy, from, into);
  remapGhostGRep(graphics.get(), map, from, into);
  if (grep) *grep = std::move(graphics);
  return copy;
}

// Episodes are numbered per document, so both dates are translated through `episodes`; one without
// an entry becomes a default EpisodeId.
void ADocumentMerge::copyHistory(ADocument* doc, ElementId here, ADocument* other,
                                 ElementId foreignId,
                                 const qel::Map<EpisodeId, EpisodeId>& episodes) {
  const ElementHistory& theirs = other->getElementHistory(foreignId);
  const EpisodeId upgrade(EpisodeId::kUpgrade);
  const EpisodeId created = episodes.lookup(theirs.m_creationDate, EpisodeId());
  const EpisodeId modified = episodes.lookup(theirs.m_lastModificationDate, EpisodeId());
  // An element whose creation maps to the upgrade episode counts as its own original here;
  // otherwise the original id of the other document is kept unchanged. For a foreign element
  // copied to id 812, the original is 812 in the first case and the foreign record's m_originalId
  // in the second.
  const ElementId original = created == upgrade ? here : theirs.m_originalId;
  setElementHistoryOrigin(doc, here, ElementHistory(original, created, modified));
  restoreElementHistory(doc, here, ElementHistory(original, created, modified));
}

// The local id survives in both cases: an existing element is replaced in place, and one already
// deleted, such as a dependent lost in the deletions, is added again under its old id. When the
// foreign element cannot be copied, the document is left as it was and the result is false.
bool ADocumentMerge::takeOverOtherVersion(ADocument* doc, ElementId local, ADocument* other,
                                          ElementId foreignId,
                                          const qel::Set<ElementId>& notCopied) {
  const bool side = isActive(doc);
  Owner<GRep> grep;
  Element* copy = copyForeignElement(doc, other, mapInto(side), notCopied, foreignId, &grep);
  if (!copy) {
    dbgPrintf("Merge: paired ghost vanished!\n");
    return false;
  }
  if (doc->getElement(local)) {
    // The undo manager must hear of the element before it is replaced. The new record starts with
    // the local history, which copyHistory below overwrites with the translated one.
    doc->getUndoMgrForWrite()->preTouchElement(local);
    ElemRec record(local);
    record.history() = doc->getElementHistory(local);
    record.setElement(copy);
    doc->replaceElement(local, &record, nullptr, true);
  } else {
    doc->addElement(copy, local);
  }
  if (grep) doc->addGRep(local, grep.release());
  copyHistory(doc, local, other, foreignId, episodeMapInto(side));
  return true;
}

// `deleteHere`, `deleteThereHere` and `copyThereHere` are ids of `doc`; `deleteThere` and
// `deletedThereByApply` are ids of the other document. The order matters: deletions come first,
// then copies and taken-over versions, then the records, and only then consistency and
// regeneration, which need the complete set of elements. An early return leaves partial changes
// behind for the caller to abort.
Err ADocumentMerge::apply(ADocument* doc, const qel::Set<ElementId>& deleteHere,
                          const qel::Set<ElementId>& deleteThereHere,
                          const qel::Set<ElementId>& copyThereHere,
                          const qel::Set<ElementId>& deleteThere,
                          const qel::Set<ElementId>& deletedThereByApply) {
  const bool side = isActive(doc);
  ConflictResolutionState& s = state(side);
  ADocument* other = model(!side);

  // The other document's elements that do not come here: the references copies make to
  // them are treated as deleted.
  qel::Set<ElementId> notCopied;
  // A ghost that is neither deleted nor copied stays a ghost, so its foreign element counts as
  // absent. With ghosts 10, 11 and 12, of which 10 is deleted and 11 copied, this loop adds only
  // the partner of 12; the partner of 10 arrives through `deleteThere`.
  for (const qel::Set<ElementId>* ghosts : {&s.conflictGhostIds(), &s.addedGhosts()})
    for (ElementId ghost : *ghosts)
      if (!deleteThereHere.contains(ghost) && !copyThereHere.contains(ghost))
        if (ElementId there = getCorrespondingId(doc, ghost); there.isValid())
          notCopied.insert(there);
  for (ElementId id : deleteThere) notCopied.insert(id);
  for (ElementId id : deletedThereByApply) notCopied.insert(id);

  UserChangeSetter notUser(doc, false);

  // Deletions, with their dependents noted first.
  Arr<ElementId> deletions = toArr(deleteHere);
  for (ElementId id : deleteThereHere) deletions.append(id);
  // The closure has to be computed while the elements still exist. If deleting 5 also takes 8 and
  // 9, the closure less the requested ids leaves 8 and 9 as dependents, which are brought back
  // further down.
  qel::Set<ElementId> closure;
  doc->computeDeletionClosure(deletions, &closure, nullptr);
  qel::Set<ElementId> deleted;
  for (ElementId id : deletions) deleted.insert(id);
  qel::Set<ElementId> dependents;
  for (ElementId id : closure)
    if (!deleted.contains(id)) dependents.insert(id);
  if (!deletions.isEmpty()) doc->deleteElementsAndChildren(deletions);
  // When `s_failApplyIn` names this document, the apply fails here with the deletions already
  // made, and applyCommand aborts them.
  if (s_failApplyIn == doc) return ErrFailure;

  // Copies in the place of the ghosts of what comes over.
  qel::Set<ElementId> touched;
  {
    OwnerArr<Element> copies;
    // The lists run in parallel: index i means the same element in each. A ghost that is skipped
    // leaves before the first append, which keeps them in step.
    Arr<ElementId> ghostIds;
    Arr<ElementId> foreignIds;
    Arr<GRep*> graphics;
    for (ElementId g : copyThereHere) {
      const auto* ghost = dynamic_cast<const GhostElement*>(doc->getElement(g));
      if (!ghost) {
        dbgWarn(__LINE__, __FILE__, "");
        continue;
      }
      Owner<GRep> grep;
      Element* copy =
          copyForeignElement(doc, other, mapInto(side), notCopied, ghost->foreignId(), &grep);
      if (!copy) {
        dbgPrintf("Merge: unpaired ghost vanished!\n");
        continue;
      }
      copies.append(copy);
      ghostIds.append(g);
      foreignIds.append(ghost->foreignId());
      graphics.append(grep.release());
    }
    if (!ghostIds.isEmpty()) {
      // The ghosts must go before the copies arrive, because each copy takes its ghost's id: a
      // copy of foreign 77 replacing ghost 40 becomes element 40, and references to 40 then reach
      // the real element.
      doc->deleteElementsWithoutCheckingChildren(ghostIds, 0);
      Arr<ElementId> ids = ghostIds;
      doc->internalAddElements(&copies, &ids, nullptr);
      for (int i = 0; i < ghostIds.size(); ++i) {
        if (graphics[i]) doc->addGRep(ghostIds[i], graphics[i]);
        copyHistory(doc, ghostIds[i], other, foreignIds[i], episodeMapInto(side));
        touched.insert(ghostIds[i]);
      }
    }
  }

  // Paired ghosts: the other version is taken over where it won, and the ghost goes.
  Arr<ElementId> ghostDeletions;
  const qel::Map<ElementId, ElementId> paired = s.pairedGhosts();
  // A discarded local version, or one changed only in the other document, gives way to the foreign
  // one; a kept version stays. In both cases the ghost is listed for deletion. A pair in none of
  // these sets is undecided and keeps its ghost.
  for (const auto& [ghostId, local] : paired) {
    if (s.discarded().contains(local) || s.changedThereOnly().contains(local)) {
      const auto* ghost = dynamic_cast<const GhostElement*>(doc->getElement(ghostId));
      DBG_ASSERT_MSG(ghost, "a paired ghost is a ghost");
      takeOverOtherVersion(doc, local, other, ghost->foreignId(), notCopied);
      touched.insert(local);
      ghostDeletions.append(ghostId);
    } else if (s.kept().contains(local)) {
      ghostDeletions.append(ghostId);
    }
  }

  // What the deletions took with them comes back as the other document's version.
  const qel::Map<ElementId, ElementId>& toThere = side ? getElementCorrespondence().m_activeToOther
                                                       : getElementCorrespondence().m_otherToActive;
  // These elements no longer exist, so taking over the other version adds them under their former
  // ids.
  for (ElementId dependent : dependents) {
    const ElementId* there = toThere.find(dependent);
    if (!there) {
      // Made here after the start (the consistency step of an earlier Apply, say): it has
      // no other version, and stays deleted.
      dbgWarn(__LINE__, __FILE__, "a deleted dependent has no partner in the other document",
              "it stays deleted");
      continue;
    }
    takeOverOtherVersion(doc, dependent, other, *there, notCopied);
    touched.insert(dependent);
  }

  // `deleted` names only the requested deletions, not the dependents, which may just have come
  // back.
  mergeAppInfos(side, doc, other, deleted, notCopied);

  // Changes and additions tracked by the state join the elements copied above. Ids that no longer
  // exist do no harm, since both users of the set skip them.
  for (const qel::Set<ElementId>* ids :
       {&s.appliedChanges(), &s.appliedAdditions(), &s.changedThereOnly()})
    for (ElementId id : *ids) touched.insert(id);
  for (const auto& [id, groups] : s.changed()) touched.insert(id);
  for (const auto& [id, groups] : s.added()) touched.insert(id);

  // The records come in ascending id order: each id goes straight to the end of the set.
  qel::Set<ElementId> all;
  doc->getElemTable().forEachElementId(
      [&all](ElementId id) { all.impl().emplace_hint(all.end(), id); });
  Err r = makeElementsConsistent(toArr(touched), doc, all);
  if (r != ErrSuccess) return r;
  if ((r = markAndRegenerate(doc, touched)) != ErrSuccess) return r;

  // The paired ghosts go only after the first regeneration has succeeded; the second one settles
  // what their removal changes.
  if (!ghostDeletions.isEmpty()) doc->deleteElementsAndChildren(ghostDeletions);
  if ((r = doc->regenerate()) != ErrSuccess) return r;

  auto roofs = buildingModules::lookupDllFncAs<buildingModules::MakeRoofsConsistentExportFn>(
      kBriskoDll, "makeRoofsConsistentExport");
  if (!roofs) return ErrFailure; // refused with a message before the transaction began
  if ((r = static_cast<Err>(roofs(doc))) != ErrSuccess) return r;
  doc->clearDocFailureInfo();

  // The roof step may have altered elements after the last regeneration, so the touched ones are
  // regenerated once more.
  if ((r = markAndRegenerate(doc, touched)) != ErrSuccess) return r;
  // Reached only when every step succeeded, so a failed apply does not move the state on.
  s.afterApply(doc, deleteThereHere, copyThereHere);
  return ErrSuccess;
}

// The first pass merges into the records `into` already has, the second creates those whose type
// only `from` has. A type handled in the first pass is found again in the second and skipped, so
// no record is merged twice.
void ADocumentMerge::mergeAppInfos(bool side, ADocument* into, ADocument* from,
                                   const qel::Set<ElementId>& deleted,
                                   const qel::Set<ElementId>& notCopied) {
  const qel::Map<Identifier, Identifier>& map = mapInto(side);
  const int count = into->getAppInfoArr().size();
  for (int i = 0; i < count; ++i) {
    AppInfo* record = into->m_appInfoArr[i];
    const AppInfo* theirs = AppInfo::getAppInfo(from, record->getInfoType());
    if (!theirs) dbgPrintf("Some type of AppInfo is present in only one document\n");
    // Called even when `theirs` is null, because `deleted` still concerns the record. Each
    // mergeIntoSelf must therefore accept a missing counterpart.
    record->mergeIntoSelf(deleted, theirs, notCopied, map);
  }
  const int theirCount = from->getAppInfoArr().size();
  for (int i = 0; i < theirCount; ++i) {
    const AppInfo* theirs = from->getAppInfoArr()[i];
    if (AppInfo::getAppInfo(into, theirs->getInfoType())) continue;
    dbgPrintf("Some type of AppInfo is present in only one document\n");
    // The new object gets the same runtime class as the other document's record. It starts empty
    // of their data: its document is set, it is added, and the merge then fills it with remapped
    // ids.
    AObject* made = theirs->GetRuntimeClass()->CreateObject();
    auto* record = dynamic_cast<AppInfo*>(made);
    if (!record) {
      delete made;
      dbgWarn(__LINE__, __FILE__, "a record of the other document cannot be made here",
              "it is left out");
      continue;
    }
    record->setADoc(into);
    DBG_ASSERT_MSG(record->getInfoType() == theirs->getInfoType(),
                   "a new record has the type it was made for");
    AppInfo::addAppInfo(into, record);
    record->mergeIntoSelf(deleted, theirs, notCopied, map);
  }
}

// Runs after both applies, when each document has its resulting elements.
Err ADocumentMerge::regenerateGhosts() {
  for (bool side : {true, false}) {
    ADocument* doc = model(side);
    const ConflictResolutionState& s = state(side);
    Arr<ElementId> ghosts;
    for (ElementId id : s.addedGhosts()) ghosts.append(id);
    for (ElementId id : s.conflictGhostIds()) ghosts.append(id);
    for (const auto& [ghost, local] : s.pairedGhosts()) ghosts.append(ghost);
    // The type check is needed because a copy takes over its ghost's id: an id listed as a ghost
    // may now be a real element, which is left alone here.
    for (ElementId id : ghosts)
      if (Element* element = doc->getElement(id); element && dynamic_cast<GhostElement*>(element))
        markAllAtomsTouched(element, doc);
    if (Err r = doc->regenerate(); r != ErrSuccess) return r;
  }
  return ErrSuccess;
}

// Elements are visited from the end of the list: 3, 7, 12 are handled as 12, 7, 3. `all` is handed
// to each of them as the ids present in the document. Missing elements are skipped, and the first
// failure stops the loop.
Err ADocumentMerge::makeElementsConsistent(const Arr<ElementId>& ids, ADocument* doc,
                                           const qel::Set<ElementId>& all) {
  for (int i = ids.size() - 1; i >= 0; --i) {
    Element* element = doc->getElement(ids[i]);
    if (!element) continue;
    if (Err r = element->makeConsistentGivenSet(doc, all); r != ErrSuccess) return r;
  }
  return ErrSuccess;
}
