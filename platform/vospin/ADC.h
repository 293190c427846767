/// \file ADC.h
/// A device context as the drawing code uses it: the background colour, the rubber-band
/// and underlay settings, a rectangular clip, pen moves and lines, whether it prints, the
/// device's capabilities, its mapping and world transform. It records what is done to it,
/// in order, and, given a pixel surface (a window's client area or a printer page), draws.
#pragma once

#include "tarnel/ElementId.h"

#include "gl/PixelImage.h"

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
  /// A colour and a line style drawn over the element's own (invalid: none), with the
  /// colour's value when the style tables know it, and the per-view mark.
  ElementId m_colorId;
  ElementId m_lineStyleId;
  bool m_hasColour = false;
  uint32_t m_colour = 0;
  int m_perView = 0;
};

/// The six numbers of a world transform: device = (x eM11 + y eM21 + eDx, x eM12 + y eM22 + eDy).
struct XForm {
  double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  friend bool operator==(const XForm&, const XForm&) = default;
};

class ADC {
public:
  /// Device capability indices.
  static constexpr int kHorzSize = 4; // width in millimetres
  static constexpr int kVertSize = 6; // height in millimetres
  static constexpr int kHorzRes = 8;  // width in pixels
  static constexpr int kVertRes = 10; // height in pixels
  static constexpr int kBitsPixel = 12;
  static constexpr int kLogPixelsX = 88; // pixels per inch
  static constexpr int kLogPixelsY = 90;
  static constexpr int kPhysicalWidth = 110;
  static constexpr int kPhysicalHeight = 111;
  static constexpr int kPhysicalOffsetX = 112;
  static constexpr int kPhysicalOffsetY = 113;
  /// Map modes: one logical unit a pixel, and logical units scaled to the viewport.
  static constexpr int kMapText = 1;
  static constexpr int kMapIsotropic = 7;
  static constexpr int kMapAnisotropic = 8;

  bool isPrinting() const { return m_printing; }
  void setPrinting(bool on) { m_printing = on; }
  /// The device's resolution, as HORZRES and VERTRES answer it (at least one pixel).
  void setResolution(int width, int height) {
    m_horzRes = width < 1 ? 1 : width;
    m_vertRes = height < 1 ? 1 : height;
  }
  /// Pixels per inch (96 unless set), from which the sizes in millimetres follow.
  void setPixelsPerInch(double dpi) { m_dpi = dpi > 0 ? dpi : 96.0; }
  /// The printable area's offset from the paper's corner, in pixels (0 on a screen).
  void setPhysicalOffset(int x, int y) {
    m_physicalOffsetX = x;
    m_physicalOffsetY = y;
  }
  /// A capability; sizes, resolutions and pixel depth are never 0, an unknown index is 0.
  int getDeviceCaps(int index) const;

  // --- mapping: logical units to device pixels -------------------------------------------------
  int SetMapMode(int mode);
  int GetMapMode() const { return m_mapMode; }
  void SetWindowOrg(double x, double y);
  void SetWindowExt(double x, double y);
  void SetViewportOrg(double x, double y);
  void SetViewportExt(double x, double y);
  void GetWindowOrg(double* x, double* y) const { *x = m_windowOrg[0], *y = m_windowOrg[1]; }
  void GetWindowExt(double* x, double* y) const { *x = m_windowExt[0], *y = m_windowExt[1]; }
  void GetViewportOrg(double* x, double* y) const { *x = m_viewOrg[0], *y = m_viewOrg[1]; }
  void GetViewportExt(double* x, double* y) const { *x = m_viewExt[0], *y = m_viewExt[1]; }
  void SetWorldTransform(const XForm& xform) { m_world = xform; }
  const XForm& GetWorldTransform() const { return m_world; }
  /// The transform (1, 0, 0, -1, 0, 0): page coordinates with y up onto pixels with y down.
  void setFlipYTransform() { m_world = XForm{1, 0, 0, -1, 0, 0}; }
  void resetWorldTransform() { m_world = XForm{}; }
  /// Logical to device through the world transform and the mapping, and back.
  void LPtoDP(double* x, double* y) const;
  void DPtoLP(double* x, double* y) const;

  // --- the pixel surface -----------------------------------------------------------------------
  /// Draws into the picture from now on (not owned; null: record only).
  void setSurface(PixelImage* surface) { m_surface = surface; }
  PixelImage* getSurface() const { return m_surface; }
  /// Fills the rectangle (logical units, either corner order) with the colour.
  void FillRect(double x0, double y0, double x1, double y1, uint32_t colour);
  /// Copies the picture, stretched, onto the device rectangle whose corners are
  /// (x, y) and (x + width, y + height) in device pixels; a negative width or height turns
  /// the copy over that way. 0 when nothing was copied (no surface, an empty picture or
  /// an empty rectangle), else the rows copied.
  int StretchDIBits(int x, int y, int width, int height, const PixelImage& bits);
  /// The colour lines are drawn in on this surface, before highlighting (black, or white on
  /// a dark background).
  uint32_t getLineColour() const;
  /// The colour a drawer's line gets on a background: black, or white on a dark one;
  /// highlighted lines are blue, pre-highlighted ones a lighter blue, underlay and faint
  /// lines grey, undrawn ones the background.
  static uint32_t lineColour(uint32_t background, const DCLine& line, bool underlay);

  // --- text: a font of fixed metrics -----------------------------------------------------------
  /// Every character is 8 pixels wide, every line 16 high (ascent 13, descent 3).
  static constexpr int kCharWidth = 8;
  static constexpr int kLineHeight = 16;
  static constexpr int kAscent = 13;
  void GetTextExtent(const std::wstring& text, int* width, int* height) const;
  /// Records the text ("text x y") and fills a box of its extent in the line colour on the
  /// surface, so that a picture shows where text went.
  void TextOut(int x, int y, const std::wstring& text);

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
  double m_dpi = 96.0;
  int m_physicalOffsetX = 0;
  int m_physicalOffsetY = 0;
  int m_mapMode = kMapText;
  double m_windowOrg[2] = {0, 0};
  double m_windowExt[2] = {1, 1};
  double m_viewOrg[2] = {0, 0};
  double m_viewExt[2] = {1, 1};
  XForm m_world;
  PixelImage* m_surface = nullptr;
  double m_pen[2] = {0, 0};

  void rasterLine(double x0, double y0, double x1, double y1, uint32_t colour, bool xorDraw);
  uint32_t colourOf(const DCLine& line) const;
  uint32_t m_bkColor = 0x00FFFFFF;
  bool m_rubberBand = false;
  bool m_underlay = false;
  bool m_clipped = false;
  double m_clip[4] = {0, 0, 0, 0};
  std::vector<std::string> m_log;
  std::vector<DCLine> m_lines;
  std::vector<std::pair<int, int>> m_penPath;
};
