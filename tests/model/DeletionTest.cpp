// Deleting elements: the deletion closure (total parents, groups with weights, groups that
// a later pass satisfies, the related survivors), deleting with children as the records and
// the survivors see it, the element base's dependencies, and copying an element.

#include "model/ADocument.h"

#include "model/EditTestSupport.h"
#include "model/ElemTable.h"
#include "model/GroupHelper.h"
#include "params/ParamStorage.h"
#include "regen/GeomStep.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Elems = std::map<char, DepElem*>;

// One row of the closure table. The expected strings are written in ascending letter order; they
// match because the set yields ids in the order in which build() made the elements, A first.
struct ClosureCase {
  // Goes to SCOPED_TRACE, so a failing expectation says which row it belongs to.
  const char* name;
  // May be null for a row without relations; build() tests it before calling.
  std::function<void(Elems&)> relate;
  std::string request; ///< letters; '?' names no element
  std::string closure;
  std::string related;
};

// Fixture for the tests below. A table row builds its eight elements with build(), compares sets
// of ids as strings through letters(), and removes what is left with tearDownElems().
class DeletionTest : public EditTest {
protected:
  /// Eight fresh elements A to H, related as the case says.
  Elems build(const std::function<void(Elems&)>& relate) {
    Elems e;
    beginTransaction();
    for (char c = 'A'; c <= 'H'; ++c) e[c] = addDep();
    // Runs inside the same transaction that added the elements, after all eight exist, so a
    // relation may point from any letter to any other.
    if (relate) relate(e);
    endTransaction();
    return e;
  }
  // Turns a set of ids into the letters of their elements, in the set's order. An id that belongs
  // to none of the elements in e adds nothing, so a caller who must exclude strangers has to
  // compare sizes too.
  std::string letters(const qel::Set<ElementId>& ids, const Elems& e) const {
    std::string out;
    for (ElementId id : ids)
      for (const auto& [c, elem] : e)
        if (elem->id() == id) out += c;
    return out;
  }
  // Removes whatever is still valid of one row's elements, so that the next row starts without
  // them. The ids are gathered first and deleted in one call. That call computes no closure, which
  // does no harm here because the whole remaining set is named.
  void tearDownElems(const Elems& e) {
    beginTransaction();
    Arr<ElementId> ids;
    for (const auto& [c, elem] : e)
      if (m_doc->isElementValid(elem->id())) ids.append(elem->id());
    m_doc->deleteElementsWithoutCheckingChildren(ids, 0);
    endTransaction();
  }
};

// Makes x depend on each listed element: the loss of any single one of them takes x along.
void parents(DepElem* x, std::initializer_list<DepElem*> of) {
  for (DepElem* p : of) x->m_parentIds.append(p->id());
}
// Makes x mention the listed elements without depending on them. Their deletion leaves x alive but
// puts it among the related elements, unless a group or a parent condemns it.
void refers(DepElem* x, std::initializer_list<DepElem*> to) {
  for (DepElem* r : to) x->m_refIds.append(r->id());
}

TEST_F(DeletionTest, TheClosureHoldsWhatCannotSurviveTheRequest) {
  // Builds a relation in which E has one group over A and B. E dies once the weights of its
  // deleted members reach the required sum: with (3, 2, 1), A alone gives 2 and E lives, while A
  // and B give 3 and E goes. The inner lambda copies the numbers, so it can outlive this call.
  auto groupOfAB = [](int required, int wa, int wb) {
    return [=](Elems& e) {
      refers(e['E'], {e['A'], e['B']});
      e['E']->addGroup(required, {{e['A']->id(), wa}, {e['B']->id(), wb}});
    };
  };
  const std::vector<ClosureCase> cases = {
      {"an element nobody depends on goes alone", nullptr, "A", "A", ""},
      {"a chain dies with its head",
       [](Elems& e) {
         parents(e['B'], {e['A']});
         parents(e['C'], {e['B']});
       },
       "A", "ABC", ""},
      {"the elements before a link survive it",
       [](Elems& e) {
         // Dependence runs one way. With B requested, C follows as its child, but its parent A is
         // not pulled in.
         parents(e['B'], {e['A']});
         parents(e['C'], {e['B']});
       },
       "B", "BC", ""},
      {"a dependent dies with any one of its parents",
       [](Elems& e) {
         // Two plain parents are not a group: no weights are summed, and losing B alone is enough.
         parents(e['D'], {e['A'], e['B']});
       },
       "B", "BD", ""},
      {"a group of two needs both members", groupOfAB(2, 1, 1), "A", "A", "E"},
      {"with both members deleted the group is satisfied", groupOfAB(2, 1, 1), "AB", "ABE", ""},
      {"a group of weight one needs either member", groupOfAB(1, 1, 1), "B", "BE", ""},
      {"a heavier member alone is not enough when the need is higher", groupOfAB(3, 2, 1), "A", "A",
       "E"},
      {"weights add up", groupOfAB(3, 2, 1), "BA", "ABE", ""},
      {"a group satisfied by an element deleted in a later pass",
       [=](Elems& e) {
         // E must enter the closure before F can. A and B bring E to its two; then E and C, with
         // one each, bring F to its two. A single pass that tests F before E would miss it.
         groupOfAB(2, 1, 1)(e);
         refers(e['F'], {e['E'], e['C']});
         e['F']->addGroup(2, {{e['E']->id(), 1}, {e['C']->id(), 1}});
       },
       "ABC", "ABCEF", ""},
      {"the dependents of an element a group deletes go in the next pass",
       [=](Elems& e) {
         // G has no tie to A or B. It is reached through E, which is itself condemned by its group
         // and not by a parent.
         groupOfAB(2, 1, 1)(e);
         parents(e['G'], {e['E']});
       },
       "AB", "ABEG", ""},
      {"any one group of several is enough, the last tested first",
       [](Elems& e) {
         // Deleting C gives the first group 0 of 2 and the second 1 of 1, so E goes although its
         // first group is unsatisfied.
         refers(e['E'], {e['A'], e['B'], e['C']});
         e['E']->addGroup(2, {{e['A']->id(), 1}, {e['B']->id(), 1}});
         e['E']->addGroup(1, {{e['C']->id(), 1}});
       },
       "C", "CE", ""},
      {"an element that only refers survives and is told",
       [](Elems& e) { refers(e['H'], {e['A']}); }, "A", "A", "H"},
      {"what the survivors of a chain refer to is told as well",
       [](Elems& e) {
         // C refers to B, which the request does not name. The related set therefore has to come
         // from the finished closure {A, B}, not from the request {A}.
         parents(e['B'], {e['A']});
         refers(e['C'], {e['B']});
       },
       "A", "AB", "C"},
      {"an id that names no element is left out", nullptr, "A?", "A", ""},
  };
  for (const ClosureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Elems e = build(c.relate);
    Arr<ElementId> request;
    // 999999 stands for an id that no element of the document has; it must show up in neither set.
    for (char ch : c.request) request.append(ch == '?' ? ElementId(999999) : e[ch]->id());
    qel::Set<ElementId> closure, related;
    m_doc->computeDeletionClosure(request, &closure, &related);
    EXPECT_EQ(letters(closure, e), c.closure);
    EXPECT_EQ(letters(related, e), c.related);
    // letters() drops ids outside A to H, so the string comparison alone would let an unexpected
    // related element pass. Comparing the counts catches it.
    EXPECT_EQ(related.size(), static_cast<int>(c.related.size())) << "nothing else is related";
    // Without a related set only the closure is computed, the same.
    qel::Set<ElementId> again;
    m_doc->computeDeletionClosure(request, &again, nullptr);
    EXPECT_EQ(again, closure);
    tearDownElems(e);
  }
}

TEST_F(DeletionTest, ARequestNamingAnElementTwiceIsABrokenInvariant) {
  // While this is in scope a crash report arrives as a DbgCrashException, which the test can
  // expect.
  ScopedThrowingCrashHandler crashes;
  ElementId a = addDep()->id();
  qel::Set<ElementId> closure;
  EXPECT_THROW(m_doc->computeDeletionClosure(Arr<ElementId>{a, a}, &closure, nullptr),
               DbgCrashException);
}

// C dies as a child of A. H refers to the requested element and G to one that is deleted along
// with it, so the two survivors show that notification covers the whole closure.
TEST_F(DeletionTest, DeletingWithChildrenTellsTheRecordsAndTheSurvivors) {
  TestRecord* record = getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  Elems e = build([](Elems& e) {
    parents(e['C'], {e['A']});
    refers(e['H'], {e['A']});
    refers(e['G'], {e['C']});
  });
  int sketchesBefore = standInCalls("Mauvel.so", "updateSketchesAfterDeletion");
  record->m_deleted.clear();
  beginTransaction();
  m_doc->deleteElementAndChildren(e['A']->id());
  endTransaction();
  EXPECT_EQ(record->m_deleted, (Arr<ElementId>{e['A']->id(), e['C']->id()})) << "in id order";
  EXPECT_FALSE(m_doc->isElementValid(e['A']->id()));
  EXPECT_FALSE(m_doc->isElementValid(e['C']->id()));
  // Looks the survivors up by id, so the counters are read from the objects the document holds
  // after the deletion.
  auto* h = dynamic_cast<DepElem*>(m_doc->getElement(e['H']->id()));
  auto* g = dynamic_cast<DepElem*>(m_doc->getElement(e['G']->id()));
  ASSERT_TRUE(h && g);
  EXPECT_EQ(h->m_deletionUpdates, 1);
  EXPECT_EQ(g->m_deletionUpdates, 1);
  EXPECT_EQ(standInCalls("Mauvel.so", "updateSketchesAfterDeletion"), sketchesBefore + 1);
}

TEST_F(DeletionTest, ASurvivorThatChangesAnotherElementIsReported) {
  Elems e = build([](Elems& e) {
    refers(e['H'], {e['A']});
    // When H is told of A's deletion it also changes G, which that notification does not allow.
    e['H']->m_alsoChange = e['G'];
  });
  beginTransaction();
  m_doc->deleteElementAndChildren(e['A']->id());
  endTransaction();
  bool reported = false;
  for (const std::string& r : m_warnings.reports())
    reported = reported || r.find("UpdateForDeletion modified more than this") != std::string::npos;
  EXPECT_TRUE(reported);
}

// B has A as its parent and would be in A's closure, yet it stays, because this call deletes just
// the ids it is given.
TEST_F(DeletionTest, DeletingExactlyTheGivenElementsAsksNoClosure) {
  Elems e = build([](Elems& e) { parents(e['B'], {e['A']}); });
  beginTransaction();
  m_doc->deleteElementsWithoutCheckingChildren(Arr<ElementId>{e['A']->id()}, 0);
  endTransaction();
  EXPECT_FALSE(m_doc->isElementValid(e['A']->id()));
  EXPECT_TRUE(m_doc->isElementValid(e['B']->id())) << "the caller computed the closure already";
}

// --- the element base ------------------------------------------------------------------------

class TestGroupHelper : public GroupHelper {
public:
  // A group whose members and kind the test sets directly. With m_total true the members count as
  // parents of the group element; with false they are merely referenced.
  TestGroupHelper(Arr<ElementId> members, bool total) : m_members(members), m_total(total) {}
  void getMemberIds(Arr<ElementId>* ids) const override {
    for (ElementId id : m_members) ids->append(id);
  }
  bool areMembersTotalParents() const override { return m_total; }

  Arr<ElementId> m_members;
  bool m_total;
};

// Owns its helper and hands it out through both overloads. Until m_helper is set they return null.
class GroupElem : public DepElem {
public:
  explicit GroupElem(const ControlledDocAccess& access) : DepElem(access) {}
  const GroupHelper* getGroupHelper() const override { return m_helper.get(); }
  GroupHelper* getGroupHelper() override { return m_helper.get(); }
  std::unique_ptr<TestGroupHelper> m_helper;
};

// Every relation gets its own id number, so the two sets show exactly where each one ended up.
TEST_F(DeletionTest, TheBaseNamesItsFamilyViewTypeGroupsAndUserParameters) {
  beginTransaction();
  DepElem* x = addDep();
  x->setFamilyId(ElementId(501));
  x->setSpecificDBViewId(ElementId(502));
  x->m_symbolId = ElementId(503);
  Owner<GroupMembership> total(new TestMembership(ElementId(504)));
  Owner<GroupMembership> partial(new OtherTestMembership(ElementId(505)));
  x->addGroupMembership(&total);
  x->addGroupMembership(&partial);
  x->addParamDouble(ElementId(12), 1.5);
  // The negative id is not a user parameter, so it must be missing from the referenced set, unlike
  // 12.
  x->addParamInt(ElementId(-1001000), 3);
  x->getGeomStepsForWrite().addGStep(new ParentGStep(GStepBRepForm, ElementId(506)));
  x->getGeomStepsForWrite().addGStep(new ParentGStep(GStepNonBRep, ElementId(507)));
  endTransaction();

  qel::Set<ElementId> parents, referenced;
  DependencySets sets;
  // The qualified call runs Element's own version even where DepElem overrides it, so the result
  // holds the base's contribution alone.
  x->Element::addDeletionParents(&parents, &sets, &referenced);
  EXPECT_EQ(parents,
            (qel::Set<ElementId>{ElementId(501), ElementId(502), ElementId(503), ElementId(504)}));
  EXPECT_EQ(referenced, (qel::Set<ElementId>{ElementId(12), ElementId(505), ElementId(506)}))
      << "user parameter 12, the partial group and the BRep step's parent";
  EXPECT_TRUE(sets.m_groups.isEmpty()) << "the base fills no groups";

  auto* g = new GroupElem(ControlledDocAccess(m_doc));
  g->m_helper =
      std::make_unique<TestGroupHelper>(Arr<ElementId>{ElementId(600), ElementId(601)}, true);
  beginTransaction();
  m_doc->addElement(g);
  endTransaction();
  parents.clear();
  referenced.clear();
  // The group sets may be null, and further down the referenced set as well; the parents are still
  // collected.
  g->Element::addDeletionParents(&parents, nullptr, &referenced);
  EXPECT_EQ(parents, (qel::Set<ElementId>{ElementId(600), ElementId(601)}));
  g->m_helper->m_total = false;
  parents.clear();
  g->Element::addDeletionParents(&parents, nullptr, nullptr);
  EXPECT_TRUE(parents.isEmpty()) << "members that are no total parents are only referenced";
}

TEST_F(DeletionTest, DeletedUserParametersAndBRepParentsAreDroppedAndTheElementSurvives) {
  DepElem* param = addDep();
  DepElem* parent = addDep();
  beginTransaction();
  DepElem* x = addDep();
  x->addParamDouble(param->id(), 2.0);
  // A second value, of another type, under the same parameter: the deletion must drop both.
  x->addParamAString(param->id(), AString(L"two"));
  x->getGeomStepsForWrite().addGStep(new ParentGStep(GStepBRepForm, parent->id()));
  x->getGeomStepsForWrite().addGStep(new ParentGStep(GStepBRepAdjust, parent->id()));
  // Has the same kind and parent as the step before it and differs only in m_ignore. The one step
  // left in that list at the end is therefore due to the flag.
  auto* kept = new ParentGStep(GStepBRepAdjust, parent->id());
  kept->m_ignore = true;
  x->getGeomStepsForWrite().addGStep(kept);
  x->getGeomStepsForWrite().addGStep(new ParentGStep(GStepNonBRep, parent->id()));
  endTransaction();
  ElementId id = x->id();

  beginTransaction();
  m_doc->deleteElementsAndChildren(Arr<ElementId>{param->id(), parent->id()});
  endTransaction();
  auto* survivor = dynamic_cast<DepElem*>(m_doc->getElement(id));
  ASSERT_NE(survivor, nullptr);
  double d = 0;
  AString s;
  EXPECT_EQ(survivor->getParamDouble(param->id(), &d), ErrNotFound);
  EXPECT_EQ(survivor->getParamAString(param->id(), &s), ErrNotFound);
  EXPECT_TRUE(survivor->getGeomSteps().getGList(GStepBRepForm).isEmpty());
  EXPECT_EQ(survivor->getGeomSteps().getGList(GStepBRepAdjust).size(), 1)
      << "a step that ignores its parents in deletion stays";
  EXPECT_EQ(survivor->getGeomSteps().getGList(GStepNonBRep).size(), 1) << "non-BRep steps stay";
}

// Both elements are referenced by a, but only one also names a as its parent. Being referenced is
// not enough to be a copy child.
TEST_F(DeletionTest, CopyChildrenAreTheReferencedElementsThatDieWithIt) {
  DepElem* a = addDep();
  DepElem* dies = addDep();
  DepElem* lives = addDep();
  beginTransaction();
  refers(a, {dies, lives});
  parents(dies, {a});
  endTransaction();
  qel::Set<ElementId> children;
  a->Element::addCopyChildren(&children);
  EXPECT_EQ(children, qel::Set<ElementId>{dies->id()});
}

// --- copying -----------------------------------------------------------------------------------

TEST_F(DeletionTest, ACopyPointingIntoAnotherElementIsRefusedAndTheSourceStays) {
  DepElem* other = addDep();
  DepElem* source = addDep();
  // A copy would carry a pointer to another element, so copyElement() returns null. Clearing the
  // pointer below makes the same call succeed.
  source->m_pOther = other;
  ElementId id = source->id();
  Owner<Element> copy(m_doc->copyElement(id, qel::Closure1<ElementId, bool>()));
  EXPECT_EQ(copy.get(), nullptr);
  // Compares pointers: the very same object must be in the document again, not an equal one.
  EXPECT_EQ(m_doc->getElement(id), source);
  EXPECT_TRUE(undo()->isUndoEnabled());
  source->m_pOther = nullptr;
  Owner<Element> fine(m_doc->copyElement(id, qel::Closure1<ElementId, bool>()));
  EXPECT_NE(fine.get(), nullptr);
}

TEST_F(DeletionTest, ACopyLearnsWhatIsDeletedWithoutTouchingTheSource) {
  DepElem* param = addDep();
  beginTransaction();
  DepElem* source = addDep();
  source->addParamDouble(param->id(), 4.0);
  source->setLocked(true);
  endTransaction();
  ElementId gone = param->id();
  // The predicate declares the parameter deleted although it still exists in the document. The
  // copy loses its value; the source keeps both value and lock.
  Owner<Element> copy(m_doc->copyElement(
      source->id(), qel::Closure1<ElementId, bool>([gone](ElementId id) { return id == gone; })));
  ASSERT_NE(copy.get(), nullptr);
  double d = 0;
  EXPECT_EQ(copy->getParamDouble(gone, &d), ErrNotFound);
  EXPECT_FALSE(copy->isLocked());
  EXPECT_EQ(source->getParamDouble(gone, &d), ErrSuccess);
  EXPECT_TRUE(source->isLocked());
  EXPECT_EQ(m_doc->getElement(source->id()), source);
}

TEST_F(DeletionTest, TheSourceGoesBackWhenTheCopysUpdateFails) {
  ScopedThrowingCrashHandler crashes;
  beginTransaction();
  DepElem* source = addDep();
  // A value of user parameter 7: the copy asks the predicate about it.
  source->addParamDouble(ElementId(7), 1.0);
  endTransaction();
  // Disabling undo is counted, so the test checks that the count returns to its earlier value, not
  // that it is zero.
  int disabled = undo()->getDisableCount();
  // The body has no return statement, so the bool result must be spelled out; otherwise it would
  // be deduced as void.
  qel::Closure1<ElementId, bool> failing(
      [](ElementId) -> bool { dbgCrash(__LINE__, __FILE__, "the deletion predicate fails"); });
  Element* raw = nullptr;
  EXPECT_THROW(raw = m_doc->copyElement(source->id(), failing), DbgCrashException);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(m_doc->getElement(source->id()), source);
  EXPECT_EQ(undo()->getDisableCount(), disabled);
}

// A membership of a group set: the member's counterparts in the other groups of the set.
// Each group kind decides; this one may also say outright that the member must go.
class SetMembership : public GroupMembership {
  DECLARE_SERIAL(SetMembership)
public:
  SetMembership() = default;
  SetMembership(ElementId group, Arr<ElementId> counterparts)
      : GroupMembership(group), m_counterparts(std::move(counterparts)) {}
  bool isDeletionParentOfMember() const override { return false; }
  // Adds the counterparts on every call. The verdict needs both optional pointers, and mustGo is
  // only ever set to true, so an earlier membership's verdict is kept.
  void addCorrespMembersInOtherGroups(Element*, qel::Set<ElementId>* ids,
                                      const qel::Closure1<ElementId, bool>* isDeleted,
                                      bool* mustGo) const override {
    for (ElementId id : m_counterparts) ids->insert(id);
    if (mustGo && isDeleted && m_mustGoWith.isValid() && (*isDeleted)(m_mustGoWith)) *mustGo = true;
  }
  Arr<ElementId> m_counterparts; // not stored
  // The element whose deletion condemns the member. While it is invalid, this rule is off.
  ElementId m_mustGoWith;
};
IMPLEMENT_SERIAL(SetMembership, GroupMembership)
ADDTable SetMembership::describe() { return ADDTable(1); }

TEST_F(DeletionTest, AMemberOfADeletedGroupSetBecomesMoribundAndGoes) {
  DepElem* group = addDep();
  DepElem* counterpart = addDep();
  DepElem* trigger = addDep();
  beginTransaction();
  DepElem* member = addDep();
  DepElem* other = addDep();
  Owner<GroupMembership> m(new SetMembership(group->id(), {counterpart->id()}));
  member->addGroupMembership(&m);
  // Without counterparts, this membership leaves its element untouched by the first deletion, so
  // the two ways of dying are tested apart.
  Owner<GroupMembership> n(new SetMembership(group->id(), {}));
  static_cast<SetMembership*>(n.get())->m_mustGoWith = trigger->id();
  other->addGroupMembership(&n);
  other->m_refIds.append(trigger->id()); // so that its deletion reaches the element
  endTransaction();
  // Taken now because the element pointers must not be used once the deletions below have run.
  const ElementId memberId = member->id(), otherId = other->id();

  qel::Set<ElementId> parents, referenced;
  DependencySets sets;
  member->Element::addDeletionParents(&parents, &sets, &referenced);
  EXPECT_EQ(referenced, (qel::Set<ElementId>{group->id(), counterpart->id()}))
      << "the group and the counterpart in the other group";

  beginTransaction();
  m_doc->deleteElementAndChildren(counterpart->id());
  endTransaction();
  EXPECT_FALSE(m_doc->isElementValid(memberId)) << "its counterpart went: it goes too";
  EXPECT_TRUE(m_doc->isElementValid(otherId));

  beginTransaction();
  m_doc->deleteElementAndChildren(trigger->id());
  endTransaction();
  EXPECT_FALSE(m_doc->isElementValid(otherId)) << "the membership said it must go";
  EXPECT_TRUE(m_doc->isElementValid(group->id()));
}

} // namespace
