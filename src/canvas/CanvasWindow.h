/// \file CanvasWindow.h
/// What a graphic canvas asks of the window it draws in: the client area and its page
/// mapping, invalidation, capture, focus and cursor, the zoom to a rectangle, and the news
/// that the view changed. The shell's graphic view window implements it.
#pragma once

class ADC;
class CanvasCamera;

class CanvasWindow {
public:
  virtual ~CanvasWindow();

  /// The client area in pixels.
  virtual void getClientSize(int* width, int* height) const = 0;
  /// A client point (pixels, y down) in page coordinates (y up), depth 0.
  virtual void clientToPage(int x, int y, double* page) const = 0;
  /// A page rectangle the journal recorded for the window, used instead of the client
  /// area while a journal plays; false when there is none.
  virtual bool getRecordedPageRect(double* /*leftBottom*/, double* /*rightTop*/) const {
    return false;
  }
  /// Zooms and pans so that the projection rectangle fills the client area, centred.
  virtual bool zoomAndCenterRect(const double* corner1, const double* corner2) = 0;
  /// Zooms to the view's outline, enlarged a little.
  virtual void zoomFit() = 0;
  virtual void invalidate(bool erase) = 0;
  virtual void updateWindow() = 0;
  virtual void setCapture() = 0;
  virtual void releaseCapture() = 0;
  virtual void setFocus() = 0;
  /// A cursor resource, -1 the standard arrow.
  virtual void setCursor(long resourceId) = 0;
  virtual void setStandardCursor(const char* systemCursorName) = 0;
  virtual void restoreCursor() = 0;
  /// The view's transform changed: the window tells the running tool.
  virtual void viewChanged() = 0;
  /// The window's OpenGL set-up; null for a window without one.
  virtual CanvasCamera* getOpenGLCamera() { return nullptr; }
  /// A device context of the client area, prepared for drawing (page coordinates); null
  /// when the window has none. The window keeps it.
  virtual ADC* getClientDC() { return nullptr; }
};
