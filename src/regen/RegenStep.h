/// \file RegenStep.h
/// Regeneration steps: each recomputes one atom, its result, from its parent atoms; the
/// step kinds that elements make for themselves, and the element's regeneration helper.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"

class ControlledConstDocAccess;
class Element;

class RegenStep {
public:
  explicit RegenStep(const Atom& result) : m_result(result) {}
  RegenStep(AtomType type, ElementId element, int otherData) : m_result(type, element, otherData) {}
  virtual ~RegenStep() = default;
  RegenStep(const RegenStep&) = delete;
  RegenStep& operator=(const RegenStep&) = delete;

  /// With an array: appends the step's parent atoms, changes nothing, answers 0. With
  /// null: recomputes the result in the model and answers 0 or the failure.
  virtual Err executeOrGetParents(const ControlledConstDocAccess& access, Arr<Atom>* parentsOrNull) = 0;
  /// A step that holds its atom fixed: executed (to nothing) without preparing its element
  /// for change.
  virtual bool isADontTouchStep() const { return false; }

  const Atom& getResult() const { return m_result; }
  /// Whether executing the step counts as the user's own change.
  bool isUserChanged() const { return m_userChanged; }
  void setUserChanged(bool userChanged) { m_userChanged = userChanged; }
  /// Appends the parent atoms to `out`, which must be given.
  void getParents(const ControlledConstDocAccess& access, Arr<Atom>* out);

protected:
  /// The result's element through the access; it must exist.
  Element* getResultElement(const ControlledConstDocAccess& access) const;

private:
  bool m_userChanged = true;
  Atom m_result;
};

/// Recomputes nothing: stands for a touched atom that its element does not compute
/// deterministically, or for an atom held fixed. It only reports its parents.
class DoNothingStep : public RegenStep {
public:
  DoNothingStep() : RegenStep(Atom()) {}
  explicit DoNothingStep(const Atom& result) : RegenStep(result) {}
  DoNothingStep(AtomType type, ElementId element, int otherData) : RegenStep(type, element, otherData) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access, Arr<Atom>* parentsOrNull) override;

  void addParent(const Atom& parent) { m_parents.append(parent); }
  void setParents(const Arr<Atom>& parents) { m_parents = parents; }

private:
  Arr<Atom> m_parents;
};

/// One geometry step of the non-BRep list; result {GeomStep, element, step id}, parents
/// those the geometry step reports.
class NonBRepGStepRegenStep : public RegenStep {
public:
  NonBRepGStepRegenStep(ElementId element, int stepId) : RegenStep(AtomType::GeomStep, element, stepId) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access, Arr<Atom>* parentsOrNull) override;
};

/// One geometry step of the BRep chain; its parents are the step before it in the chain,
/// then those the geometry step reports.
class BRepGStepRegenStep : public RegenStep {
public:
  BRepGStepRegenStep(ElementId element, int stepId) : RegenStep(AtomType::GeomStep, element, stepId) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access, Arr<Atom>* parentsOrNull) override;
};

/// Finishes an element after its geometry steps; result {Finish, element, -1}. It depends
/// on what the element's finish reports and on every other atom of the element.
class FinishRegenStep : public RegenStep {
public:
  explicit FinishRegenStep(ElementId element) : RegenStep(AtomType::Finish, element, -1) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access, Arr<Atom>* parentsOrNull) override;
};

/// Regenerates an atomic element in one piece; result {AtomicElement, element, -1}.
class RegenAtomicElementStep : public RegenStep {
public:
  explicit RegenAtomicElementStep(ElementId element) : RegenStep(AtomType::AtomicElement, element, -1) {}

  Err executeOrGetParents(const ControlledConstDocAccess& access, Arr<Atom>* parentsOrNull) override;
};

/// The per-element regeneration helper that element kinds create lazily in the element's
/// helper field; the element base only owns and destroys it.
class RegenHelper {
public:
  RegenHelper() = default;
  virtual ~RegenHelper() = default;
  RegenHelper(const RegenHelper&) = delete;
  RegenHelper& operator=(const RegenHelper&) = delete;
};
