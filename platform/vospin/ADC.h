/// \file ADC.h
/// A device context as the drawing code uses it: the background colour, the rubber-band
/// and underlay settings, a rectangular clip, pen moves and lines, whether it prints, and
/// the device's resolution. Headless, the context records what is done to it, in order.
#pragma once

#include "tarnel/ElementId.h"

#include <cstdint>
#include <string>
#include <vector>

/// One line as it reached the context: page coordinates and how it was drawn.
struct DCLine {
  ElementId m_element;
  double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
  /// 0 not highlighted, 1 highlighted, 2 pre-highlighted.
  int m_hilite = 0;
  /// 0 draw, 1 undraw.
  int m_drawMode = 0;
  int m_elementFaint = 0;
  int m_viewportFaint = 0;
  bool m_rubberBand = false;
  bool m_underlay = false;
  /// The clip was set when the line was drawn.
  bool m_clipped = false;
};

class ADC {
public:
  /// Device capability indices: the width and the height of the page in pixels.
  static constexpr int kHorzRes = 8;
  static constexpr int kVertRes = 10;

  bool isPrinting() const { return m_printing; }
  void setPrinting(bool on) { m_printing = on; }
  /// The device's resolution, as HORZRES and VERTRES answer it.
  void setResolution(int width, int height) {
    m_horzRes = width;
    m_vertRes = height;
  }
  int getDeviceCaps(int index) const;

  void setBkColor(uint32_t colour);
  uint32_t getBkColor() const { return m_bkColor; }

  /// Rubber-band drawing draws so that drawing twice leaves the window as before.
  bool getRubberBand() const { return m_rubberBand; }
  void setRubberBand(bool on);
  /// Underlay drawing lightens what is drawn; setting the rubber-band flag ends it.
  bool getUnderlayDraw() const { return m_underlay; }
  void setUnderlayDraw(bool on);

  /// Clips to the rectangle (page coordinates, either corner order); `selectClipRgn(null)`
  /// removes the clip.
  void clipRectangle(double x0, double y0, double x1, double y1);
  void selectClipRgn(const void* region);
  bool hasClip() const { return m_clipped; }
  /// The clip as set (left, top, right, bottom as given).
  void getClip(double* x0, double* y0, double* x1, double* y1) const;

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  /// A line drawn by a drawer (page coordinates).
  void drawLine(const DCLine& line);

  /// Every call in order, one short text each ("bk", "clip", "noclip", "rubber 1",
  /// "underlay 1", "move x y", "line x y", "draw e"), for tests that check an order.
  const std::vector<std::string>& getLog() const { return m_log; }
  const std::vector<DCLine>& getLines() const { return m_lines; }
  /// The pen's path of MoveTo and LineTo, as points in order.
  const std::vector<std::pair<int, int>>& getPenPath() const { return m_penPath; }
  /// Forgets what was recorded (the settings stay).
  void clearRecord();

private:
  bool m_printing = false;
  int m_horzRes = 2400;
  int m_vertRes = 3300;
  uint32_t m_bkColor = 0x00FFFFFF;
  bool m_rubberBand = false;
  bool m_underlay = false;
  bool m_clipped = false;
  double m_clip[4] = {0, 0, 0, 0};
  std::vector<std::string> m_log;
  std::vector<DCLine> m_lines;
  std::vector<std::pair<int, int>> m_penPath;
};
