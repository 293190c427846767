/// \file GeomResolution.h
/// Finding the graphics node that a reference to generated geometry names: by tag in a
/// group of graphics, in an element's geometry table and in its base graphics.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"

class AObject;
class ControlledConstDocAccess;
class Element;
class GGroup;
class GNode;
class GeomRef;
class Pick;

/// The node with `tag` among the group's sub-nodes, looking into untagged sub-groups (a hit
/// there is the answer); tagged groups other than the match are not entered. Null for a null
/// group or when nothing has the tag.
GNode* getGNodeFromGGroupAndTag(const ControlledConstDocAccess& access, const GGroup* group, int tag);

/// The node of the reference's tag: the element's geometry table first, then its base
/// graphics. The reference must name this element. Intermediate tags play no part here.
AObject* getAObjectFromGeomRef(const Element* element, const GeomRef& ref);
/// The element converts the pick to a reference, whose node is then looked up.
AObject* getAObjectFromPick(const Element* element, const Pick& pick);

/// The node of `tag` under the intermediate tags (each must lead to a group) in the element's
/// base graphics. View-specific graphics are the views' own and are not reached from here:
/// with a view id the answer is null.
GNode* findGeomNodeInGraphics(const Element* element, int tag, const Arr<int>& intermediateTags,
                              ElementId viewId);
/// The view's graphics (see above), then the element's geometry table (without the
/// intermediate tags), then its base graphics.
GNode* findGeomNode(const Element* element, int tag, const Arr<int>& intermediateTags, ElementId viewId);
