/*
 * Tests the repository of pending regeneration steps and the step kinds it holds. The repository
 * keeps one step per result atom and owns each step handed to it, including those it refuses, so
 * the tests hand over raw pointers and count living steps to see what was deleted. Steps go in
 * singly, unchecked or as a batch, and come out in table order or sorted with parents ahead of
 * children. Several expected orders are worked out from the hash of the atoms, so they hold only
 * for the bucket counts that are checked here too.
 */
#include "regen/RegenStepRepository.h"
#include "model/ControlledDocAccess.h"
#include "regen/RegenStep.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Counts the steps alive, so that a test sees which steps the repository deleted.
class CountedStep : public DoNothingStep {
public:
  explicit CountedStep(const Atom& atom) : DoNothingStep(atom) { ++s_alive; }
  ~CountedStep() override { --s_alive; }
  // Shared by all tests in the process, so each test has to bring it back to 0 for the next one to
  // count correctly.
  static int s_alive;
};
int CountedStep::s_alive = 0;

// Both atoms belong to element 5 and differ in kind and index, so a repository that compared
// elements alone would refuse the second.
const Atom kA(AtomType::GeomStep, ElementId(5), 1);
const Atom kB(AtomType::Finish, ElementId(5), -1);

struct RepositoryTest : ::testing::Test {
  std::unique_ptr<RegenStepRepository> repo{createRegenStepRepository()};
  ControlledConstDocAccess access;
  void TearDown() override {
    // The repository goes first because the fixture's members outlive TearDown; without the reset,
    // steps still pending would be counted as alive.
    repo.reset();
    EXPECT_EQ(CountedStep::s_alive, 0) << "every step the repository took was deleted once";
  }
};

} // namespace

TEST_F(RepositoryTest, HoldsOneStepPerAtomAndKeepsTheFirst) {
  auto* first = new CountedStep(kA);
  EXPECT_EQ(repo->addStep(first, access), ErrSuccess);
  // The pointer is given up even when the add fails; deleting it here as well would be a double
  // delete.
  EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrFailure);
  EXPECT_EQ(CountedStep::s_alive, 1) << "the refused step is deleted";
  EXPECT_EQ(repo->findStep(kA, access), first);
  EXPECT_EQ(repo->addStep(new CountedStep(kB), access), ErrSuccess);
  EXPECT_TRUE(repo->hasStep(kB, access));
  EXPECT_FALSE(repo->hasStep(Atom(), access));
  EXPECT_EQ(repo->findStep(Atom(), access), nullptr);
  ASSERT_EQ(repo->getNumSteps(), 2);
  EXPECT_EQ(repo->getStepArr()[0], first) << "steps stay in the order of adding";
  EXPECT_EQ(repo->getStepArr()[1]->getResult(), kB);
}

TEST_F(RepositoryTest, RemovesAndClearsDeletingTheSteps) {
  auto* a = new CountedStep(kA);
  repo->addStep(a, access);
  repo->addStep(new CountedStep(kB), access);
  // Lives on the stack, so a repository that deleted it would corrupt memory. It also explains the
  // count of 1 at the end, and it is gone before TearDown expects 0.
  CountedStep outsider(Atom(AtomType::Finish, ElementId(9), -1));
  repo->removeStep(&outsider); // not the repository's: left alone
  EXPECT_EQ(repo->getNumSteps(), 2);
  repo->removeStep(a);
  EXPECT_EQ(repo->getNumSteps(), 1);
  EXPECT_FALSE(repo->hasStep(kA, access));
  EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrSuccess) << "the atom is free again";
  repo->clear();
  EXPECT_EQ(repo->getNumSteps(), 0);
  EXPECT_EQ(CountedStep::s_alive, 1) << "only the step on the stack is left";
}

TEST_F(RepositoryTest, NoStepsGuardsRefuseEveryAddAndNest) {
  {
    // The refusal lasts as long as the guard's scope, so the inner braces and the outer ones
    // decide which adds below are refused.
    RegenStepRepository::NoSteps outer(repo.get());
    EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported);
    {
      RegenStepRepository::NoSteps inner(repo.get());
      EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported);
    }
    EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported)
        << "the inner guard puts back the refusal it found";
    repo->clear();
    EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported)
        << "clearing keeps the guard";
    EXPECT_EQ(CountedStep::s_alive, 0);
  }
  // The outer guard has ended, and with it the refusal, although the repository was cleared in
  // between.
  EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrSuccess);
  RegenStepRepository::NoSteps withoutRepository(nullptr); // does nothing
}

TEST(RegenStep, StepKindsCarryTheirAtoms) {
  const ElementId e(12);
  struct Case {
    const char* what;
    std::unique_ptr<RegenStep> step;
    Atom atom;
  };
  Case cases[] = {
      {"non-BRep", std::make_unique<NonBRepGStepRegenStep>(e, 3), Atom(AtomType::GeomStep, e, 3)},
      {"BRep", std::make_unique<BRepGStepRegenStep>(e, 4), Atom(AtomType::GeomStep, e, 4)},
      {"finish", std::make_unique<FinishRegenStep>(e), Atom(AtomType::Finish, e, -1)},
      {"atomic", std::make_unique<RegenAtomicElementStep>(e), Atom(AtomType::AtomicElement, e, -1)},
      {"nothing", std::make_unique<DoNothingStep>(AtomType::ElementParam, e, -1001300),
       Atom(AtomType::ElementParam, e, -1001300)},
      {"nothing by default", std::make_unique<DoNothingStep>(), Atom()},
  };
  // Taken by reference because a Case owns its step through a unique_ptr and can't be copied.
  for (const Case& c : cases) {
    EXPECT_EQ(c.step->getResult(), c.atom) << c.what;
    EXPECT_TRUE(c.step->isUserChanged()) << c.what;
    EXPECT_FALSE(c.step->isADontTouchStep()) << c.what;
  }
}

TEST(RegenStep, DoNothingStepReportsOnlyItsParents) {
  ControlledConstDocAccess access;
  DoNothingStep step(kB);
  step.addParent(kA);
  // Starts with one default atom so that appending can be told from overwriting.
  Arr<Atom> parents{Atom()};
  step.getParents(access, &parents);
  EXPECT_EQ(parents, (Arr<Atom>{Atom(), kA})) << "appended behind what the array held";
  // Replaces kA and keeps duplicates: the count below is 2, not 3 as it would be if kA had stayed,
  // nor 1 as in a set.
  step.setParents({kB, kB});
  parents.clear();
  step.getParents(access, &parents);
  EXPECT_EQ(parents.size(), 2);
  // A null array asks the step to execute instead of naming its parents, which for this step just
  // succeeds.
  EXPECT_EQ(step.executeOrGetParents(access, nullptr), ErrSuccess);

  // Turns the crash report into an exception. It has to exist before the call below, since
  // getParents, unlike executeOrGetParents, does not accept a null array.
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(step.getParents(access, nullptr), DbgCrashException);
}

namespace {

/// A do-nothing step with the given parents, counted like the others.
CountedStep* stepWith(const Atom& result, std::initializer_list<Atom> parents) {
  auto* step = new CountedStep(result);
  for (const Atom& p : parents) step->addParent(p);
  return step;
}

Atom geom(int element) { return Atom(AtomType::GeomStep, ElementId(element), 0); }

Arr<Atom> resultsOf(const Arr<RegenStep*>& steps) {
  Arr<Atom> atoms;
  // A null entry becomes the default atom, so a hole shows up as a mismatch instead of a crash.
  for (RegenStep* s : steps) atoms.append(s ? s->getResult() : Atom());
  return atoms;
}

} // namespace

TEST_F(RepositoryTest, TheTableGrowsToTwiceItsSizePlusOneWhenMoreThanFiveSixthsFull) {
  struct Case {
    int steps;
    int buckets;
  };
  // Five sixths of 31 is 25.8, so 25 steps fit and the 26th brings 2 * 31 + 1 = 63 buckets.
  // Likewise 63 buckets take 52 steps and 127 take 105, so 106 steps need 255.
  const Case cases[] = {{0, 31}, {25, 31}, {26, 63}, {52, 63}, {53, 127}, {106, 255}};
  for (const Case& c : cases) {
    // Each case has to start from 31 buckets again, or the size reached by the case before would
    // carry over.
    repo->clear();
    for (int i = 0; i < c.steps; ++i) repo->addStep(new CountedStep(geom(i + 1)), access);
    EXPECT_EQ(repo->getNumBuckets(), c.buckets) << c.steps << " steps";
  }
  repo->clear();
  EXPECT_EQ(repo->getNumBuckets(), 31) << "an emptied repository starts again";
}

TEST_F(RepositoryTest, UnrelatedStepsComeInTheTablesWalkingOrder) {
  // {GeomStep, e, 0} hashes to ((0 << 8) ^ 3) << 12 ^ e = 12288 + e for small e, and
  // 12288 = 396 * 31 + 12: element e lands in bucket (12 + e) mod 31. So 19 and 50 share
  // bucket 0 (the one added last heads the chain), 20 is in bucket 1 and 1 in bucket 13.
  for (int e : {1, 19, 50, 20}) repo->addStep(new CountedStep(geom(e)), access);
  const Arr<Atom> walking{geom(50), geom(19), geom(20), geom(1)};
  Arr<RegenStep*> steps;
  repo->getSteps(&steps, access);
  EXPECT_EQ(resultsOf(steps), walking);
  Arr<RegenStep*> sorted;
  EXPECT_EQ(repo->sortSteps(&sorted, access, nullptr), 0);
  EXPECT_EQ(resultsOf(sorted), walking);

  // Growing re-enters the steps in the order of adding: with 63 buckets, e lands in bucket
  // (12288 + e) mod 63 = (3 + e) mod 63.
  for (int e = 100; e < 122; ++e) repo->addStep(new CountedStep(geom(e)), access);
  ASSERT_EQ(repo->getNumBuckets(), 63);
  steps.clear();
  repo->getSteps(&steps, access);
  EXPECT_EQ(steps[0]->getResult(), geom(1)) << "bucket 4 is the first one used";
  EXPECT_EQ(steps[3]->getResult(), geom(100)) << "then 19, 20 and, in bucket 40, 100";
  EXPECT_EQ(steps.last()->getResult(), geom(121)) << "bucket 61 the last";
}

TEST_F(RepositoryTest, ParentsComeFirstAndChildrenKeepTheirParentOrder) {
  // c needs b and a (in that order); b needs a; d stands alone.
  const Atom a = geom(1), b = geom(2), c = geom(3), d = geom(4);
  // Neither parent is pending yet, so an add does not require parents to be there first.
  repo->addStep(stepWith(c, {b, a}), access);
  repo->addStep(stepWith(a, {}), access);
  repo->addStep(stepWith(d, {Atom(AtomType::Finish, ElementId(77), -1)}),
                access); // parent not pending
  repo->addStep(stepWith(b, {a}), access);
  Arr<RegenStep*> sorted;
  ASSERT_EQ(repo->sortSteps(&sorted, access, nullptr), 0);
  // Walks start in table order (buckets 13, 14, 15, 16 hold a, b, c, d).
  EXPECT_EQ(resultsOf(sorted), (Arr<Atom>{a, b, c, d}));
  Arr<RegenStep*> none;
  std::unique_ptr<RegenStepRepository> empty(createRegenStepRepository());
  EXPECT_EQ(empty->sortSteps(&none, access, nullptr), 0);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(RepositoryTest, ATwoStepCircleIsRefusedWhenAddedAndFoundWhenSorted) {
  const Atom a = geom(1), b = geom(2);
  EXPECT_EQ(repo->addStep(stepWith(a, {b}), access), ErrSuccess);
  // Step a already waits for b, so adding b with parent a would close the circle.
  EXPECT_EQ(repo->addStep(stepWith(b, {a}), access), ErrFailure);
  EXPECT_EQ(repo->getNumSteps(), 1);
  EXPECT_EQ(CountedStep::s_alive, 1) << "the refused step is deleted";
  // The parent b has no pending step, so the walk from a ends there.
  EXPECT_EQ(repo->hasCycleFrom(Arr<Atom>{a}, access), 0);

  // Leaves out the circle check, the one way in this test to get a circle into the repository for
  // the sort to find.
  EXPECT_EQ(repo->addStepUnchecked(stepWith(b, {a}), access), ErrSuccess);
  EXPECT_EQ(repo->hasCycleFrom(Arr<Atom>{a}, access), 1);
  Arr<RegenStep*> sorted;
  Arr<Atom> circle;
  EXPECT_EQ(repo->sortSteps(&sorted, access, &circle), 1);
  EXPECT_EQ(sorted.size(), 2) << "every step is still placed";
  ASSERT_EQ(circle.size(), 2) << "each atom of the circle once";
  // Compared as sets, so the test does not depend on where in the circle the sort starts listing.
  EXPECT_EQ((qel::Set<Atom>{circle[0], circle[1]}), (qel::Set<Atom>{a, b}));
  Arr<RegenStep*> again;
  EXPECT_EQ(repo->sortSteps(&again, access, nullptr), 1) << "walk states are reset between sorts";
}

TEST_F(RepositoryTest, BatchesGoInWholeOrNotAtAll) {
  const Atom a = geom(1), b = geom(2), c = geom(3);
  OwnerArr<RegenStep> circular;
  circular.append(stepWith(a, {b}));
  circular.append(stepWith(b, {a}));
  EXPECT_EQ(repo->addSteps(&circular, access), ErrFailure);
  EXPECT_TRUE(circular.isEmpty());
  EXPECT_EQ(repo->getNumSteps(), 0);
  EXPECT_EQ(CountedStep::s_alive, 0);

  // Declared after the circular batch, so the single warning counted below belongs to the batch
  // with two steps for a.
  ScopedWarnCapture warnings;
  OwnerArr<RegenStep> twice;
  auto* first = stepWith(a, {});
  twice.append(first);
  // If this step were kept, a would need c and c would need a. The batch succeeds only because the
  // duplicate is dropped before its parents count.
  twice.append(stepWith(a, {c}));
  twice.append(stepWith(c, {a}));
  EXPECT_EQ(repo->addSteps(&twice, access), ErrSuccess);
  EXPECT_EQ(repo->findStep(a, access), first) << "the first of the two stays";
  EXPECT_EQ(repo->getNumSteps(), 2);
  EXPECT_EQ(warnings.reports().size(), 1u);

  OwnerArr<RegenStep> clash;
  // Nothing is wrong with b itself; it has to stay out because c, in the same batch, is refused.
  clash.append(stepWith(b, {}));
  clash.append(stepWith(c, {}));
  EXPECT_EQ(repo->addSteps(&clash, access), ErrFailure) << "c is pending already";
  EXPECT_FALSE(repo->hasStep(b, access));
}

TEST_F(RepositoryTest, ALongChainSortsWithoutDeepRecursion) {
  constexpr int n = 100000;
  // Added children first, so that every walk has to go down the whole chain.
  for (int i = n - 1; i >= 0; --i) {
    auto* step = new CountedStep(Atom(AtomType::Finish, ElementId(i + 1), -1));
    if (i > 0) step->addParent(Atom(AtomType::Finish, ElementId(i), -1));
    repo->addStepUnchecked(step, access);
  }
  Arr<RegenStep*> sorted;
  ASSERT_EQ(repo->sortSteps(&sorted, access, nullptr), 0);
  ASSERT_EQ(sorted.size(), n);
  // ASSERT stops at the first wrong position, where EXPECT could report up to 100000 of them.
  for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i]->getResult().getElementId(), ElementId(i + 1));
}

// The caller passes two parents; the step adds the finish of its own element 7 behind them, which
// makes three.
TEST(RegenStep, AnAppearanceStepDependsOnItsParentsThenTheFinish) {
  std::unique_ptr<RegenStep> step(createAppearanceOnlyRegenStep(
      ElementId(7), Arr<Atom>{Atom(AtomType::GeomStep, ElementId(3), 1),
                              Atom(AtomType::Sketch, ElementId(4), -1)}));
  Arr<Atom> parents;
  step->getParents(ControlledConstDocAccess(), &parents);
  EXPECT_EQ(step->getResult(), Atom(AtomType::Appearance, ElementId(7), -1));
  EXPECT_EQ(parents, (Arr<Atom>{Atom(AtomType::GeomStep, ElementId(3), 1),
                                Atom(AtomType::Sketch, ElementId(4), -1),
                                Atom(AtomType::Finish, ElementId(7), -1)}));
}
