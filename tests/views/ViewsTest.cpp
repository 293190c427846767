// The model views' services to the document: the view-update batcher, the view element with
// its drawing and viewport, the view and drawing indexes, and window states.

#include "model/ADocument.h"
#include "model/Element.h"
#include "support/TestShell.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBDrawingInfo.h"
#include "views/DBView.h"
#include "views/DBViewInfo.h"
#include "views/GraphicsMgr.h"
#include "views/Viewport.h"
#include "views/WindowState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A concrete element with nothing of its own: move does nothing, so the tests see only what
// adding, changing and removing an element does to the document and its views.
class ViewsTestElem : public Element {
  DECLARE_SERIAL(ViewsTestElem)
public:
  ViewsTestElem() = default;
  explicit ViewsTestElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
};
IMPLEMENT_SERIAL(ViewsTestElem, Element)
ADDTable ViewsTestElem::describe() { return ADDTable(1); }

// The smallest view that can be created: it passes two default ids to DBView and only fixes the
// view type, so scale, frame and visible set are those of the base class.
class ViewsTestView : public DBView {
  DECLARE_SERIAL(ViewsTestView)
public:
  ViewsTestView() = default;
  explicit ViewsTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(ViewsTestView, DBView)
ADDTable ViewsTestView::describe() { return ADDTable(1); }

constexpr int kName = 33041;

// Gives each test a fresh metric project, and fails the test in the destructor for every warning
// captured by then. The helpers work on m_doc only, so a test with a second shell has to open its
// own transactions.
class ViewsTest : public ::testing::Test {
protected:
  ViewsTest() { m_doc = m_shell.newProject(UT_Metric); }
  ~ViewsTest() override {
    for (const std::string& w : m_warnings.reports()) ADD_FAILURE() << "unexpected warning: " << w;
  }
  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  void end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName); }
  // Runs in a transaction of its own, so a test that then does begin and end can undo that later
  // step with undoTransactions(1) and still have the view. The view is not passed to addElement as
  // a plain element is: constructing it with the document is enough for it to appear in the view
  // index.
  ViewsTestView* addView() {
    begin();
    auto* view = new ViewsTestView(m_doc);
    end();
    return view;
  }
  // Opens no transaction, so callers wrap it in begin and end. That lets several elements share
  // one transaction.
  ElementId addElem() {
    auto* e = new ViewsTestElem(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    return e->id();
  }

  // Members are built in this order, so the capture is in place before the shell exists and the
  // constructor body creates the project.
  ScopedWarnCapture m_warnings;
  TestShell m_shell;
  ADocument* m_doc = nullptr;
};

TEST_F(ViewsTest, RefusedRedrawsBecomeOneUpdateWhenTheOutermostRegenerationEnds) {
  GraphicsMgr* gm = m_doc->getGraphicsMgr();
  // A baseline, because setting up the project may already have caused updates; only the
  // difference from here on counts.
  int before = m_shell.m_updates;
  // The result tells whether this call was the one that switched updates off, and it must be
  // handed back to setUpdatesEnabled. The outer call gets true and the nested one false, so
  // handing back false leaves updates off for the enclosing level.
  bool outer = gm->disableUpdates();
  EXPECT_TRUE(outer);
  EXPECT_FALSE(gm->canUpdateNow());
  EXPECT_FALSE(gm->canUpdateNow());
  bool inner = gm->disableUpdates();
  EXPECT_FALSE(inner);
  gm->setUpdatesEnabled(inner);
  EXPECT_EQ(m_shell.m_updates, before) << "the nested end flushes nothing";
  EXPECT_TRUE(gm->isUpdatePending());
  gm->setUpdatesEnabled(outer);
  // Two requests were refused above, yet the counter rises by 1, not 2: what is kept is a pending
  // flag, not a queue.
  EXPECT_EQ(m_shell.m_updates, before + 1);
  EXPECT_FALSE(gm->isUpdatePending());
  EXPECT_TRUE(gm->canUpdateNow());
}

TEST_F(ViewsTest, ChangedElementsAreCollectedOnlyInsideATransaction) {
  GraphicsMgr* gm = m_doc->getGraphicsMgr();
  // No transaction is open, so the id is ignored and the set stays empty.
  gm->addChangedElements(Arr<ElementId>{ElementId(3)});
  EXPECT_TRUE(gm->getChangedElements().isEmpty());
  begin();
  ElementId id = addElem();
  // Nothing is reported by hand here: adding the element to the document is what puts its id in
  // the set.
  EXPECT_TRUE(gm->getChangedElements().contains(id));
  end();
  EXPECT_TRUE(gm->getChangedElements().isEmpty()) << "the end of the transaction forgets them";
}

TEST_F(ViewsTest, ANewViewComesWithItsDrawingAndViewportAndGoesWithThem) {
  ViewsTestView* view = addView();
  ElementId viewId = view->id();
  EXPECT_TRUE(m_doc->getAllDBViews().contains(viewId));
  EXPECT_DOUBLE_EQ(view->getViewScale(), 0.05);
  ASSERT_EQ(m_doc->getAllDBDrawings().size(), 1);
  ElementId drawingId = *m_doc->getAllDBDrawings().begin();
  auto* drawing = dynamic_cast<DBDrawing*>(m_doc->getElement(drawingId));
  ASSERT_NE(drawing, nullptr);
  Viewport* base = drawing->getBaseViewport();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->getDBViewId(), viewId);
  EXPECT_EQ(base->getDBDrawingId(), drawingId);
  EXPECT_EQ(getDBDrawingIdFromActiveDBViewId(m_doc, viewId), drawingId);
  // From here on the elements are tracked by id, since the pointers must not be used once the
  // elements are deleted.
  ElementId viewportId = base->id();
  // The viewport dies with its view or its drawing, the drawing with its base viewport.
  qel::Set<ElementId> parents, referenced;
  base->addDeletionParents(&parents, nullptr, &referenced);
  EXPECT_TRUE(parents.contains(viewId) && parents.contains(drawingId));
  // Emptied so that the next check sees only what the drawing itself reports.
  parents.clear();
  drawing->addDeletionParents(&parents, nullptr, &referenced);
  EXPECT_TRUE(parents.contains(viewportId));

  begin();
  // All three go in one transaction, so a single undo step brings them back together and leaves
  // the earlier creation of the view alone.
  m_doc->deleteElementsAndChildren(Arr<ElementId>{viewId, viewportId, drawingId});
  end();
  EXPECT_FALSE(m_doc->isElementValid(viewId));
  EXPECT_TRUE(m_doc->getAllDBViews().isEmpty());
  EXPECT_TRUE(m_doc->getAllDBDrawings().isEmpty());

  // Undo puts the three elements and both indexes back.
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_TRUE(m_doc->isElementValid(viewId));
  EXPECT_TRUE(m_doc->isElementValid(viewportId));
  EXPECT_TRUE(m_doc->isElementValid(drawingId));
  EXPECT_TRUE(m_doc->getAllDBViews().contains(viewId));
  EXPECT_TRUE(m_doc->getAllDBDrawings().contains(drawingId));
}

TEST_F(ViewsTest, AnImperialViewStartsAtAQuarterInchToTheFoot) {
  // The fixture's project is metric, so this test builds a second shell and opens the transaction
  // directly on its document; begin and end would act on m_doc.
  TestShell shell;
  shell.newProject(UT_Imperial);
  shell.getADocument()->beginUndoTransaction(kName, ElementId(), false);
  auto* view = new ViewsTestView(shell.getADocument());
  shell.getADocument()->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  EXPECT_DOUBLE_EQ(view->getViewScale(), 1.0 / 24.0);
}

TEST_F(ViewsTest, AnOpenFreshViewFollowsChangesAndAClosedOneDropsItsSet) {
  ViewsTestView* view = addView();
  begin();
  ElementId a = addElem();
  ElementId b = addElem();
  end();
  // Computes the visible set. The elements were added before this call, so both are found by the
  // refresh and not through a change notice.
  view->refresh();
  EXPECT_TRUE(view->isFresh());
  EXPECT_TRUE(view->isElementVisible(a));
  EXPECT_TRUE(view->isElementVisible(b));
  EXPECT_FALSE(view->isElementVisible(view->id())) << "a view shows itself only in kind 7";

  // The view is notified directly, without the document. Ids in the first list stay visible and
  // those in the second leave the set, even though element a still exists in the document.
  view->onElementsChanged(Arr<ElementId>{b}, Arr<ElementId>{a}, true, nullptr);
  EXPECT_TRUE(view->isFresh());
  EXPECT_TRUE(view->isElementVisible(b));
  EXPECT_FALSE(view->isElementVisible(a));
  // Fresh and clean are separate states: the set is up to date, but the view no longer counts as
  // clean.
  EXPECT_FALSE(view->isClean());

  // No window shows the view: the document's next change makes it drop its set.
  begin();
  addElem();
  end();
  EXPECT_FALSE(view->isFresh());
  // An empty set here means that it has not been computed, not that nothing is visible, so check
  // isFresh before relying on it.
  EXPECT_TRUE(view->getVisibleElems().isEmpty());
}

TEST_F(ViewsTest, TheFrameTakesTwoDirectionsAndIsRecordedOncePerTransaction) {
  ViewsTestView* view = addView();
  double origin[3] = {1.0, 2.0, 3.0};
  // Length 2 on purpose, to show that the frame stores the direction normalised, as (0, 1, 0).
  double horz[3] = {0.0, 2.0, 0.0};
  double vert[3] = {0.0, 0.0, 1.0};
  begin();
  view->setViewFrameInfo(0.02, origin, nullptr, horz, vert);
  // A zero scale and null pointers mean "leave as it is": the reads below still give 0.02 and the
  // origin set by the call before.
  view->setViewFrameInfo(0.0, nullptr, nullptr, nullptr, nullptr);
  end();
  double scale = 0, o[3], v[3], h[3], u[3];
  view->getViewFrameInfo(&scale, o, v, h, u);
  EXPECT_DOUBLE_EQ(scale, 0.02);
  EXPECT_DOUBLE_EQ(o[1], 2.0);
  EXPECT_DOUBLE_EQ(h[1], 1.0) << "directions are unit vectors";
  // The view direction is horizontal x vertical.
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  // With (0, 1, 0) as horizontal and (0, 0, 1) as vertical, the cross product is (1, 0, 0).
  EXPECT_DOUBLE_EQ(v[1], 0.0);

  // One step takes back both calls, because the frame is recorded as it was before the first
  // change in the transaction: scale 0.05, origin 0 and horizontal along x.
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  view->getViewFrameInfo(&scale, o, v, h, u);
  EXPECT_DOUBLE_EQ(scale, 0.05);
  EXPECT_DOUBLE_EQ(o[1], 0.0);
  EXPECT_DOUBLE_EQ(h[0], 1.0);

  // Passing all three directions is refused with a crash report, which this handler turns into an
  // exception the test can expect.
  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(view->setViewFrameInfo(0.0, nullptr, vert, horz, vert), DbgCrashException);
}

TEST(ViewIndexes, MergingDropsFirstAndBringsOverOnlyMappedIdsThatAreTaken) {
  DBViewInfo mine;
  mine.m_DBViewsIndex = {ElementId(1), ElementId(2)};
  DBViewInfo theirs;
  theirs.m_DBViewsIndex = {ElementId(10), ElementId(11), ElementId(12)};
  qel::Map<Identifier, Identifier> map;
  map.insert(ElementId(10), ElementId(20));
  map.insert(ElementId(11), ElementId(21));
  // Id 2 is dropped from the own index. Of the other index, 10 arrives as 20, 11 stays out because
  // the third argument names it although it has a mapping, and 12 stays out because it has none.
  // That leaves 1 and 20.
  mine.mergeIntoSelf({ElementId(2)}, &theirs, {ElementId(11)}, map);
  EXPECT_EQ(mine.getAllDBViews(), (qel::Set<ElementId>{ElementId(1), ElementId(20)}));
  // With no other index and nothing to drop, the call changes nothing.
  mine.mergeIntoSelf({}, nullptr, {}, map);
  EXPECT_EQ(mine.getAllDBViews().size(), 2);
}

TEST(ViewIndexes, WindowStatesLoseTheirPlaceOnlyOnAScreenOfAnotherResolution) {
  DBDrawingInfo info;
  auto* state = new WindowState;
  // The size comes before the position: width 400 at left 10 gives the right edge 410 checked
  // below.
  state->setScreenCoords(400, 300, 10, 20, 30, 40);
  info.getOpenWindowStates().append(state);
  DBDrawingInfo::setScreenResolution(1280, 1024);
  // Stores the current screen resolution in the info; updateForCurrentDeviceResolution later
  // compares against it. While the two agree, the states keep their place.
  info.setDeviceResolution();
  info.updateForCurrentDeviceResolution();
  EXPECT_EQ(state->getScreenRect().right, 410);
  DBDrawingInfo::setScreenResolution(1920, 1080);
  info.updateForCurrentDeviceResolution();
  // The state stays in the list and is only reset, so the pointer can still be read.
  EXPECT_TRUE(state->getScreenRect().isNull());
  EXPECT_FALSE(state->isInitialized());
  // The resolution is static and outlives this test, so it is set back to the first value used
  // here.
  DBDrawingInfo::setScreenResolution(1280, 1024);
}

// The mapping loses detail: hide, show-minimized and minimize all become SS_Minimized and come
// back as minimize, so a hidden window is not restored as hidden. A command outside the known
// ones, such as 9, counts as normal.
TEST(WindowStates, ShowCommandsMapToThreeShowStatesAndBack) {
  struct Case {
    int saved;
    ShowState state;
    int restored;
  } cases[] = {{ShowCommand::kHide, SS_Minimized, ShowCommand::kMinimize},
               {ShowCommand::kShowMinimized, SS_Minimized, ShowCommand::kMinimize},
               {ShowCommand::kMinimize, SS_Minimized, ShowCommand::kMinimize},
               {ShowCommand::kShowMaximized, SS_Maximized, ShowCommand::kShowMaximized},
               {ShowCommand::kShowNormal, SS_Normal, ShowCommand::kShowNormal},
               {9, SS_Normal, ShowCommand::kShowNormal}};
  for (const Case& c : cases) {
    WindowState state;
    state.saveShowState(c.saved);
    EXPECT_EQ(state.getShowState(), c.state) << c.saved;
    // Starts at a value that no case expects, so a restore that writes nothing would fail the
    // check.
    int command = -1;
    state.restoreShowState(&command);
    EXPECT_EQ(command, c.restored) << c.saved;
    // Only a normal window with a size says more than the default placement.
    EXPECT_EQ(state.isInitialized(), c.state != SS_Normal) << c.saved;
  }
  WindowState sized;
  // One non-zero extent is enough: width 0 and height 5 already count as a size.
  sized.setScreenCoords(0, 5, 0, 0, 0, 0);
  EXPECT_TRUE(sized.isInitialized());
}

} // namespace
