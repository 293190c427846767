// Parameter ids: built-in ids are -1000000 minus the enumeration value, user ids are 0 and
// above, and every other id is no parameter.

#include "params/ParamId.h"

#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The mapping runs downwards: 1300 gives -1000000 - 1300 = -1001300, and the last value, 999999,
// gives -1999999.
TEST(ParamId, BuiltInIdsAreMinusAMillionMinusTheValue) {
  EXPECT_EQ(paramIdFromParamEnum(ParamEnum(0)), ElementId(-1000000));
  EXPECT_EQ(paramIdFromParamEnum(ParamEnum(1300)), ElementId(-1001300));
  EXPECT_EQ(paramIdFromParamEnum(ParamEnum(999999)), ElementId(-1999999));
}

// The ids -999999 and -2000000 lie just outside the two ends of the range.
TEST(ParamId, OnlyTheBuiltInRangeGivesBackAnEnumerationValue) {
  const struct {
    int32_t id;
    bool builtIn;
    int32_t value;
  } cases[] = {
      {-1000000, true, 0},  {-1999999, true, 999999}, {-1001300, true, 1300}, {-999999, false, 0},
      {-2000000, false, 0}, {-2000011, false, 0},     {-1, false, 0},         {0, false, 0},
      {5, false, 0},        {INT32_MIN, false, 0},    {INT32_MAX, false, 0},
  };
  for (const auto& c : cases) {
    // The value -7 is a marker: a refused id must leave the caller's variable untouched. The null
    // call below shows that the output is optional.
    ParamEnum value = ParamEnum(-7);
    EXPECT_EQ(paramEnumFromParamId(ElementId(c.id), &value), c.builtIn) << c.id;
    EXPECT_EQ(value, c.builtIn ? ParamEnum(c.value) : ParamEnum(-7)) << c.id;
    EXPECT_EQ(paramEnumFromParamId(ElementId(c.id), nullptr), c.builtIn) << c.id;
  }
}

TEST(ParamId, UserParameterIdsAreTheNonNegativeOnes) {
  EXPECT_TRUE(isParamElemId(ElementId(0)));
  EXPECT_TRUE(isParamElemId(ElementId(INT32_MAX)));
  EXPECT_FALSE(isParamElemId(ElementId(-1)));
  EXPECT_FALSE(isParamElemId(ElementId(-1000000)));
}

TEST(ParamId, AValueOutsideTheEnumerationIsABrokenInvariantEvenWhereTheArithmeticWouldOverflow) {
  // Turns a broken invariant into an exception the test can catch, so it must exist before the
  // first call.
  ScopedThrowingCrashHandler crashes;
  // For 2146483649 the subtraction would give -2147483649, one below INT32_MIN, so the range check
  // has to come before the arithmetic.
  for (int32_t v : {-1, 1000000, 2146483649, INT32_MAX, INT32_MIN})
    EXPECT_THROW(paramIdFromParamEnum(ParamEnum(v)), DbgCrashException) << v;
  EXPECT_TRUE(isParamEnumValue(999999));
  // The 64-bit argument must be checked without narrowing it first.
  EXPECT_FALSE(isParamEnumValue(int64_t(INT32_MAX) + 1));
}

} // namespace
