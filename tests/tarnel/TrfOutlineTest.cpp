/*
 * Checks affine transforms, axis-aligned boxes and the box's line, ray and plane tests against
 * results worked out by hand. The box is also passed through a transform, which ties the two types
 * together.
 */
#include "tarnel/AArchive.h"
#include "tarnel/Outline.h"
#include "tarnel/Trf.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(Trf, InvertsComposesRotatesAndMirrors) {
  // The arguments are the images of the x, y and z axes, then the origin. The point p goes to 0.5
  // * (0, 2, 0) - 7 * (-2, 0, 0) + 4 * (0, 0, 2) + (1, 2, 3) = (15, 3, 11).
  Trf t({0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 2, 3});
  Trf inv = t.inverse();
  Vec3 p{0.5, -7, 4};
  EXPECT_TRUE(almostEqual(inv.transformPoint(t.transformPoint(p)), p));
  EXPECT_TRUE(inv.compose(t).isIdentity());

  // The first two axes are parallel, so there is no inverse: invert() reports it, and inverse()
  // gives the identity instead.
  Trf singular({1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {0, 0, 0});
  EXPECT_FALSE(singular.invert());
  EXPECT_TRUE(singular.inverse().isIdentity());

  // A quarter turn about the vertical line through (1, 0, 0).
  Trf r;
  ASSERT_TRUE(r.setToRotationAtPoint({1, 0, 0}, {0, 0, 1}, std::numbers::pi / 2));
  EXPECT_TRUE(almostEqual(r.transformPoint({2, 0, 5}), Vec3{1, 1, 5}));
  // A direction takes the turn but not the shift that keeps the line in place.
  EXPECT_TRUE(almostEqual(r.transformVector({1, 0, 0}), Vec3{0, 1, 0}));
  // An axis of length zero names no direction to turn about.
  EXPECT_FALSE(r.setToRotationAtPoint({0, 0, 0}, {0, 0, 0}, 1.0));

  Trf m;
  // The mirror plane is y = 1. Its normal has length 3 and must be normalized first, or y = 3
  // would not land on -1.
  ASSERT_TRUE(m.setToMirror({0, 1, 0}, {0, 3, 0}));
  EXPECT_TRUE(almostEqual(m.transformPoint({4, 3, 1}), Vec3{4, -1, 1}));
  EXPECT_TRUE(m.compose(m).isIdentity());
}

TEST(Trf, TransformsABoxByItsCorners) {
  Trf t({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7});
  // The two corners come unsorted; the box holds (-1, 0, 3) to (1, 2, 9). The new x is 5 - y, so y
  // from 0 to 2 becomes x from 3 to 5.
  Outline o({1, 2, 3}, {-1, 0, 9});
  o.transform(t);
  EXPECT_TRUE(almostEqual(o.getMin(), Vec3{3, 5, 10}));
  EXPECT_TRUE(almostEqual(o.getMax(), Vec3{5, 7, 16}));
}

TEST(Outline, GrowsFromEmptyAndTestsLinesRaysAndPlanes) {
  Outline box;
  EXPECT_TRUE(box.isEmpty());
  box.transform(Trf());
  EXPECT_TRUE(box.isEmpty());
  box.addPoint({1, 1, 1});
  box.addPoint({3, 2, 1});
  box.addOutline(Outline({2, 0, 0}, {2, 0, 4}));
  EXPECT_EQ(box.getMin(), (Vec3{1, 0, 0}));
  EXPECT_EQ(box.getMax(), (Vec3{3, 2, 4}));

  struct Case {
    Vec3 origin, dir;
    bool line, ray;
  } cases[] = {
      {{2, 1, -5}, {0, 0, 1}, true, true},  // through, from below
      {{2, 1, 9}, {0, 0, 1}, true, false},  // the ray starts past the box
      {{9, 9, 9}, {0, 0, 1}, false, false}, // beside it
      {{0, 1, 2}, {1, 0, 0}, true, true},   // parallel to a face, inside the slab
      {{0, 5, 2}, {1, 0, 0}, false, false}, // parallel, outside the slab
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lineIntersectBox(c.origin, c.dir, box), c.line)
        << c.origin.x << c.origin.y << c.origin.z;
    EXPECT_EQ(rayIntersectBox(c.origin, c.dir, box), c.ray)
        << c.origin.x << c.origin.y << c.origin.z;
  }
  // The box spans z from 0 to 4. The result is -1 when it lies wholly behind the plane, 1 when
  // wholly on the normal's side, and 0 when the plane cuts or touches it.
  EXPECT_EQ(bboxPositionWithRespectToPlane(box, {0, 0, 5}, {0, 0, 1}), -1);
  EXPECT_EQ(bboxPositionWithRespectToPlane(box, {0, 0, -1}, {0, 0, 1}), 1);
  EXPECT_EQ(bboxPositionWithRespectToPlane(box, {0, 0, 2}, {0, 0, 1}), 0);
  EXPECT_EQ(bboxPositionWithRespectToPlane(box, {0, 0, 4}, {0, 0, 1}), 0); // touching
}
