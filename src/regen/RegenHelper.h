/// \file RegenHelper.h
/// The extension point through which an element kind takes part in regeneration beyond its
/// deterministic steps: constrained elements, constraint steps (forced or guessed), a veto
/// on regenerating an atom, a check after regeneration and its offset position records.
#pragma once

#include "regen/Atom.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"
#include "tarnel/QelSet.h"

class ADocument;
class Element;
class OffsetPosInfo;
class RegenStepRepository;

/// Does not own its element; the element that hands it out decides who owns the helper.
/// The base class changes nothing: no constrained elements, no steps, no veto.
class RegenHelper {
public:
  virtual ~RegenHelper() = default;
  RegenHelper(const RegenHelper&) = delete;
  RegenHelper& operator=(const RegenHelper&) = delete;

  /// Appends the elements the helper's element constrains: they become its element's
  /// parents in the dependency graph, and only a constrained element is asked for guesses.
  virtual void getConstrainedElements(Arr<ElementId>* ids) {}
  /// Called once per propagation when the element's steps are indexed.
  virtual void init() {}
  /// Adds the constraint steps the propagated atom makes necessary; true when it did.
  virtual bool getConstraintStepsForced(const Atom& atom, RegenStepRepository* repository) {
    return false;
  }
  /// Adds constraint steps that are a choice (a guess), pass 0 and then pass 1; true when it
  /// added any. Setting the flag alone records the element as a constraint target.
  virtual bool getConstraintStepsGuessed(const Atom& atom, RegenStepRepository* repository,
                                         bool* flag, int pass) {
    *flag = false;
    return false;
  }
  /// After a complete regeneration: nonzero fails it.
  virtual Err postRegenCheck(ADocument* doc, const qel::Set<ElementId>& changed) {
    return ErrSuccess;
  }
  /// False removes the pending step of the atom before propagation.
  virtual bool shouldRegen(const Atom& atom) const { return true; }
  virtual OffsetPosInfo* getOffsetPosInfoForWrite(int index) { return nullptr; }
  virtual const OffsetPosInfo* getOffsetPosInfo(int index) const { return nullptr; }
  virtual int getNumOffsetPos() const { return 0; }

protected:
  explicit RegenHelper(Element* element) : m_pElement(element) {}
  Element* getElement() { return m_pElement; }
  const Element* getElement() const { return m_pElement; }

private:
  Element* m_pElement;
};
