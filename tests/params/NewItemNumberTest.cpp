// Item numbering: how a name advances, items per category and kind, the document and token
// forms, undo, the seeding of older documents, and the stored form.

#include "ParamTestDocument.h"

#include "params/NewItemNumber.h"
#include "tarnel/AArchive.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

namespace {

// These ids are the categories the tests number under; the kind, EOS_Elem for instances or
// EOS_Symbol for types, is the second half of the key.
const ElementId kLevels(-2000240);
const ElementId kGrids(-2000220);
const ElementId kTitleBlocks(-2000280);

// The helper edits the name in place and returns whether it took a step, so each case checks both
// the return value and the text.
TEST(IncrementItemName, NamesAdvanceByTheirSuffix) {
  struct Row {
    const wchar_t* from;
    const wchar_t* to;
  };
  // A trailing run of digits counts up and keeps its leading zeros, so 007 gives 008, while 99 has
  // no room and grows to 100. A run of one repeated letter moves together: AA gives BB, and Z or
  // ZZ wraps round to one letter more, AA or AAA, in the same case.
  for (Row r : {Row{L"1", L"2"}, Row{L"9", L"10"}, Row{L"Level 9", L"Level 10"}, Row{L"A9", L"A10"},
                Row{L"007", L"008"}, Row{L"99", L"100"}, Row{L"A100", L"A101"}, Row{L"A", L"B"},
                Row{L"Z", L"AA"}, Row{L"AA", L"BB"}, Row{L"ZZ", L"AAA"}, Row{L"z", L"aa"},
                Row{L"b", L"c"}, Row{L"Level 10", L"Level 11"},
                // Far beyond any integer: the digits count up all the same.
                Row{L"X99999999999999999999", L"X100000000000000000000"},
                Row{L"N12345678901234567890", L"N12345678901234567891"}}) {
    AString name(r.from);
    EXPECT_TRUE(incrementItemName(name)) << r.from;
    EXPECT_EQ(name, AString(r.to)) << r.from;
  }
  // Letters that differ, as in AZ, a plain word, a trailing hyphen and the empty name have no next
  // step. The call must then return false and leave the name as it was.
  for (const wchar_t* fixed : {L"AZ", L"Ground", L"Room-", L""}) {
    AString name(fixed);
    EXPECT_FALSE(incrementItemName(name)) << fixed;
    EXPECT_EQ(name, AString(fixed));
  }
  // The capture has to be alive before the call, or the warning checked below would not be in it.
  // The suffix "1b" is two characters wide and reads as 0, so the step gives 1, padded to 01.
  ScopedWarnCapture warnings;
  AString mixed(L"Room 1b");
  EXPECT_TRUE(incrementItemName(mixed));
  EXPECT_EQ(mixed, AString(L"Room 01")) << "not a whole number: from 0 in the suffix's width";
  EXPECT_TRUE(warned(warnings, "expected integer"));
}

using ItemNumberDoc = ParamDocTest;

TEST_F(ItemNumberDoc, LevelsNumberOnAndAFixedNameIsReportedNotHandedOutAsNew) {
  NewItemNumber* record = getAppInfoAs<NewItemNumber>(m_doc, AIT_NewItemNumber);
  ASSERT_NE(record, nullptr) << "a new project has its record";
  begin();
  // Nothing is recorded for levels yet, so the passed name counts as the last one used and its
  // successor comes back.
  EXPECT_EQ(record->getNewItemNumber(kLevels, EOS_Elem, AString(L"Level 1")), AString(L"Level 2"));
  record->setLastItemNumber(kLevels, EOS_Elem, AString(L"Level 9"));
  // Once a last name is recorded the passed start name no longer matters: Level 9 leads to Level
  // 10, and that result is itself recorded, so the same call then gives Level 11.
  EXPECT_EQ(record->getNewItemNumber(kLevels, EOS_Elem, AString(L"Level 1")), AString(L"Level 10"));
  EXPECT_EQ(record->getNewItemNumber(kLevels, EOS_Elem, AString(L"Level 1")), AString(L"Level 11"));
  // The user calls one "Ground": it has no next step and is not taken as the last name.
  record->setLastItemNumber(kLevels, EOS_Elem, AString(L"Ground"));
  EXPECT_EQ(record->getLastItemNumber(kLevels, EOS_Elem, AString(L"Level 1")),
            AString(L"Level 11"));
  // An item that starts from such a name starts from 1; the fixed last name is reported.
  EXPECT_EQ(record->getNewItemNumber(kGrids, EOS_Elem, AString(L"Ground")), AString(L"2"));
  // Grid types get their own last name here, B, while grid instances already stand at 2 from the
  // call above.
  record->setLastItemNumber(kGrids, EOS_Symbol, AString(L"B"));
  bool advanced = true;
  EXPECT_EQ(record->getNewItemNumber(kGrids, EOS_Symbol, AString(L"A")), AString(L"C"));
  // The step from B to C for types has not touched the instances, which go from 2 to 3.
  EXPECT_EQ(record->getNewItemNumber(kGrids, EOS_Elem, AString(L"1"), &advanced), AString(L"3"));
  EXPECT_TRUE(advanced);
  end();
  // The three items are level instances, grid instances and grid types; repeated calls with the
  // same category and kind reuse their item.
  EXPECT_EQ(record->getItems().size(), 3) << "instances and types apart";
}

TEST_F(ItemNumberDoc, ANameWithoutNextStepComesBackWithAWarningAndTheCallerIsTold) {
  begin();
  NewItemNumber* record = getAppInfoAs<NewItemNumber>(m_doc, AIT_NewItemNumber);
  const NewItemNumberItem* item = nullptr;
  // Asking for the last name also creates the item, which the loop below needs in order to find
  // something to point at.
  record->getLastItemNumber(kLevels, EOS_Elem, AString(L"Level 1"));
  for (const NewItemNumberItem& i : record->getItems()) item = &i;
  // The name is written straight into the item because setLastItemNumber does not take over a name
  // without a next step, so AZ could not get there that way.
  item->m_lastItemName = AString(L"AZ"); // as an older document may hold it
  // Starting from true means the false expected below can only have been written by the call.
  bool advanced = true;
  EXPECT_EQ(record->getNewItemNumber(kLevels, EOS_Elem, AString(L"Level 1"), &advanced),
            AString(L"AZ"));
  EXPECT_FALSE(advanced);
  EXPECT_TRUE(warned(m_warnings, "could not incrment string"));
  end();
}

TEST_F(ItemNumberDoc, NumberingIsUndoneWithItsTransaction) {
  begin();
  // The document form takes a number for its start text instead of a name. With no usable start
  // the count begins at 1, so the first new name is 2.
  EXPECT_EQ(getNewItemNumber(m_doc, kLevels, EOS_Elem, 10273), AString(L"2"))
      << "\"Level\" has no step";
  setLastItemNumber(m_doc, kLevels, EOS_Elem, AString(L"Level 4"));
  end();
  begin();
  EXPECT_EQ(getNewItemNumber(m_doc, kLevels, EOS_Elem, 10273), AString(L"Level 5"));
  end();
  // Undoing one transaction takes back only the step to Level 5. The first transaction, which
  // recorded Level 4, stays in force.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(getLastItemNumber(m_doc, kLevels, EOS_Elem, 10273), AString(L"Level 4"));
}

TEST_F(ItemNumberDoc, TheTokenFormsWorkWithAndWithoutTheRecord) {
  ControlledDocAccess token(m_doc);
  begin();
  setLastItemNumber(token, kGrids, EOS_Elem, AString(L"7"));
  EXPECT_EQ(getLastItemNumber(token, kGrids, EOS_Elem, AString(L"1")), AString(L"7"));
  end();

  // A document that lost its record: nothing is dereferenced, nothing recorded.
  Owner<ADocument> bare = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  // The record is removed from a reloaded copy, so the fixture's own document keeps its record.
  // The loop must stop right after the removal, since the positions behind it have shifted.
  for (int i = 0; i < bare->getAppInfoArr().size(); ++i)
    if (bare->getAppInfoArr()[i]->getInfoType() == AIT_NewItemNumber) {
      const_cast<OwnerArr<AppInfo>&>(bare->getAppInfoArr()).removeAt(i);
      break;
    }
  ControlledDocAccess bareToken(bare.get());
  // Without a record the start name itself is the answer if it can advance, as A1 can; Ground
  // cannot, so 1 is given instead.
  EXPECT_EQ(getLastItemNumber(bareToken, kGrids, EOS_Elem, AString(L"A1")), AString(L"A1"));
  EXPECT_EQ(getLastItemNumber(bareToken, kGrids, EOS_Elem, AString(L"Ground")), AString(L"1"));
  // This 9 must be dropped with a warning. Had it been kept, the document form below would
  // continue with 10 instead of 2.
  setLastItemNumber(bareToken, kGrids, EOS_Elem, AString(L"9"));
  EXPECT_TRUE(warned(m_warnings, "document has no item numbers"));
  // The document form makes the record.
  EXPECT_EQ(getNewItemNumber(bare.get(), kGrids, EOS_Elem, 10273), AString(L"2"));
  EXPECT_NE(getAppInfoAs<NewItemNumber>(bare.get(), AIT_NewItemNumber), nullptr);
}

TEST_F(ItemNumberDoc, SeedingContinuesFromTheElementsAnOlderDocumentHas) {
  for (int i = 0; i < 3; ++i) addElem(kLevels);
  addElem(kGrids);
  // Seeding fills a separate record, so nothing the document's own record holds can influence the
  // names expected below.
  NewItemNumber fresh(m_doc);
  begin();
  seedLastItemNumbers(m_doc, &fresh);
  end();
  // Three levels seed Level 3 and one grid seeds 1, so the next names are Level 4 and 2. The start
  // name x would show up as y if a category had not been seeded.
  EXPECT_EQ(fresh.getNewItemNumber(kLevels, EOS_Elem, AString(L"x")), AString(L"Level 4"));
  EXPECT_EQ(fresh.getNewItemNumber(kGrids, EOS_Elem, AString(L"x")), AString(L"2"));
  EXPECT_EQ(fresh.getNewItemNumber(kTitleBlocks, EOS_Elem, AString(L"x")), AString(L"A101"));
  // This reads the last name without stepping, which shows the seed for a category with no
  // elements: the count in it is 0.
  EXPECT_EQ(fresh.getLastItemNumber(ElementId(-2000200), EOS_Elem, AString(L"x")),
            AString(L"Section 0"));
  EXPECT_EQ(countElementsOfCategory(m_doc, kLevels, EOS_Elem), 3);
  EXPECT_EQ(countElementsOfCategory(m_doc, kLevels, EOS_Symbol), 0);
}

TEST_F(ItemNumberDoc, TheNumberingIsStoredAndAMergeLeavesItAlone) {
  begin();
  setLastItemNumber(m_doc, kLevels, EOS_Elem, AString(L"Level 9"));
  setLastItemNumber(m_doc, kLevels, EOS_Symbol, AString(L"C"));
  end();
  Owner<ADocument> back = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  NewItemNumber* record = getAppInfoAs<NewItemNumber>(back.get(), AIT_NewItemNumber);
  ASSERT_NE(record, nullptr);
  // The start name x comes back only if nothing was stored for the key, so these two checks prove
  // that both kinds survived the round trip.
  EXPECT_EQ(record->getLastItemNumber(kLevels, EOS_Elem, AString(L"x")), AString(L"Level 9"));
  EXPECT_EQ(record->getLastItemNumber(kLevels, EOS_Symbol, AString(L"x")), AString(L"C"));
  NewItemNumber other(nullptr);
  // The other record is empty and belongs to no document; after the merge the two items for level
  // instances and level types must still be there.
  record->mergeIntoSelf({}, &other, {}, {});
  EXPECT_EQ(record->getItems().size(), 2);
}

} // namespace
