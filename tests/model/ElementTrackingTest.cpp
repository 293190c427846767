// The tracking records: ids of tracked categories' elements and types through additions,
// deletions and transience, unique values given or renumbered, merging, storing; the
// element-set base; and the display switches.

#include "model/ElementTracking.h"
#include "model/AppearanceInfo.h"

#include "model/TestElements.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "params/Symbol.h"
#include "support/TestShell.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgr.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

const ElementId kStairs(-2000120);
const ElementId kRooms(-2000160);
const ElementId kNumber(-1900201); // int, unique

// The fixture calls this for every test, but the master table is shared by the whole process, so
// the definition is added only the first time.
void registerNumber() {
  static bool done = false;
  if (done) return;
  done = true;
  auto* def = new ParamDefInt(kNumber, L"Number", INT32_MIN, INT32_MAX);
  def->setRequireUnique(true);
  getMasterParamTable()->addParam(def);
}

/// A type of a chosen category, a slave or not.
class TrackedType : public Symbol {
  DECLARE_SERIAL(TrackedType)
public:
  TrackedType() = default;
  explicit TrackedType(const ControlledDocAccess& access) : Symbol(access) {}
  ElementId getCategoryId() const override { return m_categoryId; }
  bool isASlave() const override { return m_slave; }
  ElementId m_categoryId;
  bool m_slave = false;
};
IMPLEMENT_SERIAL(TrackedType, Symbol)
ADDTable TrackedType::describe() {
  return ADDTable(1)
      .field<&TrackedType::m_categoryId>("m_categoryId")
      .field<&TrackedType::m_slave>("m_slave");
}

/// Tracks the elements whose width is above 2.
class WideTracking : public ElemSetTracking {
  DECLARE_SERIAL(WideTracking)
public:
  static constexpr AppInfoType kType = static_cast<AppInfoType>(41);
  WideTracking() = default;
  explicit WideTracking(ADocument* doc) : ElemSetTracking(doc) {}
  AppInfoType getInfoType() const override { return kType; }

protected:
  // A missing element and one of another class both end as null after the cast and fail the test.
  // The width limit is strict: 3.0 passes and 2.0 does not. Being transient rules an element out
  // whatever its width, so a change of that state changes the answer.
  bool isTrackedElement(ElementId id, ADocument* doc) override {
    auto* e = dynamic_cast<TestElem*>(doc->getElement(id));
    return e && !e->isTransient() && e->m_width > 2.0;
  }
};
IMPLEMENT_SERIAL(WideTracking, ElemSetTracking)
ADDTable WideTracking::describe() { return ADDTable(1); }

// Gives each test a document whose record tracks three sets: stair elements, room elements and
// room types. Stair types are left untracked. The helpers each open and close their own
// transaction, so one helper call is one step for undo.
class ElementTrackingTest : public DocumentTest {
protected:
  ElementTrackingTest() {
    registerNumber();
    beginTransaction();
    m_tracking = getOrCreateAppInfo<ElementTracking>(m_doc, AIT_ElementTracking);
    // The last argument decides what happens to unique values. With false a value is kept unless
    // it is already taken; with true every added element gets a fresh one, whatever it brought
    // along.
    m_tracking->trackElementType(kStairs, EOS_Elem, false);
    m_tracking->trackElementType(kRooms, EOS_Elem, true);
    m_tracking->trackElementType(kRooms, EOS_Symbol, false);
    endTransaction();
  }
  // The category and number are set before addElement, because that is when the record sorts the
  // element into a set and looks at its unique value. A negative number means that none is given.
  // The number may differ after the call, so tests read it back.
  TestElem* add(ElementId category, int number = -1) {
    beginTransaction();
    auto* e = new TestElem(ControlledDocAccess(m_doc));
    e->m_categoryId = category;
    if (number >= 0) e->addParamInt(kNumber, number);
    m_doc->addElement(e);
    endTransaction();
    return e;
  }
  // The category and the slave flag must be set before the type is added, since both decide
  // whether it is tracked.
  TrackedType* addType(ElementId category, bool slave) {
    beginTransaction();
    auto* t = new TrackedType(ControlledDocAccess(m_doc));
    t->m_categoryId = category;
    t->m_slave = slave;
    m_doc->addSymbol(t);
    endTransaction();
    return t;
  }
  // Returns a copy, which stays as it was when the record changes later. An untracked category
  // gives an empty set just like a tracked one without elements; a test that has to tell them
  // apart calls getElemsOfType itself and checks for null.
  qel::Set<ElementId> tracked(ElementId category, ElemOrSymbol kind = EOS_Elem) {
    const qel::Set<ElementId>* ids =
        getAppInfoAs<ElementTracking>(m_doc, AIT_ElementTracking)->getElemsOfType(category, kind);
    return ids ? *ids : qel::Set<ElementId>();
  }
  int number(ElementId id) {
    int n = -1;
    m_doc->getElement(id)->getParamInt(kNumber, &n);
    return n;
  }
  ElementTracking* m_tracking = nullptr;
};

// Covers elements and types side by side: a category nobody asked for gives null, while a tracked
// one without elements gives an empty set.
TEST_F(ElementTrackingTest, TrackedCategoriesFollowAdditionsAndDeletions) {
  TestElem* a = add(kStairs);
  TestElem* b = add(kStairs);
  TestElem* other = add(ElementId(-2000011));
  TrackedType* type = addType(kRooms, false);
  TrackedType* slave = addType(kRooms, true);
  EXPECT_EQ(tracked(kStairs), (qel::Set<ElementId>{a->id(), b->id()}));
  EXPECT_EQ(tracked(kRooms, EOS_Symbol), qel::Set<ElementId>{type->id()}) << "never a slave type";
  EXPECT_TRUE(tracked(kRooms).isEmpty());
  EXPECT_EQ(m_tracking->getElemsOfType(ElementId(-2000011), EOS_Elem), nullptr);
  EXPECT_NE(m_tracking->getElemsOfType(kRooms, EOS_Elem), nullptr);
  beginTransaction();
  // Two of the three deleted ids were in no set, the untracked element and the slave type;
  // deleting them must not disturb the sets.
  m_doc->deleteElementsAndChildren(Arr<ElementId>{a->id(), other->id(), slave->id()});
  endTransaction();
  EXPECT_EQ(tracked(kStairs), qel::Set<ElementId>{b->id()});
  // Tracking a category again changes nothing, not even how it treats unique values.
  beginTransaction();
  m_tracking->trackElementType(kStairs, EOS_Elem, true);
  endTransaction();
  EXPECT_EQ(tracked(kStairs), qel::Set<ElementId>{b->id()});
  TestElem* c = add(kStairs, 1);
  TestElem* d = add(kStairs, 5);
  EXPECT_EQ(number(c->id()), 1);
  EXPECT_EQ(number(d->id()), 5) << "kept: values are only checked in this category";
  // Undoing one transaction takes back only the addition of d, so c stays tracked.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(tracked(kStairs), (qel::Set<ElementId>{b->id(), c->id()}));
}

// Rooms ask for fresh values, so two elements that both bring 0 end up with 1 and 2. Stairs keep
// what they bring if it is free: the first 7 stays, and only the second is changed.
TEST_F(ElementTrackingTest, UniqueValuesAreGivenOrADuplicateRenumbered) {
  TestElem* r1 = add(kRooms, 0);
  TestElem* r2 = add(kRooms, 0);
  EXPECT_EQ(number(r1->id()), 1) << "fresh values in a category that asks for them";
  EXPECT_EQ(number(r2->id()), 2);
  TestElem* s1 = add(kStairs, 7);
  TestElem* s2 = add(kStairs, 7); // as a paste or an older file may bring it
  EXPECT_EQ(number(s1->id()), 7);
  // Only the difference from 7 is required, so the way a replacement number is chosen can change
  // without breaking this test.
  EXPECT_NE(number(s2->id()), 7) << "a duplicate is renumbered, not a broken invariant";
  EXPECT_TRUE(tracked(kStairs).contains(s2->id()));
}

// A transient element is still in the document but does not count as tracked. Clearing the flag
// must put it back, which means that the record has to follow the change of state as well as
// additions and deletions.
TEST_F(ElementTrackingTest, ATransientElementLeavesItsSetAndComesBack) {
  TestElem* a = add(kStairs);
  TestElem* b = add(kStairs);
  beginTransaction();
  a->setTransient(m_doc, true);
  endTransaction();
  EXPECT_EQ(tracked(kStairs), qel::Set<ElementId>{b->id()});
  beginTransaction();
  a->setTransient(m_doc, false);
  endTransaction();
  EXPECT_EQ(tracked(kStairs), (qel::Set<ElementId>{a->id(), b->id()}));
  // Transient, then deleted: it does not stay tracked for good.
  beginTransaction();
  a->setTransient(m_doc, true);
  // The element has already left its set when the deletion comes, and both happen in one
  // transaction; neither may bring the id back.
  m_doc->deleteElementsAndChildren(Arr<ElementId>{a->id(), b->id()});
  endTransaction();
  EXPECT_TRUE(tracked(kStairs).isEmpty());
}

TEST_F(ElementTrackingTest, MergingKeepsOwnCategoriesDropsRemovedIdsAndRenumbersTaken) {
  TestElem* a = add(kStairs);
  TestElem* b = add(kStairs);
  // The other document tracks the same category and one more.
  TestShell otherShell;
  ADocument* otherDoc = otherShell.newProject(UT_Metric);
  // The elements below are added to the other document without a transaction, which this allows.
  otherDoc->getUndoMgrForWrite()->allowRegenOutsideUndo();
  auto* theirs = getOrCreateAppInfo<ElementTracking>(otherDoc, AIT_ElementTracking);
  theirs->trackElementType(kStairs, EOS_Elem, false);
  theirs->trackElementType(ElementId(-2000011), EOS_Elem, false);
  Arr<ElementId> theirIds;
  for (int i = 0; i < 2; ++i) {
    auto* e = new TestElem(ControlledDocAccess(otherDoc));
    e->m_categoryId = kStairs;
    otherDoc->addElement(e);
    theirIds.append(e->id());
  }
  qel::Map<Identifier, Identifier> idMap;
  // Only the first of their ids gets a new number; the second is excluded from the merge, so it
  // needs none.
  idMap.insert(theirIds[0], ElementId(900));
  beginTransaction();
  // The own set {a, b} loses b. Of their two ids the second is left out and the first is
  // translated to 900, which gives {a, 900}. The category that only the other record tracks is not
  // taken over, so asking for it still gives null.
  m_tracking->mergeIntoSelf(qel::Set<ElementId>{b->id()}, theirs, qel::Set<ElementId>{theirIds[1]},
                            idMap);
  endTransaction();
  EXPECT_EQ(tracked(kStairs), (qel::Set<ElementId>{a->id(), ElementId(900)}));
  EXPECT_EQ(m_tracking->getElemsOfType(ElementId(-2000011), EOS_Elem), nullptr);
}

TEST_F(ElementTrackingTest, TheRecordsAreStoredWithTheDocument) {
  TestElem* a = add(kStairs);
  Owner<ADocument> back = storeAndRead(*m_doc);
  auto* t = getAppInfoAs<ElementTracking>(back.get(), AIT_ElementTracking);
  ASSERT_NE(t, nullptr);
  const qel::Set<ElementId>* ids = t->getElemsOfType(kStairs, EOS_Elem);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(*ids, qel::Set<ElementId>{a->id()});
  // No room type was added, so this set is empty; it must still come back as a tracked category
  // and not as null.
  EXPECT_NE(t->getElemsOfType(kRooms, EOS_Symbol), nullptr);
  auto* look = getAppInfoAs<AppearanceInfo>(back.get(), AIT_AppearanceInfo);
  ASSERT_NE(look, nullptr);
  // The test sets none of these switches, so they show the state a new project starts with, after
  // a trip through storage.
  EXPECT_TRUE(look->getAutoClipElevations());
  EXPECT_TRUE(look->getViewportsVisible());
  EXPECT_TRUE(look->getViewersVisible());
}

TEST_F(ElementTrackingTest, AnElementSetFollowsItsTest) {
  TestElem* narrow = add(ElementId(-2000011));
  beginTransaction();
  // The width grows after the element was added and before the record exists, so only the search
  // made by initialize can find it.
  narrow->m_width = 5.0;
  auto* wide = getOrCreateAppInfo<WideTracking>(m_doc, WideTracking::kType);
  // A new record knows nothing of the elements already in the document; this call runs the test on
  // them. Later additions are followed without it.
  wide->initialize(m_doc);
  endTransaction();
  EXPECT_EQ(wide->getElemIdSet(), qel::Set<ElementId>{narrow->id()});
  beginTransaction();
  auto* e = new TestElem(ControlledDocAccess(m_doc));
  e->m_width = 3.0;
  m_doc->addElement(e);
  endTransaction();
  EXPECT_TRUE(wide->getElemIdSet().contains(e->id()));
  beginTransaction();
  e->setTransient(m_doc, true);
  endTransaction();
  EXPECT_FALSE(wide->getElemIdSet().contains(e->id())) << "no longer passes the test";
  beginTransaction();
  m_doc->deleteElementsAndChildren(Arr<ElementId>{narrow->id()});
  endTransaction();
  EXPECT_TRUE(wide->getElemIdSet().isEmpty());
}

} // namespace

namespace {

// Whether a walk of the tracked set reading each element's number finds `value`.
bool usedByWalk(ADocument* doc, ElementId category, int value) {
  const auto* record = getAppInfoAs<ElementTracking>(doc, AIT_ElementTracking);
  const qel::Set<ElementId>* ids = record ? record->getElemsOfType(category, EOS_Elem) : nullptr;
  if (!ids) return false;
  for (ElementId id : *ids) {
    int n = 0;
    // The return code is needed as well as the value, because a failed read also writes to the
    // output.
    if (doc->getElement(id)->getParamInt(kNumber, &n) == ErrSuccess && n == value) return true;
  }
  return false;
}

// Runs a fixed series of 80 changes and compares the index with the walk after each one. The
// series has no randomness, so a failure at some step comes back at the same step.
TEST_F(ElementTrackingTest, TheIndexOfValuesInUseAgreesWithAWalkThroughChangesUndoRedoAndReading) {
  const ParamDef* def = getParamDef(ControlledConstDocAccess(m_doc), kNumber);
  ASSERT_NE(def, nullptr);
  auto check = [&](ADocument* doc, int step) {
    ControlledConstDocAccess access(doc);
    // The values given below stay between 0 and 24; going up to 30 leaves some room for numbers
    // handed out afresh.
    for (ElementId category : {kRooms, kStairs})
      for (int v = 0; v <= 30; ++v) {
        ParamStorage value(v);
        // A value is unique exactly when the walk does not find it in use.
        ASSERT_EQ(isUniqueParamValue(access, category, EOS_Elem, def, &value),
                  !usedByWalk(doc, category, v))
            << "step " << step << ", category " << category.asInt() << ", value " << v;
      }
  };
  std::vector<TestElem*> made;
  check(m_doc, 0); // the indexes are made here and kept from now on
  for (int step = 1; step <= 80; ++step) {
    switch (step % 6) {
    case 0:
    case 1: // added: rooms are numbered afresh, a stair's duplicate renumbered
      // Steps that divide by 6 add a stair and those with remainder 1 add a room: step 6 brings a
      // stair numbered 2, step 7 a room numbered 3. The few small numbers make duplicates
      // frequent.
      made.push_back(add(step % 3 ? kRooms : kStairs, step % 4));
      break;
    case 2: { // a tracked element's number changed behind the record's back
      TestElem* e = made.empty() ? nullptr : made[static_cast<size_t>(step) % made.size()];
      if (!e || !m_doc->getElement(e->id())) break;
      beginTransaction();
      m_doc->registerElementForUserChange(e->id());
      // Gives numbers from 0 to 24, for example 14 at step 2, so the old number becomes free and
      // the new one may already be taken.
      e->setParamInt(kNumber, (step * 7) % 25);
      endTransaction();
      break;
    }
    case 3: { // deleted
      TestElem* e = made.empty() ? nullptr : made[static_cast<size_t>(step) % made.size()];
      if (!e || !m_doc->getElement(e->id())) break;
      beginTransaction();
      m_doc->deleteElementAndChildren(e->id());
      endTransaction();
      break;
    }
    case 4: m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1); break;
    case 5:
      // The redo happens only at steps 5, 17, 29 and so on. At steps 11 and 23 the undone change
      // is left undone, so the addition that follows starts from that state.
      if (step % 12 == 5) m_doc->getUndoMgrForWrite()->redoTransactionsDriver(1);
      break;
    }
    check(m_doc, step);
  }
  // The stored document read back answers alike.
  Owner<ADocument> read = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  check(read.get(), 100);
}

} // namespace

namespace {

TEST_F(ElementTrackingTest, UndoAndRedoPutTheTrackedSetsBackOneTransactionAtATime) {
  // The second record is set up before the first snapshot, so undoing all the steps below does not
  // undo its creation.
  beginTransaction();
  auto* wide = getOrCreateAppInfo<WideTracking>(m_doc, WideTracking::kType);
  wide->initialize(m_doc);
  endTransaction();
  using Sets = std::tuple<qel::Set<ElementId>, qel::Set<ElementId>, qel::Set<ElementId>>;
  // Both records are looked up in the document for each snapshot, so the sets come from the record
  // it holds at that moment.
  auto sets = [this] {
    return Sets{tracked(kStairs), tracked(kRooms),
                getAppInfoAs<WideTracking>(m_doc, WideTracking::kType)->getElemIdSet()};
  };
  // Opens no transaction of its own, unlike add, so several additions can share one. The width of
  // 3.0 puts each element into the wide set as well as the set of its category.
  auto addWide = [this](ElementId category) {
    auto* e = new TestElem(ControlledDocAccess(m_doc));
    e->m_categoryId = category;
    e->m_width = 3.0;
    m_doc->addElement(e);
    return e;
  };
  // Entry 0 is the state before the changes and entry i the state after i of them. Each step is
  // exactly one transaction, which is what lets the loops below match one undo or redo with one
  // entry.
  std::vector<Sets> after{sets()};
  auto step = [&](auto&& change) {
    beginTransaction();
    change();
    endTransaction();
    after.push_back(sets());
  };
  TestElem *a = nullptr, *b = nullptr;
  step([&] { a = addWide(kStairs); });
  step([&] {
    b = addWide(kStairs);
    addWide(kRooms);
  });
  step([&] { m_doc->deleteElementAndChildren(a->id()); });
  step([&] { b->setTransient(m_doc, true); });
  // The whole record copied after an id changed, and before one does, in one transaction.
  step([&] {
    addWide(kStairs);
    getAppInfoAs<ElementTracking>(m_doc, AIT_ElementTracking)
        ->trackElementType(ElementId(-2000035), EOS_Elem, false);
  });
  // The reverse order of the step before: here the record is changed as a whole first and an id is
  // added afterwards.
  step([&] {
    getAppInfoAs<ElementTracking>(m_doc, AIT_ElementTracking)
        ->trackElementType(ElementId(-2000011), EOS_Elem, false);
    addWide(kStairs);
  });
  // Of the four stairs added, a was deleted and b made transient, which leaves two.
  ASSERT_EQ(std::get<0>(after.back()).size(), 2u);

  // An aborted addition leaves no trace.
  beginTransaction();
  addWide(kStairs);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
  // The aborted transaction must not count as a step for undo either, or the loop below would be
  // off by one.
  EXPECT_EQ(sets(), after.back());

  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  for (size_t i = after.size() - 1; i > 0; --i) {
    undo->undoTransactionsDriver(1);
    EXPECT_EQ(sets(), after[i - 1]) << "undone to " << i - 1;
  }
  for (size_t i = 1; i < after.size(); ++i) {
    undo->redoTransactionsDriver(1);
    EXPECT_EQ(sets(), after[i]) << "redone to " << i;
  }
}

// Compares the growth of the undo records for one addition to a tiny set with that for one
// addition to a set of over 2000. If the cost followed the size of the set, adding many elements
// one at a time would take quadratic memory.
TEST_F(ElementTrackingTest, WhatUndoKeepsOfAnAdditionDoesNotGrowWithTheTrackedSet) {
  auto* undo = dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite());
  ASSERT_NE(undo, nullptr);
  auto bytesOfOneAddition = [&] {
    const int64_t before = undo->getRecordBytes();
    add(kStairs);
    return undo->getRecordBytes() - before;
  };
  // One element is added before measuring, so that the small figure does not include costs that
  // occur only for the first.
  add(kStairs);
  const int64_t small = bytesOfOneAddition();
  beginTransaction();
  for (int i = 0; i < 2000; ++i) {
    auto* e = new TestElem(ControlledDocAccess(m_doc));
    e->m_categoryId = kStairs;
    m_doc->addElement(e);
  }
  endTransaction();
  ASSERT_GT(tracked(kStairs).size(), 2000u);
  // A copy of the record would hold 2000 ids more.
  EXPECT_LT(bytesOfOneAddition(), small + 1000);
}

} // namespace
