// Propagation walks the repository's steps in the order they were added while it appends
// new ones: each step's result is propagated by force to the indexed steps that depend on
// it (of its own element, its children and its wildcard children) and to what the elements
// and their regeneration helpers add for it. When forced propagation runs dry, the helpers
// of constrained dependants are asked for one guess at a time, pass 0 over all steps before
// pass 1; a guess whose steps close a circle is taken back.

#include "regen/Propagation.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/DelayedWaitCursor.h"
#include "regen/ElemDep.h"
#include "regen/RegenHelper.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/Debug.h"

#include <algorithm>

size_t AtomHash::operator()(const Atom& atom) const noexcept {
  // Propagation walks elements roughly in id order, and an element's steps name the atoms
  // of its neighbours: the atoms of one element share an 8-slot window, and the windows of
  // 4096 consecutive ids lie side by side, so that a walk along a chain stays in memory it
  // has just touched. The blocks of 4096 ids are scattered, so that ids far apart do not
  // pile onto one window.
  uint64_t id = static_cast<uint32_t>(atom.getElementId().asInt());
  uint64_t block = ((id >> 12) * 0x9E3779B97F4A7C15ull) >> 32;
  uint64_t kind = static_cast<uint32_t>(atom.getOtherData()) * 0x9E3779B97F4A7C15ull ^
                  static_cast<uint32_t>(atom.getType()) * 0xD6E8FEB86659FD93ull ^
                  reinterpret_cast<uintptr_t>(atom.getRuntimeClass());
  kind ^= kind >> 29;
  return static_cast<size_t>((block << 15) + ((id & 4095) << 3) + ((kind ^ (kind >> 17)) & 7));
}

namespace {

uint64_t kindKey(const Atom& atom) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(atom.getType())) << 32) |
         static_cast<uint32_t>(atom.getOtherData());
}

bool accepts(const ElementFilter* filter, Element* element) {
  if (filter) return (*filter)(element);
  return element && !element->isInNonOwnerFamily();
}

} // namespace

CandidateStepIndex::CandidateStepIndex(qel::Set<ElementId>* constrainedElems)
    : m_constrainedElems(constrainedElems) {}

CandidateStepIndex::~CandidateStepIndex() = default;

void CandidateStepIndex::reserve(int steps) {
  // Each pending step's element brings a few steps, each with a few parents.
  size_t expected = static_cast<size_t>(steps) * 4 + 64;
  m_registeredElems.reserve(static_cast<size_t>(steps) + 16);
  m_slotOfAtom.reserve(expected);
  m_listOfParent.reserve(expected);
  m_childLists.reserve(expected);
}

size_t AtomIndexMap::slotFor(const Atom& atom) const {
  size_t mask = m_slots.size() - 1;
  size_t i = AtomHash()(atom) & mask;
  while (m_slots[i] >= 0 && !(m_keys[static_cast<size_t>(m_slots[i])] == atom)) i = (i + 1) & mask;
  return i;
}

int AtomIndexMap::find(const Atom& atom) const {
  if (m_slots.empty()) return -1;
  int32_t at = m_slots[slotFor(atom)];
  return at < 0 ? -1 : m_values[static_cast<size_t>(at)];
}

int AtomIndexMap::findOrInsert(const Atom& atom, int value) {
  if (2 * (m_keys.size() + 1) > m_slots.size()) rehash(std::max<size_t>(64, 2 * m_slots.size()));
  int32_t& slot = m_slots[slotFor(atom)];
  if (slot >= 0) return m_values[static_cast<size_t>(slot)];
  slot = static_cast<int32_t>(m_keys.size());
  m_keys.push_back(atom);
  m_values.push_back(value);
  return value;
}

void AtomIndexMap::reserve(size_t count) {
  size_t capacity = 64;
  while (capacity < 2 * count) capacity *= 2;
  m_keys.reserve(count);
  m_values.reserve(count);
  if (capacity > m_slots.size()) rehash(capacity);
}

void AtomIndexMap::rehash(size_t capacity) {
  m_slots.assign(capacity, -1);
  for (size_t k = 0; k < m_keys.size(); ++k) m_slots[slotFor(m_keys[k])] = static_cast<int32_t>(k);
}

int CandidateStepIndex::listFor(const Atom& parent) {
  int list = m_listOfParent.findOrInsert(parent, static_cast<int>(m_childLists.size()));
  if (list == static_cast<int>(m_childLists.size())) m_childLists.emplace_back(-1, -1);
  return list;
}

void CandidateStepIndex::appendToList(int list, int slot) {
  int link = static_cast<int>(m_links.size());
  m_links.push_back({slot, -1});
  auto& [first, last] = m_childLists[static_cast<size_t>(list)];
  if (last >= 0)
    m_links[static_cast<size_t>(last)].next = link;
  else
    first = link;
  last = link;
}

void CandidateStepIndex::registerElement(Element* element, RegenStepRepository* repository,
                                         ADocument* doc) {
  if (!element) return;
  const size_t registered = m_registeredElems.size();
  m_registeredElems[element->id()];
  if (m_registeredElems.size() == registered) return;
  ControlledConstDocAccess access(doc);
  Arr<RegenStep*> steps;
  element->getDetermRegenSteps(&steps);
  for (RegenStep* step : steps) {
    int slot = m_candidates.size();
    m_slotOfAtom.findOrInsert(step->getResult(), slot);
    m_parentBuffer.clear();
    step->executeOrGetParents(access, &m_parentBuffer);
    for (const Atom& parent : m_parentBuffer) {
      if (parent.isWildcard()) {
        m_wildcardsByKind[kindKey(parent)].push_back(m_wildcardParentAtoms.size());
        m_wildcardParentAtoms.append(parent);
        m_wildcardParentSlots.append(slot);
      } else {
        appendToList(listFor(parent), slot);
      }
    }
    // A step whose atom is pending already keeps an empty slot: should the pending step be
    // taken back with a guess, the slot is filled again and the step is not lost.
    if (repository->hasStep(step->getResult(), access)) {
      delete step;
      m_candidates.append(static_cast<RegenStep*>(nullptr));
    } else {
      m_candidates.append(step);
    }
  }
  m_parentBuffer.clear();
  if (RegenHelper* helper = element->getRegenHelper()) {
    helper->init();
    Arr<ElementId> constrained;
    helper->getConstrainedElements(&constrained);
    if (!constrained.isEmpty()) m_constrainedElems->insert(element->id());
  }
}

void CandidateStepIndex::takeChildSteps(const Atom& atom, const ControlledConstDocAccess& access,
                                        OwnerArr<RegenStep>* out) {
  out->clear();
  // Only looked up: an atom nobody depends on gets no list here.
  int list = m_listOfParent.find(atom);
  if (list >= 0)
    for (int l = m_childLists[static_cast<size_t>(list)].first; l >= 0;
         l = m_links[static_cast<size_t>(l)].next)
      out->append(m_candidates.slots()[static_cast<size_t>(m_links[static_cast<size_t>(l)].slot)]
                      .release());
  auto found = m_wildcardsByKind.find(kindKey(atom));
  if (found == m_wildcardsByKind.end()) return;
  for (int i : found->second) {
    Owner<RegenStep>& slot = m_candidates.slots()[static_cast<size_t>(m_wildcardParentSlots[i])];
    if (slot && m_wildcardParentAtoms[i].isMatchedBy(access, atom)) out->append(slot.release());
  }
}

void CandidateStepIndex::restoreElementSteps(Element* element, RegenStepRepository* repository,
                                             ADocument* doc) {
  m_parentBuffer.clear();
  if (!element || !isRegistered(element->id())) return;
  ControlledConstDocAccess access(doc);
  Arr<RegenStep*> steps;
  element->getDetermRegenSteps(&steps);
  for (RegenStep* step : steps) {
    int found = m_slotOfAtom.find(step->getResult());
    if (!repository->hasStep(step->getResult(), access) && found >= 0 &&
        found < m_candidates.size() && !m_candidates[found]) {
      m_candidates.setAt(found, step);
      continue;
    }
    delete step;
  }
}

int CandidateStepIndex::getNumSlotsForParent(const Atom& parent) {
  int count = 0;
  for (int l = m_childLists[static_cast<size_t>(listFor(parent))].first; l >= 0;
       l = m_links[static_cast<size_t>(l)].next)
    ++count;
  return count;
}

RegenStep* CandidateStepIndex::getSlotForParent(const Atom& parent, int n) {
  int l = m_childLists[static_cast<size_t>(listFor(parent))].first;
  for (; n > 0 && l >= 0; --n) l = m_links[static_cast<size_t>(l)].next;
  DBG_ASSERT_MSG(l >= 0, "the parent has as many slots as asked for");
  return m_candidates[m_links[static_cast<size_t>(l)].slot];
}

// ---------------------------------------------------------------------------------------

void propagateForced(const Atom& atom, RegenStepRepository* repository, ADocument* doc,
                     const Arr<ElementId>& children, const ElemDep* graph,
                     CandidateStepIndex* index, qel::Set<ElementId>* constraintTargets,
                     const ElementFilter* filter) {
  Element* element = doc->getElement(atom.getElementId());
  if (!element) return;
  element->propagateStep(atom, repository, false);
  if (accepts(filter, element) || element->isInNonOwnerFamily())
    index->registerElement(element, repository, doc);
  // Of the children, only those whose steps name the atom can take a step for it now; the
  // others are reached when an atom they name propagates. Children with a regeneration
  // helper are indexed all the same, since indexing is what makes them constrained.
  for (ElementId c : graph->getAtomChildren(atom)) {
    Element* child = doc->getElement(c);
    if (child && accepts(filter, child)) index->registerElement(child, repository, doc);
  }
  for (ElementId c : children) {
    if (c == element->id() || index->isRegistered(c)) continue;
    Element* child = doc->getElement(c);
    if (child && child->getRegenHelper() && accepts(filter, child))
      index->registerElement(child, repository, doc);
  }
  ControlledConstDocAccess access(doc);
  Arr<ElementId> wildcardChildren;
  graph->addWildcardChildren(access, element->id(), &wildcardChildren);
  for (ElementId c : wildcardChildren) {
    Element* child = doc->getElement(c);
    if (child && accepts(filter, child)) index->registerElement(child, repository, doc);
  }
  OwnerArr<RegenStep> taken;
  index->takeChildSteps(atom, access, &taken);
  for (Owner<RegenStep>& slot : taken.slots()) {
    if (!slot) continue;
    if (repository->hasStep(slot->getResult(), access)) continue; // deleted with `taken`
    slot->setUserChanged(false);
    repository->addStepUnchecked(slot.release(), access);
  }
  for (ElementId c : children) {
    Element* child = doc->getElement(c);
    if (!child || !accepts(filter, child)) continue;
    RegenHelper* helper = child->getRegenHelper();
    if (helper && helper->getConstraintStepsForced(atom, repository) && constraintTargets)
      constraintTargets->insert(c);
  }
}

bool propagateGuessed(const Atom& atom, RegenStepRepository* repository, ADocument* doc,
                      const ElemDep* graph, qel::Set<ElementId>* constrainedElems,
                      qel::Set<ElementId>* constraintTargets, const ElementFilter* filter,
                      int pass) {
  if (pass == 0)
    if (Element* element = doc->getElement(atom.getElementId()))
      if (element->propagateStep(atom, repository, true)) return true;
  if (constrainedElems->isEmpty()) return false; // only constrained elements guess
  for (ElementId c : graph->getChildren(atom.getElementId())) {
    Element* child = doc->getElement(c);
    if (!child || !accepts(filter, child) || !constrainedElems->contains(c)) continue;
    RegenHelper* helper = child->getRegenHelper();
    if (!helper) continue;
    bool flag = false;
    bool guessed = helper->getConstraintStepsGuessed(atom, repository, &flag, pass);
    if ((guessed || flag) && constraintTargets) constraintTargets->insert(c);
    if (guessed) return true;
  }
  return false;
}

Err propagateSteps(RegenStepRepository* repository, ADocument* doc, const ElemDep* graph,
                   bool addNonPropagatingParents, qel::Set<ElementId>* constrainedElems,
                   qel::Set<ElementId>* constraintTargets, const ElementFilter* filter,
                   DelayedWaitCursor* cursor) {
  DBG_ASSERT_MSG(constrainedElems, "the constrained elements are given");
  ControlledConstDocAccess access(doc);
  const OwnerArr<RegenStep>& steps = repository->getStepArr();
  CandidateStepIndex index(constrainedElems);
  index.reserve(steps.size());
  int forcedNext = 0;
  int batchStart = -1;
  int sizeBeforeGuess = 0;
  int guessNext[2] = {0, 0};
  int lastPass = 0;
  qel::Set<ElementId> targetsBeforeGuess;

  auto childrenOf = [&](const RegenStep* step) -> const Arr<ElementId>& {
    return graph->getChildren(step->getResult().getElementId());
  };

  for (;;) {
    while (forcedNext < steps.size()) {
      RegenStep* step = steps[forcedNext];
      if (!step->isADontTouchStep()) {
        if (cursor) cursor->tick();
        const Atom atom = step->getResult();
        // A copy: the graph is not changed here, but the list must outlive the call.
        propagateForced(atom, repository, doc, childrenOf(step), graph, &index, constraintTargets,
                        filter);
      }
      ++forcedNext;
    }
    if (batchStart >= 0) {
      if (steps.size() == batchStart) {
        // The helper answered that it guessed but added nothing: asking it again would
        // answer the same for ever.
        ++guessNext[lastPass];
      } else {
        Arr<Atom> guessed;
        for (int i = batchStart; i < steps.size(); ++i) guessed.append(steps[i]->getResult());
        if (repository->hasCycleFrom(guessed, access)) {
          qel::Set<ElementId> noted;
          while (steps.size() > batchStart) {
            RegenStep* last = steps.last();
            noted.insert(last->getResult().getElementId());
            repository->removeStep(last);
          }
          for (ElementId id : noted)
            if (Element* e = doc->getElement(id)) index.restoreElementSteps(e, repository, doc);
          // The guess made no element a constraint target after all.
          if (constraintTargets) *constraintTargets = targetsBeforeGuess;
          forcedNext = sizeBeforeGuess;
          ++guessNext[lastPass];
        }
      }
    }
    sizeBeforeGuess = forcedNext;
    batchStart = steps.size();
    if (constraintTargets) targetsBeforeGuess = *constraintTargets;
    bool guessMade = false;
    for (int pass = 0; pass < 2 && !guessMade; ++pass) {
      // Pass 1 asks only the constrained elements' helpers: with none, no step guesses.
      if (pass == 1 && constrainedElems->isEmpty()) {
        guessNext[pass] = steps.size();
        break;
      }
      while (guessNext[pass] < steps.size()) {
        if (cursor) cursor->tick();
        RegenStep* step = steps[guessNext[pass]];
        if (!step->isADontTouchStep() &&
            propagateGuessed(step->getResult(), repository, doc, graph, constrainedElems,
                             constraintTargets, filter, pass)) {
          guessMade = true;
          lastPass = pass;
          break;
        }
        ++guessNext[pass];
      }
    }
    if (!guessMade) break;
  }

  if (addNonPropagatingParents) {
    for (int i = 0; i < steps.size(); ++i) {
      Arr<RegenStep*> before;
      steps[i]->getNonPropagatingParentSteps(*doc, &before);
      for (RegenStep* step : before) {
        step->setUserChanged(false);
        repository->addStep(step, access);
      }
    }
  }
  return ErrSuccess;
}
