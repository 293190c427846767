/// \file Canvas.h
/// The canvas of a graphic model view window: the canvas base with what drawing needs
/// (here, so far, the pen cache).
#pragma once

#include "canvas/CanvasBase.h"

class MFCView;

class Canvas : public CanvasBase {
public:
  Canvas(ADocument* doc, MFCView* view);
  ~Canvas() override;

  /// The graphic view window of the canvas.
  MFCView* getMFCView() const;
  /// Empties the pen cache; the pens are made again at the next drawing.
  void clearCachedCanvasPens() { ++m_penCacheClears; }
  int getPenCacheClears() const { return m_penCacheClears; }

private:
  Canvas* getCanvas() override { return this; }

  int m_penCacheClears = 0;
};
