/// \file RegenTestSupport.h
/// What the regeneration tests share: an element kind whose regeneration steps, parents,
/// helper and failures a test sets by element id (so that undo copies keep them), a log of
/// what executed, and a document without windows with transactions.
#pragma once

#include "model/ADocument.h"
#include "model/Element.h"
#include "regen/RegenHelper.h"
#include "regen/RegenStep.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The kind of the test elements' own step atoms; the index is the step's number.
constexpr AtomType kStepAtom = AtomType::OffsetValue;

/// A regeneration helper whose answers a test sets.
class ScriptedHelper : public RegenHelper {
public:
  explicit ScriptedHelper(Element* element) : RegenHelper(element) {}
  void getConstrainedElements(Arr<ElementId>* ids) override {
    for (ElementId id : m_constrained) ids->append(id);
  }
  bool getConstraintStepsGuessed(const Atom& atom, RegenStepRepository* repo, bool* flag,
                                 int pass) override {
    ++m_guessCalls;
    *flag = false;
    return m_guess ? m_guess(atom, repo, flag, pass) : false;
  }
  bool getConstraintStepsForced(const Atom& atom, RegenStepRepository* repo) override {
    return m_forced ? m_forced(atom, repo) : false;
  }
  bool shouldRegen(const Atom& atom) const override { return !m_veto.contains(atom); }
  Err postRegenCheck(ADocument*, const qel::Set<ElementId>& changed) override {
    m_checked = changed;
    return m_check;
  }

  Arr<ElementId> m_constrained;
  std::function<bool(const Atom&, RegenStepRepository*, bool*, int)> m_guess;
  std::function<bool(const Atom&, RegenStepRepository*)> m_forced;
  qel::Set<Atom> m_veto;
  Err m_check = ErrSuccess;
  qel::Set<ElementId> m_checked; ///< what the last check was given
  int m_guessCalls = 0;
};

/// One own step of a test element: result {kStepAtom, element, index}.
struct ToldStep {
  int index;
  Arr<Atom> parents;
  Err result = ErrSuccess;
  bool throws = false;
  bool noteGuarded = false; ///< the log line tells whether the step ran as a guarded call
};

/// What a test element is told to be, kept by id.
struct ElemScript {
  std::vector<ToldStep> steps;
  Arr<ElementId> refs; ///< partial deletion parents
  Err preResult = ErrSuccess;
  std::shared_ptr<ScriptedHelper> helper;
  bool drawsAtFinish = false; ///< the finish gives the element new base graphics, unstamped
  bool listsSteps = true;     ///< getAllAtoms lists the own steps' atoms
  Arr<Atom> extraAtoms;       ///< what getAllAtoms lists after them
};

class RegenElem : public Element {
  DECLARE_SERIAL(RegenElem)
public:
  RegenElem() = default;
  explicit RegenElem(const ControlledDocAccess& access) : Element(access) {}

  void move(const double* const, Arr<Atom>*) override {}
  void getDetermRegenSteps(Arr<RegenStep*>* steps) const override;
  void getAllAtoms(Arr<Atom>* atoms) const override;
  Err finishOrGetParents(Arr<Atom>* parents) override;
  const RegenHelper* getRegenHelper() const override;
  RegenHelper* getRegenHelper() override;
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* sets,
                          qel::Set<ElementId>* referenced) override;
  Err preRegenUpdate(ADocument* doc) override;
  void postRegenUpdate(ADocument* doc, Err result, const qel::Set<ElementId>& ids) override;

  /// Changes the stored value as an edit does: pre-touch, store, touch the parameter atom.
  void setValue(double value);
  double m_value = 0.0;

  static std::map<int, ElemScript> s_scripts;
  static std::vector<std::string> s_log; ///< "e:i" for a step, "Fe" for a finish
  static int s_parentQueries;            ///< addDeletionParents calls
  static int s_postUpdates;
  static qel::Set<ElementId> s_postUpdateIds; ///< what the last post call was given
};

/// A document without windows, with its warnings record, undo on, and warnings captured.
class RegenDocTest : public ::testing::Test {
protected:
  RegenDocTest();
  ~RegenDocTest() override;

  RegenElem* add();
  ElemScript& script(const RegenElem* e) { return RegenElem::s_scripts[e->id().asInt()]; }
  void begin();
  int end();
  static Atom stepAtom(const RegenElem* e, int index) { return Atom(kStepAtom, e->id(), index); }
  static Atom finishAtom(const RegenElem* e) { return Atom(AtomType::Finish, e->id(), -1); }
  static std::string name(const RegenElem* e, int index) {
    return std::to_string(e->id().asInt()) + ":" + std::to_string(index);
  }
  static std::string finish(const RegenElem* e) { return "F" + std::to_string(e->id().asInt()); }
  int numSteps();
  bool pending(const Atom& atom);
  std::vector<std::string>& log() { return RegenElem::s_log; }

  ScopedWarnCapture m_warnings;
  ADocument* m_doc = nullptr;
};
