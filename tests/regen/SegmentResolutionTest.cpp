/*
 * Checks how lines, arcs, edges and faces become a segment or an arc in a given plane, first from
 * bare nodes and then through references that name an element and a tag. The fixture's put() fills
 * the base graphics which those references search. The small element and step classes answer from
 * static fields, so a test can change an answer without rebuilding the object. The installed
 * journal, the view graphics lookup and debug mode 25 outlive a test body, so destructors put them
 * back.
 */
#include "RegenTestSupport.h"

#include "kelgar/Edge.h"
#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "kelgar/Plane.h"
#include "model/ControlledDocAccess.h"
#include "model/JournalGates.h"
#include "regen/GeomRef.h"
#include "regen/GeomResolution.h"
#include "regen/GeomStep.h"
#include "tarnel/ADDTable.h"
#include "tarnel/DebugModeTable.h"
#include "vospin/GCurve.h"
#include "vospin/GEdge.h"
#include "vospin/GInstance.h"
#include "vospin/GRep.h"
#include "vospin/Pick.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

/// An element that prefers moves in its own plane, whose normal a test sets.
class NormalElem : public RegenElem {
  DECLARE_SERIAL(NormalElem)
public:
  NormalElem() = default;
  explicit NormalElem(const ControlledDocAccess& access) : RegenElem(access) {}
  // Reports success with a normal whatever the pick is. With the default normal (0, 0, 1), a move
  // along x lies in the element's plane and a move along z leaves it, which the test of moved
  // edges relies on.
  Err getPreferredMoveNormVector(const Pick*, double* const normal, bool* has) override {
    for (int i = 0; i < 3; ++i) normal[i] = s_normal[i];
    *has = true;
    return ErrSuccess;
  }
  static inline double s_normal[3] = {0, 0, 1};
};
IMPLEMENT_SERIAL(NormalElem, RegenElem)
ADDTable NormalElem::describe() { return ADDTable(1); }

/// An instance-like element: it places the symbol a test names.
class PlacingElem : public RegenElem {
  DECLARE_SERIAL(PlacingElem)
public:
  PlacingElem() = default;
  explicit PlacingElem(const ControlledDocAccess& access) : RegenElem(access) {}
  // Reads the static at the time of the call, so one reference can be resolved first with a symbol
  // and then without one.
  ElementId getSymbolId() const override { return s_symbol; }
  static inline ElementId s_symbol;
};
IMPLEMENT_SERIAL(PlacingElem, RegenElem)
ADDTable PlacingElem::describe() { return ADDTable(1); }

/// A geometry step whose parent atoms a test sets.
class ParentsStep : public GeomStep {
  DECLARE_SERIAL(ParentsStep)
public:
  GStepType getGStepType() const override { return GStepBRepForm; }
  // Appends to what the caller's array already holds, and gives the same parents for whichever
  // element id is passed.
  void getParents(Arr<Atom>* atoms, ElementId) const override {
    for (const Atom& a : s_parents) atoms->append(a);
  }
  static inline Arr<Atom> s_parents;
};
IMPLEMENT_SERIAL(ParentsStep, GeomStep)
ADDTable ParentsStep::describe() { return ADDTable(1); }

/// Journals recorded before a version a test names.
class OldJournal : public JournalGates {
public:
  explicit OldJournal(const char* before) : m_before(before) {}
  bool isNowPlaying() const override { return true; }
  // Equality counts as older: a journal made with "1.025" answers true when asked about "1.025"
  // itself, so a test can name the exact version at which a behaviour changes.
  bool isFilePlayingOlderThan(const AString& version) const override {
    return AString(m_before).compare(version) <= 0;
  }
  void pushMute(bool) override {}
  void popMute() override {}

private:
  // Holds the pointer and not the text, so the string must outlive the journal. The string
  // literals used here do.
  const char* m_before;
};

/// Installs an old journal for its lifetime.
struct ScopedOldJournal {
  // Installs the address of its own member, so the object must stay where it was built while the
  // journal is in force. The destructor installs null and not an earlier journal, so these scopes
  // are not meant to be nested.
  explicit ScopedOldJournal(const char* before) : journal(before) {
    JournalGates::install(&journal);
  }
  ~ScopedOldJournal() { JournalGates::install(nullptr); }
  OldJournal journal;
};

// The axes x and y give the plane the normal +z. Projecting onto it replaces a point's z with the
// given height.
Plane horizontal(double z = 0.0) {
  Plane p;
  p.setFrame({0, 0, z}, {1, 0, 0}, {0, 1, 0});
  return p;
}

void expectNear(const Vec3& a, const Vec3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

/// A flat face on the plane through the corners, bounded by one edge per side.
struct BoundedFace {
  // Needs at least three corners, with a right angle at the second one, because the plane's two
  // axes are taken from the first two sides.
  explicit BoundedFace(const std::vector<Vec3>& corners) {
    Owner<Plane> plane(new Plane);
    plane->setFrame(corners[0], vecSub(corners[1], corners[0]), vecSub(corners[2], corners[1]));
    face.reset(new Face(Owner<Surface>(std::move(plane))));
    for (size_t i = 0; i < corners.size(); ++i) {
      // The modulo joins the last corner back to the first, so four corners give four edges and a
      // closed boundary.
      edges.append(
          Owner<GEdge>(new Edge(Arr<GPoint>{corners[i], corners[(i + 1) % corners.size()]})));
      // The edge learns its face, with nothing on its other side, and the next line tells the face
      // about the edge. Both directions of the link are set by hand.
      edges.last()->setFaces(face.get(), nullptr);
      face->linkEdge(edges.last());
    }
  }
  Owner<Face> face;
  // Declared after the face, so the edges are destroyed before the face they point to.
  OwnerArr<GEdge> edges;
};

/// Elements whose base graphics a test fills with tagged nodes.
class ResolutionTest : public RegenDocTest {
protected:
  // A failed ASSERT leaves the test body early and would skip any reset written there. Doing it
  // here keeps one test's lookup or debug mode from leaking into the next.
  ~ResolutionTest() override {
    setViewGraphicsLookup(nullptr);
    DebugModeTable::setMode(25, false);
  }
  /// Gives the element base graphics holding the node, under `tag`.
  GNode* put(Element* e, Owner<GNode> node, int tag) {
    node->setTag(tag);
    // The pointer is taken before the move below, after which the owner no longer holds the node.
    GNode* raw = node.get();
    begin();
    // The first put() on an element creates its graphics and later ones add to them. Nodes
    // therefore keep the order of the calls, which matters where two nodes share a tag.
    GRep* grep = e->getGRep();
    if (!grep) {
      grep = new GRep;
      m_doc->addGRep(e->id(), grep);
    }
    grep->addNode(std::move(node));
    end();
    return raw;
  }
};

} // namespace

TEST(SegmentFromGeomNode, CurvesAndEndPointsSeenInAPlane) {
  const Plane plane = horizontal();
  // Stands along the plane's normal, so both ends fall on (2, 3, 0). The projected length is zero
  // and gives no direction, which is why the line's own one is expected.
  GLine upright({2, 3, 5}, {2, 3, 9});
  GLine inPlane({0, 0, 0}, {4, 0, 0});
  // Half a unit circle from angle 0, so it starts at (1, 0, 0) and heads along +y there.
  GArc arc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0.0, kPi);
  struct Case {
    const char* name;
    const GNode* node;
    // Asking for an end point gives a segment of no length whose direction is the curve's, turned
    // a quarter about the plane's normal. At the end of the line, +x becomes +y. At the start of
    // the arc, +y becomes -x.
    GeomRef::Point point;
    Err err;
    Vec3 start, end, direction;
  };
  const Case cases[] = {
      {"a line seen end-on keeps its own direction",
       &upright,
       GeomRef::NoPoint,
       ErrSuccess,
       {2, 3, 0},
       {2, 3, 0},
       {0, 0, 1}},
      {"a line in the plane",
       &inPlane,
       GeomRef::NoPoint,
       ErrSuccess,
       {0, 0, 0},
       {4, 0, 0},
       {1, 0, 0}},
      {"the end of a line runs across it",
       &inPlane,
       GeomRef::EndPoint,
       ErrSuccess,
       {4, 0, 0},
       {4, 0, 0},
       {0, 1, 0}},
      {"the start of an arc",
       &arc,
       GeomRef::StartPoint,
       ErrSuccess,
       {1, 0, 0},
       {1, 0, 0},
       {-1, 0, 0}},
      {"a whole arc is no segment", &arc, GeomRef::NoPoint, ErrNotSupported, {}, {}, {}},
      {"nothing", nullptr, GeomRef::NoPoint, ErrFailure, {}, {}, {}},
  };
  for (const Case& c : cases) {
    GLine out;
    ASSERT_EQ(segmentFromGeomNode(c.node, c.point, plane, &out), c.err) << c.name;
    // A refused case states no expected geometry, so nothing is read from the output.
    if (c.err != ErrSuccess) continue;
    expectNear(out.getStart(), c.start, c.name);
    expectNear(out.getEnd(), c.end, c.name);
    expectNear(out.getDirection(), c.direction, c.name);
  }
  // A node of the base class has no curve or face to work from. It fails outright, while a whole
  // arc is reported as not supported.
  GNode plain;
  GLine out;
  EXPECT_EQ(segmentFromGeomNode(&plain, GeomRef::NoPoint, plane, &out), ErrFailure);
}

TEST(SegmentFromGeomNode, AFaceStandingOnThePlaneGivesItsTraceBetweenItsExtremePoints) {
  const Plane plane = horizontal(1.0);
  // Stands at y = 2 with x from 0 to 5 and z from 0 to 3. The plane at z = 1 cuts it from (0, 2,
  // 1) to (5, 2, 1), a trace 5 long.
  BoundedFace wall({{0, 2, 0}, {5, 2, 0}, {5, 2, 3}, {0, 2, 3}});
  GLine out;
  ASSERT_EQ(segmentFromGeomNode(wall.face.get(), GeomRef::NoPoint, plane, &out), ErrSuccess);
  EXPECT_NEAR(out.length(), 5.0, 1e-9);
  EXPECT_NEAR(out.getStart().y, 2.0, 1e-9);
  EXPECT_NEAR(out.getStart().z, 1.0, 1e-9);
  // Takes the smaller x, because the test leaves open which way the trace runs.
  EXPECT_NEAR(std::min(out.getStart().x, out.getEnd().x), 0.0, 1e-9);

  // Lies at z = 0, parallel to the plane at z = 1, so the two do not meet.
  BoundedFace floor({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  EXPECT_EQ(segmentFromGeomNode(floor.face.get(), GeomRef::NoPoint, plane, &out), ErrFailure)
      << "a face lying the plane's way has no trace";

  // Without edges the envelope's corners bound the trace; without either, parameters 0 to 1.
  Owner<Plane> surface(new Plane);
  surface->setFrame({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  // The numbers are the low corner (-2, 0) and the high corner (2, 4) in the surface's own
  // parameters. At z = 1 the trace runs along the first parameter, from -2 to 2, hence the length
  // 4.
  surface->setEnvelope(-2, 0, 2, 4);
  Face bare(std::move(surface));
  ASSERT_EQ(segmentFromGeomNode(&bare, GeomRef::NoPoint, plane, &out), ErrSuccess);
  EXPECT_NEAR(out.length(), 4.0, 1e-9);
  Owner<Plane> open(new Plane);
  open->setFrame({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  Face unbounded(std::move(open));
  ASSERT_EQ(segmentFromGeomNode(&unbounded, GeomRef::NoPoint, plane, &out), ErrSuccess);
  EXPECT_NEAR(out.length(), 1.0, 1e-9);

  // The plane cuts this cylinder in a circle, which is no segment. The answer is therefore "not
  // supported" and not the failure given for a parallel face.
  Face curved(Owner<Surface>(new CylSurf({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0)));
  EXPECT_EQ(segmentFromGeomNode(&curved, GeomRef::NoPoint, plane, &out), ErrNotSupported);
}

TEST(SegmentFromGeomNode, EdgesAreCurvesUnlessAnOlderJournalPlays) {
  const Plane plane = horizontal();
  // The points are unevenly spaced and the ends differ, so taking the middle point or the wrong
  // end would show in the result.
  Edge edge(Arr<GPoint>{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{3, 0, 0}});
  GLine out;
  ASSERT_EQ(segmentFromGeomNode(&edge, GeomRef::StartPoint, plane, &out), ErrSuccess);
  expectNear(out.getStart(), {0, 0, 0}, "start of the edge");
  edge.setFlags(GEdge::kReversedFlag);
  ASSERT_EQ(segmentFromGeomNode(&edge, GeomRef::StartPoint, plane, &out), ErrSuccess);
  expectNear(out.getStart(), {3, 0, 0}, "a reversed edge starts at its last point");
  // Comes last because the journal stays installed until the end of the scope and would change the
  // answers above.
  ScopedOldJournal old("1.025");
  EXPECT_EQ(segmentFromGeomNode(&edge, GeomRef::NoPoint, plane, &out), ErrFailure);
}

TEST(SegmentsOnSameLine, DirectionAndOffset) {
  GLine a({0, 0, 0}, {2, 0, 0});
  // Runs against the first line and does not touch it: x from 5 to 3, against 0 to 2. Neither the
  // sense nor a gap between the segments matters, just the endless line they lie on.
  GLine b({5, 0, 0}, {3, 0, 0});
  GLine c({0, 1, 0}, {2, 1, 0});
  // Shares its start with the first line, so one common point is not enough. The directions must
  // agree as well.
  GLine d({0, 0, 0}, {0, 2, 0});
  EXPECT_TRUE(segmentsOnSameLine(a, b));
  EXPECT_FALSE(segmentsOnSameLine(a, c)) << "parallel, beside it";
  EXPECT_FALSE(segmentsOnSameLine(a, d)) << "across it";
  EXPECT_TRUE(segmentsOnSameLine(a, a));
}

// Tags 1 and 3 give an arc. Tag 2 stands upright on the plane and tag 5 is a line, so both are not
// supported. Tag 4 is a cylinder lying along the plane and tag 42 names no node, so both fail.
TEST_F(ResolutionTest, ArcsInThePlaneAndCylindersStandingOnIt) {
  RegenElem* e = add();
  put(e, Owner<GNode>(new GArc({1, 1, 5}, {1, 0, 0}, {0, 1, 0}, 2.0, 0.0, kPi)), 1);
  put(e, Owner<GNode>(new GArc({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 2.0, 0.0, kPi)), 2);
  Owner<CylSurf> cylinder(new CylSurf({0, 0, -10}, {0, 0, 1}, {1, 0, 0}, 3.0));
  // Bounds the face to a quarter turn and to heights 0 to 20 above its origin. With the origin at
  // z = -10 the face spans -10 to 10, so the plane at z = 0 crosses it.
  cylinder->setEnvelope(0.0, 0.0, kPi / 2, 20.0);
  put(e, Owner<GNode>(new Face(std::move(cylinder))), 3);
  put(e, Owner<GNode>(new Face(Owner<Surface>(new CylSurf({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0)))),
      4);
  put(e, Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})), 5);
  const Plane plane = horizontal();
  ControlledConstDocAccess access(m_doc);
  struct Case {
    int tag;
    Err err;
  };
  for (const Case& c : {Case{1, ErrSuccess}, Case{2, ErrNotSupported}, Case{3, ErrSuccess},
                        Case{4, ErrFailure}, Case{5, ErrNotSupported}, Case{42, ErrFailure}}) {
    GArc arc;
    EXPECT_EQ(ArcRef(GeomRef(e->id(), c.tag, GeomRef::NoPoint)).getArc(plane, access, &arc), c.err)
        << c.tag;
  }
  GArc arc;
  ASSERT_EQ(ArcRef(GeomRef(e->id(), 1, GeomRef::NoPoint)).getArc(plane, access, &arc), ErrSuccess);
  expectNear(arc.getCenter(), {1, 1, 0}, "the centre comes down onto the plane");
  // Compared exactly: moving an arc from z = 5 down to a parallel plane changes its centre but not
  // its radius.
  EXPECT_EQ(arc.getRadius(), 2.0);
  ASSERT_EQ(ArcRef(GeomRef(e->id(), 3, GeomRef::NoPoint)).getArc(plane, access, &arc), ErrSuccess);
  EXPECT_NEAR(arc.getRadius(), 3.0, 1e-12);
  expectNear(arc.getCenter(), {0, 0, 0}, "the cylinder's circle in the plane");
  EXPECT_NEAR(arc.getStartAngle(), 0.0, 1e-12);
  EXPECT_NEAR(arc.getEndAngle(), kPi / 2, 1e-12) << "bounded to the face's angles";
}

TEST_F(ResolutionTest, AViewsOwnNodeReplacesTheModelsWhenItLiesOnTheSameLine) {
  RegenElem* e = add();
  RegenElem* view = add();
  put(e, Owner<GNode>(new GLine({0, 0, 0}, {10, 0, 0})), 1);
  // Static, so the lambda below can reach it without a capture. It also survives a repeated run of
  // the test in one process, so it is emptied before use.
  static GRep s_viewGraphics;
  while (s_viewGraphics.getNodeCount() > 0) s_viewGraphics.removeNode(0);
  // Answers with the same graphics for whichever element and view are asked about. The fixture's
  // destructor takes the lookup away again.
  setViewGraphicsLookup([](const Element*, ElementId) { return &s_viewGraphics; });
  const Plane plane = horizontal();
  ControlledConstDocAccess access(m_doc);
  struct Case {
    const char* name;
    // The model's line runs along y = 0 from x = 0 to 10. A view line from 2 to 5 on y = 0 takes
    // its place and gives 3, while the same line on y = 1 is ignored and the model's 10 remains.
    Vec3 start, end;
    double expectedLength;
  };
  const Case cases[] = {
      {"shorter, on the same line", {2, 0, 0}, {5, 0, 0}, 3.0},
      {"on another line", {2, 1, 0}, {5, 1, 0}, 10.0},
  };
  for (const Case& c : cases) {
    while (s_viewGraphics.getNodeCount() > 0) s_viewGraphics.removeNode(0);
    Owner<GNode> seen(new GLine(c.start, c.end));
    // The view's node is matched to the model's by tag, so both carry 1.
    seen->setTag(1);
    s_viewGraphics.addNode(std::move(seen));
    GLine out;
    ASSERT_EQ(segmentFromElementTag(e, 1, {}, GeomRef::NoPoint, plane, view->id(), &out),
              ErrSuccess)
        << c.name;
    EXPECT_NEAR(out.length(), c.expectedLength, 1e-9) << c.name;
    // The same question asked through a reference, which must give what the direct call above
    // gave.
    GeomSegInPlaneRef ref(GeomRef(e->id(), 1, GeomRef::NoPoint), false);
    ASSERT_EQ(ref.getSeg(plane, access, &out, view->id()), ErrSuccess) << c.name;
    EXPECT_NEAR(out.length(), c.expectedLength, 1e-9) << c.name;
  }
  GLine out;
  ASSERT_EQ(segmentFromElementTag(e, 1, {}, GeomRef::NoPoint, plane, ElementId(), &out),
            ErrSuccess);
  EXPECT_NEAR(out.length(), 10.0, 1e-9) << "without a view, the model";
}

TEST_F(ResolutionTest, ReferencesIntoInstancesComeBackInModelCoordinates) {
  RegenElem* symbol = add();
  RegenElem* e = add();
  put(symbol, Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})), 6);
  // The point (1, 0, 0) turns to (0, 1, 0) and then shifts to (10, 1, 0). Turning and shifting in
  // the other order would give a different point.
  Trf shift({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0}); // a quarter turn, then a shift
  put(e, Owner<GNode>(new GInstance(symbol->id(), shift)), 4);
  // Has no length, so the length checked below tells which of the two nodes tagged 6 was found.
  put(e, Owner<GNode>(new GLine({0, 0, 0}, {0, 0, 0})), 6); // the element's own 6 comes after
  ControlledConstDocAccess access(m_doc);

  // Starts as a default transform and collects what lies on the way to the node. With one instance
  // passed, that is its shift.
  Trf gathered;
  GNode* found = getGNodeFromGGroupAndTag(access, e->getGRep(), 6, &gathered);
  ASSERT_NE(found, nullptr);
  EXPECT_NEAR(static_cast<GLine*>(found)->length(), 1.0, 1e-12)
      << "past the instance only its symbol";
  EXPECT_EQ(gathered, shift);

  GLine out;
  // The tags form a path: 4 picks the instance in the element's graphics, then 6 picks the line in
  // the symbol it places.
  GeomSegInPlaneRef ref(GeomRef(e->id(), Arr<int>{4, 6}, GeomRef::NoPoint), false);
  ASSERT_EQ(ref.getSeg(horizontal(), access, &out, ElementId()), ErrSuccess);
  expectNear(out.getStart(), {10, 0, 0}, "start in the model");
  expectNear(out.getEnd(), {10, 1, 0}, "end in the model");

  // A transform that does not keep angles cannot carry a plane: no answer.
  RegenElem* e2 = add();
  // Doubles x and keeps y, so the direction (1, 1, 0) would become (2, 1, 0) and the angle to the
  // axes would change.
  put(e2,
      Owner<GNode>(new GInstance(symbol->id(), Trf({2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}))),
      8);
  GeomSegInPlaneRef stretched(GeomRef(e2->id(), Arr<int>{8, 6}, GeomRef::NoPoint), false);
  EXPECT_EQ(stretched.getSeg(horizontal(), access, &out, ElementId()), ErrFailure);
  // An id well past those of the few elements this test adds, so the lookup finds no element.
  GeomSegInPlaneRef gone(GeomRef(ElementId(e->id().asInt() + 100), 6, GeomRef::NoPoint), false);
  EXPECT_EQ(gone.getSeg(horizontal(), access, &out, ElementId()), ErrFailure) << "no element";
}

TEST_F(ResolutionTest, GeometryInTheSymbolOfAnInstanceIsFoundInTheSymbol) {
  RegenElem* symbol = add();
  put(symbol, Owner<GNode>(new GLine({0, 0, 0}, {0, 3, 0})), 6);
  begin();
  // Built by hand because add() makes a plain element, which does not name a symbol. The change to
  // the document therefore needs its own begin() and end().
  auto* instance = new PlacingElem(ControlledDocAccess(m_doc));
  m_doc->addElement(instance);
  end();
  put(instance, Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})), 6); // the instance's own 6
  ControlledConstDocAccess access(m_doc);
  // The true sends the search to the symbol's graphics. Both elements have a node tagged 6, of
  // length 3 in the symbol and 1 in the instance.
  GeomSegInPlaneRef ref(GeomRef(instance->id(), 6, true, GeomRef::NoPoint), false);
  GLine out;
  PlacingElem::s_symbol = symbol->id();
  ASSERT_EQ(ref.getSeg(horizontal(), access, &out, ElementId()), ErrSuccess);
  EXPECT_NEAR(out.length(), 3.0, 1e-12) << "the symbol's node, not the instance's own";
  // Gives the case without a symbol and also clears the static for whatever test runs next.
  PlacingElem::s_symbol = ElementId();
  EXPECT_EQ(ref.getSeg(horizontal(), access, &out, ElementId()), ErrFailure) << "no symbol";
}

TEST_F(ResolutionTest, ASegmentReferenceToAnArcMeasuresAlongTheDimension) {
  RegenElem* e = add();
  put(e, Owner<GNode>(new GArc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 0.0, 2 * kPi)), 1);
  ControlledConstDocAccess access(m_doc);
  const double dir[3] = {0, 1, 0};
  struct Case {
    bool side;
    Vec3 point;
  };
  // The circle has radius 2 about the origin and the dimension runs along +y. The near side is the
  // centre plus 2 along it, (0, 2, 0), and the far side is the centre minus 2, (0, -2, 0).
  for (const Case& c : {Case{false, {0, 2, 0}}, Case{true, {0, -2, 0}}}) {
    GeomSegInPlaneRef ref(GeomRef(e->id(), 1, GeomRef::NoPoint), c.side);
    GLine out;
    ASSERT_EQ(ref.getSegGivenDimDir(horizontal(), dir, access, &out, ElementId()), ErrSuccess);
    expectNear(out.getStart(), c.point, c.side ? "the far side" : "the near side");
    // The segment is a single point that still has a direction, the dimension's turned a quarter
    // about the plane's normal: +y becomes -x.
    EXPECT_EQ(out.length(), 0.0);
    expectNear(out.getDirection(), {-1, 0, 0}, "across the dimension");
  }
  GeomSegInPlaneRef ref(GeomRef(e->id(), 1, GeomRef::NoPoint), false);
  GLine out;
  DebugModeTable::setMode(25, true);
  EXPECT_EQ(ref.getSegGivenDimDir(horizontal(), dir, access, &out, ElementId()), ErrNotSupported);
  // Switched off before the older journal is installed, so that the second refusal can come from
  // the journal alone.
  DebugModeTable::setMode(25, false);
  ScopedOldJournal old("1.038");
  EXPECT_EQ(ref.getSegGivenDimDir(horizontal(), dir, access, &out, ElementId()), ErrNotSupported);
}

TEST_F(ResolutionTest, WhetherAReferencedEdgeMovesWithTheMovedElements) {
  begin();
  auto* e = new NormalElem(ControlledDocAccess(m_doc));
  m_doc->addElement(e);
  end();
  RegenElem* parent = add();
  RegenElem* other = add();
  begin();
  auto* step = new ParentsStep;
  e->getGeomStepsForWrite().addGStep(step);
  end();
  begin();
  // Static because the table is given its address, which must stay valid while the document can
  // reach it.
  static Edge s_edge(Arr<GPoint>{Vec3{0, 0, 0}, Vec3{1, 0, 0}});
  // The step's id ties the edge to the step that made it, which is how the edge's parents are
  // found.
  const int tag = e->getGeomTableForWrite()->addGeom(&s_edge, step->getId());
  end();
  ControlledConstDocAccess access(m_doc);
  GeomSegInPlaneRef ref(GeomRef(e->id(), tag, GeomRef::NoPoint), false);

  Pick whole(e->id());
  // An element id followed by a tag picks the edge alone, while the id by itself picks the whole
  // element.
  Pick exact(Arr<int>{e->id().asInt(), tag});
  Pick parentPick(parent->id());
  Pick otherPick(other->id());
  const double along[3] = {1, 0, 0};
  const double up[3] = {0, 0, 1};
  struct Case {
    const char* name;
    Arr<Atom> parents;
    Arr<Pick*> picks;
    const double* dir;
    MovesWithType expected;
  };
  const Arr<Atom> onParent{Atom(AtomType::Finish, parent->id(), -1)};
  // An edge picked directly moves fully if the move stays in the element's plane. A whole element
  // moves its edge fully only if the step's parents are picked too, or if there are none. Parents
  // picked alone give a partial move.
  const Case cases[] = {
      {"the edge itself", onParent, {&exact}, along, MovesWithElmts},
      {"the edge itself, out of its plane", onParent, {&exact}, up, MovesWithPartly},
      {"the whole element without what it builds on", onParent, {&whole}, along, MovesWithPartly},
      {"the whole element and what it builds on",
       onParent,
       {&whole, &parentPick},
       along,
       MovesWithElmts},
      {"the whole element of a step without parents", {}, {&whole}, along, MovesWithElmts},
      {"only what it builds on", onParent, {&parentPick}, along, MovesWithPartly},
      {"something else", onParent, {&otherPick}, along, MovesWithNot},
  };
  for (const Case& c : cases) {
    // The step reads this static when asked, so it must be set before the call below.
    ParentsStep::s_parents = c.parents;
    EXPECT_EQ(ref.movesWithElmts(access, c.picks, c.dir), c.expected) << c.name;
  }
  ParentsStep::s_parents = {};
  begin();
  // The static edge must not be deleted, so the table lets go of it before the fixture tears the
  // document down.
  e->getGeomTableForWrite()->clearGeomPointerForId(tag);
  end();
}

TEST_F(ResolutionTest, AtomsKeptFixedAreThoseOfAZeroMoveOfThePick) {
  RegenElem* e = add();
  GeomSegInPlaneRef ref(GeomRef(e->id(), -1, GeomRef::NoPoint), false);
  // Starts empty, so anything found in it afterwards would have come from the call.
  Arr<Atom> atoms;
  ref.addAtomsToKeepFixed(ControlledDocAccess(m_doc), &atoms);
  // The test element's move names nothing: the call reaches it without adding atoms.
  EXPECT_TRUE(atoms.isEmpty());
}
