/*
 * Keeps the placement of a view window in plain stored fields and converts it to and from the
 * forms its callers use. The saving side copies the coordinates and folds a show command into one
 * of three states; the reading side rebuilds a rectangle or a command from them. The show state
 * steers the reading, as a frame rectangle comes out only while the state is normal.
 */
#include "views/WindowState.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(WindowState, AObject)

ADDTable WindowState::describe() {
  return ADDTable(1)
      .field<&WindowState::m_dbDrawingId>("m_dbDrawingId")
      .field<&WindowState::m_showState>("m_showState")
      .field<&WindowState::m_screenWidth>("m_screenWidth")
      .field<&WindowState::m_screenHeight>("m_screenHeight")
      .field<&WindowState::m_screenLeft>("m_screenLeft")
      .field<&WindowState::m_screenTop>("m_screenTop")
      .field<&WindowState::m_screenRight>("m_screenRight")
      .field<&WindowState::m_screenBottom>("m_screenBottom")
      .field<&WindowState::m_projLeftBottom>("m_projLeftBottom")
      .field<&WindowState::m_projRightTop>("m_projRightTop");
}

void WindowState::setScreenCoords(int width, int height, int left, int top, int right, int bottom) {
  m_screenWidth = width;
  m_screenHeight = height;
  m_screenLeft = left;
  m_screenTop = top;
  m_screenRight = right;
  m_screenBottom = bottom;
}

WindowRect WindowState::getScreenRect() const {
  if (m_showState != SS_Normal) return {};
  // The far edges come from the size, as m_screenRight and m_screenBottom hold distances to the
  // parent's edges: left 10 and width 300 give right 310.
  return {m_screenLeft, m_screenTop, m_screenLeft + m_screenWidth, m_screenTop + m_screenHeight};
}

void WindowState::setProjRect(const double* leftBottom, const double* rightTop) {
  // A null corner keeps its stored value, so either corner can be set alone.
  if (leftBottom) m_projLeftBottom = Vec3{leftBottom[0], leftBottom[1], leftBottom[2]};
  if (rightTop) m_projRightTop = Vec3{rightTop[0], rightTop[1], rightTop[2]};
}

void WindowState::getProjRect(double* leftBottom, double* rightTop) const {
  auto out = [](const GPoint& p, double* to) {
    if (!to) return;
    Vec3 v = p;
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
  };
  out(m_projLeftBottom, leftBottom);
  out(m_projRightTop, rightTop);
}

void WindowState::saveShowState(int showCommand) {
  // Hiding isn't kept apart from minimizing: kHide (0) is stored as SS_Minimized and restored as
  // kMinimize (6).
  switch (showCommand) {
  case ShowCommand::kHide:
  case ShowCommand::kShowMinimized:
  case ShowCommand::kMinimize: m_showState = SS_Minimized; break;
  case ShowCommand::kShowMaximized: m_showState = SS_Maximized; break;
  default: m_showState = SS_Normal; break;
  }
}

void WindowState::restoreShowState(int* showCommand) const {
  if (!showCommand) return;
  switch (m_showState) {
  case SS_Minimized: *showCommand = ShowCommand::kMinimize; break;
  case SS_Normal: *showCommand = ShowCommand::kShowNormal; break;
  case SS_Maximized: *showCommand = ShowCommand::kShowMaximized; break;
  }
}

bool WindowState::isInitialized() const {
  // Position alone does not count: a normal window of size 0 by 0 at left 50 still gives false.
  return m_showState != SS_Normal || m_screenWidth != 0 || m_screenHeight != 0;
}
