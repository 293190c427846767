/*
 * Maps logical coordinates to device pixels, logs the drawing calls and paints into a pixel
 * surface when one is set. Lines meet in one rasteriser, which maps both ends, applies the clip
 * and sets pixels; fills and text map their own corners, while a stretched picture is placed in
 * device pixels directly. The log entry is made with or without a surface. Mapping, clip,
 * background and the rubber-band and underlay flags are read at the moment of drawing, so they
 * must be set before the call they are meant for.
 */
#include "vospin/ADC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Rounds to the nearest integer and lifts anything below 1 to 1, so 96.4 gives 96 and 0.3 gives 1.
int atLeastOne(double v) {
  long n = std::lround(v);
  return n < 1 ? 1 : static_cast<int>(n);
}
// A scale of a mapping with a zero extent counts as 1, so that no division is by zero.
double ratio(double num, double den) { return den == 0.0 || num == 0.0 ? 1.0 : num / den; }
} // namespace

int ADC::getDeviceCaps(int index) const {
  switch (index) {
  case kHorzRes: return m_horzRes;
  case kVertRes: return m_vertRes;
  // At 25.4 mm to the inch, the default 2400 pixels at 96 per inch give 635 mm.
  case kHorzSize: return atLeastOne(m_horzRes * 25.4 / m_dpi);
  case kVertSize: return atLeastOne(m_vertRes * 25.4 / m_dpi);
  case kLogPixelsX:
  case kLogPixelsY: return atLeastOne(m_dpi);
  case kBitsPixel: return 24;
  // The offset is counted on both sides: 2400 printable pixels with an offset of 50 make a sheet
  // 2500 wide.
  case kPhysicalWidth: return m_horzRes + 2 * m_physicalOffsetX;
  case kPhysicalHeight: return m_vertRes + 2 * m_physicalOffsetY;
  case kPhysicalOffsetX: return m_physicalOffsetX;
  case kPhysicalOffsetY: return m_physicalOffsetY;
  default: return 0;
  }
}

int ADC::SetMapMode(int mode) {
  int old = m_mapMode;
  m_mapMode = mode;
  // Only the extents are reset here; the origins stay as they were, and a switch to another mode
  // keeps the extents too.
  if (mode == kMapText) {
    m_windowExt[0] = m_windowExt[1] = m_viewExt[0] = m_viewExt[1] = 1.0;
  }
  return old;
}

void ADC::SetWindowOrg(double x, double y) { m_windowOrg[0] = x, m_windowOrg[1] = y; }
void ADC::SetViewportOrg(double x, double y) { m_viewOrg[0] = x, m_viewOrg[1] = y; }
// In text mode the extents stay 1, as the device's would.
void ADC::SetWindowExt(double x, double y) {
  if (m_mapMode != kMapText) m_windowExt[0] = x, m_windowExt[1] = y;
}
void ADC::SetViewportExt(double x, double y) {
  if (m_mapMode != kMapText) m_viewExt[0] = x, m_viewExt[1] = y;
}

void ADC::LPtoDP(double* x, double* y) const {
  // Both sums are formed before either output is written, because each needs both inputs. The
  // world transform comes first, then the window-to-viewport mapping: under the flip transform
  // with a viewport origin of y 100, a logical y of 20 becomes -20 and then 80.
  double wx = *x * m_world.eM11 + *y * m_world.eM21 + m_world.eDx;
  double wy = *x * m_world.eM12 + *y * m_world.eM22 + m_world.eDy;
  *x = (wx - m_windowOrg[0]) * ratio(m_viewExt[0], m_windowExt[0]) + m_viewOrg[0];
  *y = (wy - m_windowOrg[1]) * ratio(m_viewExt[1], m_windowExt[1]) + m_viewOrg[1];
}

void ADC::DPtoLP(double* x, double* y) const {
  // Undoes LPtoDP in the opposite order: mapping, then shift, then the inverse of the 2x2 matrix.
  // In the flip example a device y of 80 goes back to -20 and then to 20.
  double wx = (*x - m_viewOrg[0]) / ratio(m_viewExt[0], m_windowExt[0]) + m_windowOrg[0];
  double wy = (*y - m_viewOrg[1]) / ratio(m_viewExt[1], m_windowExt[1]) + m_windowOrg[1];
  double det = m_world.eM11 * m_world.eM22 - m_world.eM12 * m_world.eM21;
  // A singular matrix has no inverse; dividing by 1 keeps the results free of a division by zero.
  if (det == 0.0) det = 1.0;
  wx -= m_world.eDx;
  wy -= m_world.eDy;
  *x = (wx * m_world.eM22 - wy * m_world.eM21) / det;
  *y = (wy * m_world.eM11 - wx * m_world.eM12) / det;
}

namespace {
// The three components are summed against 384, so a grey of 128 each, exactly 384, still counts as
// dark and gets white.
uint32_t plainLineColour(uint32_t bk) {
  return colourRed(bk) + colourGreen(bk) + colourBlue(bk) > 384 ? makeColour(0, 0, 0)
                                                                : makeColour(255, 255, 255);
}
} // namespace

uint32_t ADC::getLineColour() const { return plainLineColour(m_bkColor); }

// The order of the tests is the precedence. Undrawing beats highlighting, so a highlighted line
// can be erased; highlighting beats the line's own colour, and that colour beats the greys of
// underlay and faint drawing.
uint32_t ADC::lineColour(uint32_t background, const DCLine& line, bool underlay) {
  if (line.m_drawMode == 1) return background & 0x00FFFFFF;
  if (line.m_hilite == 1) return makeColour(0, 0, 255);
  if (line.m_hilite == 2) return makeColour(0, 128, 255);
  if (line.m_hasColour) return line.m_colour & 0x00FFFFFF;
  if (underlay) return makeColour(128, 128, 128);
  if (line.m_elementFaint > 0 || line.m_viewportFaint > 0) return makeColour(192, 192, 192);
  return plainLineColour(background);
}

uint32_t ADC::colourOf(const DCLine& line) const { return lineColour(m_bkColor, line, m_underlay); }

// Bresenham between the device pixels the two ends fall in; a rubber-band line inverts
// the pixels it crosses, so that drawing it twice leaves the surface as before.
void ADC::rasterLine(double x0, double y0, double x1, double y1, uint32_t colour, bool xorDraw) {
  if (!m_surface) return;
  LPtoDP(&x0, &y0);
  LPtoDP(&x1, &y1);
  const double limit = 1e7;
  // Written as a negated "all within" test so that NaN, which fails every comparison, is refused
  // as well. The bound also keeps the rounding to long in range and limits the length of the walk.
  if (!(std::fabs(x0) < limit && std::fabs(y0) < limit && std::fabs(x1) < limit &&
        std::fabs(y1) < limit))
    return;
  long ax = std::lround(std::floor(x0)), ay = std::lround(std::floor(y0));
  long bx = std::lround(std::floor(x1)), by = std::lround(std::floor(y1));
  // Only the part that can meet the surface is walked.
  long w = m_surface->getWidth(), h = m_surface->getHeight();
  // Refuses a line only when both ends lie beyond the same edge; one that merely passes outside a
  // corner is still walked, each pixel being tested.
  if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax >= w && bx >= w) || (ay >= h && by >= h))
    return;
  double cx0 = m_clip[0], cy0 = m_clip[1], cx1 = m_clip[2], cy1 = m_clip[3];
  if (m_clipped) {
    // The clip is kept in logical units and mapped at each line, so it follows a mapping changed
    // after it was set. A flip can exchange the corners, hence the reordering.
    LPtoDP(&cx0, &cy0);
    LPtoDP(&cx1, &cy1);
    if (cx0 > cx1) std::swap(cx0, cx1);
    if (cy0 > cy1) std::swap(cy0, cy1);
  }
  long dx = std::labs(bx - ax), dy = -std::labs(by - ay);
  int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  // dx is positive and dy negative, and err decides which axis steps next. From (0,0) to (3,1) it
  // starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1), both ends included.
  long err = dx + dy;
  for (;;) {
    bool inside = !m_clipped || (ax >= cx0 && ax < cx1 && ay >= cy0 && ay < cy1);
    if (inside && m_surface->contains(static_cast<int>(ax), static_cast<int>(ay))) {
      int px = static_cast<int>(ax), py = static_cast<int>(ay);
      m_surface->set(px, py, xorDraw ? (m_surface->at(px, py) ^ 0x00FFFFFFu) : colour);
    }
    if (ax == bx && ay == by) break;
    long e2 = 2 * err;
    if (e2 >= dy) err += dy, ax += sx;
    if (e2 <= dx) err += dx, ay += sy;
  }
}

void ADC::FillRect(double x0, double y0, double x1, double y1, uint32_t colour) {
  m_log.push_back("fill");
  if (!m_surface) return;
  LPtoDP(&x0, &y0);
  LPtoDP(&x1, &y1);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // Edges round to the nearest pixel border, and the right and bottom ones are left out, so
  // rectangles sharing an edge neither overlap nor leave a gap: 2.4 to 5.6 fills pixels 2 to 5.
  int left = static_cast<int>(std::max(0.0, std::floor(x0 + 0.5)));
  int top = static_cast<int>(std::max(0.0, std::floor(y0 + 0.5)));
  int right = static_cast<int>(std::min<double>(m_surface->getWidth(), std::floor(x1 + 0.5)));
  int bottom = static_cast<int>(std::min<double>(m_surface->getHeight(), std::floor(y1 + 0.5)));
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) m_surface->set(x, y, colour);
}

int ADC::StretchDIBits(int x, int y, int width, int height, const PixelImage& bits) {
  m_log.push_back("stretch");
  if (!m_surface || bits.isEmpty() || width == 0 || height == 0) return 0;
  bool flipX = width < 0, flipY = height < 0;
  // A negative size puts the start at the far corner: x 10 with width -4 covers pixels 6 to 9.
  long x0 = flipX ? x + width : x, y0 = flipY ? y + height : y;
  long w = std::labs(width), h = std::labs(height);
  for (long j = 0; j < h; ++j) {
    long dy = y0 + j;
    if (dy < 0 || dy >= m_surface->getHeight()) continue;
    // Picks the source row by integer division: two rows stretched over four are read as 0, 0, 1,
    // 1, or as 1, 1, 0, 0 when flipped.
    long sj = (flipY ? h - 1 - j : j) * bits.getHeight() / h;
    for (long i = 0; i < w; ++i) {
      long dx = x0 + i;
      if (dx < 0 || dx >= m_surface->getWidth()) continue;
      long si = (flipX ? w - 1 - i : i) * bits.getWidth() / w;
      m_surface->set(static_cast<int>(dx), static_cast<int>(dy),
                     bits.at(static_cast<int>(si), static_cast<int>(sj)));
    }
  }
  return static_cast<int>(h);
}

void ADC::GetTextExtent(const std::wstring& text, int* width, int* height) const {
  *width = kCharWidth * static_cast<int>(text.size());
  *height = kLineHeight;
}

void ADC::TextOut(int x, int y, const std::wstring& text) {
  m_log.push_back("text " + std::to_string(x) + " " + std::to_string(y));
  if (!m_surface || text.empty()) return;
  int w = 0, h = 0;
  GetTextExtent(text, &w, &h);
  uint32_t colour = getLineColour();
  double corners[2][2] = {{double(x), double(y)}, {double(x + w), double(y + h)}};
  for (auto& c : corners) LPtoDP(&c[0], &c[1]);
  double l = std::min(corners[0][0], corners[1][0]), r = std::max(corners[0][0], corners[1][0]);
  double t = std::min(corners[0][1], corners[1][1]), b = std::max(corners[0][1], corners[1][1]);
  for (int py = static_cast<int>(t); py < static_cast<int>(b); ++py)
    for (int px = static_cast<int>(l); px < static_cast<int>(r); ++px)
      m_surface->set(px, py, colour);
}

void ADC::setBkColor(uint32_t colour) {
  m_bkColor = colour;
  m_log.push_back("bk");
}

void ADC::setRubberBand(bool on) {
  m_rubberBand = on;
  // Setting the rubber-band flag ends underlay drawing.
  m_underlay = false;
  m_log.push_back(on ? "rubber 1" : "rubber 0");
}

void ADC::setUnderlayDraw(bool on) {
  m_underlay = on;
  m_log.push_back(on ? "underlay 1" : "underlay 0");
}

void ADC::clipRectangle(double x0, double y0, double x1, double y1) {
  m_clipped = true;
  m_clip[0] = x0;
  m_clip[1] = y0;
  m_clip[2] = x1;
  m_clip[3] = y1;
  m_log.push_back("clip");
}

void ADC::selectClipRgn(const void* region) {
  // A region other than null leaves both the clip and the log as they are.
  if (region) return;
  m_clipped = false;
  m_log.push_back("noclip");
}

void ADC::getClip(double* x0, double* y0, double* x1, double* y1) const {
  *x0 = m_clip[0];
  *y0 = m_clip[1];
  *x1 = m_clip[2];
  *y1 = m_clip[3];
}

void ADC::MoveTo(int x, int y) {
  m_pen[0] = x, m_pen[1] = y;
  m_penPath.emplace_back(x, y);
  m_log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
}

void ADC::LineTo(int x, int y) {
  // Must run before the pen is moved, since the old pen position is the line's start.
  rasterLine(m_pen[0], m_pen[1], x, y, getLineColour(), m_rubberBand);
  m_pen[0] = x, m_pen[1] = y;
  m_penPath.emplace_back(x, y);
  m_log.push_back("line " + std::to_string(x) + " " + std::to_string(y));
}

void ADC::drawLine(const DCLine& line) {
  // The recorded copy takes these three flags from the context, whatever the caller put in them.
  DCLine drawn = line;
  drawn.m_rubberBand = m_rubberBand;
  drawn.m_underlay = m_underlay;
  drawn.m_clipped = m_clipped;
  m_lines.push_back(drawn);
  rasterLine(line.m_x0, line.m_y0, line.m_x1, line.m_y1, colourOf(drawn), m_rubberBand);
  m_log.push_back("draw " + std::to_string(line.m_element.asInt()));
}

// The pen position is not part of the record, so a following LineTo still starts where the pen
// was.
void ADC::clearRecord() {
  m_log.clear();
  m_lines.clear();
  m_penPath.clear();
}
