/*
 * Exercises a table that hands out ids in order and keeps a node pointer and a generator id under
 * each. The nodes belong to the graphics and the table merely points at them, so makeHolder builds
 * both together. The tests follow those pointers through clearing, copying and storing: a plain
 * copy shares the nodes, a loaded holder must point at its own loaded nodes, and a filtered copy
 * loses the pointers but keeps the generator ids.
 */
#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Persistence.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <gtest/gtest.h>

namespace {

/// What an element's stored form holds side by side: graphics that own the generated
/// nodes, and a geometry table that points into them.
class TableHolder : public AObject {
  DECLARE_SERIAL(TableHolder)
public:
  Owner<GRep> m_grep;
  Owner<GeomTable> m_table;
};

IMPLEMENT_SERIAL(TableHolder, AObject)
ADDTable TableHolder::describe() {
  // The table is listed ahead of the graphics, although its entries point at nodes the graphics
  // own, so the storage test covers that order too.
  return ADDTable(1).field<&TableHolder::m_table>("m_table").field<&TableHolder::m_grep>("m_grep");
}

/// Graphics with a Geometry of a line (tag 0) and an arc (tag 1), and a table of three
/// entries: the line by step 1, the arc by step 2, and a cleared entry of step 2.
Owner<TableHolder> makeHolder() {
  Owner<TableHolder> h(new TableHolder);
  h->m_grep.reset(new GRep);
  // Ownership moves in steps, from the nodes to the geometry and from the geometry to the
  // graphics. The raw pointers still name the same objects afterwards, so the table can be filled
  // from them.
  auto* geometry = new Geometry;
  auto* line = new GLine(Vec3{0, 0, 0}, Vec3{1, 0, 0});
  line->setTag(0);
  auto* arc = new GArc(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, 2.0, 0.0, 1.0);
  arc->setTag(1);
  geometry->addNode(Owner<GNode>(line));
  geometry->addNode(Owner<GNode>(arc));
  h->m_grep->setGeometry(Owner<GNode>(geometry));
  h->m_table.reset(new GeomTable);
  h->m_table->addGeom(line, 1);
  h->m_table->addGeom(arc, 2);
  h->m_table->addGeom(nullptr, 2);
  return h;
}

// Gives null when the graphics hold no node or one of another type, so a test on loaded data
// checks the result first.
Geometry* geometryOf(const TableHolder& h) {
  return dynamic_cast<Geometry*>(h.m_grep->getGeometry());
}

} // namespace

TEST(GeomTable, AnswersNothingOutsideItsEntries) {
  GeomTable table;
  EXPECT_EQ(table.getSize(), 0);
  GLine line;
  EXPECT_EQ(table.addGeom(&line, 4), 0);
  EXPECT_EQ(table.addGeom(nullptr, 5), 1) << "ids are handed out in order";
  // Two entries take ids 0 and 1, so these lie just below, just past and far past the valid range.
  for (int id : {-1, 2, 100}) {
    EXPECT_EQ(table.getGeomPointerForId(id), nullptr) << id;
    EXPECT_EQ(table.getGeneratorIdForId(id), -1) << id;
  }
  EXPECT_EQ(table.getGeomPointerForId(0), &line);
  EXPECT_EQ(table.getGeneratorIdForId(1), 5);
}

TEST(GeomTable, ClearingAPointerKeepsTheEntryAndItsGenerator) {
  Owner<TableHolder> h = makeHolder();
  GeomTable& table = *h->m_table;
  table.clearGeomPointerForId(0);
  table.clearGeomPointerForId(-1); // outside: nothing
  table.clearGeomPointerForId(3);
  EXPECT_EQ(table.getSize(), 3) << "the id is not given up";
  EXPECT_EQ(table.getGeomPointerForId(0), nullptr);
  EXPECT_EQ(table.getGeneratorIdForId(0), 1);
  EXPECT_NE(table.getGeomPointerForId(1), nullptr) << "other entries are left alone";
}

TEST(GeomTable, CopyHasTheSameEntriesAndIsIndependent) {
  Owner<TableHolder> h = makeHolder();
  // The copy has its own entries but the same node pointers; clearing one in the copy must leave
  // the original's entry set.
  Owner<GeomTable> copy = h->m_table->copy();
  ASSERT_EQ(copy->getSize(), 3);
  for (int id = 0; id < 3; ++id) {
    EXPECT_EQ(copy->getGeomPointerForId(id), h->m_table->getGeomPointerForId(id));
    EXPECT_EQ(copy->getGeneratorIdForId(id), h->m_table->getGeneratorIdForId(id));
  }
  copy->clearGeomPointerForId(1);
  EXPECT_NE(h->m_table->getGeomPointerForId(1), nullptr);
}

TEST(GeomTable, StoredWithTheGraphicsItPointsInto) {
  Owner<TableHolder> h = makeHolder();
  std::string bytes = AArchive::store(*h);
  Owner<TableHolder> back = AArchive::loadAs<TableHolder>(bytes);
  ASSERT_TRUE(back && back->m_table && back->m_grep);
  Geometry* geometry = geometryOf(*back);
  ASSERT_NE(geometry, nullptr) << "the graphics hold a Geometry again";
  ASSERT_EQ(geometry->getNodeCount(), 2);
  const GeomTable& table = *back->m_table;
  ASSERT_EQ(table.getSize(), 3);
  EXPECT_EQ(table.getGeomPointerForId(0), geometry->getNode(0)) << "entries lead to the read nodes";
  EXPECT_EQ(table.getGeomPointerForId(1), geometry->getNode(1));
  EXPECT_NE(dynamic_cast<GArc*>(table.getGeomPointerForId(1)), nullptr);
  EXPECT_EQ(table.getGeomPointerForId(2), nullptr);
  EXPECT_EQ(table.getGeneratorIdForId(2), 2);
  // Storing the loaded holder again must give identical bytes, so nothing is lost or reordered on
  // the way.
  EXPECT_EQ(AArchive::store(*back), bytes);

  // Cuts the data at every seventh length, beginning with no bytes at all. Each cut must throw; a
  // half-filled object must not come back.
  for (size_t n = 0; n < bytes.size(); n += 7)
    EXPECT_THROW(AArchive::load(bytes.substr(0, n)), Archive::Exception) << "cut at " << n;
}

TEST(GeomTable, ACopySkippingTheNodePointersKeepsTheGenerators) {
  // Copies of elements leave the generated nodes behind (they belong to the graphics) and
  // find the field to skip by its stored names.
  const ARuntimeClass* entry = ARuntimeClass::Find("GeomTabEntry");
  ASSERT_NE(entry, nullptr);
  const ADDEntry* node = entry->GetFieldDescription("m_pGNode");
  ASSERT_NE(node, nullptr);
  // Compares the address of the field description, so just this one field is skipped and the
  // generator id beside it is still copied.
  FieldFilter skip = [node](const ADDEntry& e) { return &e == node; };

  Owner<TableHolder> h = makeHolder();
  CopyOptions options;
  // The options take the filter's address, so the filter has to stay alive until the copy is done.
  options.skip = &skip;
  Owner<GeomTable> copy = copyObjectAs(*h->m_table, options);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->getSize(), 3);
  for (int id = 0; id < 3; ++id) {
    EXPECT_EQ(copy->getGeomPointerForId(id), nullptr) << id;
    EXPECT_EQ(copy->getGeneratorIdForId(id), h->m_table->getGeneratorIdForId(id)) << id;
  }
}

TEST(Geometry, DumpsItsNodeCount) {
  Owner<TableHolder> h = makeHolder();
  ADumpContext ctx;
  geometryOf(*h)->dump(ctx);
  EXPECT_EQ(ctx.text(), L"Geometry with 2 nodes\n");
}
