// The frames of view windows: their titles, activation, the unnamed view that goes with its
// last window, and the window's display-settings and raytrace commands.

#include "CanvasFixture.h"

#include "model/AppInfo.h"
#include "shell/browser/MFCChildFrame.h"
#include "support/JournalTestKit.h"
#include "tarnel/AString.h"
#include "views/LightElement.h"
#include "views/LightMgr.h"
#include "views/ViewTestKit.h"
#include "vospin/ADC.h"
#include "vospin/LightData.h"
#include "vospin/ViewDisplayMgr.h"

#include <map>
#include <string>

namespace {

class ChildFrameTest : public CanvasFixture {
protected:
  void begin() { m_doc->beginUndoTransaction(33041, ElementId(), false); }
  void end() {
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  /// A new window of the view.
  MFCView* openWindow(ElementId view) {
    m_doc->setDBViewIdForNextWindow(view);
    return static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
  }
  VTView* newView(ViewType type, const char* name) {
    begin();
    auto* view = new VTView(m_doc, type);
    if (name) view->setName(AString(name));
    view->setNamed(name != nullptr);
    end();
    return view;
  }
  const ViewDisplayMgr* display() const {
    auto* view = dynamic_cast<DBView*>(m_doc->getElement(m_viewId));
    return view ? view->getViewDisplayMgr() : nullptr;
  }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }
  bool warned(const std::string& text) const {
    for (const std::string& w : warnings())
      if (w.find(text) != std::string::npos) return true;
    return false;
  }

  ElementId m_viewId = m_view->id();
};

// A journal played with "runmaximized" maximises each window it activates; the user's own
// activation, or a journal played without the switch, leaves the frame as it is.
TEST_F(ChildFrameTest, AJournalPlayedMaximizedMaximizesTheWindowsItActivates) {
  MFCView* second = openWindow(m_viewId);
  ASSERT_NE(second->getChildFrame(), nullptr);
  activateChildFrame(m_window);
  activateChildFrame(second);
  EXPECT_FALSE(second->getChildFrame()->IsZoomed()) << "the user's activation";
  for (bool maximized : {false, true}) {
    SCOPED_TRACE(maximized ? "played maximized" : "played");
    ScopedJournalMgr journal;
    journal.mgr().setPlayMaximized(maximized);
    JournalPlaybackResult played = journal.playEvent("1.082", {}, [&] {
      activateChildFrame(m_window);
      activateChildFrame(second);
    });
    EXPECT_TRUE(played.finished) << played.message.astr();
    EXPECT_EQ(second->getChildFrame()->IsZoomed(), maximized);
    EXPECT_EQ(m_window->getChildFrame()->IsZoomed(), maximized);
  }
}

TEST_F(ChildFrameTest, TheWindowTextIsTheDocumentsTitleAndTheViewsNumberedWhenItHasSeveralWindows) {
  begin();
  m_doc->registerElementForUserChange(m_viewId);
  m_view->setName(AString("Kitchen"));
  end();
  m_window->OnUpdateFrameTitle(false);
  AString piece = m_canvas->getCanvasPieceOfTitle();
  EXPECT_NE(piece.astr().find("Kitchen"), std::string::npos) << piece.astr();
  EXPECT_EQ(m_window->getWindowText().astr(), "Untitled - " + piece.astr());

  m_shell.SetPathName(AString("/projects/house/House.zol"));
  MFCView* second = openWindow(m_viewId);
  m_window->OnUpdateFrameTitle(false);
  second->OnUpdateFrameTitle(false);
  EXPECT_EQ(m_window->getWindowText().astr(), "House.zol - " + piece.astr() + ": 1");
  EXPECT_EQ(second->getWindowText().astr(), "House.zol - " + piece.astr() + ": 2");
}

TEST_F(ChildFrameTest, ClosingTheOnlyWindowOfAnUnnamedViewDeletesTheViewUndoably) {
  struct Case {
    const char* what;
    const char* name; // null: the view has no name
    int extraWindows; // further windows of the same view
    bool deleted;
  };
  const Case cases[] = {
      {"an unnamed view in its only window", nullptr, 0, true},
      {"a named view", "Level 1", 0, false},
      {"an unnamed view in one of two windows", nullptr, 1, false},
  };
  for (const Case& c : cases) {
    VTView* view = newView(ViewType(1), c.name);
    const ElementId id = view->id();
    MFCView* window = openWindow(id);
    for (int i = 0; i < c.extraWindows; ++i) openWindow(id);
    const int windows = m_shell.getViewCount();
    closeChildFrame(window);
    EXPECT_EQ(m_shell.getViewCount(), windows - 1) << c.what;
    EXPECT_EQ(m_doc->getElement(id) == nullptr, c.deleted) << c.what;
    EXPECT_FALSE(undo()->isInATransaction()) << c.what;
    if (c.deleted) {
      undo()->undoTransactions(1);
      EXPECT_NE(dynamic_cast<DBView*>(m_doc->getElement(id)), nullptr) << c.what << ": undone";
    }
    // Close what is left of this case's windows (leaving the fixture's).
    while (m_shell.getViewCount() > 1)
      m_shell.removeView(m_shell.getView(m_shell.getViewCount() - 1));
  }
  // The document's last window never takes its view along.
  closeChildFrame(m_window);
  m_window = nullptr;
  m_canvas = nullptr;
  EXPECT_NE(m_doc->getElement(m_viewId), nullptr);
}

TEST_F(ChildFrameTest, ActivatingAFrameMakesItsWindowTheActiveOne) {
  MFCView* second = openWindow(newView(ViewType(1), "Level 2")->id());
  activateChildFrame(second);
  EXPECT_EQ(getActiveMFCView(), second);
  EXPECT_NE(second->getCanvas()->getLastActiveTime(), 0);
  activateChildFrame(nullptr);
  EXPECT_EQ(getActiveCView(), nullptr);
  activateChildFrame(m_window);
  EXPECT_EQ(getActiveMFCView(), m_window);
}

TEST_F(ChildFrameTest, DisplayCommandsChangeTheViewsSettingsUndoably) {
  struct Case {
    int command;
    int32_t polygonMode;
    bool gdi;
    bool openGL;
    int32_t renderType;
    bool lighting = false;
    bool normals = false;
    bool hlr = false;
  };
  const ViewDisplayMgr before = *display();
  // A new view draws with OpenGL.
  EXPECT_TRUE(before.getUseOpenGL());
  const Case cases[] = {
      {32906, PolygonMode::kFill, false, true, 0},                     // Shaded
      {32908, PolygonMode::kPoint, false, true, 0},                    // Points
      {32907, PolygonMode::kLine, false, true, 0},                     // Wireframe
      {32910, PolygonMode::kLine, true, true, 0},                      // Windows GDI on
      {32910, PolygonMode::kLine, false, true, 0},                     // and off again
      {32909, PolygonMode::kLine, false, false, 0},                    // Use OpenGL off
      {32923, PolygonMode::kLine, false, false, 2},                    // Hidden Line
      {33041, PolygonMode::kLine, false, false, 4},                    // Shading with Edges
      {33015, PolygonMode::kLine, false, false, 4, true},              // Lighting
      {33016, PolygonMode::kLine, false, false, 4, true, true},        // Display Normals
      {33033, PolygonMode::kLine, false, false, 4, true, true, true},  // HLR
      {33015, PolygonMode::kLine, false, false, 4, false, true, true}, // Lighting off
      {32909, PolygonMode::kLine, false, true, 4, false, true, true},  // Use OpenGL on again
  };
  int invalidations = m_window->getInvalidations();
  for (const Case& c : cases) {
    const ViewDisplayMgr previous = *display();
    EXPECT_TRUE(m_window->onCommand(c.command)) << c.command;
    EXPECT_FALSE(undo()->isInATransaction());
    EXPECT_EQ(display()->getPolygonMode(), c.polygonMode) << c.command;
    EXPECT_EQ(display()->getUseGDI(), c.gdi) << c.command;
    EXPECT_EQ(display()->getUseOpenGL(), c.openGL) << c.command;
    EXPECT_EQ(display()->getViewDisplayRenderType(), c.renderType) << c.command;
    EXPECT_EQ(display()->getLighting(), c.lighting) << c.command;
    EXPECT_EQ(display()->getShowNormals(), c.normals) << c.command;
    EXPECT_EQ(display()->getHiddenLineRemoval(), c.hlr) << c.command;
    // The command invalidates the window (the document's update after the transaction may
    // as well).
    EXPECT_GT(m_window->getInvalidations(), invalidations);
    EXPECT_TRUE(m_window->getLastInvalidationErased());
    // Each is a transaction of its own, named after its command: undo puts the previous
    // settings back, redo again.
    const std::map<int, std::string> names = {{32906, "Shaded"},
                                              {32908, "Points"},
                                              {32907, "Wireframe"},
                                              {32910, "Windows GDI"},
                                              {32909, "Use OpenGL"},
                                              {32923, "Hidden Line"},
                                              {33041, "Shading with Edges"},
                                              {33015, "Lighting"},
                                              {33016, "Display Normals"},
                                              {33033, "HLR"}};
    EXPECT_EQ(undo()->getUndoTransactionName(0).astr(), names.at(c.command)) << c.command;
    undo()->undoTransactions(1);
    EXPECT_EQ(display()->getPolygonMode(), previous.getPolygonMode()) << c.command << " undone";
    EXPECT_EQ(display()->getUseGDI(), previous.getUseGDI()) << c.command << " undone";
    undo()->redoTransactions(1);
    EXPECT_EQ(display()->getPolygonMode(), c.polygonMode) << c.command << " redone";
    EXPECT_EQ(display()->getUseGDI(), c.gdi) << c.command << " redone";
    invalidations = m_window->getInvalidations();
  }
  (void)before;
  // A command that is not the window's is not handled.
  EXPECT_FALSE(m_window->onCommand(40001));
}

TEST_F(ChildFrameTest, RaytraceInAViewThatIsNot3DIsRefusedWithNothingLeftOpen) {
  // A plan view, and a 3D view without its camera (which the raytrace is set up from).
  for (ViewType type : {ViewType(1), VT_ThreeD}) {
    VTView* view = newView(type, type == VT_ThreeD ? "No camera" : "Level 1");
    MFCView* window = openWindow(view->id());
    int items = undo()->getNumUndoItems();
    EXPECT_TRUE(window->onCommand(33217));
    EXPECT_FALSE(undo()->isInATransaction()) << type;
    EXPECT_EQ(undo()->getNumUndoItems(), items) << type;
    EXPECT_EQ(view->getViewDisplayMgr()->getViewDisplayRenderType(), VDRT_Drawn) << type;
    EXPECT_TRUE(warned("Raytrace needs a 3D view")) << type;
    // The window draws as usual.
    ADC dc;
    window->OnDraw(&dc);
    EXPECT_EQ(window->getRaytraceDisplays(), 0) << type;
  }
}

TEST_F(ChildFrameTest, TheDefaultLightIsAddedAboveTheOriginUndoably) {
  int items = undo()->getNumUndoItems();
  EXPECT_TRUE(m_window->onCommand(33193));
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(undo()->getNumUndoItems(), items + 1);
  EXPECT_GE(m_shell.getUpdateAllViewsCount(), 1);
  LightMgr* lights = getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr);
  ASSERT_NE(lights, nullptr);
  qel::Set<ElementId> on;
  lights->getOnLights(m_doc, on);
  ASSERT_EQ(on.size(), 1u);
  auto* light = dynamic_cast<LightElement*>(m_doc->getElement(*on.begin()));
  ASSERT_NE(light, nullptr);
  double p[3];
  light->getLightData().getPosition(p);
  EXPECT_EQ((Vec3{p[0], p[1], p[2]}), (Vec3{0, 0, 10}));
  undo()->undoTransactions(1);
  on.clear();
  // Undo puts recorded copies in place: the light record is looked up again.
  if (LightMgr* after = getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr)) after->getOnLights(m_doc, on);
  EXPECT_TRUE(on.isEmpty());
}

} // namespace
