/// \file Propagation.h
/// Carrying the touched atoms of a transaction over to the steps of everything that
/// depends on them: forced propagation, guessed propagation with take-back when a guess
/// closes a circle, and the steps that must run first without propagating.
#pragma once

#include "regen/Atom.h"
#include "regen/FlatHashMap.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelClosure.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelSet.h"

#include <unordered_map>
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

/// An open-addressing map from atom to a non-negative int, for the index's look-ups. The
/// probe table holds only positions into dense arrays of the keys and values, which are
/// kept in the order of insertion: the table stays small enough to sit in cache, and the
/// atoms entered one after another (as a walk along a chain enters them) lie side by side.
class AtomIndexMap {
public:
  /// The value of `atom`, or -1.
  int find(const Atom& atom) const;
  /// The value of `atom`; `value` is entered first when the atom has none.
  int findOrInsert(const Atom& atom, int value);
  void reserve(size_t count);

private:
  /// The probe slot holding `atom`, or the empty slot where it would go.
  size_t slotFor(const Atom& atom) const;
  void rehash(size_t capacity);

  std::vector<int32_t> m_slots; // positions into m_keys, -1 when empty; a power of two long
  std::vector<Atom> m_keys;
  std::vector<int> m_values;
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
  void takeChildSteps(const Atom& atom, const ControlledConstDocAccess& access,
                      OwnerArr<RegenStep>* out);
  /// Refills the emptied slots of a registered element with fresh steps whose results have
  /// no step in the repository.
  void restoreElementSteps(Element* element, RegenStepRepository* repository, ADocument* doc);

  /// Room for the index of about this many pending steps.
  void reserve(int steps);
  bool isRegistered(ElementId id) const { return m_registeredElems.find(id) != nullptr; }

  /// For inspection: the slots listed for a parent atom (the list is made when missing).
  int getNumSlotsForParent(const Atom& parent);
  RegenStep* getSlotForParent(const Atom& parent, int n);

private:
  /// The index of the atom's slot list, made empty when missing.
  int listFor(const Atom& parent);
  void appendToList(int list, int slot);

  FlatHashMap<ElementId, char, ElementIdHash> m_registeredElems;
  OwnerArr<RegenStep> m_candidates;
  AtomIndexMap m_slotOfAtom;
  AtomIndexMap m_listOfParent;
  // The slot lists, each a chain through m_links in the order of appending.
  struct Link {
    int slot;
    int next;
  };
  std::vector<std::pair<int, int>> m_childLists; // first and last link, -1 when empty
  std::vector<Link> m_links;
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
                     const Arr<ElementId>& children, const ElemDep* graph,
                     CandidateStepIndex* index, qel::Set<ElementId>* constraintTargets,
                     const ElementFilter* filter);

/// Whether a guess was made (steps added as a choice). The children of the atom's element
/// in `graph` are asked for only when there are constrained elements.
bool propagateGuessed(const Atom& atom, RegenStepRepository* repository, ADocument* doc,
                      const ElemDep* graph, qel::Set<ElementId>* constrainedElems,
                      qel::Set<ElementId>* constraintTargets, const ElementFilter* filter,
                      int pass);
