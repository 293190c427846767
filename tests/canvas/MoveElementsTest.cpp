// Moving picks: groups carry their members once, locked elements stay, and move vectors
// snap to lengths along directions.

#include "CanvasTestKit.h"

#include "model/SketchHelper.h"
#include "tarnel/OwnerArr.h"
#include "vospin/Pick.h"

namespace {

using MoveElementsTest = CanvasKitTest;

// The picks reach b three ways, through g1, through g2 and by its own pick, and its count must
// still be 1. The groups count one move each as well, so carrying members does not replace moving
// the group itself.
TEST_F(MoveElementsTest, AGroupMovesEachMemberOnceAndLockedElementsStay) {
  MovableElem* a = addMovable(m_doc, 0, 0);
  MovableElem* b = addMovable(m_doc, 0, 0);
  MovableElem* g1 = addMovable(m_doc, 0, 0);
  MovableElem* g2 = addMovable(m_doc, 0, 0);
  MovableElem* locked = addMovable(m_doc, 0, 0);
  locked->setLocked(true);
  // b is a member of two groups and is picked itself too.
  g1->m_group.members = {a->id(), b->id()};
  g2->m_group.members = {b->id()};
  // The array below holds only the addresses of these local picks, so they have to outlive each
  // call that receives it.
  Pick pg1(g1->id()), pg2(g2->id()), pb(b->id()), pl(locked->id());
  Arr<Pick*> picks{&pg1, &pg2, &pb, &pl};
  double v[3] = {1, 2, 0};
  m_doc->beginUndoTransaction(38527, ElementId(), false);
  MoveHelper::movePicks(m_doc, picks, v, nullptr);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 38527);
  struct Case {
    const char* what;
    MovableElem* e;
    int moves;
  } cases[] = {{"member", a, 1},
               {"member of two groups and picked", b, 1},
               {"group", g1, 1},
               {"second group", g2, 1},
               {"locked", locked, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.e->moves, c.moves) << c.what;
  // The count alone would not show that the vector was applied. a was made with 0, 0 and v has 1
  // in x, so one move gives 1.0 where a second would give 2.0.
  EXPECT_EQ(a->m_x, 1.0);
  // This array still contains the locked element's pick, and the answer for the whole array is no.
  // For b alone, asked next, it is yes, although b belongs to two groups.
  EXPECT_FALSE(MoveHelper::canMovePicks(m_doc, MoveHelper::MT_Move, picks));
  Arr<Pick*> free{&pb};
  EXPECT_TRUE(MoveHelper::canMovePicks(m_doc, MoveHelper::MT_Move, free));
  // An expansion into a different, non-empty array is refused.
  Arr<Pick*> out{&pb};
  OwnerArr<Pick> made;
  ScopedWarnCapture local;
  // out already holds b's pick and is not the input array. The refusal leaves that one entry as it
  // was and raises one warning, which local catches because it is declared before the call.
  expandGroupsInPickArray(m_doc, picks, MoveHelper::MT_Move, &out, &made, false, false);
  EXPECT_EQ(out.size(), 1);
  EXPECT_EQ(local.reports().size(), 1u);
}

/// A helper that answers an error after a move.
class FailingHelper : public MoveHelper {
public:
  explicit FailingHelper(Element* e, Err answer) : MoveHelper(e), m_answer(answer) {}
  // The flag is raised whatever the answer, so a helper built with ErrSuccess raises it too.
  Err afterMoveUpdate(ADocument*, const Pick&, ElementId, bool* flag) override {
    *flag = true;
    return m_answer;
  }
  Err m_answer;
};

// An element whose move helper is put in from outside. The helper's constructor takes the element,
// so the element has to exist first and helper is set afterwards.
class HelpedElem : public MovableElem {
public:
  using MovableElem::MovableElem;
  MoveHelper* getMoveHelper() override { return helper.get(); }
  Owner<MoveHelper> helper;
};

// The helper that succeeds comes first in the array, so its success must not end the walk before
// the second one answers 11. Both helpers raise the flag, so a true flag shows only that at least
// one was called.
TEST_F(MoveElementsTest, AfterAMoveTheFirstHelperErrorIsAnswered) {
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  auto* ok = new HelpedElem(ControlledDocAccess(m_doc));
  auto* bad = new HelpedElem(ControlledDocAccess(m_doc));
  m_doc->addElement(ok);
  m_doc->addElement(bad);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  ok->helper.reset(new FailingHelper(ok, ErrSuccess));
  bad->helper.reset(new FailingHelper(bad, Err(11)));
  Pick p1(ok->id()), p2(bad->id());
  Arr<Pick*> picks{&p1, &p2};
  bool flag = false;
  EXPECT_EQ(
      MoveHelper::afterMoveUpdateElements(m_doc, MoveHelper::MT_Move, picks, ElementId(), &flag),
      Err(11));
  EXPECT_TRUE(flag);
}

/// A helper that counts rotations and keeps its element where it is when told to.
class CountingHelper : public MoveHelper {
public:
  explicit CountingHelper(Element* e) : MoveHelper(e) {}
  // With suppress set, the base class is not asked at all. Otherwise its decision stands.
  bool shouldSuppressMove(const ControlledConstDocAccess& access,
                          const Arr<Pick*>& picks) override {
    return suppress || MoveHelper::shouldSuppressMove(access, picks);
  }
  // Both kinds of rotation add to one counter, and neither reads the line or the angle, which is
  // why the test can pass a null line.
  void rotate(GLine*, double, Arr<Atom>*) override { ++rotations; }
  void rotatePick(GLine*, double, const Pick&, Arr<Atom>*) override { ++rotations; }
  bool suppress = false;
  int rotations = 0;
};

// Adds an element in a transaction of its own and then gives it a CountingHelper. Callers rely on
// that exact type when they cast the helper back.
HelpedElem* addHelped(ADocument* doc) {
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* e = new HelpedElem(ControlledDocAccess(doc));
  doc->addElement(e);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  e->helper.reset(new CountingHelper(e));
  return e;
}

TEST_F(MoveElementsTest, ARotationOfIdsKeepsAnElementWhoseHelperSuppressesTheMove) {
  HelpedElem* kept = addHelped(m_doc);
  HelpedElem* turned = addHelped(m_doc);
  auto* keptHelper = static_cast<CountingHelper*>(kept->helper.get());
  auto* turnedHelper = static_cast<CountingHelper*>(turned->helper.get());
  keptHelper->suppress = true;
  Pick pk(kept->id()), pt(turned->id());
  MoveHelper::rotatePicks(m_doc, Arr<Pick*>{&pk, &pt}, nullptr, 1.0, nullptr);
  MoveHelper::rotateElements(m_doc, Arr<ElementId>{kept->id(), turned->id()}, nullptr, 1.0,
                             nullptr);
  EXPECT_EQ(keptHelper->rotations, 0) << "neither a rotation of picks nor one of ids turns it";
  // One rotation comes from rotatePicks and one from rotateElements, so a total of 2 shows that
  // both calls reached the helper.
  EXPECT_EQ(turnedHelper->rotations, 2);
}

/// The owner of a sketch and its suppressing helper, which notes the picks it is asked about.
class TestSketchOwner : public SketchOwner {
public:
  // asked is overwritten by each call, so it shows the picks of the latest question only.
  struct Suppressor : MoveHelper {
    bool shouldSuppressMove(const ControlledConstDocAccess&, const Arr<Pick*>& picks) override {
      asked = picks;
      return answer;
    }
    Arr<Pick*> asked;
    bool answer = true;
  };
  explicit TestSketchOwner(Element* owner) : SketchOwner(owner) {}
  MoveHelper* getSuppressingHelper() override { return withHelper ? &suppressor : nullptr; }
  Suppressor suppressor;
  bool withHelper = true;
};

class TestSketchHelper : public SketchHelper {
public:
  // Only index 0 has an owner; any other index answers null.
  SketchOwner* getOwner(int which) override { return which == 0 ? owner : nullptr; }
  SketchOwner* owner = nullptr;
};

class SketchedElem : public HelpedElem {
public:
  using HelpedElem::HelpedElem;
  SketchHelper* getSketchHelper() override { return sketch ? &m_sketch : nullptr; }
  TestSketchHelper m_sketch;
  bool sketch = true;
};

TEST_F(MoveElementsTest, AnElementOfASketchMovesAsTheSketchOwnerDecides) {
  MovableElem* owner = addMovable(m_doc, 0, 0);
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  auto* line = new SketchedElem(ControlledDocAccess(m_doc));
  m_doc->addElement(line);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  // suppress stays false here, so this helper answers whatever MoveHelper::shouldSuppressMove
  // decides.
  line->helper.reset(new CountingHelper(line));
  TestSketchOwner sketchOwner(owner);
  line->m_sketch.owner = &sketchOwner;

  // poPart's path goes on past the owner's id to 4, so it names a part of the owner, while po
  // names the whole element.
  Pick pl(line->id()), po(owner->id()), poPart(Arr<int>{owner->id().asInt(), 4});
  Arr<Pick*> picks{&po, &pl, &poPart};
  double v[3] = {1, 0, 0};
  struct Case {
    const char* what;
    bool sketch;
    bool owned;
    bool withHelper;
    bool answer;
    int moves;
  } cases[] = {
      {"no sketch helper: it moves", false, true, true, true, 1},
      {"a sketch without owner: it moves", true, false, true, true, 1},
      {"an owner without suppressing helper: it moves", true, true, false, true, 1},
      {"the owner's helper keeps it", true, true, true, true, 0},
      {"the owner's helper lets it go", true, true, true, false, 1},
  };
  // Each pass sets all four switches, so no case inherits a setting from the one before. The check
  // after the loop reads the picks noted last, so the final case has to be one in which the
  // owner's helper is asked.
  for (const Case& c : cases) {
    line->sketch = c.sketch;
    line->m_sketch.owner = c.owned ? &sketchOwner : nullptr;
    sketchOwner.withHelper = c.withHelper;
    sketchOwner.suppressor.answer = c.answer;
    // The same line element serves all the cases and its count keeps growing, so only the
    // difference made by this pass is compared.
    int before = line->moves;
    m_doc->beginUndoTransaction(38527, ElementId(), false);
    MoveHelper::movePicks(m_doc, picks, v, nullptr);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 38527);
    EXPECT_EQ(line->moves - before, c.moves) << c.what;
  }
  // The owner was asked without its own whole-element pick.
  EXPECT_EQ(sketchOwner.suppressor.asked, (Arr<Pick*>{&pl, &poPart}));
}

/// An element whose move would change its parameter 7: a move asked for its atoms names it.
class AtomElem : public MovableElem {
public:
  using MovableElem::MovableElem;
  // Given an array, it adds the atom and returns before the base class move, so the element stays
  // put. A null array means a real move.
  void move(const double* const v, Arr<Atom>* atoms) override {
    if (atoms) {
      atoms->append(Atom(AtomType::ElementParam, id(), 7));
      return;
    }
    MovableElem::move(v, atoms);
  }
};

TEST_F(MoveElementsTest, TheAtomsAMoveWouldTouchComeFromAMoveOfThePicks) {
  auto add = [&] {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* e = new AtomElem(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return e;
  };
  AtomElem* group = add();
  AtomElem* member = add();
  AtomElem* locked = add();
  group->m_group.members = {member->id()};
  locked->setLocked(true);
  Pick pg(group->id()), pl(locked->id());
  Arr<Atom> atoms;
  Arr<ElementId> elements;
  EXPECT_EQ(m_doc->getAffectedAtomsForMove(Arr<Pick*>{&pg, &pl}, &atoms, &elements, nullptr),
            ErrSuccess);
  EXPECT_TRUE(elements.contains(group->id()));
  EXPECT_TRUE(elements.contains(member->id())) << "the group's member moves with it";
  EXPECT_FALSE(elements.contains(locked->id())) << "a locked element never moves";
  EXPECT_EQ(member->moves + group->moves + locked->moves, 0) << "nothing moved";
}

TEST(MoveSnapTest, MoveVectorsSnapToLengthsAlongDirections) {
  double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  Arr<double> lengths{1.0};
  struct Case {
    const char* what;
    double m[3];
    bool oneAxis;
    bool zeroReference;
    double expected[3];
  } cases[] = {
      {"x snaps, y's small share is taken out", {1.02, 0.03, 0}, false, false, {1.0, 0, 0}},
      {"one axis: y is free", {1.02, 0.5, 0}, true, false, {1.0, 0, 0}},
      {"no reference: no snapping", {1.02, 0.5, 0}, false, true, {1.02, 0.5, 0}},
  };
  for (const Case& c : cases) {
    double zero[3] = {0, 0, 0}, out[3];
    // With a zero reference the vector must come out unchanged: 1.02 stays 1.02 although the
    // length 1.0 is only 0.02 away.
    const double* r = c.zeroReference ? zero : c.m;
    // Only x comes with a list of lengths; y's is null. In the first case 1.02 lies 0.02 from the
    // length 1.0, less than the 0.05 passed in, and becomes 1.0, while the 0.03 along y becomes 0.
    findSnappedMoveVecSimple(c.m, 0.05, c.oneAxis, r, out, x, &lengths, y, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-12) << c.what;
  }
}

} // namespace
