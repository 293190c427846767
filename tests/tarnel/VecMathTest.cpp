/*
 * Checks the scalar and vector helpers, from comparison within a tolerance up to the area vector
 * of a polygon. Many cases sit at the edges: infinities, NaN, huge components, vectors too short
 * to have a direction and polygons without area.
 */
#include "tarnel/VecMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(VecMath, AlmostEqualUsesTheToleranceInclusively) {
  EXPECT_TRUE(almostEqual(1.0, 1.0 + 1e-10));
  EXPECT_FALSE(almostEqual(1.0, 1.0 + 1e-8));
  // 1.25 and 0.25 are exact in binary, so the difference equals the tolerance exactly and tests
  // the inclusive bound.
  EXPECT_TRUE(almostEqual(1.0, 1.25, 0.25));
  EXPECT_FALSE(almostEqual(1.0, 1.3, 0.25));
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Infinity minus infinity is NaN, so comparing the difference alone would call equal infinities
  // different.
  EXPECT_TRUE(almostEqual(inf, inf));
  EXPECT_FALSE(almostEqual(inf, -inf));
  EXPECT_FALSE(almostEqual(nan, nan));

  EXPECT_TRUE(almostEqual(Vec3{1, 2, 3}, Vec3{1, 2, 3 + 1e-10}));
  EXPECT_FALSE(almostEqual(Vec3{1, 2, 3}, Vec3{1, 2, 3.001}));
  // The distance counts, not each component alone.
  EXPECT_FALSE(almostEqual(Vec3{0, 0, 0}, Vec3{0.8, 0.8, 0}, 1.0));
  // The length here is about 0.85, while 0.8 in both components gives about 1.13, although each
  // component is below 1.
  EXPECT_TRUE(almostEqual(Vec3{0, 0, 0}, Vec3{0.6, 0.6, 0}, 1.0));
}

TEST(VecMath, BasicOperations) {
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  EXPECT_EQ(vecCross(x, y), z);
  EXPECT_EQ(vecCross(y, x), vecScale(z, -1));
  EXPECT_EQ(vecAdd(Vec3{1, 2, 3}, Vec3{4, 5, 6}), (Vec3{5, 7, 9}));
  EXPECT_EQ(vecSub(Vec3{1, 2, 3}, Vec3{4, 5, 6}), (Vec3{-3, -3, -3}));
  EXPECT_EQ(vecDot(Vec3{1, 2, 3}, Vec3{4, 5, 6}), 32.0);
  EXPECT_DOUBLE_EQ(vecLength(Vec3{2, 3, 6}), 7.0);
  // The difference is (2, 3, 6), and 4 + 9 + 36 = 49.
  EXPECT_DOUBLE_EQ(vecDist(Vec3{1, 1, 1}, Vec3{3, 4, 7}), 7.0);
  // No overflow in the squares of large components.
  EXPECT_DOUBLE_EQ(vecLength(Vec3{3e200, 4e200, 0}), 5e200);
  Vec3 v{1, 2, 3};
  vecZero(v);
  EXPECT_EQ(v, Vec3{});
  EXPECT_TRUE(vecIsZero(Vec3{1e-10, 0, 0}));
  EXPECT_FALSE(vecIsZero(Vec3{1e-3, 0, 0}));
}

TEST(VecMath, UnitOfAVectorWithoutDirectionIsZeroAndFalse) {
  Vec3 out{9, 9, 9};
  EXPECT_TRUE(vecUnit(Vec3{0, 3, 4}, out));
  EXPECT_TRUE(almostEqual(out, Vec3{0, 0.6, 0.8}));
  EXPECT_TRUE(almostEqual(vecLength(out), 1.0));

  const Vec3 noDirection[] = {
      Vec3{},
      vecCross(Vec3{1, 1, 0}, Vec3{2, 2, 0}), // parallel directions
      Vec3{1e-14, 0, 0},
      Vec3{std::numeric_limits<double>::quiet_NaN(), 0, 0},
      Vec3{std::numeric_limits<double>::infinity(), 0, 0},
  };
  for (const Vec3& v : noDirection) {
    // Refilled each time, so that a call that leaves the output untouched is noticed.
    out = Vec3{9, 9, 9};
    EXPECT_FALSE(vecUnit(v, out));
    EXPECT_EQ(out, Vec3{});
  }

  // Input and output may be the same vector, so the length must be taken before the output is
  // written.
  Vec3 inPlace{0, 0, 5};
  EXPECT_TRUE(vecUnit(inPlace, inPlace));
  EXPECT_EQ(inPlace, (Vec3{0, 0, 1}));
}

TEST(VecMath, NewellAreaVectorIsTwiceTheAreaAlongTheRightHandedNormal) {
  // A 2 x 3 rectangle in the plane z = 5, tilted copies of it, and polygons with no area.
  const std::vector<Vec3> ccw{{0, 0, 5}, {2, 0, 5}, {2, 3, 5}, {0, 3, 5}};
  const std::vector<Vec3> cw(ccw.rbegin(), ccw.rend());
  // This order runs along z first and then along x, and z cross x is +y, hence the positive 12.
  const std::vector<Vec3> inXZ{{0, 7, 0}, {0, 7, 2}, {3, 7, 2}, {3, 7, 0}};
  const std::vector<Vec3> line{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  const std::vector<Vec3> none;
  struct Row {
    const std::vector<Vec3>& points;
    Vec3 expected;
  };
  // The rectangles have an area of 2 * 3 = 6, so the vector has length 12, and reversing the order
  // of the points flips its sign. Points on one line, or no points, give zero.
  for (const Row& r : {Row{ccw, {0, 0, 12}}, Row{cw, {0, 0, -12}}, Row{inXZ, {0, 12, 0}},
                       Row{line, {0, 0, 0}}, Row{none, {0, 0, 0}}})
    EXPECT_TRUE(almostEqual(newellAreaVector(r.points), r.expected)) << r.points.size();
}

} // namespace
