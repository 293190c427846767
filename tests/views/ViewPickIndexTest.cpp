// The pick index on its own, against a plain list of the same boxes: through a long run of
// changes (boxes moved, elements leaving and coming back, boxes lost and found, the tree
// rebuilt when it is worth it) every query answers what testing each box in turn gives.

#include "views/ViewPickIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

using Box = ViewPickIndex::Box;

Box boxAt(double x, double y, double size) { return {{x, y, -1}, {x + size, y + size, 1}}; }

// What the index should hold: a box, or none (an unboxed element, always a candidate).
using Expected = std::map<int, std::optional<Box>>;

bool lineMeets(const Box& b, const Vec3& o, double tolerance) {
  // A line along z: only x and y matter.
  return o.x >= b.lo[0] - tolerance && o.x <= b.hi[0] + tolerance && o.y >= b.lo[1] - tolerance &&
         o.y <= b.hi[1] + tolerance;
}

std::vector<ElementId> expectedOnLine(const Expected& held, const Vec3& o, double tolerance) {
  std::vector<ElementId> ids;
  for (const auto& [id, box] : held)
    if (!box || lineMeets(*box, o, tolerance)) ids.push_back(ElementId(id));
  return ids;
}

TEST(ViewPickIndex, AnswersAsAWalkOfItsBoxesThroughMovesRemovalsReturnsAndRebuilds) {
  std::mt19937 random(20261228);
  std::uniform_real_distribution<double> place(0, 100);
  Expected held;
  std::vector<std::pair<ElementId, Box>> boxed;
  for (int id = 1; id <= 3000; ++id) {
    Box b = boxAt(place(random), place(random), 0.5);
    boxed.emplace_back(ElementId(id), b);
    held[id] = b;
  }
  std::vector<ElementId> unboxed{ElementId(5000), ElementId(5001)};
  held[5000] = std::nullopt;
  held[5001] = std::nullopt;
  ViewPickIndex index(boxed, unboxed);

  std::uniform_int_distribution<int> anyId(1, 6000), kind(0, 9);
  std::vector<ElementId> found;
  for (int step = 0; step < 4000; ++step) {
    const int id = anyId(random);
    switch (kind(random)) {
    case 0:
    case 1: // leaves (it may not be there)
      index.remove(ElementId(id));
      held.erase(id);
      break;
    case 2: // loses its box
      index.updateUnboxed(ElementId(id));
      held[id] = std::nullopt;
      break;
    default: { // a new box: moved a little, or far, or new to the index
      Box b = kind(random) < 5 ? boxAt(place(random), place(random), 0.5)
                               : boxAt(place(random), place(random), 3);
      index.update(ElementId(id), b);
      held[id] = b;
    }
    }
    if (step % 50 == 0) index.compactIfWorthIt();
    if (step % 20 != 0) continue;
    for (int probe = 0; probe < 5; ++probe) {
      Vec3 at{place(random), place(random), 10};
      index.queryLine(at, {0, 0, -1}, 0.1, found);
      ASSERT_EQ(found, expectedOnLine(held, at, 0.1))
          << "step " << step << " at " << at.x << "," << at.y;
    }
  }

  // What it holds, boxed and not, is what it was told.
  std::vector<int> boxedIds, unboxedIds, expectedBoxed, expectedUnboxed;
  for (const auto& [id, box] : index.boxedElements()) boxedIds.push_back(id.asInt());
  for (ElementId id : index.unboxedElements()) unboxedIds.push_back(id.asInt());
  for (const auto& [id, box] : held) (box ? expectedBoxed : expectedUnboxed).push_back(id);
  EXPECT_EQ(boxedIds, expectedBoxed);
  EXPECT_EQ(unboxedIds, expectedUnboxed);
}

// Boxes whose corners no float holds: the tree keeps them as floats rounded outwards, so a
// line or an area between a corner and its float, or exactly on the corner, tells whether
// the index answers for the exact box. Lines along z at each corner, a little inside and a
// little outside it (well within a float step), with no tolerance, some, and a negative one.
TEST(ViewPickIndex, LinesAndAreasAtTheExactCornersOfBoxesAnswerForTheExactBoxes) {
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> place(0, 50), size(0.01, 2);
  Expected held;
  std::vector<std::pair<ElementId, Box>> boxed;
  for (int id = 1; id <= 400; ++id) {
    double x = place(random), y = place(random);
    // Some flat in y, as a line's graphics are.
    Box b{{x, y, -0.3}, {x + size(random), id % 3 == 0 ? y : y + size(random), 0.7}};
    boxed.emplace_back(ElementId(id), b);
    held[id] = b;
  }
  ViewPickIndex index(boxed, {});
  std::vector<ElementId> found;
  const double tolerances[] = {0.0, 0.1, -0.001};
  const double nudges[] = {0.0, 1e-12, -1e-12, 1e-9, -1e-9};
  for (const auto& [id, box] : boxed) {
    for (double tolerance : tolerances)
      for (double nudge : nudges)
        for (int corner = 0; corner < 4; ++corner) {
          double x = (corner & 1 ? box.hi[0] + tolerance : box.lo[0] - tolerance) + nudge;
          double y = (corner & 2 ? box.hi[1] + tolerance : box.lo[1] - tolerance) - nudge;
          Vec3 at{x, y, 10};
          index.queryLine(at, {0, 0, -1}, tolerance, found);
          ASSERT_EQ(found, expectedOnLine(held, at, tolerance))
              << "box " << id.asInt() << " tolerance " << tolerance << " nudge " << nudge
              << " corner " << corner;
        }
    // An area whose corner lies just beyond the box's, or on it.
    for (double nudge : nudges) {
      Outline area({box.hi[0] + nudge, box.hi[1] + nudge, 0}, {box.hi[0] + 1, box.hi[1] + 1, 1});
      index.queryBox(area, found);
      std::vector<ElementId> expected;
      for (const auto& [other, b] : held)
        if (b->hi[0] >= box.hi[0] + nudge && b->hi[1] >= box.hi[1] + nudge &&
            b->lo[0] <= box.hi[0] + 1 && b->lo[1] <= box.hi[1] + 1)
          expected.push_back(ElementId(other));
      ASSERT_EQ(found, expected) << "area at box " << id.asInt() << " nudge " << nudge;
    }
  }
}

} // namespace
