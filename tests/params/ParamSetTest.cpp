// Parameter sets: their three value sets, exact comparison, subtraction through the
// definitions, copying between sets and elements in every direction, and the stored forms,
// the oldest one with its keys and values paired across six arrays.

#include "ParamTestDocument.h"

#include "params/ParamSet.h"
#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Starts from a new array because listParams appends. The order of the result is fixed by the set,
// so tests can compare it with a literal list, whatever order the values were set in.
Arr<ElementId> idsOf(const ParamSet& set) {
  Arr<ElementId> ids;
  set.listParams(&ids);
  return ids;
}

TEST(ParamSet, ListsDoublesThenIntsThenStringsEachAscendingBehindWhatTheArrayHeld) {
  ParamSet set;
  set.setParamDouble(ElementId(7), 1.0);
  set.setParamInt(ElementId(3), 1);
  set.setParamInt(ElementId(-1001300), 2);
  set.setParamAString(ElementId(2), L"x");
  // The 99 already in the array must stay in front. After it comes the double 7, then the ints as
  // -1001300 and 3 although 3 was set first, then the string 2.
  Arr<ElementId> ids = {ElementId(99)};
  EXPECT_EQ(set.listParams(&ids), ErrSuccess);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(99), ElementId(7), ElementId(-1001300), ElementId(3),
                                 ElementId(2)}));
  set.clear();
  EXPECT_TRUE(idsOf(set).isEmpty());
}

TEST(ParamSet, SettersAddOrReplaceAndGettersReportAbsentIds) {
  ParamSet set;
  EXPECT_EQ(set.setParamInt(ElementId(4), 1), ErrSuccess);
  // Setting an id a second time is no error; the later value wins.
  EXPECT_EQ(set.setParamInt(ElementId(4), 2), ErrSuccess);
  int i = 0;
  EXPECT_EQ(set.getParamInt(ElementId(4), &i), ErrSuccess);
  EXPECT_EQ(i, 2);
  // An absent id overwrites the number outputs with -1 but leaves a string as it was. Since -1 may
  // also be a real value, callers have to look at the returned status.
  EXPECT_EQ(set.getParamInt(ElementId(5), &i), ErrNotFound);
  EXPECT_EQ(i, -1);
  double d = 0;
  EXPECT_EQ(set.getParamDouble(ElementId(4), &d), ErrNotFound) << "each storage type apart";
  EXPECT_EQ(d, -1.0);
  AString s(L"kept");
  EXPECT_EQ(set.getParamAString(ElementId(4), &s), ErrNotFound);
  EXPECT_EQ(s, AString(L"kept"));
}

TEST(ParamSet, EqualityIsExactForEveryStorageType) {
  // The helpers return a unique_ptr. Each temporary lives to the end of the full expression, so
  // the references handed to the comparison stay valid while it runs.
  auto withDouble = [](double v) {
    auto set = std::make_unique<ParamSet>();
    set->setParamDouble(ElementId(1), v);
    return set;
  };
  auto withText = [](const wchar_t* v) {
    auto set = std::make_unique<ParamSet>();
    set->setParamAString(ElementId(1), v);
    return set;
  };
  ParamSet emptyA, emptyB;
  EXPECT_TRUE(ParamSet::paramSetsAreEqual(emptyA, emptyB));
  EXPECT_TRUE(ParamSet::paramSetsAreEqual(*withDouble(0.1), *withDouble(0.1)));
  // nextafter gives the closest larger double, a difference that any comparison with a tolerance
  // would miss.
  EXPECT_FALSE(
      ParamSet::paramSetsAreEqual(*withDouble(0.1), *withDouble(std::nextafter(0.1, 1.0))));
  EXPECT_FALSE(ParamSet::paramSetsAreEqual(*withText(L"Door"), *withText(L"door")));
  EXPECT_TRUE(ParamSet::paramSetsAreEqual(*withText(L"Door"), *withText(L"Door")));
  // Both directions are needed: a comparison that only walked the values of its first argument
  // would find an empty set equal to anything.
  EXPECT_FALSE(ParamSet::paramSetsAreEqual(*withDouble(1), emptyA));
  EXPECT_FALSE(ParamSet::paramSetsAreEqual(emptyA, *withDouble(1)));

  ParamSet x, y;
  x.setParamInt(ElementId(1), 5);
  y.setParamInt(ElementId(2), 5);
  EXPECT_FALSE(ParamSet::paramSetsAreEqual(x, y)) << "same count, other ids";
  // Now both sets hold a five under id 1, but in different value sets, which must not be matched
  // with each other.
  y.clear();
  y.setParamDouble(ElementId(1), 5.0);
  EXPECT_FALSE(ParamSet::paramSetsAreEqual(x, y)) << "an int is no double";
}

// ---------------------------------------------------------------------------------------
// Copying and subtracting, which go through the definitions

using ParamSetDoc = ParamDocTest;

// The definition decides which of the three value sets is asked for an id, so a value stored under
// the wrong storage type counts as absent.
TEST_F(ParamSetDoc, CopyingIntoASetEmptiesItAndSkipsIdsWithoutDefinitionOrValue) {
  ParamSet source;
  source.setParamDouble(kTestDouble, 2.5);
  source.setParamInt(kTestInt, 7);
  source.setParamAString(kTestString, L"brick");
  source.setParamInt(kUnregistered, 1);
  source.setParamInt(kTestButton, 1);
  // The source now lists this id twice, once among its doubles and once among its ints. The
  // definition asks for the double, so 2.5 arrives and 3 does not.
  source.setParamInt(kTestDouble, 3); // an int under a double's id is not its value
  ParamSet target;
  // This id is not in the source, so its disappearance shows that the target was emptied first.
  target.setParamInt(ElementId(kTestNumber), 9);
  copyParams(access(), source, &target, nullptr);
  EXPECT_EQ(idsOf(target), (Arr<ElementId>{kTestDouble, kTestInt, kTestString}));
  double d = 0;
  target.getParamDouble(kTestDouble, &d);
  EXPECT_EQ(d, 2.5);

  // The source has a value but no definition for kUnregistered, and no value for kTestMark. The
  // double is left out because it is not listed, and the result follows the set's order, not that
  // of this array.
  Arr<ElementId> only = {kTestString, kUnregistered, kTestInt, kTestMark};
  copyParams(access(), source, &target, &only);
  EXPECT_EQ(idsOf(target), (Arr<ElementId>{kTestInt, kTestString}))
      << "the listed ids the source holds and that have a definition";

  // Emptying the target before reading would lose everything here, because source and target are
  // the same object.
  copyParams(access(), target, &target, nullptr);
  EXPECT_EQ(idsOf(target).size(), 2) << "a set copied onto itself keeps its values";
}

TEST_F(ParamSetDoc, CopyingIntoAnElementKeepsItsOtherValuesAndWritesOnlyWhatDiffers) {
  ParamTestElem* elem = addElem();
  begin();
  // The element must own these parameters before copying can change them; the copy between
  // elements in the next test does not add missing ones.
  elem->addParamDouble(kTestDouble, 1.0);
  elem->addParamInt(kTestInt, 5);
  elem->addParamAString(kTestString, L"keep");
  end();
  // Leaves out the double, so the first copy has only values the element already holds.
  ParamSet source;
  source.setParamInt(kTestInt, 5);
  source.setParamAString(kTestString, L"keep");

  begin();
  Arr<ElementId> recorded;
  // Collecting is started and finished by hand around the copy alone, inside one transaction, so
  // changes made elsewhere cannot get into the list.
  m_doc->getUndoMgrForWrite()->startCollectingElements(&recorded);
  copyParams(access(), source, elem, nullptr);
  m_doc->getUndoMgrForWrite()->finishCollectingElements();
  end();
  EXPECT_TRUE(recorded.isEmpty()) << "equal values are not written";

  source.setParamDouble(kTestDouble, 2.0);
  // Text is compared exactly before writing, so a changed capital counts as a difference, while
  // the equal int stays 5.
  source.setParamAString(kTestString, L"Keep");
  begin();
  copyParams(access(), source, elem, nullptr);
  end();
  double d = 0;
  AString s;
  int i = 0;
  EXPECT_EQ(elem->getParamDouble(kTestDouble, &d), ErrSuccess);
  EXPECT_EQ(d, 2.0);
  elem->getParamAString(kTestString, &s);
  EXPECT_EQ(s, AString(L"Keep")) << "text differing only in case is written";
  EXPECT_EQ(elem->getParamInt(kTestInt, &i), ErrSuccess);
  EXPECT_EQ(i, 5);
}

TEST_F(ParamSetDoc, CopyingFromAnElementTakesItsListedParameters) {
  ParamTestElem* a = addElem();
  ParamTestElem* b = addElem();
  begin();
  a->addParamDouble(kTestDouble, 4.0);
  // Only a gets a string value. The same value is accepted by a set further down but refused by
  // element b.
  a->addParamAString(kTestString, L"glass");
  b->addParamDouble(kTestDouble, 1.0);
  end();

  ParamSet set;
  // This int is not among a's parameters, so it must be gone after the copy: a set is emptied
  // first, whereas an element is not.
  set.setParamInt(kTestInt, 3);
  copyParams(access(), a, &set, nullptr);
  EXPECT_EQ(idsOf(set), (Arr<ElementId>{kTestDouble, kTestString}));

  begin();
  // Between elements only parameters the target has are written: the double goes from 1.0 to 4.0,
  // and no string is added to b.
  copyParams(access(), a, b, nullptr);
  end();
  double d = 0;
  b->getParamDouble(kTestDouble, &d);
  EXPECT_EQ(d, 4.0);
  AString s;
  EXPECT_EQ(b->getParamAString(kTestString, &s), ErrNotFound)
      << "an element keeps to the parameters it may have";

  // The cast gives the null pointer the element type. Such a source leaves the target alone
  // altogether, so the set is not even emptied and keeps its two values.
  copyParams(access(), static_cast<const Element*>(nullptr), &set, nullptr);
  EXPECT_EQ(idsOf(set).size(), 2) << "a null source copies nothing";
}

// The result may be the same object as either operand, so the difference must not depend on an
// operand that has already been changed.
TEST_F(ParamSetDoc, SubtractingIntoAnOperandLeavesExactlyTheValuesTheOtherLacks) {
  ParamSet a, b;
  a.setParamDouble(kTestDouble, 1.5);
  a.setParamInt(kTestInt, 2);
  a.setParamAString(kTestString, L"a");
  // The value 99 differs from a's 2 and the parameter is still removed: subtraction goes by id,
  // not by value.
  b.setParamInt(kTestInt, 99);
  EXPECT_EQ(ParamSet::subtractParams(access(), a, b, &a), ErrSuccess);
  EXPECT_EQ(idsOf(a), (Arr<ElementId>{kTestDouble, kTestString}));

  // At this point b holds an int and a string whose ids a both lacks, the int since the first
  // subtraction. That gives ErrNotFound, a report and not a refusal: b still ends up with a's two
  // values and none of its own.
  b.setParamAString(kTestMark, L"not in a");
  EXPECT_EQ(ParamSet::subtractParams(access(), a, b, &b), ErrNotFound);
  EXPECT_EQ(idsOf(b), (Arr<ElementId>{kTestDouble, kTestString})) << "done all the same";
}

TEST_F(ParamSetDoc, SubtractingIntoAnotherSetKeepsWhatItHeld) {
  ParamSet a, b, result;
  a.setParamInt(kTestInt, 2);
  a.setParamDouble(kTestDouble, 3.0);
  b.setParamDouble(kTestDouble, 0.0);
  // A separate result set is not emptied, unlike the target of a copy. The int 1 is replaced by
  // a's 2, the string stays, and the double is left out because b has its id, even with the value
  // 0.0.
  result.setParamInt(kTestInt, 1);
  result.setParamAString(kTestString, L"stays");
  EXPECT_EQ(ParamSet::subtractParams(access(), a, b, &result), ErrSuccess);
  int i = 0;
  result.getParamInt(kTestInt, &i);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(idsOf(result), (Arr<ElementId>{kTestInt, kTestString}));
}

// ---------------------------------------------------------------------------------------
// Stored forms

TEST(ParamSetStoredForm, RoundTripsItsThreeSets) {
  ParamSet set;
  set.setParamDouble(ElementId(-1001300), 0.25);
  set.setParamInt(ElementId(5), -3);
  set.setParamAString(ElementId(-1002003), L"Basic Wall");
  // The equality used on the next line is exact, so one call covers ids, values and storage types
  // alike.
  Owner<ParamSet> back = AArchive::loadAs<ParamSet>(AArchive::store(set));
  EXPECT_TRUE(ParamSet::paramSetsAreEqual(set, *back));
  EXPECT_EQ(ParamSet::classInfo().table()->version(), 2u);
  // Field names and their order belong to the stored form, so renaming or moving a member has to
  // show up here.
  std::vector<std::string> names;
  for (const ADDEntry& e : ParamSet::classInfo().table()->entries()) names.push_back(e.name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"m_pDoubleParams", "m_pIntParams", "m_pAStringParams"}));
  // One array of keys and one of values for each of the three storage types, still known to the
  // reader for old streams.
  EXPECT_EQ(ParamSet::classInfo().table()->oldFields().size(), 6u);
}

// The oldest layout, stored under a name of its own and renamed in the stream.
class OldParamSet : public AObject {
  DECLARE_SERIAL(OldParamSet)
public:
  // Keys are enumeration values, not parameter ids: 1300 here becomes id -1001300 on reading. Keys
  // and values belong together by index.
  Arr<int32_t> m_intKeys;
  Arr<int32_t> m_intValues;
  Arr<int32_t> m_doubleKeys;
  Arr<double> m_doubleValues;
  Arr<int32_t> m_astringKeys;
  Arr<AString> m_astringValues;
};
IMPLEMENT_SERIAL(OldParamSet, AObject)
ADDTable OldParamSet::describe() {
  // Version 0 and these names let the reader recognise the arrays as its old fields.
  return ADDTable(0)
      .field<&OldParamSet::m_intKeys>("m_intKeys")
      .field<&OldParamSet::m_intValues>("m_intValues")
      .field<&OldParamSet::m_doubleKeys>("m_doubleKeys")
      .field<&OldParamSet::m_doubleValues>("m_doubleValues")
      .field<&OldParamSet::m_astringKeys>("m_astringKeys")
      .field<&OldParamSet::m_astringValues>("m_astringValues");
}

// The same arrays with each pair's values first, as a converter cannot rule out.
class OldParamSetValuesFirst : public OldParamSet {
  DECLARE_SERIAL(OldParamSetValuesFirst)
};
// Registered with AObject as the base instead of OldParamSet, so that the stream follows the field
// order of this table and not that of the C++ parent.
IMPLEMENT_SERIAL_NAMED(OldParamSetValuesFirst, AObject, "OldParamSetValuesFirst")
ADDTable OldParamSetValuesFirst::describe() {
  return ADDTable(0)
      .field<&OldParamSetValuesFirst::m_intValues>("m_intValues")
      .field<&OldParamSetValuesFirst::m_intKeys>("m_intKeys")
      .field<&OldParamSetValuesFirst::m_doubleValues>("m_doubleValues")
      .field<&OldParamSetValuesFirst::m_doubleKeys>("m_doubleKeys")
      .field<&OldParamSetValuesFirst::m_astringValues>("m_astringValues")
      .field<&OldParamSetValuesFirst::m_astringKeys>("m_astringKeys");
}

// Takes the name to replace from the object itself, so it serves both layouts. An exception thrown
// while loading reaches the caller.
Owner<ParamSet> readOld(const OldParamSet& old) {
  std::string bytes = AArchive::store(old);
  bytes = renameInStream(bytes, old.GetRuntimeClass()->name(), "ParamSet");
  return AArchive::loadAs<ParamSet>(bytes);
}

// Gives both layouts identical contents, so any difference after reading comes from the order of
// the arrays. The keys 0 and 999999 are the two ends of the built-in range.
template <class Old> Old filledOld() {
  Old old;
  old.m_intKeys = {1300, 2100};
  old.m_intValues = {4, -5};
  old.m_doubleKeys = {0};
  old.m_doubleValues = {2.5};
  old.m_astringKeys = {999999};
  old.m_astringValues = {AString(L"Type A")};
  return old;
}

TEST(ParamSetStoredForm, TheOldestLayoutPairsKeysAndValuesWhicheverArrayComesFirst) {
  const OldParamSet keysFirst = filledOld<OldParamSet>();
  const OldParamSetValuesFirst valuesFirst = filledOld<OldParamSetValuesFirst>();
  // The cast gives both entries of the braced list the same pointer type, without which its
  // element type could not be deduced. The runtime class still tells the two layouts apart.
  for (const OldParamSet* old : {&keysFirst, static_cast<const OldParamSet*>(&valuesFirst)}) {
    Owner<ParamSet> set = readOld(*old);
    const std::string layout = old->GetRuntimeClass()->name();
    // While one array of a pair waits for the other, its entries are held under temporary ids.
    // Exactly four ids may remain: the double from key 0, the ints from 2100 and 1300, and the
    // string from 999999.
    EXPECT_EQ(idsOf(*set), (Arr<ElementId>{ElementId(-1000000), ElementId(-1002100),
                                           ElementId(-1001300), ElementId(-1999999)}))
        << layout << ": no parking id survives";
    int i = 0;
    set->getParamInt(ElementId(-1001300), &i);
    EXPECT_EQ(i, 4) << layout;
    set->getParamInt(ElementId(-1002100), &i);
    EXPECT_EQ(i, -5) << layout;
    double d = 0;
    set->getParamDouble(ElementId(-1000000), &d);
    EXPECT_EQ(d, 2.5) << layout;
    AString s;
    set->getParamAString(ElementId(-1999999), &s);
    EXPECT_EQ(s, AString(L"Type A")) << layout;
  }
}

TEST(ParamSetStoredForm, AnUnpairedOldKeyOrValueStaysParked) {
  OldParamSet old;
  // The first key pairs with the value 1; key 11 at index 1 has no partner.
  old.m_intKeys = {10, 11};
  old.m_intValues = {1};
  // The table sets the order in the stream, so the keys are still read before these values
  // although they are assigned after them.
  old.m_doubleValues = {0.5, 0.75};
  old.m_doubleKeys = {20};
  Owner<ParamSet> set = readOld(old);
  int key = 0;
  // A waiting int key is kept as an int under 11000000 plus its index, so index 1 gives 11000001
  // and the value found there is the key itself.
  EXPECT_EQ(set->getParamInt(ElementId(11000001), &key), ErrSuccess);
  EXPECT_EQ(key, 11);
  double d = 0;
  // A double without a key waits under 22000000 plus its index, here 1. The one at index 0 met key
  // 20 and moved to -1000000 - 20 = -1000020.
  EXPECT_EQ(set->getParamDouble(ElementId(22000001), &d), ErrSuccess);
  EXPECT_EQ(d, 0.75);
  EXPECT_EQ(set->getParamDouble(ElementId(-1000020), &d), ErrSuccess);
  EXPECT_EQ(d, 0.5);
}

TEST(ParamSetStoredForm, AnOldKeyThatIsNoBuiltInParameterIsRefusedNotCrashedOn) {
  // These are values for which paramIdFromParamEnum breaks an invariant, so the reader has to
  // check a key before converting it and report bad data as an archive exception.
  for (int32_t bad : {-1, 1000000, INT32_MAX, INT32_MIN}) {
    OldParamSet old;
    // One good pair in front does not help: the whole load fails.
    old.m_doubleKeys = {5, bad};
    old.m_doubleValues = {1.0, 2.0};
    EXPECT_THROW(readOld(old), Archive::Exception) << bad;
    // Either order of the pair.
    OldParamSetValuesFirst swapped;
    // Here the value is read first and the bad key only turns up when the pair is completed, so
    // that path needs the same check.
    swapped.m_doubleKeys = {bad};
    swapped.m_doubleValues = {1.0};
    EXPECT_THROW(readOld(swapped), Archive::Exception) << bad;
  }
}

// A stream whose sets are missing: the set makes them again instead of holding none.
class HollowParamSet : public AObject {
  DECLARE_SERIAL(HollowParamSet)
public:
  Owner<ParamValueSetDouble> m_pDoubleParams;
  Owner<ParamValueSetInt> m_pIntParams;
  Owner<ParamValueSetAString> m_pAStringParams;
};
IMPLEMENT_SERIAL(HollowParamSet, AObject)
ADDTable HollowParamSet::describe() {
  // Uses the current version and field names, so the stream is read as an up-to-date one and not
  // through the old arrays.
  return ADDTable(2)
      .field<&HollowParamSet::m_pDoubleParams>("m_pDoubleParams")
      .field<&HollowParamSet::m_pIntParams>("m_pIntParams")
      .field<&HollowParamSet::m_pAStringParams>("m_pAStringParams");
}

TEST(ParamSetStoredForm, MissingSetsInAStreamAreMadeAgain) {
  HollowParamSet hollow;
  // Only the int set is made; the other two owners stay empty and are stored that way.
  hollow.m_pIntParams.reset(new ParamValueSetInt());
  hollow.m_pIntParams->addParam(ElementId(3), 4);
  Owner<ParamSet> set = AArchive::loadAs<ParamSet>(
      renameInStream(AArchive::store(hollow), "HollowParamSet", "ParamSet"));
  // Listing visits all three sets, and the setters below write to the two that were missing, so
  // both steps depend on the reader having replaced them.
  EXPECT_EQ(idsOf(*set), (Arr<ElementId>{ElementId(3)}));
  EXPECT_EQ(set->setParamDouble(ElementId(1), 1.0), ErrSuccess);
  EXPECT_EQ(set->setParamAString(ElementId(1), L"x"), ErrSuccess);
}

} // namespace
