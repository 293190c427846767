/// \file WindowState.h
/// The placement of one view window (frame size and position, minimized or maximized, the
/// visible part of the view), stored with the document and applied to the reopened window.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "tarnel/StoredDomain.h"
#include "vospin/GPoint.h"

#include <cstdint>

/// How the window was shown.
enum ShowState : int32_t { SS_Minimized = 0, SS_Normal = 1, SS_Maximized = 2 };
template <> struct StoredDomain<ShowState> : StoredRange<SS_Minimized, SS_Maximized> {};

/// A window rectangle in pixels.
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

/// The framework's show commands that the placement maps to and from.
namespace ShowCommand {
inline constexpr int kHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;
inline constexpr int kMinimize = 6;
} // namespace ShowCommand

/// Stored as an owned object of the drawing index record, hence an AObject.
class WindowState : public AObject {
  DECLARE_SERIAL(WindowState)
public:
  WindowState() = default;

  ElementId getDBDrawingId() const { return m_dbDrawingId; }
  void setDBDrawingId(ElementId id) { m_dbDrawingId = id; }
  /// Frame width and height; the distances of its edges from the parent's, minus 2.
  void setScreenCoords(int width, int height, int left, int top, int right, int bottom);
  /// (left, top, left + width, top + height) for a normal window, else an empty rectangle.
  WindowRect getScreenRect() const;
  /// The visible rectangle in projection coordinates: its left-bottom and right-top corners.
  void setProjRect(const double* leftBottom, const double* rightTop);
  void getProjRect(double* leftBottom, double* rightTop) const;
  /// From the placement's show command: hide and the minimizing commands give minimized,
  /// show-maximized gives maximized, every other command normal.
  void saveShowState(int showCommand);
  /// To the placement's show command; another stored value leaves the command as it is.
  void restoreShowState(int* showCommand) const;
  ShowState getShowState() const { return m_showState; }
  /// True when the state says more than the default placement: not a normal window, or one
  /// with a size.
  bool isInitialized() const;

  int getScreenWidth() const { return m_screenWidth; }
  int getScreenHeight() const { return m_screenHeight; }

private:
  ElementId m_dbDrawingId;
  ShowState m_showState = SS_Normal;
  int32_t m_screenWidth = 0;
  int32_t m_screenHeight = 0;
  int32_t m_screenLeft = 0;
  int32_t m_screenTop = 0;
  int32_t m_screenRight = 0;
  int32_t m_screenBottom = 0;
  GPoint m_projLeftBottom;
  GPoint m_projRightTop;
};
