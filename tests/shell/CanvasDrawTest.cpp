// The full redraw of a canvas through the window's recording device context: what is drawn
// and how (highlight, pre-highlight, underlay, faint), the crop clip, the OpenGL pass's
// order, culling, and the options that change every canvas.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "canvas/Selection.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "shell/view/OpenGLCamera.h"
#include "tarnel/DrawingImproperMeter.h"
#include "views/GraphicsMgr.h"
#include "views/Viewer.h"
#include "vospin/ADC.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/ViewDisplayMgr.h"

#include <cmath>

namespace {

/// A tool that only shows two selections: its highlight and its pre-highlight.
class ShowTool : public Editor {
public:
  int statusPrompt() override { return 0; }
  // The bool is ignored, so both kinds of request get the same selection. A pointer to the member
  // is returned, so a test can add elements after the tool has started and the next redraw sees
  // them.
  Selection* getSelectionToHilite(bool) override { return &hilite; }
  Selection* getSelectionToPreHilite() override { return &pre; }
  Selection hilite;
  Selection pre;
};

// The Mauvel stand-in's test doubles, reached through the module itself.
void* mauvelSymbol(const char* name) {
  // The result is null both when the module fails to load and when it lacks the symbol. The text
  // in failure is dropped, so a caller must check the pointer before calling through it.
  std::string failure;
  ModuleHandle module = systemModuleLoader().load(executableDirectory() + "/Mauvel.so", failure);
  return module ? systemModuleLoader().symbol(module, name) : nullptr;
}

class CanvasDrawTest : public CanvasFixture {
protected:
  CanvasDrawTest() {
    // Twenty pixels a model unit; the model origin at client point (100, 150).
    showPlan(m_doc, m_view, m_canvas);
    // The device context draws everything, so that its lines show what was drawn.
    setDisplay(false, false);
    m_a = addMovable(m_doc, 0, 0, true);
    m_b = addMovable(m_doc, 2, 1, true);
  }
  // This body runs before the base fixture is destroyed, so an editor begun by startShowTool is
  // aborted while the document and canvas still exist.
  ~CanvasDrawTest() override { getDocEditMgr()->abortEditors(nullptr); }
  ShowTool* startShowTool() {
    auto* tool = new ShowTool;
    startEditor(&m_shell, tool, 32776);
    return tool;
  }
  // Lines keep the order in which they were drawn, so index 0 is an element's first drawing and
  // index 1 the one over it. An invalid id picks out the lines that belong to no element, such as
  // temporary graphics.
  std::vector<DCLine> linesOf(const ADC& dc, ElementId id) const {
    std::vector<DCLine> out;
    for (const DCLine& l : dc.getLines())
      if (l.m_element == id) out.push_back(l);
    return out;
  }
  // The two flags are stored with the view, so they are written inside a transaction. With both
  // false the device context gets every line, which is what tests that count lines rely on.
  void setDisplay(bool openGL, bool gdi) {
    transaction([&] {
      ViewDisplayMgr* display = m_view->getViewDisplayMgrForWrite();
      display->setUseOpenGL(openGL);
      display->setUseGDI(gdi);
    });
  }

  MovableElem* m_a = nullptr;
  MovableElem* m_b = nullptr;
};

TEST_F(CanvasDrawTest, AFullRedrawDrawsEachElementOnceWithItsHighlightAndLeavesTheCanvasClean) {
  ShowTool* tool = startShowTool();
  tool->hilite.addSelected(m_a->id(), m_view->id());
  // A pending request is left on purpose: the check for 0 further down then shows that a full
  // redraw also settles it.
  m_canvas->redrawRequest(1);
  ADC dc;
  m_window->OnDraw(&dc);
  ASSERT_FALSE(dc.getLog().empty());
  EXPECT_EQ(dc.getLog().front(), "bk") << "the background comes first";
  std::vector<DCLine> a = linesOf(dc, m_a->id()), b = linesOf(dc, m_b->id());
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].m_hilite, 1);
  EXPECT_EQ(b[0].m_hilite, 0);
  // The line from (2, 1) to (3, 1) on the page: twenty pixels a unit from (100, -150).
  EXPECT_NEAR(b[0].m_x0, 140, 1e-9);
  // Page y is the negated client y, so the origin lies at -150 and one unit up gives -150 + 1 * 20
  // = -130. The end's x is 100 + 3 * 20 = 160.
  EXPECT_NEAR(b[0].m_y0, -130, 1e-9);
  EXPECT_NEAR(b[0].m_x1, 160, 1e-9);
  EXPECT_TRUE(m_canvas->isCanvasClean());
  EXPECT_EQ(m_canvas->getRedrawRequest(), 0);
  // The highlight as drawn follows: a dynamic redraw now has nothing to re-highlight.
  m_canvas->onDynamicDraw();
  EXPECT_EQ(m_canvas->getLastDynamicDraw().rehilited, 0);
}

TEST_F(CanvasDrawTest, NothingIsDrawnWhileUpdatesAreHeldBackOrDrawingIsImproper) {
  {
    // Each condition has its own block, so this hold is released before the improper-drawing case
    // begins and that case is tested alone.
    UpdatesHeldBack held(m_doc->getGraphicsMgr());
    ADC dc;
    m_window->OnDraw(&dc);
    EXPECT_TRUE(dc.getLog().empty());
  }
  {
    DrawingImproperMeter improper;
    ADC dc;
    m_canvas->onDraw(2, &dc);
    EXPECT_TRUE(dc.getLog().empty());
    // A draw that was refused must not mark the canvas clean, since its contents were not brought
    // up to date.
    EXPECT_FALSE(m_canvas->isCanvasClean());
  }
}

TEST_F(CanvasDrawTest, ThePreHighlightIsDrawnLastInRubberBandAndABoxFlagDrawsTheBox) {
  ShowTool* tool = startShowTool();
  tool->pre.addSelected(m_a->id(), m_view->id());
  tool->pre.addSelected(m_b->id(), m_view->id());
  // The flag sits on the element's graphics, not on the selection, so two elements in one
  // pre-highlight can be shown in different ways.
  m_doc->getGRep(m_b->id())->setBoxPrehilite(true);
  ADC dc;
  m_window->OnDraw(&dc);
  std::vector<DCLine> a = linesOf(dc, m_a->id());
  ASSERT_EQ(a.size(), 2u) << "drawn, then pre-highlighted";
  // The recorded highlight is 0 for a normal line, 1 for a highlighted one and 2 for a
  // pre-highlighted one.
  EXPECT_EQ(a[1].m_hilite, 2);
  EXPECT_TRUE(a[1].m_rubberBand);
  // The box is traced with the pen and so is found in the pen path. The single line here is b's
  // ordinary drawing.
  EXPECT_EQ(linesOf(dc, m_b->id()).size(), 1u) << "b's pre-highlight is its box";
  // b's box, (2, 1) to (3, 1), on the page: a closed rectangle of four lines.
  std::vector<std::pair<int, int>> box = {
      {140, -130}, {160, -130}, {160, -130}, {140, -130}, {140, -130}};
  // The line is horizontal, so its box has no height: the corners fall together in pairs at x 140
  // and x 160, and the fifth point closes the path.
  EXPECT_EQ(dc.getPenPath(), box);
  EXPECT_FALSE(dc.getRubberBand()) << "the rubber band is set back";
}

TEST_F(CanvasDrawTest, TheModelPassIsClippedToTheCropOrThePrintedPage) {
  Viewer* camera = m_view->getViewer();
  ASSERT_NE(camera, nullptr);
  struct Case {
    bool printing;
    bool rightPlane;
    double x0, y0, x1, y1; // the clip; x1 < 0 means "the plane's page x"
  };
  // On the screen the clip ends at 400, -300; when printing it follows the resolution set below,
  // 1000 by 800, with y negated. An active right plane moves only the right edge.
  const Case cases[] = {
      {false, false, 0, 0, 400, -300},
      {true, false, 0, 0, 1000, -800},
      {false, true, 0, 0, -1, -300},
  };
  for (const Case& c : cases) {
    // The plane is set in every case, also to false, so that no case depends on the one before it.
    transaction([&] { camera->setClipActive(0, 0, c.rightPlane); });
    ADC dc;
    dc.setPrinting(c.printing);
    dc.setResolution(1000, 800);
    m_window->OnDraw(&dc);
    double x0, y0, x1, y1;
    // The limits can still be read after the draw although the clip is no longer in force, which
    // hasClip reports separately.
    dc.getClip(&x0, &y0, &x1, &y1);
    double expectX1 = c.x1;
    if (c.x1 < 0) {
      Vec3 point, normal;
      // The expected edge is computed from the camera's own plane: its point is taken to the page
      // and only x is used.
      camera->getClipPlane(0, 0, &point, &normal);
      double model[3] = {point.x, point.y, point.z}, page[3];
      m_canvas->modelToPage(model, page);
      expectX1 = page[0];
    }
    EXPECT_NEAR(x0, c.x0, 1e-9) << c.printing << c.rightPlane;
    EXPECT_NEAR(y0, c.y0, 1e-9) << c.printing << c.rightPlane;
    EXPECT_NEAR(x1, expectX1, 1e-9) << c.printing << c.rightPlane;
    EXPECT_NEAR(y1, c.y1, 1e-9) << c.printing << c.rightPlane;
    ASSERT_FALSE(dc.getLines().empty());
    EXPECT_TRUE(dc.getLines().front().m_clipped) << "model graphics are drawn inside the clip";
    EXPECT_FALSE(dc.hasClip()) << "the clip goes after the model pass";
  }
}

TEST_F(CanvasDrawTest, OnlyOnTheScreenAreGraphicsOutsideTheWindowCulled) {
  // At twenty pixels a unit this element starts at page point (10100, 9850), far outside both the
  // window and a page of 1000 by 800, yet the printed pass must still draw it.
  MovableElem* far = addMovable(m_doc, 500, 500, true);
  for (bool printing : {false, true}) {
    ADC dc;
    dc.setPrinting(printing);
    m_window->OnDraw(&dc);
    EXPECT_EQ(linesOf(dc, far->id()).size(), printing ? 1u : 0u) << printing;
    EXPECT_EQ(linesOf(dc, m_a->id()).size(), 1u) << printing;
  }
}

TEST_F(CanvasDrawTest, TheOpenGLPassRunsFirstInItsOrderAndTheContextDrawsWhatItDidNot) {
  // Cameras record their calls only while such a log exists, so it has to be in scope before the
  // first draw.
  OpenGLCamera::CallLog log;
  struct Case {
    bool openGL, gdi;
    bool useOpenGL, useGDI;
    size_t contextLines; // of a model element
  };
  // The context draws a model element in each case except OpenGL alone. With both flags set,
  // OpenGL runs and the context still draws its one line.
  const Case cases[] = {
      {false, false, false, false, 1},
      {true, false, true, false, 0},
      {true, true, true, true, 1},
      {false, true, false, true, 1},
  };
  for (const Case& c : cases) {
    setDisplay(c.openGL, c.gdi);
    EXPECT_EQ(m_canvas->getUseOpenGL(), c.useOpenGL);
    EXPECT_EQ(m_canvas->getUseGDI(), c.useGDI);
    auto* camera = static_cast<OpenGLCamera*>(m_canvas->getOpenGLCamera());
    // Changing the display or an earlier case may have left calls behind; the exact comparison
    // below needs those of this one draw.
    camera->clearCalls();
    ADC dc;
    m_window->OnDraw(&dc);
    EXPECT_EQ(linesOf(dc, m_a->id()).size(), c.contextLines) << c.openGL << c.gdi;
    if (!c.openGL) {
      EXPECT_TRUE(camera->getCalls().empty());
      continue;
    }
    std::vector<std::string> order = {
        "preDrawCanvas", c.gdi ? "settings 6913 gdi gl" : "settings 6913 gl",
        "preDrawViewport 0 active 0 0", "postDrawViewport", "postDrawCanvas 0 0"};
    EXPECT_EQ(camera->getCalls(), order);
  }
  // A printed picture is drawn in the camera's tiles.
  setDisplay(true, false);
  auto* camera = static_cast<OpenGLCamera*>(m_canvas->getOpenGLCamera());
  // Two tiles across and one down: the canvas pass is expected to finish twice, as tile 0 0 and
  // then tile 1 0.
  camera->setTiles(2, 1);
  camera->clearCalls();
  ADC printer;
  printer.setPrinting(true);
  m_window->OnDraw(&printer);
  std::vector<std::string> canvases;
  for (const std::string& call : camera->getCalls())
    if (call.rfind("postDrawCanvas", 0) == 0) canvases.push_back(call);
  EXPECT_EQ(canvases, (std::vector<std::string>{"postDrawCanvas 0 0", "postDrawCanvas 1 0"}));
}

TEST_F(CanvasDrawTest, WithoutACallLogTheCamerasOfTheProgramKeepNoCalls) {
  setDisplay(true, false);
  auto* camera = static_cast<OpenGLCamera*>(m_canvas->getOpenGLCamera());
  camera->clearCalls();
  ADC dc;
  for (int i = 0; i < 3; ++i) m_window->OnDraw(&dc);
  EXPECT_TRUE(camera->getCalls().empty());
  {
    OpenGLCamera::CallLog log;
    m_window->OnDraw(&dc);
    // One draw with OpenGL alone makes five calls: before and after the canvas, before and after
    // the viewport, and the settings between.
    EXPECT_EQ(camera->getCalls().size(), 5u);
  }
  m_window->OnDraw(&dc);
  // Ending the log stops the recording but keeps what was recorded, so the count stays at five
  // after another draw.
  EXPECT_EQ(camera->getCalls().size(), 5u) << "the log ended with its scope";
}

TEST_F(CanvasDrawTest, UnderlayElementsAreLightenedOnALightBackgroundOnly) {
  m_view->underlays.insert(m_a->id());
  struct Case {
    uint32_t background;
    bool underlay;
  };
  // Of these backgrounds only white counts as light. Mid grey already does not, and neither does
  // black with its top byte set.
  for (const Case& c : {Case{0x00FFFFFF, true}, Case{0x00808080, false}, Case{0xFF000000, false}}) {
    m_canvas->setBkColor(c.background);
    ADC dc;
    m_window->OnDraw(&dc);
    std::vector<DCLine> a = linesOf(dc, m_a->id()), b = linesOf(dc, m_b->id());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].m_underlay, c.underlay) << std::hex << c.background;
    EXPECT_FALSE(b[0].m_underlay) << "the next element is drawn normally again";
    EXPECT_FALSE(dc.getUnderlayDraw());
  }
}

TEST_F(CanvasDrawTest, WhileASketchIsEditedTheBuildingModuleMayDrawElementsFaint) {
  // The loader returns untyped addresses, so these signatures must match the module's functions
  // exactly; the compiler cannot check them.
  auto setSketch = reinterpret_cast<void (*)(bool)>(mauvelSymbol("zolmoSetSketchModeDouble"));
  auto setFaint = reinterpret_cast<void (*)(bool (*)(ADocument*, ElementId))>(
      mauvelSymbol("zolmoSetFaintWhileEditingSketchDouble"));
  ASSERT_TRUE(setSketch && setFaint);
  // The module takes a plain function pointer, so the lambda cannot capture the id and reads it
  // from a static instead. It is assigned anew on each run.
  static ElementId s_faint;
  s_faint = m_a->id();
  setFaint([](ADocument*, ElementId id) { return id == s_faint; });
  for (bool sketch : {false, true}) {
    setSketch(sketch);
    ADC dc;
    m_window->OnDraw(&dc);
    // Being named by the callback is not enough: a is faint, with value 2, only while sketch mode
    // is on, and b is normal in both passes.
    EXPECT_EQ(linesOf(dc, m_a->id())[0].m_elementFaint, sketch ? 2 : 0);
    EXPECT_EQ(linesOf(dc, m_b->id())[0].m_elementFaint, 0);
  }
  // These settings live in the loaded module and outlast the fixture, so they are put back for the
  // tests that follow.
  setSketch(false);
  setFaint(nullptr);
}

TEST_F(CanvasDrawTest, TheOptionsDialogTogglesTheColoursOfEveryCanvas) {
  uint32_t background = m_canvas->getBkColor();
  bool mono = m_canvas->getBlackOnWhite();
  int clears = m_canvas->getPenCacheClears();
  int invalidations = m_window->getInvalidations();
  Canvas::optionsChanged(false, false);
  EXPECT_EQ(m_window->getInvalidations(), invalidations) << "nothing changed";
  Canvas::optionsChanged(true, true);
  EXPECT_EQ(m_canvas->getBkColor(), ~background);
  EXPECT_EQ(m_canvas->getBlackOnWhite(), !mono);
  // Both options change in one call, yet the pens are cleared and the window is invalidated just
  // once.
  EXPECT_EQ(m_canvas->getPenCacheClears(), clears + 1);
  EXPECT_EQ(m_window->getInvalidations(), invalidations + 1);
  // The second argument alone inverts the background, which is back at its first value after two
  // inversions. The first argument governs black on white, so that stays flipped.
  Canvas::optionsChanged(false, true);
  EXPECT_EQ(m_canvas->getBkColor(), background);
  EXPECT_EQ(m_canvas->getBlackOnWhite(), !mono);
}

TEST_F(CanvasDrawTest, ADynamicRedrawErasesTheOldHighlightDrawsTheNewAndTheAuxiliaryListOnce) {
  ShowTool* tool = startShowTool();
  // This full redraw records both elements as drawn without highlight. The dynamic redraw compares
  // against that state to know what to erase.
  ADC full;
  m_window->OnDraw(&full);
  tool->hilite.addSelected(m_a->id(), m_view->id());
  tool->hilite.addSelected(m_b->id(), m_view->id());
  m_canvas->addToAuxDrawList(m_b->id());
  // A temporary graphic to erase.
  auto* temp = new GRep;
  temp->setObjectType(GElement::kModelObjectType);
  temp->addNode(Owner<GNode>(new GLine({5, 5, 0}, {6, 5, 0})));
  m_canvas->relinquishToUndrawList(Owner<GRep>(temp));
  m_canvas->redrawRequest(1);
  m_canvas->processRedrawRequest();
  const ADC* dc = m_window->getLastClientDC();
  ASSERT_NE(dc, nullptr);
  std::vector<DCLine> erased = linesOf(*dc, ElementId());
  ASSERT_EQ(erased.size(), 1u);
  // Draw mode 1 erases and 0 draws. The temporary graphic has no element, so its line is found
  // under the invalid id.
  EXPECT_EQ(erased[0].m_drawMode, 1);
  EXPECT_TRUE(erased[0].m_rubberBand);
  std::vector<DCLine> a = linesOf(*dc, m_a->id()), b = linesOf(*dc, m_b->id());
  ASSERT_EQ(a.size(), 2u) << "the old look undrawn, the highlight drawn";
  // The old look must be erased before the new one is drawn, or the erasing would damage the fresh
  // highlight.
  EXPECT_EQ(a[0].m_drawMode, 1);
  EXPECT_EQ(a[0].m_hilite, 0);
  EXPECT_EQ(a[1].m_drawMode, 0);
  EXPECT_EQ(a[1].m_hilite, 1);
  ASSERT_EQ(b.size(), 1u) << "on the auxiliary list: drawn once, highlighted";
  EXPECT_EQ(b[0].m_hilite, 1);
  EXPECT_EQ(m_canvas->getUndrawListSize(), 0);
  // Nothing changed since: the next dynamic redraw draws nothing.
  m_canvas->redrawRequest(1);
  m_canvas->processRedrawRequest();
  // The same context pointer is read again, so an empty list shows that the second redraw added no
  // lines and the earlier ones are gone.
  EXPECT_TRUE(dc->getLines().empty());
}

TEST_F(CanvasDrawTest, AFullRedrawStaysCurrentUntilTheViewsContentsOrTheHighlightChange) {
  ShowTool* tool = startShowTool();
  ADC dc;
  m_window->OnDraw(&dc);
  EXPECT_FALSE(m_canvas->changedSinceLastFullRedraw());
  tool->hilite.addSelected(m_a->id(), m_view->id());
  // The selection is changed directly and nobody tells the canvas, so the answer must come from
  // comparing the tool's current highlight with the one last drawn.
  EXPECT_TRUE(m_canvas->changedSinceLastFullRedraw()) << "a visible element's highlight changed";
  m_window->OnDraw(&dc);
  EXPECT_FALSE(m_canvas->changedSinceLastFullRedraw());
  transaction([&] {
    m_a->m_x = 4;
    m_a->refreshGraphics();
  });
  EXPECT_TRUE(m_canvas->changedSinceLastFullRedraw()) << "the view's graphics changed";
  EXPECT_FALSE(m_canvas->isCanvasClean());
}

TEST_F(CanvasDrawTest, TheOldGraphicsAViewHandsOverAreErasedOnce) {
  Arr<DisplayInfo> infos;
  auto* old = new GRep;
  infos.append(DisplayInfo(Owner<GRep>(old), m_a->id()));
  infos.append(DisplayInfo(Owner<GRep>(), m_b->id()));
  m_canvas->relinquishToUndrawList(infos);
  // Two entries are handed over but only the first holds graphics, so the list grows by one.
  EXPECT_EQ(m_canvas->getUndrawListSize(), 1) << "an entry without graphics has nothing to erase";
  EXPECT_EQ(infos[0].getGRep(), nullptr) << "the canvas owns what it took";
  m_canvas->redrawRequest(1);
  m_canvas->processRedrawRequest();
  EXPECT_EQ(m_canvas->getUndrawListSize(), 0);
}

} // namespace
