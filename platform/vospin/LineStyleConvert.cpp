// A line pattern as the stroke and gap lengths that draw it.

#include "vospin/LineStyle.h"

#include <algorithm>
#include <cmath>

void LineStyle::convertToStyleArr(double pixelsPerUnit, double minimumStroke, double offset,
                                  int dotPixels, Arr<unsigned>* pixels,
                                  Arr<double>* lengths) const {
  if (pixels) pixels->clear();
  if (lengths) lengths->clear();
  // Strokes stand at even places and gaps at odd ones: a line where a gap is due gets
  // a gap of 0 before it, and a gap where a stroke is due a stroke of 0.
  auto push = [&](bool stroke, double length) {
    const bool atStroke = (lengths ? lengths->size() : pixels->size()) % 2 == 0;
    if (stroke != atStroke) {
      if (pixels) pixels->append(0u);
      if (lengths) lengths->append(0.0);
    }
    double px = length * pixelsPerUnit;
    if (stroke && px < minimumStroke) px = minimumStroke;
    if (pixels) pixels->append(static_cast<unsigned>(std::lround(std::max(px, 0.0))));
    if (lengths) lengths->append(length);
  };
  if (!pixels && !lengths) return;
  (void)offset;
  for (const LineSegment& s : m_segments) {
    switch (s.getType()) {
    case LineSegmentType::Dash: push(true, s.getLength()); break;
    case LineSegmentType::Dot:
      push(true, 0.0);
      if (pixels) (*pixels)[pixels->size() - 1] = static_cast<unsigned>(std::max(dotPixels, 0));
      break;
    case LineSegmentType::Space: push(false, s.getLength()); break;
    default: break;
    }
  }
}
