// A family's named parameters and its table of types: name order, renaming, values by the
// parameters' storage types, merging two sets, the current type, and the stored forms.

#include "FamilyTestDocument.h"

#include "family/FamilyParams.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/AArchive.h"

#include <cstring>

namespace {

const ElementId kLength(-1900101); // double
const ElementId kCount(-1900102);  // int
const ElementId kLabel(-1900103);  // string

// The master table is shared by the whole run, while the fixture is constructed anew for each
// test, so the flag keeps the three ids from being added twice. Tests that use the plain suite
// names don't register anything themselves and keep to calls that need no definition.
void registerFamilyTestParams() {
  static bool done = false;
  if (done) return;
  done = true;
  ParamTable* master = getMasterParamTable();
  master->addParam(new ParamDefDouble(kLength, L"Test length"));
  master->addParam(new ParamDefInt(kCount, L"Test count", INT32_MIN, INT32_MAX));
  master->addParam(new ParamDefString(kLabel, L"Test label"));
}

// Lists the names in the order the set holds them, so comparing the result checks the order along
// with the names. The id is not wanted, and null is passed for it.
Arr<AString> names(const FamilyParams& params) {
  Arr<AString> out;
  for (int i = 0; i < params.getNumNamedParams(); ++i) out.append(params.getNamedParam(i, nullptr));
  return out;
}

class FamilyParamsDoc : public FamilyDocTest {
protected:
  FamilyParamsDoc() { registerFamilyTestParams(); }
};

TEST(FamilyParams, EntriesStayInNameOrderWithOneEntryPerName) {
  FamilyParams p;
  EXPECT_FALSE(p.lookup(AString(L"Width"), nullptr)) << "an empty set is searched safely";
  EXPECT_EQ(p.addParam(AString(L"Width"), kLength, ParamStorage(1.0)), ErrSuccess);
  EXPECT_EQ(p.addParam(AString(L"Height"), kLength, ParamStorage(2.0)), ErrSuccess);
  EXPECT_EQ(p.addParam(AString(L"Depth"), kLength, ParamStorage(3.0)), ErrSuccess);
  // The name alone decides: a second Height is refused though its id and its value type differ.
  // The lookup below still finds 2.0 under kLength, so a refused add overwrites nothing.
  EXPECT_EQ(p.addParam(AString(L"Height"), kCount, ParamStorage(9)), ErrFailure);
  EXPECT_EQ(names(p), (Arr<AString>{AString(L"Depth"), AString(L"Height"), AString(L"Width")}));
  ElementId id;
  EXPECT_EQ(p.getNamedParam(0, &id), AString(L"Depth"));
  double v = 0;
  EXPECT_TRUE(p.lookupDbl(AString(L"Height"), &id, &v));
  EXPECT_EQ(v, 2.0);
  EXPECT_EQ(id, kLength);
  EXPECT_EQ(p.deleteParam(AString(L"Nothing")), ErrFailure);
  EXPECT_EQ(p.deleteParam(AString(L"Depth")), ErrSuccess);
  EXPECT_EQ(p.getNumNamedParams(), 2);
  EXPECT_EQ(p.setParam(AString(L"Nothing"), ParamStorage(1.0)), ErrFailure);
}

TEST(FamilyParams, RenamingKeepsValuesAndRefusesATakenName) {
  FamilyParams p;
  p.addParam(AString(L"Width"), kLength, ParamStorage(1.0));
  p.addParam(AString(L"Height"), kLength, ParamStorage(2.0));
  // The new id is passed along with the taken name, so the lookup after it would find kCount if
  // the id were replaced before the name was checked.
  EXPECT_EQ(p.changeName(AString(L"Width"), AString(L"Height"), kCount), ErrDuplicate);
  EXPECT_EQ(p.changeName(AString(L"Missing"), AString(L"Other"), kCount), ErrNotFound);
  double v;
  ElementId id;
  EXPECT_TRUE(p.lookupDbl(AString(L"Width"), &id, &v));
  EXPECT_EQ(id, kLength);
  EXPECT_EQ(v, 1.0);
  // The entry moves as well as changing its name: Width came after Height, and Breadth comes
  // before it. The value stays the double 1.0 even though the new id is that of an int parameter,
  // so nothing is converted here.
  EXPECT_EQ(p.changeName(AString(L"Width"), AString(L"Breadth"), kCount), ErrSuccess);
  EXPECT_EQ(names(p), (Arr<AString>{AString(L"Breadth"), AString(L"Height")}));
  EXPECT_TRUE(p.lookupDbl(AString(L"Breadth"), &id, &v));
  EXPECT_EQ(id, kCount);
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(p.changeName(AString(L"Height"), AString(L"Height"), kLabel), ErrSuccess);
  EXPECT_TRUE(p.lookup(AString(L"Height"), &id));
  EXPECT_EQ(id, kLabel) << "renaming to its own name replaces the id only";
}

TEST(FamilyParams, SettingByIdChangesTheFirstInNameOrderAndDeletingSparesBuiltIns) {
  FamilyParams p;
  // B is added before A, so the order of adding and the order of names differ. Setting by id then
  // changes A to 5.0 and leaves B at 1.0, although both have the same id.
  p.addParam(AString(L"B"), kLength, ParamStorage(1.0));
  p.addParam(AString(L"A"), kLength, ParamStorage(1.0));
  p.addParam(AString(L"User"), ElementId(42), ParamStorage(1.0));
  EXPECT_EQ(p.setParam(kLength, ParamStorage(5.0)), ErrSuccess);
  EXPECT_EQ(p.setParam(kCount, ParamStorage(5)), ErrFailure);
  double a, b;
  p.lookupDbl(AString(L"A"), nullptr, &a);
  p.lookupDbl(AString(L"B"), nullptr, &b);
  EXPECT_EQ(a, 5.0);
  EXPECT_EQ(b, 1.0);
  // The predicate agrees to every id, but only User with the id 42 goes. A and B have a negative,
  // built-in id and stay, and listing the ids then gives kLength twice, once for each entry.
  p.deleteParams([](ElementId) { return true; });
  EXPECT_EQ(names(p), (Arr<AString>{AString(L"A"), AString(L"B")}));
  Arr<ElementId> ids;
  p.listParams(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{kLength, kLength}));
}

TEST_F(FamilyParamsDoc, ValuesAreReadByTheStorageTypeOfTheDefinition) {
  FamilyParams p;
  p.addParam(AString(L"Length"), kLength, ParamStorage(2.5));
  p.addParam(AString(L"Count"), kCount, ParamStorage(7));
  p.addParam(AString(L"Label"), kLabel, ParamStorage(AString(L"x")));
  ParamStorage value;
  EXPECT_EQ(p.getParam(access(), kLength, &value), ErrSuccess);
  EXPECT_EQ(value, ParamStorage(2.5));
  EXPECT_EQ(p.getParam(access(), kCount, &value), ErrSuccess);
  EXPECT_EQ(value, ParamStorage(7));
  EXPECT_EQ(p.getParam(access(), kLabel, &value), ErrSuccess);
  EXPECT_EQ(value, ParamStorage(AString(L"x")));
  EXPECT_EQ(p.getParam(access(), ElementId(-1900109), &value), ErrFailure);
  ElementId id;
  // Position 0 is Count, which was added second but comes first by name.
  EXPECT_EQ(p.getNamedParam(access(), 0, &id, &value), AString(L"Count"));
  EXPECT_EQ(value, ParamStorage(7));
}

TEST_F(FamilyParamsDoc, MergingSetsSharedNamesAddsTheOthersAndRefusesAValueOfAnotherType) {
  FamilyParams own, other;
  own.addParam(AString(L"Width"), kLength, ParamStorage(1.0));
  own.addParam(AString(L"Mark"), kLabel, ParamStorage(AString(L"a")));
  other.addParam(AString(L"Width"), kLength, ParamStorage(4.0));
  other.addParam(AString(L"Mark"), kCount, ParamStorage(3));
  other.addParam(AString(L"Count"), kCount, ParamStorage(9));
  // A failure does not mean that nothing was merged. Mark is refused because it holds text and is
  // offered an int, yet Width goes from 1.0 to 4.0 and Count is added with 9. A caller that wants
  // all or nothing must work on a copy.
  EXPECT_EQ(own.setOrAddParams(access(), other), ErrFailure)
      << "Mark's int has no slot in a text entry";
  ParamStorage value;
  own.getParam(access(), kLength, &value);
  EXPECT_EQ(value, ParamStorage(4.0));
  own.getParam(access(), kLabel, &value);
  EXPECT_EQ(value, ParamStorage(AString(L"a"))) << "the refused entry is unchanged";
  own.getParam(access(), kCount, &value);
  EXPECT_EQ(value, ParamStorage(9));
  FamilyParams again;
  again.addParam(AString(L"Width"), kLength, ParamStorage(6.0));
  EXPECT_EQ(own.setOrAddParams(access(), again), ErrSuccess);
}

// The width tells apart types that have the same name.
FamilyTypePair pair(const wchar_t* name, double width = 0.0) {
  FamilyParams p;
  p.addParam(AString(L"Width"), kLength, ParamStorage(width));
  return FamilyTypePair(AString(name), p);
}

TEST(FamilyTypeTable, TheLaterOfTwoEqualNamesIsFound) {
  FamilyTypeTable t;
  t.appendOne(pair(L"A", 1), 4);
  t.appendOne(pair(L"B", 2), 4);
  t.appendOne(pair(L"A", 3), 4);
  int i = -1;
  EXPECT_TRUE(t.exists(AString(L"A"), &i));
  EXPECT_EQ(i, 2);
  EXPECT_EQ(t.index(AString(L"B")), 1);
  double w;
  t[AString(L"A")].params.lookupDbl(AString(L"Width"), nullptr, &w);
  EXPECT_EQ(w, 3.0);
  EXPECT_FALSE(t.exists(AString(L"C"), nullptr));
  ScopedThrowingCrashHandler crash;
  // Asking for the index of a missing name counts as a programming error and not as an answer;
  // exists() is the call for a name that may be missing. The handler above turns the crash into an
  // exception that the test can catch.
  EXPECT_THROW(t.index(AString(L"C")), DbgCrashException);
}

TEST(FamilyTypeTable, TheCurrentIndexNamesATypeOrAnswersNone) {
  FamilyTypeTable t;
  EXPECT_EQ(t.getIndex(), -1) << "an empty table has no current type";
  t.appendOne(pair(L"A"), 1);
  t.appendOne(pair(L"B"), 1);
  EXPECT_EQ(t.getIndex(), 0);
  struct Row {
    int set;
    bool names;
    int answered;
  };
  for (Row r : {Row{1, true, 1}, Row{5, false, -1}, Row{-1, false, -1}, Row{2, false, -1},
                Row{0, true, 0}}) {
    // The rows share one table of two types, so 2 is the first index out of range. A bad index is
    // not ignored: after 1 was current, 5 is refused and leaves none current. The last row shows
    // that a valid index brings the table back from there.
    EXPECT_EQ(t.setIndex(r.set), r.names) << r.set;
    EXPECT_EQ(t.getIndex(), r.answered) << r.set;
  }
  // The current type can be changed through a const table, so holding a const reference does not
  // mean that the current index stays put.
  EXPECT_TRUE(static_cast<const FamilyTypeTable&>(t).setIndexOnConst(1));
  EXPECT_EQ(t.getIndex(), 1);
}

TEST(FamilyTypeTable, RemovingKeepsTheCurrentTypeOrLeavesNoneCurrent) {
  struct Row {
    int current, first, count, after;
  };
  // Types A B C D.
  for (Row r :
       {Row{3, 0, 1, 2}, Row{1, 1, 1, -1}, Row{1, 0, 2, -1}, Row{0, 2, 2, 0}, Row{2, 1, 9, -1}}) {
    FamilyTypeTable t;
    for (const wchar_t* n : {L"A", L"B", L"C", L"D"}) t.appendOne(pair(n), 1);
    t.setIndex(r.current);
    AString currentName = t[r.current].name;
    // With D current, removing A moves the index from 3 to 2. With B current, removing B, or A and
    // B, leaves none. With A current, removing C and D changes nothing. With C current, a count of
    // 9 from index 1 stops at the end of the table, takes C along and leaves none.
    t.remove(r.first, r.count);
    EXPECT_EQ(t.getIndex(), r.after) << r.current << " " << r.first << " " << r.count;
    if (r.after >= 0) {
      EXPECT_EQ(t[r.after].name, currentName);
    }
  }
}

TEST(FamilyTypeTable, StoredTablesReadBackAndOldDefaultTypesLoseTheirName) {
  FamilyTypeTable t;
  t.appendOne(pair(L"Default", 1), 1);
  t.appendOne(pair(L"Wide", 2), 1);
  t.setIndex(1);
  std::string bytes = AArchive::store(t);
  Owner<FamilyTypeTable> same = AArchive::loadAs<FamilyTypeTable>(bytes);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->size(), 2);
  EXPECT_EQ(same->getIndex(), 1);
  EXPECT_EQ((*same)[0].name, AString(L"Default"));

  // The same stored by version 1 of the type.
  // The version follows the level's name, which follows the class's own name.
  size_t at = bytes.find("FamilyTypePair");
  ASSERT_NE(at, std::string::npos);
  at = bytes.find("FamilyTypePair", at + 1);
  ASSERT_NE(at, std::string::npos);
  uint32_t one = 1;
  // Only the four bytes of the version number change and the length stays the same, so everything
  // stored after them is still found in its place.
  std::memcpy(&bytes[at + std::strlen("FamilyTypePair")], &one, 4);
  Owner<FamilyTypeTable> old = AArchive::loadAs<FamilyTypeTable>(bytes);
  ASSERT_TRUE(old);
  // Only the name Default is replaced by a blank in the older form; Wide is read as it was stored.
  EXPECT_EQ((*old)[0].name, AString(L" "));
  EXPECT_EQ((*old)[1].name, AString(L"Wide"));
}

} // namespace
