/*
 * Checks that a plane carries a right-handed orthonormal frame whatever usable normal it is given.
 * The tests build planes through setArbitraryPlane, look at the origin, the two in-plane axes and
 * the normal, and then confirm that a refused normal changes nothing and that the archive gives
 * the same frame back.
 */
#include "kelgar/Plane.h"
#include "tarnel/AArchive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The expected normal may have any length, since it is scaled to a unit vector before the
// comparison. The ASSERT leaves only this helper when that fails; the calling test carries on with
// its next case.
void expectFrame(const Plane& p, const Vec3& normal, const char* what) {
  Vec3 n;
  ASSERT_TRUE(vecUnit(normal, n));
  EXPECT_TRUE(almostEqual(p.getNormal(), n)) << what;
  EXPECT_NEAR(vecLength(p.getXVec()), 1.0, 1e-12) << what;
  EXPECT_NEAR(vecLength(p.getYVec()), 1.0, 1e-12) << what;
  EXPECT_NEAR(vecDot(p.getXVec(), p.getYVec()), 0.0, 1e-12) << what;
  EXPECT_NEAR(vecDot(p.getXVec(), n), 0.0, 1e-12) << what;
  EXPECT_TRUE(almostEqual(vecCross(p.getXVec(), p.getYVec()), n)) << what << ": right-handed";
}

} // namespace

TEST(Plane, DefaultIsTheGroundPlaneWithTheWorldAxes) {
  Plane p;
  EXPECT_EQ(p.getOrigin(), (Vec3{0, 0, 0}));
  EXPECT_EQ(p.getXVec(), (Vec3{1, 0, 0}));
  EXPECT_EQ(p.getYVec(), (Vec3{0, 1, 0}));
  EXPECT_EQ(p.getNormal(), (Vec3{0, 0, 1}));
}

// Normals of length 2, 3 or 1e-6 must all give unit axes. The x and y axes may be turned freely
// about the normal, except for a straight-up normal, where they must match the world axes.
TEST(Plane, ArbitraryPlaneHasAnOrthonormalFrameAroundTheGivenNormal) {
  struct Case {
    const char* what;
    Vec3 normal;
  };
  const Case cases[] = {
      {"up", {0, 0, 1}},
      {"down", {0, 0, -2}},
      {"along x", {3, 0, 0}},
      {"along -y", {0, -1, 0}},
      {"slanted", {1, 2, 3}},
      {"nearly x", {1, 1e-9, 0}},
      {"tiny but valid", {0, 1e-6, 0}},
  };
  for (const Case& c : cases) {
    Plane p;
    ASSERT_TRUE(p.setArbitraryPlane(Vec3{4, 5, 6}, c.normal)) << c.what;
    EXPECT_EQ(p.getOrigin(), (Vec3{4, 5, 6})) << c.what;
    expectFrame(p, c.normal, c.what);
  }
  Plane up;
  up.setArbitraryPlane(Vec3{}, Vec3{0, 0, 5});
  EXPECT_TRUE(almostEqual(up.getXVec(), Vec3{1, 0, 0})) << "the ground plane keeps the world axes";
  EXPECT_TRUE(almostEqual(up.getYVec(), Vec3{0, 1, 0}));
}

TEST(Plane, ANormalWithoutDirectionLeavesThePlaneAlone) {
  Plane p;
  p.setArbitraryPlane(Vec3{1, 1, 1}, Vec3{1, 0, 0});
  // A length of 1e-13 counts as no direction, although 1e-6 is accepted above, and a NaN component
  // is refused too. The new origin (9, 9, 9) would show up if a refused call had written part of
  // its input.
  for (Vec3 bad : {Vec3{0, 0, 0}, Vec3{1e-13, 0, 0}, Vec3{NAN, 0, 1}}) {
    EXPECT_FALSE(p.setArbitraryPlane(Vec3{9, 9, 9}, bad));
    EXPECT_EQ(p.getOrigin(), (Vec3{1, 1, 1}));
    EXPECT_EQ(p.getNormal(), (Vec3{1, 0, 0}));
  }
}

TEST(Plane, RoundTripsThroughTheArchive) {
  Plane p;
  p.setArbitraryPlane(Vec3{1, -2, 3}, Vec3{0.5, 0.25, -1});
  Owner<Plane> back = AArchive::loadAs<Plane>(AArchive::store(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getOrigin(), p.getOrigin());
  EXPECT_EQ(back->getXVec(), p.getXVec());
  EXPECT_EQ(back->getYVec(), p.getYVec());
  EXPECT_EQ(back->getNormal(), p.getNormal());
}
