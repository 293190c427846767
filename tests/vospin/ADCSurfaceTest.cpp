// The device context's mapping, capabilities and pixel surface: lines, fills, the copy of
// a picture, and the rubber band that undoes itself.

#include "vospin/ADC.h"

#include <gtest/gtest.h>

TEST(ADCSurface, CapabilitiesAreNeverZeroAndFollowTheResolution) {
  ADC dc;
  // Unusable values on purpose: callers may divide by these capabilities, so each one in the list
  // has to stay above zero even then.
  dc.setResolution(0, -5);
  dc.setPixelsPerInch(0);
  for (int index : {ADC::kHorzRes, ADC::kVertRes, ADC::kHorzSize, ADC::kVertSize, ADC::kLogPixelsX,
                    ADC::kLogPixelsY, ADC::kBitsPixel, ADC::kPhysicalWidth, ADC::kPhysicalHeight})
    EXPECT_GT(dc.getDeviceCaps(index), 0) << index;
  dc.setResolution(2400, 3300);
  dc.setPixelsPerInch(300);
  dc.setPhysicalOffset(50, 60);
  // Sizes are in whole millimetres: 2400 / 300 = 8 in, which is 203.2 mm and gives 203. Likewise
  // 3300 / 300 = 11 in is 279.4 mm and gives 279.
  EXPECT_EQ(dc.getDeviceCaps(ADC::kHorzSize), 203); // 8 in
  EXPECT_EQ(dc.getDeviceCaps(ADC::kVertSize), 279); // 11 in
  // The physical page adds the offset on both sides: 2400 + 2 * 50 = 2500.
  EXPECT_EQ(dc.getDeviceCaps(ADC::kPhysicalWidth), 2500);
  EXPECT_EQ(dc.getDeviceCaps(ADC::kPhysicalOffsetY), 60);
  // An index that is not known gives 0.
  EXPECT_EQ(dc.getDeviceCaps(999), 0);
}

TEST(ADCSurface, LogicalAndDevicePointsMapBothWaysThroughTheWorldTransformAndTheMapping) {
  struct Case {
    bool flip;
    int mode;
    // Origins and extents of the window (logical side) and the viewport (device side). Device =
    // (logical - window origin) * viewport extent / window extent + viewport origin. In the
    // anisotropic row, x is 10 * 200 / 100 + 10 = 30 and y is 20 * -50 / 100 + 10 = 0.
    double wOrg[2], wExt[2], vOrg[2], vExt[2];
    double lx, ly, dx, dy;
  };
  const Case cases[] = {
      {false, ADC::kMapText, {0, 0}, {1, 1}, {0, 0}, {1, 1}, 10, 20, 10, 20},
      {true, ADC::kMapText, {0, 0}, {1, 1}, {0, 0}, {1, 1}, 10, -20, 10, 20},
      {false, ADC::kMapText, {5, 5}, {9, 9}, {1, 2}, {9, 9}, 10, 20, 6, 17}, // extents stay 1
      {false, ADC::kMapAnisotropic, {0, 0}, {100, 100}, {10, 10}, {200, -50}, 10, 20, 30, 0},
      {false, ADC::kMapAnisotropic, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 3, 4, 3, 4}, // zero extents: 1
  };
  for (const Case& c : cases) {
    ADC dc;
    // The world transform applies before the mapping, so a logical y of -20 reaches it as 20.
    if (c.flip) dc.setFlipYTransform();
    dc.SetMapMode(c.mode);
    dc.SetWindowOrg(c.wOrg[0], c.wOrg[1]);
    dc.SetWindowExt(c.wExt[0], c.wExt[1]);
    dc.SetViewportOrg(c.vOrg[0], c.vOrg[1]);
    dc.SetViewportExt(c.vExt[0], c.vExt[1]);
    double x = c.lx, y = c.ly;
    dc.LPtoDP(&x, &y);
    EXPECT_NEAR(x, c.dx, 1e-12) << c.mode << c.flip;
    EXPECT_NEAR(y, c.dy, 1e-12) << c.mode << c.flip;
    // Runs on the converted values, so it has to undo both the mapping and the flip.
    dc.DPtoLP(&x, &y);
    EXPECT_NEAR(x, c.lx, 1e-12);
    EXPECT_NEAR(y, c.ly, 1e-12);
  }
}

TEST(ADCSurface, LinesFillsAndCopiesReachThePixelsAndTheRubberBandUndoesItself) {
  PixelImage surface(40, 30);
  ADC dc;
  dc.setSurface(&surface);
  dc.setFlipYTransform();
  // A page line (y up) from (2, -5) to (12, -5): row 5 of the pixels, columns 2 to 12.
  DCLine line;
  line.m_x0 = 2, line.m_y0 = -5, line.m_x1 = 12, line.m_y1 = -5;
  dc.drawLine(line);
  // Both end points are drawn: columns 2 to 12 make 11 pixels.
  EXPECT_EQ(surface.count(0), 11);
  for (int x = 2; x <= 12; ++x) EXPECT_EQ(surface.at(x, 5), 0u);
  // Highlighted lines are blue; the clip keeps a line inside it.
  line.m_hilite = 1;
  line.m_y0 = line.m_y1 = -8;
  dc.clipRectangle(0, 0, 5, -30);
  dc.drawLine(line);
  // The right edge of the clip, 5, is itself excluded.
  EXPECT_EQ(surface.count(makeColour(0, 0, 255)), 3); // columns 2, 3, 4
  // Removes the clip; otherwise the band and the fills below would be cut to it.
  dc.selectClipRgn(nullptr);

  PixelImage before = surface;
  dc.setRubberBand(true);
  DCLine band;
  band.m_x0 = 0, band.m_y0 = 0, band.m_x1 = 39, band.m_y1 = -29;
  dc.drawLine(band);
  EXPECT_NE(surface, before);
  dc.drawLine(band);
  EXPECT_EQ(surface, before) << "a rubber band drawn twice leaves the pixels as they were";
  dc.setRubberBand(false);

  dc.FillRect(30, -20, 35, -25, makeColour(0, 255, 0));
  // Right and bottom edges are left out, so the fill is 5 x 5 pixels.
  EXPECT_EQ(surface.count(makeColour(0, 255, 0)), 25);
  // A lone line far off the surface is not walked and changes nothing.
  PixelImage kept = surface;
  DCLine far;
  far.m_x0 = 1e9, far.m_x1 = -1e9, far.m_y0 = far.m_y1 = 1e12;
  dc.drawLine(far);
  EXPECT_EQ(surface, kept);

  // A picture of 2 x 2 stretched onto 4 x 4 device pixels, and turned over downwards.
  PixelImage bits(2, 2);
  bits.set(0, 0, makeColour(255, 0, 0));
  bits.set(1, 1, makeColour(0, 0, 255));
  // The target is in device pixels, so the flipped y does not apply: rows 0 to 3 are covered and
  // each source pixel fills a 2 x 2 block. The result is the number of rows.
  EXPECT_EQ(dc.StretchDIBits(20, 0, 4, 4, bits), 4);
  EXPECT_EQ(surface.at(20, 0), makeColour(255, 0, 0));
  EXPECT_EQ(surface.at(21, 1), makeColour(255, 0, 0));
  EXPECT_EQ(surface.at(23, 3), makeColour(0, 0, 255));
  // A negative height runs upwards from row 8, covering rows 4 to 7 with the picture upside down.
  // The returned count stays positive.
  EXPECT_EQ(dc.StretchDIBits(20, 8, 4, -4, bits), 4);
  EXPECT_EQ(surface.at(20, 7), makeColour(255, 0, 0)) << "the top row went to the bottom";
  // A zero width, an empty picture and a context without a surface each copy nothing and return 0.
  EXPECT_EQ(dc.StretchDIBits(0, 0, 0, 4, bits), 0);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 4, 4, PixelImage()), 0);
  ADC none;
  EXPECT_EQ(none.StretchDIBits(0, 0, 4, 4, bits), 0);
}

TEST(ADCSurface, TheFontHasFixedMetrics) {
  ADC dc;
  int w = 0, h = 0;
  dc.GetTextExtent(L"Hack Hack", &w, &h);
  // Nine characters at 8 pixels each; the space is as wide as a letter.
  EXPECT_EQ(w, 72);
  EXPECT_EQ(h, 16);
  dc.GetTextExtent(L"", &w, &h);
  EXPECT_EQ(w, 0);
}
