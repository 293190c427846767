// The pick index on its own, against a plain list of the same boxes: through a long run of
// changes (boxes moved, elements leaving and coming back, boxes lost and found, the tree
// rebuilt when it is worth it) every query answers what testing each box in turn gives.

#include "views/ViewPickIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// Boxes the tree's frames cannot hold (a corner at infinity or beyond a float's range) and
// boxes far apart in one node: each is found where its own box is, when built with them,
// when a box moves there or back, and after a rebuild.
TEST(ViewPickIndex, BoxesAtInfinityBeyondAFloatOrFarApartAreFoundWhereTheyAre) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Box kinds[] = {
      {{-inf, 5, -1}, {inf, 6, 1}},           // a band across the whole x axis
      {{1e35, 0, -1}, {2e35, 1, 1}},          // beyond a float
      {{2, -1e31, -1}, {3, 1e31, 1}},         // just beyond the frames
      {{-1e29, 7, -1}, {-1e29 + 1, 8, 1}},    // far out, but held
      {{4, 4, -1}, {4, 4, 1}},                // a point (a line's box seen end on)
      {{1e-30, 1e-30, -1}, {2e-30, 2e-30, 1}} // tiny, near the origin
  };
  Expected held;
  std::vector<std::pair<ElementId, Box>> boxed;
  for (int id = 1; id <= 60; ++id) {
    // Ordinary boxes, with every kind among them.
    Box b = id % 10 == 0 ? kinds[(id / 10) % 6] : boxAt(id % 9, id / 9, 0.5);
    boxed.emplace_back(ElementId(id), b);
    held[id] = b;
  }
  ViewPickIndex index(boxed, {});
  const Vec3 probes[] = {{-1e6, 5.5, 10},        {1.5e35, 0.5, 10}, {2.5, 1e20, 10},
                         {-1e29 + 0.5, 7.5, 10}, {4, 4, 10},        {1.5e-30, 1.5e-30, 10},
                         {0.25, 0.25, 10},       {3.25, 2.25, 10},  {1.5e-30, 0, 10}};
  auto check = [&](const char* when) {
    std::vector<ElementId> found;
    for (const Vec3& at : probes)
      for (double tolerance : {0.0, 0.1}) {
        index.queryLine(at, {0, 0, -1}, tolerance, found);
        ASSERT_EQ(found, expectedOnLine(held, at, tolerance))
            << when << " at " << at.x << "," << at.y << " tolerance " << tolerance;
      }
  };
  auto checkAreas = [&](const char* when) {
    const Outline areas[] = {Outline({-inf, -inf, -inf}, {inf, inf, inf}),
                             Outline({1e34, -1, -1}, {inf, 2, 1}), Outline({-inf, 4, 0}, {4, 4, 0}),
                             Outline({1e-30, 1e-30, 0}, {1.5e-30, 1.5e-30, 0}),
                             Outline({2.5, 1e31, 0}, {2.75, inf, 0})};
    std::vector<ElementId> found;
    for (const Outline& area : areas) {
      index.queryBox(area, found);
      std::vector<ElementId> expected;
      for (const auto& [id, b] : held) {
        bool meets = true;
        for (int a = 0; a < 3; ++a)
          meets = meets && b->hi[a] >= area.minAt(a) && b->lo[a] <= area.maxAt(a);
        if (meets) expected.push_back(ElementId(id));
      }
      ASSERT_EQ(found, expected) << when << " area from " << area.minAt(0) << "," << area.minAt(1);
    }
  };
  check("built");
  checkAreas("built");
  // Every kind moves onto an ordinary element and back, and a far box into a full node.
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 6; ++k) {
      const int id = 11 + 7 * k;
      const Box b = round == 0 ? kinds[k] : boxAt(id % 9, id / 9, 0.5);
      index.update(ElementId(id), b);
      held[id] = b;
      check(round == 0 ? "moved out" : "moved back");
    }
  }
  for (int k = 0; k < 6; ++k) {
    index.update(ElementId(11 + 7 * k), kinds[k]);
    held[11 + 7 * k] = kinds[k];
  }
  for (int id = 100; id < 200; ++id) { // enough new elements for a rebuild
    index.update(ElementId(id), boxAt(id % 13, id / 13, 0.25));
    held[id] = boxAt(id % 13, id / 13, 0.25);
  }
  index.compactIfWorthIt();
  check("rebuilt");
  checkAreas("rebuilt");
}

} // namespace
