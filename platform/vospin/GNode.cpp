/*
 * Walks graphics trees: a group passes drawing, export and extents on to its sub-nodes in order
 * and skips null ones, while a plain node's versions do nothing. Drawing alternates between draw,
 * which makes a drawer and tests visibility, and internalDraw, through which a group calls draw on
 * its sub-nodes, so a group that does not show hides its whole subtree.
 */
#include "vospin/GNode.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"
#include "vospin/Drawer.h"

IMPLEMENT_SERIAL(GNode, AObject)

ADDTable GNode::describe() {
  return ADDTable(2)
      .field<&GNode::m_tag>("m_tag")
      .field<&GNode::m_categoryId>("m_categoryId")
      .field<&GNode::m_nodeFlags>("m_nodeFlags");
}

IMPLEMENT_SERIAL(GGroup, GNode)

ADDTable GGroup::describe() { return ADDTable(1).field<&GGroup::m_nodes>("m_nodes"); }

// Searching for -1 finds the first untagged node, since that is the default tag.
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

void GNode::draw(const Drawer& parent) const {
  Drawer drawer(parent, this);
  if (drawer.isCurrentNodeVisible()) internalDraw(drawer);
}

void GNode::internalDraw(const Drawer&) const {}

void GNode::exportTo(const Exporter&) const {}

void GGroup::internalDraw(const Drawer& drawer) const {
  for (GNode* node : m_nodes)
    if (node) node->draw(drawer);
}

void GGroup::exportTo(const Exporter& exporter) const {
  for (GNode* node : m_nodes)
    if (node) node->exportTo(exporter);
}

bool GGroup::getPickFrame(Trf* frame) const {
  *frame = Trf();
  return true;
}
