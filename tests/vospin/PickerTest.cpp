/*
 * Tests picking by ray and by area, the bounding box that goes with the graphics, the reuse of
 * pick objects and the hiding of categories. A ray pick goes down through nested groups and
 * reports the tags on its path, whereas an area pick reports the graphics as a whole. Groups may
 * put their nodes in a moved frame, in which case hits are found in that frame and handed back in
 * the frame of the graphics. Results are appended to the caller's array, so some counts below
 * build on earlier ones.
 */
#include "vospin/Picker.h"
#include "tarnel/AArchive.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/Pick.h"
#include "vospin/ViewDisplayMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {
Owner<GRep> makeRep() {
  Owner<GRep> rep(new GRep);
  rep->setElementId(ElementId(7));
  rep->setObjectType(GElement::kModelObjectType);
  auto* group = new GGroup;
  group->setTag(4);
  auto* line = new GLine({0, 0, 0}, {10, 0, 0});
  line->setTag(2);
  group->addNode(Owner<GNode>(line));
  // The grip lies 5 away from the line, far beyond the 0.1 tolerance used near them, so a pick
  // hits one or the other.
  auto* grip = new GBitmap(143, {5, 5, 0});
  grip->setTag(9);
  grip->setControlCommand(33297, false);
  group->addNode(Owner<GNode>(grip));
  rep->addNode(Owner<GNode>(group));
  // The box is set after the nodes are in place, as it has to cover both the line and the grip:
  // (0, 0, 0) to (10, 5, 0).
  rep->setBBox(BBoxComputer());
  return rep;
}
} // namespace

TEST(GRepBBox, CoversEveryNodeAndIsStored) {
  Owner<GRep> rep = makeRep();
  ASSERT_TRUE(rep->hasBBox());
  EXPECT_EQ(rep->getBBox().getMin(), (Vec3{0, 0, 0}));
  EXPECT_EQ(rep->getBBox().getMax(), (Vec3{10, 5, 0}));
  Owner<GRep> back = AArchive::loadAs<GRep>(AArchive::store(*rep));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getBBox(), rep->getBBox());
  EXPECT_EQ(back->getElementId(), ElementId(7));
  auto* grip = dynamic_cast<GBitmap*>(static_cast<GGroup*>(back->getNode(0))->getNode(1));
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->getControlCommand(), 33297);
}

TEST(GRepPick, PointPicksNameTheTagPathAndAreaPicksTheWholeGraphics) {
  Owner<GRep> rep = makeRep();
  struct Case {
    Vec3 at;
    double tol;
    int hits;
    int lastTag;
    bool control;
  } cases[] = {
      {{3, 0.05, 10}, 0.1, 1, 2, false}, // near the line
      {{3, 0.5, 10}, 0.1, 0, -1, false}, // too far
      {{5, 5, 10}, 0.1, 1, 9, true},     // the grip
      {{50, 50, 10}, 1.0, 0, -1, false}, // outside the box altogether
  };
  for (const Case& c : cases) {
    // The ray starts at z = 10 and points further up, away from the graphics at z = 0. Hits behind
    // the start count as well, with a negative parameter: 10 + (-10) * 1 = 0.
    Picker picker(c.at, {0, 0, 1}, c.tol);
    Arr<GPick> hits;
    rep->pick(picker, true, false, hits);
    ASSERT_EQ(hits.size(), c.hits) << c.at.x << "," << c.at.y;
    if (c.hits) {
      EXPECT_EQ(hits[0].m_elementId, ElementId(7));
      // The path runs from the outside in: the group's tag 4, then the tag of the node that was
      // hit.
      EXPECT_EQ(hits[0].m_tags.size(), 2);
      EXPECT_EQ(hits[0].m_tags[0], 4);
      EXPECT_EQ(hits[0].m_tags[1], c.lastTag);
      EXPECT_EQ(hits[0].m_onControl, c.control);
      EXPECT_DOUBLE_EQ(hits[0].m_param, -10.0);
    }
  }
  Arr<GPick> hits;
  Picker inside(Outline({-1, -1, -1}, {11, 6, 1}), {0, 0, 1}, false);
  rep->pick(inside, true, false, hits);
  // Line and grip both lie inside the area, but an area pick gives one hit for the graphics.
  EXPECT_EQ(hits.size(), 1);
  // The area ends at x = 4 and the line runs on to x = 10. Without crossing, the graphics must lie
  // inside completely, so the count stays at the 1 left from before.
  Picker partly(Outline({-1, -1, -1}, {4, 6, 1}), {0, 0, 1}, false);
  rep->pick(partly, true, false, hits);
  EXPECT_EQ(hits.size(), 1);
  // With crossing, touching the area is enough, and a second hit joins the first in the same
  // array.
  Picker crossing(Outline({-1, -1, -1}, {4, 6, 1}), {0, 0, 1}, true);
  rep->pick(crossing, true, false, hits);
  EXPECT_EQ(hits.size(), 2);
}

namespace {
// A group whose sub-nodes lie in a frame moved by (100, 0, 0), with a shape of its own (the
// point (100, 5)) and a switch that leaves it out of picking.
class MovedGroup : public GGroup {
public:
  // The frame is filled in either way, and the return value decides whether the group takes part
  // in picking.
  bool getPickFrame(Trf* frame) const override {
    *frame = Trf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {100, 0, 0});
    return m_pickable;
  }
  // Origin and result are both in the group's own frame. A pick at (100, 5) arrives here as (0,
  // 5), and the point returned as (0, 5, 0) reaches the caller with x = 100. The ray's direction
  // is ignored, which suits the vertical rays used here.
  bool hitByRay(const Vec3& origin, const Vec3&, double tolerance, double* param,
                Vec3* point) const override {
    if (std::abs(origin.x) > tolerance || std::abs(origin.y - 5) > tolerance) return false;
    *param = 0;
    *point = {0, 5, 0};
    return true;
  }
  bool m_pickable = true;
};
} // namespace

TEST(GRepPick, AGroupPicksItsNodesInItsOwnFrameAndItsOwnShapeWhenTheyMiss) {
  GRep rep;
  rep.setElementId(ElementId(7));
  auto* group = new MovedGroup;
  group->setTag(5);
  group->addNode(Owner<GNode>(new GLine({0, 0, 0}, {10, 0, 0})));
  rep.addNode(Owner<GNode>(group));
  // With the frame moved by 100, x = 105 becomes 5 and hits the line, while x = 5 becomes -95 and
  // misses. At (100, 5) the line is 5 away, so the group's own shape answers. The last case
  // repeats the first with picking switched off.
  struct Case {
    Vec3 at;
    bool pickable;
    int hits;
    double x; // of the hit point, back in the graphics' frame
  } cases[] = {{{105, 0, 10}, true, 1, 105},
               {{5, 0, 10}, true, 0, 0},
               {{100, 5, 10}, true, 1, 100},
               {{105, 0, 10}, false, 0, 0}};
  for (const Case& c : cases) {
    group->m_pickable = c.pickable;
    Picker picker(c.at, {0, 0, 1}, 0.1);
    Arr<GPick> hits;
    rep.pick(picker, true, false, hits);
    ASSERT_EQ(hits.size(), c.hits) << c.at.x << "," << c.at.y;
    if (c.hits) {
      // The line was given no tag, so the path holds the group's 5 alone, whether the line or the
      // group's shape was hit.
      EXPECT_EQ(hits[0].m_tags, Arr<int>{5});
      EXPECT_NEAR(hits[0].m_point.x, c.x, 1e-12);
    }
  }
}

TEST(GRepPick, ANestedGroupsFrameFollowsItsOuterGroupsAndAPlainNodeItsGraphics) {
  // Two moved groups one inside the other shift their line by 200; a line beside them
  // stays in the graphics' own frame.
  GRep rep;
  rep.setElementId(ElementId(7));
  auto* outer = new MovedGroup;
  auto* inner = new MovedGroup;
  inner->addNode(Owner<GNode>(new GLine({0, 0, 0}, {10, 0, 0})));
  outer->addNode(Owner<GNode>(inner));
  rep.addNode(Owner<GNode>(outer));
  rep.addNode(Owner<GNode>(new GLine({0, 20, 0}, {10, 20, 0})));
  // A pick at x = 205 becomes 105 in the outer frame and 5 in the inner one, on the line. At x =
  // 105 it becomes 5 and then -95, a miss. The plain line at y = 20 is hit without any shift.
  struct Case {
    Vec3 at;
    int hits;
    double x;
  } cases[] = {{{205, 0, 10}, 1, 205}, {{105, 0, 10}, 0, 0}, {{5, 20, 10}, 1, 5}};
  for (const Case& c : cases) {
    Picker picker(c.at, {0, 0, 1}, 0.1);
    Arr<GPick> hits;
    rep.pick(picker, true, false, hits);
    ASSERT_EQ(hits.size(), c.hits) << c.at.x << "," << c.at.y;
    if (c.hits) {
      EXPECT_NEAR(hits[0].m_point.x, c.x, 1e-12);
    }
  }
}

TEST(PickMemory, PicksFreedAndMadeAgainHoldOnlyTheirOwnValuesInAnyThread) {
  // Picks freed here are made again at once, also past the number a thread keeps, and
  // picks made in one thread may be freed in another.
  for (int round = 0; round < 3; ++round) {
    // The array goes out of scope at the end of a round, which frees its 300 picks before the next
    // round makes new ones.
    OwnerArr<Pick> picks;
    // Odd picks are made from an element id and even ones from a tag path, whose first number
    // serves as the element id. The round number in the path would expose values left over from an
    // earlier round.
    for (int i = 0; i < 300; ++i)
      picks.append(Owner<Pick>(i % 2 ? new Pick(ElementId(i)) : new Pick(Arr<int>{i, round, 1})));
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(picks[i]->getElementId(), ElementId(i));
      EXPECT_EQ(picks[i]->getTagPath(), i % 2 ? Arr<int>() : (Arr<int>{i, round, 1}));
    }
  }
  OwnerArr<Pick> made;
  std::thread maker([&] {
    for (int i = 0; i < 100; ++i) made.append(Owner<Pick>(new Pick(ElementId(i))));
  });
  // Joining before the second thread starts keeps the two from using the array at the same time.
  maker.join();
  std::thread freer([&] { made.clear(); });
  freer.join();
  EXPECT_EQ(made.size(), 0);
  Owner<Pick> again(new Pick(ElementId(3)));
  EXPECT_TRUE(again->isWholeElement());
}

TEST(ExcludedCategories, HideOnlyListedValidCategories) {
  IckyExcludedCategoriesSetPtrWrapper w;
  w.getSetForWrite().insert(ElementId(-2000500));
  EXPECT_TRUE(w.isExcluded(nullptr, ElementId(-2000500)));
  EXPECT_FALSE(w.isExcluded(nullptr, ElementId(-2000520)));
  // An invalid id does not count as excluded, even though the set is not empty.
  EXPECT_FALSE(w.isExcluded(nullptr, ElementId()));
}
