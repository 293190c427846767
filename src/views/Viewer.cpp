// The camera of a model view: its data, basis and clip planes, the synchronisation of its
// frame with its view's, its parameters, commands and deletion rules, and its in-view
// clip box. The crop region's graphics and grips are in ViewerCrop.cpp.

#include "views/Viewer.h"

#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "model/UpgradeElementHistorySet.h"
#include "params/ParamId.h"
#include "params/ScaleText.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/ActionUI.h"
#include "views/DBView.h"
#include "views/SimpleDragEditorFactory.h"
#include "views/ViewCanvasLink.h"
#include "views/Viewport.h"
#include "vospin/GBitmap.h"
#include "vospin/GRep.h"

#include <cmath>

// The category facts table (params/CategoryUtil.h, whose object types clash with the views').
class CategoryInfo;
const CategoryInfo* getCategoryInfo(ElementId category);

IMPLEMENT_SERIAL(Viewer, Element)

ADDTable Viewer::describe() {
  return ADDTable(4)
      .field<&Viewer::m_eyePos>("m_eyePos")
      .field<&Viewer::m_upDir>("m_upDir")
      .field<&Viewer::m_forwardDir>("m_forwardDir")
      .field<&Viewer::m_targetPos>("m_targetPos")
      .field<&Viewer::m_axisDir>("m_axisDir")
      .field<&Viewer::m_dbViewId>("m_dbViewId")
      .field<&Viewer::m_clipOffset>("m_clipOffset")
      .field<&Viewer::m_clipActive>("m_clipActive")
      .field<&Viewer::m_flipped>("m_flipped")
      .field<&Viewer::m_projMethodType>("m_projMethodType")
      .field<&Viewer::m_inViewClipBox>("m_inViewClipBox")
      .oldField<&Viewer::readOldName>("m_name")
      .postRead<&Viewer::postRead>();
}

namespace {
// Axis-major, two values per axis: right 100, left -100, top 100, bottom -100, far 100, near 0.
// Each is a signed distance from the eye along its basis vector, so left and bottom are negative.
const std::vector<double> kDefaultOffsets = {100.0, -100.0, 100.0, -100.0, 100.0, 0.0};

// Maps an axis (0 right, 1 up, 2 forward) and a side to the index shared by both clip arrays; axis
// 1, side 1 gives 3, the bottom.
int slot(int axis, int side) {
  DBG_ASSERT_MSG(axis >= 0 && axis < 3 && side >= 0 && side < 2,
                 "a clip plane is axis 0 to 2, side 0 or 1");
  return axis * 2 + side;
}

// Camera parameters.
constexpr int kEyeElevation = -1005000;
constexpr int kTargetElevation = -1005002;
// The six offset ids count down from right to near in slot order, as do the six flag ids below.
// The parameter methods subtract an id from the first of its run to get the slot, so the runs must
// stay contiguous.
constexpr int kRightOffset = -1005100;
constexpr int kNearOffset = -1005105;
constexpr int kRightActive = -1005106;
constexpr int kNearActive = -1005111;
constexpr int kDetailNumber = -1006602;

} // namespace

// Both arrays start at six entries because the clip accessors index them without a length check.
Viewer::Viewer() : m_clipOffset(kDefaultOffsets), m_clipActive(6, 0) {}

Viewer::Viewer(const ControlledDocAccess& access, const double* eye, const double* up,
               const double* forward, const double* target, const double* axis)
    : Element(access), m_clipOffset(kDefaultOffsets), m_clipActive(6, 0) {
  // Virtual calls made in a constructor reach this class's own setters, so an override in a
  // derived class does not run here.
  setEyePos(eye);
  setUpDir(up);
  setForwardDir(forward);
  setTargetPos(target);
  setAxisDir(axis);
}

Viewer::~Viewer() = default;

// Restores what the other methods rely on after reading: two arrays of exactly six entries and a
// known projection type.
void Viewer::postRead(uint32_t) {
  // Arrays of another length (old or damaged data) fall back to the defaults.
  if (m_clipOffset.size() != 6) m_clipOffset = kDefaultOffsets;
  // A damaged flag array turns every plane off, so a doubtful camera clips nothing.
  if (m_clipActive.size() != 6) m_clipActive.assign(6, 0);
  if (m_projMethodType != PMT_Parallel && m_projMethodType != PMT_Perspective)
    m_projMethodType = PMT_Parallel;
}

// Eye and target are both the origin, so setDefaultUpDir leaves this camera unchanged until they
// are apart.
Viewer* Viewer::makeDefaultViewer(ADocument* doc, bool transient) {
  const double eye[3] = {0, 0, 0}, up[3] = {0, 0, 1}, forward[3] = {0, 1, 0}, target[3] = {0, 0, 0},
               axis[3] = {0, 0, 1};
  auto* viewer = new Viewer(ControlledDocAccess(doc), eye, up, forward, target, axis);
  doc->addElement(viewer, ElementId());
  if (transient) viewer->setTransient(doc, true);
  return viewer;
}

// Uses the same type and sub-id -1 that the setters mark, so an atom built here names the one they
// touch.
Atom Viewer::atom(ElementId elemId) { return Atom(AtomType::Finish, elemId, -1); }

DBView* Viewer::getDBView() const {
  // A negative id means no view is set. An element that is not a DBView also gives null through
  // the cast, so callers must test the result.
  if (m_dbViewId.asInt() < 0) return nullptr;
  return dynamic_cast<DBView*>(getOtherElement(m_dbViewId));
}

// --- setters: pre-touch, store, mark the Finish atom ------------------------------------------

void Viewer::storeVec(GPoint& field, const double* v) {
  // The pre-touch has to come before the assignment, while the element still holds the old value;
  // the mark follows once the new one is stored.
  preTouchElement();
  field = vecFromArray(v);
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::getEyePos(double* out) const { vecToArray(m_eyePos, out); }
void Viewer::setEyePos(const double* v) { storeVec(m_eyePos, v); }
void Viewer::getUpDir(double* out) const { vecToArray(m_upDir, out); }
void Viewer::setUpDir(const double* v) { storeVec(m_upDir, v); }
void Viewer::getForwardDir(double* out) const { vecToArray(m_forwardDir, out); }
void Viewer::setForwardDir(const double* v) { storeVec(m_forwardDir, v); }
void Viewer::getTargetPos(double* out) const { vecToArray(m_targetPos, out); }
void Viewer::setTargetPos(const double* v) { storeVec(m_targetPos, v); }
void Viewer::getAxisDir(double* out) const { vecToArray(m_axisDir, out); }
void Viewer::setAxisDir(const double* v) { storeVec(m_axisDir, v); }

double Viewer::getClipOffset(int axis, int side) const { return m_clipOffset[slot(axis, side)]; }

// The view is pre-touched only when the offset really differs, by exact comparison; the camera
// itself is pre-touched and marked either way.
void Viewer::setClipOffset(int axis, int side, double offset) {
  int s = slot(axis, side);
  preTouchElement();
  if (m_clipOffset[s] != offset) preTouchDBView();
  m_clipOffset[s] = offset;
  markAtomTouched(AtomType::Finish, -1);
}

bool Viewer::getClipActive(int axis, int side) const { return m_clipActive[slot(axis, side)] != 0; }

void Viewer::setClipActive(int axis, int side, bool on) {
  int s = slot(axis, side);
  preTouchElement();
  // Switching a plane changes what the view shows, so the view is recorded along with the camera,
  // even if the flag keeps its value.
  preTouchDBView();
  m_clipActive[s] = on ? 1 : 0;
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::setFlipped(bool flipped) {
  preTouchElement();
  // Flipping reverses the right vector and with it the position of both planes of axis 0, so the
  // view is recorded too.
  preTouchDBView();
  m_flipped = flipped;
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::setProjDist(double d) {
  preTouchElement();
  m_projDist = d;
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::setNearDist(double d) {
  preTouchElement();
  m_nearDist = d;
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::setFarDist(double d) {
  preTouchElement();
  m_farDist = d;
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::setDBViewId(ElementId viewId) {
  preTouchElement();
  m_dbViewId = viewId;
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::setProjectionMethodType(ProjectionMethodType type) {
  preTouchElement();
  m_projMethodType = type;
  markAtomTouched(AtomType::Finish, -1);
}

// Does nothing for a camera without a view, which lets the setters call it unconditionally. The
// view is registered for the change before it is pre-touched.
void Viewer::preTouchDBView() const {
  DBView* view = getDBView();
  if (!view) return;
  getControlledDocAccess().registerElementForUserChange(view->id());
  view->getControlledDocAccess().preTouchElement(view->id());
}

// --- geometry ---------------------------------------------------------------------------------

void Viewer::getBasis(Vec3* right, Vec3* up, Vec3* forward) const {
  double u[3], f[3];
  getUpDir(u);
  getForwardDir(f);
  // A zero vector falls back to +z for up and +y for forward, so the basis exists even for a
  // camera with zero vectors.
  Vec3 uu = vecUnitOr(vecFromArray(u), {0, 0, 1}), ff = vecUnitOr(vecFromArray(f), {0, 1, 0});
  // Forward (0,1,0) and up (0,0,1) give right (1,0,0), or (-1,0,0) when flipped. The product is
  // not normalised: right has unit length only if up and forward are perpendicular.
  Vec3 r = vecCross(ff, uu);
  if (isFlipped()) r = vecScale(r, -1.0);
  if (right) *right = r;
  if (up) *up = uu;
  if (forward) *forward = ff;
}

// Point and normal are filled in even when the plane is off; only the return value tells whether
// it clips.
bool Viewer::getClipPlane(int axis, int side, Vec3* point, Vec3* normal) const {
  Vec3 basis[3];
  getBasis(&basis[0], &basis[1], &basis[2]);
  double eye[3];
  getEyePos(eye);
  Vec3 b = basis[axis];
  // The offset is measured from the eye. With the eye at the origin and right along +x, offsets
  // 100 and -100 put the planes of axis 0 at x = 100 and x = -100.
  if (point) *point = vecAdd(vecFromArray(eye), vecScale(b, getClipOffset(axis, side)));
  // Side 0 is the far end of its axis, so its normal runs backwards along it, and side 1 runs
  // forwards; the two normals of an axis face each other across the kept region.
  if (normal) *normal = side == 0 ? vecScale(b, -1.0) : b;
  return getClipActive(axis, side);
}

// The result is a flat list with two entries per active plane, so its length is twice the number
// of planes that are on, and zero when none is.
void Viewer::getClipPlanes(Arr<Vec3>* planes) const {
  planes->clear();
  for (int a = 0; a < 3; ++a)
    for (int s = 0; s < 2; ++s) {
      Vec3 p, n;
      if (getClipPlane(a, s, &p, &n)) {
        planes->append(p);
        planes->append(n);
      }
    }
}

double Viewer::getViewScale() const {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "the view scale of a camera without its view");
  return view->getViewScale();
}

// The scale lives in the view, not in the camera. The view's transform is set again after the new
// scale is stored, and the scale parameter is marked on both elements because both show it.
void Viewer::setViewScale(double scale) {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "the view scale of a camera without its view");
  view->setViewScale(scale);
  view->setModelToProjTrfFromViewFrameInfo();
  markAtomTouched(AtomType::ElementParam, builtInParam::kViewScaleValue);
  view->markAtomTouched(AtomType::ElementParam, builtInParam::kViewScaleValue);
}

void Viewer::setDBViewFrameInfo(DBView* view) const {
  double eye[3], u[3], f[3];
  getEyePos(eye);
  getUpDir(u);
  getForwardDir(f);
  Vec3 uu = vecUnitOr(vecFromArray(u), {0, 0, 1}), ff = vecUnitOr(vecFromArray(f), {0, 1, 0});
  // Computed here and not taken from getBasis, so the flip does not reach the view's frame.
  Vec3 h = vecCross(ff, uu);
  double hv[3] = {h.x, h.y, h.z}, vv[3] = {uu.x, uu.y, uu.z};
  // The zero scale and the null view direction stand for values not supplied; the view keeps its
  // own scale.
  view->setViewFrameInfoDirectly(0.0, eye, nullptr, hv, vv);
}

void Viewer::setDBViewFrameInfoHandler(double scale, const double* origin, const double* viewDir,
                                       const double* horzDir, const double* vertDir) {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "the frame of a camera without its view");
  double eye[3], target[3];
  getEyePos(eye);
  getTargetPos(target);
  // Taken before the eye moves; it is the only part of the old camera position that survives the
  // change.
  double d = vecDist(vecFromArray(eye), vecFromArray(target));
  // A change of the view's frame is a change of its camera.
  getControlledDocAccess().registerElementForUserChange(id());
  view->setViewFrameInfoDirectly(scale, origin, viewDir, horzDir, vertDir);
  double o[3], h[3], v[3], p[3];
  // The frame is read back from the view so that the camera follows what the view holds and not
  // merely what was passed in.
  view->getViewFrameInfo(nullptr, o, p, h, v);
  // The view direction points from the model towards the eye, opposite to the camera's forward
  // direction, hence the sign.
  Vec3 forward = vecUnitOr(vecScale(vecFromArray(p), -1.0), {0, 1, 0});
  // With the old eye and target 50 apart, a new origin (10,0,0) and view direction (0,-1,0),
  // forward is (0,1,0) and the target becomes (10,50,0).
  Vec3 newTarget = vecAdd(vecFromArray(o), vecScale(forward, d));
  double fw[3] = {forward.x, forward.y, forward.z}, t[3] = {newTarget.x, newTarget.y, newTarget.z};
  setEyePos(o);
  setUpDir(v);
  setForwardDir(fw);
  setTargetPos(t);
}

void Viewer::setDefaultUpDir() {
  double eye[3], target[3], axis[3];
  getEyePos(eye);
  getTargetPos(target);
  getAxisDir(axis);
  Vec3 d;
  // Eye and target in one place give no direction to turn about.
  if (!vecUnit(vecSub(vecFromArray(target), vecFromArray(eye)), d)) return;
  Vec3 a;
  if (!vecUnit(vecFromArray(axis), a)) return;
  // This double product is the part of the axis perpendicular to the line of sight. Looking along
  // (0,1,0) with axis (0,0,1), the inner product is (1,0,0) and the result is (0,0,1).
  Vec3 u = vecCross(vecCross(d, a), d);
  // For unit vectors this length is the sine of the angle between sight line and axis, so within
  // about 17 degrees of the axis the camera is left as it is.
  if (vecLength(u) <= 0.3) return;
  Vec3 uu;
  vecUnit(u, uu);
  double up[3] = {uu.x, uu.y, uu.z}, fw[3] = {d.x, d.y, d.z};
  setUpDir(up);
  // Forward is stored together with up, so that it matches the eye-to-target line to which the new
  // up is perpendicular.
  setForwardDir(fw);
}

// Eye and target shift by the same vector, so the viewing direction and their distance stay the
// same and the direction fields need no update.
void Viewer::dolly(const double* vector) {
  double eye[3], target[3];
  getEyePos(eye);
  getTargetPos(target);
  Vec3 v = vecFromArray(vector);
  Vec3 e = vecAdd(vecFromArray(eye), v), t = vecAdd(vecFromArray(target), v);
  double ev[3] = {e.x, e.y, e.z}, tv[3] = {t.x, t.y, t.z};
  setEyePos(ev);
  setTargetPos(tv);
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::move(const double* const vector, Arr<Atom>* atoms) {
  // Given an atom array, the call only reports what a move would touch and changes nothing.
  if (atoms) {
    atoms->append(atom(id()));
    return;
  }
  dolly(vector);
}

bool Viewer::maybeVisible(const DBView* view) const {
  // A camera may always show in its own view; for other views, or a null one, the base class
  // decides.
  if (view && view->id() == m_dbViewId) return true;
  return Element::maybeVisible(view);
}

const MoveHelper* Viewer::getMoveHelper() const {
  // The const cast lets both overloads share one lazily created helper.
  return const_cast<Viewer*>(this)->getMoveHelper();
}

MoveHelper* Viewer::getMoveHelper() {
  if (!m_pMoveHelper) m_pMoveHelper.reset(new ViewerMoveHelper(this));
  return m_pMoveHelper.get();
}

// --- regeneration and deletion ------------------------------------------------------------------

Err Viewer::finishOrGetParents(Arr<Atom>* parents) {
  if (parents) {
    if (DBView* view = getDBView()) {
      ElementId viewport;
      ElementId sheetView = view->getMyDBViewDraftingId(&viewport);
      // The camera displays its viewport's detail number and its sheet's number, so it must depend
      // on both once the view is placed on a sheet.
      if (viewport.isValid()) {
        DBG_ASSERT_MSG(sheetView.isValid(), "a sheet viewport without its sheet view");
        parents->append(
            Atom(AtomType::ElementParam, viewport, builtInParam::kViewportDetailNumber));
        parents->append(Atom(AtomType::ElementParam, sheetView, builtInParam::kSheetNumber));
      }
    }
  } else {
    preTouchElement();
  }
  return Element::finishOrGetParents(parents);
}

// The view and the clip box go in as parents, while the viewport and its sheet view are only
// reported as referenced. Either set may be null and is then skipped.
void Viewer::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                qel::Set<ElementId>* referenced) {
  if (parents && m_dbViewId.isValid()) parents->insert(m_dbViewId);
  if (DBView* view = getDBView()) {
    ElementId viewport;
    ElementId sheetView = view->getMyDBViewDraftingId(&viewport);
    if (viewport.isValid() && referenced) {
      referenced->insert(sheetView);
      referenced->insert(viewport);
    }
  }
  if (parents && m_inViewClipBox.isValid()) parents->insert(m_inViewClipBox);
  Element::addDeletionParents(parents, dependencySets, referenced);
}

void Viewer::updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) {
  // Both values are looked up through the viewport and the sheet, which may be among the deleted
  // elements, so they are marked as changed.
  markAtomTouched(AtomType::ElementParam, builtInParam::kViewSheetNumber);
  markAtomTouched(AtomType::ElementParam, kDetailNumber);
  Element::updateForDeletion(isDeleted, doc);
}

// --- in-view clip box -----------------------------------------------------------------------------

InViewClipBox* Viewer::getInViewClipBox() const {
  return m_inViewClipBox.isValid() ? dynamic_cast<InViewClipBox*>(getOtherElement(m_inViewClipBox))
                                   : nullptr;
}

// Stores the new box's id over the old one without deleting an earlier box; clearInViewClipBox is
// what removes one.
void Viewer::createInViewClipBox(ADocument* doc) {
  preTouchElement();
  auto* box = new InViewClipBox(ControlledDocAccess(doc), id());
  doc->addElement(box, ElementId());
  // The id is read only after the box has been added to the document.
  m_inViewClipBox = box->id();
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::clearInViewClipBox(ADocument* doc) {
  preTouchElement();
  ElementId old = m_inViewClipBox;
  // The id is dropped before the deletion because addDeletionParents names the box as a parent
  // while it is set, which would tie this camera to the deletion.
  m_inViewClipBox = ElementId();
  if (old.isValid() && doc->getElement(old)) doc->deleteElementAndChildren(old);
  markAtomTouched(AtomType::Finish, -1);
}

void Viewer::changeInViewClipBoxAppearance() {
  if (InViewClipBox* box = getInViewClipBox()) box->changeAppearance();
}

void Viewer::createInViewClipBoxesForViewers(ADocument* doc) {
  for (ElementId viewId : doc->getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(doc->getElement(viewId));
    Viewer* viewer = view ? view->getViewer() : nullptr;
    if (!viewer) continue;
    int cat = viewer->getCategoryId().asInt();
    // The base class returns an invalid category, so only cameras of derived classes that report
    // one of these three get a box.
    if (cat != -2000535 && cat != -2000200 && cat != -2000537) continue;
    // Keyed by the camera, so that separately upgraded copies give the box one identity.
    UpgradeElementHistoryAssigner assigner(doc);
    viewer->createInViewClipBox(doc);
    assigner.assignElementIdSequence(Arr<ElementId>{viewer->id()});
  }
}

// --- parameters -------------------------------------------------------------------------------

Err Viewer::listParams(Arr<ElementId>* ids) {
  Err err = Element::listParams(ids);
  if (err != ErrSuccess) return err;
  // Only the scale list that suits the document's units is offered, though the getter and setter
  // accept both.
  bool imperial = getDocUnitsType() == UT_Imperial;
  // The six clip flags are listed from right to near. The clip offsets are not added here,
  // although they can be read and set by id.
  for (int p :
       {builtInParam::kViewName,
        imperial ? builtInParam::kViewScaleImperial : builtInParam::kViewScaleMetric,
        builtInParam::kViewScaleValue, kEyeElevation, kTargetElevation, kRightActive,
        kRightActive - 1, kRightActive - 2, kRightActive - 3, kRightActive - 4, kNearActive})
    ids->append(ElementId(p));
  // A category with facts (the 3D cameras') offers the sheet parameters itself.
  if (!getCategoryInfo(getCategoryId())) {
    ids->append(ElementId(builtInParam::kViewSheetNumber));
    ids->append(ElementId(kDetailNumber));
  }
  return ErrSuccess;
}

Err Viewer::getParamDouble(ElementId paramId, double* value) {
  int p = paramId.asInt();
  if (p == kEyeElevation) {
    double e[3];
    getEyePos(e);
    *value = e[2];
    return ErrSuccess;
  }
  if (p == kTargetElevation) {
    double t[3];
    getTargetPos(t);
    *value = t[2];
    return ErrSuccess;
  }
  // The ids are negative and count down, so the first of the run is its upper bound.
  if (p <= kRightOffset && p >= kNearOffset) {
    int k = kRightOffset - p; // 0 right, 1 left, 2 top, 3 bottom, 4 far, 5 near
    // Id -1005103 gives k = 3, hence axis 1, side 1, the bottom. Odd sides change sign, so a
    // stored -100 is shown as 100.
    double off = getClipOffset(k / 2, k % 2);
    *value = k % 2 ? -off : off;
    return ErrSuccess;
  }
  return Element::getParamDouble(paramId, value);
}

Err Viewer::setParamDouble(ElementId paramId, double value) {
  int p = paramId.asInt();
  if (p == kEyeElevation || p == kTargetElevation) {
    // All three coordinates are fetched first so that only the height changes and x and y are
    // written back as they were.
    double v[3];
    if (p == kEyeElevation)
      getEyePos(v);
    else
      getTargetPos(v);
    v[2] = value;
    if (p == kEyeElevation)
      setEyePos(v);
    else
      setTargetPos(v);
    markAtomTouched(AtomType::Finish, -1);
    return ErrSuccess;
  }
  if (p <= kRightOffset && p >= kNearOffset) {
    int k = kRightOffset - p;
    // Mirrors the sign rule of getParamDouble: 100 entered for the left side is stored as -100.
    setClipOffset(k / 2, k % 2, k % 2 ? -value : value);
    markAtomTouched(AtomType::Finish, -1);
    return ErrSuccess;
  }
  return Element::setParamDouble(paramId, value);
}

Err Viewer::getParamInt(ElementId paramId, int* value) {
  int p = paramId.asInt();
  if (p <= kRightActive && p >= kNearActive) {
    // Same decoding as for the offsets: -1005109 gives k = 3, the bottom plane.
    int k = kRightActive - p;
    *value = getClipActive(k / 2, k % 2) ? 1 : 0;
    return ErrSuccess;
  }
  // The scale is shown as its denominator, rounded to the nearest integer: 0.01 gives 100. The
  // camera must have its view here, since getViewScale asserts it.
  if (p == builtInParam::kViewScaleValue) {
    *value = static_cast<int>(std::floor(1.0 / getViewScale() + 0.5));
    return ErrSuccess;
  }
  if (p == builtInParam::kViewScaleMetric || p == builtInParam::kViewScaleImperial) {
    *value = getComboChoiceForScale(getDocUnitsType(), getViewScale());
    return ErrSuccess;
  }
  return Element::getParamInt(paramId, value);
}

Err Viewer::setParamInt(ElementId paramId, int value) {
  int p = paramId.asInt();
  if (p <= kRightActive && p >= kNearActive) {
    int k = kRightActive - p;
    setClipActive(k / 2, k % 2, value != 0);
    markAtomTouched(AtomType::Finish, -1);
    return ErrSuccess;
  }
  if (p == builtInParam::kViewScaleValue || p == builtInParam::kViewScaleMetric ||
      p == builtInParam::kViewScaleImperial) {
    // The exemption holds for the two scale lists only; -1 given as the plain scale value is
    // refused by the next test.
    if (p != builtInParam::kViewScaleValue && value == -1)
      return ErrSuccess; // "Custom" changes nothing
    // 1:v for a positive v only; zero or below has no scale.
    if (value <= 0) return ErrFailure;
    // A choice from the lists is itself a denominator, so all three parameters share this step: 50
    // becomes 0.02.
    setViewScale(1.0 / value);
    markAtomTouched(AtomType::Finish, -1);
    return ErrSuccess;
  }
  return Element::setParamInt(paramId, value);
}

// Name, detail number and sheet number belong to other elements and are looked up on each call; a
// missing view, viewport or sheet yields a placeholder and still counts as success.
Err Viewer::getParamAString(ElementId paramId, AString* value) {
  int p = paramId.asInt();
  if (p == builtInParam::kViewName) {
    DBView* view = getDBView();
    *value = view ? view->getName() : AString();
    return ErrSuccess;
  }
  if (p == kDetailNumber) {
    DBView* view = getDBView();
    auto* viewport =
        view ? dynamic_cast<Viewport*>(getOtherElement(view->getSheetViewportId())) : nullptr;
    *value = viewport ? viewport->getDetailNumber() : AString("-");
    return ErrSuccess;
  }
  if (p == builtInParam::kViewSheetNumber) {
    DBView* view = getDBView();
    ElementId sheetViewId = view ? view->getMyDBViewDraftingId(nullptr) : ElementId();
    if (!sheetViewId.isValid()) {
      *value = AString("---");
      return ErrSuccess;
    }
    auto* sheetView = dynamic_cast<DBView*>(getOtherElement(sheetViewId));
    DBG_ASSERT_MSG(sheetView, "the sheet of a camera's view is not a view");
    // A sheet that cannot supply its number gives an empty string, distinct from the dashes used
    // when there is no sheet.
    if (sheetView->getParamAString(ElementId(builtInParam::kSheetNumber), value) != ErrSuccess)
      *value = AString();
    return ErrSuccess;
  }
  return Element::getParamAString(paramId, value);
}

Err Viewer::setParamAString(ElementId paramId, const AString& value) {
  if (paramId.asInt() == builtInParam::kViewName) {
    DBView* view = getDBView();
    // A camera without its view has no name to set.
    if (!view) return ErrFailure;
    // The change lands in the view and not in this camera, so it is the view that gets registered
    // before its own setter runs.
    getControlledDocAccess().registerElementForUserChange(view->id());
    return view->setParamAString(paramId, value);
  }
  return Element::setParamAString(paramId, value);
}

// The name comes from the view; without one the caller's string is emptied, so it never keeps
// stale text.
AString& Viewer::getFamilyName(AString* name) const {
  DBView* view = getDBView();
  if (view) return view->getFamilyName(name);
  *name = AString();
  return *name;
}

AString& Viewer::getSymbolName(AString* name) const {
  DBView* view = getDBView();
  if (view) return view->getSymbolName(name);
  *name = AString();
  return *name;
}

// --- commands --------------------------------------------------------------------------------

namespace {
struct ClipCommand {
  int command, axis, side;
};
// In order: top, bottom, right, left, far, near. The up axis comes before the right axis here, so
// a slot cannot be computed from the command number and has to be looked up.
constexpr ClipCommand kClipCommands[] = {{33080, 1, 0}, {33081, 1, 1}, {33082, 0, 0},
                                         {33083, 0, 1}, {33084, 2, 0}, {33085, 2, 1}};
constexpr int kGoToView = 33086;
} // namespace

// Returns whether the command was handled, not whether it succeeded; an error from regeneration
// travels through the result pointer, which only the clip commands write.
bool Viewer::onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor** editor,
                       Err* result) {
  // The window's document: a camera that has no view yet still takes its commands there.
  ADocument* doc = canvas ? viewCanvasLink().getADocument(canvas) : nullptr;
  DBG_ASSERT_MSG(canvas && doc, "a camera command without its document");
  for (const ClipCommand& c : kClipCommands) {
    if (c.command != command) continue;
    setClipActive(c.axis, c.side, !getClipActive(c.axis, c.side));
    markAtomTouched(AtomType::Finish, -1);
    // Regeneration runs after the toggle and before the views are updated, so that they are
    // redrawn from the new state.
    Err err = doc->regenerate();
    if (result) *result = err;
    doc->updateAllViews(nullptr, 0, nullptr);
    return true;
  }
  if (command == kGoToView) {
    doc->gotoDBView(m_dbViewId, false, false);
    return true;
  }
  if (command == cmd::kMoveClipPlane) {
    // Without a pick or a place for the editor no drag starts, yet the command still counts as
    // handled.
    if (editor && pick) *editor = newSimpleDragEditor(*pick, true);
    return true;
  }
  return false;
}

// Goes through the same table as onCommand, so a clip item's state shows the flag that the command
// would toggle. The other two commands are available but carry no on state.
bool Viewer::onUpdateCommand(CanvasInterface*, bool, const Pick*, int command, ActionUI* ui) {
  for (const ClipCommand& c : kClipCommands)
    if (c.command == command) {
      setActionUIState(ui, true, getClipActive(c.axis, c.side));
      return true;
    }
  if (command == kGoToView || command == cmd::kMoveClipPlane) {
    setActionUIState(ui, true, false);
    return true;
  }
  return false;
}
