/*
 * Checks a value holder that carries a storage type (none, int, double or string) beside its
 * value: how two holders compare, that the typed and untyped pointers lead to the same slot, and
 * that asking for a slot of another type is a broken invariant. The crash checks need
 * ScopedThrowingCrashHandler alive in the test, since they expect the broken invariant as a
 * DbgCrashException.
 */
#include "params/ParamStorage.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParamStorage, EqualityFollowsTheStorageTypeOfBothValues) {
  struct Case {
    const char* what;
    ParamStorage a, b;
    bool equal;
  };
  // The tolerance for doubles lies between the two offsets tried here, 1e-12 and 1e-6. Values of
  // different types are unequal even when both are cleared, and a value of type none equals no
  // other, not even another none.
  const Case cases[] = {
      {"equal ints", ParamStorage(3), ParamStorage(3), true},
      {"different ints", ParamStorage(3), ParamStorage(-3), false},
      {"doubles within the tolerance", ParamStorage(1.0), ParamStorage(1.0 + 1e-12), true},
      {"doubles beyond the tolerance", ParamStorage(1.0), ParamStorage(1.0 + 1e-6), false},
      {"text differing in case", ParamStorage(AString(L"Door")), ParamStorage(AString(L"door")),
       true},
      {"different text", ParamStorage(AString(L"Door")), ParamStorage(AString(L"Doors")), false},
      {"int 1 and double 1.0", ParamStorage(1), ParamStorage(1.0), false},
      {"cleared int and cleared double", ParamStorage(StorageTypeInt),
       ParamStorage(StorageTypeDouble), false},
      {"two values of type none", ParamStorage(), ParamStorage(StorageTypeNone), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (reversed)";
  }
}

TEST(ParamStorage, TypedConstructionClearsTheSlotsAndTheUntypedSlotIsTheTypedOne) {
  ParamStorage i(StorageTypeInt), d(StorageTypeDouble), s(StorageTypeString);
  EXPECT_EQ(i.getInt(), 0);
  EXPECT_EQ(d.getDbl(), 0.0);
  EXPECT_TRUE(s.getStr().isEmpty());

  // Scanning text into a value goes through the untyped slot.
  *static_cast<int*>(i.getVoidPtr()) = 42;
  *static_cast<double*>(d.getVoidPtr()) = 2.5;
  *static_cast<AString*>(s.getVoidPtr()) = L"Brick";
  EXPECT_EQ(i.getInt(), 42);
  EXPECT_EQ(d.getDbl(), 2.5);
  EXPECT_EQ(s.getStr(), AString(L"Brick"));
  EXPECT_EQ(i.getIntPtr(), i.getVoidPtr());
  EXPECT_EQ(d.getDblPtr(), d.getVoidPtr());
  EXPECT_EQ(s.getStrPtr(), s.getVoidPtr());

  // The copy begins with type none, so assign has to carry over the type as well as the text.
  ParamStorage copy;
  EXPECT_EQ(&copy.assign(s), &copy) << "assign answers the storage itself";
  EXPECT_EQ(copy.getStorageType(), StorageTypeString);
  EXPECT_EQ(copy.getStr(), AString(L"Brick"));
}

TEST(ParamStorage, ReadingAnotherTypesSlotIsABrokenInvariant) {
  ScopedThrowingCrashHandler crashes;
  ParamStorage i(7), d(7.0), s(AString(L"7")), none;
  EXPECT_THROW(i.getDbl(), DbgCrashException);
  EXPECT_THROW(i.getStrPtr(), DbgCrashException);
  EXPECT_THROW(d.getInt(), DbgCrashException);
  EXPECT_THROW(s.getDblPtr(), DbgCrashException);
  EXPECT_THROW(none.getIntPtr(), DbgCrashException);
  try {
    none.getVoidPtr();
    FAIL() << "a value of type none gave a slot";
  } catch (const DbgCrashException& e) {
    // The message is matched exactly as spelled, so it and this test have to change together.
    EXPECT_NE(std::string(e.what()).find("unkown type at line"), std::string::npos) << e.what();
  }
}
