#include "vospin/GNode.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"

IMPLEMENT_SERIAL(GNode, AObject)

ADDTable GNode::describe() { return ADDTable(1).field<&GNode::m_tag>("m_tag"); }

IMPLEMENT_SERIAL(GGroup, GNode)

ADDTable GGroup::describe() { return ADDTable(1).field<&GGroup::m_nodes>("m_nodes"); }

GNode* GGroup::findTaggedNode(int32_t tag) const {
  for (GNode* node : m_nodes)
    if (node && node->getTag() == tag) return node;
  return nullptr;
}

void GNode::addToBox(Outline&) const {}

bool GNode::hitByRay(const Vec3&, const Vec3&, double, double*, Vec3*) const { return false; }

void GGroup::addToBox(Outline& box) const {
  for (GNode* node : m_nodes)
    if (node) node->addToBox(box);
}
