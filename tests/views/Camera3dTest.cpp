// 3D cameras: their graphics in plan views and in the model, where they are drawn, the
// default 3D camera with its clip boxes, the sun position's write barrier and the deletion
// rules between a camera and its model clip box.

#include "GraphicsItems.h"
#include "ViewTestKit.h"

#include "model/JournalGates.h"
#include "views/ModelClipBox.h"
#include "views/Viewer3d.h"

#include <cmath>

namespace {

constexpr int kDash = -2000062;

/// A journal that says whether it is older than a version.
class FakeJournal : public JournalGates {
public:
  // The previous journal is read in the initialiser list, before the body installs this one, so
  // the destructor can put it back.
  explicit FakeJournal(bool older) : m_older(older), m_previous(JournalGates::get()) {
    install(this);
  }
  ~FakeJournal() override { install(m_previous); }
  // Playing throughout, so the age given to the constructor is all that differs between two of
  // these journals.
  bool isNowPlaying() const override { return true; }
  bool isFilePlayingOlderThan(const AString& version) const override {
    // Keeps the version of the latest question, so a test can check which one the code asked
    // about.
    m_asked = version;
    return m_older;
  }
  void pushMute(bool) override {}
  void popMute() override {}

  bool m_older;
  mutable AString m_asked;
  JournalGates* m_previous;
};

// Each test starts with a default 3D camera, a 3D view made with that camera's id and a plan view,
// all created in one transaction. The pointers are raw, so a test that aborts a change or deletes
// the camera must not go on using the old one.
class Camera3dTest : public ViewFixture {
protected:
  Camera3dTest() {
    begin();
    m_camera = Viewer3d::makeDefaultViewer3d(m_doc, false);
    // Passing the camera's id makes this the camera's own view, the one in which it is expected to
    // be hidden.
    m_view = new VTView(m_doc, VT_ThreeD, m_camera->id());
    m_plan = new VTView(m_doc, ViewType(1));
    // The frame starts at the origin with its horizontal along x and its vertical along y, so
    // points in plan can be written as plain model x and y.
    const double origin[3] = {0, 0, 0}, h[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    m_plan->setViewFrameInfo(0.0, origin, nullptr, h, v);
    end();
  }

  void setTarget(const Vec3& t) {
    begin();
    m_doc->registerElementForUserChange(m_camera->id());
    const double tv[3] = {t.x, t.y, t.z};
    m_camera->setTargetPos(tv);
    end();
  }

  std::vector<GItem> planItems() {
    // The generated graphics are owned here and freed on return; the result is a list of items by
    // value.
    Owner<GRep> rep(m_camera->generatePlanGRep(m_plan));
    return itemsOf(rep.get());
  }

  Viewer3d* m_camera = nullptr;
  VTView* m_view = nullptr;
  VTView* m_plan = nullptr;
};

// An item a test looks for. A style of 0 accepts whatever style the item has; kind, tag and points
// must agree.
struct Expected {
  GItem::Kind kind;
  std::vector<Vec3> points;
  int tag;
  int style;
};

// Points are compared in order, so a line drawn from the other end does not match. The sizes are
// compared first, which keeps the loop within both lists.
bool matches(const GItem& item, const Expected& e) {
  if (item.kind != e.kind || item.tag != e.tag || item.points.size() != e.points.size())
    return false;
  if (e.style != 0 && item.style != e.style) return false;
  for (size_t i = 0; i < e.points.size(); ++i)
    if (!almostEqual(item.points[i], e.points[i], 1e-9)) return false;
  return true;
}

// Checks one direction only: each expected item must be found, but extra items pass unnoticed, and
// two equal expectations can be met by the same item. Callers that need an exact picture also
// compare counts. The failure message reads the first point, so an expectation needs at least one.
void expectAll(const std::vector<GItem>& items, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    bool found = false;
    for (const GItem& i : items) found = found || matches(i, e);
    EXPECT_TRUE(found) << "missing item of kind " << e.kind << " tag " << e.tag << " at ("
                       << e.points[0].x << ", " << e.points[0].y << ", " << e.points[0].z << ")";
  }
}

TEST_F(Camera3dTest, PlanGraphicsOfACameraLookingTenUnitsAheadParallelAndPerspective) {
  // With the eye at the origin and the target ten units along y, the sight line runs from one unit
  // ahead of the eye to half a unit short of the target: y from 1 to 9.5.
  setTarget({0, 10, 0});
  const std::vector<Expected> parallel = {
      // The target cross: two short lines on each half-axis of the plan view.
      {GItem::Line, {{0, 10, 0}, {0.5, 10, 0}}, -1, 0},
      {GItem::Line, {{1, 10, 0}, {1.5, 10, 0}}, -1, 0},
      {GItem::Line, {{0, 10, 0}, {-0.5, 10, 0}}, -1, 0},
      {GItem::Line, {{-1, 10, 0}, {-1.5, 10, 0}}, -1, 0},
      {GItem::Line, {{0, 10, 0}, {0, 10.5, 0}}, -1, 0},
      {GItem::Line, {{0, 11, 0}, {0, 11.5, 0}}, -1, 0},
      {GItem::Line, {{0, 10, 0}, {0, 9.5, 0}}, -1, 0},
      {GItem::Line, {{0, 9, 0}, {0, 8.5, 0}}, -1, 0},
      // The dashed sight line, pickable by tag 1.
      {GItem::Line, {{0, 1, 0}, {0, 9.5, 0}}, 1, kDash},
      // The body two units by one behind the eye, with its lens in front.
      {GItem::Poly,
       {{1, 0, 0},
        {0.25, 0, 0},
        {0.5, 0.67, 0},
        {-0.5, 0.67, 0},
        {-0.25, 0, 0},
        {-1, 0, 0},
        {-1, -1, 0},
        {1, -1, 0},
        {1, 0, 0}},
       -1,
       0},
      {GItem::Grip, {{0, 10, 0}}, 4, 0},
      {GItem::Grip, {{0, 0, 0}}, 2, 0},
  };
  std::vector<GItem> items = planItems();
  expectAll(items, parallel);
  // Equal sizes rule out extra items: eight cross lines, the sight line, the body and two grips
  // make 12.
  EXPECT_EQ(items.size(), parallel.size());
  const GItem* body = nullptr;
  for (const GItem& i : items)
    if (i.kind == GItem::Poly) body = &i;
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->option) << "the body is drawn as one closed figure";
  for (const GItem& i : items)
    if (i.kind == GItem::Grip) {
      EXPECT_EQ(i.bitmap, 143);
      EXPECT_EQ(i.command, -2);
    }

  begin();
  m_doc->registerElementForUserChange(m_camera->id());
  m_camera->setProjectionMethodType(PMT_Perspective);
  end();
  // The ends of the line across the target, five units to each side at a distance of ten. The
  // view's edges run from the eye through them for 150 units: a has length 11.18, so its edge ends
  // near (67.08, 134.16, 0).
  Vec3 a{5, 10, 0}, b{-5, 10, 0};
  Vec3 ua, ub;
  ASSERT_TRUE(vecUnit(a, ua) && vecUnit(b, ub));
  // Perspective keeps the parallel graphics and adds a grip, the line across the target and the
  // two edges, 16 items in all.
  std::vector<Expected> perspective = parallel;
  perspective.push_back({GItem::Grip, {{0, 10, 0}}, 12, 0});
  perspective.push_back({GItem::Line, {a, b}, 12, kDash});
  perspective.push_back({GItem::Line, {{0, 0, 0}, vecScale(ua, 150)}, -1, kDash});
  perspective.push_back({GItem::Line, {{0, 0, 0}, vecScale(ub, 150)}, -1, kDash});
  items = planItems();
  expectAll(items, perspective);
  EXPECT_EQ(items.size(), perspective.size());
}

TEST_F(Camera3dTest, ModelGraphicsHaveTheBodySightLineAndTargetMark) {
  // The target lies three units below the eye, so that the vertical line from the target up to the
  // eye's height has a length to check.
  setTarget({0, 10, -3});
  Owner<GRep> rep(m_camera->generateModelGRep());
  EXPECT_EQ(rep->getObjectType(), GElement::kModelObjectType);
  std::vector<GItem> items = itemsOf(rep.get());
  Vec3 D;
  // The sight direction, about (0, 0.958, -0.287), since the vector to the target has length
  // 10.44.
  ASSERT_TRUE(vecUnit(Vec3{0, 10, -3}, D));
  Vec3 t{0, 10, -3}, R{1, 0, 0};
  // The four arms of the target mark are laid flat at the target's height. The first ends at about
  // (0.5, 10.479, -3): half of D and half of R added to the target, with z put back to -3.
  auto onPlane = [&](Vec3 p) { return Vec3{p.x, p.y, t.z}; };
  const std::vector<Expected> expected = {
      {GItem::Line, {t, onPlane(vecAdd(t, vecAdd(vecScale(D, 0.5), vecScale(R, 0.5))))}, -1, 0},
      {GItem::Line, {t, onPlane(vecAdd(t, vecSub(vecScale(D, 0.5), vecScale(R, 0.5))))}, -1, 0},
      {GItem::Line, {t, onPlane(vecSub(t, vecSub(vecScale(D, 0.5), vecScale(R, 0.5))))}, -1, 0},
      {GItem::Line, {t, onPlane(vecSub(t, vecAdd(vecScale(D, 0.5), vecScale(R, 0.5))))}, -1, 0},
      {GItem::Grip, {t}, 3, 0},
      // From the target up to the eye's height.
      {GItem::Line, {t, {0, 10, 0}}, -1, 0},
      {GItem::Grip, {{0, 10, 0}}, 4, 0},
      {GItem::Line, {D, vecSub(t, vecScale(D, 0.5))}, -1, kDash},
      {GItem::Line, {{0, 0, 0}, {0, 0, 1}}, -1, 0},
      {GItem::Grip, {{0, 0, 0}}, 2, 0},
  };
  expectAll(items, expected);
  // The body: top and bottom outlines and four uprights.
  Vec3 c = vecScale(D, -1.0);
  // The body reaches one unit back from the eye against the sight direction, two units wide and
  // one high. Two of its four uprights are matched by position here; the line count below accounts
  // for the others.
  const std::vector<Expected> body = {
      {GItem::Poly,
       {{1, 0, 0.5}, {-1, 0, 0.5}, vecAdd(c, {-1, 0, 0.5}), vecAdd(c, {1, 0, 0.5}), {1, 0, 0.5}},
       -1,
       0},
      {GItem::Poly,
       {{1, 0, -0.5},
        {-1, 0, -0.5},
        vecAdd(c, {-1, 0, -0.5}),
        vecAdd(c, {1, 0, -0.5}),
        {1, 0, -0.5}},
       -1,
       0},
      {GItem::Line, {{1, 0, 0.5}, {1, 0, -0.5}}, -1, 0},
      {GItem::Line, {vecAdd(c, {-1, 0, 0.5}), vecAdd(c, {-1, 0, -0.5})}, -1, 0},
  };
  expectAll(items, body);
  // Four arms of the target mark, the vertical line at the target, the sight line, four uprights
  // and the line rising from the eye: 11 lines.
  EXPECT_EQ(countKind(items, GItem::Line), 4 + 1 + 1 + 4 + 1);
  EXPECT_EQ(countKind(items, GItem::Grip), 3);
}

TEST_F(Camera3dTest, BothGraphicsAreGroupsDrawnInThinPixelLines) {
  setTarget({0, 10, 0});
  constexpr int kThin = -2000057;
  Owner<GRep> model(m_camera->generateModelGRep());
  Owner<GRep> plan(m_camera->generatePlanGRep(m_plan));
  // Plan and model graphics must meet the same rules, so one loop checks both.
  for (const GRep* rep : {model.get(), plan.get()}) {
    EXPECT_EQ(rep->getStyleId(), ElementId(kThin));
    EXPECT_EQ(rep->getFlags(), 0x800u);
    for (const GItem& item : itemsOf(rep))
      EXPECT_TRUE(item.style == kThin || item.style == kDash)
          << "every item thin, the dashed ones dashed";
  }
}

TEST_F(Camera3dTest, HalfDrawnWithTheTargetFirstShowsOnlyTheTargetParts) {
  setTarget({0, 10, 0});
  const double eye[3] = {0, 0, 0}, up[3] = {0, 0, 1}, fw[3] = {0, 1, 0}, target[3] = {0, 10, 0},
               axis[3] = {0, 0, 1};
  begin();
  // The last argument makes this a camera whose target is picked first. That choice decides which
  // half is left when only half is drawn: the target here, the eye for the fixture's camera
  // further down.
  auto* placing = new Viewer3d(ControlledDocAccess(m_doc), eye, up, fw, target, axis, true);
  m_doc->addElement(placing);
  end();
  placing->setOnlyDrawHalf(true);
  Owner<GRep> plan(placing->generatePlanGRep(m_plan));
  std::vector<GItem> items = itemsOf(plan.get());
  EXPECT_EQ(items.size(), 8u) << "the target cross alone";
  EXPECT_EQ(countKind(items, GItem::Line), 8);
  Owner<GRep> model(placing->generateModelGRep());
  items = itemsOf(model.get());
  // Four arms and one vertical line; the sight line, the uprights and the line at the eye are
  // gone.
  EXPECT_EQ(countKind(items, GItem::Line), 5) << "the target mark and the vertical line";
  // Both remaining grips sit at the target, tag 3 on it and tag 4 above it at the eye's height.
  // The eye's own grip, tag 2, is missing.
  ASSERT_EQ(countKind(items, GItem::Grip), 2);
  EXPECT_NE(findTagged(items, GItem::Grip, 3), nullptr);
  EXPECT_NE(findTagged(items, GItem::Grip, 4), nullptr);

  // The eye half: the symbol without sight line or grips in plan; the body in the model.
  m_camera->setOnlyDrawHalf(true);
  items = planItems();
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(countKind(items, GItem::Poly), 1);
  m_camera->setOnlyDrawHalf(false);
}

TEST_F(Camera3dTest, DrawnOnlyOutsideItsOwnViewAndOnlyWhenItsViewIsThreeD) {
  setTarget({0, 10, 0});
  begin();
  auto* other3d = new VTView(m_doc, VT_ThreeD);
  end();
  // Visibility and graphics are separate answers: another 3D view shows the camera yet gets no
  // view-specific graphics.
  struct Case {
    const DBView* view;
    bool visible;
    bool planGraphics;
  } cases[] = {{m_view, false, false}, {m_plan, true, true}, {other3d, true, false}};
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so the check passes only if generateGRep()
    // really writes its answer.
    bool visible = !c.visible;
    Owner<GRep> rep(m_camera->generateGRep(c.view, &visible, nullptr));
    EXPECT_EQ(visible, c.visible) << c.view->id().asInt();
    EXPECT_EQ(rep.get() != nullptr, c.planGraphics) << c.view->id().asInt();
  }
  // The view draws the camera's own graphics, made at its finish, where there are no
  // view-specific ones.
  ASSERT_NE(m_camera->getGRep(), nullptr);
  EXPECT_GT(m_camera->getGRep()->getNodeCount(), 0);

  // A 3D camera of a plan view shows nowhere.
  begin();
  auto* planCamera = Viewer3d::makeDefaultViewer3d(m_doc, false);
  auto* planView = new VTView(m_doc, ViewType(2), planCamera->id());
  end();
  for (const DBView* view :
       {static_cast<const DBView*>(planView), static_cast<const DBView*>(m_plan),
        static_cast<const DBView*>(other3d)}) {
    // Starts true, so a call that left it untouched would fail the check below.
    bool visible = true;
    Owner<GRep> rep(planCamera->generateGRep(view, &visible, nullptr));
    EXPECT_FALSE(visible);
    EXPECT_EQ(rep.get(), nullptr);
  }
}

TEST_F(Camera3dTest, EyeOnTheTargetOrTheTargetAboveTheEyeGiveFiniteGraphics) {
  // A new camera has eye and target in one place; its graphics and their box stay finite
  // and it looks along its forward direction.
  ASSERT_NE(m_camera->getGRep(), nullptr);
  const Outline& box = m_camera->getGRep()->getBBox();
  ASSERT_FALSE(box.isEmpty());
  // Each axis is checked at both ends, since one infinite or undefined bound is enough to spoil
  // the box.
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(box.minAt(k)) && std::isfinite(box.maxAt(k))) << k;
  }
  std::vector<GItem> items = planItems();
  EXPECT_TRUE(allFinite(items));
  const GItem* sight = findTagged(items, GItem::Line, 1);
  ASSERT_NE(sight, nullptr);
  // The sight line still starts one unit ahead of the eye along y, although eye and target give no
  // direction between them.
  EXPECT_TRUE(almostEqual(sight->points[0], Vec3{0, 1, 0}));
  Owner<GRep> model(m_camera->generateModelGRep());
  EXPECT_TRUE(allFinite(itemsOf(model.get())));

  // The target straight above the eye, looking up with the up direction along -y.
  struct Case {
    Vec3 forward, up;
  } cases[] = {{{0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 1}}};
  for (const Case& c : cases) {
    begin();
    m_doc->registerElementForUserChange(m_camera->id());
    const double t[3] = {0, 0, 10}, f[3] = {c.forward.x, c.forward.y, c.forward.z},
                 u[3] = {c.up.x, c.up.y, c.up.z};
    m_camera->setTargetPos(t);
    m_camera->setForwardDir(f);
    m_camera->setUpDir(u);
    end();
    items = planItems();
    EXPECT_TRUE(allFinite(items));
    const GItem* body = nullptr;
    for (const GItem& i : items)
      if (i.kind == GItem::Poly) body = &i;
    ASSERT_NE(body, nullptr);
    // Points 0 and 5 are opposite corners of the body, (1, 0, 0) and (-1, 0, 0) in the level case.
    // Their distance is twice the side vector's length, so 2 holds whichever way the vector
    // points.
    EXPECT_NEAR(vecDist(body->points[0], body->points[5]), 2.0, 1e-9)
        << "a side vector of unit length";
    model.reset(m_camera->generateModelGRep());
    EXPECT_TRUE(allFinite(itemsOf(model.get())));
    // Fetched again in each round, because the camera's own graphics are made at the finish of a
    // change.
    const Outline& b = m_camera->getGRep()->getBBox();
    EXPECT_TRUE(std::isfinite(b.minAt(0)) && std::isfinite(b.maxAt(2)));
  }
}

TEST_F(Camera3dTest, TheDefaultCameraHasItsClipBoxesUnlessAnOldJournalPlays) {
  // The box is reached through the id the camera keeps, and the checks below make sure that the
  // link also leads back.
  auto* box = dynamic_cast<ModelClipBox*>(m_doc->getElement(m_camera->getMCBElementId()));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getViewer3dId(), m_camera->id());
  EXPECT_FALSE(box->getOn());
  EXPECT_EQ(box->getAxisLength(0), 0.0);
  EXPECT_EQ(m_camera->getCategoryId(), ElementId(-2000500));
  EXPECT_FALSE(m_camera->isPickTargetFirst());
  struct Case {
    bool older;
    bool inViewBox;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    // Installed before the camera is made, because the question about the version is asked during
    // its creation. It lasts for one round, and the previous journal is back before the next
    // begins.
    FakeJournal journal(c.older);
    begin();
    Viewer3d* camera = Viewer3d::makeDefaultViewer3d(m_doc, false);
    end();
    EXPECT_EQ(journal.m_asked, AString("1.080"));
    EXPECT_TRUE(camera->getMCBElementId().isValid());
    qel::Set<ElementId> set;
    camera->addDeletionParents(&set, nullptr, nullptr);
    EXPECT_TRUE(set.contains(camera->getMCBElementId()));
    // Playing an older journal leaves the model clip box alone in the set; otherwise the in-view
    // clip box joins it, which makes two.
    EXPECT_EQ(set.size(), c.inViewBox ? 2 : 1)
        << "the model clip box and the in-view clip box (no view yet)";
  }
  // Initialising again keeps the box there is.
  ElementId boxId = m_camera->getMCBElementId();
  begin();
  m_camera->initMCBElementId(m_doc, false);
  end();
  EXPECT_EQ(m_camera->getMCBElementId(), boxId);
}

TEST_F(Camera3dTest, DeletingTheCameraOrItsModelClipBoxDeletesBoth) {
  ElementId cameraId = m_camera->id(), boxId = m_camera->getMCBElementId();
  auto* box = dynamic_cast<ModelClipBox*>(m_doc->getElement(boxId));
  ASSERT_NE(box, nullptr);
  qel::Set<ElementId> parents;
  box->addDeletionParents(&parents, nullptr, nullptr);
  EXPECT_TRUE(parents.contains(cameraId));
  // The box refuses to be deleted by picking, so the deletion below goes by id through the
  // document instead.
  EXPECT_FALSE(box->canDeletePick(Pick(boxId), PickPredicate()));

  begin();
  // Only this direction is carried out: the box is deleted and the camera must go with it. The
  // other rests on the box naming the camera among its deletion parents, checked above.
  m_doc->deleteElementAndChildren(boxId);
  end();
  EXPECT_EQ(m_doc->getElement(cameraId), nullptr);
  EXPECT_EQ(m_doc->getElement(boxId), nullptr);
}

TEST_F(Camera3dTest, TheSunPositionIsRecordedForUndo) {
  // The id is saved up front because the abort replaces the camera object, and only the id still
  // leads to the current one.
  ElementId before = m_camera->getTDPElementId(), id = m_camera->id();
  EXPECT_FALSE(before.isValid());
  begin();
  m_doc->registerElementForUserChange(m_camera->id());
  // The value only has to differ from the invalid id the camera starts with, so that a restore can
  // be told from a change that stayed.
  m_camera->setTDPElementId(ElementId(77));
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
  // The aborted transaction put a restored copy in the camera's place.
  auto* camera = dynamic_cast<Viewer3d*>(m_doc->getElement(id));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->getTDPElementId(), before) << "an aborted change restores the sun position";
  // The fixture's pointer still refers to the object from before the abort; it must follow the
  // restored one before the next change.
  m_camera = camera;
  begin();
  m_doc->registerElementForUserChange(m_camera->id());
  m_camera->setTDPElementId(ElementId(77));
  end();
  EXPECT_EQ(m_camera->getTDPElementId(), ElementId(77));
}

TEST_F(Camera3dTest, TheSheetParametersAreListedOnceWhateverOffersThem) {
  // The category of 3D cameras offers the sheet parameters itself; a plain camera's
  // category has no facts, so the camera lists them.
  struct Case {
    Viewer* camera;
  } cases[] = {{m_camera}, {m_plan->getViewer()}};
  // One camera from each side: the 3D camera, and the viewer belonging to the plan view.
  for (const Case& c : cases) {
    Arr<ElementId> ids;
    ASSERT_EQ(c.camera->listParams(&ids), ErrSuccess);
    for (int p : {-1006601, -1006602}) {
      int n = 0;
      // Each match adds one, so the expected count of 1 catches a parameter that is missing as
      // well as one listed twice.
      for (ElementId id : ids) n += id == ElementId(p);
      EXPECT_EQ(n, 1) << p << " of " << c.camera->GetRuntimeClass()->name();
    }
  }
}

} // namespace
