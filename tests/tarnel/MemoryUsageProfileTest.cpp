// The memory profile of a small stored model: one node per class under each owner, owned
// objects counted with their class's size, embedded values inside their owner's bytes, and
// totals that add up what lies below.

#include "tarnel/ArchiveTestModel.h"
#include "tarnel/ObjectMemoryUsageProfile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Stats = ObjectMemoryUsageProfile::Statistics;

std::map<std::string, Stats>
childrenOf(const ObjectMemoryUsageProfile& p, ObjectMemoryUsageProfile::Node node,
           std::map<std::string, ObjectMemoryUsageProfile::Node>* nodes = nullptr) {
  std::map<std::string, Stats> out;
  for (int i = 0; i < p.numChildren(node); ++i) {
    Stats s;
    AString name;
    auto child = p.getChild(node, i, &s, &name);
    out[name.astr()] = s;
    if (nodes) (*nodes)[name.astr()] = child;
  }
  return out;
}

TEST(MemoryUsageProfile, CountsOwnedObjectsByClassUnderTheirOwners) {
  // A group of two circles and a group of one circle, with a circle as its extra.
  TestDoc doc;
  doc.m_root.reset(new TestGroup);
  doc.m_root->m_children.append(Owner<TestShape>(new TestCircle));
  doc.m_root->m_children.append(Owner<TestShape>(new TestCircle));
  auto* inner = new TestGroup;
  inner->m_children.append(Owner<TestShape>(new TestCircle));
  doc.m_root->m_children.append(Owner<TestShape>(inner));
  doc.m_root->m_extra.reset(new TestCircle);

  ObjectMemoryUsageProfile profile(&doc, TestDoc::classInfo());
  Stats root;
  AString name;
  auto rootNode = profile.getRoot(&root, &name);
  EXPECT_EQ(name, AString("TestDoc"));
  EXPECT_EQ(root.count, 1);
  EXPECT_EQ(root.size, int(sizeof(TestDoc)));
  EXPECT_EQ(root.total, int(sizeof(TestDoc) + 2 * sizeof(TestGroup) + 4 * sizeof(TestCircle)));

  std::map<std::string, ObjectMemoryUsageProfile::Node> nodes;
  auto top = childrenOf(profile, rootNode, &nodes);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top["TestGroup"].count, 1);
  auto group = childrenOf(profile, nodes["TestGroup"], &nodes);
  EXPECT_EQ(group["TestCircle"].count, 3) << "the two children and the extra";
  EXPECT_EQ(group["TestCircle"].size, int(3 * sizeof(TestCircle)));
  EXPECT_EQ(group["TestGroup"].total, int(sizeof(TestGroup) + sizeof(TestCircle)));
  // The origin point lives inside its shape: counted, no bytes of its own.
  EXPECT_EQ(group["TestPoint"].count, 1);
  EXPECT_EQ(group["TestPoint"].size, 0);
  EXPECT_EQ(profile.getChild(rootNode, 1, nullptr, nullptr), nullptr);

  // Siblings order by their totals, the larger first.
  EXPECT_TRUE(ObjectMemoryUsageProfile::compare(nodes["TestCircle"], nodes["TestPoint"]));
  EXPECT_FALSE(ObjectMemoryUsageProfile::compare(nodes["TestPoint"], nodes["TestCircle"]));
}

} // namespace
