// The view window's zoom and pan commands, its scroll bars and the wheel's zoom: what each
// does to the visible rectangle and to the view history.

#include "CanvasFixture.h"

#include <cmath>

namespace {

class ViewZoomTest : public CanvasFixture {
protected:
  ViewZoomTest() { m_canvas->setProjToPageScale(1.0); }
  void rect(double* lb, double* rt) const { m_window->getProjRect(lb, rt); }
  double width() const {
    double lb[3], rt[3];
    rect(lb, rt);
    return rt[0] - lb[0];
  }
  void centre(double* c) const {
    double lb[3], rt[3];
    rect(lb, rt);
    c[0] = (lb[0] + rt[0]) / 2;
    c[1] = (lb[1] + rt[1]) / 2;
  }
  bool enabled(int id) {
    CCmdUI ui(static_cast<unsigned>(id));
    return m_window->OnCmdMsg(static_cast<unsigned>(id), CN_UPDATE_COMMAND_UI, &ui) &&
           ui.m_bEnabled;
  }
};

} // namespace

TEST_F(ViewZoomTest, ARectangleIsFittedIntoTheGivenOrTheVisibleRectangleAndCentred) {
  // The client area is 400 x 300 pixels: at scale 1 the visible rectangle is 400 x 300.
  struct Case {
    const char* what;
    double a[3], b[3];
    bool givenCurrent;
    double scale;
  } cases[] = {
      {"wide", {0, 0, 0}, {40, 10, 0}, false, 10.0},
      {"tall", {0, 0, 0}, {10, 30, 0}, false, 10.0},
      {"a point zooms by 1 and only centres", {7, 8, 0}, {7, 8, 0}, false, 1.0},
      {"against a given rectangle of 100 x 100", {0, 0, 0}, {50, 10, 0}, true, 2.0},
  };
  const double currentMin[3] = {0, 0, 0}, currentMax[3] = {100, 100, 0};
  for (const Case& c : cases) {
    m_canvas->setProjToPageScale(1.0);
    m_window->setClientSize(400, 300);
    m_window->OnScroll(0xFF00 | 1, 0); // the thumbs off the middle
    EXPECT_TRUE(m_window->zoomAndCenterRect(c.a, c.b, c.givenCurrent ? currentMin : nullptr,
                                            c.givenCurrent ? currentMax : nullptr));
    EXPECT_NEAR(m_canvas->projToPageScale(), c.scale, 1e-9) << c.what;
    double m[2];
    centre(m);
    if (!c.givenCurrent) {
      EXPECT_NEAR(m[0], (c.a[0] + c.b[0]) / 2, 1e-9) << c.what;
      EXPECT_NEAR(m[1], (c.a[1] + c.b[1]) / 2, 1e-9) << c.what;
    }
    EXPECT_EQ(m_window->getScrollPosX(), 200) << c.what << ": the thumbs go back to the middle";
    EXPECT_EQ(m_window->getScrollPosY(), 150) << c.what;
  }
}

TEST_F(ViewZoomTest, ScrollCodesMoveTheThumbsAndPanByTheSamePixels) {
  // Horizontal range -400 .. 800: a line is 48 pixels, a page 400.
  struct Case {
    unsigned code;
    int thumb;
    int position;
  } cases[] = {{0, 0, 200 - 48},  {1, 0, 200 + 48}, {2, 0, 200 - 400},
               {3, 0, 200 + 400}, {4, 0, 200},      {5, 321, 321},
               {6, 0, -400},      {7, 0, 800},      {255, 0, 200}};
  for (const Case& c : cases) {
    m_window->resetScrollBars();
    double before[2];
    centre(before);
    int history = m_canvas->getPrevViewCount();
    EXPECT_TRUE(m_window->OnScroll(0xFF00 | c.code, c.thumb));
    EXPECT_EQ(m_window->getScrollPosX(), c.position) << c.code;
    EXPECT_EQ(m_window->getScrollPosY(), 150) << c.code << ": the other bar stays";
    double after[2];
    centre(after);
    // At scale 1 a pixel is one projection unit; the view follows the thumb.
    EXPECT_NEAR(after[0] - before[0], c.position - 200, 1e-9) << c.code;
    EXPECT_NEAR(after[1], before[1], 1e-9) << c.code;
    if (c.code == 0) {
      EXPECT_EQ(m_canvas->getPrevViewCount(), history + 1) << "the old view is kept first";
    }
  }
  // The vertical bar: a line down pans by a line (300 .. 900 range / 25 = 36).
  m_window->resetScrollBars();
  double before[2], after[2];
  centre(before);
  m_window->onVScroll(1, 0);
  EXPECT_EQ(m_window->getScrollPosY(), 150 + 36);
  centre(after);
  EXPECT_NEAR(std::fabs(after[1] - before[1]), 36, 1e-9);
  // Hidden bars have no position: the thumb counts as 0.
  m_window->enableScrollBars(false);
  m_window->OnScroll(0xFF00 | 1, 0);
  EXPECT_EQ(m_window->getScrollPosX(), 0);
}

TEST_F(ViewZoomTest, TheWheelZoomsByAPowerOfItsNotchAboutThePointer) {
  struct Case {
    int delta;
    double start;
    double factor;
  } cases[] = {{120, 1.0, 1.15},
               {-120, 1.0, 1 / 1.15},
               {240, 1.0, std::pow(1.15, 0.5)},
               {60, 1.0, 1.15 * 1.15},
               {1, 1.0, std::pow(1.15, 120.0)},
               {1, 1e6, 1.0}}; // past the canvas's largest scale: refused
  for (const Case& c : cases) {
    m_canvas->setProjToPageScale(c.start);
    double before[3], after[3];
    m_canvas->getModelPoint(300, 100, before);
    ScopedWarnCapture quiet;
    m_window->onMouseWheel(0, c.delta, 300, 100);
    EXPECT_NEAR(m_canvas->projToPageScale() / c.start, c.factor, 1e-9 * c.factor) << c.delta;
    if (c.factor != 1.0) {
      m_canvas->getModelPoint(300, 100, after);
      EXPECT_NEAR(after[0], before[0], 1e-6) << c.delta << ": the point under the pointer stays";
      EXPECT_NEAR(after[1], before[1], 1e-6) << c.delta;
    }
  }
}

TEST_F(ViewZoomTest, TheZoomCommandsAndTheirHistory) {
  // Zoom In (2x) centres the last mouse point first; Zoom Out (2x) keeps the centre.
  Canvas::setLastEditorPoint(300, 150);
  double p[3];
  m_canvas->getModelPoint(300, 150, p);
  EXPECT_TRUE(m_window->onCommand(32912));
  double q[3];
  m_canvas->getModelPoint(200, 150, q);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(q[i], p[i], 1e-6) << "the point is in the middle";
  double m[2];
  centre(m);
  EXPECT_NEAR(m_canvas->projToPageScale(), 2.0, 1e-12);
  EXPECT_TRUE(m_window->onCommand(32781));
  double n[2];
  centre(n);
  EXPECT_NEAR(n[0], m[0], 1e-9);
  EXPECT_NEAR(n[1], m[1], 1e-9);
  EXPECT_NEAR(m_canvas->projToPageScale(), 1.0, 1e-12);

  // Previous and next follow the history and are disabled without one.
  EXPECT_TRUE(enabled(32932));
  EXPECT_FALSE(enabled(33071));
  EXPECT_TRUE(m_window->onCommand(32932));
  EXPECT_NEAR(m_canvas->projToPageScale(), 2.0, 1e-12);
  EXPECT_TRUE(enabled(33071));
  EXPECT_TRUE(m_window->onCommand(33071));
  EXPECT_NEAR(m_canvas->projToPageScale(), 1.0, 1e-12);
  while (m_canvas->isPrevViewValid()) m_canvas->gotoPrevView();
  EXPECT_FALSE(enabled(32932));
  double scale = m_canvas->projToPageScale();
  EXPECT_TRUE(m_window->onCommand(33071)); // a replayed Next with nothing there
  while (m_canvas->isNextViewValid()) m_canvas->gotoNextView();
  EXPECT_TRUE(m_window->onCommand(33071));
  EXPECT_FALSE(m_canvas->isNextViewValid());
  (void)scale;

  // Sheet size: the model at the printed sheet's true size.
  EXPECT_TRUE(m_window->onCommand(32783));
  EXPECT_NEAR(m_canvas->projToPageScale(), m_canvas->getTrueSizeZoom(),
              1e-9 * m_canvas->getTrueSizeZoom());

  // Zoom to fit of a minimised window changes nothing.
  m_window->setClientSize(0, 0);
  scale = m_canvas->projToPageScale();
  m_window->zoomFit();
  EXPECT_EQ(m_canvas->projToPageScale(), scale);
  m_window->setClientSize(400, 300);

  // The rotation techniques are marked as chosen.
  struct Technique {
    int id;
    ViewRotationTechnique t;
  } techniques[] = {{33024, VRT_Trackball}, {33023, VRT_Turntable}};
  for (const Technique& t : techniques) {
    EXPECT_TRUE(m_window->onCommand(t.id));
    EXPECT_EQ(m_canvas->getViewRotationTechnique(), t.t);
    CCmdUI ui(static_cast<unsigned>(t.id));
    m_window->OnCmdMsg(static_cast<unsigned>(t.id), CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_EQ(ui.m_nCheck, 1);
  }
}
