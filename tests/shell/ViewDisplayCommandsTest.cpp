// Which display and rendering commands of the view window are enabled and marked, and what
// the camera's own switches and the viewport commands do.

#include "CanvasFixture.h"

#include "shell/OpenGLCamera.h"
#include "views/ViewTestKit.h"
#include "vospin/ViewDisplayMgr.h"

namespace {

class ViewDisplayCommandsTest : public CanvasFixture {
protected:
  MFCView* windowOf(ViewType type) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new VTView(m_doc, type);
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return openWindow(view->id(), 200, 100);
  }
  static CCmdUI state(MFCView* window, int id) {
    CCmdUI ui(static_cast<unsigned>(id));
    if (!window->OnCmdMsg(static_cast<unsigned>(id), CN_UPDATE_COMMAND_UI, &ui)) ui.m_bEnabled = false;
    return ui;
  }
};

} // namespace

TEST_F(ViewDisplayCommandsTest, EnablingFollowsTheBackEndTheViewTypeAndTheRaytrace) {
  MFCView* drafting = windowOf(ViewType(6));
  MFCView* plan = windowOf(ViewType(1));
  setActiveCView(m_window);
  struct Case {
    const char* what;
    MFCView* window;
    int id;
    bool enabled;
  } cases[] = {
      {"GDI always", m_window, 32910, true},
      {"OpenGL always", drafting, 32909, true},
      {"shaded needs OpenGL", m_window, 32906, false},
      {"points need OpenGL", m_window, 32908, false},
      {"hidden line in a 3D view", m_window, 32923, true},
      {"hidden line not in a drafting view", drafting, 32923, false},
      {"render wireframe with a parallel viewer", m_window, 32921, true},
      {"render shading not in a drafting view", drafting, 32922, false},
      {"raytrace not in a plan view", plan, 33217, false},
      {"recalculate raytrace only after a raytrace", m_window, 33331, false},
      {"show hidden edges never", m_window, 32924, false},
      {"polygon offset fill always", m_window, 33064, true},
      {"deactivate view without an active viewport", m_window, 33185, false},
  };
  for (const Case& c : cases) EXPECT_EQ(state(c.window, c.id).m_bEnabled, c.enabled) << c.what;

  // Using OpenGL enables the polygon modes, and the current one is marked.
  ASSERT_TRUE(m_window->onCommand(32909));
  EXPECT_TRUE(state(m_window, 32906).m_bEnabled);
  EXPECT_EQ(state(m_window, 32907).m_nCheck, 1) << "lines are the first mode";
  EXPECT_EQ(state(m_window, 32909).m_nCheck, 1);
  // Twice returns to the first state, as two transactions of their own.
  int items = m_doc->getUndoMgr()->getNumUndoItems();
  ASSERT_TRUE(m_window->onCommand(32909));
  EXPECT_FALSE(m_view->getViewDisplayMgr()->getUseOpenGL());
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), items + 1);
}

TEST_F(ViewDisplayCommandsTest, TheCamerasSwitchesChangeNoDocument) {
  int items = m_doc->getUndoMgr()->getNumUndoItems();
  int invalidations = m_window->getInvalidations();
  ASSERT_TRUE(m_window->onCommand(33064));
  EXPECT_TRUE(m_window->getCamera()->getPolygonOffsetFill());
  EXPECT_EQ(state(m_window, 33064).m_nCheck, 1);
  ASSERT_TRUE(m_window->onCommand(32924));
  EXPECT_TRUE(m_window->getCamera()->getShowHiddenEdges());
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), items);
  EXPECT_EQ(m_window->getInvalidations(), invalidations + 2);
}
