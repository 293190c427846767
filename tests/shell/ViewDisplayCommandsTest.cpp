// Which display and rendering commands of the view window are enabled and marked, and what
// the camera's own switches and the viewport commands do.

#include "CanvasFixture.h"

#include "model/Register.h"
#include "shell/application/ShellExtensions.h"
#include "shell/view/OpenGLCamera.h"
#include "support/NamedModules.h"
#include "views/ViewTestKit.h"
#include "vospin/CameraBase.h"
#include "vospin/ViewDisplayMgr.h"

namespace {

class ViewDisplayCommandsTest : public CanvasFixture {
protected:
  // The new view is regenerated inside the transaction that creates it and committed before a
  // window opens on it. Each call therefore adds to the undo history, so tests that compare undo
  // counts take their starting number afterwards.
  MFCView* windowOf(ViewType type) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new VTView(m_doc, type);
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return openWindow(view->id(), 200, 100);
  }
  // This asks the window's update handler, as a menu does before it opens. A command that no
  // handler takes is reported as disabled explicitly, so a missing handler cannot pass for an
  // enabled command.
  static CCmdUI state(MFCView* window, int id) {
    CCmdUI ui(static_cast<unsigned>(id));
    if (!window->OnCmdMsg(static_cast<unsigned>(id), CN_UPDATE_COMMAND_UI, &ui))
      ui.m_bEnabled = false;
    return ui;
  }
};

} // namespace

TEST_F(ViewDisplayCommandsTest, EnablingFollowsTheBackEndTheViewTypeAndTheRaytrace) {
  MFCView* drafting = windowOf(ViewType(6));
  MFCView* plan = windowOf(ViewType(1));
  MFCView* noViewer = windowOf(VT_ThreeD);
  // Clearing the viewer changes the document, so it needs a transaction. The result is a 3D view
  // without a camera, which separates the commands that need a viewer from those that look only at
  // the view's type.
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  noViewer->getCanvas()->getDBView()->setViewerId(ElementId());
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  ASSERT_EQ(noViewer->getCanvas()->getDBView()->getViewer(), nullptr);
  // The window's view is drawn by the device context.
  setViewDisplay(m_view, false, false);
  setActiveCView(m_window);
  // Each row names the rule it checks, and that text is printed when the row fails. The same
  // command appears with different windows where the rule depends on the view: 32923 is enabled in
  // the 3D window and disabled in the drafting one.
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
      {"render wireframe without a viewer", noViewer, 32921, false},
      {"render shading without a viewer", noViewer, 32922, true},
      {"render shading not in a drafting view", drafting, 32922, false},
      {"raytrace not in a plan view", plan, 33217, false},
      {"recalculate raytrace only after a raytrace", m_window, 33331, false},
      {"show hidden edges never", m_window, 32924, false},
      {"polygon offset fill always", m_window, 33064, true},
      {"deactivate view without an active viewport", m_window, 33185, false},
      {"lighting needs OpenGL", m_window, 33015, false},
      {"normals need OpenGL", m_window, 33016, false},
      {"hidden-line removal needs OpenGL", m_window, 33033, false},
      {"projection settings not in a plan view", plan, 32941, false},
      {"projection settings not in a drafting view", drafting, 32941, false},
      {"visibility always", plan, 33175, true},
      {"add view only on a sheet", m_window, 33132, false},
      {"add view on a project's sheet", drafting, 33132, true},
      {"family types only in a family", m_window, 33203, false},
      {"family delete in a project", m_window, 33225, true},
      {"link always", plan, 33279, true},
      {"time, date and place needs the rendering library", m_window, 33216, false},
  };
  for (const Case& c : cases) EXPECT_EQ(state(c.window, c.id).m_bEnabled, c.enabled) << c.what;

  // Using OpenGL enables the polygon modes, and the current one is marked.
  ASSERT_TRUE(m_window->onCommand(32909));
  EXPECT_TRUE(state(m_window, 32906).m_bEnabled);
  EXPECT_EQ(state(m_window, 32907).m_nCheck, 1) << "lines are the first mode";
  EXPECT_EQ(state(m_window, 32909).m_nCheck, 1);
  for (int id : {33015, 33016, 33033}) {
    EXPECT_TRUE(state(m_window, id).m_bEnabled) << id;
    EXPECT_EQ(state(m_window, id).m_nCheck, 0) << id << ": off at first";
  }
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
  // The update handler reports this command as disabled, but onCommand goes straight to the
  // command's handler without asking, so the switch still turns.
  ASSERT_TRUE(m_window->onCommand(32924));
  EXPECT_TRUE(m_window->getCamera()->getShowHiddenEdges());
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), items);
  // Each of the two switches asks for one redraw, although neither leaves anything to undo.
  EXPECT_EQ(m_window->getInvalidations(), invalidations + 2);
}

namespace {

/// Answers every dialog as cancelled and notes what it was given.
class ShownDialogs : public ShellExtensions {
public:
  // The object installs itself for the whole program and removes itself when it goes out of scope,
  // so it must stay alive while commands may open dialogs.
  ShownDialogs() { ShellExtensions::install(this); }
  ~ShownDialogs() override { ShellExtensions::install(nullptr); }
  int runDialog(ShellDialog dialog, ShellDialogData& data) override {
    // The data is stored as a copy, because the caller's object need not outlive the call.
    // Returning IDCANCEL makes the command end without applying anything.
    shown.push_back({dialog, data});
    return IDCANCEL;
  }
  std::vector<std::pair<ShellDialog, ShellDialogData>> shown;
};

int g_familyDialogs = 0;
// The module table hands out plain function pointers, which can carry no state, so the calls are
// counted in a global that the test sets to 0 first.
void countFamilyDialog(ADocument*) { ++g_familyDialogs; }

} // namespace

TEST_F(ViewDisplayCommandsTest, TheWindowsDialogCommandsOpenTheirDialogsOnItsViewAndDocument) {
  MFCView* sheet = windowOf(ViewType(6));
  ShownDialogs dialogs;
  // Visibility of the window's own view.
  ASSERT_TRUE(m_window->onCommand(33175));
  // The size is asserted before each indexing, so a dialog that did not open ends the test here
  // instead of reading past the end. The count grows with each command: 1, then 3 after two more,
  // then 4.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].first, ShellDialog::CategoryVisibility);
  EXPECT_EQ(dialogs.shown[0].second.document, &m_shell);
  EXPECT_EQ(dialogs.shown[0].second.element, m_view->id().asInt());
  // The linked files of the window's drawing, and a view to add to the sheet's window.
  ASSERT_TRUE(sheet->onCommand(33279));
  ASSERT_TRUE(sheet->onCommand(33132));
  ASSERT_EQ(dialogs.shown.size(), 3u);
  EXPECT_EQ(dialogs.shown[1].first, ShellDialog::LinkedFiles);
  EXPECT_EQ(dialogs.shown[1].second.element, sheet->getCanvas()->getDBDrawingId().asInt());
  EXPECT_EQ(dialogs.shown[2].first, ShellDialog::AddView);
  EXPECT_EQ(dialogs.shown[2].second.canvas, sheet->getCanvas());
  // The document's times, dates and places.
  ASSERT_TRUE(m_window->onCommand(33216));
  ASSERT_EQ(dialogs.shown.size(), 4u);
  EXPECT_EQ(dialogs.shown[3].first, ShellDialog::TimeDatePlace);
  EXPECT_EQ(dialogs.shown[3].second.document, &m_shell);
  // The OpenGL version is known once a context was current; its text ends with the build.
  if (getStoredOpenGLVersionInfo()) {
    ASSERT_TRUE(m_window->onCommand(33180));
    ASSERT_EQ(dialogs.shown.size(), 5u);
    EXPECT_EQ(dialogs.shown[4].first, ShellDialog::VersionInfo);
    const std::wstring text = dialogs.shown[4].second.text.wstr();
    // A find result of 0 means that the text begins with the OpenGL information; the program's
    // version follows after an empty line.
    EXPECT_EQ(text.find(getOpenGLVersionInfo().wstr()), 0u);
    EXPECT_NE(text.find(L"\r\n\r\n" + qelVersionString().wstr()), std::wstring::npos);
  }
}

TEST_F(ViewDisplayCommandsTest, FamilyDialogsAreTheModulesAndRefusedWithoutIt) {
  NamedModules modules;
  g_familyDialogs = 0;
  modules.offer("doFamilyDeleteDialog", &countFamilyDialog);
  ASSERT_TRUE(m_window->onCommand(33225));
  EXPECT_EQ(g_familyDialogs, 1);
  // A null pointer has no function type to deduce, so the type is spelled out. The name is still
  // offered but leads to no function: the command counts as handled, the counter stays at 1, and a
  // warning names what is missing.
  modules.offer<void (*)(ADocument*)>("doFamilyDeleteDialog", nullptr);
  ASSERT_TRUE(m_window->onCommand(33225));
  EXPECT_EQ(g_familyDialogs, 1);
  bool warned = false;
  for (const std::string& w : warnings())
    warned = warned || w.find("doFamilyDeleteDialog is missing") != std::string::npos;
  EXPECT_TRUE(warned);
}
