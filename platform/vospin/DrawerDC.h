/// \file DrawerDC.h
/// What a drawer needs to draw into a device context: the context, the OpenGL camera, the
/// drawing API and object type, colours, and the per-element settings the canvas changes
/// between elements (picks to highlight, faint levels, hidden nodes).
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class ADC;
class CameraBase;
class StyleSettings;

/// 2 the device context, 3 OpenGL, 4 a rendering document.
namespace GraphicsAPI {
inline constexpr int kDC = 2;
inline constexpr int kOpenGL = 3;
} // namespace GraphicsAPI

struct DrawerDCState {
  ADC* dc = nullptr;
  CameraBase* camera = nullptr;
  int apiType = GraphicsAPI::kDC;
  bool vectorHLR = false;
  bool cullBackFaces = false;
  uint32_t bkColor = 0x00FFFFFF;
  bool blackOnWhite = false;
  const qel::Set<ElementId>* excludedCategories = nullptr;
  const StyleSettings* styles = nullptr;
  /// The element being drawn is highlighted (1) or pre-highlighted (2) when it has picks.
  bool drawPicks = false;
  int hiliteType = 1;
  bool hasPicks = false;
  bool drawAll = true;
  int elementFaint = 0;
  int viewportFaint = 0;
  bool showSecretNodes = false;
  bool styleOverridden = false;
  /// While a style overrider is set, what it answered for the element being drawn: its
  /// colour and line style (invalid: the element's own) and whether it is a view to mark.
  ElementId overrideColour;
  ElementId overrideLineStyle;
  int overridePerView = 0;
  /// OpenGL's switches of the view drawn: lit faces, their normals shown, and hidden-line
  /// removal, which fills faces with the background so that what lies behind them hides.
  bool lighting = false;
  bool showNormals = false;
  bool hiddenLineRemoval = false;
  /// Curves that reached the context through this state.
  int drawnCurves = 0;
  /// Faces that reached OpenGL through this state.
  int drawnFaces = 0;

  bool getPrehiliting() const { return drawPicks && hiliteType == 2; }
};
