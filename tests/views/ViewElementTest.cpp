// The view element: update batching, its frame and transform, the upkeep of its visible set
// and the regeneration of its view-specific graphics.

#include "ViewTestKit.h"

#include "tarnel/DebugModeTable.h"
#include "tarnel/Persistence.h"
#include "views/AccuRenderDoc.h"
#include "views/DBDrawing.h"
#include "views/GraphicsMgr.h"
#include "views/InstanceInfo.h"
#include "views/VHLRStuff.h"
#include "views/Viewport.h"
#include "vospin/ViewDisplayMgr.h"

namespace {

// Drives views through regeneration, element changes, frame edits and copying, and reads the
// outcome from their visible-element records, the canvases and a few counters. The usual path is
// addElem, addView, then cleanDBView, after which a record either holds graphics of its own or
// leaves the lookup to the document's base graphics. Elements are set up before the view is added,
// so the view starts with them in its set. Document edits sit between begin and end. Counters are
// compared with a value taken beforehand, and the debug switch and rendering toolkit are put back
// because they reach beyond one view.
class ViewElementTest : public ViewFixture {};

TEST_F(ViewElementTest, HeldBackUpdatesComeBackOnEveryExitAndTheMergeStyleIsGivenUp) {
  GraphicsMgr* gm = m_doc->getGraphicsMgr();
  int before = m_shell.m_updates;
  try {
    UpdatesHeldBack outer(gm);
    EXPECT_FALSE(gm->canUpdateNow());
    {
      UpdatesHeldBack inner(gm);
      EXPECT_FALSE(gm->canUpdateNow());
    }
    EXPECT_EQ(m_shell.m_updates, before) << "the inner end leaves updates off";
    // Leaves through the outer guard by stack unwinding, so its destructor has to turn updates on
    // again; no statement in the test does it.
    throw std::runtime_error("failed regeneration");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(gm->canUpdateNow()) << "an exception does not leave redraws off";
  EXPECT_EQ(m_shell.m_updates, before + 1) << "the refused redraws become one update";

  TestShell otherShell;
  StyleOverrider overrider;
  GraphicsMgr* other = otherShell.newProject(UT_Metric)->getGraphicsMgr();
  beginMergeStyle(*gm, *other, &overrider);
  // Added between the begin and the end of the merge style, since a view can pick up the overrider
  // only while its document's manager holds one.
  VTView* view = addView();
  EXPECT_EQ(view->getStyleOverrider(), &overrider);
  endMergeStyle(*gm, *other);
  EXPECT_EQ(gm->m_pStyleOverrider, nullptr);
  EXPECT_EQ(other->m_pStyleOverrider, nullptr) << "the other document gives it up too";
}

TEST_F(ViewElementTest, ANewViewHasItsCameraFrameTransformAndHiddenCategories) {
  VTView* view = addView();
  Viewer* viewer = view->getViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->getDBViewId(), view->id());
  // The default camera looks along +y, upright: the view looks back towards -y.
  double o[3], v[3], h[3], u[3], scale;
  // The results come as scale, origin, view direction, horizontal, vertical, and setViewFrameInfo
  // takes the same order. With the origin at zero, the point (20, 40, 60) checked below gives 0.05
  // x 20 = 1 along h, 0.05 x 60 = 3 along u and 0.05 x -40 = -2 along v.
  view->getViewFrameInfo(&scale, o, v, h, u);
  EXPECT_DOUBLE_EQ(scale, 0.05);
  EXPECT_TRUE(almostEqual(Vec3{h[0], h[1], h[2]}, Vec3{1, 0, 0}));
  EXPECT_TRUE(almostEqual(Vec3{u[0], u[1], u[2]}, Vec3{0, 0, 1}));
  EXPECT_TRUE(almostEqual(Vec3{v[0], v[1], v[2]}, Vec3{0, -1, 0}));
  // scale x ((p - o) . h, (p - o) . u, (p - o) . v)
  EXPECT_TRUE(almostEqual(view->getModelToProjTrf().transformPoint({20, 40, 60}), Vec3{1, 3, -2}));
  // Checks membership alone; the record copy test also relies on a new view's set holding exactly
  // three categories.
  for (int cat : {-2000500, -2000520, -2000261})
    EXPECT_TRUE(view->getExclusionMgr()->getSet().contains(ElementId(cat))) << cat;

  // While this is in scope a refused call ends in a DbgCrashException, which EXPECT_THROW can
  // catch.
  ScopedThrowingCrashHandler crash;
  double one[3] = {1, 0, 0};
  EXPECT_THROW(view->setViewFrameInfo(0.0, nullptr, nullptr, one, nullptr), DbgCrashException)
      << "one direction alone is refused";
}

TEST_F(ViewElementTest, AThreeDViewHasARenderingDocumentOnlyWhenTheRenderingLibraryIsThere) {
  VTView* plan = addView(ViewType(1));
  EXPECT_EQ(plan->getAccuRenderDocForWrite(), nullptr) << "only 3D views render";
  CAr3Toolkit* toolkit = getRenderingToolkit();
  ASSERT_NE(toolkit, nullptr);
  VTView* before = addView(VT_ThreeD);
  AccuRenderDoc* made = before->getAccuRenderDocForWrite();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(toolkit->GetCurrentDocument(), made) << "the toolkit's current document";
  EXPECT_DOUBLE_EQ(made->GetScale(), 0.3048);

  setRenderingToolkit(nullptr);
  VTView* without = addView(VT_ThreeD);
  // EXPECT rather than ASSERT: a failure here must not return from the test before the toolkit is
  // put back.
  EXPECT_EQ(without->getAccuRenderDocForWrite(), nullptr) << "no toolkit, no rendering document";
  setRenderingToolkit(toolkit);
  // The earlier null answer is not remembered; the same view gets its document once the toolkit is
  // there.
  EXPECT_NE(without->getAccuRenderDocForWrite(), nullptr);
}

TEST_F(ViewElementTest, CleaningRegeneratesDirtyRecordsOnceAndStampsTheirGraphics) {
  VTElem* base = addElem({0, 0, 0}, {1, 0, 0});
  VTElem* specific = addElem({0, 0, 0}, {1, 0, 0}, GElement::kModelObjectType, Gen::Specific);
  VTView* view = addView();
  view->cleanDBView();
  EXPECT_TRUE(view->isClean());
  // The second argument decides what happens for an element without view-specific graphics: false
  // answers null, true gives the document's base graphics.
  EXPECT_EQ(view->getGRep(base->id(), false), nullptr);
  EXPECT_EQ(view->getGRep(base->id(), true), m_doc->getGRep(base->id())) << "falls back when asked";
  GRep* own = view->getGRep(specific->id(), false);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->getElementId(), specific->id());
  EXPECT_TRUE(own->hasBBox());

  // The counter is shared by all test elements, so it is compared with its value after the first
  // cleaning.
  int generated = VTElem::s_generated;
  view->cleanDBView();
  EXPECT_EQ(VTElem::s_generated, generated) << "cleaning a clean view does nothing";

  // Drawing with hidden lines twice runs the processing once.
  Arr<GRep*> drawn;
  view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
  ASSERT_TRUE(view->getVHLRStuff()->isValid());
  const VHLRStuff* state = view->getVHLRStuff();
  // The pointer is kept to compare after the second drawing: the same address means that the
  // processing did not replace the record's graphics.
  const GRep* copy = state->getElemRecs().find(ViewElemRec(specific->id()))->getSpecGRep();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, own) << "hidden-line graphics are copies";
  view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
  EXPECT_EQ(state->getElemRecs().find(ViewElemRec(specific->id()))->getSpecGRep(), copy);
  // Marking the view unclean also empties the hidden-line records, so copy must not be used past
  // this point.
  view->setClean(false);
  EXPECT_FALSE(view->getVHLRStuff()->isValid());
  EXPECT_TRUE(view->getVHLRStuff()->getElemRecs().isEmpty());
}

TEST_F(ViewElementTest, ElementsThatCannotBeShownDropOutOfTheView) {
  VTElem* hidden = addElem({0, 0, 0}, {1, 0, 0});
  VTElem* invisible = addElem({0, 0, 0}, {1, 0, 0}, GElement::kModelObjectType, Gen::Invisible);
  VTElem* failing = addElem({0, 0, 0}, {1, 0, 0}, GElement::kModelObjectType, Gen::Throw);
  VTElem* kept = addElem({0, 0, 0}, {1, 0, 0});
  hidden->m_category = ElementId(-2000500); // "Cameras", hidden in new views
  VTView* view = addView();
  // Of the three elements that drop out, the throwing one alone raises a report; the hidden and
  // the invisible one go silently, hence the single step expected below.
  int reports = seriousErrorReportCount();
  m_allowedWarnings.push_back("A serious error has occurred");
  view->cleanDBView();
  EXPECT_FALSE(view->isElementVisible(hidden->id()));
  EXPECT_FALSE(view->isElementVisible(invisible->id()));
  EXPECT_FALSE(view->isElementVisible(failing->id()));
  EXPECT_TRUE(view->isElementVisible(kept->id())) << "erasing records on the walk keeps the others";
  EXPECT_EQ(seriousErrorReportCount(), reports + 1);

  // With switch 19 the exception passes through the cleaning, which is left re-enterable.
  DebugModeTable::setMode(19, true);
  view->setClean(false);
  view->refresh();
  // A new view takes up the throwing element again, whereas the first one dropped its record in
  // the earlier cleaning.
  VTView* again = addView();
  EXPECT_THROW(again->cleanDBView(), std::runtime_error);
  DebugModeTable::setMode(19, false);
  // With the switch off, the same element is dropped and the cleaning completes, which it could
  // not do if the exception had left the view marked as being cleaned.
  again->cleanDBView();
  EXPECT_TRUE(again->isClean());

  // A changed element comes back as a dirty record.
  invisible->m_gen = Gen::Base;
  again->onElementsChanged(Arr<ElementId>{invisible->id()}, Arr<ElementId>(), true, nullptr);
  // Must stop the test on failure, as the next line dereferences the record it finds.
  ASSERT_TRUE(again->isElementVisible(invisible->id()));
  EXPECT_TRUE(again->getVisibleElems().find(ViewElemRec(invisible->id()))->isDirty());
}

TEST_F(ViewElementTest, CleaningWhileCleaningWarnsAndDrawingThenDoesNotAssert) {
  addElem({0, 0, 0}, {1, 0, 0}, GElement::kModelObjectType, Gen::Reenter);
  VTView* view = addView();
  view->cleanDBView();
  EXPECT_EQ(
      warningsWith(
          "Already cleaning!  Please ignore this message if in the middle of crash protection."),
      1);
  m_allowedWarnings.push_back("Already cleaning!");
  // A drawing with hidden lines asked for from inside the cleaning finds the view unclean.
  VTElem* drawing = addElem({0, 0, 0}, {1, 0, 0}, GElement::kModelObjectType, Gen::Base);
  (void)drawing;
  view->setClean(false);
  Arr<GRep*> out;
  // No cleaning is asked for directly: the hidden-line drawing itself has to bring the unclean
  // view up to date.
  view->getGRepsToDraw(&out, nullptr, nullptr, true);
  EXPECT_TRUE(view->isClean());
}

TEST_F(ViewElementTest, ChangesReachClosedOpenAndActiveViewsEachInItsOwnWay) {
  FakeLink link;
  VTElem* a = addElem({0, 0, 0}, {1, 0, 0}, GElement::kModelObjectType, Gen::Specific);
  VTElem* b = addElem({0, 0, 0}, {1, 0, 0});
  struct Case {
    const char* name;
    bool open;
    bool active;
    bool freshAfter;
    int undrawn;
  } cases[] = {
      {"closed", false, false, false, 0},
      {"open, not active", true, false, true, 0},
      {"active", true, true, true, 1},
  };
  for (const Case& c : cases) {
    VTView* view = addView();
    ElementId drawing = getDBDrawingIdFromActiveDBViewId(m_doc, view->id());
    FakeCanvas* canvas = link.add(drawing, view->id());
    link.m_active = c.active ? canvas : nullptr;
    view->cleanDBView();
    ASSERT_NE(view->getGRep(a->id(), false), nullptr);
    // The element b is merely named as deleted and stays in the document, so the view of the next
    // case starts with it too.
    view->onElementsChanged(Arr<ElementId>{a->id()}, Arr<ElementId>{b->id()}, c.open, nullptr);
    EXPECT_EQ(view->isFresh(), c.freshAfter) << c.name;
    EXPECT_EQ(canvas->undrawnGraphics, c.undrawn)
        << c.name << ": the old graphics go to the canvas";
    EXPECT_EQ(canvas->undrawCalls, c.active ? 1 : 0) << c.name;
    EXPECT_EQ(canvas->auxDrawCalls, c.active ? 1 : 0) << c.name;
    if (c.open) {
      EXPECT_FALSE(view->isClean()) << c.name;
      EXPECT_FALSE(view->isElementVisible(b->id())) << c.name << ": deleted";
      const ViewElemRec* rec = view->getVisibleElems().find(ViewElemRec(a->id()));
      ASSERT_NE(rec, nullptr) << c.name;
      EXPECT_TRUE(rec->isDirty()) << c.name;
      // The record survives as a dirty one without graphics; in the active case those graphics
      // have gone to the canvas to be undrawn.
      EXPECT_EQ(rec->getSpecGRep(), nullptr) << c.name;
      // Cleaning tells the clean canvases showing the view once.
      view->cleanDBView();
      // One from the cleaning before the change and one from the cleaning just done.
      EXPECT_EQ(canvas->contentsUpdates, 2) << c.name;
    } else {
      // A closed view gives up its whole set instead of marking single records.
      EXPECT_TRUE(view->getVisibleElems().isEmpty()) << c.name;
    }
  }
  // The link outlives the loop, so this is the total over the three cases.
  EXPECT_EQ(link.m_pickEditorCalls, 2) << "changed and deleted ids, in the active view only";
}

TEST_F(ViewElementTest, TheFrameOfACameraViewMovesTheCameraAndKeepsItsTargetDistance) {
  FakeLink link;
  VTView* view = addView();
  Viewer* viewer = view->getViewer();
  ElementId drawing = getDBDrawingIdFromActiveDBViewId(m_doc, view->id());
  FakeCanvas* canvas = link.add(drawing, view->id());
  begin();
  m_doc->registerElementForUserChange(viewer->id());
  // With the eye at the origin this sets a target distance of 10, which the new frame has to keep.
  double t[3] = {0, 10, 0};
  viewer->setTargetPos(t);
  double origin[3] = {5, 5, 5}, horz[3] = {0, 1, 0}, vert[3] = {0, 0, 1};
  // The view direction is left out and follows from horizontal x vertical: (0, 1, 0) x (0, 0, 1) =
  // (1, 0, 0). The camera then looks along (-1, 0, 0), and its target lies at (5, 5, 5) + 10 x
  // (-1, 0, 0) = (-5, 5, 5).
  view->setViewFrameInfo(0.01, origin, nullptr, horz, vert);
  end();
  double eye[3], target[3], fwd[3];
  viewer->getEyePos(eye);
  viewer->getTargetPos(target);
  viewer->getForwardDir(fwd);
  EXPECT_TRUE(almostEqual(Vec3{eye[0], eye[1], eye[2]}, Vec3{5, 5, 5}));
  EXPECT_TRUE(almostEqual(Vec3{fwd[0], fwd[1], fwd[2]}, Vec3{-1, 0, 0}))
      << "forward is minus the view direction";
  EXPECT_TRUE(almostEqual(Vec3{target[0], target[1], target[2]}, Vec3{-5, 5, 5}));
  // A lower bound, since the test does not fix how many notices one edit may cause.
  EXPECT_GE(canvas->transforms, 1);
  EXPECT_GE(canvas->penClears, 1) << "a new scale drops the canvas's pens";
}

TEST_F(ViewElementTest, ARecordCopyOfAViewIsDeepAndAStoredViewReadsBackItsState) {
  VTElem* e = addElem({0, 0, 0}, {1, 0, 0}, GElement::kModelObjectType, Gen::Specific);
  VTView* view = addView();
  view->cleanDBView();
  begin();
  m_doc->registerElementForUserChange(view->id());
  view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kFill);
  end();
  Owner<VTView> copy = copyObjectAs<VTView>(*view);
  ASSERT_TRUE(copy);
  const ViewElemRec* rec = copy->getVisibleElems().find(ViewElemRec(e->id()));
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rec->getSpecGRep(), nullptr);
  EXPECT_NE(rec->getSpecGRep(), view->getGRep(e->id(), false)) << "the copy owns its graphics";
  EXPECT_EQ(copy->getViewDisplayMgr()->getPolygonMode(), PolygonMode::kFill);
  EXPECT_EQ(copy->getModelToProjTrf(), view->getModelToProjTrf());
  EXPECT_EQ(copy->getExclusionMgr()->getSet().size(), 3);
}

TEST_F(ViewElementTest, InstancesFindTheirSymbolsGraphicsAsTheViewSeesThem) {
  VTElem* plain = addElem({0, 0, 0}, {1, 0, 0});
  VTElem* own = addElem({0, 0, 0}, {2, 0, 0}, GElement::kModelObjectType, Gen::Specific);
  VTView* view = addView();
  view->cleanDBView();
  InstanceInfo info(m_doc);
  // Here the symbol reference is an element id; for InstanceInfoVHLR below it is an index into the
  // symbols of the view's hidden-line state.
  info.setSymbolRef(own->id().asInt());
  EXPECT_EQ(info.getSymbolGRep(view), view->getGRep(own->id(), false)) << "the view's own graphics";
  EXPECT_EQ(info.getSymbolGRep(nullptr), m_doc->getGRep(own->id()))
      << "without a view, the base graphics";
  // Taken before the reference moves on to the other element, so that the copy can be shown to
  // keep the old one.
  Owner<InstInfoBase> copy = info.copy();
  info.setSymbolRef(plain->id().asInt());
  EXPECT_EQ(info.getSymbolGRep(view), m_doc->getGRep(plain->id()))
      << "no graphics of its own: the base ones";
  EXPECT_EQ(copy->getSymbolGRep(view), view->getGRep(own->id(), false))
      << "a copy keeps its symbol";

  // The hidden-line state gives an element without any graphics a record of its own.
  Arr<GRep*> drawn;
  view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
  // Finds the state through the view id given here, which is why its lookup below can pass a null
  // view.
  InstanceInfoVHLR vhlr(ControlledConstDocAccess(m_doc), view->id());
  // No element in this test places an instance, so the state has collected no symbols and even
  // index 0 is out of range.
  vhlr.setSymbolRef(0);
  EXPECT_EQ(vhlr.getSymbolGRep(nullptr), nullptr) << "no symbol graphics were produced";
}

} // namespace
