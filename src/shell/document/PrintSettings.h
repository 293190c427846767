/// \file PrintSettings.h
/// The print settings the print dialog edits and the view's printing reads, kept for the
/// run: fit or zoom, the zoom percent, the placement and its offsets, the resolution and
/// colour depth of the picture drawn with OpenGL, and where the headless printer writes.
#pragma once

#include "tarnel/AString.h"

#include <string>

class PixelImage;

struct PrintSettings {
  /// 0 fit to page, any other value zoom.
  int zoomMode = 1;
  int zoomPercent = 100;
  /// 0 centred on the paper, 1 at an offset from the paper's corner.
  int placement = 1;
  int marginType = 0;
  /// The offset of the printed area from the paper's corner, in printer pixels.
  int offsetX = 0;
  int offsetY = 0;
  /// Dots per inch of the picture drawn with OpenGL: 200, 300 or 600.
  int resolution = 300;
  /// 0 16 colours, 1 256 colours, 2 65536 colours.
  int colorIndex = 2;
  /// The printer's horizontal dots per inch, for the resolution scale.
  int scaleDpiX = 600;
  /// The printer's dots per inch the offsets are converted with (inches shown, pixels kept).
  int offsetDpiX = 300;
  int offsetDpiY = 300;
  /// The printer's unprintable margin at the left and top, in printer pixels.
  int physicalOffsetX = 300;
  int physicalOffsetY = 300;
  /// The printable area in printer pixels, as the print dialog last read it.
  int pageWidth = 0;
  int pageHeight = 0;

  /// How much smaller or larger than the printer's resolution the OpenGL picture is drawn.
  double getResolutionScale() const { return scaleDpiX > 0 ? double(resolution) / scaleDpiX : 1.0; }
  /// 4, 8 or 16 bits a pixel.
  int getColorBits() const { return colorIndex == 0 ? 4 : colorIndex == 1 ? 8 : 16; }

  /// The run's settings.
  static PrintSettings& get();
};

/// The printer of the headless program: a page of letter paper at 300 dots per inch
/// (2400 x 3150 printable pixels, a quarter inch unprintable at each side) drawn into
/// a picture and written as the next free numbered PNG file ("page0001.png", ...) in the
/// folder the options name ("PrintFolder"), the start folder when they name none. A file
/// already there is never written over.
namespace headlessPrinter {
inline constexpr int kPageWidth = 2400;
inline constexpr int kPageHeight = 3150;
inline constexpr int kDotsPerInch = 300;
inline constexpr int kPhysicalOffset = 75;
AString folder();
/// The next free numbered page file in the folder, made there so that nothing else takes
/// it; empty, with the reason in `error`, when the folder takes none.
AString newPageFile(std::string* error);
/// Shows `page` in the print preview; true when the user goes on to print it and the
/// print dialog is confirmed.
bool previewAsksToPrint(const PixelImage& page);
} // namespace headlessPrinter
