// Per-document records: look-up, typed look-up and get-or-create, adding, the broken
// invariants of adding, undo putting a record back in place, and the stored form.

#include "model/AppInfo.h"
#include "model/ADocWarnings.h"
#include "model/AppearanceInfo.h"

#include "model/TestElements.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

namespace {

using AppInfoTest = DocumentTest;

/// A record that keeps the base's element hooks.
class PlainRecord : public AppInfo {
  DECLARE_SERIAL(PlainRecord)
public:
  // Without an argument the record belongs to no document, which is the state the unbound test
  // below relies on.
  PlainRecord() : AppInfo(nullptr) {}
  explicit PlainRecord(ADocument* doc) : AppInfo(doc) {}
  AppInfoType getInfoType() const override { return static_cast<AppInfoType>(41); }
  void mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*, const qel::Set<ElementId>&,
                     const qel::Map<Identifier, Identifier>&) override {}
  using AppInfo::onElementAddition;
  using AppInfo::onElementDeletion;
  using AppInfo::onElementSetTransient;
  using AppInfo::preTouchAppInfo;
};
IMPLEMENT_SERIAL(PlainRecord, AppInfo)
ADDTable PlainRecord::describe() { return ADDTable(1); }

// The position of the document's record of `type` in its record array, or -1.
int indexOf(const ADocument* doc, AppInfoType type) {
  return doc->getAppInfoArr().find(AppInfo::getAppInfo(doc, type));
}

TEST(AppInfo, ADocumentMadeForReadingHasNoRecords) {
  // The class makes a bare document without the set-up of a new project. Its records are meant to
  // come from the stream, so until then each look-up must cope with an empty array and give null.
  Owner<AObject> made(ADocument::classInfo().CreateObject());
  auto* doc = dynamic_cast<ADocument*>(made.get());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(AppInfo::getAppInfo(doc, AIT_DBViewInfo), nullptr);
  EXPECT_EQ(AppInfo::getAppInfo(doc, AIT_ADocWarnings), nullptr);
}

TEST_F(AppInfoTest, GetOrCreateMakesOneRecordPerType) {
  TestRecord* out = nullptr;
  // The out pointer is optional and receives the same record as the result; the second call leaves
  // it out.
  TestRecord* first = getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType, &out);
  EXPECT_EQ(out, first);
  EXPECT_EQ(first->getADoc(), m_doc);
  TestRecord* second = getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  EXPECT_EQ(first, second);
  EXPECT_EQ(AppInfo::getAppInfo(m_doc, TestRecord::kType), first);
  // The six records of a new project take positions 0 to 5, so the first one added afterwards
  // lands at 6.
  EXPECT_EQ(indexOf(m_doc, TestRecord::kType), 6)
      << "after the model's own records and the default types";
}

TEST_F(AppInfoTest, TypedLookUpsTellTheClassApart) {
  ADocWarnings* warnings = nullptr;
  EXPECT_NE(getAppInfoAs<ADocWarnings>(m_doc, AIT_ADocWarnings, &warnings), nullptr);
  EXPECT_NE(warnings, nullptr);
  // The out pointer starts at a real object, so finding it null afterwards proves that a failed
  // look-up clears it rather than leaving the old value.
  TestRecord sentinel;
  TestRecord* wrong = &sentinel;
  // A record of the type that is not of the class counts as none.
  EXPECT_EQ(getAppInfoAs<TestRecord>(m_doc, AIT_ADocWarnings, &wrong), nullptr);
  EXPECT_EQ(wrong, nullptr);
  EXPECT_EQ(downcastAppInfo<ADocWarnings>(nullptr), nullptr);
  EXPECT_EQ(downcastAppInfo<AppearanceInfo>(warnings), nullptr);
  EXPECT_EQ(downcastAppInfo<ADocWarnings>(warnings), warnings);
}

// The caller gives the record away even when adding fails: the number of live records is the same
// afterwards, so the refused one was deleted. A caller must not use or free it after the call.
TEST_F(AppInfoTest, AddingASecondRecordOfATypeIsRefusedAndFreesIt) {
  getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  int live = TestRecord::s_live;
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(AppInfo::addAppInfo(m_doc, new TestRecord(m_doc)), DbgCrashException);
  EXPECT_EQ(TestRecord::s_live, live);
  EXPECT_EQ(indexOf(m_doc, TestRecord::kType), 6)
      << "after the model's own records and the default types";
}

// The new record reports TestRecord::kType, not the 42 it was requested for. The mismatch is
// caught before the record joins the document, so neither type can be found afterwards and the
// object is freed.
TEST_F(AppInfoTest, ARecordMadeForAnotherTypeIsRefused) {
  int live = TestRecord::s_live;
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(getOrCreateAppInfo<TestRecord>(m_doc, static_cast<AppInfoType>(42)),
               DbgCrashException);
  EXPECT_EQ(TestRecord::s_live, live);
  EXPECT_EQ(AppInfo::getAppInfo(m_doc, static_cast<AppInfoType>(42)), nullptr);
  EXPECT_EQ(AppInfo::getAppInfo(m_doc, TestRecord::kType), nullptr);
}

TEST_F(AppInfoTest, UndoPutsTheRecordBackInItsPlace) {
  TestRecord* record = getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  record->m_value = 1;
  beginTransaction();
  // The record has to be announced before its value changes, because undo restores the state seen
  // at this moment: here 1, not 2.
  record->preTouchAppInfo();
  record->m_value = 2;
  endTransaction();
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  // The record is looked up again rather than used through the old pointer, since undo may have
  // put another object in its place.
  const auto* back = downcastAppInfo<TestRecord>(AppInfo::getAppInfo(m_doc, TestRecord::kType));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_value, 1);
  EXPECT_EQ(back->getADoc(), m_doc);
  // The position matters as well as the value: a record restored at the end of the array would
  // change the stored order.
  EXPECT_EQ(indexOf(m_doc, TestRecord::kType), 6)
      << "after the model's own records and the default types";
}

TEST(AppInfo, AnUnboundRecordRecordsNothingAndTheBaseHooksSucceed) {
  PlainRecord record;
  // With no document there is no undo to record into, so the call must simply return.
  record.preTouchAppInfo();
  EXPECT_EQ(record.getADoc(), nullptr);
  EXPECT_EQ(record.onElementAddition(ElementId(1), nullptr), ErrSuccess);
  EXPECT_EQ(record.onElementDeletion(Arr<ElementId>{ElementId(1)}, nullptr), ErrSuccess);
  EXPECT_EQ(record.onElementSetTransient(ElementId(1), nullptr), ErrSuccess);
}

TEST_F(AppInfoTest, RecordsAreStoredWithTheirDocumentInTheirOrder) {
  TestRecord* record = getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  record->m_value = 7;
  Owner<ADocument> read = storeAndRead(*m_doc);
  const auto* back =
      downcastAppInfo<TestRecord>(AppInfo::getAppInfo(read.get(), TestRecord::kType));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_value, 7);
  // The record's pointer to its document is part of its stored form and has to lead to the
  // document just read, not to the one it was written from.
  EXPECT_EQ(back->getADoc(), read.get());
  const OwnerArr<AppInfo>& stored = m_doc->getAppInfoArr();
  // Equal sizes are required before the loop compares both arrays position by position, which is
  // what proves the order is kept.
  ASSERT_EQ(read->getAppInfoArr().size(), stored.size());
  for (int i = 0; i < stored.size(); ++i)
    EXPECT_EQ(read->getAppInfoArr()[i]->getInfoType(), stored[i]->getInfoType()) << i;
  EXPECT_EQ(AppInfo::classInfo().table()->version(), 5u);
  ASSERT_EQ(AppInfo::classInfo().table()->entries().size(), 1u);
  EXPECT_STREQ(AppInfo::classInfo().table()->entries()[0].name(), "m_pADoc");
}

} // namespace
