// The dependency graph on a real document: brought up to date lazily from the elements
// marked dirty, children lists, wildcard children, suspension; and wildcard parents in the
// repository and in propagation.

#include "RegenTestSupport.h"

#include "model/ControlledDocAccess.h"
#include "regen/ElemDep.h"
#include "regen/GeomStep.h"
#include "regen/Propagation.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

// The fixture for everything below. Some tests read the document's own graph through graph(),
// which first takes in pending dirty marks; others build a separate graph with createElemDep() and
// drive its update() and markDirty() by hand, so that they can tell exactly what one update does.
class ElemDepTest : public RegenDocTest {
protected:
  // Applies pending marks on each call. After a script is edited directly, the element must also
  // be marked dirty, or the graph keeps answering from the parents it read before.
  ElemDep* graph() { return getUpdatedElemDep(m_doc); }
  // Stands for the kStepAtom fact of this index on every RegenElem. Such an atom carries a class
  // instead of an element, so its element id is the invalid one.
  Atom wildcard(int index) const { return Atom(kStepAtom, &RegenElem::classInfo(), index); }
};

} // namespace

TEST_F(ElemDepTest, OnlyDirtyElementsAreRecomputedAfterTheFirstFullUpdate) {
  std::vector<RegenElem*> e;
  for (int i = 0; i < 5; ++i) e.push_back(add());
  script(e[1]).refs = {e[0]->id()};
  // A separate graph, so its first update is a full one whatever the document's own graph has
  // already read.
  std::unique_ptr<ElemDep> fresh(createElemDep());
  // The counter is static and shared by all elements and graphs, so it is reset right before each
  // update that is measured.
  RegenElem::s_parentQueries = 0;
  fresh->update(m_doc);
  EXPECT_EQ(RegenElem::s_parentQueries, 5) << "a new graph lists every element, marked or not";
  EXPECT_TRUE(fresh->getChildren(e[0]->id()).contains(e[1]->id()));
  RegenElem::s_parentQueries = 0;
  fresh->update(m_doc);
  EXPECT_EQ(RegenElem::s_parentQueries, 0);
  // The same id twice and the invalid id once: the count of 1 below shows that repeated marks
  // collapse into one and that the invalid id costs no query.
  fresh->markDirty(e[3]->id());
  fresh->markDirty(e[3]->id());
  fresh->markDirty(ElementId());
  fresh->update(m_doc);
  EXPECT_EQ(RegenElem::s_parentQueries, 1);
}

TEST_F(ElemDepTest, AChangeRecordedForUndoBringsItsParentsUpToDate) {
  RegenElem* a = add();
  RegenElem* b = add();
  RegenElem* c = add();
  // Gets the first full update out of the way. From here on, c is read again only because
  // something marked it.
  graph();
  begin();
  script(c).refs = {a->id()};
  c->setValue(1.0); // recorded for undo: marked dirty
  EXPECT_EQ(graph()->getChildren(a->id()), (Arr<ElementId>{a->id(), c->id()}))
      << "an element's own finish depends on its own atoms";
  script(c).refs = {b->id()};
  // Editing the script tells the graph nothing. Recording c for undo marks it dirty, as setValue
  // did above, but without changing a value.
  m_doc->getUndoMgrForWrite()->createUndoElement(c->id(), UEA_Modify, false);
  // c moved from a to b, so the update has to take c out of the old parent's children as well as
  // add it to the new one's; a keeps only its entry for itself.
  EXPECT_EQ(graph()->getChildren(a->id()), (Arr<ElementId>{a->id()}));
  EXPECT_EQ(graph()->getParents(c->id()), (Arr<ElementId>{b->id(), c->id()}));
  m_doc->clearRegenSteps();
  end();
}

TEST_F(ElemDepTest, ADeletedElementLosesItsParentsButItsChildrenStillNameIt) {
  RegenElem* a = add();
  RegenElem* b = add();
  script(b).refs = {a->id()};
  // The document does not know this graph, so the deletion reaches it only through the markDirty
  // call below.
  std::unique_ptr<ElemDep> g(createElemDep());
  g->update(m_doc);
  // Taken before the deletion, because a is not to be read afterwards.
  ElementId aid = a->id();
  begin();
  m_doc->deleteElementsWithoutCheckingChildren(Arr<ElementId>{aid}, 0);
  end();
  g->markDirty(aid);
  g->update(m_doc);
  // Updating a deleted id empties its parents. Its children list, however, is made of what the
  // dependants report, and b was not marked, so the link between the two stands in both
  // directions.
  EXPECT_TRUE(g->getParents(aid).isEmpty());
  EXPECT_TRUE(g->getChildren(aid).contains(b->id())) << "until b itself is updated";
  EXPECT_TRUE(g->getParents(b->id()).contains(aid));
  // An id the graph has never met gets an empty list.
  EXPECT_TRUE(g->getChildren(ElementId(123456)).isEmpty());
}

TEST_F(ElemDepTest, SuspendedMarkingMarksNothingAndGuardsNest) {
  RegenElem* a = add();
  std::unique_ptr<ElemDep> g(createElemDep());
  // Set before the first update, while the full rebuild is still pending. That rebuild then marks
  // no element yet counts as done, so lifting the suspension does not bring it back: the second
  // update asks nothing either.
  g->setSuspendMarkDirty(true);
  RegenElem::s_parentQueries = 0;
  g->update(m_doc);
  EXPECT_EQ(RegenElem::s_parentQueries, 0) << "the pending rebuild marked nothing";
  g->setSuspendMarkDirty(false);
  g->update(m_doc);
  EXPECT_EQ(RegenElem::s_parentQueries, 0) << "and is no longer pending";

  graph();
  {
    ElemDepSuspendMarkDirty outer(*m_doc);
    {
      // The inner guard must put back the state it found, not simply switch suspension off;
      // otherwise marking would resume while the outer guard is still alive.
      ElemDepSuspendMarkDirty inner(*m_doc);
      EXPECT_TRUE(m_doc->getElemDep()->isSuspendMarkDirty());
    }
    EXPECT_TRUE(m_doc->getElemDep()->isSuspendMarkDirty());
    RegenElem::s_parentQueries = 0;
    // Both ways of requesting work are tried under the guard: a mark on one element, and clear(),
    // which asks for a full rebuild. Neither may lead to a parent query.
    markElemDepDirty(m_doc, a->id());
    m_doc->getElemDepForWrite()->clear();
    graph();
    EXPECT_EQ(RegenElem::s_parentQueries, 0);
  }
  EXPECT_FALSE(m_doc->getElemDep()->isSuspendMarkDirty());
}

// A wildcard names no element, so its dependants are filed under the invalid id.
// addWildcardChildren then picks from them those whose wildcard matches the element it is asked
// about.
TEST_F(ElemDepTest, WildcardDependantsAreChildrenOfTheInvalidIdAndOfEveryMatchingElement) {
  RegenElem* a = add();
  RegenElem* watcher = add();
  RegenElem* twice = add();
  script(watcher).steps = {{1, {wildcard(1)}}};
  // Two wildcards in a single step, yet this element may appear only once in the lists below.
  script(twice).steps = {{1, {wildcard(1), wildcard(2)}}};
  // This update already reads both scripts. Marking the two elements afterwards makes the graph
  // record the same wildcards again, which must replace the earlier entries and not double them.
  graph()->getChildren(a->id()); // the first full update
  markElemDepDirty(m_doc, watcher->id());
  markElemDepDirty(m_doc, twice->id());
  ElemDep* g = graph();
  EXPECT_TRUE(g->getParents(watcher->id()).contains(ElementId()));
  EXPECT_EQ(g->getChildren(ElementId()), (Arr<ElementId>{watcher->id(), twice->id()}));
  Arr<ElementId> out;
  g->addWildcardChildren(ControlledConstDocAccess(m_doc), a->id(), &out);
  EXPECT_EQ(out, (Arr<ElementId>{watcher->id(), twice->id()})) << "each dependant once";

  begin();
  a->setTransient(m_doc, true);
  // addWildcardChildren appends to the list it is given, so the earlier answer has to be emptied
  // first.
  out.clear();
  // g was not updated since a became transient, so the changed answer shows that matching is
  // decided when the question is asked, not when the dependants are recorded.
  g->addWildcardChildren(ControlledConstDocAccess(m_doc), a->id(), &out);
  EXPECT_TRUE(out.isEmpty()) << "a transient element has no wildcard children";
  a->setTransient(m_doc, false);
  m_doc->clearRegenSteps();
  end();
}

TEST_F(ElemDepTest, ClearingForgetsTheWildcardEntriesOfDeletedElements) {
  RegenElem* a = add();
  RegenElem* watcher = add();
  script(watcher).steps = {{1, {wildcard(1)}}};
  graph();
  begin();
  m_doc->deleteElementsWithoutCheckingChildren(Arr<ElementId>{watcher->id()}, 0);
  end();
  // The rebuild visits only elements that exist, so nothing would come along later to remove the
  // entry of the deleted watcher; clear() itself has to drop it.
  m_doc->getElemDepForWrite()->clear();
  Arr<ElementId> out;
  graph()->addWildcardChildren(ControlledConstDocAccess(m_doc), a->id(), &out);
  EXPECT_TRUE(out.isEmpty());
}

TEST_F(ElemDepTest, AStepWhoseWildcardStandsForItsOwnResultIsACircle) {
  RegenElem* a = add();
  RegenStepRepository* repo = m_doc->getRegenStepRepository();
  ControlledConstDocAccess access(m_doc);
  // The step makes atom 1 of a, and wildcard(1) stands for that very atom because a is a
  // RegenElem. The step would have to wait for itself, so addStep refuses it and the repository
  // stays empty.
  auto* selfish = new DoNothingStep(kStepAtom, a->id(), 1);
  selfish->addParent(wildcard(1));
  EXPECT_EQ(repo->addStep(selfish, access), ErrFailure);
  EXPECT_EQ(repo->getNumSteps(), 0);
}

// The wildcard of the watcher's step stands for the results of two other steps. It has to be
// ordered after both, although it names neither element.
TEST_F(ElemDepTest, AWildcardParentSortsAfterEveryStepItStandsForAndIsTakenOnce) {
  RegenElem* a = add();
  RegenElem* b = add();
  RegenElem* watcher = add();
  // Each value change leads through the element's own parameter atom to its step 1, and from there
  // through wildcard(1) to the watcher's step 5.
  script(a).steps = {{1, {Atom(AtomType::ElementParam, a->id(), 1)}}};
  script(b).steps = {{1, {Atom(AtomType::ElementParam, b->id(), 1)}}};
  script(watcher).steps = {{5, {wildcard(1)}}};
  graph();
  markElemDepDirty(m_doc, watcher->id());
  begin();
  a->setValue(1.0);
  b->setValue(1.0);
  ASSERT_EQ(m_doc->regenerate(), ErrSuccess);
  // An entry missing from the log gives the log's length as its position. If a's or b's step never
  // ran, the comparisons below would therefore fail; the count of 1 rules out a missing watcher.
  auto at = [this](const std::string& entry) {
    return std::find(log().begin(), log().end(), entry) - log().begin();
  };
  // Two matching steps reach the watcher along separate paths, but its step may run only once.
  EXPECT_EQ(std::count(log().begin(), log().end(), name(watcher, 5)), 1);
  EXPECT_LT(at(name(a, 1)), at(name(watcher, 5)));
  EXPECT_LT(at(name(b, 1)), at(name(watcher, 5)));
  end();
}

namespace {

/// A kind derived from the test kind, for wildcard matching.
class DerivedRegenElem : public RegenElem {
  // Gives the class runtime information of its own, with RegenElem as the base. A wildcard on
  // RegenElem can then match these elements, while a wildcard on this class passes over plain
  // ones.
  DECLARE_SERIAL(DerivedRegenElem)
public:
  DerivedRegenElem() = default;
  explicit DerivedRegenElem(const ControlledDocAccess& access) : RegenElem(access) {}
};
IMPLEMENT_SERIAL(DerivedRegenElem, RegenElem)
ADDTable DerivedRegenElem::describe() { return ADDTable(1); }

// A step without parents or geometry, needed only to be put into an element's list and taken out
// again, so that the validity of a geometry step's atom can be seen to change.
class StillThereStep : public GeomStep {
  DECLARE_SERIAL(StillThereStep)
public:
  GStepType getGStepType() const override { return GStepNonBRep; }
};
IMPLEMENT_SERIAL(StillThereStep, GeomStep)
ADDTable StillThereStep::describe() { return ADDTable(1); }

} // namespace

TEST_F(ElemDepTest, AWildcardMatchesTheFactOfEveryExistingModelElementOfItsClass) {
  begin();
  auto* derived = new DerivedRegenElem(ControlledDocAccess(m_doc));
  m_doc->addElement(derived);
  RegenElem* plain = add();
  RegenElem* gone = add();
  ElementId goneId = gone->id();
  m_doc->deleteElementsWithoutCheckingChildren(Arr<ElementId>{goneId}, 0);
  ControlledConstDocAccess access(m_doc);
  const Atom w = wildcard(3);
  EXPECT_TRUE(w.isMatchedBy(access, Atom(kStepAtom, derived->id(), 3)))
      << "a derived class's element";
  EXPECT_TRUE(w.isMatchedBy(access, Atom(kStepAtom, plain->id(), 3)));
  EXPECT_FALSE(w.isMatchedBy(access, Atom(kStepAtom, plain->id(), 4))) << "another index";
  EXPECT_FALSE(w.isMatchedBy(access, Atom(AtomType::Finish, plain->id(), 3))) << "another kind";
  EXPECT_FALSE(w.isMatchedBy(access, Atom(kStepAtom, goneId, 3))) << "a deleted element";
  EXPECT_FALSE(w.isMatchedBy(access, w)) << "a wildcard never matches a wildcard";
  // The class test runs one way only: a derived element satisfies a wildcard on the base, but a
  // plain RegenElem does not satisfy one on the derived class.
  const Atom derivedOnly(kStepAtom, &DerivedRegenElem::classInfo(), 3);
  EXPECT_FALSE(derivedOnly.isMatchedBy(access, Atom(kStepAtom, plain->id(), 3)));
  plain->setTransient(m_doc, true);
  EXPECT_FALSE(w.isMatchedBy(access, Atom(kStepAtom, plain->id(), 3))) << "a transient element";
  plain->setTransient(m_doc, false);
  // An ordinary atom is compared as it is, with no element looked up, so an access without a
  // document is enough.
  const Atom ordinary(kStepAtom, plain->id(), 3);
  EXPECT_TRUE(ordinary.isMatchedBy(ControlledConstDocAccess(), ordinary)) << "plain equality";

  // Validity: the kind, the element, and for a geometry step the step itself.
  auto* step = new StillThereStep;
  plain->getGeomStepsForWrite().addGStep(step);
  const Atom stepAtomOf(AtomType::GeomStep, plain->id(), step->getId());
  EXPECT_TRUE(stepAtomOf.stillValid(*m_doc));
  // The wildcard is valid although it names no element, unlike the default atom on the next line,
  // which names neither an element nor a class.
  EXPECT_TRUE(w.stillValid(*m_doc));
  EXPECT_FALSE(Atom().stillValid(*m_doc));
  EXPECT_FALSE(Atom(kStepAtom, goneId, 3).stillValid(*m_doc));
  plain->getGeomStepsForWrite().removeGStep(step->getId());
  EXPECT_FALSE(stepAtomOf.stillValid(*m_doc)) << "the element is still there, its step is not";
  m_doc->clearRegenSteps();
  end();
}

// Deleting a changes what wildcard(1) stands for, so the watcher has to be told through the
// related set. It does not go with a, and therefore stays out of the closure.
TEST_F(ElemDepTest, TheDeletionClosureTellsTheWildcardDependantsOfWhatGoes) {
  RegenElem* a = add();
  RegenElem* watcher = add();
  // An element with no tie to a; the exact comparison of the closure shows that it is not pulled
  // in.
  add();
  script(watcher).steps = {{1, {wildcard(1)}}};
  markElemDepDirty(m_doc, watcher->id());
  qel::Set<ElementId> closure, related;
  m_doc->computeDeletionClosure(Arr<ElementId>{a->id()}, &closure, &related);
  EXPECT_EQ(closure, (qel::Set<ElementId>{a->id()}));
  EXPECT_TRUE(related.contains(watcher->id()));
}

TEST_F(ElemDepTest, ATouchedAtomWhoseStepClosesACircleIsReportedAndTheSortNamesIt) {
  RegenElem* a = add();
  RegenElem* b = add();
  // Each step needs the other's result. Touching a's atom brings in the first step, which is
  // harmless alone; touching b's atom brings in the second, which closes the circle.
  script(a).steps = {{1, {Atom(kStepAtom, b->id(), 1)}}};
  script(b).steps = {{1, {Atom(kStepAtom, a->id(), 1)}}};
  begin();
  m_doc->markAtomTouched(Atom(kStepAtom, a->id(), 1));
  m_doc->markAtomTouched(Atom(kStepAtom, b->id(), 1));
  EXPECT_EQ(numSteps(), 2) << "the refused step is kept, unchecked";
  bool reported = false;
  for (const std::string& r : m_warnings.reports())
    reported = reported || r.find("closes a circle") != std::string::npos;
  EXPECT_TRUE(reported);
  // The circle is met twice: the earlier report is only a warning, while the sort has to refuse.
  // The empty log shows that neither step ran before the failure.
  EXPECT_EQ(m_doc->regenerate(), ErrFailure) << "the circle fails the regeneration";
  EXPECT_TRUE(log().empty());
  // The regeneration failed, so the transaction is rolled back here where the other tests end
  // theirs.
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
}

// A graph kept up to date answers as one built afresh, for ids far beyond what the
// document's size suggests (held apart from the ordinary ones until the document grows
// past them), the invalid id of wildcard dependants and atoms of other elements alike,
// after every kind of change: new dependencies, dropped ones, deletion.
TEST_F(ElemDepTest, AGraphKeptUpToDateAnswersAsOneBuiltAfresh) {
  std::vector<RegenElem*> e;
  for (int i = 0; i < 3; ++i) e.push_back(add());
  begin();
  auto* far = new RegenElem(ControlledDocAccess(m_doc));
  // The explicit id puts this element far beyond the few others, which is what sends it to the
  // separate storage.
  m_doc->addElement(far, ElementId(5000));
  end();
  e.push_back(far);
  e.push_back(add()); // beyond the far one
  script(e[1]).refs = {e[0]->id()};
  script(far).refs = {e[1]->id()};
  script(far).steps = {{1, {stepAtom(e[2], 1)}}};
  script(e[4]).refs = {far->id(), e[0]->id()};
  script(e[2]).steps = {{1, {wildcard(1)}}};

  // Besides real elements, every stage also compares the invalid id, which holds the wildcard
  // dependants, and an id that no element has.
  std::vector<ElementId> ids = {ElementId(), ElementId(123456)};
  // Compares the document's graph, which has lived through all earlier stages, with one built from
  // nothing at that moment. Any entry left behind or lost by an incremental update shows up as a
  // difference.
  auto same = [&](const char* stage) {
    ElemDep* kept = graph();
    std::unique_ptr<ElemDep> fresh(createElemDep());
    fresh->update(m_doc);
    for (ElementId id : ids) {
      EXPECT_EQ(kept->getParents(id), fresh->getParents(id)) << stage << " parents " << id.asInt();
      EXPECT_EQ(kept->getChildren(id), fresh->getChildren(id))
          << stage << " children " << id.asInt();
    }
    const Atom atom = stepAtom(e[2], 1);
    EXPECT_EQ(kept->getAtomChildren(atom), fresh->getAtomChildren(atom)) << stage;
  };
  auto dirty = [&](const RegenElem* x) { markElemDepDirty(m_doc, x->id()); };
  // The lambda holds ids by reference, so ids added here and in the loop below are compared in all
  // later stages.
  for (RegenElem* x : e) ids.push_back(x->id());
  same("first");
  EXPECT_EQ(graph()->getChildren(e[1]->id()), (Arr<ElementId>{e[1]->id(), far->id()}));
  EXPECT_EQ(graph()->getChildren(far->id()), (Arr<ElementId>{far->id(), e[4]->id()}));
  // far names this atom by its element and is listed. e[2] itself watches through a wildcard,
  // which is filed under the invalid id, and is not.
  EXPECT_EQ(graph()->getAtomChildren(stepAtom(e[2], 1)), (Arr<ElementId>{far->id()}));

  // Enough elements that the far id is an ordinary one now, some depending on it; only
  // the new ones are dirty.
  for (int i = 0; i < 600; ++i) {
    RegenElem* x = add();
    // True for i = 0, 50, ..., 550: twelve of the 600 new elements depend on far, and only these
    // twelve join the compared ids.
    if (i % 50 == 0) {
      script(x).refs = {far->id()};
      ids.push_back(x->id());
    }
  }
  same("grown");
  // far loses its element reference and its atom reference at once, while e[4] swaps far and e[0]
  // for e[1]. The update has to take out old links of both kinds and add a new one.
  script(far).refs = {};
  script(far).steps = {};
  script(e[4]).refs = {e[1]->id()};
  dirty(far);
  dirty(e[4]);
  same("changed");
  begin();
  m_doc->deleteElementsWithoutCheckingChildren(Arr<ElementId>{e[1]->id()}, 0);
  end();
  dirty(e[1]);
  same("deleted");
  // Now the kept graph has to rebuild itself, with nothing surviving from the stages before.
  m_doc->getElemDepForWrite()->clear();
  same("cleared");
}

namespace {

/// A geometry step of either list that names the atoms it is given.
class NamingStep : public GeomStep {
  // The type decides which of the element's lists the step joins, so one class can fill the
  // non-BRep list and the BRep chain alike.
  DECLARE_SERIAL(NamingStep)
public:
  NamingStep() = default;
  NamingStep(GStepType type, Arr<Atom> parents) : m_type(type), m_parents(std::move(parents)) {}
  GStepType getGStepType() const override { return m_type; }
  // Appends without clearing, since the caller gathers the parents of several steps in one list.
  void getParents(Arr<Atom>* atoms, ElementId) const override {
    for (const Atom& atom : m_parents) atoms->append(atom);
  }

private:
  GStepType m_type = GStepNonBRep;
  Arr<Atom> m_parents;
};
IMPLEMENT_SERIAL(NamingStep, GeomStep)
ADDTable NamingStep::describe() { return ADDTable(1); }

/// An element that keeps Element's own steps; atomic when told, then with the parents told.
class PlainStepsElem : public Element {
  DECLARE_SERIAL(PlainStepsElem)
public:
  PlainStepsElem() = default;
  explicit PlainStepsElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  bool isAtomic() const override { return m_atomic; }
  void getParentsAtomic(Arr<Atom>* parents) override {
    for (const Atom& atom : m_atomicParents) parents->append(atom);
  }
  // Serves two calls: with a list it only reports the finish's parents, and with null it is the
  // finish itself, which has nothing to do here.
  Err finishOrGetParents(Arr<Atom>* parents) override {
    if (parents)
      for (const Atom& atom : m_finishParents) parents->append(atom);
    return ErrSuccess;
  }

  bool m_atomic = false;
  Arr<Atom> m_atomicParents;
  Arr<Atom> m_finishParents;
};
IMPLEMENT_SERIAL(PlainStepsElem, Element)
ADDTable PlainStepsElem::describe() { return ADDTable(1); }

/// Lists another element's atom among its own.
class OwnAtomsElem : public PlainStepsElem {
  DECLARE_SERIAL(OwnAtomsElem)
public:
  OwnAtomsElem() = default;
  explicit OwnAtomsElem(const ControlledDocAccess& access) : PlainStepsElem(access) {}
  // Puts the foreign atom ahead of Element's own list. Code that assumed the standard list for
  // this class would miss it.
  void getAllAtoms(Arr<Atom>* atoms) const override {
    atoms->append(m_extra);
    Element::getAllAtoms(atoms);
  }
  Atom m_extra;
};
IMPLEMENT_SERIAL(OwnAtomsElem, PlainStepsElem)
ADDTable OwnAtomsElem::describe() { return ADDTable(1); }

/// Makes a step of its own, and has no runtime class of its own: nothing tells the
/// element's class from its base's.
class UnlistedStepsElem : public PlainStepsElem {
public:
  explicit UnlistedStepsElem(const ControlledDocAccess& access) : PlainStepsElem(access) {}
  // Adds one step ahead of Element's own. Whoever asks for the steps has to delete them, as the
  // loop in the test below does.
  void getDetermRegenSteps(Arr<RegenStep*>* steps) const override {
    auto* step = new DoNothingStep(kStepAtom, id(), 7);
    step->setParents(m_stepParents);
    steps->append(step);
    Element::getDetermRegenSteps(steps);
  }
  Arr<Atom> m_stepParents;
};

/// What the graph takes of a list of step parents: the elements named, the wildcard atoms
/// in order, and the other elements' atoms.
struct GraphView {
  std::set<int> elements;
  std::vector<Atom> wildcards;
  std::set<Atom> others;
  bool operator==(const GraphView&) const = default;
};

// An atom of self adds only its element id, and a wildcard adds the invalid id besides itself.
// With self 3, an atom of element 8, a wildcard and an atom of element 3 give elements {-1, 3, 8},
// one wildcard and one other atom.
GraphView graphView(ElementId self, const Arr<Atom>& atoms) {
  GraphView view;
  for (const Atom& atom : atoms) {
    view.elements.insert(atom.getElementId().asInt());
    if (atom.isWildcard())
      view.wildcards.push_back(atom);
    else if (atom.getElementId() != self)
      view.others.insert(atom);
  }
  return view;
}

} // namespace

// The graph asks an element for its steps' parents without making the steps where the
// class keeps Element's own; the answer must be what the steps themselves report, for
// every kind of step, and a class that makes its own steps or lists its own atoms must
// be asked as before, even when it declares no runtime class.
TEST_F(ElemDepTest, StepParentsAskedWithoutStepsAreWhatTheStepsReport) {
  begin();
  RegenElem* other = add();
  const Atom far(kStepAtom, other->id(), 2);
  const Atom farFinish(AtomType::Finish, other->id(), -1);
  auto addTo = [this](PlainStepsElem* e) {
    m_doc->addElement(e);
    return e;
  };
  auto plain = [&] { return addTo(new PlainStepsElem(ControlledDocAccess(m_doc))); };
  std::vector<std::pair<const char*, PlainStepsElem*>> cases;
  cases.emplace_back("bare", plain());
  {
    PlainStepsElem* e = plain();
    e->getGeomStepsForWrite().addGStep(new NamingStep(GStepNonBRep, {far, wildcard(4)}));
    e->getGeomStepsForWrite().addGStep(new NamingStep(GStepBRepForm, {farFinish}));
    e->getGeomStepsForWrite().addGStep(new NamingStep(GStepBRepCutOut, {wildcard(1), far}));
    cases.emplace_back("geometry steps of both kinds, a BRep chain", e);
  }
  {
    PlainStepsElem* e = plain();
    e->m_atomic = true;
    // The atom of e itself must contribute nothing but e's id to the view. It can be built only
    // now, after plain() has added e to the document.
    e->m_atomicParents = {far, Atom(kStepAtom, e->id(), 3)};
    e->m_finishParents = {wildcard(2), farFinish};
    e->setLocked(true);
    cases.emplace_back("atomic, locked, a finish with parents", e);
  }
  {
    auto* e = new OwnAtomsElem(ControlledDocAccess(m_doc));
    addTo(e);
    e->m_extra = far;
    cases.emplace_back("its own atom list", e);
  }
  {
    auto* e = new UnlistedStepsElem(ControlledDocAccess(m_doc));
    // The element is added before it is asked for steps, because its own step is built from id().
    addTo(e);
    e->m_stepParents = {wildcard(9), farFinish};
    cases.emplace_back("its own steps, no runtime class of its own", e);
  }
  ControlledConstDocAccess access(m_doc);
  for (const auto& [label, e] : cases) {
    Arr<RegenStep*> steps;
    e->getDetermRegenSteps(&steps);
    Arr<Atom> reported;
    for (RegenStep* step : steps) {
      step->getParents(access, &reported);
      delete step;
    }
    Arr<Atom> asked;
    e->getDetermRegenStepDependencies(access, &asked);
    EXPECT_EQ(graphView(e->id(), asked), graphView(e->id(), reported)) << label;
    // Two empty answers would be equal too. Even the bare element's steps have to name some
    // element, so this keeps the comparison above from passing on nothing.
    EXPECT_FALSE(graphView(e->id(), asked).elements.empty()) << label;
  }
  end();
}

// The first build keeps the lists apart from the nodes and moves each out when it is
// first read, and all the rest at once after many were read one by one; reading the others
// must move no list already handed out, and the graph answers as one built afresh after it.
TEST_F(ElemDepTest, ListsHandedOutByAFirstBuildStayWhereTheyAreWhileOthersAreRead) {
  std::vector<RegenElem*> e;
  for (int i = 0; i < 400; ++i) {
    // A chain: each element refers to the one before it, so e[0] has the children e[0] and e[1],
    // and each list stays short while there are many of them.
    e.push_back(add());
    if (i > 0) script(e.back()).refs = {e[size_t(i) - 1]->id()};
  }
  // Forces a full build, so that every list starts out in the blocks whatever the graph held
  // before.
  m_doc->getElemDepForWrite()->clear();
  ElemDep* kept = graph();
  // References into the graph, held across all the reads below; the copies that follow record what
  // they showed at first.
  const Arr<ElementId>& children = kept->getChildren(e[0]->id());
  const Arr<ElementId>& parents = kept->getParents(e[1]->id());
  const Arr<ElementId> childrenThen = children;
  const Arr<ElementId> parentsThen = parents;
  EXPECT_EQ(childrenThen, (Arr<ElementId>{e[0]->id(), e[1]->id()}));
  // Runs backwards, so the two lists already handed out are asked for again only after nearly all
  // the others, past the point where the rest is moved out at once.
  for (auto it = e.rbegin(); it != e.rend(); ++it) {
    kept->getChildren((*it)->id());
    kept->getParents((*it)->id());
  }
  // Equal addresses show that the lists did not move; the comparisons with the copies show that
  // the old references still read the same contents.
  EXPECT_EQ(&kept->getChildren(e[0]->id()), &children);
  EXPECT_EQ(&kept->getParents(e[1]->id()), &parents);
  EXPECT_EQ(children, childrenThen);
  EXPECT_EQ(parents, parentsThen);

  auto sameAsFresh = [&](const char* stage) {
    std::unique_ptr<ElemDep> fresh(createElemDep());
    fresh->update(m_doc);
    for (RegenElem* x : e) {
      EXPECT_EQ(graph()->getParents(x->id()), fresh->getParents(x->id())) << stage;
      EXPECT_EQ(graph()->getChildren(x->id()), fresh->getChildren(x->id())) << stage;
    }
  };
  sameAsFresh("read");
  // Changed parents after every list went out of the blocks.
  script(e[300]).refs = {e[0]->id()};
  markElemDepDirty(m_doc, e[300]->id());
  sameAsFresh("changed");
  // e[300] was the only other child of e[299] and now refers to e[0], so e[299] is left with
  // itself.
  EXPECT_EQ(graph()->getChildren(e[299]->id()), (Arr<ElementId>{e[299]->id()}));
}
