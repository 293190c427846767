/// \file CanvasCamera.h
/// The OpenGL camera as the canvas's drawing loop calls it: around the whole pass of each
/// tile and around each viewport drawn with OpenGL. The shell's camera implements it on
/// the graphics library's `CameraBase`, which keeps its state.
#pragma once

#include <cstdint>

class ADC;
class CameraBase;
class Canvas;
class DBView;
class GView;
class Viewport;

class CanvasCamera {
public:
  virtual ~CanvasCamera();
  /// The state the camera keeps: tiles, print bitmap, lights and clip planes on.
  virtual CameraBase* getCameraBase() = 0;
  /// Four display settings of the view drawn next: the polygon mode and three flags.
  virtual void setDisplaySettings(int32_t polygonMode, bool gdi, bool openGL, bool vectorHLR) = 0;
  /// Back faces are culled when the view's parameter asks for it.
  virtual void setCullBackFaces(bool on) = 0;
  virtual void preDrawCanvas(Canvas* canvas, ADC* dc) = 0;
  virtual void preDrawViewport(Canvas* canvas, ADC* dc, Viewport* viewport, DBView* view,
                               const GView* gview, bool flag, int column, int row) = 0;
  virtual void postDrawViewport() = 0;
  virtual void postDrawCanvas(Canvas* canvas, ADC* dc, int column, int row) = 0;
};
