// The element base's steps of a locked element, makeConsistent with its candidates and its
// process-wide flag, and the element-id utilities.

#include "model/ElementIdUtils.h"

#include "model/EditTestSupport.h"
#include "model/ElemTable.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADumpContext.h"
#include "undo/UndoMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ElementDependenciesTest = EditTest;

// Looks for a part of the message, so the test does not depend on the rest of its wording.
bool warned(const ScopedWarnCapture& capture, const char* text) {
  for (const std::string& r : capture.reports())
    if (r.find(text) != std::string::npos) return true;
  return false;
}

// Asking a locked element for its steps runs a move by zero, just to learn which atoms a move
// would touch. The element is set to record and touch whatever the vector, so the test shows that
// these side effects are held back during the trial.
TEST_F(ElementDependenciesTest, TheZeroMoveOfALockedElementChangesNothing) {
  beginTransaction();
  DepElem* x = addDep();
  x->setLocked(true);
  x->m_moveTouches = true;
  x->m_moveAtoms.append(Atom(AtomType::ElementParam, x->id(), -1001000));
  endTransaction();
  // The open records are not reached through the interface the fixture returns, so the concrete
  // manager is needed.
  auto* undoMgr = dynamic_cast<UndoMgr*>(undo());
  ASSERT_NE(undoMgr, nullptr);

  beginTransaction();
  // Both counts are taken after the transaction opens, so that only what the call adds can make a
  // difference.
  int records = undoMgr->getOpenRecords().size();
  int pending = m_doc->getRegenStepRepository()->getNumSteps();
  Arr<RegenStep*> steps;
  x->getDetermRegenSteps(&steps);
  // Proves that the trial move really ran; without it the unchanged counts would say nothing.
  EXPECT_EQ(x->m_moves, 1);
  EXPECT_EQ(undoMgr->getOpenRecords().size(), records) << "no undo record";
  EXPECT_EQ(m_doc->getRegenStepRepository()->getNumSteps(), pending) << "no touched atom";
  EXPECT_FALSE(isAtomPending(Atom(AtomType::ElementParam, x->id(), -1005000)));
  // The parameter atom the move reported is held fixed, before the finish step.
  ASSERT_EQ(steps.size(), 2);
  EXPECT_EQ(steps[0]->getResult().compare(Atom(AtomType::ElementParam, x->id(), -1001000)), 0);
  EXPECT_TRUE(steps[0]->isADontTouchStep() || dynamic_cast<DoNothingStep*>(steps[0]));
  EXPECT_EQ(steps[1]->getResult().compare(Atom(AtomType::Finish, x->id(), -1)), 0);
  // The steps were handed to the caller, which has to delete them.
  for (RegenStep* s : steps) delete s;
  // Afterwards the element records and touches as before.
  x->setFamilyId(ElementId());
  EXPECT_GT(undoMgr->getOpenRecords().size(), records);
  endTransaction();
  EXPECT_TRUE(undo()->isUndoEnabled());
}

TEST_F(ElementDependenciesTest, WithUndoOnMakeConsistentIsOfferedTheOldReferences) {
  DepElem* parent = addDep();
  DepElem* other = addDep();
  beginTransaction();
  // Made in an earlier transaction, so that the next one changes an existing element and has an
  // old state to record.
  DepElem* x = addDep();
  endTransaction();
  beginTransaction();
  // Appended directly, without a touch, so it is already present when the first touch records the
  // element.
  x->m_parentIds.append(parent->id());
  // The first touch in the transaction records what the element then depended on.
  x->setFamilyId(ElementId());
  x->m_parentIds.append(other->id());
  EXPECT_EQ(x->makeConsistent(m_doc), ErrSuccess);
  // Only the parent is offered: the other id was appended after the record was made, so it is not
  // among the old references.
  EXPECT_EQ(x->m_consistentCandidates, qel::Set<ElementId>{parent->id()});
  EXPECT_TRUE(m_doc->isUserChanging()) << "the user-changing flag is back";
  endTransaction();
}

TEST_F(ElementDependenciesTest, WithUndoOffEveryElementIsACandidateAndAFailureThrows) {
  beginTransaction();
  DepElem* x = addDep();
  DepElem* hidden = addDep();
  hidden->setTransient(m_doc, true);
  endTransaction();
  // Without undo there is no record of earlier references to narrow the candidates, so the ids of
  // the whole table are passed.
  undo()->disableUndo(false);
  EXPECT_EQ(x->makeConsistent(m_doc), ErrSuccess);
  EXPECT_EQ(x->m_consistentCandidates.size(), allIds().size());
  EXPECT_TRUE(x->m_consistentCandidates.contains(hidden->id())) << "transient ones included";
  x->m_consistentResult = ErrFailure;
  // The same failing result has two outcomes: an exception while undo is off, and a returned error
  // once it is on again.
  EXPECT_THROW(x->makeConsistent(m_doc), Archive::Exception);
  undo()->enableUndo(false);
  // With undo on the failure is only returned.
  beginTransaction();
  EXPECT_EQ(x->makeConsistent(m_doc), ErrFailure);
  endTransaction();
}

TEST_F(ElementDependenciesTest, TheInsideFlagWarnsOnRecursionAndIsRestoredOnEveryPath) {
  DepElem* x = addDep();
  beginTransaction();
  // The element clears this flag on its first call, so the nested makeConsistent runs once: two
  // calls in total and one level of recursion to warn about.
  x->m_consistentRecurses = true;
  x->makeConsistent(m_doc);
  EXPECT_TRUE(warned(m_warnings, "Calling makeConsistent recursively"));
  EXPECT_EQ(x->m_consistentCalls, 2);
  x->m_consistentThrows = true;
  // Leaves makeConsistent by an exception, the path on which a flag reset only at the normal
  // return would stay set.
  EXPECT_THROW(x->makeConsistent(m_doc), std::runtime_error);
  x->m_consistentThrows = false;
  // Outside makeConsistent again: regeneration does not warn.
  size_t before = m_warnings.reports().size();
  warnIfInsideMakeConsistent();
  EXPECT_EQ(m_warnings.reports().size(), before);
  endTransaction();
}

TEST_F(ElementDependenciesTest, MakingElementsConsistentStopsAtTheFirstFailure) {
  DepElem* a = addDep();
  DepElem* b = addDep();
  DepElem* c = addDep();
  b->m_consistentResult = ErrNotSupported;
  beginTransaction();
  // A set is walked in ascending id order, whatever order it is written in: a succeeds, b fails,
  // and c and the id without an element are not reached.
  EXPECT_EQ(makeElementsConsistent(
                m_doc, qel::Set<ElementId>{c->id(), a->id(), b->id(), ElementId(99999)}),
            ErrNotSupported);
  EXPECT_EQ(a->m_consistentCalls, 1);
  EXPECT_EQ(c->m_consistentCalls, 0) << "the elements after the failing one are not visited";
  // An array keeps its own order: c is visited first and b fails again, so a stays at the one call
  // it had from the set.
  EXPECT_EQ(makeElementsConsistent(m_doc, Arr<ElementId>{c->id(), b->id(), a->id()}),
            ErrNotSupported);
  EXPECT_EQ(c->m_consistentCalls, 1);
  EXPECT_EQ(a->m_consistentCalls, 1);
  // With nothing to visit, both forms report success.
  EXPECT_EQ(makeElementsConsistent(m_doc, qel::Set<ElementId>()), ErrSuccess);
  EXPECT_EQ(makeElementsConsistent(m_doc, Arr<ElementId>()), ErrSuccess);
  endTransaction();
}

TEST_F(ElementDependenciesTest, EveryStoredIdIsCollectedAndRemapped) {
  DepElem* x = addDep();
  beginTransaction();
  x->m_parentIds.append(ElementId(70));
  x->m_refIds.append(ElementId(71));
  x->m_symbolId = ElementId(72);
  endTransaction();
  qel::Set<ElementId> ids;
  collectElementIds(*x, &ids);
  // The element's own id is collected along with the stored ones, and so is the invalid id held by
  // fields that were not set.
  for (ElementId id : {x->id(), ElementId(70), ElementId(71), ElementId(72), ElementId()})
    EXPECT_TRUE(ids.contains(id)) << id.asInt();

  qel::Map<ElementId, ElementId> map;
  map.insert(ElementId(70), ElementId(80));
  map.insert(ElementId(71), ElementId(71)); // maps to itself: no change
  // Counts actual changes: 70 becomes 80, 71 maps to itself and does not count, and 72 has no
  // entry and stays as it is.
  EXPECT_EQ(remapElementIds(x, map), 1);
  EXPECT_EQ(x->m_parentIds, Arr<ElementId>{ElementId(80)});
  EXPECT_EQ(x->m_refIds, Arr<ElementId>{ElementId(71)});
  EXPECT_EQ(x->m_symbolId, ElementId(72));
}

TEST_F(ElementDependenciesTest, DumpsNameTheElementsAndTheMissingOnes) {
  DepElem* x = addDep();
  ADumpContext ctx;
  ControlledDocAccess access(m_doc);
  // The missing id is written first in the set, yet the dump lists the existing element first,
  // since the set orders by id.
  dumpElementIdSet(ctx, access, qel::Set<ElementId>{ElementId(999999), x->id()});
  std::wstring expected = L"  id = " + std::to_wstring(x->id().asInt()) + L" DepElem\n" +
                          L"  id = 999999 NULL ELEMENT\n";
  EXPECT_EQ(ctx.text(), expected);
  // The indentation used for the lines is taken back, so later output is not shifted.
  EXPECT_EQ(ctx.getIndent(), 0);

  ADumpContext pairs;
  qel::Map<ElementId, ElementId> map;
  // The map's value gets a line of its own, marked as second, and is looked up in the same way as
  // the key.
  map.insert(x->id(), ElementId(999998));
  dumpElementIdMap(pairs, access, map);
  EXPECT_EQ(pairs.text(), L"  id = " + std::to_wstring(x->id().asInt()) + L" DepElem\n" +
                              L"  second: id = 999998 NULL ELEMENT\n");
}

} // namespace
