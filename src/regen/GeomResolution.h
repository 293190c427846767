/// \file GeomResolution.h
/// Finding the graphics node that a reference to generated geometry names (by tag in a group
/// of graphics, in an element's geometry table and base graphics, in a view's graphics and
/// through instances into their symbols), and turning it into what dimensions measure: a
/// straight segment or an arc as the geometry lies in a plane.
#pragma once

#include "regen/GeomRef.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"

class AObject;
class ControlledConstDocAccess;
class Element;
class GArc;
class GGroup;
class GLine;
class GNode;
class GRep;
class Pick;
class Plane;
class Trf;

/// The node with `tag` among the group's sub-nodes, looking into untagged sub-groups (a hit
/// there is the answer); tagged groups other than the match are not entered. An instance
/// ends the search of the group: the search goes on only in its symbol (its geometry table,
/// then its base graphics), and the instance's transform is added onto `trf` when given.
/// Null for a null group or when nothing has the tag.
GNode* getGNodeFromGGroupAndTag(const ControlledConstDocAccess& access, const GGroup* group,
                                int tag, Trf* trf = nullptr);

/// The node of the reference's tag: the element's geometry table first, then its base
/// graphics. The reference must name this element. Intermediate tags play no part here.
/// `trf`, when given, starts as the identity and gathers the transforms of the instances
/// passed on the way.
AObject* getAObjectFromGeomRef(const Element* element, const GeomRef& ref, Trf* trf = nullptr);
/// The element converts the pick to a reference, whose node is then looked up.
AObject* getAObjectFromPick(const Element* element, const Pick& pick);

/// The graphics a view keeps of its own for an element (no fall-back to the base graphics),
/// or null; the views install it. Without it no view has graphics of its own.
using ViewGraphicsLookup = GRep* (*)(const Element* view, ElementId element);
void setViewGraphicsLookup(ViewGraphicsLookup lookup);

/// The node of `tag` under the intermediate tags (each must lead to a group) in the
/// element's graphics: those of the view when a view id is given, else its base graphics.
GNode* findGeomNodeInGraphics(const Element* element, int tag, const Arr<int>& intermediateTags,
                              ElementId viewId);
/// The view's graphics (see above), then the element's geometry table (without the
/// intermediate tags), then its base graphics.
GNode* findGeomNode(const Element* element, int tag, const Arr<int>& intermediateTags,
                    ElementId viewId);

/// What the node is as a segment in the plane: a whole line or an end point of a curve, or
/// the trace of a flat face standing upright on the plane. ErrSuccess; ErrFailure when the
/// geometry cannot give the answer; ErrNotSupported for a kind that does not answer this.
Err segmentFromGeomNode(const GNode* node, GeomRef::Point point, const Plane& plane, GLine* line);
/// The element's answer first; else the model's node as a segment, replaced by the view's
/// own node when the model's failed or both lie on one line.
Err segmentFromElementTag(const Element* element, int tag, const Arr<int>& intermediateTags,
                          GeomRef::Point point, const Plane& plane, ElementId viewId, GLine* line);
/// The element's answer first; else an arc lying in a plane parallel to `plane`, or the
/// circle where a cylindrical face standing on the plane meets it.
Err arcFromElementTag(const Element* element, int tag, const Arr<int>& intermediateTags,
                      GeomRef::Point point, const Plane& plane, ElementId viewId, GArc* arc);
/// Whether two segments lie on one line.
bool segmentsOnSameLine(const GLine& a, const GLine& b);
/// The reference as a segment (`line`) or an arc (`arc`; exactly one is given) in the plane,
/// following the reference into the symbols of instances and back into model coordinates.
Err resolveGeomRefInPlane(const GeomRef& ref, const Plane& plane,
                          const ControlledConstDocAccess& access, ElementId viewId, GLine* line,
                          GArc* arc);
