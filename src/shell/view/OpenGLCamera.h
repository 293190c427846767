/// \file OpenGLCamera.h
/// The OpenGL set-up a graphic view window owns around its canvas's OpenGL pass: the
/// context made current and cleared, each viewport's projection and model-view matrices,
/// culling, lights, clip planes and the crop scissor, and at the end the picture shown (read
/// back into the window) or, when printing, one tile copied to its part of the page.
#pragma once

#include "canvas/CanvasCamera.h"
#include "vospin/CameraBase.h"

#include <string>
#include <vector>

class OpenGLCamera : public CameraBase, public CanvasCamera {
public:
  CameraBase* getCameraBase() override { return this; }
  void setDisplaySettings(int32_t polygonMode, bool gdi, bool openGL, bool vectorHLR) override;
  void setCullBackFaces(bool on) override { m_cullBackFaces = on; }
  bool getCullBackFaces() const { return m_cullBackFaces; }

  void preDrawCanvas(Canvas* canvas, ADC* dc) override;
  void preDrawViewport(Canvas* canvas, ADC* dc, Viewport* viewport, DBView* view,
                       const GView* gview, bool flag, int column, int row) override;
  void postDrawViewport() override;
  void postDrawCanvas(Canvas* canvas, ADC* dc, int column, int row) override;

  /// The calls so far ("preDrawCanvas", "settings 6914 gl", "preDrawViewport 0 active 0 0",
  /// "postDrawViewport", "postDrawCanvas 0 0"), in order, for tests of the drawing loop:
  /// kept only while a `CallLog` exists, so that the program's cameras keep none.
  const std::vector<std::string>& getCalls() const { return m_calls; }
  void clearCalls() { m_calls.clear(); }
  /// While one exists, every camera keeps its calls.
  class CallLog {
  public:
    CallLog() { ++s_callLogs; }
    ~CallLog() { --s_callLogs; }
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;
  };
  static bool isLoggingCalls() { return s_callLogs > 0; }
  /// The scissor box last set (x, y, width, height), and whether the scissor test is on.
  const int* getScissorBox() const { return m_scissor; }
  bool getScissorOn() const { return m_scissorOn; }
  /// The window's own drawing switches: polygon offset for filled faces, and hidden edges
  /// drawn in another colour.
  bool getPolygonOffsetFill() const { return m_polygonOffsetFill; }
  void setPolygonOffsetFill(bool on) { m_polygonOffsetFill = on; }
  bool getShowHiddenEdges() const { return m_showHiddenEdges; }
  void setShowHiddenEdges(bool on) { m_showHiddenEdges = on; }

private:
  bool m_cullBackFaces = false;
  bool m_polygonOffsetFill = false;
  bool m_showHiddenEdges = false;
  /// OpenGL is drawn into between preDrawCanvas and postDrawCanvas (a context was current).
  bool m_live = false;
  bool m_printing = false;
  /// The canvas went back to the screen's pan and zoom (the print's is its next view) for
  /// this tile; a page drawn outside the print bracket has no such views to swap.
  bool m_swappedViews = false;
  int m_scissor[4] = {0, 0, 0, 0};
  bool m_scissorOn = false;
  std::vector<std::string> m_calls;
  static inline int s_callLogs = 0;

  void invokeScreenClipRect(Viewport* viewport, Canvas* canvas, DBView* view, ADC* dc,
                            const GView* gview, int column, int row);
};
