// What the shell's windows and documents do around the editors: ending them, routing
// menu commands past the view tools, telling the picking editors of changed elements, and
// the frames' placement as a canvas activates, restores and destroys them.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "canvas/PickEditor.h"
#include "canvas/ViewEditors.h"
#include "model/Register.h"
#include "shell/view/ShellViewCanvasLink.h"
#include "views/WindowState.h"

#include <array>

namespace {

/// A document tool that counts the commands it is given and handles one of them.
class CommandTool : public PickEditor {
public:
  explicit CommandTool(ADocument* doc) : PickEditor(doc->getModScope(), nullptr) {}
  int statusPrompt() override { return 0; }
  // Records the id before comparing it, so a test can tell a command that reached the tool and was
  // declined from one that never got there.
  bool onCommand(int id) override {
    commands.push_back(id);
    return id == handles;
  }
  std::vector<int> commands;
  // The single id this tool accepts; the routing table sends 33101 to show what happens when the
  // tool sees a command and declines it.
  int handles = 33100;
};

class ShellEditingTest : public CanvasFixture {
protected:
  // Runs before the fixture's own destructor, so tools still running, for instance after a failed
  // ASSERT, end while the document and window exist.
  ~ShellEditingTest() override {
    getViewEditMgr()->abortEditors(nullptr);
    getDocEditMgr()->abortEditors(nullptr);
  }
};

TEST_F(ShellEditingTest, EndEditingEndsBothToolsOfTheDocumentAndSetsTheRestart) {
  auto* tool = new CommandTool(m_doc);
  startEditor(&m_shell, tool, 33200);
  EXPECT_EQ(m_shell.getEditingView(), m_window) << "the tool remembers its window";
  // The view tool is started on top of the running document tool, so the one endEditing call below
  // has two tools to end.
  startViewEditor(m_window, newZoomRegionEditor(), 32780);
  ASSERT_NE(getViewEditMgr()->getRoot(), nullptr);
  m_shell.endEditing(-1);
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(m_shell.getRestartCommand(), 32776);
  EXPECT_FALSE(m_shell.isRestartRequired());
  EXPECT_EQ(m_shell.getEditingView(), nullptr);
  EXPECT_EQ(m_window->getStatusText(), AString("Ready"));
}

TEST_F(ShellEditingTest, AnUndoOrARedoEndsTheRunningTool) {
  // Undo and redo need a finished transaction to work on. The element is registered before it
  // moves, inside that transaction.
  MovableElem* e = addMovable(m_doc, 0, 0);
  m_doc->beginUndoTransaction(38527, ElementId(), false);
  m_doc->registerElementForUserChange(e->id());
  e->move(std::array<double, 3>{1, 0, 0}.data(), nullptr);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 38527);
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  // The order matters: the redo of the second pass has something to redo only because the first
  // pass undid the move. Each pass starts a fresh tool, since the one before has ended.
  for (bool redo : {false, true}) {
    startEditor(&m_shell, new CommandTool(m_doc), 33200);
    ASSERT_NE(getDocTailEditor(), nullptr);
    if (redo)
      undo->redoTransactions(1);
    else
      undo->undoTransactions(1);
    EXPECT_EQ(getDocTailEditor(), nullptr) << (redo ? "redo" : "undo");
  }
}

TEST_F(ShellEditingTest, EndEditingLeavesATransientElementOnlyForTheCommandsThatKeepThem) {
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  auto* temp = new MovableElem(ControlledDocAccess(m_doc));
  m_doc->addElement(temp);
  // The element is made transient before its transaction ends, and it stays in the document for
  // all three cases below.
  temp->setTransient(m_doc, true);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  struct Case {
    int action;
    bool warned;
  };
  for (const Case& c : {Case{-1, false}, Case{-32915, false}, Case{-33500, true}}) {
    // A capture for each case keeps the warning of one action from being counted for another.
    ScopedWarnCapture local;
    m_shell.endEditing(c.action);
    bool warned = false;
    for (const std::string& w : local.reports())
      warned = warned || w.find("no transient elements") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.action;
  }
}

TEST_F(ShellEditingTest, ACommandEndsTheViewToolUnlessItIsAWindowCommand) {
  struct Case {
    int command;
    bool endsViewTool;
    bool handled;
    bool reachesTool;
    bool endsDocTool;
  };
  const Case cases[] = {
      {32780, true, true, false, false},   // the zoom tool's own command: handled by ending it
      {33100, true, true, true, false},    // the document tool handles it
      {33101, true, false, true, true},    // nobody does: the document tool ends first
      {0xE132, false, false, true, false}, // a window-menu command leaves the view tool running
      {0xF020, false, false, true, false}, // so does a system-menu one
  };
  for (const Case& c : cases) {
    // The first two rows and the window commands leave their document tool running, so it is ended
    // here before the next row starts its own.
    getDocEditMgr()->abortEditors(nullptr);
    auto* tool = new CommandTool(m_doc);
    startEditor(&m_shell, tool, 32776);
    startViewEditor(m_window, newZoomRegionEditor(), 32780);
    // Asked before the command is sent; the root check after onCommand then shows that the window
    // acted on the same answer.
    EXPECT_EQ(MFCView::killViewCommand(c.command), c.endsViewTool) << c.command;
    EXPECT_EQ(m_window->onCommand(c.command), c.handled) << c.command;
    EXPECT_EQ(getViewEditMgr()->getRoot() == nullptr, c.endsViewTool) << c.command;
    const bool docToolEnded = getDocEditMgr()->getRoot() == nullptr;
    EXPECT_EQ(docToolEnded, c.endsDocTool) << c.command;
    // The tool's pointer is followed only while the manager still has a root editor, because an
    // ended tool may no longer exist.
    if (!docToolEnded) {
      EXPECT_EQ(!tool->commands.empty(), c.reachesTool) << c.command;
    }
    // Rows with a window command leave the zoom tool running; without this it would still be there
    // when the next row starts another.
    getViewEditMgr()->abortEditors(nullptr);
  }
}

TEST_F(ShellEditingTest, ChangedElementsLeaveTheCandidatesOfThePickingEditors) {
  showPlan(m_doc, m_view, m_canvas);
  MovableElem* e = addMovable(m_doc, 0, 0, true);
  auto* tool = new CommandTool(m_doc);
  startEditor(&m_shell, tool, 32776);
  // The move over the shown plan gives the tool a candidate. The ASSERT makes sure of it, as the
  // checks after the change would otherwise prove nothing.
  m_window->processMouse(MEK_MouseMove, 0, 110, 150);
  ASSERT_NE(tool->getCurrentCandidate(), nullptr);
  // Reports the element's id directly through the link, without editing the element, so only the
  // notification can clear the candidate and its index.
  registerShellViewCanvasLink().pickEditorElementsChanged(m_doc, Arr<ElementId>{e->id()});
  EXPECT_EQ(tool->getCurrentCandidate(), nullptr);
  EXPECT_EQ(tool->getCurrentIndex(), -1);
}

TEST_F(ShellEditingTest, AnIconicFrameIsRestoredOnActivationAndAStateMovesTheFrame) {
  m_window->setShowCommand(ShowCommand::kMinimize);
  m_canvas->activateCanvas();
  EXPECT_EQ(m_window->getShowCommands(), std::vector<int>{9});
  EXPECT_EQ(m_window->getShowCommand(), ShowCommand::kShowNormal);
  EXPECT_EQ(m_window->getBroughtToTop(), 1);
  // The frame is normal by now, so the list of show commands stays at one entry while the count of
  // raises goes from 1 to 2.
  m_canvas->activateCanvas();
  EXPECT_EQ(m_window->getShowCommands().size(), 1u) << "a normal frame is only brought to the top";
  EXPECT_EQ(m_window->getBroughtToTop(), 2);

  // A window opened with a stored normal state is moved there.
  auto* state = new WindowState;
  state->saveShowState(ShowCommand::kShowNormal);
  state->setScreenCoords(300, 200, 10, 20, 0, 0);
  // Both the state and the view id are meant for the next window, so they have to be set before
  // addView.
  CanvasBase::setWindowStateForNextWindow(state);
  m_doc->setDBViewIdForNextWindow(m_view->id());
  auto* second = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
  EXPECT_EQ(second->getMoves(), 1);
  EXPECT_EQ(second->getFrameRect().right - second->getFrameRect().left, 300);

  // Destroying the canvas's frame closes the window.
  CanvasBase::destroyCanvasBase(second->getCanvas());
  Arr<CanvasBase*> canvases;
  m_doc->getCanvases(canvases);
  // Two windows were open, the fixture's and the second one; only the canvas of the fixture's is
  // left.
  EXPECT_EQ(canvases.size(), 1);
}

} // namespace
