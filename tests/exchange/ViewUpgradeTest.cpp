// The upgrade steps of the views on documents stored at an older data version: each
// document is built in memory, stored with the old version, read back and checked, once
// below the step's threshold and once at it.

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/UpgradeElementHistorySet.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/DocumentFiles.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/ModelClipBox.h"
#include "views/Viewer.h"
#include "views/Viewer3d.h"
#include "views/Viewport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// A view of a chosen type, as the building modules make them.
class UpgradeTestView : public DBView {
  // The tests store the whole document and read it back, so the reader must be able to make this
  // class again from its name in the stream. That takes the serial macros together with
  // describe().
  DECLARE_SERIAL(UpgradeTestView)
public:
  UpgradeTestView() = default;
  // Without a viewer id the view comes with a camera of its own, which the first test fetches
  // through getViewer() right after construction. With an id it uses the camera that was added
  // before.
  UpgradeTestView(ADocument* doc, ViewType type, ElementId viewer = ElementId())
      : DBView(doc, viewer, ElementId()), m_type(type) {}
  ViewType getViewType() const override { return m_type; }
  ViewType m_type = VT_ThreeD;
};
IMPLEMENT_SERIAL(UpgradeTestView, DBView)
ADDTable UpgradeTestView::describe() {
  // The type has to travel with the view, because the upgrade treats cameras differently by the
  // type of their view. If it were not stored, every view would read back as VT_ThreeD, the
  // member's initial value.
  return ADDTable(1).field<&UpgradeTestView::m_type>("m_type");
}

/// The camera of a section view.
class UpgradeTestSectionViewer : public Viewer {
  // It derives from Viewer and not from Viewer3d, so a cast to Viewer3d fails and the steps meant
  // for 3D cameras leave it alone.
  DECLARE_SERIAL(UpgradeTestSectionViewer)
public:
  UpgradeTestSectionViewer() = default;
  UpgradeTestSectionViewer(const ControlledDocAccess& access, const double* eye, const double* up,
                           const double* forward, const double* target, const double* axis)
      : Viewer(access, eye, up, forward, target, axis) {}
  ElementId getCategoryId() const override { return ElementId(-2000200); }
};
IMPLEMENT_SERIAL(UpgradeTestSectionViewer, Viewer)
ADDTable UpgradeTestSectionViewer::describe() { return ADDTable(1); }

namespace {

constexpr int kName = 33041;

class ViewUpgradeTest : public ::testing::Test {
protected:
  ViewUpgradeTest() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  // A warning raised while building, storing or reading fails the test even when all its
  // expectations held. The reports are read here in the body, while the members still exist.
  ~ViewUpgradeTest() override {
    for (const std::string& w : m_warnings.reports()) ADD_FAILURE() << "unexpected warning: " << w;
  }

  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  // Regeneration comes before the end of the transaction, so that what it changes belongs to the
  // same undo step.
  void end() {
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }

  /// The document stored as data version `version` and read back.
  ADocument* storedAndRead(uint8_t version) {
    // Only the version number is altered: the document is stored in today's layout, unpacked,
    // patched, sealed again and loaded into a new shell. Anything else that marks an old document,
    // such as a missing clip box, must be set up by the test beforehand.
    CArchive stored(CArchive::store);
    m_shell.Serialize(stored);
    std::string bytes = asUnpackedDocument(stored.getBuffer());
    // The class name is followed by its version in four bytes, low byte first, so 123 appears as
    // 123, 0, 0, 0. Searching for name and number together passes over other places where the name
    // occurs. When the document's current version moves on, this number must move with it, or the
    // search fails and the helper returns null.
    const std::string level = std::string("ADocument") + char(123) + std::string(3, '\0');
    size_t at = bytes.find(level);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the document's level was not found in the stream";
      return nullptr;
    }
    // "ADocument" has nine letters, so offset 9 is the low byte of the version. The three bytes
    // above it are already zero, and a version that fits uint8_t needs no more.
    bytes[at + 9] = static_cast<char>(version);
    // Sealing comes after the patch, since it has to take in the changed byte.
    resealDocument(bytes);
    CArchive ar(CArchive::load, bytes);
    // The fixture keeps each reader until the test ends, so earlier results stay valid when
    // another version is read. Holding them by pointer keeps the shells in place when the vector
    // grows.
    m_readers.push_back(std::make_unique<MFCDoc>());
    m_readers.back()->Serialize(ar);
    return m_readers.back()->getADocument();
  }

  /// How the upgrade keyed an element it made: the step and the key element's id.
  static std::pair<int, ElementId> historyOf(ADocument* doc, ElementId id) {
    // Elements made by an upgrade are filed under the special upgrade episode together with their
    // id, so an element that a user made is not found here.
    const UpgradeElementHistoryRec* rec = doc->getElemTable().getUpgradeHistories().find(
        CrossDocumentElementId(id, EpisodeId(EpisodeId::kUpgrade)));
    // The pair of -1 and an invalid id stands for "not made by an upgrade" and cannot equal any
    // step's number.
    if (!rec || rec->m_history.m_keys.isEmpty()) return {-1, ElementId()};
    // The last key is the one reported, for example 107 with the id of the camera for which a
    // model clip box was made.
    const UpgradeElementHistoryKey& key = rec->m_history.m_keys[rec->m_history.m_keys.size() - 1];
    return {rec->m_history.m_docVersion, key.m_elemIdKey.m_elemId};
  }

  /// The in-view clip boxes of the document and the cameras they show.
  static std::vector<std::pair<ElementId, ElementId>> inViewClipBoxes(ADocument* doc) {
    std::vector<std::pair<ElementId, ElementId>> out;
    ElemRecIterTestTrue all;
    ElemRecIterAll it(all);
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
      if (dynamic_cast<InViewClipBox*>(it.getElement())) {
        ElementId camera;
        // The camera is found from the other side: each view's camera is asked for its deletion
        // parents, and the one that names this box is taken. A box that no camera names is still
        // listed, with an invalid camera id, so a stray box shows up in the tests.
        for (ElementId id : doc->getAllDBViews()) {
          auto* view = dynamic_cast<DBView*>(doc->getElement(id));
          Viewer* viewer = view ? view->getViewer() : nullptr;
          if (!viewer) continue;
          qel::Set<ElementId> parents;
          viewer->addDeletionParents(&parents, nullptr, nullptr);
          if (parents.contains(it.getElement()->id())) camera = viewer->id();
        }
        out.emplace_back(it.getElement()->id(), camera);
      }
    return out;
  }

  // Declared ahead of the documents, so the capture is built before them and destroyed after them.
  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  std::vector<std::unique_ptr<MFCDoc>> m_readers;
};

// Version 79 lies just below the step at 80. The camera gets unusual values first, so that one
// lost or swapped in the conversion is noticed, and the plan view's camera is there to show that
// only 3D views are converted.
TEST_F(ViewUpgradeTest, BelowEightyThePlainCameraOfA3dViewBecomesA3dCameraUnderItsId) {
  begin();
  auto* view = new UpgradeTestView(m_doc, VT_ThreeD);
  auto* plan = new UpgradeTestView(m_doc, ViewType(1));
  Viewer* camera = view->getViewer();
  // The camera must be registered before its setters run, so that the open transaction records its
  // former state.
  m_doc->registerElementForUserChange(camera->id());
  // The directions agree with the points: from eye (1, 2, 3) to target (4, 6, 3) is (3, 4, 0) with
  // length 5, which gives the forward direction (0.6, 0.8, 0).
  const double eye[3] = {1, 2, 3}, target[3] = {4, 6, 3}, up[3] = {0, 0, 1},
               forward[3] = {0.6, 0.8, 0}, axis[3] = {0, 0, 1};
  camera->setEyePos(eye);
  camera->setTargetPos(target);
  camera->setUpDir(up);
  camera->setForwardDir(forward);
  camera->setAxisDir(axis);
  // Active flags and offsets are set on partly different sides. (0, 1) is active without an offset
  // being set, (1, 1) has an offset but is not active, and (2, 0) has both, so each must be
  // carried over for itself.
  camera->setClipActive(0, 1, true);
  camera->setClipActive(2, 0, true);
  camera->setClipOffset(2, 0, 55);
  camera->setClipOffset(1, 1, -7);
  camera->setFlipped(true);
  // Perspective is chosen because the upgraded camera is expected to be parallel. With a parallel
  // camera here the later check could not tell a lost value from a kept one.
  camera->setProjectionMethodType(PMT_Perspective);
  end();
  // Ids are kept because reading makes new objects, and an element can be found in the other
  // document only by its id.
  ElementId cameraId = camera->id(), viewId = view->id(), planCameraId = plan->getViewerId();

  ADocument* read = storedAndRead(79);
  ASSERT_NE(read, nullptr);
  auto* upgraded = dynamic_cast<Viewer3d*>(read->getElement(cameraId));
  ASSERT_NE(upgraded, nullptr) << "a 3D camera under the same id";
  EXPECT_TRUE(almostEqual(upgraded->getEyePos(), Vec3{1, 2, 3}));
  EXPECT_TRUE(almostEqual(upgraded->getTargetPos(), Vec3{4, 6, 3}));
  EXPECT_TRUE(almostEqual(upgraded->getForwardDir(), Vec3{0.6, 0.8, 0}));
  EXPECT_TRUE(almostEqual(upgraded->getUpDir(), Vec3{0, 0, 1}));
  EXPECT_TRUE(almostEqual(upgraded->getAxisDir(), Vec3{0, 0, 1}));
  for (int a = 0; a < 3; ++a)
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(upgraded->getClipActive(a, s), (a == 0 && s == 1) || (a == 2 && s == 0)) << a << s;
      // The original camera still lives in m_doc with its values, so it serves as the reference
      // for the offsets that were never set too.
      EXPECT_DOUBLE_EQ(upgraded->getClipOffset(a, s), camera->getClipOffset(a, s)) << a << s;
    }
  EXPECT_EQ(upgraded->getDBViewId(), viewId);
  EXPECT_TRUE(upgraded->isFlipped());
  EXPECT_EQ(upgraded->getProjectionMethodType(), PMT_Parallel)
      << "the projection is not carried over";
  // Comparing pointers shows that the view leads to the converted camera itself and not to a
  // second one beside it.
  EXPECT_EQ(dynamic_cast<DBView*>(read->getElement(viewId))->getViewer(), upgraded);
  // The camera of the plan view stays as it was.
  EXPECT_EQ(dynamic_cast<Viewer3d*>(read->getElement(planCameraId)), nullptr);
  EXPECT_NE(dynamic_cast<Viewer*>(read->getElement(planCameraId)), nullptr);
  // The later steps then give it its model clip box and its in-view clip box.
  auto* box = dynamic_cast<ModelClipBox*>(read->getElement(upgraded->getMCBElementId()));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getViewer3dId(), cameraId);
  // 79 is also below 107, so the same read runs that step on the camera that the step at 80 has
  // just converted. This works only if the steps run in rising order.
  EXPECT_EQ(historyOf(read, box->id()), std::make_pair(107, cameraId));
  auto boxes = inViewClipBoxes(read);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, cameraId);
  // The key says 116 and not 112: the box comes from the step for 3D cameras, not from the one for
  // section cameras.
  EXPECT_EQ(historyOf(read, boxes[0].first), std::make_pair(116, cameraId));

  // Stored at 80 the camera is left a plain one.
  read = storedAndRead(80);
  // The steps apply strictly below their number, so a document stored at exactly 80 is not
  // converted.
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(dynamic_cast<Viewer3d*>(read->getElement(cameraId)), nullptr);
  EXPECT_NE(dynamic_cast<Viewer*>(read->getElement(cameraId)), nullptr);
}

/// A 3D view whose 3D camera has neither clip box, as documents stored before both were.
struct Bare3d {
  ElementId camera, view;
};

// The camera is built with its constructor, because makeDefaultViewer3d would bring clip boxes
// along. It is added before the view is made, since the view's constructor needs its id.
Bare3d addBare3dView(ADocument* doc) {
  const double eye[3] = {0, -20, 5}, up[3] = {0, 0, 1}, forward[3] = {0, 1, 0},
               target[3] = {0, 0, 5}, axis[3] = {0, 0, 1};
  auto* camera = new Viewer3d(ControlledDocAccess(doc), eye, up, forward, target, axis, false);
  doc->addElement(camera);
  auto* view = new UpgradeTestView(doc, VT_ThreeD, camera->id());
  return {camera->id(), view->id()};
}

// Two cameras are used so that a step which stops after the first one, or gives both the same box,
// fails.
TEST_F(ViewUpgradeTest, BelowOneHundredAndSevenEvery3dCameraGetsAModelClipBox) {
  begin();
  Bare3d a = addBare3dView(m_doc), b = addBare3dView(m_doc);
  end();
  // Checked before storing, so that a box found afterwards can only have come from the upgrade.
  ASSERT_FALSE(dynamic_cast<Viewer3d*>(m_doc->getElement(a.camera))->getMCBElementId().isValid());
  ADocument* read = storedAndRead(106);
  ASSERT_NE(read, nullptr);
  for (const Bare3d& v : {a, b}) {
    auto* camera = dynamic_cast<Viewer3d*>(read->getElement(v.camera));
    ASSERT_NE(camera, nullptr);
    auto* box = dynamic_cast<ModelClipBox*>(read->getElement(camera->getMCBElementId()));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getViewer3dId(), v.camera);
    EXPECT_FALSE(box->getOn());
    EXPECT_EQ(box->getAxisLength(0), 0.0) << "never sized";
    EXPECT_EQ(historyOf(read, box->id()), std::make_pair(107, v.camera));
  }
  // The same document read at the threshold still has no box, so it was the version number that
  // triggered the step.
  read = storedAndRead(107);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(dynamic_cast<Viewer3d*>(read->getElement(a.camera))->getMCBElementId().isValid());
}

TEST_F(ViewUpgradeTest, BelowOneHundredAndTwelveSectionCamerasGetAnInViewClipBox) {
  begin();
  const double eye[3] = {0, 0, 0}, up[3] = {0, 0, 1}, forward[3] = {0, 1, 0},
               target[3] = {0, 10, 0}, axis[3] = {0, 0, 1};
  auto* section =
      new UpgradeTestSectionViewer(ControlledDocAccess(m_doc), eye, up, forward, target, axis);
  m_doc->addElement(section);
  // The view needs no addElement, unlike its camera: its constructor receives the document and
  // enters the view there. The camera has to be added first, as its id is passed in.
  new UpgradeTestView(m_doc, ViewType(3), section->id());
  new UpgradeTestView(m_doc, ViewType(1)); // a plan view's camera gets none
  end();
  ElementId sectionId = section->id();
  ADocument* read = storedAndRead(111);
  ASSERT_NE(read, nullptr);
  auto boxes = inViewClipBoxes(read);
  // Exactly one box is expected for two cameras, so the plan view's camera was passed over.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, sectionId);
  EXPECT_EQ(historyOf(read, boxes[0].first), std::make_pair(112, sectionId));
  read = storedAndRead(112);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(inViewClipBoxes(read).empty());
}

TEST_F(ViewUpgradeTest, BelowOneHundredAndSixteenEvery3dCameraGetsAnInViewClipBox) {
  begin();
  Bare3d a = addBare3dView(m_doc);
  end();
  // 115 is past the steps at 107 and 112 and just below 116, so this read runs the last of the
  // three alone.
  ADocument* read = storedAndRead(115);
  ASSERT_NE(read, nullptr);
  auto boxes = inViewClipBoxes(read);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, a.camera);
  EXPECT_EQ(historyOf(read, boxes[0].first), std::make_pair(116, a.camera));
  // Nothing was made for a model clip box at this version.
  EXPECT_FALSE(dynamic_cast<Viewer3d*>(read->getElement(a.camera))->getMCBElementId().isValid());
  read = storedAndRead(116);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(inViewClipBoxes(read).empty());
}

TEST_F(ViewUpgradeTest, BelowSixtyFourAViewOnASheetLearnsItsViewport) {
  begin();
  auto* sheetView = new UpgradeTestView(m_doc, VT_Drafting);
  auto* placed = new UpgradeTestView(m_doc, ViewType(1));
  ElementId sheetId = getDBDrawingIdFromActiveDBViewId(m_doc, sheetView->id());
  auto* sheet = dynamic_cast<DBDrawing*>(m_doc->getElement(sheetId));
  ASSERT_NE(sheet, nullptr);
  auto* viewport = new Viewport(m_doc, sheetId, placed->id(), ElementId());
  // The sheet's own list is the link from which the upgrade can work out where the view is placed,
  // so the viewport must be entered in it.
  sheet->getViewportsForWrite().append(viewport->id());
  // Cleared after the viewport has been made, so that whatever its constructor set is gone and the
  // stored view does not know its viewport.
  placed->setSheetViewportId(ElementId());
  end();
  ElementId placedId = placed->id(), viewportId = viewport->id();
  ADocument* read = storedAndRead(63);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(dynamic_cast<DBView*>(read->getElement(placedId))->getSheetViewportId(), viewportId);
  read = storedAndRead(64);
  ASSERT_NE(read, nullptr);
  // At 64 the view reads back just as it was stored, without a viewport. The id found at 63 was
  // therefore filled in by the upgrade and not by ordinary loading.
  EXPECT_FALSE(dynamic_cast<DBView*>(read->getElement(placedId))->getSheetViewportId().isValid());
}

// Version 100 is below 107, 112 and 116, so each read makes two elements for the one bare camera:
// a model clip box and an in-view clip box. Their histories must match, or the same box would pass
// for two different elements when the copies are compared.
TEST_F(ViewUpgradeTest, TwoCopiesUpgradedSeparatelyGiveTheNewElementsOneIdentity) {
  begin();
  Bare3d bare = addBare3dView(m_doc);
  end();
  ADocument* first = storedAndRead(100);
  ADocument* second = storedAndRead(100);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each id is looked up in the document it came from, so the test compares histories and does not
  // require the ids to be equal.
  auto historyRec = [](ADocument* doc, ElementId id) {
    return doc->getElemTable().getUpgradeHistories().find(
        CrossDocumentElementId(id, EpisodeId(EpisodeId::kUpgrade)));
  };
  // The model clip box always comes first, so the same index means the same kind of box in both
  // lists.
  auto made = [&](ADocument* doc) {
    std::vector<ElementId> ids{
        dynamic_cast<Viewer3d*>(doc->getElement(bare.camera))->getMCBElementId()};
    for (const auto& box : inViewClipBoxes(doc)) ids.push_back(box.first);
    return ids;
  };
  std::vector<ElementId> a = made(first), b = made(second);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  for (size_t i = 0; i < a.size(); ++i) {
    const UpgradeElementHistoryRec* ra = historyRec(first, a[i]);
    const UpgradeElementHistoryRec* rb = historyRec(second, b[i]);
    ASSERT_TRUE(ra && rb) << i;
    EXPECT_TRUE(ra->m_history == rb->m_history) << i;
  }
}

TEST_F(ViewUpgradeTest, ACurrentDocumentKeepsItsCamerasAsTheyWere) {
  begin();
  Viewer3d* camera = Viewer3d::makeDefaultViewer3d(m_doc, false);
  new UpgradeTestView(m_doc, VT_ThreeD, camera->id());
  m_doc->registerElementForUserChange(camera->id());
  camera->setTDPElementId(ElementId(5));
  // 25 differs from the 10 expected after reading, which shows that the value found there is a
  // fresh camera's and not the stored one.
  camera->setProjDist(25);
  end();
  ElementId id = camera->id(), box = camera->getMCBElementId();
  ADocument* read = storedAndRead(123);
  ASSERT_NE(read, nullptr);
  auto* back = dynamic_cast<Viewer3d*>(read->getElement(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getTDPElementId(), ElementId(5));
  EXPECT_EQ(back->getMCBElementId(), box);
  EXPECT_FALSE(back->isPickTargetFirst());
  EXPECT_DOUBLE_EQ(back->getProjDist(), 10.0) << "the distances are not stored";
  // The one box came with the camera when it was made. A step that ran on a current document would
  // add a second.
  EXPECT_EQ(inViewClipBoxes(read).size(), 1u) << "nothing added to a current document";
}

} // namespace
