/// \file OpenGLCamera.h
/// The OpenGL set-up a graphic window owns around its canvas's OpenGL pass: before and
/// after the canvas, before and after each viewport drawn with OpenGL. It holds the print
/// tile counts and the display settings taken from the view being drawn. Headless, it
/// records its calls in order.
#pragma once

#include "tarnel/ElementId.h"

#include <cstdint>
#include <string>
#include <vector>

class ADC;
class GView;

class OpenGLCamera {
public:
  /// Tiles a printed picture is drawn in, across and down (1 x 1 on the screen).
  int getTilesX() const { return m_tilesX; }
  int getTilesY() const { return m_tilesY; }
  void setTiles(int x, int y) {
    m_tilesX = x < 1 ? 1 : x;
    m_tilesY = y < 1 ? 1 : y;
  }
  /// Four display settings of the view drawn next: the polygon mode and three flags.
  void setDisplaySettings(int32_t polygonMode, bool gdi, bool openGL, bool vectorHLR);
  /// Back faces are culled when the view's parameter asks for it.
  void setCullBackFaces(bool on) { m_cullBackFaces = on; }
  bool getCullBackFaces() const { return m_cullBackFaces; }

  void preDrawCanvas(ADC* dc);
  void preDrawViewport(ADC* dc, int viewportIndex, ElementId view, const GView* gview,
                       bool active, int tileX, int tileY);
  void postDrawViewport();
  void postDrawCanvas(ADC* dc, int tileX, int tileY);

  /// The calls so far ("preDrawCanvas", "settings 6914", "preDrawViewport 0 active 0 0",
  /// "postDrawViewport", "postDrawCanvas 0 0"), in order.
  const std::vector<std::string>& getCalls() const { return m_calls; }
  void clearCalls() { m_calls.clear(); }

private:
  int m_tilesX = 1;
  int m_tilesY = 1;
  bool m_cullBackFaces = false;
  std::vector<std::string> m_calls;
};
