// The model clip box of a 3D camera: its sizing at the first switching on, the moving of
// its faces, its clip planes, its graphics and the dragging of its grips.

#include "views/ModelClipBox.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Outline.h"
#include "views/DBView.h"
#include "views/Viewer3d.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/Pick.h"

#include <cmath>
#include <cstdio>

// The box is held as a centre, three axes and three half-lengths. The sizing, face, drag and
// drawing code all build on that form, so it relies on m_axes being unit vectors.
IMPLEMENT_SERIAL(ModelClipBox, Element)

ADDTable ModelClipBox::describe() {
  return ADDTable(1)
      .field<&ModelClipBox::m_origin>("m_origin")
      .field<&ModelClipBox::m_axes>("m_axes")
      .field<&ModelClipBox::m_lengths>("m_lengths")
      .field<&ModelClipBox::m_on>("m_on")
      .field<&ModelClipBox::m_viewer3dId>("m_viewer3dId")
      .postRead<&ModelClipBox::postRead>();
}

namespace {
constexpr int kFaceGripBitmap = 143;
constexpr int kTurnGripBitmap = 137;
constexpr int kGripCommand = -2;
constexpr int kAnnotationObjectType = 2;
// The built-in category "Crop Boundary", whose style the box draws in.
constexpr int kCropBoundaryStyle = -2000536;
// Each pair joins two corners whose numbers differ in one bit, and that bit names the axis the
// edge runs along: 2 and 6 differ by 4, so that edge follows axis 0.
constexpr int kEdges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {1, 5},
                               {3, 7}, {2, 6}, {4, 5}, {4, 6}, {7, 5}, {7, 6}};

void checkAxis(int axis) {
  DBG_ASSERT_MSG(axis >= 0 && axis < 3, "a model clip box has axes 0 to 2");
}

// The tag given here is what movePick reads back through lastTagOf to tell which grip is dragged.
// The caller takes ownership of the grip.
GBitmap* makeGrip(int bitmap, const Vec3& at, int tag) {
  auto* grip = new GBitmap(bitmap, at);
  grip->setControlCommand(kGripCommand, false);
  grip->setTag(tag);
  grip->setFlags(GNodeFlags::kLeaf,
                 GNodeFlags::kHidden | GNodeFlags::kSecret | GNodeFlags::kNoSnap);
  return grip;
}

// A path of fewer than two tags names no grip and gives -1, which matches no grip tag in movePick.
int lastTagOf(const Pick& pick) {
  const Arr<int>& path = pick.getTagPath();
  return path.size() >= 2 ? path[path.size() - 1] : -1;
}
} // namespace

ModelClipBox::ModelClipBox() = default;

ModelClipBox::ModelClipBox(ADocument* doc, ElementId viewer3dId)
    : Element(ControlledDocAccess(doc)), m_viewer3dId(viewer3dId) {
  DBG_ASSERT_MSG(doc, "a model clip box without its document");
  doc->addElement(this, ElementId());
}

ModelClipBox::~ModelClipBox() = default;

// No axes together with a zero first half-length is the valid never-sized state and is left alone.
// The count of lengths is tested first, so m_lengths[0] is read only when there are three.
void ModelClipBox::postRead(uint32_t) {
  // Damaged data gives a box that was never sized and is off, rather than one that reads
  // beyond its axes.
  if (m_lengths.size() != 3 || (m_axes.size() != 3 && !m_axes.empty()) ||
      (m_axes.empty() && m_lengths[0] != 0.0)) {
    m_axes.clear();
    m_lengths.assign(3, 0.0);
    m_on = false;
  }
}

Viewer3d* ModelClipBox::getViewer3d() const {
  auto* viewer = dynamic_cast<Viewer3d*>(getOtherElement(m_viewer3dId));
  DBG_ASSERT_MSG(viewer, "a model clip box whose owner is not a 3D camera");
  return viewer;
}

// Sizing happens only while the box is unsized, so switching off and on again keeps a box the user
// has changed. The pre-touch comes first because sizing already writes the centre, axes and
// lengths.
void ModelClipBox::setOn(bool on) {
  preTouchElement();
  if (on && !isSized()) sizeToView();
  m_on = on;
}

void ModelClipBox::sizeToView() {
  DBView* view = getViewer3d()->getDBView();
  DBG_ASSERT_MSG(view, "a model clip box whose camera has no view");
  setSpecificDBViewId(view->id());
  // The box takes its size from the outline read just below, so a view that is not clean is
  // cleaned first.
  if (!view->isClean()) view->cleanDBView();
  Outline outline;
  view->getModelOutline(OT_All, &outline);
  Vec3 lo = outline.getMin(), hi = outline.getMax();
  m_origin = vecScale(vecAdd(lo, hi), 0.5);
  Vec3 x{1, 0, 0}, z{0, 0, 1};
  m_axes = {GPoint(x), GPoint(vecCross(z, x)), GPoint(z)};
  // The factor 0.55 is half the extent enlarged by a tenth. A model from x = 0 to 20 gets centre
  // 10 and half-length 11, so the box runs from -1 to 21.
  m_lengths = {std::fabs(hi.x - lo.x) * 0.55, std::fabs(hi.y - lo.y) * 0.55,
               std::fabs(hi.z - lo.z) * 0.55};
}

void ModelClipBox::getPosition(double* out) const {
  Vec3 o = m_origin;
  out[0] = o.x;
  out[1] = o.y;
  out[2] = o.z;
}

void ModelClipBox::setPosition(const double* p) {
  preTouchElement();
  m_origin = Vec3{p[0], p[1], p[2]};
}

void ModelClipBox::getAxes(Arr<Vec3>& out) const {
  out.clear();
  for (const GPoint& a : m_axes) out.append(a);
}

// The half-lengths stay as they are and the vectors are not normalised here. Callers pass unit
// vectors at right angles, or the lengths no longer measure distances in the model.
void ModelClipBox::setAxes(const Arr<Vec3>& axes) {
  if (axes.size() != 3) {
    dbgWarn(__LINE__, __FILE__, "ModelClipBox needs 3 axes");
    return;
  }
  preTouchElement();
  m_axes.clear();
  for (const Vec3& a : axes) m_axes.emplace_back(a);
}

double ModelClipBox::getAxisLength(int axis) const {
  checkAxis(axis);
  return m_lengths[static_cast<size_t>(axis)];
}

// Both faces of the axis move, since the centre stays put; adjustAxisEnd is the one that moves a
// single face.
void ModelClipBox::setAxisLength(int axis, double length) {
  checkAxis(axis);
  preTouchElement();
  m_lengths[static_cast<size_t>(axis)] = length;
}

void ModelClipBox::adjustAxisEnd(int axis, int end, double distance) {
  checkAxis(axis);
  DBG_ASSERT_MSG(m_axes.size() == 3, "moving a face of a model clip box that was never sized");
  preTouchElement();
  size_t i = static_cast<size_t>(axis);
  double length = m_lengths[i];
  // The opposite face lies at -length and the dragged one goes to distance, so the new half-length
  // is half the span between them. With length 10 and distance 14 it is 12.
  double newLength = (length + distance) / 2.0;
  // Dragged past the opposite face: a thin slab rather than a box turned inside out.
  if (newLength < 0.0) newLength = 0.02 * m_lengths[(i + 1) % 3];
  Vec3 a = m_axes[i];
  // This puts the centre midway between the opposite face and the dragged position: length 10 and
  // distance 14 give a shift of 2, so the faces lie at -10 and 14 from the old centre. End 1
  // measures its distance against the axis, hence the reversed sign.
  double shift = (distance - length) / 2.0;
  m_origin = vecAdd(m_origin, vecScale(a, end == 0 ? shift : -shift));
  m_lengths[i] = newLength;
}

Vec3 ModelClipBox::getCorner(int n) const {
  DBG_ASSERT_MSG(n >= 0 && n < 8 && m_axes.size() == 3, "a corner of a model clip box is 0 to 7");
  Vec3 p = m_origin;
  for (int k = 0; k < 3; ++k) {
    // Axis 0 is read from the highest of the three bits. Corner 5 is binary 101, so it lies on the
    // minus side of axes 0 and 2 and the plus side of axis 1.
    double sign = (n >> (2 - k)) & 1 ? -1.0 : 1.0;
    p = vecAdd(p,
               vecScale(m_axes[static_cast<size_t>(k)], sign * m_lengths[static_cast<size_t>(k)]));
  }
  return p;
}

// The result is a flat list of twelve vectors, points and normals alternating, with axis i filling
// entries 4i to 4i + 3, the plus face first.
void ModelClipBox::getClipPlanes(Arr<Vec3>& planes) const {
  planes.clear();
  if (!m_on || m_axes.size() != 3) return;
  for (int i = 0; i < 3; ++i) {
    Vec3 a = m_axes[static_cast<size_t>(i)];
    Vec3 reach = vecScale(a, m_lengths[static_cast<size_t>(i)]);
    planes.append(vecAdd(m_origin, reach));
    planes.append(vecScale(a, -1.0));
    planes.append(vecSub(m_origin, reach));
    planes.append(a);
  }
}

GRep* ModelClipBox::generateModelClipBoxGRep() const {
  auto* rep = new GRep;
  rep->setObjectType(kAnnotationObjectType);
  rep->setFlags(GNodeFlags::kGroup, 0);
  rep->setStyleId(ElementId(kCropBoundaryStyle));
  // An off or unsized box still yields a rep, only without children, so callers need no null test.
  if (!m_on || !isSized()) return rep;
  for (const auto& edge : kEdges)
    rep->addNode(Owner<GNode>(new GLine(getCorner(edge[0]), getCorner(edge[1]))));
  rep->addNode(Owner<GNode>(makeGrip(kTurnGripBitmap, getCorner(0), 1)));
  // Even faces lie on the plus side of axis face / 2, odd ones on the minus side. Face 3 is the
  // minus face of axis 1 and gets tag 5; movePick subtracts the 2 again.
  for (int face = 0; face < 6; ++face) {
    int i = face / 2;
    Vec3 reach = vecScale(m_axes[static_cast<size_t>(i)], m_lengths[static_cast<size_t>(i)]);
    Vec3 centre = face % 2 == 0 ? vecAdd(m_origin, reach) : vecSub(m_origin, reach);
    rep->addNode(Owner<GNode>(makeGrip(kFaceGripBitmap, centre, face + 2)));
  }
  return rep;
}

GRep* ModelClipBox::generateGRep(const DBView*, bool* visible, qel::Set<ElementId>*) {
  if (visible) *visible = true;
  return generateModelClipBoxGRep();
}

// With a parents list this is only a question, and no parents are named. Without one it rebuilds
// the graphics and hands them to the document access.
Err ModelClipBox::finishOrGetParents(Arr<Atom>* parents) {
  if (parents) return ErrSuccess;
  GRep* rep = generateModelClipBoxGRep();
  rep->setElementId(id());
  rep->setBBox(BBoxComputer());
  getControlledDocAccess().addGRep(id(), rep);
  return ErrSuccess;
}

void ModelClipBox::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                      qel::Set<ElementId>* referenced) {
  // A camera that is already gone is no parent; one that is there must be a 3D camera.
  if (parents && getOtherElement(m_viewer3dId)) parents->insert(getViewer3d()->id());
  Element::addDeletionParents(parents, dependencySets, referenced);
}

bool ModelClipBox::canDeletePick(const Pick&, const PickPredicate&) const { return false; }

// A non-null atom list asks what a move would touch: the finish atom is reported and nothing
// changes. Only a null list moves the box.
void ModelClipBox::move(const double* const vector, Arr<Atom>* atoms) {
  if (atoms) {
    atoms->append(Atom(AtomType::Finish, id(), -1));
    return;
  }
  preTouchElement();
  m_origin = vecAdd(m_origin, Vec3{vector[0], vector[1], vector[2]});
  markAtomTouched(AtomType::Finish, -1);
}

void ModelClipBox::movePick(const double* const vector, const Pick& pick, Arr<Atom>* atoms) {
  DBG_ASSERT_MSG(pick.getElementId() == id(),
                 "a pick of another element dragged on a model clip box");
  // A pick with at most one tag is on the box as a whole rather than on a grip, so the whole box
  // moves.
  if (pick.getElementId().isValid() && pick.getTagPath().size() <= 1) {
    move(vector, atoms);
    return;
  }
  if (atoms) {
    atoms->append(Atom(AtomType::Finish, id(), -1));
    return;
  }
  DBView* view = getViewer3d()->getDBView();
  DBG_ASSERT_MSG(view, "a model clip box whose camera has no view");
  DBG_ASSERT_MSG(m_axes.size() == 3, "a grip of a model clip box that was never sized");
  double pv[3] = {0, 0, 0};
  view->getViewFrameInfo(nullptr, nullptr, pv, nullptr, nullptr);
  Vec3 p{pv[0], pv[1], pv[2]};
  Vec3 v{vector[0], vector[1], vector[2]};
  int tag = lastTagOf(pick);
  if (tag >= 2 && tag <= 7) {
    int face = tag - 2, i = face / 2, end = face % 2;
    Vec3 a = m_axes[static_cast<size_t>(i)];
    double q = vecDot(v, a);
    Vec3 across = vecCross(p, a);
    // For unit vectors this is the squared sine between view direction and axis. At 30 degrees, a
    // face travelling 4 along the axis shows as a drag of 2 across the view; its part along the
    // axis is 1, and 1 / 0.25 gives 4 back. Near zero the division is left out.
    double c = vecDot(across, across);
    // A face seen edge-on along the view is dragged by the inverse square of the sine.
    double s = c > 1e-9 ? q / c : q;
    // s runs along the plus axis, so it takes the plus face away from the centre and brings the
    // minus face nearer: length 10 and s = 3 give distances 13 and 7.
    double length = m_lengths[static_cast<size_t>(i)];
    adjustAxisEnd(i, end, end == 0 ? length + s : length - s);
  } else if (tag == 1) {
    Vec3 a0 = m_axes[0], a1 = m_axes[1], a2 = m_axes[2];
    double t0 = vecDot(v, a0), t1 = vecDot(v, a1);
    // A drag with no part along axis 0 or 1 turns nothing, and leaving here avoids touching the
    // element.
    if (t0 == 0.0 && t1 == 0.0) return;
    double x = a0.x, y = a0.y;
    Vec3 turned{x + 0.2 * (t0 * x + t1 * y), y + 0.2 * (t1 * x - t0 * y), 0.0};
    Vec3 unit;
    if (!vecUnit(turned, unit)) {
      dbgWarn(__LINE__, __FILE__, "bad vector in Model Clip Box");
      unit = {1, 0, 0};
    }
    // Axis 2 is kept and axis 1 is rebuilt from it and the new axis 0, so axis 1 stays at right
    // angles to both. setAxes does the pre-touch.
    setAxes(Arr<Vec3>{unit, vecCross(a2, unit), a2});
  } else {
    char text[96];
    std::snprintf(text, sizeof text, "ModelBoxClip: DO SOMETHING WITH : pick.getLastTag(1) = %d\n",
                  tag);
    dbgWarn(__LINE__, __FILE__, text);
    return;
  }
  // Only the face and turning grips get this far with a changed box; an unknown tag has already
  // returned.
  markAtomTouched(AtomType::Finish, -1);
}
