// Outlines, projection, picking and hidden points of a view.

#include "ViewTestKit.h"

#include "kelgar/PlanarFace.h"
#include "views/DBDrawing.h"

#include "tarnel/DebugModeTable.h"
#include "vospin/Category.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/GStyle.h"
#include "vospin/Picker.h"
#include "vospin/StyleSettings.h"
#include "vospin/ViewDisplayMgr.h"
#include <cmath>
#include <functional>

namespace {

class ViewPickTest : public ViewFixture {
protected:
  ViewPickTest() {
    m_view = addView();
    m_viewer = m_view->getViewer();
  }
  void inTransaction(const std::function<void()>& f) {
    begin();
    m_doc->registerElementForUserChange(m_viewer->id());
    m_doc->registerElementForUserChange(m_view->id());
    f();
    end();
  }
  ElementId modelCategory() {
    begin();
    ElementId id = m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite()->addCategory(
        Owner<Category>(new Category(ElementId(), AString("Walls"), CT_Model, 0)),
        Owner<GStyle>(new GStyle()), ElementId());
    end();
    return id;
  }

  VTView* m_view = nullptr;
  Viewer* m_viewer = nullptr;
};

TEST_F(ViewPickTest, AnEmptyViewHasTheDefaultOutlineInBothCoordinates) {
  m_view->cleanDBView();
  Outline model, proj;
  m_view->getModelOutline(OT_All, &model);
  EXPECT_EQ(model.getMin(), (Vec3{0, 0, 0}));
  EXPECT_EQ(model.getMax(), (Vec3{7, 5, 0}));
  m_view->getProjOutline(OT_All, &proj);
  Outline expected = model;
  expected.transform(m_view->getModelToProjTrf());
  EXPECT_EQ(proj, expected);
}

TEST_F(ViewPickTest, TheProjectedOutlineIsCutOnTheKeptSideOfEachPlane) {
  // A box from x -50 to 50 and y 10 to 30 in front of the camera (eye at the origin looking
  // along +y); the scale is 0.05.
  addElem({-50, 10, 0}, {50, 30, 0});
  struct Case {
    const char* name;
    int axis, side;
    double offset;
    bool flipped;
    int projAxis;
    double min, max;
  } cases[] = {
      {"right", 0, 0, 30, false, 0, -2.5, 1.5},
      {"left", 0, 1, -30, false, 0, -1.5, 2.5},
      {"right, flipped camera", 0, 0, 30, true, 0, -1.5, 2.5},
      {"far", 2, 0, 20, false, 2, -1.0, -0.5},
      {"near", 2, 1, 20, false, 2, -1.5, -1.0},
      // The element is clipped out: the default outline stands, itself cut at the plane.
      {"far before the box", 2, 0, 5, false, 2, -0.25, 0.0},
  };
  for (const Case& c : cases) {
    inTransaction([&] {
      for (int a = 0; a < 3; ++a)
        for (int s = 0; s < 2; ++s) m_viewer->setClipActive(a, s, a == c.axis && s == c.side);
      m_viewer->setClipOffset(c.axis, c.side, c.offset);
      m_viewer->setFlipped(c.flipped);
      m_view->regen(); // as regeneration does after a change of the camera
    });
    m_view->cleanDBView();
    Outline proj;
    m_view->getProjOutline(OT_Model, &proj);
    EXPECT_NEAR(proj.minAt(c.projAxis), c.min, 1e-12) << c.name;
    EXPECT_NEAR(proj.maxAt(c.projAxis), c.max, 1e-12) << c.name;
    EXPECT_LE(proj.minAt(c.projAxis), proj.maxAt(c.projAxis)) << c.name;
  }
}

TEST_F(ViewPickTest, APerspectiveOutlineIsTheBoxOfTheProjectedCorners) {
  addElem({-5, 10, -5}, {5, 10, 5});
  inTransaction([&] {
    m_viewer->setProjectionMethodType(PMT_Perspective);
    m_viewer->setClipActive(0, 0, true);
    m_viewer->setClipOffset(0, 0, 1);
  });
  m_view->cleanDBView();
  Outline proj;
  m_view->getProjOutline(OT_Model, &proj);
  // d = 10: x' = -d x / z with z = -10 in the view frame, times the scale.
  EXPECT_NEAR(proj.minAt(0), -5 * 0.05, 1e-12);
  EXPECT_NEAR(proj.maxAt(0), 5 * 0.05, 1e-12) << "side planes pass through the eye and cut nothing";
  double p[3], m[3] = {0, 0, 0};
  m_view->projectPointInView(m, p); // the eye itself: no division by zero
  EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[2]));
}

TEST_F(ViewPickTest, APointPickOutsideTheClipRegionFindsOnlyAnnotations) {
  // Both elements cross the clip plane at x = 30, so neither is clipped out of the view: the
  // pick point decides. An element wholly beyond the plane has no graphics in the view at all.
  ElementId category = modelCategory();
  ASSERT_TRUE(category.isValid());
  ASSERT_NE(m_doc->getStyleSettings().getCategoryTable()->getCategory(category), nullptr);
  VTElem* model = addElem({20, 10, 0}, {40, 10, 0});
  model->m_category = category;
  VTElem* note = addElem({20, 10, 0}, {40, 10, 0}, OT_Annotation);
  VTElem* beyond = addElem({40, 10, 4}, {40, 10, 6}, OT_Annotation);
  inTransaction([&] {
    m_viewer->setClipActive(0, 0, true);
    m_viewer->setClipOffset(0, 0, 30);
  });
  m_view->refresh();
  struct Case {
    Vec3 at;
    std::vector<ElementId> found;
  } cases[] = {
      {{40, 10, 0}, {note->id()}},              // clipped away: the model element is skipped
      {{25, 10, 0}, {model->id(), note->id()}}, // inside: both, in id order
      {{40, 10, 5}, {}},                        // the element beyond the plane was clipped out
  };
  for (const Case& c : cases) {
    Picker picker(c.at, {0, -1, 0}, 0.1);
    OwnerArr<Pick> picks;
    Arr<GPick> raw;
    m_view->pickElements(&picker, nullptr, &picks, &raw);
    std::vector<ElementId> found;
    for (Pick* pick : picks) found.push_back(pick->getElementId());
    EXPECT_EQ(found, c.found) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(raw.size(), picks.size());
  }
  EXPECT_EQ(m_view->getGRep(beyond->id(), false), nullptr);
}

TEST_F(ViewPickTest, APerspectiveViewPicksOnlyInViewClipBoxes) {
  addElem({0, 10, -1}, {0, 10, 1});
  inTransaction([&] {
    m_viewer->setProjectionMethodType(PMT_Perspective);
    for (int k = 0; k < 4; ++k) m_viewer->setClipActive(k % 2, k / 2, true);
    m_viewer->createInViewClipBox(m_doc);
  });
  Picker picker({100, 0, 0}, {0, -1, 0}, 0.5);
  OwnerArr<Pick> picks;
  m_view->pickElements(&picker, nullptr, &picks, nullptr);
  ASSERT_EQ(picks.size(), 2) << "the right crop grip and line, not the element on the ray";
  bool grip = false;
  for (Pick* pick : picks) {
    EXPECT_NE(dynamic_cast<InViewClipBox*>(m_doc->getElement(pick->getElementId())), nullptr);
    grip |= pick->getTagPath().size() == 2 && pick->getTagPath()[1] == 8;
  }
  EXPECT_TRUE(grip);
}

TEST_F(ViewPickTest, HitsBehindASolidFaceAreDroppedWithTheirOwnPicks) {
  // A wall face at y = 5 between the camera (looking from y = 0 along +y) and a line at y = 10.
  begin();
  auto* wall = new VTElem(ControlledDocAccess(m_doc));
  m_doc->addElement(wall);
  auto* rep = new GRep;
  rep->setObjectType(OT_Model);
  rep->setElementId(wall->id());
  auto* geometry = new GGroup;
  geometry->addNode(Owner<GNode>(
      new PlanarFace(Arr<GPoint>{Vec3{-5, 5, -5}, Vec3{5, 5, -5}, Vec3{5, 5, 5}, Vec3{-5, 5, 5}})));
  rep->setGeometry(Owner<GNode>(geometry));
  rep->setBBox(BBoxComputer());
  ControlledDocAccess(m_doc).addGRep(wall->id(), rep);
  end();
  VTElem* behind = addElem({0, 10, -1}, {0, 10, 1});
  VTElem* note = addElem({0, 10, -1}, {0, 10, 1}, OT_Annotation);
  m_view->cleanDBView();

  struct Case {
    const char* name;
    int32_t mode;
    bool switch17;
    int picks;
  } cases[] = {
      {"wireframe keeps the hidden hit", PolygonMode::kLine, false, 3},
      {"solid drops it", PolygonMode::kFill, false, 2},
      {"switch 17 keeps it", PolygonMode::kFill, true, 3},
  };
  for (const Case& c : cases) {
    inTransaction([&] { m_view->getViewDisplayMgrForWrite()->setPolygonMode(c.mode); });
    DebugModeTable::setMode(17, c.switch17);
    // The caller's arrays already hold a pick: the removal must count from the new ones.
    OwnerArr<Pick> picks;
    picks.append(Owner<Pick>(new Pick(ElementId(999))));
    Arr<GPick> raw;
    raw.append(GPick());
    Picker picker({0, 20, 0}, {0, -1, 0}, 0.1);
    m_view->pickElements(&picker, nullptr, &picks, &raw);
    DebugModeTable::setMode(17, false);
    ASSERT_EQ(picks.size(), 1 + c.picks) << c.name;
    EXPECT_EQ(picks[0]->getElementId(), ElementId(999)) << c.name << ": the caller's pick stays";
    bool sawBehind = false, sawNote = false;
    for (int i = 1; i < picks.size(); ++i) {
      sawBehind |= picks[i]->getElementId() == behind->id();
      sawNote |= picks[i]->getElementId() == note->id();
    }
    EXPECT_EQ(sawBehind, c.picks == 3) << c.name;
    EXPECT_TRUE(sawNote) << c.name << ": annotations are never hidden";
  }

  // The hidden-point test: behind the face, in front of it, and outside a clip plane.
  double behindPoint[3] = {0, 10, 0}, frontPoint[3] = {0, 2, 0}, clipped[3] = {160, 2, 0};
  EXPECT_TRUE(m_view->isPointHidden(behindPoint));
  EXPECT_FALSE(m_view->isPointHidden(frontPoint));
  inTransaction([&] {
    m_view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kLine);
    m_viewer->setClipActive(0, 0, true);
  });
  EXPECT_FALSE(m_view->isPointHidden(behindPoint)) << "a wireframe view hides nothing behind faces";
  EXPECT_TRUE(m_view->isPointHidden(clipped)) << "outside a clip plane whatever the display";
  EXPECT_EQ(isPointHiddenExported(m_view, clipped), 1);
}

TEST_F(ViewPickTest, AnAreaPickFindsWholeGraphicsInTheArea) {
  VTElem* in = addElem({0, 10, 0}, {1, 10, 0});
  addElem({50, 10, 0}, {60, 10, 0});
  Picker picker(Outline({-5, 0, -5}, {5, 20, 5}), {0, -1, 0}, false);
  OwnerArr<Pick> picks;
  m_view->pickElements(&picker, nullptr, &picks, nullptr);
  ASSERT_EQ(picks.size(), 1);
  EXPECT_EQ(picks[0]->getElementId(), in->id());
  EXPECT_TRUE(picks[0]->isWholeElement());
}

} // namespace

namespace {

TEST_F(ViewPickTest, PicksThroughTheIndexMatchAWalkOfEveryRecordInOrder) {
  // Crossing lines on a grid: many elements meet each ray.
  for (int i = 0; i < 300; ++i) {
    double x = (i * 37) % 50, z = (i * 53) % 40, y = 10 + i % 7;
    addElem({x, y, z}, {x + (i % 5), y, z + (i % 3) - 1});
  }
  m_view->cleanDBView();
  for (int trial = 0; trial < 40; ++trial) {
    Vec3 at{(trial * 7) % 50 + 0.5, 30, (trial * 11) % 40 + 0.25};
    Picker picker(at, {0, -1, 0}, 1.5);
    OwnerArr<Pick> picks;
    m_view->pickElements(&picker, nullptr, &picks, nullptr);
    std::vector<ElementId> expected;
    for (const ViewElemRec& rec : m_view->getVisibleElems()) {
      GRep* g = m_view->getGRep(rec.getId(), true);
      if (!g) continue;
      Picker alone(at, {0, -1, 0}, 1.5);
      Arr<GPick> hits;
      g->pick(alone, true, false, hits);
      for (int k = 0; k < hits.size(); ++k) expected.push_back(rec.getId());
    }
    ASSERT_EQ(picks.size(), static_cast<int>(expected.size())) << trial;
    for (int k = 0; k < picks.size(); ++k)
      EXPECT_EQ(picks[k]->getElementId(), expected[k]) << trial;
  }
}

TEST_F(ViewPickTest, SlantedPicksThroughTheIndexMatchAWalkOfEveryRecord) {
  // Lines on a grid, some along the axes (flat boxes) and some slanted; rays along one,
  // two or three axes, some through box corners and edges exactly.
  for (int i = 0; i < 300; ++i) {
    double x = (i * 37) % 50, z = (i * 53) % 40, y = 10 + i % 7;
    addElem({x, y, z}, {x + (i % 4), y + (i % 3 == 0 ? 1 : 0), z + (i % 5 == 0 ? 0 : 1)});
  }
  m_view->cleanDBView();
  const Vec3 directions[] = {{0, -1, 0},    {1, 0, 0},        {0.3, -1, 0},
                             {0, -1, 0.45}, {0.2, -1, -0.35}, {-1, -1, 1}};
  for (const Vec3& raw : directions) {
    Vec3 d;
    ASSERT_TRUE(vecUnit(raw, d));
    for (int trial = 0; trial < 30; ++trial) {
      // Whole coordinates meet box corners and faces exactly.
      Vec3 at{static_cast<double>((trial * 7) % 50) + (trial % 2 ? 0.5 : 0), 12,
              static_cast<double>((trial * 11) % 40)};
      for (double tolerance : {0.0, 0.6}) {
        Picker picker(at, d, tolerance);
        OwnerArr<Pick> picks;
        m_view->pickElements(&picker, nullptr, &picks, nullptr);
        std::vector<ElementId> expected;
        for (const ViewElemRec& rec : m_view->getVisibleElems()) {
          GRep* g = m_view->getGRep(rec.getId(), true);
          if (!g) continue;
          Picker alone(at, d, tolerance);
          Arr<GPick> hits;
          g->pick(alone, true, false, hits);
          for (int k = 0; k < hits.size(); ++k) expected.push_back(rec.getId());
        }
        std::vector<ElementId> found;
        for (Pick* pick : picks) found.push_back(pick->getElementId());
        EXPECT_EQ(found, expected) << "direction " << raw.x << " " << raw.y << " " << raw.z
                                   << ", trial " << trial << ", tolerance " << tolerance;
      }
    }
  }
}

} // namespace

namespace {

// The picks a walk of every record gives at the point, in ascending element order.
std::vector<ElementId> pickedByWalk(DBView* view, const Vec3& at, double tolerance) {
  std::vector<ElementId> found;
  for (const ViewElemRec& rec : view->getVisibleElems()) {
    GRep* g = view->getGRep(rec.getId(), true);
    if (!g) continue;
    Picker alone(at, {0, -1, 0}, tolerance);
    Arr<GPick> hits;
    g->pick(alone, true, false, hits);
    for (int k = 0; k < hits.size(); ++k) found.push_back(rec.getId());
  }
  return found;
}

std::vector<ElementId> pickedByView(DBView* view, const Vec3& at, double tolerance) {
  Picker picker(at, {0, -1, 0}, tolerance);
  OwnerArr<Pick> picks;
  view->pickElements(&picker, nullptr, &picks, nullptr);
  std::vector<ElementId> found;
  for (Pick* pick : picks) found.push_back(pick->getElementId());
  return found;
}

// A shell whose windows show the drawings it is given.
class OpenDrawingsShell : public TestShell {
public:
  void getOpenDBDrawings(qel::Set<ElementId>* out) const override {
    for (ElementId id : m_open) out->insert(id);
  }
  qel::Set<ElementId> m_open;
};

// A view open in the active window: changes bring its records up to date rather than
// emptying it, so that its pick index is kept.
class OpenViewPickTest : public ViewFixtureIn<OpenDrawingsShell> {
protected:
  OpenViewPickTest() {
    m_view = addView();
    ElementId drawing = getDBDrawingIdFromActiveDBViewId(m_doc, m_view->id());
    m_shell.m_open.insert(drawing);
    m_link.m_active = m_link.add(drawing, m_view->id());
  }
  FakeLink m_link;
  VTView* m_view = nullptr;
};

TEST_F(OpenViewPickTest, ThePickIndexKeptThroughChangesAnswersAsAWalkOfTheRecords) {
  std::vector<VTElem*> elems;
  auto lineAt = [](int i, int round) {
    double x = (i * 37 + round * 11) % 50, z = (i * 53 + round * 7) % 40;
    return std::make_pair(Vec3{x, 10.0 + i % 7, z},
                          Vec3{x + (i % 5), 10.0 + i % 7, z + (i % 3) - 1});
  };
  for (int i = 0; i < 120; ++i) {
    auto [a, b] = lineAt(i, 0);
    elems.push_back(addElem(a, b));
  }
  auto check = [&](int round) {
    for (int trial = 0; trial < 12; ++trial) {
      Vec3 at{(trial * 7 + round) % 50 + 0.5, 30, (trial * 11 + round * 3) % 40 + 0.25};
      std::vector<ElementId> picked = pickedByView(m_view, at, 1.5); // cleans the view first
      ASSERT_EQ(picked, pickedByWalk(m_view, at, 1.5)) << "round " << round << ", point " << trial;
    }
  };
  check(0); // the index is built here and kept from now on
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  for (int round = 1; round <= 150; ++round) {
    VTElem* e = elems[static_cast<size_t>((round * 29) % elems.size())];
    switch (round % 6) {
    case 0:
    case 1: { // moved: new base graphics elsewhere
      if (!m_doc->getElement(e->id())) break;
      auto [a, b] = lineAt(round, round);
      begin();
      m_doc->changeAppearance(Arr<ElementId>{e->id()});
      auto* rep = new GRep;
      rep->setObjectType(GElement::kModelObjectType);
      rep->setElementId(e->id());
      rep->addNode(Owner<GNode>(new GLine(a, b)));
      rep->setBBox(BBoxComputer());
      ControlledDocAccess(m_doc).addGRep(e->id(), rep);
      end();
      break;
    }
    case 2: // view-specific graphics of its own, or back to the base ones
      if (!m_doc->getElement(e->id())) break;
      e->m_gen = e->m_gen == Gen::Specific ? Gen::Base : Gen::Specific;
      change(e->id());
      break;
    case 3: { // deleted, or a new one
      if (m_doc->getElement(e->id())) {
        begin();
        m_doc->deleteElementAndChildren(e->id());
        end();
      } else {
        auto [a, b] = lineAt(round, 2 * round);
        elems.push_back(addElem(a, b));
      }
      break;
    }
    case 4: undo->undoTransactions(1); break;
    case 5:
      if (round % 12 == 5) undo->redoTransactions(1);
      break;
    }
    check(round);
  }
}

TEST_F(OpenViewPickTest, PicksFollowDeletionsUndoAndRedoAndNeverFindADeletedElement) {
  // Ids only: undo may bring back another object than the one deleted. The kept element
  // draws its view-specific line from the origin to (1, 0, 0).
  const ElementId kept =
      addElem({10, 10, 0}, {12, 10, 0}, GElement::kModelObjectType, Gen::Specific)->id();
  const ElementId gone = addElem({20, 10, 0}, {22, 10, 0})->id();
  const Vec3 atKept{0.5, 30, 0}, atGone{21, 30, 0};
  const std::vector<ElementId> none, onlyKept{kept}, onlyGone{gone};
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool goneThere;
  };
  const Step steps[] = {
      {"first picks", [] {}, true},
      {"deleted",
       [&] {
         begin();
         m_doc->deleteElementAndChildren(gone);
         end();
       },
       false},
      {"deletion undone", [&] { undo->undoTransactions(1); }, true},
      {"deletion redone", [&] { undo->redoTransactions(1); }, false},
      {"undone again", [&] { undo->undoTransactions(1); }, true},
      {"the kept one changed", [&] { change(kept); }, true},
      {"that change undone", [&] { undo->undoTransactions(1); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(pickedByView(m_view, atGone, 0.5), step.goneThere ? onlyGone : none) << step.what;
    EXPECT_EQ(pickedByView(m_view, atKept, 0.5), onlyKept) << step.what;
    EXPECT_EQ(m_view->isElementVisible(gone), step.goneThere) << step.what;
    EXPECT_EQ(m_view->getGRep(gone, true) != nullptr, step.goneThere) << step.what;
    EXPECT_NE(m_view->getGRep(kept, false), nullptr) << step.what; // its own graphics
  }
  // A new element where the deleted one stood is found, and only it.
  begin();
  m_doc->deleteElementAndChildren(gone);
  end();
  VTElem* added = addElem({20, 10, 0}, {22, 10, 0});
  EXPECT_EQ(pickedByView(m_view, atGone, 0.5), std::vector<ElementId>{added->id()});
}

} // namespace

namespace {

// A wall face across the pick ray, at depth y, as the element's base graphics.
void giveWallAt(ADocument* doc, ElementId id, double y, double x = 0) {
  auto* rep = new GRep;
  rep->setObjectType(OT_Model);
  rep->setElementId(id);
  auto* geometry = new GGroup;
  geometry->addNode(Owner<GNode>(new PlanarFace(
      Arr<GPoint>{Vec3{x - 5, y, -5}, Vec3{x + 5, y, -5}, Vec3{x + 5, y, 5}, Vec3{x - 5, y, 5}})));
  rep->setGeometry(Owner<GNode>(geometry));
  rep->setBBox(BBoxComputer());
  ControlledDocAccess(doc).addGRep(id, rep);
}

TEST_F(OpenViewPickTest,
       ASolidViewFindsTheFrontFaceOfWallsAddedMovedAndUndoneAfterItsIndexWasMade) {
  begin();
  m_doc->registerElementForUserChange(m_view->id());
  m_view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kFill);
  end();
  const ElementId line = addElem({0, 10, -1}, {0, 10, 1})->id();
  for (int i = 0; i < 40; ++i) addElem({30.0 + i, 10, 0}, {31.0 + i, 10, 0}); // elsewhere
  const Vec3 at{0, 20, 0};
  const std::vector<ElementId> seen{line};
  ASSERT_EQ(pickedByView(m_view, at, 0.1), seen) << "nothing in front yet; the index is made here";

  begin();
  auto* wall = new VTElem(ControlledDocAccess(m_doc));
  m_doc->addElement(wall);
  giveWallAt(m_doc, wall->id(), 5);
  end();
  const ElementId wallId = wall->id();
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  // The wall's base graphics are replaced directly: only what its records hold moves.
  auto moveWall = [&](double y, double x) {
    begin();
    m_doc->changeAppearance(Arr<ElementId>{wallId});
    giveWallAt(m_doc, wallId, y, x);
    end();
  };
  const std::vector<ElementId> onlyWall{wallId}, both{line, wallId};
  struct Step {
    const char* what;
    std::function<void()> act;
    const std::vector<ElementId>& picked;
  };
  const Step steps[] = {
      {"a wall added in front", [] {}, onlyWall},
      {"the wall moved aside", [&] { moveWall(5, 40); }, seen},
      {"the wall moved back in front", [&] { moveWall(5, 0); }, onlyWall},
      {"the wall moved behind the line", [&] { moveWall(15, 0); }, both},
      {"the wall in front again", [&] { moveWall(5, 0); }, onlyWall},
      {"the wall deleted",
       [&] {
         begin();
         m_doc->deleteElementAndChildren(wallId);
         end();
       },
       seen},
      {"the deletion undone", [&] { undo->undoTransactions(1); }, onlyWall},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(pickedByView(m_view, at, 0.1), step.picked) << step.what;
  }
}

} // namespace
