/*
 * Checks that generated geometry keeps its identity and its links. Histories given to a generator
 * yield tags that must survive storage, edge loops are judged for closure, degeneracy, crossings
 * and the direction of inner loops, and a copied geometry must join its own faces and edges.
 * TableGenerator supplies the table in which the tagged nodes are entered, and PolyLoop turns a
 * list of corners into a loop of straight edges.
 */
#include "kelgar/Edge.h"
#include "kelgar/GeomGenerator.h"
#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "kelgar/Plane.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Persistence.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// A generator that keeps its own table, as an element keeps one for its steps.
class TableGenerator : public GeomGenerator {
  DECLARE_SERIAL(TableGenerator)
public:
  Owner<GeomTable> m_table{new GeomTable};

protected:
  // The base class reaches the table through these two overrides; the updates made on the
  // generator show up as entries in m_table.
  const GeomTable* getGeomTable() const override { return m_table.get(); }
  GeomTable* getGeomTableForWrite() override { return m_table.get(); }
};
IMPLEMENT_SERIAL(TableGenerator, GeomGenerator)
ADDTable TableGenerator::describe() {
  return ADDTable(1).field<&TableGenerator::m_table>("m_table");
}

Arr<GPoint> pts(std::initializer_list<Vec3> list) {
  Arr<GPoint> out;
  for (const Vec3& v : list) out.append(v);
  return out;
}

/// A loop on `face` through the corners, one straight edge per side.
struct PolyLoop {
  PolyLoop(Face* face, const std::vector<Vec3>& corners) {
    Arr<GEdge*> raw;
    for (size_t i = 0; i < corners.size(); ++i) {
      // The remainder wraps the last side round to the first corner: with four corners, side 3
      // runs from corner 3 to corner 0.
      edges.append(Owner<GEdge>(new Edge(pts({corners[i], corners[(i + 1) % corners.size()]}))));
      edges.last()->setFaces(face, nullptr);
      raw.append(edges.last());
    }
    loop.reset(new EdgeLoop(face, raw));
  }
  // Owns the edges that the loop was given as raw pointers. Declared before the loop, it is
  // destroyed after it.
  OwnerArr<GEdge> edges;
  std::unique_ptr<EdgeLoop> loop;
};

} // namespace

TEST(GeomGenerator, HistoriesKeepTheirTagsThroughTheArchive) {
  TableGenerator generator;
  generator.setId(3);
  Face face;
  GEdge edge;
  GLine curve;
  const int faceTag = generator.updateForFace(&face, FaceHist{3, 10});
  const int edgeTag = generator.updateForEdge(&edge, EdgeHist{3, 10, 11});
  const int curveTag = generator.updateForCurve(&curve, CurveHist{3, 12});
  EXPECT_EQ(face.getTag(), faceTag);
  EXPECT_EQ(edge.getTag(), edgeTag);
  EXPECT_EQ(curve.getTag(), curveTag);
  // No node is needed for a history that is already known. The lookup adds no entry, so the size
  // below stays at 3.
  EXPECT_EQ(generator.updateForFace(nullptr, FaceHist{3, 10}), faceTag)
      << "a known history keeps its tag";
  EXPECT_EQ(generator.m_table->getSize(), 3);
  // The nodes belong to graphics stored elsewhere; the table alone is stored here.
  for (int t : {faceTag, edgeTag, curveTag}) generator.m_table->clearGeomPointerForId(t);

  Owner<TableGenerator> back = AArchive::loadAs<TableGenerator>(AArchive::store(generator));
  ASSERT_TRUE(back);
  int tag = -1;
  ASSERT_TRUE(back->findFaceHist(FaceHist{3, 10}, &tag));
  EXPECT_EQ(tag, faceTag);
  ASSERT_TRUE(back->findEdgeHist(EdgeHist{3, 10, 11}, &tag));
  EXPECT_EQ(tag, edgeTag);
  // A curve is looked up in two steps, history to index and index to tag. An unknown history gives
  // index -1, and index -1 gives tag -1, so the steps can be chained without a check between them.
  EXPECT_EQ(back->getIdForCurveIdx(back->getCurveIdx(CurveHist{3, 12})), curveTag);
  EXPECT_EQ(back->getCurveIdx(CurveHist{3, 99}), -1);
  EXPECT_EQ(back->getIdForCurveIdx(-1), -1);
  FaceHist hist;
  EXPECT_EQ(back->getFaceHistForId(faceTag, &hist), ErrSuccess);
  EXPECT_EQ(hist, (FaceHist{3, 10}));
  EXPECT_EQ(back->getFaceHistForId(edgeTag, &hist), ErrNotFound)
      << "that tag is no face of this generator";
}

TEST(EdgeLoop, ClosedNotDegenerateAndNotCrossingItself) {
  Face face;
  struct Case {
    const char* name;
    std::vector<Vec3> corners;
    bool rejectDegenerate;
    bool checkCrossing;
    bool ok;
  };
  // In the bow tie the first side, y = x, meets the third, y = 1 - x/2, at x = y = 2/3. With the
  // corners on one line the closing side runs back over the other two; this counts as degenerate
  // but not as a crossing, so the last row passes with crossings checked.
  const Case cases[] = {
      {"a square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, true, true},
      {"a bow tie crosses itself", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 1, 0}}, true, true, false},
      {"a bow tie, crossings not checked",
       {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 1, 0}},
       true,
       false,
       true},
      {"corners on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true, true, false},
      {"corners on one line, degenerate allowed",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       false,
       true,
       true},
  };
  for (const Case& c : cases) {
    PolyLoop p(&face, c.corners);
    EXPECT_EQ(p.loop->isLoopOk(1e-9, c.rejectDegenerate, c.checkCrossing), c.ok) << c.name;
  }
  PolyLoop open(&face, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  // The last side now ends at (0, 0.5, 0) instead of the first corner, a gap of 0.5 against a
  // tolerance of 1e-9.
  open.edges.last()->setPoints(pts({{1, 1, 0}, {0, 0.5, 0}}));
  EXPECT_FALSE(open.loop->isLoopOk(1e-9, true, true)) << "an open chain";

  PolyLoop outer(&face, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  // The outer loop runs counterclockwise seen from +z and this one clockwise, as an inner loop
  // must. The next has the same corners in counterclockwise order, so adding it spoils the result.
  PolyLoop hole(&face, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
  PolyLoop sameWay(&face, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
  outer.loop->associate(hole.loop.get());
  EXPECT_TRUE(outer.loop->loopsWithinOrientOk());
  outer.loop->associate(sameWay.loop.get());
  EXPECT_FALSE(outer.loop->loopsWithinOrientOk());
}

TEST(Geometry, ACopyLinksFacesToTheirEdgesAgainAndTagsStayUnique) {
  Geometry geometry;
  TableGenerator generator;
  generator.setId(1);
  // The generator is current only while nodes are added with their histories. It is declared after
  // the geometry and so destroyed first; resetting it below keeps the geometry from holding a
  // stale pointer.
  geometry.setCurrentGenerator(&generator);
  Owner<Plane> plane(new Plane);
  Face* face =
      geometry.addFace(Owner<Face>(new Face(Owner<Surface>(std::move(plane)))), FaceHist{1, 1});
  Owner<GEdge> edge(new Edge(pts({{0, 0, 0}, {1, 0, 0}})));
  edge->setFaces(face, nullptr);
  geometry.addEdge(std::move(edge), EdgeHist{1, 1, 0});
  geometry.setCurrentGenerator(nullptr);
  ASSERT_EQ(face->getEdges().size(), 1);
  EXPECT_TRUE(geometry.isValid());

  Owner<Geometry> copy = copyObjectAs<Geometry>(geometry);
  ASSERT_EQ(copy->getNodeCount(), 2);
  // Nodes keep the order in which they were added, so node 0 is the face and node 1 its edge.
  auto* copiedFace = dynamic_cast<Face*>(copy->getNode(0));
  ASSERT_NE(copiedFace, nullptr);
  ASSERT_EQ(copiedFace->getEdges().size(), 1);
  // Both directions are checked: the copied face must list the copied edge, and that edge must
  // name the copied face, not the original.
  EXPECT_EQ(copiedFace->getEdges()[0], copy->getNode(1));
  EXPECT_EQ(copiedFace->getEdges()[0]->getFace(0), copiedFace);

  // Forces the edge onto the face's tag, since adding nodes through the generator gave each its
  // own.
  copy->getNode(1)->setTag(copiedFace->getTag());
  EXPECT_FALSE(copy->isValid()) << "two nodes under one tag";
}
