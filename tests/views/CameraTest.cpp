// Cameras: clip planes and their parameters, frames, the crop region with its grips and
// their dragging, rotation and mirroring, the in-view clip box, and the registrar.

#include "ViewTestKit.h"

#include "kelgar/Plane.h"
#include "model/ElemTable.h"
#include "params/ParamRegistrars.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/AArchive.h"
#include "tarnel/Persistence.h"
#include "vospin/GBitmap.h"

#include <cmath>
#include <numbers>

namespace {

// Each test starts with a view and that view's camera inside an open transaction, with both
// elements registered for user change, so test bodies can call setters straight away. The
// destructor closes whatever transaction is open. A test that calls end() itself must therefore
// call begin() again before it returns, and the clip box test also registers the camera anew after
// doing so.
class CameraTest : public ViewFixture {
protected:
  CameraTest() {
    m_view = addView();
    m_viewer = m_view->getViewer();
    begin();
    m_doc->registerElementForUserChange(m_viewer->id());
    m_doc->registerElementForUserChange(m_view->id());
  }
  ~CameraTest() override { end(); }

  VTView* m_view = nullptr;
  Viewer* m_viewer = nullptr;
};

// Copies three doubles out of the arrays the camera getters fill, so that they can go into
// almostEqual.
Vec3 v3(const double* p) { return {p[0], p[1], p[2]}; }

TEST_F(CameraTest, OffsetsAndFlagsReadAndWriteByAxisAndSide) {
  // A new camera: every offset 100 but the near one, no plane on.
  const struct {
    int param;
    double value;
  } reads[] = {{-1005100, 100}, {-1005101, 100}, {-1005102, 100},
               {-1005103, 100}, {-1005104, 100}, {-1005105, 0}};
  for (const auto& r : reads) {
    // Starts at -1, which no row expects, so a getter that reported success without writing its
    // result would fail the comparison.
    double v = -1;
    ASSERT_EQ(m_viewer->getParamDouble(ElementId(r.param), &v), ErrSuccess);
    EXPECT_DOUBLE_EQ(v, r.value) << r.param;
  }
  // The ids run downwards: six switches, from -1005106 to -1005111, in the same order as the six
  // offsets above.
  for (int p = -1005106; p >= -1005111; --p) {
    int on = -1;
    ASSERT_EQ(m_viewer->getParamInt(ElementId(p), &on), ErrSuccess);
    EXPECT_EQ(on, 0) << p;
  }
  Arr<Vec3> planes;
  m_viewer->getClipPlanes(&planes);
  EXPECT_TRUE(planes.isEmpty());

  // Each parameter names one (axis, side); the negative sides store the negated value.
  const struct {
    // With the eye at the origin, axis 0 shows up in x, axis 1 in z (up) and axis 2 in y
    // (forward). Side 1 is the opposite side: writing 30 to the left offset stores -30 and puts
    // the plane at (-30, 0, 0). The normals point inwards, so the left plane's is (1, 0, 0).
    int offsetParam, activeParam, axis, side;
    double written, stored;
    Vec3 point, normal;
  } cases[] = {
      {-1005100, -1005106, 0, 0, 30, 30, {30, 0, 0}, {-1, 0, 0}},
      {-1005101, -1005107, 0, 1, 30, -30, {-30, 0, 0}, {1, 0, 0}},
      {-1005102, -1005108, 1, 0, 20, 20, {0, 0, 20}, {0, 0, -1}},
      {-1005103, -1005109, 1, 1, 20, -20, {0, 0, -20}, {0, 0, 1}},
      {-1005104, -1005110, 2, 0, 50, 50, {0, 50, 0}, {0, -1, 0}},
      {-1005105, -1005111, 2, 1, 2, -2, {0, -2, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(m_viewer->setParamDouble(ElementId(c.offsetParam), c.written), ErrSuccess);
    EXPECT_DOUBLE_EQ(m_viewer->getClipOffset(c.axis, c.side), c.stored) << c.offsetParam;
    ASSERT_EQ(m_viewer->setParamInt(ElementId(c.activeParam), 7), ErrSuccess)
        << "any non-zero value";
    Vec3 p, n;
    EXPECT_TRUE(m_viewer->getClipPlane(c.axis, c.side, &p, &n));
    EXPECT_TRUE(almostEqual(p, c.point)) << c.offsetParam;
    EXPECT_TRUE(almostEqual(n, c.normal)) << c.offsetParam;
    m_viewer->getClipPlanes(&planes);
    // One active plane adds two entries, its point and then its normal. The size is therefore 2 as
    // long as the planes of earlier rows are off again.
    ASSERT_EQ(planes.size(), 2);
    EXPECT_TRUE(almostEqual(planes[0], c.point));
    // Switches the plane off before the next row, which again expects just its own two entries.
    // The offset stays as written, and the flipped check below relies on the 30 left in the right
    // one.
    m_viewer->setClipActive(c.axis, c.side, false);
  }

  // A flipped camera turns its planes' right axis round, not its view's horizontal.
  m_viewer->setFlipped(true);
  Vec3 p, n;
  // The stored right offset is still 30. Flipping reverses the direction it is measured in, so the
  // point comes out at x = -30.
  m_viewer->getClipPlane(0, 0, &p, &n);
  EXPECT_TRUE(almostEqual(p, Vec3{-30, 0, 0}));
  // Hands the camera's frame to the view. The horizontal read back is still (1, 0, 0), so the flip
  // must not leak into the view's frame.
  m_viewer->setDBViewFrameInfo(m_view);
  double h[3];
  m_view->getViewFrameInfo(nullptr, nullptr, nullptr, h, nullptr);
  EXPECT_TRUE(almostEqual(v3(h), Vec3{1, 0, 0}));
}

TEST_F(CameraTest, ScaleParametersRefuseWhatHasNoScale) {
  // The rows run in order on one view, so a refused value must leave the scale of the row before
  // it. 50 gives 1/50 = 0.02, -1 through -1005151 succeeds but keeps 0.02, 100 gives 0.01, and the
  // three refusals after it stay at 0.01.
  const struct {
    int param, value;
    Err result;
    double scale;
  } cases[] = {
      {-1005150, 50, ErrSuccess, 0.02},  {-1005151, -1, ErrSuccess, 0.02},
      {-1005151, 100, ErrSuccess, 0.01}, {-1005150, 0, ErrFailure, 0.01},
      {-1005150, -5, ErrFailure, 0.01},  {-1005152, 0, ErrFailure, 0.01},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m_viewer->setParamInt(ElementId(c.param), c.value), c.result)
        << c.param << " " << c.value;
    EXPECT_DOUBLE_EQ(m_view->getViewScale(), c.scale) << c.param << " " << c.value;
  }
  int n = 0;
  // Reads the scale back as its denominator: 1 / 0.01 = 100, the last value that was accepted.
  m_viewer->getParamInt(ElementId(-1005150), &n);
  EXPECT_EQ(n, 100);
  // The view's own parameters answer the same way.
  EXPECT_EQ(m_view->setParamInt(ElementId(-1005150), 0), ErrFailure);
  EXPECT_EQ(m_view->setParamInt(ElementId(-1005150), 24), ErrSuccess);
  EXPECT_NEAR(m_view->getViewScale(), 1.0 / 24, 1e-15);
}

TEST_F(CameraTest, UprightTurnsOnlyAwayFromTheAxisAndEyeOnTargetChangesNothing) {
  // The eye stays at the origin, so the target is also the viewing direction the camera should
  // take up. In the third row, target (10, 0, 0) turns forward from (0, 1, 0) to (1, 0, 0) while
  // up stays on the z axis. The first two rows give no horizontal direction to turn to, so forward
  // and up must come back as they were set.
  const struct {
    Vec3 target;
    Vec3 up, forward;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // eye on the target: nothing to turn about
      {{0, 0, 10}, {0, 0, 1}, {0, 1, 0}}, // looking along the axis: unchanged
      {{10, 0, 0}, {0, 0, 1}, {1, 0, 0}}, // horizontal: up becomes the axis
  };
  for (const auto& c : cases) {
    // Every row begins from the same forward and up, because setDefaultUpDir changes the camera
    // and the getters below overwrite f and u.
    double t[3] = {c.target.x, c.target.y, c.target.z}, f[3] = {0, 1, 0}, u[3] = {0, 0, 1};
    m_viewer->setTargetPos(t);
    m_viewer->setForwardDir(f);
    m_viewer->setUpDir(u);
    m_viewer->setDefaultUpDir();
    m_viewer->getUpDir(u);
    m_viewer->getForwardDir(f);
    EXPECT_TRUE(almostEqual(v3(u), c.up)) << c.target.x << c.target.z;
    EXPECT_TRUE(almostEqual(v3(f), c.forward)) << c.target.x << c.target.z;
  }
}

TEST_F(CameraTest, TheCropRegionHasItsGripsAtTheSidesWithTheirTags) {
  // k % 2 is the axis and k / 2 the side, so k = 0 to 3 visits right, top, left and bottom. The
  // grips come back in that same order, which is why the table below lists the tags as 8, 6, 9, 7.
  for (int k = 0; k < 4; ++k) m_viewer->setClipActive(k % 2, k / 2, true);
  // The caller owns the returned tree, hence the Owner. The group pointer taken from it is good
  // only until the node is reset.
  Owner<GNode> node(m_viewer->generateCropBoxForInViewClipElem());
  auto* group = dynamic_cast<GFlagGroup*>(node.get());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->getFlags(), 0x800u);
  // Four grips come first, at indices 0 to 3, and four boundary lines follow them.
  ASSERT_EQ(group->getNodeCount(), 8);
  const struct {
    Vec3 at;
    int tag;
  } grips[] = {{{100, 0, 0}, 8}, {{0, 0, 100}, 6}, {{-100, 0, 0}, 9}, {{0, 0, -100}, 7}};
  for (int k = 0; k < 4; ++k) {
    auto* grip = dynamic_cast<GBitmap*>(group->getNode(k));
    ASSERT_NE(grip, nullptr) << k;
    EXPECT_TRUE(almostEqual(grip->getPoint(), grips[k].at)) << k;
    EXPECT_EQ(grip->getTag(), grips[k].tag) << k;
    EXPECT_EQ(grip->getControlCommand(), 33297);
    EXPECT_EQ(grip->getResourceId(), 143);
  }
  // The bounds come from the default offsets of 100: x and z reach from -100 to 100, and y stays 0
  // because the region lies in the plane through the eye.
  Outline corners;
  group->addToBox(corners);
  EXPECT_TRUE(almostEqual(corners.getMin(), Vec3{-100, 0, -100}));
  EXPECT_TRUE(almostEqual(corners.getMax(), Vec3{100, 0, 100}));

  // Only the left plane on: one grip and one line, both of the left side.
  for (int k = 0; k < 4; ++k) m_viewer->setClipActive(k % 2, k / 2, k == 2);
  // Frees the first tree, so group has to be fetched again before it is used.
  node.reset(m_viewer->generateCropBoxForInViewClipElem());
  group = static_cast<GFlagGroup*>(node.get());
  ASSERT_EQ(group->getNodeCount(), 2);
  EXPECT_EQ(group->getNode(0)->getTag(), 9);
  auto* line = dynamic_cast<GLine*>(group->getNode(1));
  ASSERT_NE(line, nullptr);
  // Both ends share x = -100, so this is the upright line on the left side and not one of the
  // horizontal ones.
  EXPECT_NEAR(line->getStart().x, -100, 1e-9);
  EXPECT_NEAR(line->getEnd().x, -100, 1e-9);
}

TEST_F(CameraTest, DraggingAGripChangesWhatItsTagNames) {
  // Only the drag component along the plane's own axis counts. Tag 7 dragged by (0, 3, -10) takes
  // the bottom offset from -100 to -110 and drops the 3. Tag 9 dragged by +5 takes the left one
  // from -100 to -95, towards the middle. Each row uses a different plane, so they don't add up.
  const struct {
    int tag;
    Vec3 drag;
    int axis, side;
    double offset;
  } cases[] = {{9, {5, 0, 0}, 0, 1, -95},
               {8, {5, 0, 0}, 0, 0, 105},
               {6, {0, 0, -10}, 1, 0, 90},
               {7, {0, 3, -10}, 1, 1, -110},
               {10, {0, 7, 0}, 2, 0, 107}};
  for (const auto& c : cases) {
    double v[3] = {c.drag.x, c.drag.y, c.drag.z};
    Arr<Atom> atoms;
    // With an atom array, movePick reports what would change and leaves the camera alone. The same
    // call with null, further down, carries out the move. The pick holds the camera's id followed
    // by the tag of the grip.
    m_viewer->movePick(v, Pick(Arr<int>{m_viewer->id().asInt(), c.tag}), &atoms);
    ASSERT_EQ(atoms.size(), 1) << "asked for atoms, it reports its Finish atom";
    EXPECT_EQ(atoms[0].getType(), AtomType::Finish);
    EXPECT_DOUBLE_EQ(m_viewer->getClipOffset(c.axis, c.side),
                     c.axis == 2 ? 100 : (c.side ? -100 : 100))
        << "unchanged";
    m_viewer->movePick(v, Pick(Arr<int>{m_viewer->id().asInt(), c.tag}), nullptr);
    EXPECT_DOUBLE_EQ(m_viewer->getClipOffset(c.axis, c.side), c.offset) << c.tag;
  }
  double v[3] = {1, 2, 3}, eye[3];
  // Starting from an eye at the origin, the new eye position equals the drag itself.
  m_viewer->movePick(v, Pick(m_viewer->id()), nullptr);
  m_viewer->getEyePos(eye);
  EXPECT_TRUE(almostEqual(v3(eye), Vec3{1, 2, 3})) << "a pick without tags moves the whole camera";
  // Tag 5 belongs to no grip that can be dragged, so the call is expected to log one warning. The
  // text is put on the allowed list before the call that logs it.
  m_allowedWarnings.push_back("DO SOMETHING WITH : pick.getLastTag(1) = 5");
  m_viewer->movePick(v, Pick(Arr<int>{m_viewer->id().asInt(), 5}), nullptr);
  EXPECT_EQ(warningsWith("pick.getLastTag(1) = 5"), 1);
}

TEST_F(CameraTest, RaisingTheTargetTurnsAFlippedCameraWithoutStandingItsImageOnItsHead) {
  // A flipped camera mirrors its image left for right: raising its target tilts it up just
  // as it tilts the camera that is not flipped.
  for (bool flipped : {false, true}) {
    // The whole frame is set again for each pass, because the drag in the first pass leaves the
    // target, forward and up directions changed.
    double eye[3] = {0, 0, 0}, up[3] = {0, 0, 1}, forward[3] = {0, 1, 0}, target[3] = {0, 10, 0};
    m_viewer->setEyePos(eye);
    m_viewer->setUpDir(up);
    m_viewer->setForwardDir(forward);
    m_viewer->setTargetPos(target);
    m_viewer->setAxisDir(up);
    m_viewer->setFlipped(flipped);
    double v[3] = {0, 0, 1};
    // Tag 3 drags the target: (0, 10, 0) plus (0, 0, 1) gives (0, 10, 1), at distance sqrt(101)
    // from the eye. Up must stay square to it, and (0, -1, 10) does: -1 * 10 + 10 * 1 = 0. A sign
    // error in the flipped case would give the negated up vector.
    m_viewer->movePick(v, Pick(Arr<int>{m_viewer->id().asInt(), 3}), nullptr);
    double t[3], f[3], u[3];
    m_viewer->getTargetPos(t);
    m_viewer->getForwardDir(f);
    m_viewer->getUpDir(u);
    EXPECT_TRUE(almostEqual(v3(t), Vec3{0, 10, 1})) << flipped;
    EXPECT_TRUE(almostEqual(v3(f), vecScale(Vec3{0, 10, 1}, 1 / std::sqrt(101.0)))) << flipped;
    EXPECT_TRUE(almostEqual(v3(u), vecScale(Vec3{0, -1, 10}, 1 / std::sqrt(101.0))))
        << (flipped ? "flipped" : "not flipped") << ": up (" << u[0] << ", " << u[1] << ", " << u[2]
        << ")";
    EXPECT_EQ(m_viewer->isFlipped(), flipped);
  }
}

TEST_F(CameraTest, CommandsActInTheWindowsDocumentEvenForACameraWithoutAView) {
  FakeLink link;
  FakeCanvas* window = link.add(ElementId(), m_view->id());
  window->doc = m_doc;
  // The canvas is really a FakeCanvas, passed on as an opaque pointer. It is meant to be resolved
  // through the FakeLink and must not be used as a genuine CanvasInterface.
  auto* canvas = reinterpret_cast<CanvasInterface*>(window);
  // This camera has no view to lead it to a document, so the command can succeed only by way of
  // the window's document.
  Viewer* loose = Viewer::makeDefaultViewer(m_doc, false);
  ASSERT_EQ(loose->getDBView(), nullptr);
  m_doc->registerElementForUserChange(loose->id());
  // Preset to failure, so that the success below has to come from the command itself.
  Err err = ErrFailure;
  EXPECT_TRUE(loose->onCommand(canvas, nullptr, 33080, nullptr, &err));
  EXPECT_EQ(err, ErrSuccess);
  EXPECT_TRUE(loose->getClipActive(1, 0)) << "the top clip plane toggled";
  // An unknown command is answered with false, which leaves it to other handlers, and the null
  // error pointer must be tolerated.
  EXPECT_FALSE(loose->onCommand(canvas, nullptr, 12345, nullptr, nullptr));

  window->doc = nullptr;
  // Turns the crash report into an exception for this scope, so the test can catch it and the
  // process goes on.
  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(m_viewer->onCommand(canvas, nullptr, 33080, nullptr, nullptr), DbgCrashException)
      << "a window without a document";
}

TEST_F(CameraTest, RotatingAndMirroringMoveTheCameraAndReportOneAtomWhenAsked) {
  MoveHelper* helper = m_viewer->getMoveHelper();
  ASSERT_NE(dynamic_cast<ViewerMoveHelper*>(helper), nullptr);
  GLine axis({0, 0, 0}, {0, 0, 1});
  Plane mirror;
  mirror.setArbitraryPlane({3, 0, 0}, {1, 1, 0});
  Arr<Atom> atoms;
  // Both calls append to the same array, so two atoms are expected afterwards, one from the
  // rotation and one from the mirroring.
  helper->rotate(&axis, 1.0, &atoms);
  helper->mirror(mirror, Arr<ElementId>(), &atoms);
  ASSERT_EQ(atoms.size(), 2);
  EXPECT_EQ(atoms[0], Viewer::atom(m_viewer->id()));
  double f[3];
  m_viewer->getForwardDir(f);
  EXPECT_TRUE(almostEqual(v3(f), Vec3{0, 1, 0})) << "asking for atoms moves nothing";

  // A quarter turn about z takes forward from (0, 1, 0) to (-1, 0, 0), which fixes the sense of
  // rotation as counterclockwise seen from above.
  helper->rotate(&axis, std::numbers::pi / 2, nullptr);
  m_viewer->getForwardDir(f);
  EXPECT_TRUE(almostEqual(v3(f), Vec3{-1, 0, 0}));
  double before[5][3], after[5][3];
  // Collects the five vectors that make up the camera's placement, so the states before and after
  // can be compared entry by entry.
  auto read = [&](double(*out)[3]) {
    m_viewer->getEyePos(out[0]);
    m_viewer->getUpDir(out[1]);
    m_viewer->getForwardDir(out[2]);
    m_viewer->getTargetPos(out[3]);
    m_viewer->getAxisDir(out[4]);
  };
  read(before);
  // Two reflections in the same plane cancel out, so all five vectors must return to their earlier
  // values, without the test working out a mirrored frame by hand.
  helper->mirror(mirror, Arr<ElementId>(), nullptr);
  helper->mirror(mirror, Arr<ElementId>(), nullptr);
  read(after);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(almostEqual(v3(before[i]), v3(after[i]))) << i;
}

TEST_F(CameraTest, AStoredCameraReadsBackWithDefaultDistances) {
  m_viewer->setProjDist(42);
  m_viewer->setClipOffset(2, 1, -3);
  m_viewer->setClipActive(1, 0, true);
  m_viewer->setProjectionMethodType(PMT_Perspective);
  Owner<Viewer> back = copyObjectAs<Viewer>(*m_viewer); // through the stored form
  ASSERT_TRUE(back);
  // The distances are not part of the stored form: the 42 set above is lost and the reloaded
  // camera has the default 10. Clip offsets, switches, projection type and view id do survive.
  EXPECT_DOUBLE_EQ(back->getProjDist(), 10.0);
  EXPECT_DOUBLE_EQ(back->getNearDist(), 0.5);
  EXPECT_DOUBLE_EQ(back->getFarDist(), 1000.0);
  EXPECT_DOUBLE_EQ(back->getClipOffset(2, 1), -3);
  EXPECT_TRUE(back->getClipActive(1, 0));
  EXPECT_EQ(back->getProjectionMethodType(), PMT_Perspective);
  EXPECT_EQ(back->getDBViewId(), m_view->id());
}

TEST_F(CameraTest, TheInViewClipBoxShowsOnlyInItsCamerasViewAndPassesOnToIt) {
  m_viewer->createInViewClipBox(m_doc);
  // Ends the transaction that created the box and opens another one for the second view. The last
  // begin() leaves a transaction open for the changes below and for the fixture's destructor.
  end();
  begin();
  VTView* other = new VTView(m_doc, VT_ThreeD);
  end();
  begin();
  m_doc->registerElementForUserChange(m_viewer->id());
  Arr<ElementId> ids;
  ElementId boxId;
  // The box is looked up by walking the document's elements, since the creating call is not asked
  // for it. If there is none, boxId stays invalid and the assertion on box stops the test.
  for (ElemRecIter it(*m_doc); !it.isDone(); it.increment())
    if (dynamic_cast<InViewClipBox*>(it.getElement())) boxId = it.getElement()->id();
  auto* box = dynamic_cast<InViewClipBox*>(m_doc->getElement(boxId));
  ASSERT_NE(box, nullptr);
  bool visible = true;
  EXPECT_EQ(box->generateGRep(other, &visible, nullptr), nullptr);
  EXPECT_FALSE(visible);
  // The call for the other view cleared the flag, so it is set again to show that the camera's own
  // view leaves it on.
  visible = true;
  Owner<GRep> rep(box->generateGRep(m_view, &visible, nullptr));
  ASSERT_TRUE(rep);
  EXPECT_TRUE(visible);
  ASSERT_EQ(rep->getNodeCount(), 1);
  EXPECT_EQ(static_cast<GGroup*>(rep->getNode(0))->getNodeCount(), 0)
      << "no plane on: an empty group";
  EXPECT_EQ(rep->getStyleId(), ElementId(-2000536)) << "drawn as a crop boundary";

  // The box offers the switches of the four sides, but not those of the far and near planes
  // (-1005110 and -1005111).
  ASSERT_EQ(box->listParams(&ids), ErrSuccess);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(-1005106), ElementId(-1005107), ElementId(-1005108),
                                 ElementId(-1005109)}));
  // Written on the box but read on the camera: the switch is the camera's own state, reached
  // through the box.
  EXPECT_EQ(box->setParamInt(ElementId(-1005108), 1), ErrSuccess);
  EXPECT_TRUE(m_viewer->getClipActive(1, 0));
  EXPECT_TRUE(
      box->getMoveHelper()->shouldSuppressMove(ControlledConstDocAccess(m_doc), Arr<Pick*>()));
  EXPECT_FALSE(box->canDeletePick(Pick(boxId), PickPredicate()));
  double v[3] = {0, 0, 5};
  // Tag 6 is the top grip, so 5 along z takes the camera's top offset from 100 to 105.
  box->movePick(v, Pick(Arr<int>{boxId.asInt(), 6}), nullptr);
  EXPECT_DOUBLE_EQ(m_viewer->getClipOffset(1, 0), 105) << "dragging its grip changes the camera";

  // Deleting the clip box deletes the camera, and with it the view.
  qel::Set<ElementId> parents;
  m_viewer->addDeletionParents(&parents, nullptr, nullptr);
  EXPECT_TRUE(parents.contains(boxId));
  EXPECT_TRUE(parents.contains(m_view->id()));
}

// Needs no document, just the master table, so it is a plain test without the fixture.
TEST(CameraRegistrar, RegistersEveryCameraDefinitionInOrder) {
  initMasterParamTable();
  ParamTable* master = getMasterParamTable();
  // The expected table order, which is not the numeric order: -1005150 comes after -1005151 and
  // -1005152. The captions below pair with these ids by position, so an entry added to one array
  // needs its partner in the other, and the loop bound of 21 must follow.
  const int order[] = {-1005000, -1005002, -1005100, -1005101, -1005102, -1005103, -1005104,
                       -1005105, -1005106, -1005107, -1005108, -1005109, -1005110, -1005111,
                       -1005151, -1005152, -1005150, -1005112, -1006602, -1006601, -1005157};
  const char* captions[] = {"Eye Elevation",
                            "Target Elevation",
                            "Right Clip Offset",
                            "Left Clip Offset",
                            "Top Clip Offset",
                            "Bottom Clip Offset",
                            "Far Clip Offset",
                            "Near Clip Offset",
                            "Right Clip Plane Active",
                            "Left Clip Plane Active",
                            "Top Clip Plane Active",
                            "Bottom Clip Plane Active",
                            "Far Clip Plane Active",
                            "Near Clip Plane Active",
                            "View Scale",
                            "View Scale",
                            "Scale Value    1:",
                            "View Name",
                            "Detail number",
                            "Sheet Number",
                            "Viewport"};
  int previous = -1;
  for (int i = 0; i < 21; ++i) {
    int index = -1;
    const ParamDef* def = master->findParamDef(ElementId(order[i]), &index);
    ASSERT_NE(def, nullptr) << order[i];
    EXPECT_EQ(def->getCaption().astr(), captions[i]) << order[i];
    // Only the relative order is checked. Other definitions may stand between these, and starting
    // from -1 lets the first one sit at index 0.
    EXPECT_GT(index, previous) << order[i];
    previous = index;
  }
  EXPECT_TRUE(master->findParamDef(ElementId(-1006601), nullptr)->isReadOnly());
}

} // namespace
