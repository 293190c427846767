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

/// The state of one deletion closure and its two passes.
class DeletionClosure {
public:
  DeletionClosure(const ADocument& doc, const ElemDep& graph, qel::Set<ElementId>* closure,
                  bool wantRelated)
      : m_doc(doc), m_graph(graph), m_access(&doc), m_closure(closure), m_wantRelated(wantRelated) {
  }

  /// The requested elements start the work list.
  void request(const Arr<ElementId>& ids) {
    m_books.reserve(static_cast<size_t>(ids.size()) * 2);
    for (ElementId id : ids) {
      ClosureBook& book = m_books[id];
      DBG_ASSERT_MSG(!book.seen, "an element is asked for twice in a deletion");
      book.seen = true;
      book.scheduled = true;
      m_work.append(id);
    }
  }

  /// Runs the passes until one adds nothing.
  void run() {
    int passStart = 0;
    for (;;) {
      followTotalParents(passStart);
      Arr<ElementId> collected = collectSatisfiedGroups(passStart);
      if (collected.isEmpty()) break;
      passStart = m_work.size();
      for (ElementId q : collected) m_work.append(q);
    }
    m_closure->erase(ElementId());
  }

  /// The elements that survive but watched or referred to what goes.
  void collectRelated(qel::Set<ElementId>* related) {
    for (ElementId id : *m_closure) {
      auto found = m_books.find(id);
      if (found == m_books.end()) continue;
      for (ElementId r : found->second.referrers) m_candidates.insert(r);
    }
    for (ElementId id : m_candidates)
      if (id.isValid() && !m_closure->contains(id)) related->insert(id);
  }

private:
  /// The first pass: an element dies with any one of its total parents. Every element met
  /// as a dependent is asked once what it depends on.
  void followTotalParents(int passStart) {
    for (int i = passStart; i < m_work.size(); ++i) {
      ElementId e = m_work[i];
      if (!m_doc.isElementValid(e)) continue;
      m_closure->insert(e);
      // A copy: what the dependents answer must not pull the list from under the walk.
      const Arr<ElementId> graphDependents = m_graph.getChildren(e);
      for (ElementId c : graphDependents)
        if (c.isValid()) askDependent(c);
      if (m_wantRelated) {
        m_watchers.clear();
        m_graph.addWildcardChildren(m_access, e, &m_watchers);
        for (ElementId w : m_watchers) m_candidates.insert(w);
      }
      // The books may have grown: look this one up again.
      for (ElementId x : m_books[e].dependents) {
        ClosureBook& dying = m_books[x];
        if (dying.scheduled) continue;
        dying.scheduled = true;
        m_work.append(x);
      }
    }
  }

  void askDependent(ElementId c) {
    ClosureBook& dependent = m_books[c];
    if (dependent.seen) return;
    dependent.seen = true;
    Element* element = m_doc.getElement(c);
    DBG_ASSERT_MSG(element, "the dependency graph names an element the document lacks");
    m_parents.clear();
    m_referenced.clear();
    element->addDeletionParents(&m_parents, &dependent.sets, &m_referenced);
    checkDependencyConsistency(element, m_referenced, dependent.sets, m_parents);
    for (ElementId p : m_parents) m_books[p].dependents.append(c);
    for (ElementId r : m_referenced) m_books[r].referrers.append(c);
  }

  /// The second pass: a referrer of what this pass reached dies once the deleted members of
  /// one of its groups weigh enough; those start the next pass.
  Arr<ElementId> collectSatisfiedGroups(int passStart) {
    qel::Set<ElementId> tested;
    Arr<ElementId> collected;
    for (int i = passStart; i < m_work.size(); ++i) {
      auto found = m_books.find(m_work[i]);
      if (found == m_books.end()) continue;
      for (ElementId q : found->second.referrers) {
        if (!q.isValid()) continue;
        ClosureBook& referrer = m_books[q];
        if (referrer.scheduled || !tested.insert(q)) continue;
        const Arr<DependencyGroup>& groups = referrer.sets.m_groups;
        for (int g = groups.size() - 1; g >= 0; --g) {
          if (!isSatisfied(groups[g])) continue;
          referrer.scheduled = true;
          collected.append(q);
          break;
        }
      }
    }
    return collected;
  }

  // Summed wide, so that weights read from a damaged document cannot overflow.
  bool isSatisfied(const DependencyGroup& group) const {
    int64_t sum = 0;
    for (const auto& [member, weight] : group.m_memberWeights)
      if (m_closure->contains(member)) sum += weight;
    return sum >= group.m_requiredWeight;
  }

  const ADocument& m_doc;
  const ElemDep& m_graph;
  ControlledConstDocAccess m_access;
  qel::Set<ElementId>* m_closure;
  bool m_wantRelated;
  std::unordered_map<ElementId, ClosureBook> m_books;
  Arr<ElementId> m_work;
  qel::Set<ElementId> m_candidates;
  // Scratch, kept across the elements asked.
  Arr<ElementId> m_watchers;
  qel::Set<ElementId> m_parents;
  qel::Set<ElementId> m_referenced;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Copying

Element* ADocument::copyElement(ElementId id,
                                const qel::Closure1<ElementId, bool>& isDeleted) const {
  // Geometry nodes belong to the graphics, not to the element: a copy regenerates them.
  static const ADDEntry* const geometryNodes = [] {
    const ARuntimeClass* entry = ARuntimeClass::Find("GeomTabEntry");
    DBG_ASSERT_MSG(entry, "the copied element's class has a data dictionary");
    const ADDEntry* field = entry->GetFieldDescription("m_pGNode");
    DBG_ASSERT_MSG(field, "the data dictionary entry has its field");
    return field;
  }();
  Element* source = getElement(id);
  DBG_ASSERT_MSG(source, "the element to copy has the field");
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
  const ElemDep* graph = getUpdatedElemDep(const_cast<ADocument*>(this));
  DeletionClosure deletion(*this, *graph, closure, related != nullptr);
  deletion.request(request);
  deletion.run();
  if (related) deletion.collectRelated(related);
}
