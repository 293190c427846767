// The closure of a cut or copy and its paste. The closure walks from each requested
// element to its deletion parents and groups the elements into dependency cycles
// (strongly connected components): a cycle that holds a requested element is cut whole,
// and what it depends on outside the cut stays behind as the copies' parents.

#include "exchange/ElementCutting.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/ElementIdUtils.h"
#include "model/GroupHelper.h"
#include "model/PasteHelper.h"
#include "params/Symbol.h"
#include "regen/RegenDriver.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"

#include <string>
#include <vector>

CuttingEnvironment::~CuttingEnvironment() = default;

// ---------------------------------------------------------------------------------------
// Functions on sets of ids

namespace {

/// The element, or null with a developer warning naming the id.
Element* existingElement(ADocument* doc, ElementId id) {
  Element* element = doc->getElement(id);
  if (!element) {
    const std::string note = "id " + std::to_string(id.asInt());
    dbgWarn(__LINE__, __FILE__, "a cut names an id without an element; it is passed over",
            note.c_str());
  }
  return element;
}

/// The first set addDeletionParents fills; the other two are discarded.
void deletionParentsOf(Element* element, qel::Set<ElementId>* parents) {
  DependencySets sets;
  qel::Set<ElementId> referenced;
  element->addDeletionParents(parents, &sets, &referenced);
}

void insertAll(qel::Set<ElementId>* into, const qel::Set<ElementId>& from) {
  for (ElementId id : from) into->insert(id);
}

qel::Set<ElementId> minus(const qel::Set<ElementId>& a, const qel::Set<ElementId>& b) {
  qel::Set<ElementId> out;
  for (ElementId id : a)
    if (!b.contains(id)) out.insert(id);
  return out;
}

} // namespace

bool isSymbolOrRetainedGroup(ADocument* doc, ElementId id) {
  Element* element = doc->getElement(id);
  if (!element) return false;
  if (element->IsKindOf(&Symbol::classInfo())) return true;
  GroupHelper* group = element->getGroupHelper();
  return group && group->retainGroupAsParentInCutting();
}

void splitSymbolsAndGroups(const qel::Set<ElementId>& ids, ADocument* doc,
                           qel::Set<ElementId>* symbolsAndGroups, qel::Set<ElementId>* others) {
  for (ElementId id : ids) {
    if (isSymbolOrRetainedGroup(doc, id)) {
      if (symbolsAndGroups) symbolsAndGroups->insert(id);
    } else {
      others->insert(id);
    }
  }
}

void directDeletionParents(ADocument* doc, const qel::Set<ElementId>& ids,
                           qel::Set<ElementId>* out) {
  out->clear();
  for (ElementId id : ids)
    if (Element* element = existingElement(doc, id)) deletionParentsOf(element, out);
  for (ElementId id : ids) out->erase(id);
}

void deletionClosureOf(ADocument* doc, const qel::Set<ElementId>& ids, qel::Set<ElementId>* out) {
  Arr<ElementId> request;
  request.reserve(ids.size());
  for (ElementId id : ids) request.append(id);
  doc->computeDeletionClosure(request, out, nullptr);
}

namespace {
/// wouldLoseReferences with what travels given as a test, so that a caller need not build
/// the set.
template <class Travels> bool losesReferences(const DependencySets& sets, Travels travels) {
  for (int g = sets.m_groups.size() - 1; g >= 0; --g) {
    const DependencyGroup& group = sets.m_groups[g];
    if (group.isSatisfied([&](ElementId member) { return !travels(member); })) return true;
  }
  return false;
}
} // namespace

bool wouldLoseReferences(const qel::Set<ElementId>& travelling, const DependencySets& sets) {
  return losesReferences(sets, [&](ElementId id) { return travelling.contains(id); });
}

bool findElementsLosingReferences(ADocument* doc, const qel::Set<ElementId>& cutElements,
                                  const qel::Set<ElementId>& travelling, qel::Set<ElementId>* out) {
  for (ElementId id : cutElements) {
    Element* element = doc->getElement(id);
    if (!element) continue;
    qel::Set<ElementId> parents, referenced;
    DependencySets sets;
    element->addDeletionParents(&parents, &sets, &referenced);
    if (wouldLoseReferences(travelling, sets)) out->insert(id);
  }
  return !out->isEmpty();
}

// ---------------------------------------------------------------------------------------
// The dependency cycles

namespace {

struct CutComponent {
  Arr<ElementId> m_members;
  bool m_holdsRequested = false;
  bool m_dependsOnCut = false;
};

/// The components found so far. A visited element's state is its (negative) visit number
/// while its component is open, and the index of its component once closed. The visit is
/// Tarjan's, run with an explicit stack so that a long chain of parents cannot exhaust the
/// call stack; it visits the elements and closes the components in the order the
/// recursive visit would.
class CutComponentTable {
public:
  CutComponentTable(ADocument* doc, const qel::Set<ElementId>& request)
      : m_doc(doc), m_request(request) {}

  void visit(ElementId root);

  const CutComponent& componentOf(ElementId id) const { return m_components[*m_state.find(id)]; }
  const Arr<CutComponent>& components() const { return m_components; }

private:
  struct Frame {
    ElementId id;
    int number; // the visit number
    int low;    // the earliest visit reached
    std::vector<ElementId> parents;
    size_t next = 0; // the next parent to visit
    bool holdsRequested = false;
    bool dependsOnCut = false;
    size_t stackBase; // where this element's open members start on the stack
  };

  /// Earlier in visit order: visit numbers count down from -1.
  static bool earlier(int a, int b) { return a > b; }
  void open(ElementId id, std::vector<Frame>* frames);

  ADocument* m_doc;
  const qel::Set<ElementId>& m_request;
  Arr<CutComponent> m_components;
  qel::Map<ElementId, int> m_state;
  int m_nextVisit = -1;
  std::vector<ElementId> m_open; // the elements of components not yet closed
};

void CutComponentTable::open(ElementId id, std::vector<Frame>* frames) {
  const int n = m_nextVisit--;
  m_state.set(id, n);
  Frame frame{id, n, n, {}, 0, false, false, m_open.size()};
  if (Element* element = existingElement(m_doc, id)) {
    qel::Set<ElementId> parents;
    deletionParentsOf(element, &parents);
    parents.erase(ElementId());
    frame.parents.assign(parents.begin(), parents.end());
  }
  m_open.push_back(id);
  frames->push_back(std::move(frame));
}

void CutComponentTable::visit(ElementId root) {
  if (m_state.contains(root)) return;
  std::vector<Frame> frames;
  open(root, &frames);
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next < top.parents.size()) {
      ElementId parent = top.parents[top.next++];
      if (const int* s = m_state.find(parent)) {
        if (*s >= 0) {
          const CutComponent& c = m_components[*s];
          top.dependsOnCut = top.dependsOnCut || c.m_holdsRequested || c.m_dependsOnCut;
        } else if (earlier(*s, top.low)) {
          top.low = *s;
        }
      } else {
        open(parent, &frames);
      }
      continue;
    }
    // Every parent is visited: the element closes its component or hands itself up.
    Frame done = std::move(frames.back());
    frames.pop_back();
    const bool holds = done.holdsRequested || m_request.contains(done.id);
    if (!earlier(done.low, done.number)) {
      CutComponent component;
      component.m_holdsRequested = holds;
      component.m_dependsOnCut = done.dependsOnCut;
      const int index = m_components.size();
      for (size_t i = done.stackBase + 1; i < m_open.size(); ++i) {
        component.m_members.append(m_open[i]);
        m_state.set(m_open[i], index);
      }
      component.m_members.append(done.id);
      m_state.set(done.id, index);
      m_open.resize(done.stackBase);
      if (!frames.empty())
        frames.back().dependsOnCut =
            frames.back().dependsOnCut || component.m_dependsOnCut || component.m_holdsRequested;
      m_components.append(std::move(component));
    } else if (!frames.empty()) {
      Frame& caller = frames.back();
      if (earlier(done.low, caller.low)) caller.low = done.low;
      caller.holdsRequested = caller.holdsRequested || holds;
      caller.dependsOnCut = caller.dependsOnCut || done.dependsOnCut;
    }
  }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The cutting

ElementCutting::ElementCutting(ADocument* doc, const qel::Set<ElementId>& request,
                               const ElementCuttingOptions& options)
    : m_pADoc(doc) {
  // Ids without an element are passed over: nothing could be copied for them.
  for (ElementId id : request)
    if (existingElement(doc, id)) m_cutRequest.insert(id);

  // The components of the requested elements.
  CutComponentTable table(doc, m_cutRequest);
  for (ElementId id : m_cutRequest) table.visit(id);
  const Arr<CutComponent>& components = table.components();
  for (int c = components.size() - 1; c >= 0; --c) {
    const CutComponent& component = components[c];
    if (!component.m_holdsRequested) continue;
    for (ElementId id : component.m_members) m_cutElements.insert(id);
    if (!component.m_dependsOnCut)
      for (ElementId id : component.m_members)
        if (m_cutRequest.contains(id)) m_roots.insert(id);
  }

  // Copy children, pass by pass, each with its whole component.
  if (options.m_copyChildren) {
    qel::Set<ElementId> worklist = m_cutElements;
    while (!worklist.isEmpty()) {
      qel::Set<ElementId> children;
      for (ElementId id : worklist)
        if (Element* element = doc->getElement(id)) element->addCopyChildren(&children);
      children.erase(ElementId());
      qel::Set<ElementId> next;
      for (ElementId child : children) {
        if (m_cutElements.contains(child) || !existingElement(doc, child)) continue;
        table.visit(child);
        for (ElementId id : table.componentOf(child).m_members)
          if (m_cutElements.insert(id)) next.insert(id);
      }
      worklist = std::move(next);
    }
  }

  // Optional children: dependents whose every direct parent travels or stays harmlessly.
  if (options.m_optionalChildren) {
    qel::Set<ElementId> ownParents, closure, candidates, outside, blocked, blockedClosure;
    directDeletionParents(doc, m_cutRequest, &ownParents);
    deletionClosureOf(doc, m_cutRequest, &closure);
    for (ElementId id : closure) {
      const Element* element = doc->getElement(id);
      if (!element || element->isTransient()) continue;
      const PasteHelper* helper = element->getPasteHelper();
      if (helper && helper->isAllowedOptionalChild()) candidates.insert(id);
    }
    directDeletionParents(doc, candidates, &outside);
    qel::Set<ElementId> w = minus(outside, ownParents);
    if (options.m_viewIds) w = minus(w, *options.m_viewIds);
    for (ElementId id : w)
      if (!isSymbolOrRetainedGroup(doc, id)) blocked.insert(id);
    deletionClosureOf(doc, blocked, &blockedClosure);
    m_optionalChildren = minus(minus(candidates, blockedClosure), m_cutRequest);
    insertAll(&m_cutElements, m_optionalChildren);
  }

  // The parents each copy keeps, and the copy children that would lose references.
  qel::Map<ElementId, qel::Set<ElementId>> parentSets;
  qel::Map<ElementId, qel::Set<ElementId>> candidatesOf; // parent candidates per element
  qel::Map<ElementId, qel::Set<ElementId>> externalOf;   // types and groups per element
  qel::Set<ElementId> dropped;
  for (ElementId id : m_cutElements) {
    Element* element = doc->getElement(id);
    qel::Set<ElementId> parents, others;
    DependencySets sets;
    element->addDeletionParents(&parents, &sets, &others);
    if (PasteHelper* helper = element->getPasteHelper()) {
      helper->addRequiredRefs(&parents);
      if (options.m_allDesiredRefs) helper->addDesiredRefs(&parents);
      if (options.m_viewDesiredRefs) {
        DBG_ASSERT_MSG(options.m_viewIds, "desired references of views without the views");
        qel::Set<ElementId> desired;
        helper->addDesiredRefs(&desired);
        for (ElementId d : desired)
          if (options.m_viewIds->contains(d)) parents.insert(d);
      }
    }
    // What travels is the element's parents and the whole cut; tested, not copied, since a
    // copy per element would make the closure quadratic in the size of the cut.
    auto travels = [&](ElementId m) { return parents.contains(m) || m_cutElements.contains(m); };
    if (!m_cutRequest.contains(id) && losesReferences(sets, travels)) {
      dropped.insert(id);
      parentSets.set(id, qel::Set<ElementId>());
      continue;
    }
    parents.erase(ElementId());
    others.erase(ElementId());
    qel::Set<ElementId> external, candidates;
    // The referenced ids that are not types or groups are of no further use.
    qel::Set<ElementId> kept;
    splitSymbolsAndGroups(others, doc, &external, &kept);
    splitSymbolsAndGroups(parents, doc, &external, &candidates);
    parentSets.set(id, std::move(parents));
    candidatesOf.set(id, std::move(candidates));
    externalOf.set(id, std::move(external));
  }

  // What depends on a dropped copy child leaves with it. The sets are then made from the
  // elements that stay, so that no parent is kept for a copy that is not made.
  if (!dropped.isEmpty()) {
    qel::Set<ElementId> leaving;
    deletionClosureOf(doc, dropped, &leaving);
    for (ElementId id : leaving) {
      if (!m_cutElements.erase(id)) continue;
      if (m_cutRequest.contains(id)) m_droppedRequest.insert(id);
    }
    m_roots = minus(m_roots, leaving);
    m_optionalChildren = minus(m_optionalChildren, leaving);
  }
  qel::Set<ElementId> externalCandidates, parentCandidates;
  for (ElementId id : m_cutElements) {
    if (const auto* set = candidatesOf.find(id)) insertAll(&parentCandidates, *set);
    if (const auto* set = externalOf.find(id)) insertAll(&externalCandidates, *set);
  }
  m_externalSymbolsAndGroups = minus(externalCandidates, m_cutElements);
  m_totalParents = minus(parentCandidates, m_cutElements);

  // The detached copies. A copy keeps its references to the other cut elements, to its own
  // parents and to the types and groups; every other reference goes as on a deletion.
  UndoMgrInterface* undo = doc->getUndoMgrForWrite();
  undo->disableUndo(false);
  struct Enable {
    UndoMgrInterface* undo;
    ~Enable() { undo->enableUndo(false); }
  } enable{undo};
  for (ElementId id : m_cutElements) {
    const qel::Set<ElementId>* own = parentSets.find(id);
    qel::Closure1<ElementId, bool> isDeleted([this, own](ElementId ref) {
      return !m_externalSymbolsAndGroups.contains(ref) && !m_cutElements.contains(ref) &&
             !(own && own->contains(ref));
    });
    m_copies.append(doc->copyElement(id, isDeleted));
  }
}

ElementCutting::~ElementCutting() = default;

void ElementCutting::setCuttingEnvironment(CuttingEnvironment* environment) {
  if (environment != m_pEnvironment.get()) m_pEnvironment.reset(environment);
}

void ElementCutting::dump(ADumpContext& ctx) const {
  ControlledDocAccess access(m_pADoc);
  ctx << "----- ElementCutting:\n";
  ctx.indent(2);
  ctx << "cutElements:\n";
  dumpElementIdSet(ctx, access, m_cutElements);
  ctx << "roots:\n";
  dumpElementIdSet(ctx, access, m_roots);
  if (!m_optionalChildren.isEmpty()) {
    ctx << "optionalChildren:\n";
    dumpElementIdSet(ctx, access, m_optionalChildren);
  }
  ctx << "totalParents:\n";
  dumpElementIdSet(ctx, access, m_totalParents);
  ctx << "externalSymbols and Groups:\n";
  dumpElementIdSet(ctx, access, m_externalSymbolsAndGroups);
  ctx.outdent(2);
  ctx << "\n";
}

// ---------------------------------------------------------------------------------------
// Pasting

Err ElementCutting::pasteInto(ADocument* target, const qel::Map<ElementId, ElementId>& parentMap,
                              qel::Map<ElementId, ElementId>* oldToNew, bool asTransient,
                              const qel::Map<ElementId, ElementId>* fixedIds) const {
  // A cutting names elements of its own document only; anything else is refused before
  // anything changes.
  if (target != m_pADoc) {
    dbgWarn(__LINE__, __FILE__, "a cutting is pasted into another document", "refused");
    return ErrFailure;
  }
  for (ElementId parent : m_totalParents)
    if (!parentMap.contains(parent)) {
      dbgWarn(__LINE__, __FILE__, "a total parent of the cutting has no mapping", "refused");
      return ErrFailure;
    }
  {
    qel::Set<ElementId> values;
    for (const auto& [key, value] : parentMap)
      if (value.isValid() && !values.insert(value)) {
        dbgWarn(__LINE__, __FILE__, "improper map");
        return ErrFailure;
      }
  }
  if (fixedIds)
    for (ElementId id : m_cutElements)
      if (const ElementId* fixed = fixedIds->find(id);
          fixed && fixed->isValid() && !target->isElementValid(*fixed)) {
        dbgWarn(__LINE__, __FILE__, "a fixed id of a paste names no element", "refused");
        return ErrFailure;
      }

  // Fresh copies of the stored ones, which stay as they are for later pastes.
  OwnerArr<Element> copies;
  Arr<ElementId> sources;
  int i = 0;
  for (ElementId id : m_cutElements) {
    const Element* stored = m_copies[i++];
    if (!stored) continue;
    copies.append(copyObjectAs<Element>(*stored));
    DBG_ASSERT_MSG(copies.last(), "a stored copy of a cutting could not be copied again");
    sources.append(id);
  }
  ElementId first;
  if (!fixedIds && copies.size() > 0) first = target->reserveSequentialIds(copies.size());

  qel::Map<ElementId, ElementId> idMap = parentMap;
  for (int k = 0; k < sources.size(); ++k) {
    ElementId newId =
        fixedIds ? fixedIds->lookup(sources[k], ElementId()) : ElementId(first.asInt() + k);
    idMap.set(sources[k], newId);
    if (oldToNew) oldToNew->set(sources[k], newId);
  }
  for (int k = 0; k < copies.size(); ++k) remapElementIds(copies[k], idMap);
  if (asTransient)
    for (int k = 0; k < copies.size(); ++k) copies[k]->setTransient(target, true);

  if (!fixedIds) {
    Arr<Element*> added;
    for (int k = 0; k < copies.size(); ++k) added.append(copies[k]);
    target->addElements(&copies, first);
    for (Element* element : added) addDetermStepsToRegen(element, target);
    return ErrSuccess;
  }
  for (int k = 0; k < copies.size(); ++k) {
    ElementId newId = idMap.lookup(sources[k], ElementId());
    if (!newId.isValid()) continue;
    target->getUndoMgrForWrite()->preTouchElement(newId);
    Element* copy = copies.slots()[static_cast<size_t>(k)].release();
    ElemRec& record = target->getElemRecForWrite(newId);
    // The replaced element's graphics go with it; the copy's come from its steps.
    record.setElement(copy);
    record.setGRep(nullptr);
    addDetermStepsToRegen(copy, target);
  }
  return ErrSuccess;
}
