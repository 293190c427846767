/*
 * Checks the list that owns an element's geometry steps: how it numbers them, files them by kind,
 * chains the BRep ones, and moves, removes and stores them. Local step classes supply a kind and,
 * for one of them, a count of living objects, which the fixture requires to be zero after each of
 * its tests. Most tests add steps through addSteps and then compare the ids read back by idsOf, so
 * both membership and order are checked. Lists are also written and reloaded, including an older
 * layout that kept every step in one array.
 */
#include "regen/GeomStep.h"
#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// A geometry step of any kind, with the parents it is given.
class TestGStep : public GeomStep {
  DECLARE_SERIAL(TestGStep)
public:
  // Both constructors count, since a step made by either is counted down by the one destructor.
  TestGStep() { ++s_alive; }
  explicit TestGStep(GStepType type, Arr<Atom> parents = {}) : m_type(type), m_parents(parents) {
    ++s_alive;
  }
  ~TestGStep() override { --s_alive; }

  GStepType getGStepType() const override { return m_type; }
  void getParents(Arr<Atom>* atoms, ElementId) const override {
    for (const Atom& a : m_parents) atoms->append(a);
  }

  // Stored with the step, because sorting an old single array into the lists needs the kind of
  // each loaded step.
  GStepType m_type = GStepNonBRep;
  // Left out of the stored fields, so a loaded step has no parents.
  Arr<Atom> m_parents;
  static int s_alive;
};
int TestGStep::s_alive = 0;
IMPLEMENT_SERIAL(TestGStep, GeomStep)
ADDTable TestGStep::describe() { return ADDTable(1).field<&TestGStep::m_type>("m_type"); }

/// A second kind, so that stored lists hold steps of different classes.
class TestCutStep : public GeomStep {
  DECLARE_SERIAL(TestCutStep)
public:
  GStepType getGStepType() const override { return GStepBRepCutOut; }
  bool ignoreParentsInElemDelUpdate() const override { return true; }
  double m_depth = 0;
};
IMPLEMENT_SERIAL(TestCutStep, GeomStep)
ADDTable TestCutStep::describe() { return ADDTable(1).field<&TestCutStep::m_depth>("m_depth"); }

/// The layout of older lists: every step in one array.
class TestOldGeomStepList : public AObject {
  DECLARE_SERIAL(TestOldGeomStepList)
public:
  // The array owns its steps, so those of an old list are deleted with it and the count of living
  // steps comes out even.
  OwnerArr<GeomStep> m_gList;
};
IMPLEMENT_SERIAL(TestOldGeomStepList, AObject)
ADDTable TestOldGeomStepList::describe() {
  return ADDTable(1).field<&TestOldGeomStepList::m_gList>("m_gList");
}

/// Adds steps of the given kinds and answers their ids.
Arr<int> addSteps(GeomStepList& list, std::initializer_list<GStepType> types) {
  Arr<int> ids;
  for (GStepType t : types) {
    auto* step = new TestGStep(t);
    // The list takes ownership and gives the step its id, so the id can only be read after this
    // call.
    list.addGStep(step);
    ids.append(step->getId());
  }
  return ids;
}

Arr<int> idsOf(const GeomStepList& list, GStepType type) {
  Arr<int> ids;
  // Ids come out in list order, so comparing them checks the order of the steps as well.
  for (const GeomStep* s : list.getGList(type)) ids.append(s->getId());
  return ids;
}

struct GeomStepListTest : ::testing::Test {
  // Runs when the locals of the test body are gone, so any step still alive was leaked and a
  // negative count means a double deletion. The count is shared by all tests, so one leak makes
  // later tests fail too.
  void TearDown() override { EXPECT_EQ(TestGStep::s_alive, 0) << "every step was deleted once"; }
};

} // namespace

TEST_F(GeomStepListTest, IdsComeFromACounterThatNeverGoesBack) {
  GeomStepList list;
  EXPECT_EQ(list.getIdCounter(), 1);
  EXPECT_EQ(addSteps(list, {GStepNonBRep, GStepBRepForm}), (Arr<int>{1, 2}));
  // Removes the highest id, the case where numbering by the largest id present would hand out 2
  // again. The counter goes on from 3 to 4 instead.
  list.removeGStep(2);
  EXPECT_EQ(addSteps(list, {GStepBRepForm}), (Arr<int>{3})) << "a removed id is not reused";
  EXPECT_EQ(list.getIdCounter(), 4);
}

TEST_F(GeomStepListTest, StepsAreFiledByKindAndFoundById) {
  GeomStepList list;
  // Ids run from 1 to 5 in this order, so the two cut-outs are 2 and 4.
  addSteps(list, {GStepNonBRep, GStepBRepCutOut, GStepBRepForm, GStepBRepCutOut, GStepBRepTweak});
  EXPECT_EQ(idsOf(list, GStepNonBRep), (Arr<int>{1}));
  EXPECT_EQ(idsOf(list, GStepBRepForm), (Arr<int>{3}));
  EXPECT_TRUE(idsOf(list, GStepBRepAdjust).isEmpty());
  EXPECT_EQ(idsOf(list, GStepBRepCutOut), (Arr<int>{2, 4}));
  EXPECT_EQ(idsOf(list, GStepBRepTweak), (Arr<int>{5}));

  ASSERT_NE(list.findGStep(4), nullptr);
  EXPECT_EQ(list.findGStep(4)->getId(), 4);
  EXPECT_EQ(list.findGStep(4), list.findGStepForWrite(4));
  EXPECT_EQ(list.findGStep(6), nullptr);
  EXPECT_EQ(list.findGStep(-1), nullptr);

  // Both outputs start with values that differ from the expected ones, so the checks show that the
  // call writes them.
  int index = 99;
  GStepType type = GStepNonBRep;
  EXPECT_EQ(list.findGStepIdxAndList(4, &index, &type), ErrSuccess);
  // The index counts within the list of that kind: step 4 is the second cut-out, hence 1.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(type, GStepBRepCutOut);
  // A failed search must also overwrite the outputs: the index becomes -1 and the type 0, which is
  // no list.
  EXPECT_EQ(list.findGStepIdxAndList(42, &index, &type), ErrNotFound);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(static_cast<int>(type), 0);
}

TEST_F(GeomStepListTest, TheBRepChainRunsThroughListsTwoToFive) {
  struct Case {
    const char* what;
    std::initializer_list<GStepType> steps; // ids 1, 2, ... in this order
    int first, last;
    Arr<int> parents; // parentGStep of each BRep id in order of id; non-BRep ids skipped
  };
  // The chain follows the order of the lists, not of creation: form, adjust, cut-out, tweak. In
  // the third row the ids are cut-out 1, form 2, cut-out 3, so the chain is 2, 1, 3. The first is
  // 2 and the last 3; the parent of 1 is 2, step 2 has none and gives -1, and the parent of 3 is
  // 1, which makes {2, -1, 1}.
  const Case cases[] = {
      {"empty", {}, -1, -1, {}},
      {"only non-BRep", {GStepNonBRep, GStepNonBRep}, -1, -1, {}},
      {"lists two and four", {GStepBRepCutOut, GStepBRepForm, GStepBRepCutOut}, 2, 3, {2, -1, 1}},
      {"tweak before form in time", {GStepBRepTweak, GStepNonBRep, GStepBRepForm}, 3, 1, {3, -1}},
      {"one list", {GStepBRepAdjust, GStepBRepAdjust}, 1, 2, {-1, 1}},
  };
  for (const Case& c : cases) {
    GeomStepList list;
    Arr<int> ids = addSteps(list, c.steps);
    EXPECT_EQ(list.firstBRepGStep(), c.first) << c.what;
    EXPECT_EQ(list.lastBRepGStep(), c.last) << c.what;
    Arr<int> parents;
    int i = 0;
    for (GStepType t : c.steps) {
      // Advances for non-BRep steps too, or the ids would no longer match the kinds.
      int id = ids[i++];
      if (t != GStepNonBRep) parents.append(list.parentGStep(id));
    }
    EXPECT_EQ(parents, c.parents) << c.what;
  }
}

TEST_F(GeomStepListTest, AskingForTheParentOfANonBRepStepIsWarnedAbout) {
  GeomStepList list;
  addSteps(list, {GStepNonBRep, GStepBRepForm});
  ScopedWarnCapture warnings;
  // The answer -1 is also what the first step of the chain gives, so only the warning tells a
  // wrong call apart. Id 1 is a non-BRep step and 77 does not exist; each call gives one report.
  EXPECT_EQ(list.parentGStep(1), -1);
  EXPECT_EQ(list.parentGStep(77), -1);
  ASSERT_EQ(warnings.reports().size(), 2u);
  EXPECT_NE(
      warnings.reports()[0].find(
          "This function should not be called with an invalid id or a non-brep geom step id."),
      std::string::npos);
}

TEST_F(GeomStepListTest, RemovingByIndexDeletesOnlyThatStep) {
  GeomStepList list;
  addSteps(list, {GStepBRepForm, GStepBRepForm, GStepBRepForm, GStepNonBRep});
  list.removeGStepByIdx(3, GStepBRepForm); // outside the list: nothing
  list.removeGStepByIdx(-1, GStepBRepForm);
  EXPECT_EQ(TestGStep::s_alive, 4);
  // Index 1 holds step 2. The steps behind it move up but keep their ids.
  list.removeGStepByIdx(1, GStepBRepForm);
  EXPECT_EQ(TestGStep::s_alive, 3);
  EXPECT_EQ(idsOf(list, GStepBRepForm), (Arr<int>{1, 3}));
  // Indexes count per list, so step 4 is at index 0 among the non-BRep steps.
  list.removeGStepByIdx(0, GStepNonBRep);
  EXPECT_TRUE(idsOf(list, GStepNonBRep).isEmpty());
  // Removal by id finds the list itself; the unknown id 99 on the next line is ignored.
  list.removeGStep(1);
  list.removeGStep(99);
  EXPECT_EQ(idsOf(list, GStepBRepForm), (Arr<int>{3}));
  EXPECT_EQ(list.firstBRepGStep(), 3);
}

TEST_F(GeomStepListTest, AnInvalidListTypeIsABrokenInvariant) {
  GeomStepList list;
  ScopedThrowingCrashHandler crashes;
  // 0 and 6 lie just outside the range of the five lists, and -1 stands for a negative value.
  for (int bad : {0, 6, -1}) {
    try {
      list.getGList(GStepType(bad));
      FAIL() << "type " << bad << " gave a list";
    } catch (const DbgCrashException& e) {
      EXPECT_NE(std::string(e.what()).find("Invalid type passed to GeomStepLiss::getGList"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST_F(GeomStepListTest, StepsDumpTheirIdAndClass) {
  GeomStepList list;
  addSteps(list, {GStepBRepForm});
  ADumpContext ctx;
  // The lookup gives a base pointer, yet the text must name the step's own class.
  list.findGStep(1)->dump(ctx);
  EXPECT_EQ(ctx.text(), L"GeomStep Id =1 TestGStep");
}

TEST_F(GeomStepListTest, StoredListKeepsEveryStepWithItsClassIdAndPlace) {
  GeomStepList list;
  // The ids are 1 non-BRep, 2 form, 3 tweak, then 4 for the cut-out and 5 for the last form.
  // Removing step 1 below leaves the non-BRep list empty, so an empty list is stored as well, and
  // the next id remains 6.
  addSteps(list, {GStepNonBRep, GStepBRepForm, GStepBRepTweak});
  auto* cut = new TestCutStep;
  cut->m_depth = 0.75;
  list.addGStep(cut);
  addSteps(list, {GStepBRepForm});
  list.removeGStep(1); // the counter stays ahead of the ids

  std::string bytes = AArchive::store(list);
  Owner<GeomStepList> back = AArchive::loadAs<GeomStepList>(bytes);
  ASSERT_TRUE(back);
  for (int t = GStepNonBRep; t <= GStepBRepTweak; ++t)
    EXPECT_EQ(idsOf(*back, GStepType(t)), idsOf(list, GStepType(t))) << "list " << t;
  EXPECT_EQ(back->getIdCounter(), 6);
  auto* cutBack = dynamic_cast<const TestCutStep*>(back->findGStep(4));
  ASSERT_NE(cutBack, nullptr) << "each step comes back as its own class";
  EXPECT_EQ(cutBack->m_depth, 0.75);
  EXPECT_TRUE(cutBack->ignoreParentsInElemDelUpdate());
  EXPECT_NE(dynamic_cast<const TestGStep*>(back->findGStep(5)), nullptr);
  EXPECT_EQ(back->getElemPtr(), nullptr);
  // Storing the loaded list must give the same bytes, which also catches differences that the
  // checks above do not look at.
  EXPECT_EQ(AArchive::store(*back), bytes);

  // Starts with no bytes at all and tries a cut at every fifth length. Steps already read when the
  // load fails must be deleted as well, or the count after the test is not zero.
  for (size_t n = 0; n < bytes.size(); n += 5)
    EXPECT_THROW(AArchive::load(bytes.substr(0, n)), Archive::Exception) << "cut at " << n;
}

TEST_F(GeomStepListTest, AnOlderSingleListIsSortedIntoTheFiveLists) {
  TestOldGeomStepList old;
  int id = 10;
  // The steps get the ids 10 to 14 in this order: tweak 10, non-BRep 11, form 12, tweak 13, form
  // 14. They are set by hand because the steps go straight into the array and not through
  // addGStep.
  for (GStepType t : {GStepBRepTweak, GStepNonBRep, GStepBRepForm, GStepBRepTweak, GStepBRepForm}) {
    auto* step = new TestGStep(t);
    step->setId(id++);
    old.m_gList.append(step);
  }
  // Under the new class name the bytes are read as a list that has only the old single array.
  std::string bytes = renameInStream(AArchive::store(old), "TestOldGeomStepList", "GeomStepList");
  Owner<GeomStepList> list = AArchive::loadAs<GeomStepList>(bytes);
  ASSERT_TRUE(list);
  EXPECT_EQ(idsOf(*list, GStepNonBRep), (Arr<int>{11}));
  EXPECT_EQ(idsOf(*list, GStepBRepForm), (Arr<int>{12, 14}));
  EXPECT_EQ(idsOf(*list, GStepBRepTweak), (Arr<int>{10, 13})) << "in the order of the old array";
  EXPECT_GT(list->getIdCounter(), 14) << "new steps cannot take a stored id";
}

TEST(GeomStepList, StoredFormIsVersionTwoWithSevenFields) {
  const ADDTable* table = GeomStepList::classInfo().table();
  EXPECT_EQ(table->version(), 2u);
  const char* names[] = {"m_nonBRepGList",    "m_bRepFormGList",  "m_bRepAdjustGList",
                         "m_bRepCutOutGList", "m_bRepTweakGList", "m_pElem",
                         "m_idCounter"};
  ASSERT_EQ(table->entries().size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_STREQ(table->entries()[i].name(), names[i]);
  // The element is only referred to, not owned by the list.
  EXPECT_EQ(table->entries()[5].pointerKind(), PointerKind::Reference);
  // The old field must stay known to the table, or lists with the single array could no longer be
  // loaded.
  EXPECT_NE(table->findOld("m_gList"), nullptr);
  EXPECT_FALSE(GeomStep::classInfo().isCreatable());
  EXPECT_EQ(GeomStep::classInfo().base(), &GeomGenerator::classInfo());
}

TEST_F(GeomStepListTest, MovingAStepLeavesItBeforeTheStepThatStoodAtThePosition) {
  struct Case {
    int index, position;
    Arr<int> after;
  };
  // The position is counted before the step is taken out. Moving step 1 to position 2 puts it
  // before step 3, giving {2, 1, 3}; position 3 is the end of the list and gives {2, 3, 1}; a step
  // moved to its own position stays.
  const Case cases[] = {
      {0, 2, {2, 1, 3}}, {2, 0, {3, 1, 2}}, {0, 3, {2, 3, 1}}, {1, 1, {1, 2, 3}}, {1, 0, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    GeomStepList list;
    // A fresh list for each case makes the ids 1 to 3 again, so the expected orders can be written
    // as ids.
    Arr<int> ids = addSteps(list, {GStepBRepForm, GStepBRepForm, GStepBRepForm});
    list.moveGStep(GStepBRepForm, ids[c.index], c.position);
    EXPECT_EQ(idsOf(list, GStepBRepForm), c.after) << c.index << " to " << c.position;
  }
  GeomStepList list;
  addSteps(list, {GStepBRepCutOut, GStepBRepCutOut, GStepBRepCutOut});
  // Swapping takes two indexes, while moving takes a step id and a position.
  list.swapGSteps(GStepBRepCutOut, 0, 2);
  EXPECT_EQ(idsOf(list, GStepBRepCutOut), (Arr<int>{3, 2, 1}));
  ScopedThrowingCrashHandler crashes;
  // Equal indexes and an index past the end are broken invariants, not calls without effect.
  EXPECT_THROW(list.swapGSteps(GStepBRepCutOut, 1, 1), DbgCrashException);
  EXPECT_THROW(list.swapGSteps(GStepBRepCutOut, 0, 3), DbgCrashException);
  EXPECT_THROW(list.moveGStep(GStepBRepForm, 1, 0), DbgCrashException)
      << "the step is not in that list";
}

TEST_F(GeomStepListTest, TheLastBRepStepAtOrBeforeAKind) {
  GeomStepList list;
  Arr<int> ids = addSteps(list, {GStepBRepForm, GStepBRepCutOut, GStepNonBRep});
  EXPECT_EQ(list.lastBRepGStepFromType(GStepNonBRep), -1);
  EXPECT_EQ(list.lastBRepGStepFromType(GStepBRepForm), ids[0]);
  // The adjust list is empty, so the search falls back to the form step; for tweak it likewise
  // falls back to the cut-out. Asking from the non-BRep kind gives -1, as no BRep list lies at or
  // before it.
  EXPECT_EQ(list.lastBRepGStepFromType(GStepBRepAdjust), ids[0]);
  EXPECT_EQ(list.lastBRepGStepFromType(GStepBRepTweak), ids[1]);
}
