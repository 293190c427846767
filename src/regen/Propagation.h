/// \file Propagation.h
/// Carrying the touched atoms of a transaction over to the steps of everything that
/// depends on them: forced propagation, guessed propagation with take-back when a guess
/// closes a circle, and the steps that must run first without propagating.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelClosure.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class ADocument;
class ControlledConstDocAccess;
class DelayedWaitCursor;
class ElemDep;
class Element;
class RegenStep;
class RegenStepRepository;

using ElementFilter = qel::Closure1<Element*, bool>;

struct AtomHash {
  size_t operator()(const Atom& atom) const noexcept;
};

/// The deterministic steps of every element propagation has reached, indexed by their
/// parent atoms, so that a propagated atom finds the steps that depend on it by one look-up.
/// A slot becomes null when its step goes into the repository.
class CandidateStepIndex {
public:
  /// Every indexed element whose regeneration helper names constrained elements goes to
  /// `constrainedElems`.
  explicit CandidateStepIndex(qel::Set<ElementId>* constrainedElems);
  ~CandidateStepIndex();
  CandidateStepIndex(const CandidateStepIndex&) = delete;
  CandidateStepIndex& operator=(const CandidateStepIndex&) = delete;

  /// Indexes the element's deterministic steps, once per element.
  void registerElement(Element* element, RegenStepRepository* repository, ADocument* doc);
  /// Hands over the indexed steps that have the atom among their parents (directly or
  /// through a wildcard), emptying their slots; `out` is emptied first.
  void takeChildSteps(const Atom& atom, const ControlledConstDocAccess& access, OwnerArr<RegenStep>* out);
  /// Refills the emptied slots of a registered element with fresh steps whose results have
  /// no step in the repository.
  void restoreElementSteps(Element* element, RegenStepRepository* repository, ADocument* doc);

  /// Room for the index of about this many pending steps.
  void reserve(int steps);
  bool isRegistered(ElementId id) const { return m_registeredElems.count(id) != 0; }

  /// For inspection: the slots listed for a parent atom (the list is made when missing).
  int getNumSlotsForParent(const Atom& parent);
  RegenStep* getSlotForParent(const Atom& parent, int n);

private:
  std::vector<int>& listFor(const Atom& parent);

  std::unordered_set<ElementId> m_registeredElems;
  OwnerArr<RegenStep> m_candidates;
  std::unordered_map<Atom, int, AtomHash> m_slotOfAtom;
  std::unordered_map<Atom, int, AtomHash> m_listOfParent;
  std::vector<std::vector<int>> m_childLists;
  Arr<Atom> m_wildcardParentAtoms;
  Arr<int> m_wildcardParentSlots;
  // The wildcard positions by (kind, index), so a propagated atom tests only those that
  // can match it.
  std::unordered_map<uint64_t, std::vector<int>> m_wildcardsByKind;
  Arr<Atom> m_parentBuffer;
  qel::Set<ElementId>* m_constrainedElems;
};

/// Adds to the repository the steps of everything its pending steps reach. `filter` (may
/// be null: elements of the owner family) chooses the elements whose steps are taken;
/// `constraintTargets` (may be null) receives the elements whose helpers added constraint
/// steps. Always 0.
Err propagateSteps(RegenStepRepository* repository, ADocument* doc, const ElemDep* graph,
                   bool addNonPropagatingParents, qel::Set<ElementId>* constrainedElems,
                   qel::Set<ElementId>* constraintTargets, const ElementFilter* filter,
                   DelayedWaitCursor* cursor);

void propagateForced(const Atom& atom, RegenStepRepository* repository, ADocument* doc,
                     const Arr<ElementId>& children, const ElemDep* graph, CandidateStepIndex* index,
                     qel::Set<ElementId>* constraintTargets, const ElementFilter* filter);

/// Whether a guess was made (steps added as a choice).
bool propagateGuessed(const Atom& atom, RegenStepRepository* repository, ADocument* doc,
                      const Arr<ElementId>& children, qel::Set<ElementId>* constrainedElems,
                      qel::Set<ElementId>* constraintTargets, const ElementFilter* filter, int pass);
