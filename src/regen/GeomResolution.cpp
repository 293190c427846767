#include "regen/GeomResolution.h"

#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "regen/GeomRef.h"
#include "tarnel/Debug.h"
#include "vospin/GNode.h"
#include "vospin/GRep.h"
#include "vospin/Pick.h"

namespace {

/// The element's base graphics, then the geometry node under them.
GNode* findInBaseGraphics(const Element* element, int tag) {
  if (!element->id().isValid()) return nullptr;
  const GRep* grep = element->getGRep();
  if (!grep) return nullptr;
  ControlledConstDocAccess none;
  if (GNode* node = getGNodeFromGGroupAndTag(none, grep, tag)) return node;
  GNode* geometry = grep->getGeometry();
  if (!geometry) return nullptr;
  if (geometry->getTag() == tag) return geometry;
  return getGNodeFromGGroupAndTag(none, dynamic_cast<GGroup*>(geometry), tag);
}

} // namespace

GNode* getGNodeFromGGroupAndTag(const ControlledConstDocAccess& access, const GGroup* group, int tag) {
  if (!group) return nullptr;
  for (int i = 0; i < group->getNodeCount(); ++i) {
    GNode* node = group->getNode(i);
    if (!node) continue;
    if (node->getTag() == tag) return node;
    if (node->getTag() != -1) continue; // tagged groups other than the match are not entered
    if (auto* sub = dynamic_cast<GGroup*>(node))
      if (GNode* found = getGNodeFromGGroupAndTag(access, sub, tag)) return found;
  }
  return nullptr;
}

AObject* getAObjectFromGeomRef(const Element* element, const GeomRef& ref) {
  DBG_ASSERT(element && ref.getElementId() == element->id());
  if (GNode* node = element->getGeometryFromId(ref.getGeomTag())) return node;
  return findInBaseGraphics(element, ref.getGeomTag());
}

AObject* getAObjectFromPick(const Element* element, const Pick& pick) {
  GeomRef ref;
  element->convertPickToGeomRef(pick, &ref);
  if (ref.getElementId() != element->id()) return nullptr;
  return getAObjectFromGeomRef(element, ref);
}

GNode* findGeomNodeInGraphics(const Element* element, int tag, const Arr<int>& intermediateTags,
                              ElementId viewId) {
  if (viewId.isValid() || !element->id().isValid()) return nullptr;
  if (intermediateTags.isEmpty()) return findInBaseGraphics(element, tag);
  const GRep* grep = element->getGRep();
  if (!grep) return nullptr;
  ControlledConstDocAccess none;
  const GGroup* root = grep;
  for (int t : intermediateTags) {
    root = dynamic_cast<GGroup*>(getGNodeFromGGroupAndTag(none, root, t));
    if (!root) return nullptr;
  }
  return getGNodeFromGGroupAndTag(none, root, tag);
}

GNode* findGeomNode(const Element* element, int tag, const Arr<int>& intermediateTags, ElementId viewId) {
  if (viewId.isValid())
    if (GNode* node = findGeomNodeInGraphics(element, tag, intermediateTags, viewId)) return node;
  if (GNode* node = element->getGeometryFromId(tag)) return node;
  return findGeomNodeInGraphics(element, tag, intermediateTags, ElementId());
}
