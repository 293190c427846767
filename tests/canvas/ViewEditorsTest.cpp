// The view tools driven by mouse and key events as the canvas's window hands them on.

#include "canvas/CanvasTestKit.h"

#include "canvas/Editor.h"
#include "canvas/ViewEditors.h"
#include "support/JournalTestKit.h"
#include "tarnel/AString.h"

#include <algorithm>

namespace {

// Feeds simulated mouse and key events to the view tools and checks what they leave behind in the
// canvas, the undo manager and the journal. A test starts a tool with startViewTool, sends it
// events, and then reads the page scale or origin, the tool's mode or its prompt. The pan and zoom
// tests compare the view before the drag, after it and after an undo, and they end the tool before
// undoing. Fixing the scale at 1.0 first makes the expected distances and factors plain numbers.
// The last test covers a scoped setter that uses no events.
class ViewEditorsTest : public CanvasKitTest {
protected:
  // Some tests, such as the mode test, finish with their tool still running, so whatever is left
  // in both edit managers is aborted here.
  ~ViewEditorsTest() override {
    getViewEditMgr()->abortEditors(nullptr);
    getDocEditMgr()->abortEditors(nullptr);
  }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }
};

TEST_F(ViewEditorsTest, AZoomRegionNeedsADragAndZoomsToTheRectangle) {
  m_canvas->setProjToPageScale(1.0);
  auto* tool = static_cast<ZoomRegionEditor*>(newZoomRegionEditor());
  startViewTool(tool, 32780);
  // This corner at (100, 100) stays the anchor for the whole test, as no later event presses the
  // button again.
  mouse(MEK_LButtonDown, 0x1, 100, 100);
  mouse(MEK_MouseMove, 0x1 | MEF_Journaled, 101, 100);
  EXPECT_FALSE(tool->isShown()) << "inside twice the pick tolerance";
  mouse(MEK_LButtonUp, 0, 101, 100);
  ASSERT_EQ(getViewTailEditor(), tool) << "a click without a drag keeps the tool running";
  // The rectangle appears although the button was released in between, because the click left the
  // tool running with its first corner.
  mouse(MEK_MouseMove, 0x1 | MEF_Journaled, 300, 250);
  EXPECT_TRUE(tool->isShown());
  EXPECT_EQ(tool->statusPrompt(), 10020);
  mouse(MEK_MouseMove, 0x1 | MEF_Journaled, 101, 101);
  EXPECT_EQ(tool->statusPrompt(), 10019) << "dragging back hides the rectangle";
  // The erase may be waiting in the canvas's undraw list or may already have invalidated the
  // window, so the two counts are added.
  EXPECT_GE(m_canvas->getUndrawListSize() + m_window->m_invalidations, 1);
  mouse(MEK_MouseMove, 0x1 | MEF_Journaled, 300, 250);
  mouse(MEK_LButtonUp, 0, 300, 250);
  // Unlike the click above, releasing after a real drag ends the tool.
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);
  // A 200 x 150 pixel rectangle in a 400 x 300 window: the zoom doubles.
  EXPECT_NEAR(m_canvas->projToPageScale(), 2.0, 1e-9);
  EXPECT_TRUE(m_canvas->isPrevViewValid());
}

TEST_F(ViewEditorsTest, APanDragIsOneUndoableTransactionAndItsFlagsAreJournaled) {
  m_canvas->setProjToPageScale(1.0);
  ScopedJournalMgr journal;
  journal.startRecording();
  double before[3];
  m_canvas->getProjToPageOrigin(before);
  int items = undo()->getNumUndoItems();
  startViewTool(newDynamicViewEditor(), 32962);
  mouse(MEK_LButtonDown, 0x1, 100, 100);
  EXPECT_TRUE(undo()->isInATransaction());
  // A move to x = 200 would shift the origin by 100 if it counted. The exact comparison below
  // shows that the fake flag makes the tool ignore it.
  mouse(MEK_MouseMove, 0x1 | MEF_Fake, 200, 100);
  double moved[3];
  m_canvas->getProjToPageOrigin(moved);
  EXPECT_EQ(moved[0], before[0]) << "made-up moves never move the view";
  // From x = 100 to x = 140 is 40 pixels, which at scale 1.0 moves the origin by 40.
  mouse(MEK_MouseMove, 0x1 | MEF_Journaled, 140, 100);
  mouse(MEK_LButtonUp, 0, 140, 100);
  EXPECT_FALSE(undo()->isInATransaction());
  m_canvas->getProjToPageOrigin(moved);
  EXPECT_NEAR(moved[0] - before[0], 40.0, 1e-9);
  EXPECT_EQ(undo()->getNumUndoItems(), items + 1);
  const std::string recorded = journal.stopRecording();
  auto count = [&](const char* name) {
    return ScopedJournalMgr::valueLines(recorded, name).size();
  };
  EXPECT_EQ(count("ViewManipPanFlag"), 1u) << recorded;
  EXPECT_EQ(count("ViewManipRotateFlag"), 1u);
  EXPECT_EQ(count("ViewManipRotate"), 0u) << "no rotation, no frame";
  EXPECT_GE(count("PageOrigin"), 2u) << "the final origin is journaled";
  // The tool is ended first, so that the undo acts on the closed pan transaction with no editor
  // still running.
  getViewEditMgr()->killEditors(m_canvas);
  undo()->undoTransactions(1);
  m_canvas->getProjToPageOrigin(moved);
  EXPECT_NEAR(moved[0], before[0], 1e-9);
}

TEST_F(ViewEditorsTest, AnAbortMidDragLeavesNoOpenTransactionAndNoCapture) {
  startViewTool(newDynamicViewEditor(), 32962);
  mouse(MEK_LButtonDown, 0x1, 100, 100);
  // A second button mid-drag begins nothing more.
  mouse(MEK_LButtonDown, 0x1, 100, 100);
  mouse(MEK_MouseMove, 0x1 | MEF_Journaled, 120, 100);
  ASSERT_TRUE(undo()->isInATransaction());
  // The button is still down here, so ending the tool has to close the transaction and release the
  // mouse capture by itself.
  getViewEditMgr()->killEditors(m_canvas);
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_FALSE(m_window->m_captured);
}

TEST_F(ViewEditorsTest, SpaceShiftAndControlChooseTheMode) {
  auto* tool = static_cast<DynamicViewEditor*>(newDynamicViewEditor());
  startViewTool(tool, 32962);
  std::vector<int> modes;
  // Each press of the space bar steps to the next mode, and the third wraps round to 1.
  for (int i = 0; i < 3; ++i) {
    key(32, false, false);
    modes.push_back(tool->getMode());
  }
  EXPECT_EQ(modes, (std::vector<int>{2, 3, 1})) << "a 3D view rotates";
  // The cases run in order on one tool, so each starts from the mode the previous one left.
  // Holding shift gives 3 and control gives 2, releasing either returns to 1, and key 65 changes
  // nothing.
  struct Case {
    unsigned key;
    bool down;
    int mode;
  } cases[] = {{16, true, 3}, {16, false, 1}, {17, true, 2}, {17, false, 1}, {65, true, 1}};
  for (const Case& c : cases) {
    metaKey(c.key, c.down);
    EXPECT_EQ(tool->getMode(), c.mode) << c.key << " " << c.down;
  }
  EXPECT_EQ(statusText(), AString::loadString(10063).astr());
}

TEST_F(ViewEditorsTest, InsideOpenChangesTheDynamicViewOpensNothingAndDoesNotRotate) {
  // The tool has to start inside a transaction that already holds a change, hence the new view
  // scale and the check that the transaction is not clean.
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  m_doc->registerElementForUserChange(m_view->id());
  m_view->setViewScale(2.0);
  ASSERT_FALSE(undo()->isTransactionClean());
  auto* tool = static_cast<DynamicViewEditor*>(newDynamicViewEditor());
  startViewTool(tool, 32962);
  metaKey(16, true);
  // Shift would select mode 3 in the test above, but here the mode stays 1.
  EXPECT_EQ(tool->getMode(), 1);
  mouse(MEK_LButtonDown, 0x1, 100, 100);
  mouse(MEK_LButtonUp, 0, 100, 100);
  EXPECT_TRUE(undo()->isInATransaction()) << "the tool's own transaction stays open";
  // The tool goes before the transaction it was started in is aborted.
  getViewEditMgr()->killEditors(m_canvas);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
}

TEST_F(ViewEditorsTest, AControlDragZoomsAndIsUndoneAsOneTransaction) {
  m_canvas->setProjToPageScale(1.0);
  auto* tool = static_cast<DynamicViewEditor*>(newDynamicViewEditor());
  startViewTool(tool, 32962);
  metaKey(17, true);
  ASSERT_EQ(tool->getMode(), 2);
  int items = undo()->getNumUndoItems();
  mouse(MEK_LButtonDown, 0x1 | 0x8, 100, 100);
  // The drag covers 150 pixels, half of the 300-pixel client height, which gives the factor 2.
  mouse(MEK_MouseMove, 0x1 | 0x8 | MEF_Journaled, 100, 250);
  mouse(MEK_LButtonUp, 0x8, 100, 250);
  double zoomed = m_canvas->projToPageScale();
  EXPECT_NEAR(zoomed, 2.0, 1e-9) << "half the client height up zooms in by 2";
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(undo()->getNumUndoItems(), items + 1);
  getViewEditMgr()->killEditors(m_canvas);
  undo()->undoTransactions(1);
  EXPECT_NEAR(m_canvas->projToPageScale(), 1.0, 1e-9);
  // Undo, redo and a second undo show that the step restores the scale in both directions, not
  // just once.
  undo()->redoTransactions(1);
  EXPECT_NEAR(m_canvas->projToPageScale(), zoomed, 1e-9) << "redo zooms in again";
  undo()->undoTransactions(1);
  EXPECT_NEAR(m_canvas->projToPageScale(), 1.0, 1e-9) << "and a second undo zooms out again";
}

TEST_F(ViewEditorsTest, AViewModeTypeSetterPutsTheTypeBackAndUpdatesTheViewsEachTime) {
  GViewModeType before = GCondition::getViewModeType();
  // The inner block ends the setter's life: set() causes the first update and the destructor the
  // second, hence two in total.
  int updates = m_shell.m_updates;
  {
    ViewModeTypeSetter setter(m_doc);
    EXPECT_EQ(m_shell.m_updates, updates) << "remembering updates nothing";
    setter.set(7);
    EXPECT_EQ(GCondition::getViewModeType(), 7);
    EXPECT_EQ(m_shell.m_updates, updates + 1);
    EXPECT_EQ(m_shell.m_lastHint, 1);
  }
  EXPECT_EQ(GCondition::getViewModeType(), before);
  EXPECT_EQ(m_shell.m_updates, updates + 2);
}

} // namespace
