/// \file Canvas.h
/// The canvas of a graphic model view window: the canvas base with what drawing needs
/// (here, so far, the pen cache, the zoom and pan, and the saved previous views).
#pragma once

#include "canvas/CanvasBase.h"
#include "tarnel/Arr.h"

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

  // --- zoom, pan and the active viewport -------------------------------------------------------
  /// The zoom factor from projection to page coordinates.
  double projToPageScale() const { return m_projToPageScale; }
  /// A factor not above 0 is a broken invariant; one outside [1e-5, 1e12] is refused with
  /// a developer warning and leaves the zoom unchanged.
  void setProjToPageScale(double scale);
  /// The pan: the origin of the projection-to-page transform (three doubles).
  void getProjToPageOrigin(double* origin) const;
  void setProjToPageOrigin(const double* origin);
  /// Makes viewport `index` of the canvas's drawing the active one (it must exist).
  void setActiveViewport(int index);
  /// Saves the current zoom and pan for the Previous View command, unless they almost
  /// equal the last one saved; the next views are forgotten.
  void pushPrevView();
  int getPrevViewCount() const { return m_prevViews.size(); }

private:
  struct PanZoomState {
    double scale = 1.0;
    double origin[3] = {0.0, 0.0, 0.0};
  };

  Canvas* getCanvas() override { return this; }

  int m_penCacheClears = 0;
  double m_projToPageScale = 1.0;
  double m_projToPageOrigin[3] = {0.0, 0.0, 0.0};
  Arr<PanZoomState> m_prevViews;
  Arr<PanZoomState> m_nextViews;
};

/// The canvas of the active window when that window is a graphic model view, else null.
Canvas* getActiveCanvas();
