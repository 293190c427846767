// The base behaviour of what an element depends on: the steps that recompute its facts,
// what its deletion depends on and what it merely refers to, what must be copied with it,
// how it lets go of deleted elements, and makeConsistent. Also the element's own write
// barrier, which the step query of a locked element switches off.

#include "model/Element.h"

#include "model/ADocument.h"
#include "model/DependencySets.h"
#include "model/ElemTable.h"
#include "model/GroupHelper.h"
#include "model/GroupMembership.h"
#include "params/ParamId.h"
#include "params/ParamStorage.h"
#include "regen/GeomStep.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <optional>
#include <utility>

namespace {

// One flag for the whole process: some element is inside makeConsistent.
bool s_insideMakeConsistent = false;

// Above zero while a locked element's step query moves elements by nothing: whatever that
// move would record or touch is not a change.
int s_zeroMoveQueries = 0;

/// For its lifetime no element records itself for undo or marks an atom touched, and the
/// document in transaction, when the element is one of it, records and queues nothing.
class ZeroMoveQuery {
public:
  explicit ZeroMoveQuery(const ControlledDocAccess& access) {
    ++s_zeroMoveQueries;
    ADocument* doc = UndoMgrInterface::s_pCurrentDocumentInTransaction;
    if (doc && access.compare(doc) && doc->getUndoMgrForWrite()) {
      m_pDoc = doc;
      m_noSteps.emplace(doc->getRegenStepRepository());
      doc->getUndoMgrForWrite()->disableUndo(false);
    }
  }
  ~ZeroMoveQuery() {
    if (m_pDoc) m_pDoc->getUndoMgrForWrite()->enableUndo(false);
    --s_zeroMoveQueries;
  }
  ZeroMoveQuery(const ZeroMoveQuery&) = delete;
  ZeroMoveQuery& operator=(const ZeroMoveQuery&) = delete;

private:
  ADocument* m_pDoc = nullptr;
  std::optional<RegenStepRepository::NoSteps> m_noSteps;
};

/// The geometry step lists of the BRep chain, in chain order.
constexpr GStepType kBRepLists[] = {GStepBRepForm, GStepBRepAdjust, GStepBRepCutOut,
                                    GStepBRepTweak};

} // namespace

// ---------------------------------------------------------------------------------------
// The element's write barrier

void Element::preTouchElement() {
  // An element that is not in a document yet has nothing to record.
  if (m_id.isValid() && s_zeroMoveQueries == 0) m_docAccess.preTouchElement(m_id);
}

void Element::markAtomTouched(const Atom& atom) {
  DBG_ASSERT_MSG(atom.getElementId() == m_id, "an element touches only its own atoms");
  if (m_id.isValid() && s_zeroMoveQueries == 0) m_docAccess.markAtomTouched(atom);
}

void Element::markAtomTouched(AtomType type, int index) {
  if (m_id.isValid() && s_zeroMoveQueries == 0) m_docAccess.markAtomTouched(type, m_id, index);
}

void Element::changeAppearance() {
  if (m_id.isValid() && s_zeroMoveQueries == 0) m_docAccess.changeAppearance(m_id);
}

// ---------------------------------------------------------------------------------------
// Regeneration steps

void Element::getDetermRegenSteps(Arr<RegenStep*>* steps) const {
  if (isAtomic()) steps->append(new RegenAtomicElementStep(m_id));
  for (int type = GStepNonBRep; type <= GStepBRepTweak; ++type) {
    for (GeomStep* step : m_geomSteps->getGList(static_cast<GStepType>(type))) {
      if (type == GStepNonBRep)
        steps->append(new NonBRepGStepRegenStep(m_id, step->getId()));
      else
        steps->append(new BRepGStepRegenStep(m_id, step->getId()));
    }
  }
  if (m_locked) {
    // A locked element keeps every fact a move would change: a move of nothing tells which.
    // It is asked only; whatever it records or touches on the way is no change.
    Arr<Atom> moved;
    const double zero[3] = {0, 0, 0};
    {
      ZeroMoveQuery query(m_docAccess);
      const_cast<Element*>(this)->move(zero, &moved);
    }
    for (const Atom& atom : moved) {
      if (atom.getElementId() != m_id || atom.getType() == AtomType::Finish) continue;
      bool carried = false;
      for (RegenStep* s : *steps) carried = carried || s->getResult().compare(atom) == 0;
      if (!carried) steps->append(new DoNothingStep(atom));
    }
  }
  steps->append(new FinishRegenStep(m_id));
}

void Element::getDetermRegenStepDependencies(const ControlledConstDocAccess& access,
                                             Arr<Atom>* atoms) const {
  if (hasOwnElementTrait(*this, kOwnRegenSteps)) {
    // The class makes steps of its own: each is made and asked.
    Arr<RegenStep*> steps;
    getDetermRegenSteps(&steps);
    for (RegenStep* step : steps) {
      step->getParents(access, atoms);
      delete step;
    }
    return;
  }
  // The steps getDetermRegenSteps makes, asked for their parents without making them.
  auto* self = const_cast<Element*>(this);
  if (isAtomic()) self->getParentsAtomic(atoms);
  if (m_geomSteps->hasSteps()) {
    for (int type = GStepNonBRep; type <= GStepBRepTweak; ++type) {
      for (GeomStep* step : m_geomSteps->getGList(static_cast<GStepType>(type))) {
        if (type == GStepNonBRep)
          step->getParents(atoms, m_id);
        else
          BRepGStepRegenStep::appendParents(*this, *step, atoms);
      }
    }
  }
  // The do-nothing steps that hold a locked element's facts name no parents.
  if (hasOwnElementTrait(*this, kOwnAllAtoms)) {
    FinishRegenStep::appendParents(*self, atoms);
    return;
  }
  // Element's own getAllAtoms lists only the element's own atoms, its level among them:
  // that one stands for them all.
  self->finishOrGetParents(atoms);
  atoms->append(Atom(AtomType::AssociatedLevelId, m_id, -1));
}

// ---------------------------------------------------------------------------------------
// Deletion and copying

void Element::addDeletionParents(qel::Set<ElementId>* parents, DependencySets*,
                                 qel::Set<ElementId>* referenced) {
  // Callers may want one of the two sets only.
  qel::Set<ElementId> noParents, noReferences;
  if (!parents) parents = &noParents;
  if (!referenced) referenced = &noReferences;

  if (isAtomic()) {
    Arr<Atom> atoms;
    getParentsAtomic(&atoms);
    for (const Atom& atom : atoms) parents->insert(atom.getElementId());
  }
  // A BRep step is dropped when an element it depends on goes: the element survives. Most
  // elements have no steps, and walk no list.
  const bool hasSteps = m_geomSteps->hasSteps();
  for (GStepType type : kBRepLists) {
    if (!hasSteps) break;
    for (GeomStep* step : m_geomSteps->getGList(type)) {
      if (step->ignoreParentsInElemDelUpdate()) continue;
      Arr<Atom> atoms;
      step->getParents(&atoms, m_id);
      for (const Atom& atom : atoms)
        if (atom.getElementId() != m_id) referenced->insert(atom.getElementId());
    }
  }
  if (m_famId.isValid()) parents->insert(m_famId);
  if (m_ownerDBViewId.isValid()) parents->insert(m_ownerDBViewId);
  ElementId symbolId = getSymbolId();
  if (symbolId.isValid()) parents->insert(symbolId);
  for (const GroupMembership* membership : m_groupMemberships) {
    if (membership->getGroupId().asInt() < 0) continue;
    if (membership->isDeletionParentOfMember())
      parents->insert(membership->getGroupId());
    else
      referenced->insert(membership->getGroupId());
    membership->addCorrespMembersInOtherGroups(this, referenced, nullptr, nullptr);
  }
  if (const GroupHelper* helper = getGroupHelper()) {
    Arr<ElementId> members;
    helper->getMemberIds(&members);
    qel::Set<ElementId>* into = helper->areMembersTotalParents() ? parents : referenced;
    for (ElementId member : members) into->insert(member);
  }
  // User parameter elements whose values the element holds; the list borrows this
  // thread's spare one (a nested call finds none and makes its own).
  static thread_local Arr<ElementId> spare;
  Arr<ElementId> params = std::move(spare);
  params.clear();
  getDoubleParams().listParams(&params);
  getIntParams().listParams(&params);
  getAStringParams().listParams(&params);
  for (ElementId param : params)
    if (isParamElemId(param)) referenced->insert(param);
  spare = std::move(params);
}

void Element::addCopyChildren(qel::Set<ElementId>* children) {
  qel::Set<ElementId> parents, referenced;
  DependencySets sets;
  addDeletionParents(&parents, &sets, &referenced);
  // The elements this one refers to that would be deleted with it travel with it.
  for (ElementId id : referenced) {
    Element* other = getOtherElement(id);
    if (!other) continue;
    qel::Set<ElementId> otherParents, ignored;
    DependencySets otherSets;
    other->addDeletionParents(&otherParents, &otherSets, &ignored);
    if (otherParents.contains(m_id)) children->insert(id);
  }
}

void Element::updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument*) {
  // BRep steps that depend on a deleted element go; the next step moves into the index.
  for (GStepType type : kBRepLists) {
    for (int i = 0; i < m_geomSteps->getGList(type).size();) {
      GeomStep* step = m_geomSteps->getGList(type)[i];
      bool drop = false;
      if (!step->ignoreParentsInElemDelUpdate()) {
        Arr<Atom> atoms;
        step->getParents(&atoms, m_id);
        for (const Atom& atom : atoms) drop = drop || isDeleted(atom.getElementId());
      }
      if (drop)
        getGeomStepsForWrite().removeGStepByIdx(i, type);
      else
        ++i;
    }
  }
  // Group memberships: the element cannot survive when a membership says so, or when one of
  // the corresponding members in other groups that it names is being deleted.
  bool mustGo = false;
  for (const GroupMembership* membership : m_groupMemberships) {
    if (mustGo) break;
    if (membership->getGroupId().asInt() < 0) continue;
    qel::Set<ElementId> corresponding;
    membership->addCorrespMembersInOtherGroups(this, &corresponding, &isDeleted, &mustGo);
    for (ElementId id : corresponding) {
      if (mustGo) break;
      mustGo = isDeleted(id);
    }
  }
  if (mustGo) {
    preTouchElement();
    setMoribund(true);
  }

  // Values of deleted user parameters go from all three sets.
  Arr<ElementId> params;
  getDoubleParams().listParams(&params);
  getIntParams().listParams(&params);
  getAStringParams().listParams(&params);
  qel::Set<ElementId> dropped;
  for (ElementId param : params)
    if (isParamElemId(param) && isDeleted(param)) dropped.insert(param);
  for (ElementId param : dropped) {
    removeParamDouble(param);
    removeParamInt(param);
    removeParamAString(param);
  }
}

// ---------------------------------------------------------------------------------------
// makeConsistent

Err Element::makeConsistent(ADocument* doc) {
  if (s_insideMakeConsistent) dbgWarn(__LINE__, __FILE__, "Calling makeConsistent recursively");
  struct Restore {
    bool saved = s_insideMakeConsistent;
    ~Restore() { s_insideMakeConsistent = saved; }
  } restore;
  s_insideMakeConsistent = true;
  UserChangeSetter notTheUser(doc, false);

  UndoMgrInterface* undo = doc->getUndoMgrForWrite();
  bool undoEnabled = undo->isUndoEnabled();
  // With undo on, the elements the element depended on when the transaction first touched
  // it; otherwise every element of the document.
  qel::Set<ElementId> candidates;
  if (undoEnabled) {
    undo->getOldElementRefs(m_id, &candidates);
  } else {
    // The ids come in ascending order: each goes straight to the end of the set.
    doc->getElemTable().forEachElementId(
        [&candidates](ElementId id) { candidates.impl().emplace_hint(candidates.end(), id); });
  }
  Err result = makeConsistentGivenSet(doc, candidates);
  undo->updateAllElementRefs();
  // Without undo (a document being upgraded) nothing could take the change back.
  if (!undoEnabled && result != ErrSuccess)
    throw Archive::Exception("an element could not be made consistent (cause 4)");
  return result;
}

void warnIfInsideMakeConsistent() {
  if (s_insideMakeConsistent)
    dbgWarn(__LINE__, __FILE__,
            "Calling something naughty, presumably regenerate, inside makeConsistent");
}
