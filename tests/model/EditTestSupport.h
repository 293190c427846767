/// \file EditTestSupport.h
/// What the tests of transactions, failures, deletion and copying share: callbacks that
/// count their destruction, an element kind whose dependencies a test chooses, and a step.
#pragma once

#include "model/DependencySets.h"
#include "model/Element.h"
#include "model/FailureCallback.h"
#include "model/TestElements.h"
#include "regen/GeomStep.h"
#include "tarnel/Arr.h"

#include <string>
#include <vector>

/// Every callback a test makes gets a number; its destructor notes the number, so a test
/// can see that each callback was destroyed exactly once, on every path.
class CallbackTally {
public:
  static CallbackTally& instance();
  int made() const { return m_made; }
  int nextNumber() { return ++m_made; }
  void noteDestroyed(int number) { m_destroyed.push_back(number); }
  /// How often callback `number` was destroyed.
  int destroyedCount(int number) const;
  /// Every callback made so far was destroyed exactly once.
  bool eachDestroyedOnce() const;
  void reset();

private:
  int m_made = 0;
  std::vector<int> m_destroyed;
};

/// A fix callback of a chosen kind and result; it merges with callbacks of its kind.
class TallyCB : public FailureCB {
public:
  explicit TallyCB(FailureCallbackType type = static_cast<FailureCallbackType>(50),
                   Err result = ErrSuccess)
      : FailureCB(type), m_number(CallbackTally::instance().nextNumber()), m_result(result) {}
  ~TallyCB() override { CallbackTally::instance().noteDestroyed(m_number); }

  Err operator()(ADocument* const&) override {
    ++m_runs;
    ++s_runs;
    return m_result;
  }
  bool needAbortBeforeCall() const override { return m_abortFirst; }

  int m_number;
  Err m_result;
  int m_runs = 0;
  bool m_abortFirst = false;
  int m_merged = 0;
  static int s_runs;

protected:
  Err internalMergeCallback(FailureCB*) override {
    ++m_merged;
    return ErrSuccess;
  }
};

/// An ignore callback that counts its destruction.
class TallyWarningCB : public WarningCB {
public:
  explicit TallyWarningCB(PostedWarning* warning, FailureCallbackType type = FCT_BasicWarning)
      : WarningCB(warning, type), m_number(CallbackTally::instance().nextNumber()) {}
  ~TallyWarningCB() override { CallbackTally::instance().noteDestroyed(m_number); }

  int m_number;
};

/// An element whose answers to addDeletionParents a test sets: total parents, referenced
/// elements and dependency groups (each group spelled as required weight, member count,
/// then member and weight pairs). Stored, so that undo keeps them.
class DepElem : public TestElem {
  DECLARE_SERIAL(DepElem)
public:
  DepElem() = default;
  explicit DepElem(const ControlledDocAccess& access) : TestElem(access) {}

  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* sets,
                          qel::Set<ElementId>* referenced) override;
  void updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) override;
  void move(const double* const vector, Arr<Atom>* atoms) override;

  /// Adds a group {required; members with their weights}.
  void addGroup(int required, std::initializer_list<std::pair<ElementId, int>> members);

  Arr<ElementId> m_parentIds;
  Arr<ElementId> m_refIds;
  Arr<int32_t> m_groupSpec;
  /// A reference to another object of the model (stored as a pointer).
  Element* m_pOther = nullptr;
  /// A move records the element and touches an atom whatever the vector (not stored).
  bool m_moveTouches = false;
  /// What updateForDeletion saw (not stored).
  int m_deletionUpdates = 0;
  bool m_crashInDeletionUpdate = false;
  /// Another element that updateForDeletion changes as well (not stored).
  Element* m_alsoChange = nullptr;

protected:
  Err makeConsistentGivenSet(ADocument* doc, const qel::Set<ElementId>& ids) override;

public:
  /// What makeConsistentGivenSet was given, and what it answers (not stored).
  qel::Set<ElementId> m_consistentCandidates;
  int m_consistentCalls = 0;
  Err m_consistentResult = ErrSuccess;
  bool m_consistentRecurses = false;
  bool m_consistentThrows = false;
};

/// A BRep or non-BRep step that depends on an atom of another element.
class ParentGStep : public GeomStep {
  DECLARE_SERIAL(ParentGStep)
public:
  ParentGStep() = default;
  ParentGStep(GStepType type, ElementId parent) : m_type(type), m_parent(parent) {}
  GStepType getGStepType() const override { return m_type; }
  void getParents(Arr<Atom>* atoms, ElementId) const override {
    if (m_parent.isValid()) atoms->append(Atom(AtomType::Finish, m_parent, -1));
  }
  bool ignoreParentsInElemDelUpdate() const override { return m_ignore; }

  GStepType m_type = GStepBRepForm;
  ElementId m_parent;
  bool m_ignore = false;
};

/// A real new project with undo on, for the tests of this folder's editing road. Public
/// throughout, so that the lambdas of table-driven cases can reach it.
class EditTest : public DocumentTest {
public:
  using DocumentTest::addElem;
  using DocumentTest::beginTransaction;
  using DocumentTest::endTransaction;
  using DocumentTest::isAtomPending;
  using DocumentTest::m_doc;
  using DocumentTest::m_finish;
  using DocumentTest::m_shell;
  using DocumentTest::m_warnings;

  EditTest();
  explicit EditTest(TestProjectMaker maker);
  ~EditTest() override;

  DepElem* addDep(ElementId id = ElementId());
  /// The number of committed undo steps.
  int undoSteps() const;
  Arr<ElementId> allIds() const;

  UndoMgrInterface* undo() const { return m_doc->getUndoMgrForWrite(); }
};
