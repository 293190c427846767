// The model clip box of a 3D camera: its sizing at the first switching on, the moving of a
// face, its clip planes and graphics, the dragging of its grips, and undo of its changes.

#include "GraphicsItems.h"
#include "ViewTestKit.h"

#include "tarnel/AArchive.h"
#include "views/ModelClipBox.h"
#include "views/Viewer3d.h"
#include "vospin/Pick.h"

#include <cstring>
#include <string>

namespace {

class ModelClipBoxTest : public ViewFixture {
protected:
  ModelClipBoxTest() {
    begin();
    m_camera = Viewer3d::makeDefaultViewer3d(m_doc, false);
    m_view = new VTView(m_doc, VT_ThreeD, m_camera->id());
    end();
    addElem({0, 0, 0}, {10, 20, 3});
    m_box = dynamic_cast<ModelClipBox*>(m_doc->getElement(m_camera->getMCBElementId()));
  }

  void switchOn(bool on) {
    begin();
    m_doc->registerElementForUserChange(m_box->id());
    m_box->setOn(on);
    // The box marks no atom of its own: its callers do.
    m_box->markAtomTouched(AtomType::Finish, -1);
    end();
  }
  Vec3 centre() const {
    double c[3];
    m_box->getPosition(c);
    return {c[0], c[1], c[2]};
  }
  Arr<Vec3> axes() const {
    Arr<Vec3> a;
    m_box->getAxes(a);
    return a;
  }
  void drag(int tag, const Vec3& v) {
    begin();
    m_doc->registerElementForUserChange(m_box->id());
    const double d[3] = {v.x, v.y, v.z};
    m_box->movePick(d, Pick(Arr<int>{m_box->id().asInt(), tag}), nullptr);
    end();
  }

  Viewer3d* m_camera = nullptr;
  VTView* m_view = nullptr;
  ModelClipBox* m_box = nullptr;
};

TEST_F(ModelClipBoxTest, TheFirstSwitchingOnSizesTheBoxToTheViewsModelAndLaterOnesKeepIt) {
  ASSERT_NE(m_box, nullptr);
  EXPECT_FALSE(m_box->getOn());
  EXPECT_TRUE(axes().isEmpty());
  switchOn(true);
  EXPECT_TRUE(m_box->getOn());
  EXPECT_EQ(m_box->getSpecificDBViewId(), m_view->id()) << "the box belongs to its camera's view";
  EXPECT_TRUE(almostEqual(centre(), Vec3{5, 10, 1.5}));
  Arr<Vec3> a = axes();
  ASSERT_EQ(a.size(), 3);
  EXPECT_TRUE(almostEqual(a[0], Vec3{1, 0, 0}));
  EXPECT_TRUE(almostEqual(a[1], Vec3{0, 1, 0}));
  EXPECT_TRUE(almostEqual(a[2], Vec3{0, 0, 1}));
  const double lengths[3] = {5.5, 11, 1.65};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m_box->getAxisLength(i), lengths[i], 1e-12) << i;

  // A turned and moved box keeps its size and orientation when switched off and on again.
  drag(1, {0, 1, 0});
  Arr<Vec3> turned = axes();
  Vec3 before = centre();
  switchOn(false);
  EXPECT_FALSE(m_box->getOn());
  switchOn(true);
  EXPECT_TRUE(almostEqual(centre(), before));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(almostEqual(axes()[i], turned[i])) << i;
    EXPECT_NEAR(m_box->getAxisLength(i), lengths[i], 1e-12) << i;
  }
}

TEST_F(ModelClipBoxTest, MovingAFaceKeepsTheOppositeOneAndNeverTurnsTheBoxInsideOut) {
  switchOn(true);
  struct Case {
    int axis, end;
    double distance;
    double length, centreX;
  } cases[] = {
      // The face at +x goes to 12; the one at -0.5 stays.
      {0, 0, 7, 6.25, 5.75},
      // Past the opposite face: a slab 0.02 of the next axis's half-length thick, its
      // centre half way between the faces' wanted places (10.5 and 13).
      {0, 1, -8, 0.02 * 11, 11.75},
  };
  for (const Case& c : cases) {
    begin();
    m_doc->registerElementForUserChange(m_box->id());
    m_box->setPosition(std::array<double, 3>{5, 10, 1.5}.data());
    m_box->setAxisLength(0, 5.5);
    m_box->adjustAxisEnd(c.axis, c.end, c.distance);
    end();
    EXPECT_NEAR(m_box->getAxisLength(c.axis), c.length, 1e-12) << c.distance;
    EXPECT_NEAR(centre().x, c.centreX, 1e-12) << c.distance;
  }
  // The first case's faces.
  begin();
  m_doc->registerElementForUserChange(m_box->id());
  m_box->setPosition(std::array<double, 3>{5, 10, 1.5}.data());
  m_box->setAxisLength(0, 5.5);
  m_box->adjustAxisEnd(0, 0, 7);
  end();
  EXPECT_NEAR(centre().x + m_box->getAxisLength(0), 12, 1e-12);
  EXPECT_NEAR(centre().x - m_box->getAxisLength(0), -0.5, 1e-12);
}

TEST_F(ModelClipBoxTest, AnOnBoxGivesTwelveVectorsAndItsEdgesAndGripsAnOffBoxNothing) {
  Arr<Vec3> planes;
  m_box->getClipPlanes(planes);
  EXPECT_TRUE(planes.isEmpty());
  Owner<GRep> rep(m_box->generateModelClipBoxGRep());
  EXPECT_EQ(rep->getNodeCount(), 0) << "a box never sized";
  EXPECT_EQ(rep->getStyleId(), ElementId(-2000536)) << "drawn as a crop boundary";
  EXPECT_EQ(rep->getFlags(), 0x800u) << "a group of grips and crop lines";
  switchOn(true);
  m_box->getClipPlanes(planes);
  ASSERT_EQ(planes.size(), 12);
  // Point and inward normal of faces 0 to 5.
  const Vec3 points[6] = {{10.5, 10, 1.5}, {-0.5, 10, 1.5}, {5, 21, 1.5},
                          {5, -1, 1.5},    {5, 10, 3.15},   {5, 10, -0.15}};
  const Vec3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    EXPECT_TRUE(almostEqual(planes[2 * f], points[f])) << f;
    EXPECT_TRUE(almostEqual(planes[2 * f + 1], normals[f])) << f;
  }
  rep.reset(m_box->generateModelClipBoxGRep());
  EXPECT_EQ(rep->getObjectType(), 2);
  EXPECT_EQ(rep->getStyleId(), ElementId(-2000536));
  EXPECT_EQ(rep->getFlags(), 0x800u);
  std::vector<GItem> items = itemsOf(rep.get());
  EXPECT_EQ(countKind(items, GItem::Line), 12);
  EXPECT_TRUE(hasLine(items, m_box->getCorner(0), m_box->getCorner(1)));
  EXPECT_TRUE(hasLine(items, m_box->getCorner(7), m_box->getCorner(6)));
  EXPECT_TRUE(almostEqual(m_box->getCorner(0), Vec3{10.5, 21, 3.15}));
  EXPECT_TRUE(almostEqual(m_box->getCorner(7), Vec3{-0.5, -1, -0.15}));
  const GItem* turn = findTagged(items, GItem::Grip, 1);
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->bitmap, 137);
  EXPECT_TRUE(almostEqual(turn->points[0], m_box->getCorner(0)));
  for (int f = 0; f < 6; ++f) {
    const GItem* grip = findTagged(items, GItem::Grip, f + 2);
    ASSERT_NE(grip, nullptr) << f;
    EXPECT_EQ(grip->bitmap, 143);
    EXPECT_EQ(grip->command, -2);
    EXPECT_TRUE(almostEqual(grip->points[0], points[f])) << f;
  }

  switchOn(false);
  m_box->getClipPlanes(planes);
  EXPECT_TRUE(planes.isEmpty());
  rep.reset(m_box->generateModelClipBoxGRep());
  EXPECT_EQ(rep->getNodeCount(), 0);
  // The element graphics follow at the finish of the box.
  ASSERT_NE(m_box->getGRep(), nullptr);
}

TEST_F(ModelClipBoxTest, FaceGripsDragByTheInverseSquareOfTheSineToTheView) {
  switchOn(true);
  // The camera looks along +y, so the view's projection direction is -y.
  struct Case {
    int tag;
    Vec3 v;
    int axis;
    double length;
  } cases[] = {
      {2, {2, 0, 0}, 0, 5.5 + 1},    // face 0 across the view: s = q
      {3, {2, 0, 0}, 0, 6.5 - 1},    // face 1 dragged inwards
      {4, {0, 4, 0}, 1, 11 + 2},     // looking along the axis: v·a undivided
      {7, {0, 0, -1}, 2, 1.65 + 0.5} // face 5 dragged outwards
  };
  for (const Case& c : cases) {
    drag(c.tag, c.v);
    EXPECT_NEAR(m_box->getAxisLength(c.axis), c.length, 1e-12) << c.tag;
  }
  // An oblique view enlarges the drag: seen at 45 degrees, twice the drag.
  begin();
  m_doc->registerElementForUserChange(m_camera->id());
  m_doc->registerElementForUserChange(m_view->id());
  const double origin[3] = {0, 0, 0}, viewDir[3] = {-1, -1, 0}, vert[3] = {0, 0, 1};
  m_view->setViewFrameInfo(0.0, origin, viewDir, nullptr, vert);
  end();
  double before = m_box->getAxisLength(0);
  drag(2, {1, 0, 0});
  EXPECT_NEAR(m_box->getAxisLength(0), before + 1.0, 1e-9) << "half the drag of q / sin^2 = 2q";

  // With an atom array nothing moves; a whole-element pick moves the box.
  Arr<Atom> atoms;
  const double v[3] = {1, 0, 0};
  m_box->movePick(v, Pick(Arr<int>{m_box->id().asInt(), 2}), &atoms);
  ASSERT_EQ(atoms.size(), 1);
  EXPECT_EQ(atoms[0], Atom(AtomType::Finish, m_box->id(), -1));
  EXPECT_NEAR(m_box->getAxisLength(0), before + 1.0, 1e-9);
  Vec3 c0 = centre();
  begin();
  m_doc->registerElementForUserChange(m_box->id());
  m_box->movePick(v, Pick(m_box->id()), nullptr);
  end();
  EXPECT_TRUE(almostEqual(centre(), vecAdd(c0, {1, 0, 0})));
  m_allowedWarnings.push_back("pick.getLastTag(1) = 9");
  drag(9, {1, 0, 0});
  EXPECT_EQ(warningsWith("ModelBoxClip: DO SOMETHING WITH : pick.getLastTag(1) = 9"), 1);
}

TEST_F(ModelClipBoxTest, TheCornerGripTurnsTheBoxAboutItsVerticalAxis) {
  switchOn(true);
  drag(1, {0, 1, 0});
  Arr<Vec3> a = axes();
  Vec3 expected0;
  ASSERT_TRUE(vecUnit(Vec3{1, 0.2, 0}, expected0));
  EXPECT_TRUE(almostEqual(a[0], expected0));
  EXPECT_TRUE(almostEqual(a[1], vecCross(Vec3{0, 0, 1}, expected0)));
  EXPECT_TRUE(almostEqual(a[2], Vec3{0, 0, 1}));
  // A drag along the vertical axis turns nothing.
  drag(1, {0, 0, 5});
  EXPECT_TRUE(almostEqual(axes()[0], expected0));

  // A first axis along the vertical leaves no direction to turn to.
  m_allowedWarnings.push_back("bad vector in Model Clip Box");
  begin();
  m_doc->registerElementForUserChange(m_box->id());
  m_box->setAxes(Arr<Vec3>{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}});
  end();
  drag(1, {0, 0, 1});
  EXPECT_EQ(warningsWith("bad vector in Model Clip Box"), 1);
  EXPECT_TRUE(almostEqual(axes()[0], Vec3{1, 0, 0}));

  m_allowedWarnings.push_back("ModelClipBox needs 3 axes");
  Arr<Vec3> kept = axes();
  begin();
  m_doc->registerElementForUserChange(m_box->id());
  m_box->setAxes(Arr<Vec3>{{1, 0, 0}, {0, 1, 0}});
  end();
  EXPECT_EQ(warningsWith("ModelClipBox needs 3 axes"), 1);
  ASSERT_EQ(axes().size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(almostEqual(axes()[i], kept[i]));
}

TEST_F(ModelClipBoxTest, UndoRestoresTheBoxAsItWas) {
  switchOn(true);
  Vec3 before = centre();
  begin();
  m_doc->registerElementForUserChange(m_box->id());
  m_box->setOn(false);
  const double p[3] = {1, 2, 3};
  m_box->setPosition(p);
  m_box->setAxisLength(1, 4);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
  m_box = dynamic_cast<ModelClipBox*>(m_doc->getElement(m_camera->getMCBElementId()));
  ASSERT_NE(m_box, nullptr);
  EXPECT_TRUE(m_box->getOn());
  EXPECT_TRUE(almostEqual(centre(), before));
  EXPECT_NEAR(m_box->getAxisLength(1), 11, 1e-12);
}

TEST_F(ModelClipBoxTest, SwitchingTheBoxOnIsUndoneAndRedone) {
  switchOn(true);
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  m_box = dynamic_cast<ModelClipBox*>(m_doc->getElement(m_camera->getMCBElementId()));
  ASSERT_NE(m_box, nullptr);
  EXPECT_FALSE(m_box->getOn());
  EXPECT_EQ(m_box->getAxisLength(0), 0.0) << "undone back to a box never sized";
  EXPECT_FALSE(m_box->getSpecificDBViewId().isValid());
  m_doc->getUndoMgrForWrite()->redoTransactions(1);
  m_box = dynamic_cast<ModelClipBox*>(m_doc->getElement(m_camera->getMCBElementId()));
  ASSERT_NE(m_box, nullptr);
  EXPECT_TRUE(m_box->getOn());
  EXPECT_NEAR(m_box->getAxisLength(1), 11, 1e-12);
  Arr<Vec3> planes;
  m_box->getClipPlanes(planes);
  EXPECT_EQ(planes.size(), 12);
}

TEST_F(ModelClipBoxTest, ABoxReadWithAnotherNumberOfAxesIsReadAsNeverSized) {
  // A box of no document, sized by hand.
  ModelClipBox box;
  box.setAxes(Arr<Vec3>{{7, 7, 7}, {8, 8, 8}, {9, 9, 9}});
  for (int i = 0; i < 3; ++i) box.setAxisLength(i, 2.0);
  std::string bytes = AArchive::store(box);
  // The stored axes: their count, then three points of three doubles each.
  std::string count(4, '\0'), seven(8, '\0');
  const uint32_t three = 3;
  const double x = 7.0;
  std::memcpy(count.data(), &three, 4);
  std::memcpy(seven.data(), &x, 8);
  size_t at = bytes.find(count + seven);
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 2;
  bytes.erase(at + 4 + 48, 24);
  Owner<ModelClipBox> read = AArchive::loadAs<ModelClipBox>(bytes);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->getOn());
  Arr<Vec3> a, planes;
  read->getAxes(a);
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(read->getAxisLength(0), 0.0);
  read->getClipPlanes(planes);
  EXPECT_TRUE(planes.isEmpty());
  Owner<GRep> rep(read->generateModelClipBoxGRep());
  EXPECT_EQ(rep->getNodeCount(), 0);
  // Unchanged, the stream reads back the box as it was.
  Owner<ModelClipBox> same = AArchive::loadAs<ModelClipBox>(AArchive::store(box));
  same->getAxes(a);
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(same->getAxisLength(2), 2.0);
}

} // namespace
