// The canvas's chain of transforms, zoom and pan, the zoom to a rectangle, the view history
// and the dynamic pan, zoom and rotation of the view tools. (The window's wheel, which zooms
// through the canvas, is the shell's test.)

#include "canvas/CanvasTestKit.h"

#include "canvas/Editor.h"
#include "canvas/Selection.h"
#include "support/JournalTestKit.h"
#include "tarnel/Outline.h"
#include "views/WindowState.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using CanvasTransformTest = CanvasKitTest;

// Both ends of the range, 1e-5 and 1e12, belong to it, and the cases just outside pin them down.
// NaN needs its own case because every ordered comparison with it is false, so a check for "too
// small or too large" would let it through.
TEST_F(CanvasTransformTest, TheZoomFactorIsAcceptedOnlyInItsRange) {
  struct Case {
    double scale;
    bool accepted;
  } cases[] = {{1e-5, true},
               {1e12, true},
               {2.5, true},
               {0.99e-5, false},
               {1.01e12, false},
               {0.0, false},
               {-3.0, false},
               {std::numeric_limits<double>::quiet_NaN(), false},
               {std::numeric_limits<double>::infinity(), false}};
  for (const Case& c : cases) {
    // Each case starts from a known good scale, so a refused value shows as 7 being kept and not
    // as the result of the case before.
    m_canvas->setProjToPageScale(7.0);
    // Catches the warnings of this case alone: a refused scale must report and an accepted one
    // must stay silent.
    ScopedWarnCapture local;
    m_canvas->setProjToPageScale(c.scale);
    EXPECT_EQ(m_canvas->projToPageScale(), c.accepted ? c.scale : 7.0) << c.scale;
    EXPECT_EQ(local.reports().empty(), c.accepted) << c.scale;
  }
}

// Goes to the page by two routes, directly and through projection, and then back from the page to
// both spaces. With scale 4 and origin x 10, a projected x of 1.5 lands at page x 16.
TEST_F(CanvasTransformTest, PointsGoFromModelToPageAndBackThroughProjection) {
  // Metric and imperial documents use the same chain; only the true-size zoom differs.
  m_canvas->setProjToPageScale(4.0);
  double origin[3] = {10, -20, 0};
  m_canvas->setProjToPageOrigin(origin);
  struct Case {
    double model[3];
  } cases[] = {{{0, 0, 0}}, {{1.5, -2, 3}}, {{-100, 40, 0.25}}};
  for (const Case& c : cases) {
    double proj[3], page[3], viaProj[3], back[3], projBack[3];
    Trf toProj;
    m_canvas->copyModelToProjTrf(toProj);
    Vec3 p = toProj.transformPoint({c.model[0], c.model[1], c.model[2]});
    proj[0] = p.x, proj[1] = p.y, proj[2] = p.z;
    m_canvas->modelToPage(c.model, page);
    m_canvas->projToPage(proj, viaProj);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(page[i], viaProj[i], 1e-9);
    // Comparing the two routes alone would miss an error they share, so x is also checked against
    // the formula written out.
    EXPECT_NEAR(viaProj[0], 4.0 * proj[0] + 10, 1e-9);
    m_canvas->pageToModel(page, back);
    m_canvas->pageToProj(page, projBack);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(back[i], c.model[i], 1e-9);
      EXPECT_NEAR(projBack[i], proj[i], 1e-9);
    }
  }
  // A metric model unit is 1000 mm, so this is the number of page units that show one unit at full
  // size.
  EXPECT_NEAR(m_canvas->getTrueSizeZoom(), 1000.0 / m_canvas->pageToMMScale(), 1e-9);
}

// The units are fixed when the fixture creates its project, so another unit system takes a fixture
// class of its own and not just an alias.
class ImperialCanvasTest : public CanvasKitTest {
protected:
  ImperialCanvasTest() : CanvasKitTest(UT_Imperial) {}
};

TEST_F(ImperialCanvasTest, TheTrueSizeZoomOfFeet) {
  // A foot is 304.8 mm, which takes the place of the metric 1000.
  EXPECT_NEAR(m_canvas->getTrueSizeZoom(), 304.8 / m_canvas->pageToMMScale(), 1e-9);
}

// The scale is the smaller of 400 / width and 300 / height, so the whole rectangle fits. The wide
// case allows 10 and 30, the tall one 40 and 10; both take 10 and show 40 by 30 units. With zero
// width the height alone decides, again giving 10.
TEST_F(CanvasTransformTest, ZoomingToARectangleFitsAndCentresIt) {
  // The client area is 400 x 300 pixels.
  struct Case {
    const char* what;
    double c1[3], c2[3];
    double width, height; // of the visible rectangle afterwards
  } cases[] = {
      {"wide", {0, 0, 0}, {40, 10, 0}, 40, 30},
      {"tall", {0, 0, 0}, {10, 30, 0}, 40, 30},
      {"reversed corners", {40, 10, 0}, {0, 0, 0}, 40, 30},
      {"zero width", {5, 0, 0}, {5, 30, 0}, 40, 30},
  };
  for (const Case& c : cases) {
    // All the cases end at scale 10, so without this reset a zoom that did nothing would pass from
    // the second case on.
    m_canvas->setProjToPageScale(1.0);
    EXPECT_TRUE(m_canvas->zoomAndCenterRect(c.c1, c.c2));
    double lb[3], rt[3];
    projRect(lb, rt);
    EXPECT_NEAR(rt[0] - lb[0], c.width, 1e-9) << c.what;
    EXPECT_NEAR(rt[1] - lb[1], c.height, 1e-9) << c.what;
    // The side with room to spare is shared out evenly: the wide case is centred on (20, 5), so y
    // is visible from -10 to 20.
    EXPECT_NEAR((lb[0] + rt[0]) / 2, (c.c1[0] + c.c2[0]) / 2, 1e-9) << c.what;
    EXPECT_NEAR((lb[1] + rt[1]) / 2, (c.c1[1] + c.c2[1]) / 2, 1e-9) << c.what;
  }
  // A client area of nothing keeps the zoom and asserts nothing.
  m_window->setClientSize(0, 0);
  // With no pixels to fit into there is no scale to work out, so the one left by the last case
  // must survive.
  double a[3] = {0, 0, 0}, b[3] = {4, 3, 0};
  double before = m_canvas->projToPageScale();
  m_canvas->zoomAndCenterRect(a, b);
  EXPECT_EQ(m_canvas->projToPageScale(), before);
  EXPECT_TRUE(warnings().empty());
}

// The steps build on one another: each goto starts from the position in the history that the one
// before left.
TEST_F(CanvasTransformTest, PreviousAndNextViewsWalkTheHistory) {
  m_canvas->setProjToPageScale(2.0);
  m_canvas->pushPrevView();
  m_canvas->pushPrevView();
  EXPECT_EQ(m_canvas->getPrevViewCount(), 1) << "the same view is kept once";
  m_canvas->setProjToPageScale(5.0);
  // Scale 5 was never pushed, yet the next view brings it back, so stepping back must itself keep
  // the view it leaves.
  m_canvas->gotoPrevView();
  EXPECT_EQ(m_canvas->projToPageScale(), 2.0);
  EXPECT_TRUE(m_canvas->isNextViewValid());
  m_canvas->gotoNextView();
  EXPECT_EQ(m_canvas->projToPageScale(), 5.0);
  m_canvas->gotoPrevView();
  m_canvas->setProjToPageScale(3.0);
  // The history stands at 2 with 5 ahead of it; pushing the view at 3 drops the 5.
  m_canvas->pushPrevView();
  EXPECT_FALSE(m_canvas->isNextViewValid()) << "a new view cuts the next views";
}

// While the event plays, setters take their values from the three data lines in order, whatever
// the caller passes: 3 becomes 8, the zero origin becomes (1, 2, 3), and the last 3 becomes -1.
// The history step between them must restore the pushed scale 2 without using up a line.
TEST_F(CanvasTransformTest, TheJournalReplacesZoomAndPanButNotAHistoryStep) {
  m_canvas->setProjToPageScale(2.0);
  m_canvas->pushPrevView();
  ScopedJournalMgr journal;
  // The history step between the two scales takes no value: were it journaled, it would
  // take the rejected scale and find no origin after it.
  const JournalPlaybackResult played =
      journal.playEvent("1.082",
                        {"QelJrn.Data \"PageScale\" , 8", "QelJrn.Data \"PageOrigin\" , 1 , 2 , 3",
                         "QelJrn.Data \"PageScale\" , -1"},
                        [&] {
                          m_canvas->setProjToPageScale(3.0);
                          EXPECT_EQ(m_canvas->projToPageScale(), 8.0);
                          double origin[3] = {0, 0, 0};
                          m_canvas->setProjToPageOrigin(origin);
                          // Reads back into the same array, so the 2 can only come from the played
                          // line.
                          m_canvas->getProjToPageOrigin(origin);
                          EXPECT_EQ(origin[1], 2.0);
                          m_canvas->gotoPrevView();
                          EXPECT_EQ(m_canvas->projToPageScale(), 2.0);
                          // A played scale is checked like a typed one.
                          m_canvas->setProjToPageScale(3.0);
                          // The played -1 is refused, so the scale stays at the 2 which the
                          // history step restored.
                          EXPECT_EQ(m_canvas->projToPageScale(), 2.0);
                        });
  EXPECT_TRUE(played.finished) << "a history step is kept out of the journal: "
                               << played.message.astr();
  // The one warning is for the refused -1; nothing else in the event may report.
  EXPECT_EQ(warnings().size(), 1u);
}

// Dragging up shows more and dragging down shows less, measured against the client height of 300.
// The whole height up gives 1 + 2 = 3 times the width, half of it 1 + 1 = 2, and the whole height
// down the inverse, a third. Played as a 1.010 journal, the same full drag gives 5.
TEST_F(CanvasTransformTest, DynamicZoomScalesTheVisibleRectangle) {
  m_canvas->setProjToPageScale(1.0);
  double lb[3], rt[3];
  struct Case {
    int y1, y2;
    bool old;
    double factor;
  } cases[] = {
      {300, 0, false, 3.0}, {0, 300, false, 1.0 / 3.0}, {150, 0, false, 2.0}, {300, 0, true, 5.0}};
  for (const Case& c : cases) {
    m_canvas->setProjToPageScale(1.0);
    projRect(lb, rt);
    // The width is taken after the reset to scale 1, so each factor is measured from the same
    // starting rectangle.
    double w = rt[0] - lb[0];
    auto zoom = [&] {
      // The rectangle the zoom computes, not a journaled one.
      JournalMuteGuard mute(true);
      m_canvas->zoomViewDynamic(0, c.y1, 0, c.y2);
    };
    if (c.old) {
      // The journal lives only for this case, so the other cases run with none in play.
      ScopedJournalMgr journal;
      EXPECT_TRUE(journal.playEvent("1.010", {}, zoom).finished);
    } else {
      zoom();
    }
    projRect(lb, rt);
    EXPECT_NEAR((rt[0] - lb[0]) / w, c.factor, 1e-9) << c.y1 << " " << c.y2;
  }
}

// The model point under the pixel where the drag starts must lie under the pixel where it ends,
// here 30 to the right and 20 up. Both points are read through the canvas, so the check holds for
// whatever way the view looks.
TEST_F(CanvasTransformTest, APanByScreenDragMakesTheContentFollowTheMouse) {
  m_canvas->setProjToPageScale(2.0);
  double before[3], after[3];
  m_canvas->getModelPoint(100, 100, before);
  m_canvas->panViewBySceenCoords(100, 100, 130, 80);
  m_canvas->getModelPoint(130, 80, after);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(after[i], before[i], 1e-9);
  // The window must hear of the pan, but how many times is left open.
  EXPECT_GE(m_window->m_viewChanges, 1);
}

// A client area of zero size gives a drag nothing to be measured against, and a trackball drag of
// zero length has no direction; in both cases the frame must stay as it was. The other two cases
// must turn it.
TEST_F(CanvasTransformTest, RotationsChangeTheFrameUnlessThereIsNothingToMeasure) {
  double h0[3], v0[3], h[3], v[3];
  m_view->getViewFrameInfo(nullptr, nullptr, nullptr, h0, v0);
  struct Case {
    ViewRotationTechnique technique;
    int w, h, x2, y2;
    bool changes;
  } cases[] = {{VRT_Turntable, 400, 300, 40, 0, true},
               {VRT_Turntable, 0, 0, 40, 0, false},
               {VRT_Trackball, 400, 300, 0, 0, false},
               {VRT_Trackball, 400, 300, 40, 30, true},
               {VRT_Trackball, 0, 0, 40, 30, false}};
  for (const Case& c : cases) {
    // The rotation changes the view's frame, which belongs to the document, so each case runs in a
    // transaction.
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    m_window->setClientSize(c.w, c.h);
    m_canvas->setViewRotationTechnique(c.technique);
    m_canvas->rotateViewDynamic(0, 0, c.x2, c.y2);
    m_view->getViewFrameInfo(nullptr, nullptr, nullptr, h, v);
    // A rotation may leave one of the two directions alone, so a change in either counts.
    bool changed = !almostEqual(Vec3{h[0], h[1], h[2]}, Vec3{h0[0], h0[1], h0[2]}, 1e-9) ||
                   !almostEqual(Vec3{v[0], v[1], v[2]}, Vec3{v0[0], v0[1], v0[2]}, 1e-9);
    EXPECT_EQ(changed, c.changes) << c.technique << " " << c.w;
    // Dividing by an empty client area would show up here as infinity or NaN.
    for (double d : h) EXPECT_TRUE(std::isfinite(d));
    m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
    // The abort has put the frame back, and reading it again gives the next case its reference.
    // The changed frame had to be read before the abort.
    m_view->getViewFrameInfo(nullptr, nullptr, nullptr, h0, v0);
  }
}

// Each state is left for the next restore, which uses it up in place of the window's own. The
// minimised one has no useful rectangle, so the scale of 3 must be kept.
TEST_F(CanvasTransformTest, AMinimisedStateIsRestoredWithoutAZoom) {
  m_canvas->setProjToPageScale(3.0);
  WindowState minimized;
  minimized.saveShowState(ShowCommand::kShowMinimized);
  auto* state = new WindowState(minimized);
  CanvasBase::setWindowStateForNextWindow(state);
  EXPECT_TRUE(m_canvas->restoreWindowState(m_frame));
  EXPECT_EQ(m_canvas->projToPageScale(), 3.0);
  // A normal state with a size zooms to its rectangle.
  auto* placed = new WindowState;
  placed->setScreenCoords(400, 300, 0, 0, 0, 0);
  double lb[3] = {0, 0, 0}, rt[3] = {40, 30, 0};
  placed->setProjRect(lb, rt);
  CanvasBase::setWindowStateForNextWindow(placed);
  EXPECT_TRUE(m_canvas->restoreWindowState(m_frame));
  // 40 by 30 units in 400 by 300 pixels give 10 along both sides, so the fit has no slack in
  // either direction.
  EXPECT_NEAR(m_canvas->projToPageScale(), 10.0, 1e-9);
}

TEST_F(CanvasTransformTest, ActivatingTheActiveViewportChangesNothing) {
  // Marked clean first, so that any needless request to draw again would show.
  m_canvas->setCanvasClean(true);
  m_canvas->setActiveViewport(0);
  EXPECT_TRUE(m_canvas->isCanvasClean());
  EXPECT_EQ(m_canvas->getGView(), m_canvas->getBaseGView());
}

} // namespace

namespace {

using CanvasRedrawTest = CanvasKitTest;

// Modes 0 to 2 are the whole range, tried with a neighbour on each side.
TEST_F(CanvasRedrawTest, RedrawRequestsOutsideTheirModesAreRefused) {
  struct Case {
    int mode;
    bool accepted;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}};
  for (const Case& c : cases) {
    // Keeps any report about a refused mode out of the fixture's own warnings.
    ScopedWarnCapture local;
    EXPECT_EQ(m_canvas->redrawRequest(c.mode), c.accepted) << c.mode;
    EXPECT_LE(m_canvas->getRedrawRequest(), 2) << "no request can block dynamic redraws";
    // Serves the request at once, so no case starts with the mode of the one before still pending.
    m_canvas->processRedrawRequest();
  }
  // Counted as a difference, because the fixture and the loop above may already have invalidated
  // the window.
  int before = m_window->m_invalidations;
  m_canvas->redrawRequest(2);
  m_canvas->processRedrawRequest();
  EXPECT_EQ(m_window->m_invalidations, before + 1);
  EXPECT_TRUE(m_window->m_lastErase);
}

// The ids 4, 4 and 2 are neither distinct nor in order, and all three graphics must be kept. The
// empty owner given last adds nothing, so four calls leave a size of 3. After the handover the
// plain pointers must not be used.
TEST_F(CanvasRedrawTest, TheUndrawListOwnsWhatItIsGivenAndEmptiesOnADynamicRedraw) {
  // Two graphics of one element and one of another: the list frees them when it empties
  // (the sanitizer build checks that each is freed once).
  GRep* a = new GRep;
  a->setElementId(ElementId(4));
  GRep* b = new GRep;
  b->setElementId(ElementId(4));
  GRep* c = new GRep;
  c->setElementId(ElementId(2));
  m_canvas->relinquishToUndrawList(Owner<GRep>(a));
  m_canvas->relinquishToUndrawList(Owner<GRep>(b));
  m_canvas->relinquishToUndrawList(Owner<GRep>(c));
  m_canvas->relinquishToUndrawList(Owner<GRep>());
  EXPECT_EQ(m_canvas->getUndrawListSize(), 3);
  // Mode 1 is the dynamic redraw, and serving it is what empties the list.
  m_canvas->redrawRequest(1);
  m_canvas->processRedrawRequest();
  EXPECT_EQ(m_canvas->getUndrawListSize(), 0);
}

} // namespace

namespace {

// Offers the canvas a selection that the test can change between redraws. The canvas gets a
// pointer into the tool itself, so it is good only while the tool lives.
class HiliteTool : public Editor {
public:
  int statusPrompt() override { return 0; }
  Selection* getSelectionToHilite(bool) override { return &selection; }
  Selection selection;
};

// Each redraw is compared with what the previous one highlighted, so the steps depend on their
// order. Elements 7 and 8 are new and count 2, then 0 for no change, then 1 for 8 going off. The
// alarm turns 7 off and 9 on, which makes 2 again.
TEST_F(CanvasRedrawTest, ADynamicRedrawRedrawsOnlyWhatChangedItsHighlighting) {
  auto* tool = new HiliteTool;
  // The stack takes the tool over, so the pointer is good only until the tool is aborted at the
  // end.
  startTool(tool, 33000);
  tool->selection.addSelected(ElementId(7), ElementId());
  tool->selection.addSelected(ElementId(8), ElementId());
  struct Step {
    const char* what;
    std::function<void()> change;
    int rehilited;
  } steps[] = {
      {"two newly selected", [] {}, 2},
      {"nothing changed", [] {}, 0},
      {"one removed", [&] { tool->selection.removeSelected(ElementId(8), ElementId()); }, 1},
      {"an alarm replaces the highlight",
       [&] {
         auto* alarm = new Selection;
         alarm->addSelected(ElementId(9), ElementId());
         m_canvas->setAlarmHiliting(alarm);
       },
       2},
  };
  for (const Step& s : steps) {
    s.change();
    m_canvas->redrawRequest(1);
    m_canvas->processRedrawRequest();
    EXPECT_EQ(m_canvas->getLastDynamicDraw().rehilited, s.rehilited) << s.what;
  }
  // The alarm is cleared and the tool ended here, so neither highlight outlasts the test.
  m_canvas->setAlarmHiliting(nullptr);
  getDocEditMgr()->abortEditors(nullptr);
}

// At twenty pixels a unit the window shows 20 by 15 units, so a box of 0.1 is about two pixels
// long and its position alone decides the answer.
TEST_F(CanvasRedrawTest, CullingKeepsWhatMayShowInTheWindow) {
  m_canvas->setProjToPageScale(20.0 / m_canvas->modelToProjScale());
  double lb[3], rt[3];
  m_canvas->getProjRect(lb, rt);
  double mid[3] = {(lb[0] + rt[0]) / 2, (lb[1] + rt[1]) / 2, 0}, model[3];
  // Taking the middle of the visible rectangle back to model space puts the first box in view
  // however the view is turned.
  m_canvas->projToModel(mid, model);
  Vec3 at{model[0], model[1], model[2]};
  struct Case {
    const char* what;
    Vec3 offset;
    bool visible;
  } cases[] = {{"in the middle", {0, 0, 0}, true}, {"far away", {1e6, 1e6, 1e6}, false}};
  for (const Case& c : cases) {
    Vec3 a = vecAdd(at, c.offset);
    Outline box(a, vecAdd(a, Vec3{0.1, 0.1, 0.1}));
    EXPECT_EQ(m_canvas->isBoxVisible(box), c.visible) << c.what;
  }
  // A default outline encloses nothing, so it must count as unknown and not as outside.
  EXPECT_TRUE(m_canvas->isBoxVisible(Outline())) << "graphics without a box are drawn";
}

} // namespace
