// The camera's interactive face: its crop region (four lines in the plane of the eye, each
// with a round grip at its middle), the dragging of its grips, its rotation and mirroring
// with other elements, and the in-view clip box that shows the region in the camera's own
// view and passes everything on to the camera.

#include "kelgar/PlanarFace.h"
#include "kelgar/Plane.h"
#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Trf.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kGripBitmap = 143;
constexpr int kDefaultCommands[4] = {cmd::kMoveClipPlane, cmd::kMoveClipPlane, cmd::kMoveClipPlane,
                                     cmd::kMoveClipPlane};
// Slots in the order callers of generateCropBoxGNode use: axis 1 side 0, axis 1 side 1, axis 0
// side 1, axis 0 side 0. The values must match the cases in Viewer::movePick, which picks the clip
// offset to change by them.
constexpr int kDefaultTags[4] = {6, 7, 9, 8};
// The built-in category "Crop Boundary", whose style the in-view clip box draws in.
constexpr int kCropBoundaryStyle = -2000536;

// The path's first entry is the element; the tags follow it.
int lastTagOf(const Pick& pick) {
  const Arr<int>& path = pick.getTagPath();
  // A path without tags gives -1, which no case of movePick handles.
  return path.size() >= 2 ? path[path.size() - 1] : -1;
}
} // namespace

// Cuts the four side planes with the plane through the eye, then trims each resulting line where
// it meets its two neighbours. All three outputs may be null; their entries share the index k.
void Viewer::getCropBoxLines(bool* active, OwnerArr<GLine>* lines, Vec3* middles) const {
  Vec3 right, up, forward;
  getBasis(&right, &up, &forward);
  double eyeArr[3];
  getEyePos(eyeArr);
  Vec3 eye = vecFromArray(eyeArr);
  Plane viewPlane;
  viewPlane.setArbitraryPlane(eye, forward);
  Vec3 points[4], dirs[4];
  for (int k = 0; k < 4; ++k) {
    // k = 0, 1, 2, 3 gives axis/side 0/0, 1/0, 0/1, 1/1. Consecutive sides thus lie on different
    // axes and run round the rectangle, which the trimming below relies on.
    int axis = k % 2, side = k / 2;
    Vec3 p, n;
    bool on = getClipPlane(axis, side, &p, &n);
    // An inactive side is only reported here. Its line is still computed, because the neighbouring
    // sides need it to find their ends.
    if (active) active[k] = on;
    Plane sidePlane;
    sidePlane.setArbitraryPlane(p, n);
    bool one = intersectPlanes(sidePlane, viewPlane, &points[k], &dirs[k]);
    DBG_ASSERT_MSG(one, "a crop side does not meet the plane of the eye in one line");
  }
  Vec3 starts[4], ends[4];
  for (int k = 0; k < 4; ++k) {
    double t1 = 0, t2 = 0;
    // The neighbours are k - 1 and k + 1 round the ring; adding 3 instead of subtracting 1 keeps
    // the index from going negative. For k = 0 they are 3 and 1.
    bool a = intersectLines(points[k], dirs[k], points[(k + 3) % 4], dirs[(k + 3) % 4], &t1);
    bool b = intersectLines(points[k], dirs[k], points[(k + 1) % 4], dirs[(k + 1) % 4], &t2);
    if (a && b) {
      // The parameters are sorted so the line runs along dirs[k] whichever neighbour is met first:
      // t1 = 4 and t2 = -2 give a line from -2 to 4 with its middle at 1.
      double lo = std::min(t1, t2), hi = std::max(t1, t2);
      starts[k] = vecAdd(points[k], vecScale(dirs[k], lo));
      ends[k] = vecAdd(points[k], vecScale(dirs[k], hi));
      if (middles) middles[k] = vecScale(vecAdd(starts[k], ends[k]), 0.5);
    } else {
      // Without both corners the line becomes a stub one direction vector long, and middles[k] is
      // not written, so a caller has to initialise that array.
      starts[k] = points[k];
      ends[k] = vecAdd(points[k], dirs[k]);
    }
  }
  if (lines) {
    lines->clear();
    // Inactive sides are included, so that lines[k] stays in step with active[k].
    for (int k = 0; k < 4; ++k) lines->append(Owner<GLine>(new GLine(starts[k], ends[k])));
  }
}

// Builds a new group with a line and a grip for each active side. Null commands or tags select the
// defaults; given arrays need four entries in the slot order of kDefaultTags. With a grips array
// the grips go there, owned by it, and the group holds only the lines.
GNode* Viewer::generateCropBoxGNode(const int* commands, const int* tags, bool swap,
                                    OwnerArr<GBitmap>* grips) const {
  if (!commands) commands = kDefaultCommands;
  if (!tags) tags = kDefaultTags;
  // Maps side k to its slot. With the default tags, k = 0 takes slot 3, tag 8, and movePick case 8
  // changes offset (0, 0), the very side k = 0 stands for; k = 1, 2, 3 get tags 6, 9 and 7 in the
  // same way.
  static constexpr int kOrder[4] = {3, 0, 2, 1};
  // Exchanges the slots of the two axis 0 sides only: k = 0 now gets tag 9 and k = 2 tag 8.
  static constexpr int kSwapped[4] = {2, 0, 3, 1};
  const int* order = swap ? kSwapped : kOrder;
  bool active[4];
  OwnerArr<GLine> lines;
  Vec3 middles[4] = {};
  getCropBoxLines(active, &lines, middles);
  auto* group = new GFlagGroup(GNodeFlags::kGroup);
  for (int k = 0; k < 4; ++k) {
    if (!active[k]) continue;
    auto* grip = new GBitmap(kGripBitmap, middles[k]);
    grip->setControlCommand(commands[order[k]], false);
    grip->setTag(tags[order[k]]);
    grip->setFlags(GNodeFlags::kLeaf,
                   GNodeFlags::kHidden | GNodeFlags::kSecret | GNodeFlags::kNoSnap);
    if (grips)
      grips->append(Owner<GBitmap>(grip));
    else
      group->addNode(Owner<GNode>(grip));
  }
  for (int k = 0; k < 4; ++k)
    if (active[k])
      group->addNode(Owner<GNode>(new GLine(lines[k]->getStart(), lines[k]->getEnd())));
  return group;
}

GNode* Viewer::generateCropBoxForInViewClipElem() const {
  return generateCropBoxGNode(nullptr, nullptr, false, nullptr);
}

// Handles a drag in three stages: a pick of the whole element becomes a plain move, a call with
// atoms only reports the camera's atom and changes nothing, and otherwise the last tag decides
// which quantity the vector changes.
void Viewer::movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) {
  if (pick.getElementId().isValid() && pick.getTagPath().size() <= 1) {
    move(vector, atoms);
    return;
  }
  if (atoms) {
    atoms->append(atom(id()));
    return;
  }
  Vec3 v = vecFromArray(vector);
  double e[3], u[3], t[3], a[3];
  getEyePos(e);
  getUpDir(u);
  getTargetPos(t);
  getAxisDir(a);
  Vec3 eye = vecFromArray(e), target = vecFromArray(t);
  // The axis must have unit length, since the target drag below projects onto it with a bare dot
  // product.
  Vec3 axis = vecUnitOr(vecFromArray(a), {0, 0, 1});
  Vec3 right, up, forward;
  getBasis(&right, &up, &forward);
  int tag = lastTagOf(pick);
  // Captures by reference, so it must run after eye or target has been updated, while forward and
  // up still hold the directions from before the drag. If eye and target coincide, the old forward
  // direction stays.
  auto turnTowardsTarget = [&](bool keepRight) {
    Vec3 f = vecUnitOr(vecSub(target, eye), forward);
    Vec3 newUp;
    // Either way up ends at right angles to f. Keeping the right: forward +y and up +z give right
    // +x, and for f = (0, 0.6, 0.8) the new up is (0, -0.8, 0.6).
    if (keepRight) {
      // The image's own right, not the flipped one: a flipped camera mirrors its image left
      // for right, and turning it must not stand the image on its head.
      newUp = vecCross(vecCross(forward, up), f);
    } else {
      // Looking along the axis leaves no side direction: keep the old up then.
      Vec3 side;
      newUp = vecUnit(vecCross(f, axis), side) ? vecCross(side, f) : up;
    }
    double fv[3], uv[3];
    vecToArray(f, fv);
    vecToArray(newUp, uv);
    setForwardDir(fv);
    setUpDir(uv);
  };
  switch (tag) {
  case 2: {
    eye = vecAdd(eye, v);
    double ev[3];
    vecToArray(eye, ev);
    setEyePos(ev);
    turnTowardsTarget(false);
    break;
  }
  case 3:
  case 4: {
    Vec3 moved = vecAdd(target, v);
    // Splits the drag along the axis: with axis +z and v = (1, 2, 3), tag 3 moves the target by
    // (0, 0, 3) and tag 4 by (1, 2, 0).
    double along = vecDot(vecSub(moved, target), axis);
    target =
        tag == 3 ? vecAdd(target, vecScale(axis, along)) : vecSub(moved, vecScale(axis, along));
    double tv[3];
    vecToArray(target, tv);
    setTargetPos(tv);
    // Moving the target along the axis leaves the heading alone, so the right direction carries
    // over. Moving it across the axis can turn the heading, so up is rebuilt from the axis.
    turnTowardsTarget(tag == 3);
    break;
  }
  // Only the part of the drag along the side's own direction counts: with up +z, v = (1, 0, 2)
  // adds 2 to the offset.
  case 6: setClipOffset(1, 0, getClipOffset(1, 0) + vecDot(v, up)); break;
  case 7: setClipOffset(1, 1, getClipOffset(1, 1) + vecDot(v, up)); break;
  case 8: setClipOffset(0, 0, getClipOffset(0, 0) + vecDot(v, right)); break;
  case 9: setClipOffset(0, 1, getClipOffset(0, 1) + vecDot(v, right)); break;
  case 10: setClipOffset(2, 0, getClipOffset(2, 0) + vecDot(v, forward)); break;
  case 11: setClipOffset(2, 1, getClipOffset(2, 1) + vecDot(v, forward)); break;
  case 12: setProjDist(getProjDist() + vecDot(v, forward)); break;
  case 13: setNearDist(getNearDist() + vecDot(v, forward)); break;
  case 14: setFarDist(getFarDist() + vecDot(v, forward)); break;
  // An unknown tag changes nothing, so it returns before the camera is marked touched.
  default: {
    char text[96];
    std::snprintf(text, sizeof text, "Viewer::move : DO SOMETHING WITH : pick.getLastTag(1) = %d\n",
                  tag);
    dbgWarn(__LINE__, __FILE__, text);
    return;
  }
  }
  markAtomTouched(AtomType::Finish, -1);
}

namespace {
// Transforms the five vectors of a camera: eye and target as points, the rest as vectors.
void transformViewer(Viewer* viewer, const Trf& trf) {
  // All five vectors are read before the first setter runs, so no setter can influence a later
  // read. Directions must not pick up the translation: a half turn about the vertical through (10,
  // 0, 0) takes the eye from the origin to (20, 0, 0), but forward (1, 0, 0) to (-1, 0, 0).
  double e[3], u[3], f[3], t[3], a[3];
  viewer->getEyePos(e);
  viewer->getUpDir(u);
  viewer->getForwardDir(f);
  viewer->getTargetPos(t);
  viewer->getAxisDir(a);
  vecToArray(trf.transformPoint(vecFromArray(e)), e);
  vecToArray(trf.transformVector(vecFromArray(u)), u);
  vecToArray(trf.transformVector(vecFromArray(f)), f);
  vecToArray(trf.transformPoint(vecFromArray(t)), t);
  vecToArray(trf.transformVector(vecFromArray(a)), a);
  viewer->setEyePos(e);
  viewer->setUpDir(u);
  viewer->setForwardDir(f);
  viewer->setTargetPos(t);
  viewer->setAxisDir(a);
}
} // namespace

void ViewerMoveHelper::rotate(GLine* axis, double angle, Arr<Atom>* atoms) {
  Viewer* viewer = getViewer();
  DBG_ASSERT_MSG(viewer, "rotating a camera helper without its camera");
  if (atoms) {
    atoms->append(Viewer::atom(viewer->id()));
    return;
  }
  Trf trf;
  // The turn is about the line from start to end, so swapping its ends reverses the turn. A null
  // axis or one that yields no rotation leaves the camera unchanged.
  if (!axis ||
      !trf.setToRotationAtPoint(axis->getStart(), vecSub(axis->getEnd(), axis->getStart()), angle))
    return;
  transformViewer(viewer, trf);
}

void ViewerMoveHelper::mirror(const Plane& plane, const Arr<ElementId>&, Arr<Atom>* atoms) {
  Viewer* viewer = getViewer();
  DBG_ASSERT_MSG(viewer, "mirroring a camera helper without its camera");
  if (atoms) {
    atoms->append(Viewer::atom(viewer->id()));
    return;
  }
  Trf trf;
  if (!trf.setToMirror(plane.getOrigin(), plane.getNormal())) return;
  transformViewer(viewer, trf);
}

// -------------------------------------------------------------------------------------------
// In-view clip box

IMPLEMENT_SERIAL(InViewClipBox, Element)

ADDTable InViewClipBox::describe() {
  // The camera's id is the only field recorded; the outline is computed from the camera whenever
  // it is drawn.
  return ADDTable(1).field<&InViewClipBox::m_viewerId>("m_viewerId");
}

InViewClipBox::InViewClipBox(const ControlledDocAccess& access, ElementId viewerId)
    : Element(access), m_viewerId(viewerId) {}

InViewClipBox::~InViewClipBox() = default;

// Looks the camera up by id on each call. Callers use the result without a null test, so the
// camera must exist as long as its box is in use.
Viewer* InViewClipBox::getViewer() const {
  auto* viewer = dynamic_cast<Viewer*>(getOtherElement(m_viewerId));
  DBG_ASSERT_MSG(viewer, "an in-view clip box without its camera");
  return viewer;
}

GRep* InViewClipBox::generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>*) {
  // The box shows only in the view that looks through its own camera; a null view hides it too.
  if (!view || view->getViewerId() != m_viewerId) {
    if (visible) *visible = false;
    return nullptr;
  }
  auto* rep = new GRep;
  rep->addNode(Owner<GNode>(getViewer()->generateCropBoxForInViewClipElem()));
  rep->setStyleId(ElementId(kCropBoundaryStyle));
  // The graphics carry the box's id but the camera's grip tags, so movePick can hand a pick to the
  // camera unchanged.
  rep->setElementId(id());
  return rep;
}

// Empty because the box has no position of its own to move.
void InViewClipBox::move(const double* const, Arr<Atom>*) {}

void InViewClipBox::movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) {
  Viewer* viewer = getViewer();
  // The change lands on the camera, not on the picked box, so the camera is registered before it
  // is modified.
  getControlledDocAccess().registerElementForUserChange(viewer->id());
  viewer->movePick(vector, pick, atoms);
}

const MoveHelper* InViewClipBox::getMoveHelper() const {
  return const_cast<InViewClipBox*>(this)->getMoveHelper();
}

MoveHelper* InViewClipBox::getMoveHelper() {
  // Created on first use and kept by the box; the const overload comes here too, so both return
  // the same helper.
  if (!m_pMoveHelper) m_pMoveHelper.reset(new InViewClipBoxMoveHelper(this));
  return m_pMoveHelper.get();
}

Err InViewClipBox::finishOrGetParents(Arr<Atom>* parents) {
  // Names the camera's atom as a parent, since the box's graphics depend on the camera's state.
  if (parents) parents->append(Viewer::atom(m_viewerId));
  return Element::finishOrGetParents(parents);
}

void InViewClipBox::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                       qel::Set<ElementId>* referenced) {
  if (parents) parents->insert(m_viewerId);
  Element::addDeletionParents(parents, dependencySets, referenced);
}

bool InViewClipBox::canDeletePick(const Pick&, const PickPredicate&) const { return false; }

bool InViewClipBox::onCommand(CanvasInterface* canvas, const Pick* pick, int command,
                              Editor** editor, Err* result) {
  return getViewer()->onCommand(canvas, pick, command, editor, result);
}

bool InViewClipBox::onUpdateCommand(CanvasInterface* canvas, bool flag, const Pick* pick,
                                    int command, ActionUI* ui) {
  return getViewer()->onUpdateCommand(canvas, flag, pick, command, ui);
}

Err InViewClipBox::listParams(Arr<ElementId>* ids) {
  Arr<ElementId> theirs;
  Err err = getViewer()->listParams(&theirs);
  if (err != ErrSuccess) return err;
  // Offers just those of these four parameters that the camera itself lists, in this order,
  // appended to what ids already holds. If the camera's listing fails, ids is left untouched.
  for (int p : {-1005106, -1005107, -1005108, -1005109})
    if (theirs.contains(ElementId(p))) ids->append(ElementId(p));
  return ErrSuccess;
}

Err InViewClipBox::getParamInt(ElementId paramId, int* value) {
  return getViewer()->getParamInt(paramId, value);
}

Err InViewClipBox::setParamInt(ElementId paramId, int value) {
  Viewer* viewer = getViewer();
  getControlledDocAccess().registerElementForUserChange(viewer->id());
  return viewer->setParamInt(paramId, value);
}

// Holds for whatever is picked, in keeping with the empty InViewClipBox::move.
bool InViewClipBoxMoveHelper::shouldSuppressMove(const ControlledConstDocAccess&,
                                                 const Arr<Pick*>&) {
  return true;
}
