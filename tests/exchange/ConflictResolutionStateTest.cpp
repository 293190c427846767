// The merge state of one document: conflict groups, the counters through resolution and
// Apply, element status, and what Apply copies and deletes.
#include "exchange/ConflictResolutionState.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ElementId id(int n) { return ElementId(n); }

qel::Set<ElementId> ids(std::initializer_list<int> ns) {
  qel::Set<ElementId> out;
  for (int n : ns) out.insert(id(n));
  return out;
}

/// Deletion parents as a list of (element, parents).
DeletionParentMap parentsOf(std::initializer_list<std::pair<int, std::vector<int>>> entries) {
  DeletionParentMap map;
  for (const auto& [e, ps] : entries) {
    qel::Set<ElementId> set;
    for (int p : ps) set.insert(id(p));
    // An empty parent list still makes an entry, so {3, {}} gives 3 a key with an empty set. That
    // matters because formGroups stops on a deleted element that has no entry at all.
    map.set(id(e), set);
  }
  return map;
}

// The position in the outer list is the group's number, so comparing with an expected list checks
// the numbering as well as the membership.
std::vector<std::vector<int>> groupsOf(const ConflictResolutionState& s) {
  std::vector<std::vector<int>> out;
  for (const qel::Set<ElementId>& g : s.getGroups()) {
    out.emplace_back();
    for (ElementId e : g) out.back().push_back(e.asInt());
  }
  return out;
}

struct GroupCase {
  const char* name;
  std::vector<int> deleted;
  DeletionParentMap parents;
  std::vector<std::vector<int>> groups;
};

// Links join deleted elements whichever of the two names the other. In the case {7, 2, 6}, only 2
// names 7, which gives {2, 7} and {6}; the smallest members 2 and 6 make them groups 0 and 1,
// although 7 was added first.
TEST(ConflictResolutionState, DeletedElementsFormConnectedGroupsNumberedBySmallestMember) {
  const std::vector<GroupCase> cases = {
      {"no deletions, no groups", {}, {}, {}},
      {"two parents of one element join it whatever the order",
       {5, 3, 9},
       parentsOf({{9, {3, 5}}, {3, {}}, {5, {}}}),
       {{3, 5, 9}}},
      {"a deletion linked only to present elements stands alone",
       {4, 8},
       parentsOf({{4, {1}}, {8, {2}}}),
       {{4}, {8}}},
      {"a link in either direction connects",
       {7, 2, 6},
       parentsOf({{2, {7}}, {7, {}}, {6, {}}}),
       {{2, 7}, {6}}},
      {"a cycle of deletion parents is one group",
       {10, 11, 12},
       parentsOf({{10, {11}}, {11, {12}}, {12, {10}}}),
       {{10, 11, 12}}},
  };
  for (const GroupCase& c : cases) {
    ConflictResolutionState s;
    for (int d : c.deleted) s.addDeleted(id(d));
    s.formGroups(c.parents);
    EXPECT_EQ(groupsOf(s), c.groups) << c.name;
    s.attachChangesToGroups(c.parents);
    // No case adds or changes an element, so after attaching nothing can depend on a group and
    // each one must count as a plain deletion.
    EXPECT_EQ(s.plainDeletionGroups().size(), static_cast<int>(c.groups.size())) << c.name;
    EXPECT_FALSE(s.hasUnresolvedConflicts()) << c.name << ": nothing depends on a group";
  }
}

// Addition 20 hangs on deleted 3 through present 10; deleted 3 and 4 are one group; 30 is a
// plain addition; 40 is changed plainly; deleted 7 was changed here (its own group).
ConflictResolutionState sample() {
  ConflictResolutionState s;
  s.addAdded(id(20));
  s.addAdded(id(30));
  s.addChanged(id(40));
  s.addDeleted(id(3));
  s.addDeleted(id(4));
  s.addDeleted(id(7));
  s.addChanged(id(7));
  s.addDeleted(id(9));
  // Element 10 is neither added, changed nor deleted, but needs its entry so that the walk from 20
  // can pass through it to 3 and so to group 0. The changed 40 has no entry, which is accepted and
  // leaves it a plain change.
  const DeletionParentMap parents =
      parentsOf({{20, {10}}, {10, {3}}, {30, {}}, {3, {}}, {4, {3}}, {7, {}}, {9, {}}});
  // Deletions must be added before this call, since addDeleted stops once groups are formed, and
  // attaching needs the group numbers made here.
  s.formGroups(parents);
  s.attachChangesToGroups(parents);
  return s;
}

TEST(ConflictResolutionState, ChangesDependOnTheGroupsTheirDeletionParentsReach) {
  const ConflictResolutionState s = sample();
  EXPECT_EQ(groupsOf(s), (std::vector<std::vector<int>>{{3, 4}, {7}, {9}}));
  // The sets hold group numbers, not element ids: 0 is {3, 4}, 1 is {7} and 2 is {9}.
  EXPECT_EQ(*s.added().find(id(20)), qel::Set<int>({0}));
  EXPECT_TRUE(s.added().find(id(30))->isEmpty());
  EXPECT_EQ(*s.changed().find(id(7)), qel::Set<int>({1}))
      << "a deleted element changed here depends on its group";
  EXPECT_EQ(s.plainDeletionGroups(), qel::Set<int>({2}));
  EXPECT_EQ(s.numPlainAdditions(), 1);
  EXPECT_EQ(s.numPlainChanges(), 1);
  // 20 and the two members of group 0, and the one member of group 1 (7, counted once
  // although it is a change too).
  EXPECT_EQ(s.numConflicts(), 4);
  EXPECT_TRUE(s.isConflict(id(20)));
  // 20 reaches only 3, yet 4 conflicts too, because it belongs to the same group.
  EXPECT_TRUE(s.isConflict(id(4)));
  EXPECT_FALSE(s.isConflict(id(9))) << "a plain deletion is no conflict";
  EXPECT_FALSE(s.isConflict(id(30)));
}

TEST(ConflictResolutionState, ReachFollowsCyclesOfPresentElements) {
  // 50 and 51 are each other's deletion parents and 51 hangs on deleted 5: both reach it,
  // whichever is walked first.
  for (bool reversed : {false, true}) {
    ConflictResolutionState s;
    s.addAdded(id(reversed ? 51 : 50));
    s.addAdded(id(reversed ? 50 : 51));
    s.addAdded(id(60));
    s.addDeleted(id(5));
    const DeletionParentMap parents = parentsOf({{50, {51}}, {51, {50, 5}}, {60, {50}}, {5, {}}});
    s.formGroups(parents);
    s.attachChangesToGroups(parents);
    // 60 reaches 5 only along 50 and 51, so a result stored for either of them while the cycle was
    // half walked could leave 60, or one of the pair, without group 0.
    for (int a : {50, 51, 60}) EXPECT_EQ(*s.added().find(id(a)), qel::Set<int>({0})) << a;
  }
}

TEST(ConflictResolutionState, StatusByKindAndDisplay) {
  ConflictResolutionState s = sample();
  s.addKept(id(20));
  s.keepGroup(0);
  struct Row {
    int element, kind, display;
  };
  // Kind is 0 for none, 1 added, 2 changed and 3 deleted; display is 0 for none, 1 plain, 2 kept,
  // 3 open conflict and 4 discarded. Element 7 is both deleted and changed, and changed wins.
  const std::vector<Row> rows = {
      {20, 1, 2}, // kept wins over conflict
      {30, 1, 1}, // plain addition
      {40, 2, 1}, // plain change
      {7, 2, 3},  // changed deleted element: an unresolved conflict
      {3, 3, 2},  // member of a kept group
      {9, 3, 1},  // member of a plain deletion group: no conflict
      {99, 0, 0}, // untouched
  };
  for (const Row& r : rows) {
    int kind = -1, display = -1;
    s.getElementStatus(id(r.element), &kind, &display);
    EXPECT_EQ(kind, r.kind) << r.element;
    EXPECT_EQ(display, r.display) << r.element;
  }
  s.addDiscarded(id(7));
  int display = -1;
  s.getElementStatus(id(7), nullptr, &display);
  EXPECT_EQ(display, 4);
}

TEST(ConflictResolutionState, CountersFollowResolutionAndApply) {
  ConflictResolutionState s = sample();
  EXPECT_TRUE(s.hasUnresolvedConflicts());
  s.addKept(id(20));
  s.keepGroup(0);
  EXPECT_TRUE(s.hasUnresolvedConflicts()) << "7 is still open";
  s.addDiscarded(id(7));
  s.deleteGroup(1);
  EXPECT_FALSE(s.hasUnresolvedConflicts()) << "every conflicting element is kept or discarded";

  qel::Set<ElementId> copy, del;
  s.collectToCopy(&copy);
  s.collectToDelete(&del);
  // Group 0 was kept, so 3 and 4 are copied with the kept 20 and the plain addition 30; the plain
  // change 40 is in neither set. Group 1 gives 7 to the deletions and the plain group 2 gives 9.
  EXPECT_EQ(copy, ids({3, 4, 20, 30}));
  EXPECT_EQ(del, ids({7, 9}));

  s.afterApply(nullptr, qel::Set<ElementId>(), qel::Set<ElementId>());
  EXPECT_TRUE(s.kept().isEmpty());
  EXPECT_TRUE(s.discarded().isEmpty());
  EXPECT_EQ(s.numPlainAdditions(), 0);
  EXPECT_EQ(s.numPlainChanges(), 0);
  EXPECT_EQ(s.numConflicts(), 0);
  EXPECT_FALSE(s.hasUnresolvedConflicts());
  EXPECT_EQ(s.appliedAdditions(), ids({20, 30}));
  EXPECT_EQ(s.appliedChanges(), ids({40}));
  EXPECT_EQ(s.appliedKeptGroups(), qel::Set<int>({0}));
  int kind = -1;
  s.getElementStatus(id(20), &kind, nullptr);
  EXPECT_EQ(kind, 0) << "an applied addition";
}

TEST(ConflictResolutionState, AnUnresolvedConflictOutlivesApplyAndAResolvedChangeChangeLeaves) {
  ConflictResolutionState s = sample();
  s.addChanged(id(50));
  s.addChangeChange(id(50), id(150));
  s.addChanged(id(60));
  s.addChangeChange(id(60), id(160));
  // The sample's 4 conflicts plus 50 and 60, each changed in both copies.
  EXPECT_EQ(s.numConflicts(), 6);
  s.addKept(id(50));
  s.afterApply(nullptr, qel::Set<ElementId>(), qel::Set<ElementId>());
  EXPECT_TRUE(s.added().contains(id(20))) << "an unresolved addition with groups stays";
  EXPECT_FALSE(s.isChangeChangeConflict(id(50))) << "a resolved change in both copies is settled";
  EXPECT_FALSE(s.isConflict(id(50)));
  EXPECT_TRUE(s.isChangeChangeConflict(id(60)));
  EXPECT_TRUE(s.changed().contains(id(60)));
  EXPECT_EQ(s.numConflicts(), 5) << "20, the group of 3 and 4, 7 and 60 are open";
  EXPECT_TRUE(s.hasUnresolvedConflicts());
}

TEST(ConflictResolutionState, BrokenInvariantsStop) {
  // The handler turns a crash into an exception, so a broken rule can be observed without ending
  // the test run.
  ScopedThrowingCrashHandler crash;
  ConflictResolutionState s;
  s.addChanged(id(1));
  s.addChangeChange(id(1), id(2));
  EXPECT_THROW(s.addChangeChange(id(1), id(3)), DbgCrashException);
  EXPECT_THROW(s.keepGroup(0), DbgCrashException) << "groups not formed";
  s.addDeleted(id(5));
  EXPECT_THROW(s.formGroups(DeletionParentMap()), DbgCrashException)
      << "a deleted element without parents";
  ConflictResolutionState t;
  // Forming with no deletions is allowed and leaves zero groups, so the next two calls fail for
  // different reasons: deletions are closed, and number 0 is out of range.
  t.formGroups(DeletionParentMap());
  EXPECT_THROW(t.addDeleted(id(5)), DbgCrashException);
  EXPECT_THROW(t.deleteGroup(0), DbgCrashException) << "no group 0 once formed empty";
}

} // namespace
