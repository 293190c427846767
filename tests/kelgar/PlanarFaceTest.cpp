/*
 * Checks a flat polygon face and the free functions that intersect planes and lines. The first
 * test puts one rectangle, at z = 1, through normal, line, tolerance and archive questions; the
 * second feeds simple axis-aligned planes and lines to the intersection functions, including
 * inputs that have no single answer.
 */
#include "kelgar/PlanarFace.h"
#include "tarnel/AArchive.h"

#include <gtest/gtest.h>

TEST(PlanarFace, MeetsLinesAndContainsPointsWithinItsTolerance) {
  PlanarFace face(Arr<GPoint>{Vec3{0, 0, 1}, Vec3{4, 0, 1}, Vec3{4, 2, 1}, Vec3{0, 2, 1}});
  EXPECT_TRUE(almostEqual(face.getNormal(), Vec3{0, 0, 1}));
  double t = 0;
  // Going down from z = 5 to the plane z = 1 along a unit direction gives t = 4. The second line
  // stays at z = 5, parallel to the face, so it has no parameter to report.
  ASSERT_TRUE(face.intersectLine({1, 1, 5}, {0, 0, -1}, &t));
  EXPECT_DOUBLE_EQ(t, 4.0);
  EXPECT_FALSE(face.intersectLine({1, 1, 5}, {1, 0, 0}, &t));
  // The tolerance works both sideways and off the plane: x = 4.001 is 0.001 past the edge, inside
  // for 0.01 but not for 1e-9, while z = 1.5 is 0.5 off the plane and fails 0.1.
  struct Case {
    Vec3 p;
    double tol;
    bool in;
  } cases[] = {{{1, 1, 1}, 1e-9, true},
               {{5, 1, 1}, 1e-9, false},
               {{4.001, 1, 1}, 0.01, true},
               {{4.001, 1, 1}, 1e-9, false},
               {{1, 1, 1.5}, 0.1, false}};
  for (const Case& c : cases) EXPECT_EQ(face.contains(c.p, c.tol), c.in) << c.p.x << " " << c.p.z;

  Owner<PlanarFace> back = AArchive::loadAs<PlanarFace>(AArchive::store(face));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getPolygon().size(), 4);
  EXPECT_TRUE(back->contains({3, 1, 1}, 1e-9));
}

TEST(Intersections, PlanesMeetInALineAndLinesAtAParameter) {
  Plane a, b;
  ASSERT_TRUE(a.setArbitraryPlane({5, 0, 0}, {1, 0, 0}));
  ASSERT_TRUE(b.setArbitraryPlane({0, 0, 0}, {0, 1, 0}));
  Vec3 p, d;
  ASSERT_TRUE(intersectPlanes(a, b, &p, &d));
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
  // The planes x = 5 and y = 0 fix the line but not which way along it d points, so both signs
  // pass.
  EXPECT_TRUE(almostEqual(d, Vec3{0, 0, 1}) || almostEqual(d, Vec3{0, 0, -1}));
  EXPECT_FALSE(intersectPlanes(a, a, &p, &d));

  double t = 0;
  // t counts along the first line: it reaches x = 3 at t = 3, whereas the second line gets there
  // at 2.
  ASSERT_TRUE(intersectLines({0, 0, 0}, {1, 0, 0}, {3, -2, 0}, {0, 1, 0}, &t));
  EXPECT_DOUBLE_EQ(t, 3.0);
  EXPECT_FALSE(intersectLines({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, &t)); // parallel
  EXPECT_FALSE(intersectLines({0, 0, 0}, {1, 0, 0}, {3, 0, 1}, {0, 1, 0}, &t)); // skew
}
