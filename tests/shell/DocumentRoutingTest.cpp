// The shell document's command routing: the disable test of each mode, the merge's first
// look, the document's menus and toolbars, and the windows gotoDBView shows views in.
#include "CanvasFixture.h"

#include "frame/CmdTarget.h"
#include "shell/application/CommandClassification.h"
#include "shell/application/ShellCommands.h"
#include "shell/document/ShellMerge.h"
#include "support/NamedModules.h"
#include "support/TestMainFrame.h"
#include "tarnel/DebugModeTable.h"
#include "vospin/ViewDisplayMgr.h"

#include <set>

namespace {

// A merge that takes the commands it is told to and notes every one it was offered.
class MergeDouble : public ShellMerge {
public:
  bool onCmdMsg(unsigned id) override {
    offered.push_back(id);
    return taken.count(id) > 0;
  }
  bool onCmdUI(unsigned id, CCmdUI* ui) override {
    offered.push_back(id);
    if (!taken.count(id)) return false;
    ui->Enable(true);
    return true;
  }
  void createElementCorrespondence() override {}
  int findChangesAndConflicts() override { return 0; }
  void importEpisodes(int, ADocument*, ADocument*) override {}
  void mergeStyleSettings(int, ADocument*, ADocument*) override {}
  void reserveGhostIds(int, ADocument*, ADocument*) override {}
  void collectChangesPerView(int, ADocument*) override {}
  void createUnpairedGhosts(int, ADocument*, ADocument*) override {}
  void createPairedGhosts(int, ADocument*, ADocument*) override {}
  void applyStyleOverrider(ADocument*, bool) override {}
  void installImageClickCallbacks() override {}
  void removeImageClickCallbacks() override {}
  void setOtherDoc(MFCDoc*) override {}
  std::set<unsigned> taken;
  std::vector<unsigned> offered;
};

class DocumentRoutingTest : public CanvasFixture {
protected:
  bool enabled(unsigned id) {
    CCmdUI ui(id);
    return m_shell.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) ? ui.m_bEnabled : true;
  }
};

TEST_F(DocumentRoutingTest, EachModeDisablesItsCommandsButNeverTheWindowSystemAndHelpOnes) {
  // A command the failure, raytrace and perspective modes allow differs per mode; 57603
  // (Save) is one that failure mode takes away, 33153 one no mode lists.
  const unsigned kSave = 57603;
  EXPECT_FALSE(m_shell.isCommandDisabled(kSave));

  m_doc->setFailureMode(true);
  EXPECT_EQ(m_shell.isCommandDisabled(kSave), isFailureModeDisabledCommand(kSave));
  EXPECT_TRUE(m_shell.isCommandDisabled(33153));
  for (int never : {65280, 57648 /* New Window */, 61536 /* SC_CLOSE */, 57670, 57664})
    EXPECT_FALSE(m_shell.isCommandDisabled(never)) << never;
  // A disabled command is swallowed: its handler does not run, its update is disabled.
  int ran = 0;
  m_shell.onCommand(33153, [&](unsigned) { ++ran; });
  EXPECT_TRUE(m_shell.OnCmdMsg(33153, CN_COMMAND, nullptr));
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(enabled(33153));
  m_doc->setFailureMode(false);
  EXPECT_TRUE(m_shell.OnCmdMsg(33153, CN_COMMAND, nullptr));
  EXPECT_EQ(ran, 1);

  // The active view raytraced.
  m_view->getViewDisplayMgrForWrite()->setViewDisplayRenderType(VDRT_Raytraced);
  EXPECT_TRUE(isActiveViewRaytraced());
  EXPECT_EQ(m_shell.isCommandDisabled(33153), isRaytraceDisabledCommand(33153));
  m_view->getViewDisplayMgrForWrite()->setViewDisplayRenderType(VDRT_Drawn);
  EXPECT_FALSE(m_shell.isCommandDisabled(33153));
  // Without an active canvas nothing is raytraced and nothing stops.
  setActiveCView(nullptr);
  EXPECT_FALSE(isActiveViewRaytraced());
  EXPECT_FALSE(m_shell.isCommandDisabled(33153));
}

TEST_F(DocumentRoutingTest, InMergeModeTheMergeSeesEachCommandFirstButNeverHelp) {
  MFCDoc other;
  other.OnNewDocument(UT_Metric);
  auto merge = makeOwner<MergeDouble>();
  MergeDouble* seen = merge.get();
  m_shell.linkMergePartner(&other);
  m_shell.takeMerge(std::move(merge));
  ASSERT_TRUE(m_shell.isInMerge());
  EXPECT_EQ(other.getMerge(), seen) << "the reference document reaches its partner's merge";
  EXPECT_EQ(m_shell.getToolbarId(), 373);

  // A command the merge takes never reaches the document's own handler.
  int own = 0;
  const unsigned allowed = 57644; // Redo: allowed in merge mode or not, the merge is asked first
  m_shell.onCommand(allowed, [&](unsigned) { ++own; });
  seen->taken = {allowed};
  if (!isMergeDisabledCommand(allowed)) {
    EXPECT_TRUE(m_shell.OnCmdMsg(allowed, CN_COMMAND, nullptr));
    EXPECT_EQ(own, 0);
    EXPECT_EQ(seen->offered.back(), allowed);
  }
  // Help goes straight to the document: never disabled, never offered to the merge.
  seen->offered.clear();
  m_shell.OnCmdMsg(57670, CN_COMMAND, nullptr);
  EXPECT_TRUE(seen->offered.empty());
  EXPECT_FALSE(m_shell.isCommandDisabled(57670));
  m_shell.leaveMergeMode(nullptr, nullptr);
  EXPECT_FALSE(m_shell.isInMerge());
  EXPECT_FALSE(other.isInMerge());
}

TEST_F(DocumentRoutingTest, TheToolbarAndMenuFollowTheDocumentsKind) {
  EXPECT_EQ(m_shell.getToolbarId(), 415);
  EXPECT_EQ(m_shell.GetDefaultMenu(), 126);
  m_shell.updateToolbarAndMenu();
  EXPECT_EQ(m_shell.getShownToolbarId(), 415);
  {
    DebugModeTable::ScopedMode projectMenus(31, true);
    EXPECT_EQ(m_shell.getToolbarId(), 415);
  }
}

TEST_F(DocumentRoutingTest, GotoDBViewActivatesTheWindowThatShowsTheViewOrOpensOne) {
  const int before = m_shell.getViewCount();
  setActiveCView(nullptr);
  m_shell.gotoDBView(m_view->id(), static_cast<ViewDataType>(0), false);
  EXPECT_EQ(m_shell.getViewCount(), before) << "the window that shows the view is taken";
  EXPECT_EQ(getActiveCView(), m_window);

  m_doc->beginUndoTransaction(33041, ElementId(), false);
  auto* second = new FixtureView(m_doc);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  m_shell.gotoDBView(second->id(), static_cast<ViewDataType>(0), false);
  ASSERT_EQ(m_shell.getViewCount(), before + 1);
  auto* opened = dynamic_cast<MFCView*>(getActiveCView());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->getCanvas()->getDBViewId(), second->id());
  // Asked again, the same window is activated.
  setActiveCView(m_window);
  m_shell.gotoDBView(second->id(), static_cast<ViewDataType>(0), false);
  EXPECT_EQ(m_shell.getViewCount(), before + 1);
  EXPECT_EQ(getActiveCView(), opened);
  // The window of our own canvas is activated when another document's is active.
  setActiveCView(nullptr);
  m_shell.activateOwnCanvas();
  EXPECT_NE(getActiveCView(), nullptr);
}

} // namespace

namespace {

// The main frame routes to the active window and its document: it learns both when a window
// becomes the active one, and forgets them when the window or the document goes.
TEST_F(DocumentRoutingTest, TheMainFrameRoutesToTheActiveWindowAndItsDocument) {
  MFCMainFrame& frame = testMainFrame();
  EXPECT_EQ(frame.GetActiveView(), m_window->getCommandRoute());
  EXPECT_EQ(frame.GetActiveDocument(), &m_shell);
  // A document command given to the frame runs on the document: Undo undoes its step.
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  m_doc->setDisplayAccuracy(m_doc->getDisplayAccuracy() == 2 ? 3 : 2);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  const int steps = m_doc->getUndoMgr()->getNumUndoItems();
  EXPECT_TRUE(isCommandEnabledOnRoute(frame, 57643));
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(57643, 0), 0);
  runQueuedFunctions();
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), steps - 1);
  // No active window: nothing of this document is routed.
  setActiveCView(nullptr);
  EXPECT_EQ(frame.GetActiveView(), nullptr);
  EXPECT_EQ(frame.GetActiveDocument(), nullptr);
  EXPECT_FALSE(isCommandEnabledOnRoute(frame, 57643));
  // A closed window is forgotten, and so is a document that goes.
  MFCView* other = openWindow(m_view->id(), 200, 100);
  EXPECT_EQ(frame.GetActiveView(), other->getCommandRoute());
  m_shell.removeView(other);
  EXPECT_EQ(frame.GetActiveView(), nullptr);
  EXPECT_EQ(frame.GetActiveDocument(), nullptr);
  {
    MFCDoc gone;
    frame.SetActiveView(nullptr, &gone);
  }
  EXPECT_EQ(frame.GetActiveDocument(), nullptr);
}

} // namespace
