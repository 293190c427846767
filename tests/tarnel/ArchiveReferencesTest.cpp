#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Arr.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RefNode;

/// A value that leads to a node, kept in arrays and in ordered sets by its weight.
struct RefLink {
  DECLARE_VALUE_CLASS(RefLink)
public:
  RefNode* m_to = nullptr;
  int32_t m_weight = 0;
  friend bool operator<(const RefLink& a, const RefLink& b) { return a.m_weight < b.m_weight; }
};
IMPLEMENT_VALUE_CLASS(RefLink)
ADDTable RefLink::describe() {
  return ADDTable(1).field<&RefLink::m_to>("m_to").field<&RefLink::m_weight>("m_weight");
}

class RefNode : public AObject {
  DECLARE_SERIAL(RefNode)
public:
  int32_t m_n = 0;
  RefNode* m_next = nullptr;
  RefNode* m_last = nullptr;
  Arr<RefNode*> m_around;
  std::vector<RefLink> m_links;
  qel::Set<RefLink> m_linkSet;
  OwnerArr<RefNode> m_kids;
};
IMPLEMENT_SERIAL(RefNode, AObject)
ADDTable RefNode::describe() {
  return ADDTable(1)
      .field<&RefNode::m_n>("m_n")
      .field<&RefNode::m_next>("m_next")
      .field<&RefNode::m_last>("m_last")
      .field<&RefNode::m_around>("m_around")
      .field<&RefNode::m_links>("m_links")
      .field<&RefNode::m_linkSet>("m_linkSet")
      .field<&RefNode::m_kids>("m_kids");
}

/// Node i of `n` refers to node i + 1 (ahead), to the last node (as every node does, so that
/// many references wait for one object), to i - 1 and i + 2 from an array, and to i + 3 and
/// i - 2 from values in an array and in a set. Every fifth node owns a child that refers
/// back to its owner and ahead to the next node.
struct Expected {
  Owner<RefNode> root;
  std::vector<RefNode*> nodes;
};

Expected makeModel(int n) {
  Expected e;
  e.root.reset(new RefNode);
  for (int i = 0; i < n; ++i) {
    auto* node = new RefNode;
    node->m_n = i;
    e.root->m_kids.append(node);
    e.nodes.push_back(node);
  }
  auto at = [&](int i) { return i >= 0 && i < n ? e.nodes[static_cast<size_t>(i)] : nullptr; };
  for (int i = 0; i < n; ++i) {
    RefNode* node = e.nodes[static_cast<size_t>(i)];
    node->m_next = at(i + 1);
    node->m_last = at(n - 1);
    node->m_around.append(at(i - 1));
    node->m_around.append(at(i + 2));
    node->m_links.push_back({at(i + 3), 1});
    node->m_links.push_back({at(i - 2), 2});
    node->m_linkSet.insert({at(i + 3), 2});
    node->m_linkSet.insert({at(i - 2), 1});
    if (i % 5 == 0) {
      auto* child = new RefNode;
      child->m_n = -i;
      child->m_last = node;
      child->m_next = at(i + 1);
      node->m_kids.append(child);
    }
  }
  return e;
}

/// The number of the node `p` leads to, or a marker for null.
int num(const RefNode* p) { return p ? p->m_n : 1 << 30; }

} // namespace

// References are set whether their object comes before or after them, from fields, from
// arrays of references, and from values in arrays and sets, in small reads and in reads
// large enough to place their objects in blocks.
TEST(ArchiveReferences, EveryReferenceLeadsToTheObjectItWasStoredWith) {
  for (int n : {12, 4000}) {
    SCOPED_TRACE(n);
    Expected e = makeModel(n);
    std::string bytes = AArchive::store(*e.root);
    if (n > 1000) {
      EXPECT_GT(bytes.size(), size_t(64 * 1024));
    }
    Owner<RefNode> back = AArchive::loadAs<RefNode>(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->m_kids.size(), n);
    for (int i = 0; i < n; ++i) {
      const RefNode& a = *e.root->m_kids[i];
      const RefNode& b = *back->m_kids[i];
      ASSERT_EQ(b.m_n, i);
      EXPECT_EQ(num(b.m_next), num(a.m_next));
      EXPECT_EQ(b.m_last, back->m_kids[n - 1]);
      ASSERT_EQ(b.m_around.size(), 2);
      EXPECT_EQ(num(b.m_around[0]), num(a.m_around[0]));
      EXPECT_EQ(num(b.m_around[1]), num(a.m_around[1]));
      ASSERT_EQ(b.m_links.size(), 2u);
      EXPECT_EQ(num(b.m_links[0].m_to), num(a.m_links[0].m_to));
      EXPECT_EQ(num(b.m_links[1].m_to), num(a.m_links[1].m_to));
      ASSERT_EQ(b.m_linkSet.size(), 2u);
      auto ia = a.m_linkSet.begin();
      for (const RefLink& l : b.m_linkSet) EXPECT_EQ(num(l.m_to), num((ia++)->m_to));
      ASSERT_EQ(b.m_kids.size(), a.m_kids.size());
      if (b.m_kids.size()) {
        EXPECT_EQ(b.m_kids[0]->m_last, &b);
        EXPECT_EQ(b.m_kids[0]->m_next, b.m_next);
      }
      // Pointers lead into the model read, never into the one stored.
      for (const RefNode* p : {b.m_next, b.m_around[0], b.m_links[0].m_to})
        if (p) {
          EXPECT_EQ(p, back->m_kids[p->m_n]);
        }
    }
    EXPECT_EQ(AArchive::store(*back), bytes);
  }
}
