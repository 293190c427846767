/// \file DrawingImproperMeter.h
/// A scoped marker that drawing is improper now (a fatal error is being handled): while
/// one lives, canvases draw nothing.
#pragma once

class DrawingImproperMeter {
public:
  DrawingImproperMeter();
  ~DrawingImproperMeter();
  DrawingImproperMeter(const DrawingImproperMeter&) = delete;
  DrawingImproperMeter& operator=(const DrawingImproperMeter&) = delete;

  /// True while at least one meter lives.
  static bool isDrawingImproper();
};

/// The same question, as the drawing code asks it.
inline bool isDrawingImproper() { return DrawingImproperMeter::isDrawingImproper(); }
