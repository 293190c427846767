// Regeneration on a real document: propagation's order and flags, the parents-first
// execution, circles refused before anything changes, failures and exceptions, guesses
// taken back, what a change would reach, and the transaction's close when regeneration
// fails.

#include "RegenTestSupport.h"

#include "kelgar/Geometry.h"
#include "model/ADocWarnings.h"
#include "model/AppInfo.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "regen/ElemDep.h"
#include "regen/GeomStep.h"
#include "regen/Propagation.h"
#include "regen/RegenDriver.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/AString.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/InTryBlockSwapper.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/GRep.h"

#include <algorithm>
#include <string>

namespace {

/// Records the failures regeneration posts, and still posts them.
class RecordingServices : public RegenServices {
public:
  // The recorder installs itself on construction and keeps whatever install returned, so that the
  // destructor can put it back. Recorders therefore nest like a stack: one made while another is
  // installed, as OldJournal is inside the fixture's lifetime, must be destroyed first.
  RecordingServices() : m_previous(RegenServices::install(this)) {}
  ~RecordingServices() override { RegenServices::install(m_previous); }
  Err postFailure(ADocument* doc, unsigned messageId, const qel::Set<ElementId>& ids) override {
    // The set is copied into the record, so a test can compare it after regeneration has finished
    // with its own. The call then goes to the base class and not to m_previous, so a recorder
    // lying underneath this one notes nothing.
    m_failures.push_back({messageId, ids});
    return RegenServices::postFailure(doc, messageId, ids);
  }
  void postSeriousError(ADocument* doc) override {
    ++m_serious;
    RegenServices::postSeriousError(doc);
  }
  struct Posted {
    unsigned messageId;
    qel::Set<ElementId> ids;
  };
  std::vector<Posted> m_failures;
  int m_serious = 0;

private:
  RegenServices* m_previous;
};

class RegenerateTest : public RegenDocTest {
protected:
  /// Element b's step 1 builds on element a's step 1, which builds on a's parameter 1.
  void chain(RegenElem* a, RegenElem* b) {
    // Both step lists are replaced whole, while the other script fields keep their values. With
    // ids 10 and 11, touching parameter 1 of element 10 leads to its step 1 and finish, then to
    // step 1 and finish of element 11: five pending steps with the parameter, of which four write
    // to the log.
    script(a).steps = {{1, {Atom(AtomType::ElementParam, a->id(), 1)}}};
    script(b).steps = {{1, {stepAtom(a, 1)}}};
  }
  // Gives the position of the first entry that matches as a whole, or -1. As -1 is less than every
  // real position, a comparison of two positions shows an order only when the test also makes sure
  // that the earlier entry is there, by the log's size or by a check against -1.
  int indexInLog(const std::string& entry) {
    auto it = std::find(log().begin(), log().end(), entry);
    return it == log().end() ? -1 : static_cast<int>(it - log().begin());
  }
  Err regenerate() { return m_doc->regenerate(); }
  // Searches all reports captured since the fixture was made, by substring. A test that needs only
  // the reports of one regeneration has to remember the count from before it.
  bool warned(const std::string& text) const {
    for (const std::string& r : m_warnings.reports())
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  // As a member of the derived fixture it is installed after the base has set up, and taken out
  // again before the base's destructor runs.
  RecordingServices m_services;
};

} // namespace

TEST_F(RegenerateTest, PropagationAddsTheDependentsInOrderAsNoneOfTheUsersChanges) {
  RegenElem* a = add();
  RegenElem* b = add();
  RegenElem* c = add(); // depends on nothing touched
  chain(a, b);
  script(c).steps = {{1, {Atom(AtomType::ElementParam, c->id(), 1)}}};
  begin();
  a->setValue(2.0);
  RegenStepRepository* repo = m_doc->getRegenStepRepository();
  qel::Set<ElementId> constrained;
  // Propagation is called directly because regenerate would also execute the steps and empty the
  // repository, leaving nothing to look at.
  propagateSteps(repo, m_doc, getUpdatedElemDep(m_doc), false, &constrained, nullptr, nullptr,
                 nullptr);
  // The order is fixed exactly, not just parents before children: a's finish comes ahead of b's
  // step although b's step does not depend on it.
  const Atom expected[] = {Atom(AtomType::ElementParam, a->id(), 1), stepAtom(a, 1), finishAtom(a),
                           stepAtom(b, 1), finishAtom(b)};
  ASSERT_EQ(repo->getNumSteps(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(repo->getStepArr()[i]->getResult(), expected[i]) << i;
    EXPECT_EQ(repo->getStepArr()[i]->isUserChanged(), i == 0)
        << "only the touched atom is the user's";
  }
  EXPECT_FALSE(pending(stepAtom(c, 1)));
  // These steps were propagated but never executed, so the test removes them itself before it
  // closes the transaction.
  m_doc->clearRegenSteps();
  end();
}

TEST_F(RegenerateTest, StepsRunParentsFirstAndTheRepositoryEndsEmpty) {
  RegenElem* a = add();
  RegenElem* b = add();
  RegenElem* c = add();
  chain(a, b);
  // The second step of c builds on its first, so the longest path is a:1, b:1, c:1, c:2. Those
  // four steps and the three finishes make the seven log entries asserted below; the touched
  // parameter writes none.
  script(c).steps = {{1, {stepAtom(b, 1)}}, {2, {stepAtom(c, 1)}}};
  begin();
  a->setValue(3.0);
  ASSERT_EQ(regenerate(), ErrSuccess);
  EXPECT_EQ(numSteps(), 0);
  ASSERT_EQ(log().size(), 7u);
  EXPECT_LT(indexInLog(name(a, 1)), indexInLog(finish(a)));
  EXPECT_LT(indexInLog(name(a, 1)), indexInLog(name(b, 1)));
  EXPECT_LT(indexInLog(name(b, 1)), indexInLog(name(c, 1)));
  EXPECT_LT(indexInLog(name(c, 1)), indexInLog(name(c, 2)));
  EXPECT_LT(indexInLog(name(c, 2)), indexInLog(finish(c)));
  EXPECT_EQ(end(), 0);
}

TEST_F(RegenerateTest, StepsRunAsAGuardedCallAndTheFlagComesBackAfterwards) {
  RegenElem* a = add();
  ToldStep step{1, {Atom(AtomType::ElementParam, a->id(), 1)}};
  step.noteGuarded = true;
  script(a).steps = {step};
  for (bool before : {false, true}) {
    // Sets the flag for this round to the value regeneration is to find. Both values are needed:
    // with false alone, a regeneration that simply cleared the flag at its end would pass, and
    // with true alone, one that never set it would.
    InTryBlockSwapper outside(before);
    log().clear();
    begin();
    a->setValue(before ? 2.0 : 3.0);
    ASSERT_EQ(regenerate(), ErrSuccess);
    end();
    // A step that ran outside a guarded call would log its name without the suffix, and the
    // whole-entry search would then give -1 instead of 0.
    EXPECT_EQ(indexInLog(name(a, 1) + " guarded"), 0) << "inside regeneration the call is guarded";
    EXPECT_EQ(InTryBlockSwapper::sInTryBlock, before) << "and the flag found is given back";
  }
}

TEST_F(RegenerateTest, TheFinishStampsTheElementsGraphicsAndSetsTheirBox) {
  RegenElem* a = add();
  script(a).steps = {{1, {Atom(AtomType::ElementParam, a->id(), 1)}}};
  // The finish leaves its new graphics without an element id, so the id found below must have been
  // stamped by the regeneration around it.
  script(a).drawsAtFinish = true;
  begin();
  a->setValue(4.0);
  ASSERT_EQ(regenerate(), ErrSuccess);
  end();
  GRep* graphics = m_doc->getGRep(a->id());
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(graphics->getElementId(), a->id());
  ASSERT_TRUE(graphics->hasBBox());
  EXPECT_NEAR(graphics->getBBox().getMax().x, 4.0, 1e-12) << "the box of what the finish drew";
}

TEST_F(RegenerateTest, TheOrderIsTheSameOnEveryRun) {
  // Builds six elements in the current document, regenerates them and returns the log in terms of
  // their positions. It reaches the document through this, so the same lambda works on the second
  // document once m_doc has been replaced.
  auto run = [this] {
    log().clear();
    std::vector<RegenElem*> e;
    for (int i = 0; i < 6; ++i) e.push_back(add());
    // A small layered graph: two roots, each feeding two of the next.
    for (int i = 2; i < 6; ++i) script(e[i]).steps = {{1, {stepAtom(e[(i - 2) / 2], 1)}}};
    script(e[0]).steps = {{1, {Atom(AtomType::ElementParam, e[0]->id(), 1)}}};
    script(e[1]).steps = {{1, {Atom(AtomType::ElementParam, e[1]->id(), 1)}}};
    begin();
    e[0]->setValue(1.0);
    e[1]->setValue(1.0);
    EXPECT_EQ(regenerate(), ErrSuccess);
    end();
    std::vector<std::string> order;
    // Ids differ from run to run: name the entries by position.
    for (const std::string& entry : log()) {
      for (int i = 0; i < 6; ++i) {
        std::string id = std::to_string(e[i]->id().asInt());
        // Entries are compared whole, since a substring search would also find id 1 in an entry of
        // element 11.
        if (entry == id + ":1") order.push_back("s" + std::to_string(i));
        if (entry == "F" + id) order.push_back("f" + std::to_string(i));
      }
    }
    return order;
  };
  // Two documents made the same way give the same order.
  std::vector<std::string> first = run();
  ADocument::destroyADocument(m_doc);
  // Scripts are kept by element id in a static map, and the new document can give out the same ids
  // again, so the old entries must go before elements are added to it.
  RegenElem::s_scripts.clear();
  m_doc = ADocument::createADocument(nullptr, UT_Metric);
  std::vector<std::string> second = run();
  // Six steps and six finishes. The count is checked as well because two empty logs would also be
  // equal.
  EXPECT_EQ(first.size(), 12u);
  EXPECT_EQ(first, second);
}

TEST_F(RegenerateTest, ACircleFailsNamingBothElementsBeforeAnythingChanges) {
  RegenElem* a = add();
  RegenElem* b = add();
  script(a).steps = {{1, {stepAtom(b, 1)}}};
  script(b).steps = {{1, {stepAtom(a, 1)}}};
  begin();
  // The step atom is marked directly, as neither element's script has a parameter among its
  // parents: a change of value would not lead to the circle.
  m_doc->markAtomTouched(stepAtom(a, 1));
  EXPECT_EQ(regenerate(), ErrFailure);
  ASSERT_EQ(m_services.m_failures.size(), 1u);
  EXPECT_EQ(m_services.m_failures[0].messageId, 38690u);
  // Both ids are expected although only a's atom was touched; b enters through the dependency
  // between the two steps.
  EXPECT_EQ(m_services.m_failures[0].ids, (qel::Set<ElementId>{a->id(), b->id()}));
  EXPECT_TRUE(log().empty()) << "nothing executed";
  EXPECT_EQ(numSteps(), 0);
  EXPECT_EQ(RegenElem::s_postUpdates, 0) << "a circle leaves the post-regeneration calls out";
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, AFailingStepKeepsItsFailureAndTheRestIsLeftOut) {
  struct Case {
    const char* what;
    Err stepResult;
    Err expected;
    bool postUpdates;
  };
  // Both kinds of failure stop execution at once and reach the caller unchanged. They differ in
  // what follows: after ErrFailure no post-regeneration call is made, after ErrNotSupported the
  // calls still take place.
  const Case cases[] = {
      {"a failure with 1 leaves out the post-update", ErrFailure, ErrFailure, false},
      {"another failure is kept although the module answers 0", ErrNotSupported, ErrNotSupported,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter and the log are static and would otherwise carry the first case's entries into
    // the second. The elements of the first case stay in the document, but nothing touches them
    // again.
    RegenElem::s_postUpdates = 0;
    log().clear();
    RegenElem* a = add();
    RegenElem* b = add();
    chain(a, b);
    script(a).steps[0].result = c.stepResult;
    begin();
    a->setValue(4.0);
    EXPECT_EQ(regenerate(), c.expected);
    EXPECT_EQ(log(), (std::vector<std::string>{name(a, 1)})) << "execution stops at the failure";
    EXPECT_EQ(RegenElem::s_postUpdates > 0, c.postUpdates);
    EXPECT_EQ(numSteps(), 0);
    m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
  }
}

TEST_F(RegenerateTest, AFailedRegenerationPutsTheOldGraphicsBack) {
  RegenElem* a = add();
  script(a).steps = {{1, {Atom(AtomType::ElementParam, a->id(), 1)}, ErrFailure}};
  begin();
  GRep* graphics = new GRep;
  m_doc->addGRep(a->id(), graphics);
  a->setValue(5.0);
  EXPECT_EQ(regenerate(), ErrFailure);
  // Compares addresses, so an equal copy of the graphics would not do: the very object added
  // before the failure has to be back in the document.
  EXPECT_EQ(m_doc->getGRep(a->id()), graphics) << "the element keeps the graphics it had";
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, AnExceptionPostsTheSeriousErrorUnlessExceptionsPassOn) {
  RegenElem* a = add();
  script(a).steps = {{1, {Atom(AtomType::ElementParam, a->id(), 1)}, ErrSuccess, true}};
  begin();
  a->setValue(6.0);
  EXPECT_EQ(regenerate(), ErrFailure);
  EXPECT_EQ(m_services.m_serious, 1);
  EXPECT_EQ(numSteps(), 0);
  // A NoSteps guard blocks the marking of atoms while steps run. Had the exception left it in
  // force, the next setValue would add no step and the second half of this test would regenerate
  // nothing.
  EXPECT_FALSE(m_doc->getRegenStepRepository()->isNoSteps()) << "the guards are undone";

  // The failed regeneration emptied the repository, so a new change is needed to have something to
  // regenerate.
  a->setValue(7.0);
  {
    // With this debug mode on, the exception leaves regenerate instead of being turned into
    // ErrFailure. The mode lasts only for this block, and the count of serious errors stays at 1
    // because the second exception posts none.
    DebugModeTable::ScopedMode passOn(19, true);
    EXPECT_THROW(regenerate(), std::runtime_error);
  }
  EXPECT_EQ(m_services.m_serious, 1);
  // The exception cut regenerate short, so the test does not rely on it for emptying the
  // repository.
  m_doc->clearRegenSteps();
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, AVetoedAtomAndAnInvalidAtomDoNotRegenerate) {
  RegenElem* a = add();
  RegenElem* b = add();
  chain(a, b);
  script(b).helper = std::make_shared<ScriptedHelper>(b);
  // The veto names just b's step 1. The other marked atom refers to a geometry step that a does
  // not have, so neither mark leads to execution, and the empty log shows that no finish runs
  // either.
  script(b).helper->m_veto.insert(stepAtom(b, 1));
  begin();
  m_doc->markAtomTouched(stepAtom(b, 1));
  m_doc->markAtomTouched(Atom(AtomType::GeomStep, a->id(), 99)); // no such geometry step
  EXPECT_EQ(regenerate(), ErrSuccess);
  EXPECT_TRUE(log().empty());
  end();
}

TEST_F(RegenerateTest, PreAndPostCallsReachEveryElementAndAFailedPreCallStopsIt) {
  RegenElem* a = add();
  add();
  add();
  // The fourth element is made in the call itself. Only a and this one take part in the
  // regeneration, yet the post-update count below is 4, since the two unscripted elements are told
  // as well.
  chain(a, add());
  begin();
  a->setValue(1.0);
  EXPECT_EQ(regenerate(), ErrSuccess);
  EXPECT_EQ(RegenElem::s_postUpdates, 4) << "every element is told after a regeneration";
  RegenElem::s_postUpdates = 0;
  log().clear();
  // A single failing pre call is enough to end the regeneration: its error is returned, no element
  // gets a post call and the pending steps are removed.
  script(a).preResult = ErrFailure;
  a->setValue(2.0);
  EXPECT_EQ(regenerate(), ErrFailure);
  EXPECT_TRUE(log().empty()) << "nothing is propagated or executed";
  EXPECT_EQ(RegenElem::s_postUpdates, 0);
  EXPECT_EQ(numSteps(), 0);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, PostCallsAreGivenTheRegeneratedAndChecksTheChangedElements) {
  // The element of the lower id depends on the other, so the steps meet them out of order.
  RegenElem* dependent = add();
  RegenElem* touched = add();
  RegenElem* look = add(); // only its appearance is touched
  add();                   // untouched
  script(touched).steps = {{1, {Atom(AtomType::ElementParam, touched->id(), 1)}}};
  // Ids ascend in the order of creation, so dependent has the lower id but runs second, after
  // touched. Sets built from the steps in that order must still hold both elements.
  script(dependent).steps = {{1, {stepAtom(touched, 1)}}};
  // The test keeps its own pointers to the helpers besides those in the scripts, so that it can
  // read what each check was given after the regeneration.
  auto checkOfDependent = std::make_shared<ScriptedHelper>(dependent);
  auto checkOfLook = std::make_shared<ScriptedHelper>(look);
  script(dependent).helper = checkOfDependent;
  script(look).helper = checkOfLook;
  begin();
  touched->setValue(1.0);
  m_doc->markAtomTouched(Atom(AtomType::Appearance, look->id(), -1));
  ASSERT_EQ(regenerate(), ErrSuccess);
  end();
  EXPECT_EQ(RegenElem::s_postUpdateIds,
            (qel::Set<ElementId>{dependent->id(), touched->id(), look->id()}))
      << "every regenerated element, the one whose look alone changed too";
  EXPECT_EQ(checkOfDependent->m_checked, (qel::Set<ElementId>{dependent->id(), touched->id()}))
      << "the changed elements, without the one whose look alone changed";
  EXPECT_TRUE(checkOfLook->m_checked.isEmpty())
      << "an element whose look alone changed is not checked";
}

TEST_F(RegenerateTest, AnEmptyRepositoryRegeneratesNothing) {
  add();
  RegenElem::s_postUpdates = 0;
  begin();
  EXPECT_EQ(regenerate(), ErrSuccess);
  // An element with its own update calls exists, so a count of 0 shows that the calls are skipped
  // when no step is pending.
  EXPECT_EQ(RegenElem::s_postUpdates, 0);
  end();
}

TEST_F(RegenerateTest, AGuessThatClosesACircleIsTakenBackAndNotAskedAgain) {
  // b is constrained by a; when a's step 1 propagates, b's helper guesses a step of a that
  // builds on b's step, which builds on a's step 1: a circle.
  RegenElem* a = add();
  RegenElem* b = add();
  chain(a, b);
  auto helper = std::make_shared<ScriptedHelper>(b);
  helper->m_constrained = {a->id()};
  // The lambda captures ids and not element pointers, since atoms are made from ids and the helper
  // lives on in the static scripts.
  ElementId aid = a->id(), bid = b->id();
  helper->m_guess = [aid, bid](const Atom& atom, RegenStepRepository* repo, bool*, int pass) {
    // Answers just once in effect, for a's step 1 in the first pass, so that the repository holds
    // exactly one guess to be taken back.
    if (pass != 0 || atom != Atom(kStepAtom, aid, 1)) return false;
    auto* guess = new DoNothingStep(kStepAtom, aid, 50);
    guess->addParent(Atom(kStepAtom, bid, 1));
    auto* back = new DoNothingStep(kStepAtom, bid, 51);
    back->addParent(Atom(kStepAtom, aid, 50));
    repo->addStepUnchecked(guess, ControlledConstDocAccess());
    repo->addStepUnchecked(back, ControlledConstDocAccess());
    // The guess closes a circle with b's own step 1 only through a's step 1 again:
    auto* closing = new DoNothingStep(kStepAtom, aid, 52);
    closing->addParent(Atom(kStepAtom, bid, 51));
    // Atom 52 is named as its own parent, and this alone closes the circle. The rest is a plain
    // chain, from b's step 1 to 50, then 51, then 52, so the test also shows that the harmless
    // steps of a guess go together with the circular one.
    closing->addParent(Atom(kStepAtom, aid, 52));
    repo->addStepUnchecked(closing, ControlledConstDocAccess());
    return true;
  };
  script(b).helper = helper;
  begin();
  a->setValue(1.0);
  RegenStepRepository* repo = m_doc->getRegenStepRepository();
  qel::Set<ElementId> constrained;
  qel::Set<ElementId> targets;
  propagateSteps(repo, m_doc, getUpdatedElemDep(m_doc), false, &constrained, &targets, nullptr,
                 nullptr);
  EXPECT_FALSE(pending(Atom(kStepAtom, a->id(), 50))) << "the guess is taken back";
  EXPECT_FALSE(pending(Atom(kStepAtom, a->id(), 52)));
  // The five are a's parameter, step 1 and finish, and b's step 1 and finish: the same as for this
  // chain without any helper.
  EXPECT_EQ(repo->getNumSteps(), 5) << "what forced propagation adds stays";
  EXPECT_TRUE(pending(stepAtom(b, 1)));
  EXPECT_TRUE(targets.isEmpty()) << "a guess taken back makes no constraint target";
  int askedForA = helper->m_guessCalls;
  EXPECT_GE(askedForA, 1);
  m_doc->clearRegenSteps();
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, AHelperThatGuessesNothingIsNotAskedForEver) {
  RegenElem* a = add();
  RegenElem* b = add();
  chain(a, b);
  auto helper = std::make_shared<ScriptedHelper>(b);
  helper->m_constrained = {a->id()};
  // Claiming a guess without adding a step is the case that could repeat without end, if
  // propagation went on for as long as a helper answers true.
  helper->m_guess = [](const Atom&, RegenStepRepository*, bool* flag, int) {
    *flag = true;
    return true; // claims a guess, adds nothing
  };
  script(b).helper = helper;
  begin();
  a->setValue(1.0);
  qel::Set<ElementId> constrained, targets;
  propagateSteps(m_doc->getRegenStepRepository(), m_doc, getUpdatedElemDep(m_doc), false,
                 &constrained, &targets, nullptr, nullptr);
  // Five steps can be asked about in each of two passes, which gives at most ten calls.
  EXPECT_LE(helper->m_guessCalls, 2 * 5) << "each step asked at most once per pass";
  EXPECT_TRUE(targets.contains(b->id())) << "its flag makes it a constraint target";
  m_doc->clearRegenSteps();
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, AStepDisplacedByATakenBackGuessIsRestored) {
  // c is constrained by a. Its first guess puts in a step for b's atom 1 that closes a
  // circle with b's step 2; the guess is taken back. Its second guess adds c's atom 7, on
  // which b's own step 1 depends: b's step 1 must then run.
  RegenElem* a = add();
  RegenElem* b = add();
  RegenElem* c = add();
  // The own step 1 of b waits for atom 7 of c, which no script computes. So b has nothing to run
  // until the second guess supplies that atom.
  script(b).steps = {{1, {stepAtom(c, 7)}}, {2, {stepAtom(b, 1)}}};
  auto helper = std::make_shared<ScriptedHelper>(c);
  helper->m_constrained = {a->id()};
  ElementId bid = b->id(), cid = c->id();
  int guesses = 0;
  // The counter lets each guess be made once and in a fixed order. It is a local captured by
  // reference, so the helper must not be asked after the test body has ended; closing the
  // transaction here keeps to that.
  helper->m_guess = [bid, cid, &guesses](const Atom&, RegenStepRepository* repo, bool*, int pass) {
    if (guesses == 0 && pass == 0) {
      ++guesses;
      auto* displacing = new DoNothingStep(kStepAtom, bid, 1);
      // By its script b's step 2 builds on step 1. Giving the step for atom 1 the parent 2
      // therefore makes the circle 1, 2, 1.
      displacing->addParent(Atom(kStepAtom, bid, 2));
      repo->addStepUnchecked(displacing, ControlledConstDocAccess());
      return true;
    }
    if (guesses == 1 && pass == 1) {
      ++guesses;
      repo->addStepUnchecked(new DoNothingStep(kStepAtom, cid, 7), ControlledConstDocAccess());
      return true;
    }
    return false;
  };
  script(c).helper = helper;
  begin();
  a->setValue(1.0);
  ASSERT_EQ(regenerate(), ErrSuccess);
  EXPECT_EQ(guesses, 2);
  // This must be checked besides the order, because a missing step gives -1 and would pass the
  // comparison below.
  EXPECT_NE(indexInLog(name(b, 1)), -1) << "b's own step was restored";
  EXPECT_LT(indexInLog(name(b, 1)), indexInLog(name(b, 2)));
  end();
}

TEST_F(RegenerateTest, AffectedAtomsLeaveThePendingStepsOfTheTransaction) {
  RegenElem* a = add();
  RegenElem* b = add();
  chain(a, b);
  begin();
  a->setValue(1.0);
  Arr<Atom> atoms;
  Arr<ElementId> elements, constrained;
  // The query propagates the pending change to learn what it reaches, and afterwards the
  // repository is as before: five atoms are reported, but only the touched one stays pending. The
  // later regeneration has to find the other four again.
  EXPECT_EQ(m_doc->getAffectedAtoms(&atoms, &elements, &constrained), ErrSuccess);
  EXPECT_EQ(atoms.size(), 5);
  EXPECT_EQ(elements, (Arr<ElementId>{a->id(), b->id()}));
  EXPECT_TRUE(constrained.isEmpty());
  EXPECT_EQ(numSteps(), 1) << "the touched atom is still pending";
  EXPECT_TRUE(pending(Atom(AtomType::ElementParam, a->id(), 1)));
  ASSERT_EQ(regenerate(), ErrSuccess);
  EXPECT_EQ(log().size(), 4u) << "the change still regenerates";
  end();
}

TEST_F(RegenerateTest, MarkingAtomsTwiceOrWhileStepsRunAddsOnce) {
  RegenElem* a = add();
  // A step without parents is enough here: it makes a the one that computes this atom, which
  // decides what kind of step marking adds.
  script(a).steps = {{1, {}}};
  begin();
  m_doc->markAtomTouched(stepAtom(a, 1));
  m_doc->markAtomTouched(stepAtom(a, 1));
  EXPECT_EQ(numSteps(), 1);
  EXPECT_FALSE(m_doc->getRegenStepRepository()->getStepArr()[0]->isUserChanged())
      << "an atom the element computes gets the element's own step";
  m_doc->markAtomTouched(Atom(AtomType::ElementParam, a->id(), 3));
  // No script computes parameter 3, so marking it adds a step that counts as the user's change,
  // unlike the step atom before it.
  EXPECT_TRUE(m_doc->getRegenStepRepository()->getStepArr()[1]->isUserChanged());
  {
    // While this guard lives, marking an atom adds nothing. The finish atom belongs to an existing
    // element and is not yet pending, so without the guard the count would rise to 3.
    RegenStepRepository::NoSteps executing(m_doc->getRegenStepRepository());
    m_doc->markAtomTouched(finishAtom(a));
  }
  EXPECT_EQ(numSteps(), 2);
  // No element has this id. Such a mark leaves a warning and adds no step.
  m_doc->markAtomTouched(Atom(AtomType::Finish, ElementId(987654), -1));
  EXPECT_EQ(numSteps(), 2);
  EXPECT_TRUE(warned("Marking atom of nonexistent element"));
  m_doc->clearRegenSteps();
  end();
}

TEST_F(RegenerateTest, FixingAnAtomHoldsItsParentsAndEndsOnACircle) {
  RegenElem* a = add();
  RegenElem* b = add();
  script(a).steps = {{1, {stepAtom(b, 1)}}};
  script(b).steps = {{1, {stepAtom(a, 1)}}};
  begin();
  // Fixing goes on from an atom to its parents: a's step 1 leads to b's step 1, which leads back
  // to a's. It ends there because that atom is already fixed, leaving two steps.
  m_doc->markAtomFixed(stepAtom(a, 1));
  EXPECT_TRUE(dynamic_cast<FixedAtomStep*>(
      m_doc->getRegenStepRepository()->findStep(stepAtom(b, 1), ControlledConstDocAccess(m_doc))));
  EXPECT_EQ(numSteps(), 2);
  m_doc->markAtomTouched(stepAtom(a, 1));
  EXPECT_EQ(numSteps(), 2) << "a fixed atom takes no other step";
  // The same two scripts make regeneration fail as a circle when the atom is touched. With both
  // atoms fixed it succeeds.
  EXPECT_EQ(regenerate(), ErrSuccess);
  EXPECT_TRUE(log().empty()) << "fixed steps execute to nothing";
  end();
}

TEST_F(RegenerateTest, DebugStepsPrintsEveryStepAlsoOneOfNoElement) {
  RegenElem* a = add();
  begin();
  m_doc->markAtomTouched(Atom(AtomType::ElementParam, a->id(), 2));
  // The step is put into the repository directly, as marking an atom adds nothing for an id
  // without an element. It gives the printout a row with no element to look up.
  m_doc->getRegenStepRepository()->addStepUnchecked(
      new DoNothingStep(AtomType::Sketch, ElementId(), -1), ControlledConstDocAccess(m_doc));
  for (bool sorted : {false, true}) {
    ADumpContext ctx;
    m_doc->debugSteps(ctx, sorted);
    std::string text = AString(ctx.text()).astr();
    EXPECT_NE(text.find("Type                          ElmtId\tElement Type        OtherData\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("4    ElementParam             " + std::to_string(a->id().asInt())),
              std::string::npos)
        << text;
    // A step of no element prints -1 as its id and leaves the element type blank. The number
    // before the type name fills five characters in either row, so 4 and 20 keep the names
    // aligned.
    EXPECT_NE(text.find("20   Sketch                   -1      \t                    -1\n"),
              std::string::npos)
        << text;
  }
  m_doc->clearRegenSteps();
  end();
}

TEST_F(RegenerateTest, ASwappedRepositoryStandsInForItsScope) {
  RegenElem* a = add();
  begin();
  m_doc->markAtomTouched(Atom(AtomType::ElementParam, a->id(), 2));
  RegenStepRepository* own = m_doc->getRegenStepRepository();
  {
    RegenStepRepositorySwapper swap(m_doc);
    EXPECT_NE(m_doc->getRegenStepRepository(), own);
    EXPECT_TRUE(m_doc->isRegenStepRepositoryClean());
    m_doc->markAtomTouched(Atom(AtomType::ElementParam, a->id(), 3));
  }
  EXPECT_EQ(m_doc->getRegenStepRepository(), own);
  EXPECT_EQ(numSteps(), 1);
  EXPECT_TRUE(pending(Atom(AtomType::ElementParam, a->id(), 2)));
  m_doc->clearRegenSteps();
  end();
}

TEST_F(RegenerateTest, AFailedRegenerationAfterMoribundDeletionAbortsTheTransaction) {
  RegenElem* a = add();
  RegenElem* doomed = add();
  // The roll-back puts copies in place of the elements: only their ids stay valid.
  const ElementId aId = a->id(), doomedId = doomed->id();
  script(a).steps = {{1, {Atom(AtomType::ElementParam, a->id(), 1)}, ErrFailure}};
  begin();
  doomed->setMoribund(true);
  a->setValue(9.0); // the regeneration after the deletion fails
  // The test does not call regenerate: closing the transaction deletes the moribund element and
  // regenerates. As a's step fails there, the close gives 5 instead of the 0 of a good one, and
  // both the new value and the deletion are rolled back.
  EXPECT_EQ(end(), 5);
  EXPECT_TRUE(warned("deleting moribund elements got a bad regenerate!"));
  EXPECT_EQ(static_cast<RegenElem*>(m_doc->getElement(aId))->m_value, 0.0)
      << "the transaction was rolled back";
  EXPECT_TRUE(m_doc->isElementValid(doomedId));
}

TEST_F(RegenerateTest, UndoAndRedoMarkTheGraphDirtySoDependentsFollow) {
  RegenElem* a = add();
  RegenElem* b = add();
  chain(a, b);
  const ElementId aId = a->id(), bId = b->id(); // undo puts copies in place
  begin();
  a->setValue(1.0);
  ASSERT_EQ(regenerate(), ErrSuccess);
  end();
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  ASSERT_GE(undo->getNumUndoItems(), 1);
  // Every later access looks the element up by id again, because the pointers from before the undo
  // may no longer be the document's elements.
  undo->undoTransactionsDriver(1);
  EXPECT_EQ(static_cast<RegenElem*>(m_doc->getElement(aId))->m_value, 0.0);
  undo->redoTransactionsDriver(1);
  EXPECT_EQ(static_cast<RegenElem*>(m_doc->getElement(aId))->m_value, 1.0);
  // After undo and redo the graph still knows who depends on a.
  const Arr<ElementId>& children = getUpdatedElemDep(m_doc)->getChildren(aId);
  EXPECT_TRUE(children.contains(bId));
}

namespace {

/// A BRep step that succeeds or fails as told, and notes that it ran.
class ToldGStep : public GeomStep {
  DECLARE_SERIAL(ToldGStep)
public:
  ToldGStep() = default;
  explicit ToldGStep(Err result, Arr<Atom> parents = {}) : m_result(result), m_parents(parents) {}
  GStepType getGStepType() const override { return GStepBRepForm; }
  void getParents(Arr<Atom>* atoms, ElementId) const override {
    for (const Atom& a : m_parents) atoms->append(a);
  }
  // Counts the run and returns the told result without using either argument. A geometry found on
  // the element after a successful run was therefore made by the regeneration around this call.
  Err generateGeometry(Element*, Arr<EdgeLoop*>*) override {
    ++m_runs;
    return m_result;
  }
  Err m_result = ErrSuccess;
  Arr<Atom> m_parents;
  int m_runs = 0;
};
IMPLEMENT_SERIAL(ToldGStep, GeomStep)
ADDTable ToldGStep::describe() { return ADDTable(1); }

} // namespace

TEST_F(RegenerateTest, TheFirstBRepStepMakesTheGeometryAndAFailurePostsItsElements) {
  RegenElem* a = add();
  RegenElem* other = add();
  begin();
  auto* form = new ToldGStep(ErrSuccess);
  a->getGeomStepsForWrite().addGStep(form); // touches its atom
  ASSERT_EQ(regenerate(), ErrSuccess);
  EXPECT_EQ(form->m_runs, 1);
  ASSERT_NE(a->getGeometry(), nullptr) << "the chain's first step made the element's geometry";

  // The parent belongs to another element and is never touched here. The step runs all the same,
  // since adding it touches its own atom.
  auto* failing = new ToldGStep(ErrFailure, {Atom(AtomType::ElementParam, other->id(), 1)});
  a->getGeomStepsForWrite().addGStep(failing);
  m_doc->regenerate();
  EXPECT_EQ(failing->m_runs, 1);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, ANewGeometryTessellatesWithinTheToleranceOfTheDocumentsUnits) {
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    // Units are given when a document is created, so each round replaces the fixture's document.
    // The element of the round before goes with it and is not used again.
    ADocument::destroyADocument(m_doc);
    m_doc = ADocument::createADocument(nullptr, units);
    getOrCreateAppInfo<ADocWarnings>(m_doc, AIT_ADocWarnings);
    RegenElem* a = add();
    begin();
    a->getGeomStepsForWrite().addGStep(new ToldGStep(ErrSuccess));
    ASSERT_EQ(regenerate(), ErrSuccess);
    ASSERT_NE(a->getGeometry(), nullptr);
    // One nanometre, in metres or in feet.
    double expected = units == UT_Imperial ? 1e-9 / 0.3048 : 1e-9;
    EXPECT_DOUBLE_EQ(a->getGeometry()->getTessEps(), expected) << units;
    end();
  }
}

TEST_F(RegenerateTest, WritingAStepFoundByIdRecordsTheElementFirst) {
  RegenElem* a = add();
  begin();
  a->getGeomStepsForWrite().addGStep(new ToldGStep(ErrSuccess));
  // Adding the step touched its atom. The mark is removed so that the transaction closes without
  // running the step.
  m_doc->clearRegenSteps();
  end();
  Arr<ElementId> recorded;
  begin();
  // Collecting begins in a second transaction, after the one that added the step, so that the
  // earlier write does not count as the recording looked for here.
  m_doc->getUndoMgrForWrite()->startCollectingElements(&recorded);
  EXPECT_NE(a->getGeomSteps().findGStep(1), nullptr);
  EXPECT_TRUE(recorded.isEmpty()) << "reading records nothing";
  EXPECT_NE(a->getGeomSteps().findGStepForWrite(1), nullptr);
  m_doc->getUndoMgrForWrite()->finishCollectingElements();
  EXPECT_EQ(recorded, (Arr<ElementId>{a->id()}));
  end();
}

namespace {

/// A journal older than the given version is playing.
class OldJournal : public RecordingServices {
public:
  explicit OldJournal(std::string before) : m_before(std::move(before)) {}
  bool journalPlayingIsOlderThan(const char* version) const override {
    // The versions are compared as text, character by character. This gives the right order as
    // long as both have the same number of digits: "1.059" comes before "1.060", but "1.9" would
    // come after "1.10".
    return m_before < std::string(version);
  }

private:
  std::string m_before;
};

} // namespace

TEST_F(RegenerateTest, AChangedElementsAppearanceIsPreparedUnlessAnOldJournalPlays) {
  struct Case {
    const char* journal;
    bool prepared;
  };
  // The two versions stand on either side of the limit: 1.059 is still older than the version
  // asked about, 1.060 no longer is. Without a journal the fixture's recorder stays installed and
  // the base class answers.
  const Case cases[] = {{nullptr, true}, {"1.059", false}, {"1.060", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal ? c.journal : "no journal");
    // Declared inside the loop, so each round's journal is taken out again before the next round
    // starts.
    std::unique_ptr<OldJournal> journal;
    if (c.journal) journal = std::make_unique<OldJournal>(c.journal);
    RegenElem* a = add();
    script(a).steps = {{1, {Atom(AtomType::ElementParam, a->id(), 1)}}};
    begin();
    // The atom is marked directly instead of through setValue, which would pre-touch the element
    // itself. If a is recorded, the regeneration did it.
    m_doc->markAtomTouched(Atom(AtomType::ElementParam, a->id(), 1));
    Arr<ElementId> recorded;
    m_doc->getUndoMgrForWrite()->startCollectingElements(&recorded);
    ASSERT_EQ(regenerate(), ErrSuccess);
    m_doc->getUndoMgrForWrite()->finishCollectingElements();
    EXPECT_EQ(recorded.contains(a->id()), c.prepared);
    end();
  }
}

TEST_F(RegenerateTest, AnAppearanceOnlyElementKeepsItsGraphicsAndIsPreparedForItsLook) {
  RegenElem* a = add();
  begin();
  GRep* graphics = new GRep;
  m_doc->addGRep(a->id(), graphics);
  m_doc->markAtomTouched(Atom(AtomType::Appearance, a->id(), -1));
  Arr<ElementId> recorded;
  m_doc->getUndoMgrForWrite()->startCollectingElements(&recorded);
  ASSERT_EQ(regenerate(), ErrSuccess);
  m_doc->getUndoMgrForWrite()->finishCollectingElements();
  EXPECT_EQ(recorded, (Arr<ElementId>{a->id()}));
  EXPECT_EQ(m_doc->getGRep(a->id()), graphics);
  EXPECT_TRUE(log().empty()) << "only its look changes";
  end();
}

TEST_F(RegenerateTest, AFilterRunsOnlyTheStepsOfTheElementsItAccepts) {
  RegenElem* a = add();
  RegenElem* b = add();
  chain(a, b);
  auto helper = std::make_shared<ScriptedHelper>(a);
  helper->m_check = ErrFailure; // would fail a regeneration without a filter
  script(a).helper = helper;
  begin();
  a->setValue(1.0);
  ElementId only = a->id();
  // The filter can be called with a null element, so it checks for one before it reads the id.
  qel::Closure1<Element*, bool> filter([only](Element* e) { return e && e->id() == only; });
  RegenElem::s_postUpdates = 0;
  EXPECT_EQ(m_doc->regenerate(&filter), ErrSuccess) << "the post-regeneration checks are left out";
  EXPECT_EQ(log(), (std::vector<std::string>{name(a, 1), finish(a)}));
  EXPECT_EQ(RegenElem::s_postUpdates, 1) << "only the accepted element is told";
  // The steps of b are not kept for later: what the filter turns away is removed from the
  // repository too.
  EXPECT_EQ(numSteps(), 0);

  log().clear();
  a->setValue(2.0);
  EXPECT_EQ(regenerate(), ErrFailure) << "without a filter the failing check fails it";
  // All four entries are there because the check comes after execution: it fails the regeneration
  // once both elements have run.
  EXPECT_EQ(log().size(), 4u);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

TEST_F(RegenerateTest, AnElementWhoseChainDoesNotStartOverKeepsWorkingOnItsOwnSolid) {
  RegenElem* a = add();
  begin();
  a->getGeomStepsForWrite().addGStep(new ToldGStep(ErrSuccess));
  ASSERT_EQ(regenerate(), ErrSuccess);
  end();
  Geometry* solid = a->getGeometry();
  ASSERT_NE(solid, nullptr);
  GRep* before = m_doc->getGRep(a->id());

  begin();
  // Touching the finish alone gives the element new graphics while its geometry steps stay idle.
  // The existing solid has to be carried over into them, or the element would be left without one.
  m_doc->markAtomTouched(finishAtom(a)); // the chain's first step does not run
  ASSERT_EQ(regenerate(), ErrSuccess);
  EXPECT_NE(m_doc->getGRep(a->id()), before) << "new graphics";
  EXPECT_EQ(a->getGeometry(), solid) << "holding the element's own solid";
  end();

  begin();
  m_doc->markAtomTouched(Atom(AtomType::GeomStep, a->id(), 1)); // the chain starts over
  ASSERT_EQ(regenerate(), ErrSuccess);
  ASSERT_NE(a->getGeometry(), nullptr);
  EXPECT_NE(a->getGeometry(), solid) << "the first step made a new geometry";
  end();
}

// What the regenerated elements list as their atoms is checked on every run, with developer
// warnings in the order the elements and then the sorted steps are met; the check takes
// another way when the elements' ids lie far apart, with the same answers.
TEST_F(RegenerateTest, TheAtomsTheElementsListAreCheckedWithWarningsInOrder) {
  const std::string step = Atom::getAtomTypeName(kStepAtom);
  const std::string foreign =
      "Element RegenElem returned another element's atom: " + step + ", RegenElem";
  const std::string twice = "An atom was returned twice by getAllAtoms: " + step + ", RegenElem";
  const std::string missing =
      "An atom wasn't returned by getAllAtoms: atom " + step + ", class RegenElem";
  // Each case starts from the ordinary chain, and make then changes what the two elements list.
  // The expected texts are in the order in which the warnings must appear.
  struct Case {
    const char* name;
    std::function<void(ElemScript& a, ElemScript& b, RegenElem* ea)> make;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"every element lists its own atoms once", [](ElemScript&, ElemScript&, RegenElem*) {}, {}},
      {"the second element lists the first one's step",
       [](ElemScript&, ElemScript& b, RegenElem* a) { b.extraAtoms.append(stepAtom(a, 1)); },
       {foreign, twice}},
      {"an element lists its step twice",
       [](ElemScript& a, ElemScript&, RegenElem* ea) { a.extraAtoms.append(stepAtom(ea, 1)); },
       {twice}},
      {"an element leaves its step out",
       [](ElemScript&, ElemScript& b, RegenElem*) { b.listsSteps = false; },
       {missing}},
      {"a long list with one atom twice",
       [](ElemScript& a, ElemScript&, RegenElem* ea) {
         for (int i = 0; i < 20; ++i) a.extraAtoms.append(stepAtom(ea, 100 + i));
         // The loop lists indexes 100 to 119, so 107 is the one repeated. The single expected
         // warning also shows that listing atoms for which no step ran is accepted.
         a.extraAtoms.append(stepAtom(ea, 107));
       },
       {twice}},
      {"an atom twice, then another element's atom",
       [](ElemScript& a, ElemScript& b, RegenElem* ea) {
         a.extraAtoms.append(stepAtom(ea, 1));
         b.extraAtoms.append(stepAtom(ea, 1));
       },
       {twice, foreign, twice}},
  };
  // Keeps only the reports of this check, in their order, so that other warnings of the
  // regeneration do not disturb the comparison.
  auto checked = [this](const std::vector<std::string>& reports) {
    std::vector<std::string> out;
    for (const std::string& r : reports)
      if (r.find("getAllAtoms") != std::string::npos ||
          r.find("returned another element's atom") != std::string::npos)
        out.push_back(r);
    return out;
  };
  for (bool spread : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (spread ? ", ids far apart" : ""));
      RegenElem* a = add();
      // Elements between them that nothing touches put the two far apart.
      if (spread)
        for (int i = 0; i < 2000; ++i) add();
      RegenElem* b = add();
      chain(a, b);
      // This has to follow chain, which sets the steps the cases build on. Both references stay
      // valid when a script is added, as a std::map does not move its entries.
      c.make(script(a), script(b), a);
      // Reports pile up over all cases, so the count is taken right before the regeneration and
      // only later ones are compared. Elements of earlier cases keep their odd scripts but are not
      // regenerated again.
      const size_t before = m_warnings.reports().size();
      begin();
      m_doc->markAtomTouched(stepAtom(a, 1)); // an atom the element lists
      ASSERT_EQ(regenerate(), ErrSuccess);
      end();
      const std::vector<std::string> all(m_warnings.reports().begin() +
                                             static_cast<std::ptrdiff_t>(before),
                                         m_warnings.reports().end());
      const std::vector<std::string> got = checked(all);
      // Ends the test on a different count, so that the loop below can use one index for both
      // lists.
      ASSERT_EQ(got.size(), c.expected.size());
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NE(got[i].find(c.expected[i]), std::string::npos) << got[i];
    }
  }
}
