// The 3D camera: its sun position and model clip box, its graphics in the model and in plan
// views, the default 3D camera and the upgrade that turns the plain cameras of 3D views into
// 3D cameras.

#include "views/Viewer3d.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/JournalGates.h"
#include "model/UpgradeElementHistorySet.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"
#include "views/ModelClipBox.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GPolyLine.h"
#include "vospin/GRep.h"
#include "vospin/GStyledGroup.h"

#include <cmath>

IMPLEMENT_SERIAL(Viewer3d, Viewer)

ADDTable Viewer3d::describe() {
  return ADDTable(2)
      .field<&Viewer3d::m_timeDatePlaceId>("m_timeDatePlaceId")
      .field<&Viewer3d::m_modelClipBoxId>("m_modelClipBoxId");
}

namespace {
constexpr int kGripBitmap = 143;
constexpr int kGripCommand = -2;
constexpr int kThinDash = -2000062;
constexpr int kThinPixel = -2000057;
constexpr uint32_t kLeafSet = GNodeFlags::kLeaf;
constexpr uint32_t kLeafClear = GNodeFlags::kHidden | GNodeFlags::kSecret | GNodeFlags::kNoSnap;
constexpr ViewType kPlanViewTypes[] = {ViewType(1), ViewType(2)};

Vec3 add(const Vec3& a, const Vec3& b) { return vecAdd(a, b); }
Vec3 sub(const Vec3& a, const Vec3& b) { return vecSub(a, b); }
Vec3 mul(const Vec3& a, double k) { return vecScale(a, k); }

bool unitOf(const Vec3& v, Vec3* out) { return vecUnit(v, *out); }

/// Some unit vector at right angles to the unit vector `a`.
Vec3 perpendicularTo(const Vec3& a) {
  Vec3 helper = std::fabs(a.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  Vec3 p;
  if (!unitOf(vecCross(a, helper), &p)) p = {0, 1, 0};
  return p;
}

/// The part of `v` at right angles to the unit vector `a`.
Vec3 acrossAxis(const Vec3& v, const Vec3& a) { return sub(v, mul(a, vecDot(v, a))); }

GBitmap* makeGrip(const Vec3& at, int tag, int bitmap = kGripBitmap) {
  auto* grip = new GBitmap(bitmap, at);
  grip->setControlCommand(kGripCommand, false);
  grip->setTag(tag);
  grip->setFlags(kLeafSet, kLeafClear);
  return grip;
}

/// A root of the camera's graphics: a group drawn in thin pixel lines.
GRep* newRoot() {
  auto* rep = new GRep;
  rep->setFlags(GNodeFlags::kGroup, 0);
  rep->setStyleId(ElementId(kThinPixel));
  return rep;
}

GStyledGroup* leafGroup() {
  auto* g = new GStyledGroup(ElementId(), 0);
  g->setFlags(kLeafSet, kLeafClear);
  return g;
}

/// A dashed line with the leaf flags, tagged when `tag` is not -1.
GNode* dashedLine(const Vec3& a, const Vec3& b, int tag = -1) {
  auto* g = new GStyledGroup(ElementId(kThinDash), 0);
  g->setFlags(kLeafSet, kLeafClear);
  auto* line = new GLine(a, b);
  if (tag != -1) line->setTag(tag);
  g->addNode(Owner<GNode>(line));
  return g;
}

void addLine(GGroup* group, const Vec3& a, const Vec3& b) {
  group->addNode(Owner<GNode>(new GLine(a, b)));
}

/// The camera's quantities, read through its virtual getters, with the directions made
/// unit. Eye and target in one place (as in a new camera) look along the forward direction.
struct Frame {
  Vec3 e, t, u, f, a;
};

Frame frameOf(const Viewer& viewer) {
  double e[3], t[3], u[3], f[3], a[3];
  viewer.getEyePos(e);
  viewer.getTargetPos(t);
  viewer.getUpDir(u);
  viewer.getForwardDir(f);
  viewer.getAxisDir(a);
  Frame fr;
  fr.e = vecFromArray(e);
  fr.t = vecFromArray(t);
  if (!unitOf(vecFromArray(a), &fr.a)) fr.a = {0, 0, 1};
  if (!unitOf(vecFromArray(f), &fr.f)) fr.f = {0, 1, 0};
  if (!unitOf(vecFromArray(u), &fr.u)) fr.u = perpendicularTo(fr.f);
  return fr;
}

/// The right direction f x u; a camera whose up runs along its forward direction takes a
/// direction at right angles to both.
Vec3 rightOf(const Frame& fr) {
  Vec3 r = vecCross(fr.f, fr.u);
  if (vecLength(r) > 1e-9) return r;
  return perpendicularTo(fr.f);
}

void finishGRep(GRep* rep, ElementId id) {
  rep->setElementId(id);
  rep->setBBox(BBoxComputer());
}
} // namespace

Viewer3d::Viewer3d() = default;

Viewer3d::Viewer3d(const ControlledDocAccess& access, const double* eye, const double* up,
                   const double* forward, const double* target, const double* axis,
                   bool pickTargetFirst)
    : Viewer(access, eye, up, forward, target, axis), m_pickTargetFirst(pickTargetFirst) {}

Viewer3d::~Viewer3d() = default;

Viewer3d* Viewer3d::makeDefaultViewer3d(ADocument* doc, bool transient) {
  const double eye[3] = {0, 0, 0}, up[3] = {0, 0, 1}, forward[3] = {0, 1, 0}, target[3] = {0, 0, 0},
               axis[3] = {0, 0, 1};
  auto* viewer = new Viewer3d(ControlledDocAccess(doc), eye, up, forward, target, axis, false);
  doc->addElement(viewer, ElementId());
  if (transient) viewer->setTransient(doc, true);
  viewer->initMCBElementId(doc, false);
  // Journals recorded before in-view clip boxes existed replay without one.
  if (!JournalGates::filePlayingIsOlderThan(AString("1.080"))) viewer->createInViewClipBox(doc);
  return viewer;
}

void Viewer3d::setTDPElementId(ElementId tdp) {
  preTouchElement();
  m_timeDatePlaceId = tdp;
}

ModelClipBox* Viewer3d::getModelClipBox() const {
  return m_modelClipBoxId.isValid() ? dynamic_cast<ModelClipBox*>(getOtherElement(m_modelClipBoxId))
                                    : nullptr;
}

void Viewer3d::initMCBElementId(ADocument* doc, bool upgradeKeys) {
  if (m_modelClipBoxId.isValid()) return;
  UpgradeElementHistoryAssigner assigner(doc);
  auto* box = new ModelClipBox(doc, id());
  // The camera's own record already holds the box's id when undo restores the camera.
  m_modelClipBoxId = box->id();
  if (upgradeKeys) assigner.assignElementIdSequence(Arr<ElementId>{id()});
}

// --- graphics ---------------------------------------------------------------------------------

GRep* Viewer3d::generateGRep(const DBView* view, bool* visible, qel::Set<ElementId>*) {
  if (DBView* own = getDBView()) {
    if ((view && view->id() == own->id()) || own->getViewType() != VT_ThreeD) {
      if (visible) *visible = false;
      return nullptr;
    }
  }
  if (visible) *visible = true;
  if (view)
    for (ViewType plan : kPlanViewTypes)
      if (view->getViewType() == plan) return generatePlanGRep(view);
  // Elsewhere the view draws the element's graphics: the model graphics made at finish.
  return nullptr;
}

GRep* Viewer3d::generateModelGRep() const {
  Frame fr = frameOf(*this);
  const Vec3 &e = fr.e, &t = fr.t, &u = fr.u, &a = fr.a;
  Vec3 D;
  if (!unitOf(sub(t, e), &D)) D = fr.f;
  Vec3 R = rightOf(fr);
  bool half = getOnlyDrawHalf(), targetFirst = isPickTargetFirst();

  GRep* rep = newRoot();
  rep->setObjectType(GElement::kModelObjectType);
  auto onTargetPlane = [&](const Vec3& p) { return sub(p, mul(a, vecDot(sub(p, t), a))); };
  if (!half || targetFirst) {
    GStyledGroup* mark = leafGroup();
    for (double sd : {1.0, -1.0})
      for (double sr : {1.0, -1.0})
        addLine(mark, t, onTargetPlane(add(t, add(mul(D, 0.5 * sd), mul(R, 0.5 * sr)))));
    rep->addNode(Owner<GNode>(mark));
    rep->addNode(Owner<GNode>(makeGrip(t, 3)));
  }
  // The vertical line from the target to the eye's height.
  Vec3 h = add(t, mul(a, vecDot(sub(e, t), a)));
  GStyledGroup* vertical = leafGroup();
  addLine(vertical, t, h);
  rep->addNode(Owner<GNode>(vertical));
  rep->addNode(Owner<GNode>(makeGrip(h, 4)));
  if (half && targetFirst) return rep;
  if (!half) rep->addNode(Owner<GNode>(dashedLine(add(e, D), sub(t, mul(D, 0.5)))));

  auto* body = new GGroup;
  Vec3 c = sub(e, D);
  for (double z : {0.5, -0.5}) {
    Vec3 lift = mul(u, z);
    Arr<Vec3> outline{add(add(e, R), lift), add(sub(e, R), lift), add(sub(c, R), lift),
                      add(add(c, R), lift), add(add(e, R), lift)};
    body->addNode(Owner<GNode>(new GPolyLine(outline)));
  }
  for (const Vec3& corner : {add(e, R), sub(e, R), add(c, R), sub(c, R)})
    addLine(body, add(corner, mul(u, 0.5)), sub(corner, mul(u, 0.5)));
  addLine(body, e, add(e, u));
  rep->addNode(Owner<GNode>(body));
  rep->addNode(Owner<GNode>(makeGrip(e, 2)));
  return rep;
}

GRep* Viewer3d::generatePlanGRep(const DBView* view) const {
  DBG_ASSERT_MSG(view, "the plan graphics of a camera without a view");
  double hv[3] = {0, 0, 0}, vv[3] = {0, 0, 0};
  view->getViewFrameInfo(nullptr, nullptr, nullptr, hv, vv);
  Frame fr = frameOf(*this);
  const Vec3 &e = fr.e, &t = fr.t, &a = fr.a;
  // The eye on the target's plane at right angles to the axis; the direction from it to
  // the target, or the forward direction (then the up direction) across the axis when the
  // target stands right above or below the eye.
  Vec3 ep = sub(e, mul(a, vecDot(sub(e, t), a)));
  Vec3 d;
  if (!unitOf(sub(t, ep), &d) && !unitOf(acrossAxis(fr.f, a), &d) &&
      !unitOf(acrossAxis(fr.u, a), &d))
    d = perpendicularTo(a);
  Vec3 s;
  if (!unitOf(vecCross(d, a), &s)) s = perpendicularTo(d);
  bool half = getOnlyDrawHalf(), targetFirst = isPickTargetFirst();

  GRep* rep = newRoot();
  if (!half || targetFirst) {
    GStyledGroup* cross = leafGroup();
    Vec3 h = vecFromArray(hv), v = vecFromArray(vv);
    for (const Vec3& w : {h, mul(h, -1.0), v, mul(v, -1.0)}) {
      addLine(cross, t, add(t, mul(w, 0.5)));
      addLine(cross, add(t, w), add(t, mul(w, 1.5)));
    }
    rep->addNode(Owner<GNode>(cross));
  }
  if (!half || !targetFirst) {
    if (!half) rep->addNode(Owner<GNode>(dashedLine(add(ep, d), sub(t, mul(d, 0.5)), 1)));
    auto* symbol = new GGroup;
    Arr<Vec3> points{add(ep, s),
                     add(ep, mul(s, 0.25)),
                     add(ep, add(mul(s, 0.5), mul(d, 0.67))),
                     add(ep, add(mul(s, -0.5), mul(d, 0.67))),
                     sub(ep, mul(s, 0.25)),
                     sub(ep, s),
                     sub(sub(ep, d), s),
                     add(sub(ep, d), s),
                     add(ep, s)};
    auto* outline = new GPolyLine(points);
    outline->setPolylineOption(true);
    symbol->addNode(Owner<GNode>(outline));
    rep->addNode(Owner<GNode>(symbol));
  }
  if (!half) {
    rep->addNode(Owner<GNode>(makeGrip(t, 4)));
    rep->addNode(Owner<GNode>(makeGrip(e, 2)));
    if (getProjectionMethodType() == PMT_Perspective) {
      Vec3 p = add(e, mul(fr.f, getProjDist()));
      rep->addNode(Owner<GNode>(makeGrip(p, 12)));
      Vec3 r = rightOf(fr);
      Vec3 left = add(p, mul(r, 5.0)), right = sub(p, mul(r, 5.0));
      rep->addNode(Owner<GNode>(dashedLine(left, right, 12)));
      for (const Vec3& end : {left, right}) {
        Vec3 ray;
        if (unitOf(sub(end, e), &ray))
          rep->addNode(Owner<GNode>(dashedLine(e, add(e, mul(ray, 150.0)))));
      }
    }
  }
  return rep;
}

// --- regeneration and deletion ------------------------------------------------------------------

Err Viewer3d::finishOrGetParents(Arr<Atom>* parents) {
  if (!parents) {
    GRep* rep = generateModelGRep();
    finishGRep(rep, id());
    getControlledDocAccess().addGRep(id(), rep);
  }
  return Viewer::finishOrGetParents(parents);
}

void Viewer3d::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                  qel::Set<ElementId>* referenced) {
  if (parents && m_modelClipBoxId.isValid()) parents->insert(m_modelClipBoxId);
  Viewer::addDeletionParents(parents, dependencySets, referenced);
}

// --- upgrade ------------------------------------------------------------------------------------

void Viewer3d::upgradeViewersToViewer3d(ADocument* doc) {
  Arr<ElementId> viewers;
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
    if (dynamic_cast<Viewer*>(it.getElement())) viewers.append(it.getElement()->id());
  for (ElementId viewerId : viewers) {
    auto* old = dynamic_cast<Viewer*>(doc->getElement(viewerId));
    if (!old || dynamic_cast<Viewer3d*>(old)) continue;
    DBView* view = old->getDBView();
    if (!view || view->getViewType() != VT_ThreeD) continue;
    UpgradeElementHistoryAssigner assigner(doc);
    Vec3 e = old->getEyePos(), u = old->getUpDir(), f = old->getForwardDir(),
         t = old->getTargetPos(), a = old->getAxisDir();
    double ev[3] = {e.x, e.y, e.z}, uv[3] = {u.x, u.y, u.z}, fv[3] = {f.x, f.y, f.z},
           tv[3] = {t.x, t.y, t.z}, av[3] = {a.x, a.y, a.z};
    auto* camera = new Viewer3d(ControlledDocAccess(doc), ev, uv, fv, tv, av, false);
    for (int axis = 0; axis < 3; ++axis)
      for (int side = 0; side < 2; ++side) {
        camera->setClipActive(axis, side, old->getClipActive(axis, side));
        camera->setClipOffset(axis, side, old->getClipOffset(axis, side));
      }
    // The flag before the view: set while the camera has no view, it touches no view.
    camera->setFlipped(old->isFlipped());
    camera->setDBViewId(old->getDBViewId());
    doc->deleteElementsWithoutCheckingChildren(Arr<ElementId>{viewerId}, 0);
    doc->addElement(camera, viewerId);
    doc->markAtomTouched(AtomType::Finish, viewerId, -1);
    assigner.assignElementIdSequence(Arr<ElementId>{viewerId});
  }
}
