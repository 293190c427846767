#include "model/ControlledDocAccess.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Counts the steps alive, so that a test sees which steps the repository deleted.
class CountedStep : public DoNothingStep {
public:
  explicit CountedStep(const Atom& atom) : DoNothingStep(atom) { ++s_alive; }
  ~CountedStep() override { --s_alive; }
  static int s_alive;
};
int CountedStep::s_alive = 0;

const Atom kA(AtomType::GeomStep, ElementId(5), 1);
const Atom kB(AtomType::Finish, ElementId(5), -1);

struct RepositoryTest : ::testing::Test {
  std::unique_ptr<RegenStepRepository> repo{createRegenStepRepository()};
  ControlledConstDocAccess access;
  void TearDown() override {
    repo.reset();
    EXPECT_EQ(CountedStep::s_alive, 0) << "every step the repository took was deleted once";
  }
};

} // namespace

TEST_F(RepositoryTest, HoldsOneStepPerAtomAndKeepsTheFirst) {
  auto* first = new CountedStep(kA);
  EXPECT_EQ(repo->addStep(first, access), ErrSuccess);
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
    RegenStepRepository::NoSteps outer(repo.get());
    EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported);
    {
      RegenStepRepository::NoSteps inner(repo.get());
      EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported);
    }
    EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported)
        << "the inner guard puts back the refusal it found";
    repo->clear();
    EXPECT_EQ(repo->addStep(new CountedStep(kA), access), ErrNotSupported) << "clearing keeps the guard";
    EXPECT_EQ(CountedStep::s_alive, 0);
  }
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
  Arr<Atom> parents{Atom()};
  step.getParents(access, &parents);
  EXPECT_EQ(parents, (Arr<Atom>{Atom(), kA})) << "appended behind what the array held";
  step.setParents({kB, kB});
  parents.clear();
  step.getParents(access, &parents);
  EXPECT_EQ(parents.size(), 2);
  EXPECT_EQ(step.executeOrGetParents(access, nullptr), ErrSuccess);

  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(step.getParents(access, nullptr), DbgCrashException);
}
