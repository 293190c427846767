// The parameter table and the master table built once at start-up (the first registration
// of an id wins), the definition of any parameter id, an element's parameter as text, and
// unique parameter values against the document's tracking record.

#include "ParamTestDocument.h"

#include "params/ChoiceList.h"
#include "params/ParamElem.h"
#include "params/ParamRegistrars.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Counts live definitions of its own kind, so that a test sees what was deleted.
class CountedDef : public ParamDefString {
  DECLARE_SERIAL(CountedDef)
public:
  // Delegates so that a default-built definition is counted too. The destructor subtracts for such
  // an object as well, so skipping the increment would leave s_live too low.
  CountedDef() : CountedDef(ElementId(), L"") {}
  CountedDef(ElementId id, const AString& caption) : ParamDefString(id, caption) { ++s_live; }
  ~CountedDef() override { --s_live; }
  static int s_live;
};
IMPLEMENT_SERIAL(CountedDef, ParamDefString)
ADDTable CountedDef::describe() { return ADDTable(0); }
// Shared by the tests in the process and not reset between them. The absolute counts expected
// below hold only if the tables of earlier tests deleted their definitions on going out of scope.
int CountedDef::s_live = 0;

TEST(ParamTable, TheFirstDefinitionOfAnIdWinsAndLaterOnesAreDeleted) {
  ScopedWarnCapture warnings;
  ParamTable table;
  auto* first = new CountedDef(ElementId(-1001300), L"first");
  EXPECT_EQ(table.addParam(first), ErrSuccess);
  // The table deletes the refused duplicate itself, so the pointer passed in is dead after
  // ErrDuplicate. The live count goes from 2 back to 1.
  EXPECT_EQ(table.addParam(new CountedDef(ElementId(-1001300), L"second")), ErrDuplicate);
  EXPECT_TRUE(warned(warnings, "duplicate data"));
  EXPECT_EQ(CountedDef::s_live, 1);
  EXPECT_EQ(table.findParamDef(ElementId(-1001300), nullptr), first);
  EXPECT_EQ(table.size(), 1);
}

TEST(ParamTable, OnlyBuiltInIdsAreTakenAndARefusedDefinitionStaysTheCallers) {
  ScopedThrowingCrashHandler crashes;
  ParamTable table;
  // The ids lie on both sides of the accepted range: -2000011 is below it, while -999999 is above
  // it, although -1000001 is accepted in the next test.
  for (int32_t id : {5, 0, -1, -2000011, -999999}) {
    // The definition lives on the stack, so a table that kept or deleted it after refusing would
    // touch an object it doesn't own.
    CountedDef def(ElementId(id), L"user");
    EXPECT_THROW(table.addParam(&def), DbgCrashException) << id;
  }
  EXPECT_EQ(table.size(), 0);
  EXPECT_EQ(CountedDef::s_live, 0) << "every refused definition was the caller's to delete";
  EXPECT_THROW(table.addParam(nullptr), DbgCrashException);
}

TEST(ParamTable, DeletingHandsTheDefinitionBackOrDeletesItAndLaterOnesMoveUp) {
  ParamTable table;
  for (int32_t id : {-1000001, -1000002, -1000003, -1000004})
    table.addParam(new CountedDef(ElementId(id), L"d"));
  // Begins at a value the lookup can't give here, so the -1 expected below must have been written
  // by findParamDef.
  int index = 99;
  EXPECT_EQ(table.findParamDef(ElementId(-1000009), &index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(table.deleteParam(ElementId(-1000009), nullptr), ErrNotFound);

  // With an output pointer, ownership passes to the caller, who must delete the definition. With
  // nullptr the table deletes it. The live count therefore stays at 4 after the first call, falls
  // to 3 with the delete here and to 2 with the second deleteParam.
  ParamDef* out = nullptr;
  EXPECT_EQ(table.deleteParam(ElementId(-1000002), &out), ErrSuccess);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->getParamId(), ElementId(-1000002));
  EXPECT_EQ(CountedDef::s_live, 4) << "handed back, not deleted";
  delete out;
  EXPECT_EQ(table.deleteParam(ElementId(-1000001), nullptr), ErrSuccess);
  EXPECT_EQ(CountedDef::s_live, 2);
  // Two definitions in front of this one are gone, so its index has dropped from 3 to 1. An index
  // kept from before a deletion can't be used afterwards.
  table.findParamDef(ElementId(-1000004), &index);
  EXPECT_EQ(index, 1);
}

TEST(ParamTable, ItsStoredFormKeepsEachDefinitionWithItsOwnKindInOrder) {
  ParamTable table;
  table.addParam(new ParamDefAngle(ElementId(-1000010), L"Slope", 0, 60));
  table.addParam(new ParamDefYesNo(ElementId(-1000011), L"Visible"));
  // The table goes through bytes and comes back as a new object, so each definition has to be
  // rebuilt from the class stored with it.
  Owner<ParamTable> back = AArchive::loadAs<ParamTable>(AArchive::store(table));
  ASSERT_EQ(back->size(), 2);
  int index = -1;
  const ParamDef* slope = back->findParamDef(ElementId(-1000010), &index);
  EXPECT_EQ(index, 0);
  // This check of the kind has to come first, because the static_cast below relies on it.
  ASSERT_NE(dynamic_cast<const ParamDefAngle*>(slope), nullptr);
  EXPECT_EQ(static_cast<const ParamDefAngle*>(slope)->getUpBound(), 60);
  EXPECT_NE(dynamic_cast<const ParamDefYesNo*>(back->findParamDef(ElementId(-1000011), &index)),
            nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ParamTable::classInfo().table()->version(), 1u);
}

// ---------------------------------------------------------------------------------------
// The master table

int s_secondRegistration = -1;
// A registrar returns nothing, so the result of addParam is left in s_secondRegistration for the
// test to read. The new definition needs no delete here, since the table disposes of a duplicate.
void registerIdAgain(ParamTable* table) {
  s_secondRegistration = table->addParam(new ParamDefDouble(ElementId(-1002100), L"Another Id"));
}

TEST(MasterParamTable, StartUpRegistersTheProgramsParametersOnceInTheSystemsOrder) {
  ScopedWarnCapture warnings;
  ParamTable* master = getMasterParamTable();
  initMasterParamTable();
  // The size is taken after the first call, so it doesn't matter whether the registrars had
  // already run in this process. Only growth through the second call would fail the test.
  const int size = master->size();
  initMasterParamTable();
  EXPECT_EQ(master->size(), size) << "the registrars ran once";
  // Running the registrars again would offer ids the table already has, and each of those would
  // leave this warning.
  EXPECT_FALSE(warned(warnings, "duplicate data"));

  const struct {
    int32_t id;
    const ARuntimeClass& cls;
    const char* caption;
    bool readOnly;
  } expected[] = {
      {-1005151, ParamDefComboStatic::classInfo(), "View Scale", false},
      {-1005152, ParamDefComboStatic::classInfo(), "View Scale", false},
      {-1005150, ParamDefInt::classInfo(), "Scale Value    1:", false},
      {-1002003, ParamDefString::classInfo(), "Family and type", true},
      {-1002100, ParamDefInt::classInfo(), "Id", false},
      {-1004004, ParamDefComboStatic::classInfo(), "Deletable", false},
      {-1009000, ParamDefComboStatic::classInfo(), "Locked", false},
      {-1005157, ParamDefString::classInfo(), "Viewport", true},
  };
  // Order is checked as strictly rising indexes, not exact positions, so other registrations may
  // stand between the listed ones.
  int previous = -1;
  for (const auto& e : expected) {
    int index = -1;
    const ParamDef* def = master->findParamDef(ElementId(e.id), &index);
    ASSERT_NE(def, nullptr) << e.id;
    // Compares the exact runtime class, where a dynamic_cast would also accept a derived kind.
    EXPECT_EQ(def->GetRuntimeClass(), &e.cls) << e.id;
    EXPECT_EQ(def->getCaption().astr(), e.caption) << e.id;
    EXPECT_EQ(def->isReadOnly(), e.readOnly) << e.id;
    EXPECT_GT(index, previous) << e.id << " registered in the system's order";
    previous = index;
  }

  // The metric and imperial scale lists, each disabling the scale value.
  auto* metric =
      static_cast<const ParamDefComboStatic*>(master->findParamDef(ElementId(-1005151), nullptr));
  auto* imperial =
      static_cast<const ParamDefComboStatic*>(master->findParamDef(ElementId(-1005152), nullptr));
  EXPECT_EQ(metric->getStaticChoiceList().size(), 8);
  EXPECT_EQ(imperial->getStaticChoiceList().size(), 19);
  // One item is looked at for the whole list. The id it disables, -1005150, is the integer scale
  // value from the table above.
  EXPECT_EQ(metric->getStaticChoiceList().getItem(3).getDisabled(),
            (Arr<ElementId>{ElementId(-1005150)}));
  auto* locked =
      static_cast<const ParamDefComboStatic*>(master->findParamDef(ElementId(-1009000), nullptr));
  AString text;
  EXPECT_TRUE(locked->getStaticChoiceList().findString(1, &text));
  EXPECT_EQ(text, AString(L"Yes"));

  // A module registering an id the program has: refused, the program's stays.
  const ParamDef* id = master->findParamDef(ElementId(-1002100), nullptr);
  // The master table is already built, so constructing this object has to run the registrar at
  // once. If it didn't, s_secondRegistration would still be -1.
  ParamTableInit again(&registerIdAgain);
  EXPECT_EQ(s_secondRegistration, ErrDuplicate);
  // Comparing pointers shows that the very same definition object is still there, not an equal one
  // put in its place.
  EXPECT_EQ(master->findParamDef(ElementId(-1002100), nullptr), id);
  EXPECT_EQ(master->size(), size);
}

// ---------------------------------------------------------------------------------------
// Definitions of any id

using ParamTableDoc = ParamDocTest;

TEST_F(ParamTableDoc, BuiltInIdsAreLookedUpInTheMasterTableAndUserIdsInTheirElements) {
  // An unregistered id inside the built-in range is an ordinary miss and gives null. Ids outside
  // that range which belong to no parameter are a broken invariant, as the next test shows.
  EXPECT_EQ(getParamDef(access(), kUnregistered), nullptr);
  EXPECT_EQ(getParamDef(access(), kTestInt),
            getMasterParamTable()->findParamDef(kTestInt, nullptr));
  ParamElemCategory* user =
      addUserParam([](ElementId id) { return new ParamDefText(id, L"Note"); });
  const ParamDef* def = getParamDef(access(), user->id());
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def, user->getParamDef());
}

TEST_F(ParamTableDoc, AnIdOfNoParameterIsABrokenInvariant) {
  ParamTestElem* wall = addElem();
  ScopedThrowingCrashHandler crashes;
  // The wall exists but isn't a parameter element, which is a broken invariant. The id of a
  // deleted parameter element only gives null and a warning.
  EXPECT_THROW(getParamDef(access(), wall->id()), DbgCrashException);
  EXPECT_THROW(getParamDef(access(), ElementId(-1)), DbgCrashException);
  EXPECT_THROW(getParamDef(access(), ElementId(-2000011)), DbgCrashException);
}

TEST_F(ParamTableDoc, TheIdOfADeletedParameterElementHasNoDefinition) {
  ParamElemCategory* user =
      addUserParam([](ElementId id) { return new ParamDefText(id, L"Note"); });
  // The id is copied while the element is still in the document, so nothing below has to reach
  // through the pointer after the deletion.
  const ElementId id = user->id();
  begin();
  m_doc->deleteElementAndChildren(id);
  end();
  ASSERT_FALSE(m_doc->isElementValid(id));
  EXPECT_EQ(getParamDef(access(), id), nullptr);
  EXPECT_TRUE(warned(m_warnings, "parameter element not found"));
}

// ---------------------------------------------------------------------------------------
// Formatted values

TEST_F(ParamTableDoc, AValueIsWrittenAsTextInTheDocumentsUnits) {
  setDisplay(DUT_Millimeters, 2);
  ParamTestElem* elem = addElem();
  begin();
  elem->addParamDouble(kTestDouble, 1.5);
  end();
  ParamDefLength length(kTestDouble, L"Length", false, false);
  AString text(L"untouched");
  // The stored length is in metres: 1.5 becomes 1500 millimetres, written with the two decimals
  // set above.
  EXPECT_EQ(getParamValueFormatted(elem, length, &text), ErrSuccess);
  EXPECT_EQ(text, AString(L"1500.00"));

  ParamDefInt missing(kTestInt, L"Missing", INT_MIN, INT_MAX);
  text = L"untouched";
  // The element has no value for this id. The output must stay as it was on this failure, which is
  // why the text is refilled with a marker first.
  EXPECT_EQ(getParamValueFormatted(elem, missing, &text), ErrNotFound);
  EXPECT_EQ(text, AString(L"untouched"));

  ParamDefButton button(kTestButton, L"Button");
  EXPECT_EQ(getParamValueFormatted(elem, button, &text), ErrFailure);
  EXPECT_EQ(text, AString(L"untouched"));

  ParamStorage value(StorageTypeDouble);
  EXPECT_EQ(getParamValue(elem, length, &value), ErrSuccess);
  EXPECT_EQ(value.getDbl(), 1.5);
  ParamStorage none;
  // A button has no value to fetch, yet this call answers ErrSuccess and only warns, while the
  // formatted call above answers ErrFailure. Success here is thus no proof that a value was read.
  EXPECT_EQ(getParamValue(elem, button, &none), ErrSuccess);
  EXPECT_TRUE(warned(m_warnings, "unkown storage type"));
}

TEST_F(ParamTableDoc, ATextIsReadThroughTheDefinitionBeforeTheElementIsChanged) {
  setDisplay(DUT_Millimeters, 2);
  ParamTestElem* elem = addElem();
  begin();
  elem->addParamDouble(kTestDouble, 1.0);
  end();
  ParamDefLength length(kTestDouble, L"Length", false, false);
  begin();
  EXPECT_EQ(setParamValueFormatted(elem, length, L"250"), ErrSuccess);
  EXPECT_EQ(setParamValueFormatted(elem, length, L"-3"), ErrFailure);
  EXPECT_EQ(setParamValueFormatted(elem, length, L"wide"), ErrFailure);
  end();
  double d = 0;
  elem->getParamDouble(kTestDouble, &d);
  // Only the first text got through: 250 millimetres are stored as 0.25, and the two refused texts
  // left that value alone.
  EXPECT_DOUBLE_EQ(d, 0.25);
  // The definition refused those texts before the element was asked. Captured warnings pile up in
  // m_warnings, so this check has to stand before the step below that provokes the same warning.
  EXPECT_FALSE(warned(m_warnings, "Parameter cannot be set."));

  // A good text for a parameter the element refuses: only a warning.
  ParamDefString text(kTestString, L"Text");
  begin();
  EXPECT_EQ(setParamValueFormatted(elem, text, L"anything"), ErrSuccess);
  end();
  EXPECT_TRUE(warned(m_warnings, "Parameter cannot be set."));
  AString s;
  // The refused set must not have added the parameter to the element either.
  EXPECT_EQ(elem->getParamAString(kTestString, &s), ErrNotFound);

  // A button has no value to read a text into.
  ParamDefButton button(kTestButton, L"Button");
  EXPECT_EQ(setParamValueFormatted(elem, button, L"x"), ErrFailure);
}

// ---------------------------------------------------------------------------------------
// Unique values

const ElementId kDoors(-2000023);

// Provides doors that are in the tracking record and doors that aren't, because uniqueness is
// judged against the record and not against the elements of the document.
class UniqueValues : public ParamDocTest {
protected:
  /// A door of the category with its mark, tracked as the record would track it.
  ParamTestElem* addDoor(const wchar_t* mark) {
    ParamTestElem* door = addElem(kDoors);
    // This transaction begins only after addElem has returned, as addElem opens and ends one of
    // its own.
    begin();
    door->addParamAString(kTestMark, mark);
    end();
    tracking()->track(kDoors, EOS_Elem, door->id());
    return door;
  }
  // The new door gets an empty mark because an element refuses to set a parameter it has no value
  // for. It isn't tracked, so it doesn't add to the count from which numbering begins.
  ParamTestElem* newDoor() {
    ParamTestElem* door = addElem(kDoors);
    begin();
    door->addParamAString(kTestMark, L"");
    end();
    return door;
  }
  AString markOf(ParamTestElem* door) {
    AString mark;
    door->getParamAString(kTestMark, &mark);
    return mark;
  }
};

TEST_F(UniqueValues, ANewElementGetsTheFirstFreeNumberAfterTheTrackedCount) {
  addDoor(L"1");
  addDoor(L"2");
  addDoor(L"4");
  // Three doors are tracked, so the search begins at 3 + 1 = 4. The third door holds 4, which
  // leads to 5. The gap at 3 isn't filled.
  ParamTestElem* door = newDoor();
  begin();
  initUniqueParamValues(access(), door);
  end();
  EXPECT_EQ(markOf(door), AString(L"5")) << "4 is tried first and taken";
}

TEST_F(UniqueValues, WithoutTrackingDataTheFirstNumberIsTakenUntested) {
  ParamTestElem* door = newDoor();
  begin();
  initUniqueParamValues(access(), door);
  end();
  EXPECT_EQ(markOf(door), AString(L"1"));

  tracking()->trackCategory(ElementId(-2000100), EOS_Elem); // another category only
  // The record now exists but has no set for doors, so numbering begins at 1 again, although the
  // first door, which was never tracked, already has that mark.
  ParamTestElem* second = newDoor();
  begin();
  initUniqueParamValues(access(), second);
  end();
  EXPECT_EQ(markOf(second), AString(L"1"));
}

TEST_F(UniqueValues, IntegersAreNumberedAndDoublesAreLeftAlone) {
  // The two tracked doors hold 1 and 2, so the first number tried below is 2 + 1 = 3, and it is
  // free.
  for (int n : {1, 2}) {
    ParamTestElem* door = addElem(kDoors);
    begin();
    door->addParamInt(kTestNumber, n);
    end();
    tracking()->track(kDoors, EOS_Elem, door->id());
  }
  ParamTestElem* door = addElem(kDoors);
  begin();
  door->addParamInt(kTestNumber, 0);
  door->addParamDouble(kTestUniqueDouble, 0.5);
  initUniqueParamValues(access(), door);
  end();
  int n = 0;
  door->getParamInt(kTestNumber, &n);
  EXPECT_EQ(n, 3);
  double d = 0;
  door->getParamDouble(kTestUniqueDouble, &d);
  // A double that requires uniqueness isn't numbered: it keeps its value and a warning is left
  // instead.
  EXPECT_EQ(d, 0.5);
  EXPECT_TRUE(warned(m_warnings, "cant make unique double value"));
}

TEST_F(UniqueValues, UniquenessComparesTextWithoutCaseAndSkipsElementsWithoutTheParameter) {
  addDoor(L"A");
  ParamTestElem* plain = addElem(kDoors);
  tracking()->track(kDoors, EOS_Elem, plain->id()); // tracked, without a mark
  const ParamDef* mark = getParamDef(access(), kTestMark);
  ParamStorage lower(AString(L"a")), other(AString(L"B"));
  EXPECT_FALSE(isUniqueParamValue(access(), kDoors, EOS_Elem, mark, &lower));
  EXPECT_TRUE(isUniqueParamValue(access(), kDoors, EOS_Elem, mark, &other));
  // The kind is part of the key to the record, and nothing was tracked for symbols, so there is no
  // value to clash with.
  EXPECT_TRUE(isUniqueParamValue(access(), kDoors, EOS_Symbol, mark, &lower))
      << "the types of the category are another set";
  EXPECT_FALSE(warned(m_warnings, "unexpected error from getParamValue"));

  // This door isn't tracked, so its mark is compared only with those of other elements: "a" meets
  // the tracked "A" and fails, while "C" meets nothing and passes.
  ParamTestElem* clash = newDoor();
  begin();
  clash->setParamAString(kTestMark, L"a");
  end();
  EXPECT_FALSE(checkUniqueParamValues(access(), clash));
  begin();
  clash->setParamAString(kTestMark, L"C");
  end();
  EXPECT_TRUE(checkUniqueParamValues(access(), clash));
}

TEST_F(UniqueValues, AnElementWithoutCategoryHasNothingToKeepUnique) {
  addDoor(L"1");
  // A default ElementId stands for no category. The mark is the same as the tracked door's, so the
  // check below passes only because there is no category to look up.
  ParamTestElem* loose = addElem(ElementId());
  begin();
  loose->addParamAString(kTestMark, L"1");
  end();
  EXPECT_TRUE(checkUniqueParamValues(access(), loose));
  begin();
  initUniqueParamValues(access(), loose);
  end();
  EXPECT_TRUE(warned(m_warnings, "can't init unique value with bogus object style"));
  AString mark;
  loose->getParamAString(kTestMark, &mark);
  // The initialisation gives up with its warning and leaves the existing mark as it was.
  EXPECT_EQ(mark, AString(L"1"));
}

} // namespace
