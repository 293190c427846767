/*
 * Checks how geometry references are read from tag paths, written back to them and made from
 * picks, and covers a few small pieces of regeneration: step lists, a new dependency graph and the
 * debug check on dependency groups. ElementWithGeometry gives a TestElement a table of four known
 * entries, and the path tests depend on it because the meaning of a path's last entry follows from
 * what the tag before it names. The pick tests bypass that table: TestElement answers each pick
 * with a fixed reference or refuses it. The remaining tests build their own objects and need no
 * fixture.
 */
#include "kelgar/GeomTable.h"
#include "model/DependencySets.h"
#include "model/Element.h"
#include "regen/ElemDep.h"
#include "regen/GeomRef.h"
#include "regen/GeomStep.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "vospin/GCurve.h"
#include "vospin/Pick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// What the regeneration types ask of an element, on an element outside any document: its
// id is the invalid one, so tag paths start with -1.

namespace {

class TestElement : public Element {
  DECLARE_SERIAL(TestElement)
public:
  TestElement() = default;
  void move(const double* const, Arr<Atom>*) override {}
  /// A pick names tag 5 of this element, unless the element refuses picks.
  Err convertPickToGeomRef(const Pick&, GeomRef* ref) const override {
    // ref is left as it was, so after a refusal the caller ends up with the empty reference it
    // started from.
    if (m_refusePicks) return ErrFailure;
    *ref = GeomRef(id(), 5, GeomRef::NoPoint);
    return ErrSuccess;
  }
  bool m_refusePicks = false;
};
IMPLEMENT_SERIAL(TestElement, Element)
ADDTable TestElement::describe() { return ADDTable(1); }

// Reports itself as a BRep form step, which is the list the owner test reads back.
class TestStep : public GeomStep {
  DECLARE_SERIAL(TestStep)
public:
  GStepType getGStepType() const override { return GStepBRepForm; }
};
IMPLEMENT_SERIAL(TestStep, GeomStep)
ADDTable TestStep::describe() { return ADDTable(1); }

/// An element whose geometry table holds, by tag: 0 a line, 1 a group, 2 a plain node (a
/// face, say), 3 nothing.
struct ElementWithGeometry : ::testing::Test {
  TestElement element;
  GLine line{Vec3{0, 0, 0}, Vec3{1, 0, 0}};
  GGroup group;
  GNode face;

  ElementWithGeometry() {
    Owner<GeomTable> table(new GeomTable);
    // The order of these calls sets the tags 0 to 3. The null entry still takes tag 3, which gives
    // the paths a tag that exists but has no node.
    table->addGeom(&line, 1);
    table->addGeom(&group, 1);
    table->addGeom(&face, 2);
    table->addGeom(nullptr, 2);
    element.hackSetGeomTable(&table);
  }
};

// Takes the leading tags by value and appends the last one: ref(0, StartPoint, {9, 8}) has the
// tags 9, 8, 0.
GeomRef ref(int tag, GeomRef::Point point, Arr<int> intermediates = {}) {
  intermediates.append(tag);
  return GeomRef(ElementId(), intermediates, point);
}

} // namespace

TEST_F(ElementWithGeometry, TagPathsReadBackByWhatTheTagNames) {
  using P = GeomRef;
  struct Case {
    const char* what;
    Arr<int> path;
    GeomRef expected;
  };
  const Case cases[] = {
      {"the element alone", {-1}, GeomRef(ElementId(), -1, P::NoPoint)},
      {"one tag", {-1, 5}, ref(5, P::NoPoint)},
      {"end point of a curve", {-1, 0, 1}, ref(0, P::EndPoint)},
      {"start point of a nested curve", {-1, 9, 8, 0, 0}, ref(0, P::StartPoint, {9, 8})},
      {"a face has no end points", {-1, 7, 2, 1}, ref(2, P::NoPoint)},
      {"after a group the entry is a tag", {-1, 1, 0}, ref(0, P::NoPoint, {1})},
      {"after no node the entry is a tag", {-1, 3, 1}, ref(1, P::NoPoint, {3})},
      {"a trailing entry other than 0 or 1 is a tag", {-1, 0, 4}, ref(4, P::NoPoint, {0})},
  };
  for (const Case& c : cases) {
    // Starts out with a wrong element, tag and point, so any part the function failed to overwrite
    // would show.
    GeomRef out(ElementId(42), 42, true, P::StartPoint);
    geomRefFromTagPath(&out, c.path, &element);
    EXPECT_TRUE(out.equalTo(c.expected)) << c.what;
    EXPECT_TRUE(geomRefFromTagPath(c.path, &element).equalTo(c.expected)) << c.what;
  }
}

TEST_F(ElementWithGeometry, ReferencesThatPicksCarryRoundTripThroughTagPaths) {
  // Points are used only with tag 0, the line, because a point after any other tag in the table
  // would not read back as one.
  const GeomRef refs[] = {
      GeomRef(ElementId(), -1, GeomRef::NoPoint),
      ref(0, GeomRef::StartPoint),
      ref(0, GeomRef::EndPoint),
      ref(0, GeomRef::EndPoint, {6, 1}),
      ref(2, GeomRef::NoPoint),
      ref(17, GeomRef::NoPoint, {1, 3}),
  };
  for (const GeomRef& r : refs) {
    Arr<int> path;
    tagPathFromGeomRef(r, &path);
    EXPECT_TRUE(geomRefFromTagPath(path, &element).equalTo(r))
        << "tag " << r.getGeomTag() << ", point " << r.getPoint();
  }
}

TEST_F(ElementWithGeometry, APathOfAnotherElementIsABrokenInvariant) {
  // Turns a failed invariant into an exception for the length of this test, so both bad paths can
  // be tried in one run.
  ScopedThrowingCrashHandler crashes;
  GeomRef out;
  // The path names element 7, but this element's id is -1. The empty path after it has no element
  // entry at all.
  EXPECT_THROW(geomRefFromTagPath(&out, Arr<int>{7, 0}, &element), DbgCrashException);
  EXPECT_THROW(geomRefFromTagPath(&out, Arr<int>{}, &element), DbgCrashException);
}

TEST_F(ElementWithGeometry, SegmentReferenceOfAPickIsNeverNull) {
  // The pick's path names the line's end point, yet the result is tag 5: the reference comes from
  // the element's own conversion, not from reading the path.
  std::unique_ptr<SegInPlaneRef> seg(createSegInPlaneRef(&element, Pick(Arr<int>{-1, 0, 1})));
  ASSERT_NE(seg, nullptr);
  EXPECT_TRUE(seg->getGeomRef().equalTo(ref(5, GeomRef::NoPoint)));
  EXPECT_FALSE(seg->getArcSideFlip());

  std::unique_ptr<ArcRef> arc(createArcRef(&element, Pick(Arr<int>{-1, 0, 1})));
  EXPECT_TRUE(arc->getGeomRef().equalTo(ref(5, GeomRef::NoPoint)));

  element.m_refusePicks = true;
  std::unique_ptr<ArcRef> emptyArc(createArcRef(&element, Pick(Arr<int>{-1, 0, 1})));
  EXPECT_TRUE(emptyArc->getGeomRef().equalTo(GeomRef()));
  std::unique_ptr<SegInPlaneRef> empty(createSegInPlaneRef(&element, Pick(Arr<int>{-1, 0, 1})));
  ASSERT_NE(empty, nullptr) << "a pick the element cannot convert gives the empty reference";
  EXPECT_TRUE(empty->getGeomRef().equalTo(GeomRef()));
}

TEST(GeomStepList, TheOwningElementReachesEveryStep) {
  TestElement element;
  GeomStepList list;
  // One step joins before the owner is known and one after, so setElemPtr has to reach the steps
  // already listed and addGStep has to pass the owner on to new ones.
  list.addGStep(new TestStep);
  list.setElemPtr(&element);
  list.addGStep(new TestStep);
  EXPECT_EQ(list.getElemPtr(), &element);
  for (const GeomStep* step : list.getGList(GStepBRepForm)) EXPECT_EQ(step->getElemPtr(), &element);
}

TEST(ElemDep, ANewGraphHasNoDependentsAndNoClassWatchers) {
  std::unique_ptr<ElemDep> graph(createElemDep());
  EXPECT_TRUE(graph->getChildren(ElementId(3)).isEmpty());
  EXPECT_TRUE(graph->getChildren(ElementId()).isEmpty());
  // Holds an entry beforehand to show that the call neither clears the list nor adds to it when
  // nobody watches a class.
  Arr<ElementId> watchers{ElementId(8)};
  graph->addWildcardChildren(ControlledConstDocAccess(), ElementId(3), &watchers);
  EXPECT_EQ(watchers, (Arr<ElementId>{ElementId(8)}));
}

TEST(ElemDep, DependencyGroupsMustBeReportedAsReferencedInDebugModeOnly) {
  TestElement element;
  DependencySets sets;
  // The two groups hold the members {4} and {5, 6}; each case below reports some of these as
  // referenced.
  sets.m_groups.append(DependencyGroup{1, {}});
  sets.m_groups[0].m_memberWeights.set(ElementId(4), 1);
  sets.m_groups.append(DependencyGroup{2, {}});
  sets.m_groups[1].m_memberWeights.set(ElementId(5), 1);
  sets.m_groups[1].m_memberWeights.set(ElementId(6), 1);
  qel::Set<ElementId> parents;
  const std::string expected =
      "TestElement with id -1 does not report all elements in dependency sets as partial parents.  "
      "Assign this bug to someone responsible for TestElement";

  struct Case {
    const char* what;
    bool debugMode;
    qel::Set<ElementId> referenced;
    size_t warnings;
  };
  // With only 5 reported, 4 and 6 are missing from different groups, and still a single warning is
  // due for the element.
  const Case cases[] = {
      {"members missing, mode off", false, {}, 0},
      {"all members reported", true, {ElementId(4), ElementId(5), ElementId(6)}, 0},
      {"several missing give one warning", true, {ElementId(5)}, 1},
      {"one missing", true, {ElementId(4), ElementId(5)}, 1},
  };
  for (const Case& c : cases) {
    // Lasts for one pass of the loop, so no case inherits the mode of the one before.
    DebugModeTable::ScopedMode mode(21, c.debugMode);
    ScopedWarnCapture warnings;
    checkDependencyConsistency(&element, c.referenced, sets, parents);
    // Has to stop the test on a mismatch, since the first report is read right after.
    ASSERT_EQ(warnings.reports().size(), c.warnings) << c.what;
    if (c.warnings) {
      EXPECT_NE(warnings.reports()[0].find(expected), std::string::npos) << warnings.reports()[0];
    }
  }
}
