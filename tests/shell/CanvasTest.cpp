// Canvases bind view windows to the model: a new window takes the view reserved for it, and
// the window state reserved for the next window; the document's selection lives beside them.

#include "canvas/Canvas.h"
#include "canvas/CanvasBase.h"
#include "canvas/ModScope.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "views/WindowState.h"

#include <gtest/gtest.h>

namespace {

class CanvasTestView : public DBView {
  DECLARE_SERIAL(CanvasTestView)
public:
  CanvasTestView() = default;
  explicit CanvasTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(CanvasTestView, DBView)
ADDTable CanvasTestView::describe() { return ADDTable(1); }

// Each transaction here begins and ends with this same id, so the two calls match.
constexpr int kName = 33041;

// Starts with a document and one view but no window. Each test opens its own, so it controls what
// is reserved beforehand.
class CanvasTest : public ::testing::Test {
protected:
  CanvasTest() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    m_doc->beginUndoTransaction(kName, ElementId(), false);
    m_view = new CanvasTestView(m_doc);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }
  ~CanvasTest() override {
    // The slot is static and outlives the fixture. A state left by a test that stopped early would
    // otherwise be applied to the next test's window.
    CanvasBase::setWindowStateForNextWindow(nullptr);
    // ADD_FAILURE is non-fatal, so it can be used in a destructor, where the ASSERT macros cannot.
    for (const std::string& w : m_warnings.reports()) ADD_FAILURE() << "unexpected warning: " << w;
  }
  // The reservation has to come first, because the MFCView constructor already needs it. The shell
  // owns the window, so the returned pointer is good only until removeView.
  CView* openWindow(ElementId view) {
    m_doc->setDBViewIdForNextWindow(view);
    return m_shell.addView(Owner<CView>(new MFCView(&m_shell)));
  }

  // Declared before the shell so that capture is already running while the shell and its document
  // are set up.
  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  CanvasTestView* m_view = nullptr;
};

TEST_F(CanvasTest, ANewWindowTakesTheReservedViewAndClearsTheReservation) {
  // Looked up before the window opens, to show that the canvas uses the view's existing drawing
  // and does not make another.
  ElementId drawing = getDBDrawingIdFromActiveDBViewId(m_doc, m_view->id());
  CView* window = openWindow(m_view->id());
  CanvasBase* canvas = getCanvasBaseOfView(window);
  ASSERT_NE(canvas, nullptr);
  // An invalid id means that nothing is reserved: one reservation serves one window.
  EXPECT_EQ(m_doc->getDBViewIdForNextWindow(), ElementId());
  EXPECT_EQ(canvas->getDBDrawingId(), drawing);
  EXPECT_EQ(canvas->getDBView(), m_view);
  EXPECT_EQ(canvas->getViewType(), VT_ThreeD);
  EXPECT_EQ(canvas->getADocument(), m_doc);
  EXPECT_EQ(getMFCView(canvas), window);

  Arr<CanvasBase*> canvases;
  m_doc->getCanvases(canvases);
  EXPECT_EQ(canvases, (Arr<CanvasBase*>{canvas}));
  m_doc->onStylesChanged();
  // The canvas is new, so a count of 1 means that opening it cleared nothing and the style change
  // cleared its pens once.
  EXPECT_EQ(static_cast<Canvas*>(canvas)->getPenCacheClears(), 1);

  m_shell.removeView(window);
  // The array still holds the canvas from the first call, so it ends up empty only if getCanvases
  // drops the old contents.
  m_doc->getCanvases(canvases);
  EXPECT_TRUE(canvases.isEmpty());
}

TEST_F(CanvasTest, AWindowWithoutAReservedViewIsABrokenInvariant) {
  // Turns the failed invariant into an exception the test can catch. The window is a local, as its
  // constructor is what must throw.
  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(MFCView window(&m_shell), DbgCrashException);
}

TEST_F(CanvasTest, AViewWithoutADrawingGetsADefaultOneForItsWindow) {
  ElementId old = getDBDrawingIdFromActiveDBViewId(m_doc, m_view->id());
  auto* drawing = dynamic_cast<DBDrawing*>(m_doc->getElement(old));
  ASSERT_NE(drawing, nullptr);
  // Read before the deletion, after which the drawing pointer must not be used.
  ElementId viewport = drawing->getBaseViewport()->id();
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  m_doc->deleteElementsAndChildren(Arr<ElementId>{old, viewport});
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  // Guards the setup: if the view still had a drawing, no default one would be called for.
  ASSERT_FALSE(getDBDrawingIdFromActiveDBViewId(m_doc, m_view->id()).isValid());

  // Opening this window adds a drawing to the document, so it is done inside a transaction, unlike
  // in the other tests.
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  CanvasBase* canvas = getCanvasBaseOfView(openWindow(m_view->id()));
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  EXPECT_TRUE(canvas->getDBDrawingId().isValid());
  EXPECT_NE(canvas->getDBDrawingId(), old);
  EXPECT_EQ(canvas->getDBView(), m_view);
}

TEST_F(CanvasTest, TheNextWindowTakesTheReservedStateAndClearsTheSlot) {
  auto* first = new WindowState;
  CanvasBase::setWindowStateForNextWindow(first);
  auto* second = new WindowState;
  second->saveShowState(ShowCommand::kShowMaximized);
  // A second reservation replaces (and frees) the first.
  CanvasBase::setWindowStateForNextWindow(second);
  EXPECT_EQ(CanvasBase::getWindowStateForNextWindow(), second);

  CView* window = openWindow(m_view->id());
  // Opening the window has already applied the state and emptied the slot, so the explicit restore
  // below finds nothing and returns false.
  EXPECT_EQ(CanvasBase::getWindowStateForNextWindow(), nullptr);
  EXPECT_EQ(window->getShowCommand(), ShowCommand::kShowMaximized);
  EXPECT_FALSE(getCanvasBaseOfView(window)->restoreWindowState(window)) << "nothing reserved";

  // A normal window with a stored place moves there; without a size it stays put.
  auto* placed = new WindowState;
  // The size comes first, then the position: 300 wide, 200 high, left 40, top 50. The bottom edge
  // is therefore 50 + 200 = 250.
  placed->setScreenCoords(300, 200, 40, 50, 0, 0);
  CanvasBase::setWindowStateForNextWindow(placed);
  CView* moved = openWindow(m_view->id());
  EXPECT_EQ(moved->getFrameRect().left, 40);
  EXPECT_EQ(moved->getFrameRect().bottom, 250);
  CanvasBase::setWindowStateForNextWindow(new WindowState);
  EXPECT_FALSE(getCanvasBaseOfView(moved)->restoreWindowState(moved));
}

TEST_F(CanvasTest, AWindowStateRecordsThePlacementAgainstTheClientArea) {
  CView* window = openWindow(m_view->id());
  // Left 100 to right 500 and top 50 to bottom 350 give the 400 by 300 expected below.
  window->setFrameRect(WindowRect{100, 50, 500, 350});
  // A graphic window's visible rectangle is its canvas's: a square client area zoomed to a
  // square shows exactly that square.
  double lb[3] = {1, 2, 0}, rt[3] = {3, 4, 0};
  static_cast<MFCView*>(window)->setClientSize(200, 200);
  static_cast<MFCView*>(window)->getCanvas()->zoomAndCenterRect(lb, rt);
  // The caller owns the returned state, hence the Owner around it.
  Owner<WindowState> state(getCanvasBaseOfView(window)->getWindowState());
  const WindowRect& client = CView::getClientRect();
  EXPECT_EQ(state->getDBDrawingId(), getCanvasBaseOfView(window)->getDBDrawingId());
  EXPECT_EQ(state->getScreenWidth(), 400);
  EXPECT_EQ(state->getScreenHeight(), 300);
  // The stored position is relative to the client area, less 2. With a client area starting at 0,
  // a frame at 100 is stored as 98.
  EXPECT_EQ(state->getScreenRect().left, 100 - client.left - 2);
  double outLb[3], outRt[3];
  state->getProjRect(outLb, outRt);
  EXPECT_NEAR(outRt[1], 4.0, 1e-9);

  window->setShowCommand(ShowCommand::kShowMinimized);
  Owner<WindowState> minimized(getCanvasBaseOfView(window)->getWindowState());
  EXPECT_EQ(minimized->getShowState(), SS_Minimized);
  // Minimized, the window records a width of 0, not the 400 of its frame.
  EXPECT_EQ(minimized->getScreenWidth(), 0);
}

// The order is that of the picks' ids, not of their arrival. Adding 7, then {3, 2}, then 3 gives
// whole 3, the part of 3, then 7.
TEST_F(CanvasTest, TheSelectionKeepsItsPicksInOrderAndUndoComesBackAfterUpdates) {
  ModScope* scope = m_doc->getModScope();
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(scope->getTempSelectionHandler(), nullptr) << "the stand-in module makes none";
  scope->addSelected(ElementId(7), ElementId());
  // The first number is the element's id and the rest is the tag path, so this picks part 2 of
  // element 3.
  scope->addSelected(new Pick(Arr<int>{3, 2}), ElementId());
  scope->addSelected(ElementId(3), ElementId());
  ASSERT_EQ(scope->getSize(), 3);
  EXPECT_EQ(scope->getPick(0)->getElementId(), ElementId(3));
  EXPECT_TRUE(scope->getPick(0)->getTagPath().isEmpty());
  EXPECT_EQ(scope->getPick(1)->getElementId(), ElementId(3));
  EXPECT_EQ(scope->getPick(2)->getElementId(), ElementId(7));
  EXPECT_TRUE(scope->contains(ElementId(7)));
  Arr<ElementId> whole;
  scope->getSelectedElements(whole);
  // Three picks give two ids: element 3 is listed once although it is picked both whole and in
  // part.
  EXPECT_EQ(whole, (Arr<ElementId>{ElementId(3), ElementId(7)}));
  scope->clearSelected();
  EXPECT_TRUE(scope->isEmpty());
  // No selection change above may leave undo switched off or its update open.
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled());
  EXPECT_FALSE(m_doc->getUndoMgr()->isInModScopeUpdate());
}

} // namespace
