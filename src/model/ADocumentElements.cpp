// What must go with the elements a deletion asks for, and independent copies of elements.
//
// The deletion closure starts from the request and works in passes. Each element met as a
// dependent (in the dependency graph) of an element on the work list is asked once what it
// depends on: its total parents (it dies with any one of them), the elements it merely
// refers to, and its dependency groups. A pass first follows the total parents, then tests
// the groups of every referrer of what the pass reached; the elements whose groups the
// deleted elements now satisfy start the next pass. Every element is scheduled at most
// once, so the passes end.

#include "model/ADocument.h"

#include "model/DependencySets.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "regen/ElemDep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace {

/// What the closure keeps for each element it meets.
struct ClosureBook {
  DependencySets sets;
  Arr<ElementId> dependents; ///< the elements that named this one among their parents
  Arr<ElementId> referrers;  ///< the elements that named it among what they refer to
  bool seen = false;         ///< asked what it depends on, or requested
  bool scheduled = false;    ///< on the work list
};

} // namespace

// ---------------------------------------------------------------------------------------
// Copying

Element* ADocument::copyElement(ElementId id, const qel::Closure1<ElementId, bool>& isDeleted) const {
  // Geometry nodes belong to the graphics, not to the element: a copy regenerates them.
  static const ADDEntry* const geometryNodes = [] {
    const ARuntimeClass* entry = ARuntimeClass::Find("GeomTabEntry");
    DBG_ASSERT(entry);
    const ADDEntry* field = entry->GetFieldDescription("m_pGNode");
    DBG_ASSERT(field);
    return field;
  }();
  Element* source = getElement(id);
  DBG_ASSERT(source);
  FieldFilter skip = [](const ADDEntry& e) { return &e == geometryNodes; };
  OutsidePointerMap outside;
  std::string failure;
  CopyOptions options;
  options.skip = &skip;
  options.outside = &outside;
  options.failure = &failure;
  Owner<Element> copy = copyObjectAs<Element>(*source, options);
  // A copy that could not be made, or that still points into other objects of the model
  // (anything but its document), is no independent copy: it is refused, and the source
  // stays where it is.
  if (!copy) {
    dbgWarn(__LINE__, __FILE__, "the element could not be copied", failure.c_str());
    return nullptr;
  }
  if (outside.size() != 1 || outside.begin()->first != this) {
    dbgWarn(__LINE__, __FILE__, "copied element had unresolved pointers besides document",
            "the copy is refused");
    return nullptr;
  }

  auto* self = const_cast<ADocument*>(this);
  RegenStepRepository::NoSteps noSteps(self->m_pRegenStepRepository.get());
  m_pUndoMgr->disableUndo(false);
  // The copy stands in the source's place while it learns what is deleted; the source goes
  // back on every path, so that nothing that throws meanwhile can lose it.
  ElemRec holder(id);
  holder.setElement(copy.release());
  Owner<ElemRec> sourceRecord;
  self->replaceElement(id, &holder, &sourceRecord, false);
  struct PutBack {
    ADocument* doc;
    ElementId id;
    UndoMgrInterface* undo;
    Owner<ElemRec>& sourceRecord;
    Owner<ElemRec> copyRecord;
    ~PutBack() {
      if (sourceRecord) doc->replaceElement(id, sourceRecord.get(), &copyRecord, false);
      undo->enableUndo(false);
    }
  } putBack{self, id, m_pUndoMgr.get(), sourceRecord, Owner<ElemRec>()};

  Element* made = getElement(id);
  Arr<ElementId> changed;
  {
    struct Collect {
      UndoMgrInterface* undo;
      ~Collect() { undo->finishCollectingElements(); }
    } collect{m_pUndoMgr.get()};
    m_pUndoMgr->startCollectingElements(&changed);
    made->updateForDeletion(isDeleted, self);
  }
  for (ElementId c : changed)
    if (c != id) {
      dbgWarn(__LINE__, __FILE__, "UpdateForDeletion modified more than this");
      break;
    }
  if (made->isLocked()) made->setLocked(false);
  self->replaceElement(id, sourceRecord.get(), &putBack.copyRecord, false);
  sourceRecord.reset();
  return putBack.copyRecord->relinquishElement();
}

// ---------------------------------------------------------------------------------------
// The deletion closure

void ADocument::computeDeletionClosure(const Arr<ElementId>& request, qel::Set<ElementId>* closure,
                                       qel::Set<ElementId>* related) const {
  closure->clear();
  if (related) related->clear();
  auto* self = const_cast<ADocument*>(this);
  const ElemDep* graph = getUpdatedElemDep(self);
  ControlledConstDocAccess access(this);

  std::unordered_map<ElementId, ClosureBook> books;
  books.reserve(static_cast<size_t>(request.size()) * 2);
  Arr<ElementId> work = request;
  for (ElementId id : request) {
    ClosureBook& book = books[id];
    DBG_ASSERT_MSG(!book.seen, "an element is asked for twice in a deletion");
    book.seen = true;
    book.scheduled = true;
  }

  qel::Set<ElementId> candidates;
  Arr<ElementId> watchers;
  qel::Set<ElementId> parents;
  qel::Set<ElementId> referenced;
  int passStart = 0;
  for (;;) {
    // Total dependents: an element dies with any one of its parents.
    for (int i = passStart; i < work.size(); ++i) {
      ElementId e = work[i];
      if (!isElementValid(e)) continue;
      closure->insert(e);
      // A copy: what the dependents answer must not pull the list from under the walk.
      const Arr<ElementId> graphDependents = graph->getDependents(e);
      for (ElementId c : graphDependents) {
        if (!c.isValid()) continue;
        ClosureBook& dependent = books[c];
        if (dependent.seen) continue;
        dependent.seen = true;
        Element* element = getElement(c);
        DBG_ASSERT_MSG(element, "the dependency graph names an element the document lacks");
        parents.clear();
        referenced.clear();
        element->addDeletionParents(&parents, &dependent.sets, &referenced);
        checkDependencyConsistency(element, referenced, dependent.sets, parents);
        for (ElementId p : parents) books[p].dependents.append(c);
        for (ElementId r : referenced) books[r].referrers.append(c);
      }
      if (related) {
        watchers.clear();
        graph->getClassWatchers(access, e, &watchers);
        for (ElementId w : watchers) candidates.insert(w);
      }
      // The books may have grown: look this one up again.
      for (ElementId x : books[e].dependents) {
        ClosureBook& dying = books[x];
        if (dying.scheduled) continue;
        dying.scheduled = true;
        work.append(x);
      }
    }

    // Groups: a referrer dies once the deleted members of one of its groups weigh enough.
    qel::Set<ElementId> tested;
    Arr<ElementId> collected;
    // Summed wide, so that weights read from a damaged document cannot overflow.
    auto satisfied = [closure](const DependencyGroup& group) {
      int64_t sum = 0;
      for (const auto& [member, weight] : group.m_memberWeights)
        if (closure->contains(member)) sum += weight;
      return sum >= group.m_requiredWeight;
    };
    for (int i = passStart; i < work.size(); ++i) {
      auto found = books.find(work[i]);
      if (found == books.end()) continue;
      for (ElementId q : found->second.referrers) {
        if (!q.isValid()) continue;
        ClosureBook& referrer = books[q];
        if (referrer.scheduled || !tested.insert(q)) continue;
        const Arr<DependencyGroup>& groups = referrer.sets.m_groups;
        for (int g = groups.size() - 1; g >= 0; --g) {
          if (!satisfied(groups[g])) continue;
          referrer.scheduled = true;
          collected.append(q);
          break;
        }
      }
    }
    if (collected.isEmpty()) break;
    passStart = work.size();
    for (ElementId q : collected) work.append(q);
  }
  closure->erase(ElementId());

  if (related) {
    for (ElementId id : *closure) {
      auto found = books.find(id);
      if (found == books.end()) continue;
      for (ElementId r : found->second.referrers) candidates.insert(r);
    }
    for (ElementId id : candidates)
      if (id.isValid() && !closure->contains(id)) related->insert(id);
  }
}
