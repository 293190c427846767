// The Projection dialog on the camera of a 3D view in its window, run by the window's
// Projection command inside one transaction.

#include "dialogs/ProjectionDialog.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "params/Conversions.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/Viewer3d.h"
#include "vospin/ViewDisplayMgr.h"

#include <gtest/gtest.h>

// Tests here drive the Projection dialog with scripted clicks and typing, then read the eye
// position and the projection type back from the view's viewer. The view class gives each test a
// 3D view with a default camera, made inside the fixture's transaction. Three tests build the
// dialog directly; the cancel and undo test goes through the window's command, so the transaction
// around the dialog is covered too. The increment is static to the dialog and outlives each
// instance, so the fixture resets it before every test.
class ProjectedView : public DBView {
  DECLARE_SERIAL(ProjectedView)
public:
  ProjectedView() = default;
  explicit ProjectedView(ADocument* doc)
      : DBView(doc, Viewer3d::makeDefaultViewer3d(doc, false)->id(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(ProjectedView, DBView)
ADDTable ProjectedView::describe() { return ADDTable(1); }

namespace {

class Projection : public ::testing::Test {
protected:
  Projection() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    // The view's constructor also makes its viewer, so both fall inside this one transaction,
    // which is closed before any test counts undo items.
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    m_view = new ProjectedView(m_doc);
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    // Must come before addView, because it names the view that the next window created will show.
    m_doc->setDBViewIdForNextWindow(m_view->id());
    m_window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    setActiveCView(m_window);
    // A test that leaves 2.0 behind would otherwise change how far the next one moves; the command
    // test relies on this 10.0.
    ProjectionDialog::setIncrement(10.0);
  }
  // The body runs before m_shell is destroyed, so the active view is cleared while its window
  // still exists.
  ~Projection() override { setActiveCView(nullptr); }

  Viewer* viewer() const { return m_view->getViewer(); }
  // Fills the vector through a pointer to x, so x, y and z must lie together in memory. The viewer
  // is fetched anew on each call, so a comparison after undo or redo reads the current camera.
  Vec3 eye() const {
    Vec3 e;
    viewer()->getEyePos(&e.x);
    return e;
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  ProjectedView* m_view = nullptr;
  MFCView* m_window = nullptr;
};

TEST_F(Projection, ForwardThenBackReturnsTheCameraAndEachMoveIsByTheIncrement) {
  const Vec3 start = eye();
  Vec3 afterForward, afterUp;
  {
    ProjectionDialog d(m_doc, viewer(), nullptr);
    ScriptedAnswerSource steps;
    // The typing and the click are steps within one question, which the pushed IDOK ends. The
    // metric document reads 2000 as millimetres, so the stored increment becomes 2.0 and Forward
    // adds 2.0 to y.
    steps.type(ProjectionDialog::kIncrement, L"2000").click(ProjectionDialog::kForward).push(IDOK);
    ScopedAnswerSource s(&steps);
    EXPECT_EQ(d.doModal(), IDOK);
    afterForward = eye();
  }
  // The default camera looks along +y, upright about +z; lengths are kept in metres.
  EXPECT_NEAR(afterForward.y - start.y, 2.0, 1e-9);
  EXPECT_NEAR(ProjectionDialog::getIncrement(), 2.0, 1e-12);
  {
    ProjectionDialog d(m_doc, viewer(), nullptr);
    AString shown;
    ScriptedAnswerSource steps;
    steps.m_onQuestion = [&](const DialogQuestion& q) { shown = q.text; };
    // No increment is typed here, so both moves use the 2.0 stored by the first dialog: Back
    // brings y from start + 2.0 to start, then Up brings z to start + 2.0.
    steps.click(ProjectionDialog::kBack).click(ProjectionDialog::kUp).push(IDOK);
    ScopedAnswerSource s(&steps);
    EXPECT_EQ(d.doModal(), IDOK);
    AString expected;
    formatLength(m_doc->getDisplayUnitsType(), m_doc->getDisplayAccuracy(), 2.0, &expected, false,
                 false, false, false);
    EXPECT_EQ(shown, expected) << "the increment last entered is shown again";
    afterUp = eye();
  }
  EXPECT_NEAR(afterUp.x, start.x, 1e-9);
  EXPECT_NEAR(afterUp.y, start.y, 1e-9) << "Back undid Forward";
  EXPECT_NEAR(afterUp.z - start.z, 2.0, 1e-9);
}

TEST_F(Projection, ARefusedIncrementIsReportedAndTheDollyUsesTheStoredOne) {
  const Vec3 start = eye();
  ScriptedAnswerSource user;
  // The text abc is no length, so the click on Right opens a message box while the dialog is still
  // running. The order of answers matters: the first IDOK closes that box, 500 then goes into the
  // dialog, and the second IDOK ends it.
  user.type(ProjectionDialog::kIncrement, L"abc").click(ProjectionDialog::kRight);
  user.push(IDOK); // the scanner's message, asked from the click
  user.type(ProjectionDialog::kIncrement, L"500").push(IDOK);
  ScopedAnswerSource installed(&user);
  ProjectionDialog d(m_doc, viewer(), nullptr);
  // Replaces the fixture's 10.0 after the dialog is constructed, so the move of 1.0 shows that the
  // stored value is read later than construction.
  ProjectionDialog::setIncrement(1.0);
  EXPECT_EQ(d.doModal(), IDOK);
  ASSERT_GE(user.questions().size(), 2u);
  EXPECT_EQ(user.questions()[1].kind, DialogQuestion::MessageBox);
  EXPECT_NEAR(eye().x - start.x, 1.0, 1e-9) << "moved right by the stored increment";
  // OK stores the 500 mm as 0.5 although no move follows it, which is why the eye stays at 1.0
  // from the start.
  EXPECT_NEAR(ProjectionDialog::getIncrement(), 0.5, 1e-12);
}

TEST_F(Projection, CancelInTheWindowsCommandTakesBackEveryMoveAndOkIsOneStep) {
  const Vec3 start = eye();
  const int steps = m_doc->getUndoMgr()->getNumUndoItems();
  {
    ScriptedAnswerSource user;
    user.click(ProjectionDialog::kForward)
        .click(ProjectionDialog::kLeft)
        .click(ProjectionDialog::kPerspective);
    user.push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    EXPECT_TRUE(m_window->onCommand(32941));
    ASSERT_EQ(user.questions().size(), 1u);
  }
  // Compared exactly, without a tolerance: cancelling has to bring back the earlier values, not
  // merely move the camera back by opposite steps.
  EXPECT_EQ(eye(), start);
  EXPECT_EQ(viewer()->getProjectionMethodType(), PMT_Parallel);
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), steps);
  {
    ScriptedAnswerSource user;
    user.click(ProjectionDialog::kForward).click(ProjectionDialog::kPerspective).push(IDOK);
    ScopedAnswerSource installed(&user);
    m_window->onCommand(32941);
  }
  EXPECT_NEAR(eye().y - start.y, 10.0, 1e-9);
  EXPECT_EQ(viewer()->getProjectionMethodType(), PMT_Perspective);
  // The move and the switch to perspective share one undo item, named by the command's id, so a
  // single undo reverts both and a single redo restores both.
  ASSERT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), steps + 1);
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), 32941);
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(eye(), start);
  EXPECT_EQ(viewer()->getProjectionMethodType(), PMT_Parallel);
  m_doc->getUndoMgrForWrite()->redoTransactions(1);
  EXPECT_NEAR(eye().y - start.y, 10.0, 1e-9);
  EXPECT_EQ(viewer()->getProjectionMethodType(), PMT_Perspective);
}

TEST_F(Projection, AWireframeViewOffersNoPerspective) {
  // Render type 1 is the wireframe case. The flag restarts at false and is set while the dialog is
  // open, so the true expected for type 0 also proves that the question was asked.
  for (int renderType : {0, 1}) {
    m_view->getViewDisplayMgrForWrite()->setViewDisplayRenderType(renderType);
    bool offered = false;
    ScriptedAnswerSource user;
    user.m_onQuestion = [&](const DialogQuestion& q) {
      offered = static_cast<const ProjectionDialog*>(q.dialog)->isControlOffered(
          ProjectionDialog::kPerspective);
    };
    user.push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    ProjectionDialog d(m_doc, viewer(), nullptr);
    d.doModal();
    EXPECT_EQ(offered, renderType != 1) << renderType;
  }
}

} // namespace
