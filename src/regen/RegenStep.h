/// \file RegenStep.h
/// Regeneration steps: each recomputes one atom, its result, from its parent atoms; the
/// step kinds that elements make for themselves, and the element's regeneration helper.
#pragma once

#include "regen/Atom.h"
#include "regen/RegenHelper.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"

class ADocument;
class ControlledConstDocAccess;
class Element;
class GeomStep;

class RegenStep : public ownership::Marked {
public:
  explicit RegenStep(const Atom& result) : m_result(result) {}
  RegenStep(AtomType type, ElementId element, int otherData) : m_result(type, element, otherData) {}
  virtual ~RegenStep() = default;
  RegenStep(const RegenStep&) = delete;
  RegenStep& operator=(const RegenStep&) = delete;

  /// With an array: appends the step's parent atoms, changes nothing, answers 0. With
  /// null: recomputes the result in the model and answers 0 or the failure.
  virtual Err executeOrGetParents(const ControlledConstDocAccess& access,
                                  Arr<Atom>* parentsOrNull) = 0;
  /// Appends new steps (the caller owns them) that must run before this one although a
  /// change of their result does not reach this step by propagation. None by default.
  virtual void getNonPropagatingParentSteps(const ADocument& doc, Arr<RegenStep*>* out);
  /// A step that holds its atom fixed: executed (to nothing) without preparing its element
  /// for change.
  virtual bool isADontTouchStep() const { return false; }

  /// Executes the step, telling it the elements being regenerated and the atoms of every
  /// step being executed (which derived steps read while they run).
  Err executeWithRegeneratingElems(const ControlledConstDocAccess& access,
                                   const Arr<ElementId>& elems, const qel::Set<Atom>& atoms);
  /// Whether some step's result is the atom.
  static bool isAtomResultOfSteps(const Atom& atom, RegenStep* const* steps, int count);
  static bool isAtomResultOfSteps(const Atom& atom, const Arr<RegenStep*>* steps);

  const Atom& getResult() const { return m_result; }
  /// Whether executing the step counts as the user's own change.
  bool isUserChanged() const { return m_userChanged; }
  void setUserChanged(bool userChanged) { m_userChanged = userChanged; }
  /// Appends the parent atoms to `out`, which must be given.
  void getParents(const ControlledConstDocAccess& access, Arr<Atom>* out);

protected:
  /// The result's element through the access; it must exist.
  Element* getResultElement(const ControlledConstDocAccess& access) const;
  /// What executeWithRegeneratingElems was given; reading them outside an execution is a
  /// broken invariant.
  const Arr<ElementId>& getRegeneratingElems() const;
  const qel::Set<Atom>& getRegeneratingAtoms() const;

private:
  bool m_userChanged = true;
  Atom m_result;
  const Arr<ElementId>* m_regeneratingElems = nullptr;
  const qel::Set<Atom>* m_regeneratingAtoms = nullptr;
};

/// Recomputes nothing: stands for a touched atom that its element does not compute
/// deterministically, or for an atom held fixed. It only reports its parents.
class DoNothingStep : public RegenStep {
public:
  DoNothingStep() : RegenStep(Atom()) {}
  explicit DoNothingStep(const Atom& result) : RegenStep(result) {}
  DoNothingStep(AtomType type, ElementId element, int otherData)
      : RegenStep(type, element, otherData) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access,
                          Arr<Atom>* parentsOrNull) override;

  void addParent(const Atom& parent) { m_parents.append(parent); }
  void setParents(const Arr<Atom>& parents) { m_parents = parents; }

private:
  Arr<Atom> m_parents;
};

/// Holds its atom, and so what it is computed from, fixed: it executes to nothing and its
/// element is not prepared for change.
class FixedAtomStep : public RegenStep {
public:
  explicit FixedAtomStep(const Atom& result) : RegenStep(result) {}

  Err executeOrGetParents(const ControlledConstDocAccess&, Arr<Atom>*) override {
    return ErrSuccess;
  }
  bool isADontTouchStep() const override { return true; }
};

/// A step that changes only the look of element `id`: result {Appearance, id, -1}, parents
/// the given atoms followed by the element's finish. The caller owns it.
RegenStep* createAppearanceOnlyRegenStep(ElementId id, const Arr<Atom>& parents);

/// One geometry step of the non-BRep list; result {GeomStep, element, step id}, parents
/// those the geometry step reports.
class NonBRepGStepRegenStep : public RegenStep {
public:
  NonBRepGStepRegenStep(ElementId element, int stepId)
      : RegenStep(AtomType::GeomStep, element, stepId) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access,
                          Arr<Atom>* parentsOrNull) override;
};

/// One geometry step of the BRep chain; its parents are the step before it in the chain,
/// then those the geometry step reports.
class BRepGStepRegenStep : public RegenStep {
public:
  BRepGStepRegenStep(ElementId element, int stepId)
      : RegenStep(AtomType::GeomStep, element, stepId) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access,
                          Arr<Atom>* parentsOrNull) override;
  /// Appends the parents of the step made for `step`, one of the element's BRep steps.
  static void appendParents(const Element& element, const GeomStep& step, Arr<Atom>* out);
  /// A step that cannot heal needs the step before it run first.
  void getNonPropagatingParentSteps(const ADocument& doc, Arr<RegenStep*>* out) override;
};

/// Finishes an element after its geometry steps; result {Finish, element, -1}. It depends
/// on what the element's finish reports and on every other atom of the element.
class FinishRegenStep : public RegenStep {
public:
  explicit FinishRegenStep(ElementId element) : RegenStep(AtomType::Finish, element, -1) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access,
                          Arr<Atom>* parentsOrNull) override;
  /// Appends the parents of the element's finish step.
  static void appendParents(Element& element, Arr<Atom>* out);
};

/// Regenerates an atomic element in one piece; result {AtomicElement, element, -1}.
class RegenAtomicElementStep : public RegenStep {
public:
  explicit RegenAtomicElementStep(ElementId element)
      : RegenStep(AtomType::AtomicElement, element, -1) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access,
                          Arr<Atom>* parentsOrNull) override;
};
