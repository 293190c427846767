/*
 * Runs a single geometry step through regeneration and checks what happens around the geometry it
 * builds: stable tags by history, bad loops, guessed edge visibility and removal of degenerate
 * faces. Each test puts a function into BuildStep, which the step calls when it regenerates and
 * which adds faces, edges, loops and curves to the geometry. Regeneration then gives tags through
 * the histories and fills the element's geometry table, where the tests look the results up. The
 * settings of BuildStep are static and reset by the fixture, which also keeps the document open
 * for changes during a test.
 */
#include "RegenTestSupport.h"

#include "kelgar/Edge.h"
#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "kelgar/Plane.h"
#include "regen/GeomStep.h"
#include "tarnel/ADDTable.h"
#include "vospin/GRep.h"

#include <functional>
#include <vector>

namespace {

/// What a test step builds, given its geometry; set per test.
using Builder = std::function<Err(GeomStep* step, Geometry* geometry, Arr<EdgeLoop*>* loops)>;

/// A BRep step whose geometry, clean-up and loop posting a test chooses.
class BuildStep : public GeomStep {
  DECLARE_SERIAL(BuildStep)
public:
  BuildStep() = default;
  GStepType getGStepType() const override { return s_type; }
  Err generateGeometry(Element* element, Arr<EdgeLoop*>* loops) override {
    Geometry* geometry = element->getGeometry();
    // Calling an empty std::function would throw, so a step without a builder succeeds and makes
    // nothing. The geometry may be null and is handed on as it is.
    return s_build ? s_build(this, geometry, loops) : ErrSuccess;
  }
  bool removeDegenFacesOnCompletion() const override { return s_removeDegen; }
  bool guessEdgeVisibility() const override { return s_guess; }
  Err postLoopIntersectError(Element* element) override {
    ++s_posted;
    // The base class is asked only when no answer is set, but the count above includes those calls
    // too.
    return s_postAnswer ? *s_postAnswer : GeomStep::postLoopIntersectError(element);
  }

  // The settings are static, so they apply to every BuildStep, also to one that a test adds to a
  // second element.
  static inline Builder s_build;
  static inline GStepType s_type = GStepBRepForm;
  static inline bool s_removeDegen = false;
  static inline bool s_guess = true;
  static inline int s_posted = 0;
  // A pointer, so that null can mean that no answer was chosen; the value behind it must outlive
  // the regeneration.
  static inline const Err* s_postAnswer = nullptr;
};
IMPLEMENT_SERIAL(BuildStep, GeomStep)
ADDTable BuildStep::describe() { return ADDTable(1); }

/// Adds a flat face through the corners, one straight edge per side (the face is each
/// edge's first face) and the loop of those edges; answers the loop.
EdgeLoop* addPolygonFace(GeomStep* step, Geometry* g, int faceKey,
                         const std::vector<Vec3>& corners) {
  Owner<Plane> plane(new Plane);
  // The frame needs an origin and two directions, taken from the first corner and the first two
  // sides. With two corners there is no second side, and the plane keeps its default frame.
  if (corners.size() >= 3)
    plane->setFrame(corners[0], vecSub(corners[1], corners[0]), vecSub(corners[2], corners[1]));
  // The step id and the key form the history by which the step knows the face again in a later
  // regeneration. A builder must therefore use the same key for the same face.
  Face* face = g->addFace(Owner<Face>(new Face(Owner<Surface>(std::move(plane)))),
                          FaceHist{step->getId(), faceKey});
  Arr<GEdge*> edges;
  for (size_t i = 0; i < corners.size(); ++i) {
    // The modulo closes the ring: with four corners the last edge runs from corner 3 to corner 0.
    // Two corners give one edge there and one back.
    Owner<GEdge> edge(new Edge(Arr<GPoint>{corners[i], corners[(i + 1) % corners.size()]}));
    edge->setFaces(face, nullptr);
    // The side number makes the history unique within the face. The face is added before its
    // edges, so a polygon takes one node and then one more for each side, which the visibility
    // test relies on.
    edges.append(g->addEdge(std::move(edge), EdgeHist{step->getId(), faceKey, int(i)}));
  }
  return g->addLoop(Owner<EdgeLoop>(new EdgeLoop(face, edges)));
}

const std::vector<Vec3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// The wall stands on one side of the square, but each polygon gets its own four edges, so the two
// together have eight and share none.
const std::vector<Vec3> kWall = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};

class GeomStepTest : public RegenDocTest {
protected:
  GeomStepTest() {
    // The settings live across tests, so each test starts by putting them back.
    BuildStep::s_build = nullptr;
    BuildStep::s_type = GStepBRepForm;
    BuildStep::s_removeDegen = false;
    BuildStep::s_guess = true;
    BuildStep::s_posted = 0;
    BuildStep::s_postAnswer = nullptr;
    m_id = add()->id();
    // This stays open for the whole test body and is closed in the destructor. A test that calls
    // end itself must call begin again before it returns.
    begin();
    auto* step = new BuildStep;
    elem()->getGeomStepsForWrite().addGStep(step);
    m_stepId = step->getId();
  }
  ~GeomStepTest() override {
    end();
    // Builders capture locals of the test body by reference, so none may stay behind for the next
    // test.
    BuildStep::s_build = nullptr;
  }

  Element* elem() { return m_doc->getElement(m_id); }
  GeomStep* step() { return elem()->getGeomSteps().findGStepForWrite(m_stepId); }
  /// Regenerates the step as the BRep chain does, starting from no geometry.
  Err regenFresh() {
    // An element may have no graphics yet, hence the check.
    if (GRep* grep = elem()->getGRep()) grep->takeGeometry();
    return elem()->getGeomStepsForWrite().regenBRepGStep(m_stepId);
  }
  int faceTag(int key) {
    int tag = -1;
    // Answers -1 for an unknown history. A known one keeps its tag even when no geometry stands
    // behind it any more.
    return step()->findFaceHist(FaceHist{m_stepId, key}, &tag) ? tag : -1;
  }

  ElementId m_id;
  int m_stepId = -1;
};

} // namespace

TEST_F(GeomStepTest, StableTagsOverRepeatedRegenerations) {
  std::vector<int> keys = {1, 2};
  // The keys are captured by reference, so changing the vector later changes what the next
  // regeneration builds.
  BuildStep::s_build = [&](GeomStep* s, Geometry* g, Arr<EdgeLoop*>* loops) {
    for (int key : keys) loops->append(addPolygonFace(s, g, key, key == 1 ? kSquare : kWall));
    g->addCurve(Owner<GCurve>(new GLine({0, 0, 0}, {0, 0, 5})), CurveHist{s->getId(), 7});
    return ErrSuccess;
  };
  ASSERT_EQ(regenFresh(), ErrSuccess);
  const int face1 = faceTag(1), face2 = faceTag(2);
  ASSERT_NE(face1, -1);
  ASSERT_NE(face2, -1);
  // A curve's tag takes two steps: from the history to its index in the step, and from that index
  // to the id.
  const int curve = step()->getIdForCurveIdx(step()->getCurveIdx(CurveHist{m_stepId, 7}));
  const int tableSize = elem()->getGeomTable().getSize();
  EXPECT_EQ(tableSize, 2 + 8 + 1) << "two faces, eight edges, one curve";

  // Again, in another order and with a new face: the known histories keep their tags.
  keys = {3, 2, 1};
  // The faces are now built in the order 3, 2, 1, so tags given by order of creation would change.
  // The table grows from 11 to 16 entries, for face 3 and its four edges.
  ASSERT_EQ(regenFresh(), ErrSuccess);
  EXPECT_EQ(faceTag(1), face1);
  EXPECT_EQ(faceTag(2), face2);
  EXPECT_EQ(step()->getIdForCurveIdx(step()->getCurveIdx(CurveHist{m_stepId, 7})), curve);
  EXPECT_EQ(elem()->getGeomTable().getSize(), tableSize + 1 + 4)
      << "only the new face and its edges";
  auto* node = dynamic_cast<Face*>(elem()->getGeometryFromId(face1));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTag(), face1);
  EXPECT_EQ(elem()->getGeomGeneratorIdFromId(face1), m_stepId);
  EXPECT_TRUE(elem()->getGeometry()->isValid());
  EXPECT_EQ(elem()->getGeometry()->getCurrentGenerator(), nullptr) << "none outside the step";

  // Through the document's regeneration, twice: the same tags.
  end();
  for (int round = 0; round < 2; ++round) {
    begin();
    // Marks the step as changed, so that the document's regeneration runs it again.
    elem()->markAtomTouched(AtomType::GeomStep, m_stepId);
    ASSERT_EQ(m_doc->regenerate(), ErrSuccess);
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(faceTag(1), face1);
    // Tags are indexes into the table. With 11 entries before, the first new one has index 11, and
    // that is face 3 because it was built first in the second run.
    EXPECT_EQ(faceTag(3), tableSize);
    ASSERT_NE(elem()->getGeometryFromId(face2), nullptr);
    EXPECT_EQ(elem()->getGeometryFromId(face2)->getTag(), face2);
  }
  // The fixture's destructor calls end, so a matching begin is needed here.
  begin();
}

TEST_F(GeomStepTest, ATagHandedOutBeforeTheGeometryIsFilledByItsRegeneration) {
  const int size = elem()->getGeomTable().getSize();
  // Asking for a tag by history adds the history and a table entry when there is none. Asking
  // again must find the first one, so six calls leave three entries.
  const int face = getOrAddTagForFaceHist(step(), FaceHist{m_stepId, 5});
  EXPECT_EQ(getOrAddTagForFaceHist(step(), FaceHist{m_stepId, 5}), face);
  EXPECT_EQ(step()->getFaceHists().size(), 1);
  const int edge = getOrAddTagForEdgeHist(step(), EdgeHist{m_stepId, 5, 0});
  EXPECT_EQ(getOrAddTagForEdgeHist(step(), EdgeHist{m_stepId, 5, 0}), edge);
  const int curve = getOrAddTagForCurveHist(step(), CurveHist{m_stepId, 9});
  EXPECT_EQ(getOrAddTagForCurveHist(step(), CurveHist{m_stepId, 9}), curve);
  EXPECT_EQ(elem()->getGeomTable().getSize(), size + 3) << "one entry each";
  EXPECT_EQ(elem()->getGeometryFromId(face), nullptr) << "no geometry yet";
  // The entry already knows which step will fill it, though its geometry is still null.
  EXPECT_EQ(elem()->getGeomGeneratorIdFromId(face), m_stepId);

  // Uses the histories asked for above: face key 5, its first side as edge 0, and curve key 9.
  // That is what links the new geometry to the tags already given out.
  BuildStep::s_build = [&](GeomStep* s, Geometry* g, Arr<EdgeLoop*>* loops) {
    loops->append(addPolygonFace(s, g, 5, kSquare));
    g->addCurve(Owner<GCurve>(new GLine({0, 0, 0}, {1, 1, 1})), CurveHist{s->getId(), 9});
    return ErrSuccess;
  };
  ASSERT_EQ(regenFresh(), ErrSuccess);
  ASSERT_NE(elem()->getGeometryFromId(face), nullptr);
  EXPECT_EQ(elem()->getGeometryFromId(face)->getTag(), face);
  ASSERT_NE(elem()->getGeometryFromId(edge), nullptr);
  EXPECT_NE(dynamic_cast<GEdge*>(elem()->getGeometryFromId(edge)), nullptr);
  ASSERT_NE(elem()->getGeometryFromId(curve), nullptr);
  EXPECT_NE(dynamic_cast<GLine*>(elem()->getGeometryFromId(curve)), nullptr);
}

TEST_F(GeomStepTest, SwappingStepsMapsReferencesByHistory) {
  BuildStep::s_build = [&](GeomStep* s, Geometry* g, Arr<EdgeLoop*>* loops) {
    loops->append(addPolygonFace(s, g, 1, kSquare));
    g->addCurve(Owner<GCurve>(new GLine({0, 0, 0}, {0, 0, 1})), CurveHist{s->getId(), 4});
    return ErrSuccess;
  };
  ASSERT_EQ(regenFresh(), ErrSuccess);
  // One face, four sides and one curve make six histories, and the map gets one entry for each.
  const int histories = step()->getFaceHists().size() + step()->getEdgeHists().size() +
                        step()->getCurveHists().size();
  ASSERT_EQ(histories, 1 + 4 + 1);

  // Without a new step every reference goes to the empty reference.
  qel::Map<GeomRef, GeomRef> map;
  addRefsToMapFromGStepSwap(m_id, step(), m_id, nullptr, &map);
  EXPECT_EQ(map.size(), histories);
  for (const auto& [from, to] : map) {
    EXPECT_EQ(from.getElementId(), m_id);
    EXPECT_EQ(to, GeomRef(ElementId(), -1, GeomRef::NoPoint));
  }

  // A second element's step that knows the face already: the face maps to its tag there,
  // the rest get new tags in it. Called twice, the values are replaced, not added.
  ElementId otherId = add()->id();
  auto* other = new BuildStep;
  m_doc->getElement(otherId)->getGeomStepsForWrite().addGStep(other);
  // The second step is given the history with the first step's id in it, because the swap looks
  // histories up unchanged in the new step.
  const int known = getOrAddTagForFaceHist(other, FaceHist{m_stepId, 1});
  // The map still holds the six empty targets from the first call, which are now replaced. The
  // second round finds the histories that the first one added, so the counts of edges and curves
  // checked below do not grow.
  for (int round = 0; round < 2; ++round) {
    addRefsToMapFromGStepSwap(m_id, step(), otherId, other, &map);
    EXPECT_EQ(map.size(), histories);
  }
  const GeomRef* face = map.find(GeomRef(m_id, faceTag(1), GeomRef::NoPoint));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(*face, GeomRef(otherId, known, GeomRef::NoPoint));
  EXPECT_EQ(other->getEdgeHists().size(), 4);
  EXPECT_EQ(other->getCurveHists().size(), 1);
  // Every target, the known face included, must be an entry made by the new step in the other
  // element, not a tag of the old one.
  for (const auto& [from, to] : map) {
    EXPECT_EQ(to.getElementId(), otherId);
    EXPECT_EQ(m_doc->getElement(otherId)->getGeomGeneratorIdFromId(to.getGeomTag()),
              other->getId());
  }
}

TEST_F(GeomStepTest, BadLoopsAreDroppedOrFailTheStep) {
  const Err go = ErrSuccess, stop = ErrFailure;
  enum Fault { None, Open, InnerSameWay };
  struct Case {
    const char* name;
    Fault fault;
    const Err* answer; ///< what the posting answers; null: the document's own posting
    Err result;
    int posted;
    int loopsLeft;
  };
  // Two loops are handed to the step in each row. When the posting says go on, the open loop is
  // dropped, 2 become 1, and the step succeeds. When it says stop, the step fails with both still
  // there. A hole that turns the wrong way fails the step even though the posting says go on.
  const Case cases[] = {
      {"all good", None, nullptr, ErrSuccess, 0, 2},
      {"an open loop, posting says go on", Open, &go, ErrSuccess, 1, 1},
      {"an open loop, posting says stop", Open, &stop, ErrFailure, 1, 2},
      {"an open loop, the document's failure", Open, nullptr, ErrFailure, 1, 2},
      {"a hole turning the same way", InnerSameWay, &go, ErrFailure, 1, 2},
  };
  for (const Case& c : cases) {
    BuildStep::s_posted = 0;
    BuildStep::s_postAnswer = c.answer;
    BuildStep::s_build = [&](GeomStep* s, Geometry* g, Arr<EdgeLoop*>* loops) {
      EdgeLoop* outer = addPolygonFace(s, g, 1, kWall);
      loops->append(outer);
      // The open case starts from two corners, an edge from 5 to 6 and one back. The others use a
      // proper triangle.
      std::vector<Vec3> second = c.fault == Open
                                     ? std::vector<Vec3>{{5, 0, 0}, {6, 0, 0}}
                                     : std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
      EdgeLoop* loop = addPolygonFace(s, g, 2, second);
      if (c.fault == Open) {
        // Cut the loop open: its last edge ends away from where the first starts.
        auto* last = loop->getEdges().last();
        // The last edge now ends at (9, 9, 9) and not at (5, 0, 0), where the first edge starts.
        last->setPoints(Arr<GPoint>{last->getPoints()[0], Vec3{9, 9, 9}});
      }
      if (c.fault == InnerSameWay) {
        // A hole in the wall that runs the same way round as the wall itself.
        EdgeLoop* hole =
            addPolygonFace(s, g, 3, {{0.2, 0, 0.2}, {0.2, 0, 0.8}, {0.8, 0, 0.8}, {0.8, 0, 0.2}});
        // The hole is not put into the list; the step reaches it only through the outer loop it is
        // associated with.
        outer->associate(hole);
      }
      loops->append(loop);
      return ErrSuccess;
    };
    EXPECT_EQ(regenFresh(), c.result) << c.name;
    EXPECT_EQ(BuildStep::s_posted, c.posted) << c.name;
    // The hole is a third loop in the geometry, which the table's number leaves out.
    int expectedLoops = c.loopsLeft + (c.fault == InnerSameWay ? 1 : 0);
    EXPECT_EQ(elem()->getGeometry()->getLoopCount(), expectedLoops) << c.name;
  }
}

TEST_F(GeomStepTest, RemovingABadLoopNeverTouchesTheLoopsItTookAlong) {
  // The first loop is bad and associated with the two after it in the list: dropping it
  // deletes them too, and the test must pass over their entries (the sanitizer build sees
  // any read of them).
  BuildStep::s_postAnswer = new Err(ErrSuccess);
  BuildStep::s_build = [&](GeomStep* s, Geometry* g, Arr<EdgeLoop*>* loops) {
    EdgeLoop* bad = addPolygonFace(s, g, 1, {{0, 0, 0}, {1, 0, 0}});
    bad->getEdges().last()->setPoints(Arr<GPoint>{Vec3{1, 0, 0}, Vec3{3, 3, 3}});
    EdgeLoop* hole1 = addPolygonFace(s, g, 2, kSquare);
    EdgeLoop* hole2 = addPolygonFace(s, g, 3, kWall);
    EdgeLoop* keep = addPolygonFace(s, g, 4, {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}});
    // Ties the two holes to the bad loop, so that deleting it deletes them as well.
    bad->associate(hole1);
    bad->associate(hole2);
    // The good loop stands between the two holes, so the entries to pass over do not follow each
    // other: after bad and hole1, keep must still be tested and then hole2 skipped.
    loops->append(bad);
    loops->append(hole1);
    loops->append(keep);
    loops->append(hole2);
    return ErrSuccess;
  };
  EXPECT_EQ(regenFresh(), ErrSuccess);
  EXPECT_EQ(BuildStep::s_posted, 1) << "only the bad loop was posted";
  // Of the four loops only keep is left.
  EXPECT_EQ(elem()->getGeometry()->getLoopCount(), 1);
  // Freed only after the regeneration, which reads the answer through this pointer.
  delete BuildStep::s_postAnswer;
  BuildStep::s_postAnswer = nullptr;
}

TEST_F(GeomStepTest, EdgesWithoutAVisibilityTypeGetOneGuessedFromTheirFaces) {
  struct Case {
    const char* name;
    bool guess;
    int preset;
    std::vector<Vec3> secondFace;
    int expected;
  };
  // Both second faces touch the square along the line from (1, 0, 0) to (1, 1, 0). This one
  // continues the square in the plane z = 0, the other stands on it in the plane x = 1.
  const std::vector<Vec3> flatNeighbour = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
  const std::vector<Vec3> upright = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
  // The value 0 means that no type is set, and only then is one guessed: a crease where the planes
  // differ, smooth where they are the same. A preset 3 is kept, and a step that does not guess
  // leaves the 0.
  const Case cases[] = {
      {"a fold between two faces", true, 0, upright, kEdgeVisibleCrease},
      {"two faces on one plane", true, 0, flatNeighbour, kEdgeVisibleSmooth},
      {"a type already set stays", true, 3, flatNeighbour, 3},
      {"the step does not guess", false, 0, upright, 0},
  };
  for (const Case& c : cases) {
    BuildStep::s_guess = c.guess;
    int sharedTag = -1;
    GEdge* outline = nullptr;
    BuildStep::s_build = [&](GeomStep* s, Geometry* g, Arr<EdgeLoop*>*) {
      addPolygonFace(s, g, 1, kSquare);
      addPolygonFace(s, g, 2, c.secondFace);
      // An edge of its own between the two faces, added beside the outlines that each polygon
      // already has along this line.
      Owner<GEdge> shared(new Edge(Arr<GPoint>{Vec3{1, 0, 0}, Vec3{1, 1, 0}}));
      // Node 0 is the square and nodes 1 to 4 are its sides, so the second face is node 5. Adding
      // anything earlier in this builder would shift these indexes.
      shared->setFaces(g->getNode(0), g->getNode(5));
      shared->setVisibilityType(c.preset);
      sharedTag = g->addEdge(std::move(shared), EdgeHist{s->getId(), 9, 9})->getTag();
      // Node 1 is the first side of the square, which has a face on one side only. The pointer
      // belongs to the geometry and holds until the next regeneration takes that away.
      outline = dynamic_cast<GEdge*>(g->getNode(1));
      return ErrSuccess;
    };
    ASSERT_EQ(regenFresh(), ErrSuccess) << c.name;
    auto* edge = dynamic_cast<GEdge*>(elem()->getGeometryFromId(sharedTag));
    ASSERT_NE(edge, nullptr) << c.name;
    EXPECT_EQ(edge->getVisibilityType(), c.expected) << c.name;
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->getVisibilityType(), c.guess ? kEdgeVisibleCrease : 0)
        << c.name << ": an edge of one face is an outline";
  }
}

TEST_F(GeomStepTest, DegenerateFacesOfTheStepAreRemovedOnCompletion) {
  BuildStep::s_removeDegen = true;
  BuildStep::s_build = [&](GeomStep* s, Geometry* g, Arr<EdgeLoop*>* loops) {
    loops->append(addPolygonFace(s, g, 1, kSquare));
    // Flat: its corners lie on one line.
    addPolygonFace(s, g, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    return ErrSuccess;
  };
  ASSERT_EQ(regenFresh(), ErrSuccess) << "the loop test lets degenerate loops pass";
  EXPECT_NE(elem()->getGeometryFromId(faceTag(1)), nullptr);
  // The tag still exists through the history but leads to no geometry, so a reference to the
  // removed face finds null and not a deleted object.
  EXPECT_EQ(elem()->getGeometryFromId(faceTag(2)), nullptr) << "the table no longer names it";
  EXPECT_NE(faceTag(2), -1) << "its history stays for the next regeneration";
  // Counts the nodes that are faces, since edges and curves are nodes as well; only the square may
  // be left.
  int faces = 0;
  for (int i = 0; i < elem()->getGeometry()->getNodeCount(); ++i)
    faces += dynamic_cast<Face*>(elem()->getGeometry()->getNode(i)) ? 1 : 0;
  EXPECT_EQ(faces, 1);
  EXPECT_EQ(elem()->getGeometry()->getLoopCount(), 1);

  // Without a geometry nothing is cleaned up, and nothing breaks.
  BuildStep::s_build = [](GeomStep*, Geometry* g, Arr<EdgeLoop*>*) {
    EXPECT_EQ(g, nullptr);
    return ErrSuccess;
  };
  // The graphics stay but lose their geometry, so the builder above must be given null. The step
  // is then run directly, with true for a BRep call and the removal of degenerate faces still
  // switched on.
  elem()->getGRep()->takeGeometry();
  EXPECT_EQ(step()->regenStep(elem(), true), ErrSuccess);
}

TEST_F(GeomStepTest, BRepCleanUpInANonBRepCallIsABrokenInvariant) {
  BuildStep::s_removeDegen = true;
  // Runs the step properly first, so that the element has a geometry for the wrong call to work
  // on.
  ASSERT_EQ(regenFresh(), ErrSuccess);
  ScopedThrowingCrashHandler crashes;
  // The second argument says that this is not a BRep call, while the step asks for the removal of
  // degenerate faces; the two contradict each other.
  EXPECT_THROW(step()->regenStep(elem(), false), DbgCrashException);
  // The exception leaves regenStep before its normal end, so the current generator is cleared here
  // by hand.
  elem()->getGeometry()->setCurrentGenerator(nullptr);
}
