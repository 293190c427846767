// The view window's wheel zooms its canvas about the point under the cursor, one step of
// the view history for each turn.

#include "CanvasFixture.h"

#include <cmath>

namespace {

using ViewWheelTest = CanvasFixture;

TEST_F(ViewWheelTest, TheWheelScalesAboutThePointUnderTheCursor) {
  // The wheel: 120 zooms in by 1.15 and the point under the cursor stays under it.
  m_canvas->setProjToPageScale(1.0);
  double before[3], after[3];
  m_canvas->getModelPoint(100, 50, before);
  m_window->onMouseWheel(0, 120, 100, 50);
  EXPECT_NEAR(m_canvas->projToPageScale(), 1.15, 1e-9);
  m_canvas->getModelPoint(100, 50, after);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(after[i], before[i], 1e-9);
  m_window->onMouseWheel(0, 240, 100, 50);
  EXPECT_NEAR(m_canvas->projToPageScale(), 1.15 * std::sqrt(1.15), 1e-9);
  m_window->onMouseWheel(0x8, 120, 100, 50);
  m_window->onMouseWheel(0, 0, 100, 50);
  EXPECT_NEAR(m_canvas->projToPageScale(), 1.15 * std::sqrt(1.15), 1e-9);
  EXPECT_EQ(m_canvas->getPrevViewCount(), 2);
}

} // namespace
