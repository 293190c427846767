/*
 * Checks how a geometry tag leads to a node: by searching a group, by following intermediate tags
 * into tagged groups, and by asking the element's geometry table before its graphics. All tests
 * share one graphics tree built by the fixture, whose nesting decides which tags can be reached.
 * The fixture keeps plain pointers to the element and the tree after handing the tree to the
 * document.
 */
#include "RegenTestSupport.h"

#include "kelgar/GeomTable.h"
#include "regen/GeomRef.h"
#include "regen/GeomResolution.h"
#include "vospin/GRep.h"

namespace {

Owner<GNode> tagged(int tag) {
  Owner<GNode> node(new GNode);
  node->setTag(tag);
  return node;
}

/// Base graphics: node 3; an untagged group holding node 5; group 7 holding node 9 and an
/// untagged group with node 11.
class GeomResolutionTest : public RegenDocTest {
protected:
  // Each group is filled before it is released to its parent. The tree is attached between begin
  // and end, as a change to the document.
  GeomResolutionTest() {
    m_elem = add();
    auto* grep = new GRep;
    grep->addNode(tagged(3));
    Owner<GGroup> untagged(new GGroup);
    untagged->addNode(tagged(5));
    grep->addNode(Owner<GNode>(untagged.release()));
    Owner<GGroup> seven(new GGroup);
    seven->setTag(7);
    seven->addNode(tagged(9));
    Owner<GGroup> inner(new GGroup);
    inner->addNode(tagged(11));
    seven->addNode(Owner<GNode>(inner.release()));
    grep->addNode(Owner<GNode>(seven.release()));
    begin();
    m_doc->addGRep(m_elem->id(), grep);
    end();
    m_grep = grep;
  }
  RegenElem* m_elem;
  GRep* m_grep;
};

} // namespace

TEST_F(GeomResolutionTest, TagsAreFoundInUntaggedGroupsButNotInsideOtherTaggedOnes) {
  ControlledConstDocAccess access(m_doc);
  struct Case {
    int tag;
    bool found;
  };
  // An untagged group is transparent, so 5 is found. Group 7 is found itself but closes off its
  // content: 9 lies directly in it, and 11 stays hidden although its nearest group is untagged.
  // Tag 42 does not exist.
  const Case cases[] = {{3, true}, {5, true}, {7, true}, {9, false}, {11, false}, {42, false}};
  for (const Case& c : cases) {
    GNode* node = getGNodeFromGGroupAndTag(access, m_grep, c.tag);
    EXPECT_EQ(node != nullptr, c.found) << c.tag;
    if (node) {
      EXPECT_EQ(node->getTag(), c.tag);
    }
  }
  EXPECT_EQ(getGNodeFromGGroupAndTag(access, nullptr, 3), nullptr);
}

TEST_F(GeomResolutionTest, IntermediateTagsLeadThroughTaggedGroups) {
  const Arr<int> none;
  // The path {7} enters group 7, and the search for the last tag starts there. The same rule on
  // untagged groups then applies inside, which is why 11 is found below.
  ASSERT_NE(findGeomNodeInGraphics(m_elem, 9, Arr<int>{7}, ElementId()), nullptr);
  EXPECT_EQ(findGeomNodeInGraphics(m_elem, 9, Arr<int>{7}, ElementId())->getTag(), 9);
  EXPECT_NE(findGeomNodeInGraphics(m_elem, 11, Arr<int>{7}, ElementId()), nullptr);
  EXPECT_EQ(findGeomNodeInGraphics(m_elem, 9, Arr<int>{3}, ElementId()), nullptr)
      << "3 is no group";
  EXPECT_EQ(findGeomNodeInGraphics(m_elem, 9, none, ElementId()), nullptr);
  EXPECT_EQ(findGeomNodeInGraphics(m_elem, 3, none, ElementId(m_elem->id().asInt() + 1000)),
            nullptr)
      << "a view's own graphics are not reached here";
  EXPECT_NE(findGeomNode(m_elem, 3, none, ElementId(m_elem->id().asInt() + 1000)), nullptr)
      << "the base graphics answer after the view";
}

TEST_F(GeomResolutionTest, TheGeometryTableIsAskedBeforeTheGraphics) {
  // This node has the same tag as node 3 of the graphics, so only comparing pointers tells which
  // of the two was found.
  GNode own;
  own.setTag(3);
  Owner<GeomTable> table(new GeomTable);
  // Three null entries fill the places 0 to 2, so that the next one lands at index 3, the tag
  // asked for.
  table->addGeom(nullptr, 1);
  table->addGeom(nullptr, 1);
  table->addGeom(nullptr, 1);
  table->addGeom(&own, 1); // entry 3
  m_elem->hackSetGeomTable(&table);
  EXPECT_EQ(findGeomNode(m_elem, 3, Arr<int>{}, ElementId()), &own);
  EXPECT_EQ(getAObjectFromGeomRef(m_elem, GeomRef(m_elem->id(), 3, GeomRef::NoPoint)), &own);
  AObject* five = getAObjectFromGeomRef(m_elem, GeomRef(m_elem->id(), 5, GeomRef::NoPoint));
  ASSERT_NE(five, nullptr) << "not in the table: found in the graphics";
  EXPECT_EQ(static_cast<GNode*>(five)->getTag(), 5);
  Owner<GeomTable> empty(new GeomTable);
  // Entry 3 of the first table points at the local node, so the table is replaced before that node
  // goes out of scope.
  m_elem->hackSetGeomTable(&empty);
}
