/*
 * Builds a small tree of graphics and checks that it survives storing, loading and copying, then
 * tests curves, view filters, display entries and pen numbers by themselves. One builder makes the
 * tree and one checker knows its expected tags and values, so a change to the former needs a
 * matching change in the latter. Damaged input is covered too: cut streams and stored pens out of
 * range must end in an archive exception.
 */
#include "tarnel/AArchive.h"
#include "tarnel/Persistence.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GCurve.h"
#include "vospin/GFilter.h"
#include "vospin/GRep.h"
#include "vospin/GStyle.h"
#include "vospin/PenWidthTable.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Ownership passes to the group, and the returned pointer stays usable for as long as the group
// keeps the node. This lets a caller nest further nodes in what it has just added.
template <class T> T* add(GGroup& group, T* node, int tag) {
  node->setTag(tag);
  group.addNode(Owner<GNode>(node));
  return node;
}

/// Model graphics: a line, a nested group with an arc and a filtered line, and geometry.
Owner<GRep> makeGRep() {
  Owner<GRep> rep(new GRep);
  rep->setObjectType(GElement::kModelObjectType);
  rep->setTag(1);
  rep->setStyleId(ElementId(-2000536));
  rep->setFlags(0x800, 0);
  add(*rep, new GLine({0, 0, 0}, {3, 4, 0}), 2);
  GGroup* inner = add(*rep, new GGroup, 3);
  // A quarter circle of radius 2 around (1, 1, 0). At its end parameter the second axis carries
  // the whole radius, which gives (1, 1 + 2, 0) = (1, 3, 0), the point the checker asks for.
  add(*inner, new GArc({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 0.0, std::numbers::pi / 2), 4);
  GFilter* filter = add(*inner, new GFilter, 5);
  filter->setViewTypes({1, 2});
  filter->setDirection({0, 0, 2});
  add(*filter, new GLine({0, 0, 1}, {0, 0, -1}), 6);
  auto* geometry = new GGroup;
  add(*geometry, new GLine({1, 2, 3}, {4, 5, 6}), 7);
  // The geometry is held apart from the child nodes, so the root still counts two nodes: the line
  // and the inner group.
  rep->setGeometry(Owner<GNode>(geometry));
  return rep;
}

void expectSameTree(const GRep& back) {
  EXPECT_EQ(back.getObjectType(), 3);
  EXPECT_EQ(back.getTag(), 1);
  EXPECT_EQ(back.getStyleId(), ElementId(-2000536)) << "the root's style";
  EXPECT_EQ(back.getFlags(), 0x800u);
  ASSERT_EQ(back.getNodeCount(), 2);
  auto* line = dynamic_cast<GLine*>(back.getNode(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->getEnd(), (Vec3{3, 4, 0}));
  auto* inner = dynamic_cast<GGroup*>(back.findTaggedNode(3));
  ASSERT_NE(inner, nullptr);
  // The search starts at the inner group, which holds the arc and the filter directly.
  auto* arc = dynamic_cast<GArc*>(inner->findTaggedNode(4));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->getRadius(), 2.0);
  // Compared with a tolerance because the cosine of the floating-point value for pi / 2 is not
  // exactly zero.
  EXPECT_TRUE(almostEqual(arc->evaluate(std::numbers::pi / 2), Vec3{1, 3, 0}));
  auto* filter = dynamic_cast<GFilter*>(inner->findTaggedNode(5));
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->getViewTypes(), (Arr<int32_t>{1, 2}));
  EXPECT_TRUE(filter->hasDirection());
  ASSERT_EQ(filter->getNodeCount(), 1);
  EXPECT_EQ(filter->getNode(0)->getTag(), 6);
  auto* geometry = dynamic_cast<GGroup*>(back.getGeometry());
  ASSERT_NE(geometry, nullptr);
  ASSERT_EQ(geometry->getNodeCount(), 1);
  EXPECT_EQ(static_cast<GLine*>(geometry->getNode(0))->getStart(), (Vec3{1, 2, 3}));
}

} // namespace

TEST(GRep, RoundTripsNestedNodesOfEveryKind) {
  Owner<GRep> rep = makeGRep();
  Owner<GRep> back = AArchive::loadAs<GRep>(AArchive::store(*rep));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetRuntimeClass(), &GRep::classInfo());
  expectSameTree(*back);

  // Copies are deep: changing the copy leaves the original alone.
  Owner<GRep> copy = copyObjectAs(*rep);
  ASSERT_TRUE(copy);
  expectSameTree(*copy);
  // Node 1 is the inner group with its arc and filter. Removing one from the copy must leave both
  // in the original, which fails if the two trees share the group.
  static_cast<GGroup*>(copy->getNode(1))->removeNode(0);
  EXPECT_EQ(static_cast<GGroup*>(rep->getNode(1))->getNodeCount(), 2);
}

TEST(GRep, ASymbolReadsBackAsASymbol) {
  GSymbol symbol;
  symbol.addNode(Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})));
  Owner<GRep> back = AArchive::loadAs<GRep>(AArchive::store(symbol));
  // Although loaded through the base type, the object must have the class that was stored.
  ASSERT_NE(dynamic_cast<GSymbol*>(back.get()), nullptr);
  EXPECT_EQ(back->getNodeCount(), 1);
  EXPECT_EQ(back->getGeometry(), nullptr);
}

TEST(GRep, ATruncatedStreamIsRefused) {
  std::string bytes = AArchive::store(*makeGRep());
  // Starts with the empty stream and goes up in steps of three bytes. The bound keeps the complete
  // stream out, as that one would load.
  for (size_t n = 0; n < bytes.size(); n += 3)
    EXPECT_THROW(AArchive::loadAs<GRep>(bytes.substr(0, n)), Archive::Exception) << n;
}

TEST(GCurve, EvaluatesBetweenItsEndParameters) {
  GLine line({1, 0, 0}, {1, 4, 2});
  // Neither start value is a valid answer for the line, so an output that is left unwritten makes
  // the checks fail.
  double s = -1, e = -1;
  line.getEndParams(&s, &e);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(e, 1.0);
  EXPECT_EQ(line.evaluate(s), (Vec3{1, 0, 0}));
  EXPECT_EQ(line.evaluate(0.5), (Vec3{1, 2, 1}));
  EXPECT_EQ(line.evaluate(e), (Vec3{1, 4, 2}));

  // A half circle of radius 2 around (0, 0, 5) in a vertical plane.
  GArc arc({0, 0, 5}, {0, 1, 0}, {0, 0, 1}, 2.0, 0.0, std::numbers::pi);
  arc.getEndParams(&s, &e);
  EXPECT_TRUE(almostEqual(arc.evaluate(s), Vec3{0, 2, 5}));
  // A quarter turn puts the whole radius on the second axis: (0, 0, 5) + 2 * (0, 0, 1) = (0, 0,
  // 7).
  EXPECT_TRUE(almostEqual(arc.evaluate(std::numbers::pi / 2), Vec3{0, 0, 7}));
  EXPECT_TRUE(almostEqual(arc.evaluate(e), Vec3{0, -2, 5}));
  // The normal is the cross product of the axes in their given order: (0, 1, 0) x (0, 0, 1) = (1,
  // 0, 0). Swapping the axes would turn it round.
  EXPECT_TRUE(almostEqual(arc.getNormal(), Vec3{1, 0, 0}));
}

TEST(GFilter, AcceptsViewsByTypeAndDirection) {
  GFilter any;
  Vec3 up{0, 0, 1}, down{0, 0, -1}, tilted{0, 1e-3, 1};
  EXPECT_TRUE(any.isGoodView(4, &up));
  EXPECT_TRUE(any.isGoodView(4, nullptr));

  GFilter plan;
  plan.setViewTypes({1, 2});
  // The length does not matter: a direction of length 3 still accepts the unit vector pointing the
  // same way.
  plan.setDirection({0, 0, 3});
  struct Case {
    int type;
    const Vec3* direction;
    bool good;
  } cases[] = {
      {1, &up, true},      {2, &up, true},     {4, &up, false}, {1, &down, false},
      {1, &tilted, false}, {1, nullptr, true}, // no direction known: the type decides
  };
  for (const Case& c : cases) EXPECT_EQ(plan.isGoodView(c.type, c.direction), c.good) << c.type;
  // A zero direction is not the same as an unknown one: it is refused, while null leaves the
  // decision to the view type.
  Vec3 zero{};
  EXPECT_FALSE(plan.isGoodView(1, &zero));

  plan.setDirection(zero); // no direction: the condition goes
  EXPECT_FALSE(plan.hasDirection());
  EXPECT_TRUE(plan.isGoodView(1, &down));
}

TEST(DisplayInfo, OwnsTheGraphicsItHandsToViews) {
  Arr<DisplayInfo> infos;
  infos.append(DisplayInfo(makeGRep(), ElementId(12)));
  infos.append(DisplayInfo(Owner<GRep>(), ElementId(13)));
  ASSERT_NE(infos[0].getGRep(), nullptr);
  EXPECT_EQ(infos[0].getElementId(), ElementId(12));
  EXPECT_EQ(infos[1].getGRep(), nullptr);
  // Taking the graphics moves them out, so the entry gives null afterwards and the caller owns
  // them.
  Owner<GRep> taken = infos[0].takeGRep();
  EXPECT_EQ(infos[0].getGRep(), nullptr);
  EXPECT_EQ(taken->getNodeCount(), 2);
}

// A stored pen number outside 0 to 16 (0: the category's own) is refused when it is read.
TEST(StoredPenNumbers, OnlyThePensOfTheTableRead) {
  // The values sit on both sides of each limit: 0 and 16 are accepted, -1 and 17 are refused.
  // Making and storing a style with a bad pen succeeds, since the check happens on loading.
  for (int32_t pen : {-1, 0, 1, 16, 17, 1000}) {
    GStyle style(pen, ColorId(), LineStyleId(), MaterialId());
    const std::string bytes = AArchive::store(style);
    const bool valid = pen >= 0 && pen <= PenWidthTable::kPenCount;
    if (valid)
      EXPECT_NO_THROW(AArchive::load(bytes)) << pen;
    else
      EXPECT_THROW(AArchive::load(bytes), Archive::Exception) << pen;
  }
}
