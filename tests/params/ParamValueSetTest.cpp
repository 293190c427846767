/*
 * Runs the same checks on the sets that hold double, int and text values by parameter id: adding,
 * setting, removing, listing and storing. The typed tests know a set only through a small traits
 * struct that names the set, its value type and two sample values, so a further set needs a struct
 * and an entry in Kinds. Behaviour that differs between the value types, and the names in the
 * stored form, are checked in plain tests at the end.
 */
#include "params/ParamStorage.h"
#include "tarnel/AArchive.h"
#include "tarnel/Persistence.h"

#include <gtest/gtest.h>

// The three value sets behave alike; each behaviour runs on all three through a small
// description of each set's value type.

namespace {

struct DoubleSet {
  using Set = ParamValueSetDouble;
  using Value = double;
  // The two samples must differ, because the tests tell a replaced value from the first one by
  // comparing them.
  static Value a() { return 2.5; }
  static Value b() { return -0.125; }
};
struct IntSet {
  using Set = ParamValueSetInt;
  using Value = int;
  static Value a() { return 7; }
  static Value b() { return -40; }
};
struct StringSet {
  using Set = ParamValueSetAString;
  using Value = AString;
  static Value a() { return L"Brick"; }
  static Value b() { return L"Glass"; }
};

// Empty, since it exists only to give TYPED_TEST a class template to instantiate for each entry of
// Kinds.
template <class K> class ParamValueSet : public ::testing::Test {};
using Kinds = ::testing::Types<DoubleSet, IntSet, StringSet>;
TYPED_TEST_SUITE(ParamValueSet, Kinds);

const ElementId kWidth(-1001300);
// Smaller than kWidth by two, so it comes first in ascending order although the name and the order
// of declaration suggest otherwise.
const ElementId kHeight(-1001302);
const ElementId kUser(5);

template <class Set> Arr<ElementId> ids(const Set& set) {
  Arr<ElementId> out;
  set.listParams(&out);
  return out;
}

} // namespace

TYPED_TEST(ParamValueSet, AddingAnIdTwiceReplacesTheValueAndReportsTheDuplicate) {
  typename TypeParam::Set set;
  EXPECT_EQ(set.addParam(kUser, TypeParam::a()), ErrSuccess);
  EXPECT_EQ(set.addParam(kUser, TypeParam::b()), ErrDuplicate);
  EXPECT_EQ(set.getParamSet().size(), 1);
  typename TypeParam::Value v{};
  EXPECT_EQ(set.getParam(kUser, &v), ErrSuccess);
  EXPECT_EQ(v, TypeParam::b()) << "the second value is stored";
}

TYPED_TEST(ParamValueSet, SettingAndRemovingAnAbsentIdChangeNothing) {
  typename TypeParam::Set set;
  set.addParam(kWidth, TypeParam::a());
  EXPECT_EQ(set.setParam(kUser, TypeParam::b()), ErrNotFound);
  EXPECT_EQ(set.removeParam(kUser), ErrNotFound);
  EXPECT_EQ(ids(set), (Arr<ElementId>{kWidth}));

  EXPECT_EQ(set.setParam(kWidth, TypeParam::b()), ErrSuccess);
  typename TypeParam::Value v{};
  set.getParam(kWidth, &v);
  EXPECT_EQ(v, TypeParam::b());
  EXPECT_EQ(set.removeParam(kWidth), ErrSuccess);
  // The null output is allowed here because the id has just been removed, so there is no value to
  // write.
  EXPECT_EQ(set.getParam(kWidth, nullptr), ErrNotFound);
  EXPECT_TRUE(ids(set).isEmpty());
}

TYPED_TEST(ParamValueSet, ListsIdsInAscendingSignedOrderBehindWhatTheArrayHeld) {
  typename TypeParam::Set set;
  set.addParam(kUser, TypeParam::a());
  set.addParam(kWidth, TypeParam::a());
  set.addParam(kHeight, TypeParam::b());
  // The array begins with an entry of its own to show that listParams appends and doesn't clear.
  Arr<ElementId> out{ElementId(99)};
  set.listParams(&out);
  // The ids were added as 5, -1001300, -1001302 and come out in signed order, so the negative
  // built-in ids stand before the user id.
  EXPECT_EQ(out, (Arr<ElementId>{ElementId(99), kHeight, kWidth, kUser}));
}

TYPED_TEST(ParamValueSet, AnAbsentIdAnswersNotFoundEvenWithoutAnOutput) {
  typename TypeParam::Set set;
  EXPECT_EQ(set.getParam(kUser, nullptr), ErrNotFound);
}

TYPED_TEST(ParamValueSet, RoundTripsThroughTheArchiveAndIsCreatedEmptyByName) {
  typename TypeParam::Set set;
  set.addParam(kUser, TypeParam::a());
  set.addParam(kHeight, TypeParam::b());
  std::string bytes = AArchive::store(set);
  Owner<typename TypeParam::Set> back = AArchive::loadAs<typename TypeParam::Set>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(ids(*back), (Arr<ElementId>{kHeight, kUser}));
  typename TypeParam::Value v{};
  back->getParam(kUser, &v);
  EXPECT_EQ(v, TypeParam::a());
  back->getParam(kHeight, &v);
  EXPECT_EQ(v, TypeParam::b());

  Owner<typename TypeParam::Set> copy = copyObjectAs(set);
  ASSERT_TRUE(copy);
  EXPECT_EQ(ids(*copy), ids(set));

  // Looks the class up by its registered name and creates an object from it, which must give an
  // empty set of the exact type.
  const ARuntimeClass* cls = ARuntimeClass::Find(TypeParam::Set::classInfo().name());
  ASSERT_EQ(cls, &TypeParam::Set::classInfo());
  Owner<AObject> made(cls->CreateObject());
  auto* fresh = dynamic_cast<typename TypeParam::Set*>(made.get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(ids(*fresh).isEmpty());

  // Each proper prefix of the stored bytes, from nothing up to all but the last byte, has to be
  // refused with an exception, so a cut archive never loads as a shorter set.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_THROW(AArchive::load(bytes.substr(0, n)), Archive::Exception) << "cut at " << n;
}

// The outputs begin at 3 and "kept" so that a write can be told from no write. A caller that wants
// its own default for a missing number must look at the return code, since the output is
// overwritten with -1.
TEST(ParamValueSet, AbsentNumbersReadAsMinusOneWhileAbsentTextKeepsTheOutput) {
  ParamValueSetDouble doubles;
  ParamValueSetInt ints;
  ParamValueSetAString strings;
  double d = 3.0;
  int i = 3;
  AString s = L"kept";
  EXPECT_EQ(doubles.getParam(kUser, &d), ErrNotFound);
  EXPECT_EQ(ints.getParam(kUser, &i), ErrNotFound);
  EXPECT_EQ(strings.getParam(kUser, &s), ErrNotFound);
  EXPECT_EQ(d, -1.0);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(s, AString(L"kept"));
}

TEST(ParamValueSet, StoredFormNamesItsClassesAndFields) {
  for (const char* name : {"ParamValueDouble", "ParamValueInt", "ParamValueAString"}) {
    const ARuntimeClass* record = ARuntimeClass::Find(name);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(record->table()->version(), 1u);
    // The entries are read by position, so the order of the fields is checked as well as their
    // names.
    ASSERT_EQ(record->table()->entries().size(), 2u);
    EXPECT_STREQ(record->table()->entries()[0].name(), "m_paramId");
    EXPECT_STREQ(record->table()->entries()[1].name(), "m_value");
  }
  for (const ARuntimeClass* set :
       {&ParamValueSetDouble::classInfo(), &ParamValueSetInt::classInfo(),
        &ParamValueSetAString::classInfo()}) {
    EXPECT_EQ(set->table()->version(), 1u);
    ASSERT_EQ(set->table()->entries().size(), 1u);
    EXPECT_STREQ(set->table()->entries()[0].name(), "m_paramSet");
  }
}
