/// \file GNode.h
/// The nodes of graphics trees: every node may carry a tag by which references and picks
/// name it, and a group owns its sub-nodes in order.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"

#include <cstdint>

/// A node flag of the graphics library kept on every node.
namespace GNodeFlags {
inline constexpr uint32_t kLineLike = 0x200; ///< drawn as a line of its category (imported curves)
} // namespace GNodeFlags

class Drawer;
class Exporter;
class Outline;

class GNode : public AObject {
  DECLARE_SERIAL(GNode)
public:
  GNode() = default;

  /// -1 when the node is untagged. Tags stay stable across regenerations.
  int32_t getTag() const { return m_tag; }
  void setTag(int32_t tag) { m_tag = tag; }
  /// The category the node is drawn in; invalid for its group's.
  ElementId getCategoryId() const { return m_categoryId; }
  void setCategoryId(ElementId id) { m_categoryId = id; }
  /// The node's own flags of the graphics library (`GNodeFlags`).
  uint32_t getNodeFlags() const { return m_nodeFlags; }
  void setNodeFlags(uint32_t set, uint32_t clear) { m_nodeFlags = (m_nodeFlags | set) & ~clear; }

  /// Adds the node's extent to `box`; a group adds its sub-nodes'.
  virtual void addToBox(Outline& box) const;
  /// Whether the ray from `origin` along the unit `direction` passes within `tolerance` of
  /// the node; the parameter along the ray and the nearest point on the node. Groups are
  /// walked by the picker, not here.
  virtual bool hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                        Vec3* point) const;

  /// Draws the node with a drawer made for it below `parent`, when that drawer says the
  /// node shows.
  void draw(const Drawer& parent) const;
  /// Draws the node's own content with its drawer; a plain node draws nothing.
  virtual void internalDraw(const Drawer& drawer) const;
  /// Exports the node; a plain node exports nothing.
  virtual void exportTo(const Exporter& exporter) const;

private:
  int32_t m_tag = -1;
  ElementId m_categoryId;
  uint32_t m_nodeFlags = 0;
};

class GGroup : public GNode {
  DECLARE_SERIAL(GGroup)
public:
  GGroup() = default;

  int getNodeCount() const { return m_nodes.size(); }
  GNode* getNode(int i) const { return m_nodes[i]; }
  /// Appends `node`; the group owns it from now on.
  void addNode(Owner<GNode> node) { m_nodes.append(std::move(node)); }
  /// Deletes sub-node i.
  void removeNode(int i) { m_nodes.removeAt(i); }
  /// Hands sub-node i to the caller and removes it from the group.
  Owner<GNode> takeNode(int i) { return m_nodes.takeAt(i); }
  /// The first sub-node (not looking into nested groups) with `tag`, or null.
  GNode* findTaggedNode(int32_t tag) const;
  void addToBox(Outline& box) const override;
  /// Draws and exports the sub-nodes in order.
  void internalDraw(const Drawer& drawer) const override;
  void exportTo(const Exporter& exporter) const override;
  /// Picking walks the sub-nodes in the group's own frame, put in `frame` (the identity
  /// here); false leaves the whole group out of picking for now. When no sub-node is hit,
  /// the group's own hitByRay (in that frame) may still hit it.
  virtual bool getPickFrame(Trf* frame) const;

private:
  OwnerArr<GNode> m_nodes;
};
