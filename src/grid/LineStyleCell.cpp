/*
 * Paints one line pattern as horizontal strokes and gaps through the middle of a cell. The pattern
 * comes from the row held by the cell's style, is converted to pixel lengths and then repeated
 * across the width. Drawing only appends operations to the context, from which the line segments
 * can be read back.
 */
#include "grid/LineStyleCell.h"

#include "grid-kit/GridStyle.h"
#include "grid/ColGrid.h"
#include "grid/LineStyleColGridSource.h"

std::vector<GridDrawContext::Op> GridDrawContext::lines() const {
  std::vector<Op> out;
  for (const Op& op : m_ops)
    if (op.kind == Op::Line) out.push_back(op);
  return out;
}

void LineStyleCell::Draw(GridDrawContext& dc, const CRect& rect, unsigned long, unsigned long,
                         const GridStyle& style) {
  const uint32_t window = gridSysColor(GridSysWindow);
  dc.fillRect(rect, window);
  const auto* row = dynamic_cast<const LineStyleRow*>(ColGrid::rowFromStyle(style));
  Arr<unsigned> pixels;
  Arr<double> lengths;
  if (row) row->getLineStyle().convertToStyleArr(400.0, 0.0, 0.0, 1, &pixels, &lengths);
  // Inverts the three colour bytes and masks off the top one: a window of 0xFFFFFF gives a pen of
  // 0.
  dc.selectPen(~window & 0xFFFFFFu, 1);
  const int y = (rect.top + rect.bottom) / 2;
  unsigned period = 0;
  for (unsigned p : pixels) period += p;
  // A pattern with no lengths, or whose lengths are all 0, would never get across the
  // cell: it is drawn as a plain line.
  if (pixels.isEmpty() || period == 0) {
    dc.moveTo(rect.left, y);
    dc.lineTo(rect.right, y);
    return;
  }
  const int n = pixels.size();
  int x = rect.left;
  // Each pass draws one stroke and skips one gap. With lengths 4 and 2 from 0 to 10 the strokes
  // are 0-4 and 6-10, and x = 12 ends the loop. The last stroke may run past the right edge.
  for (int i = 0; x <= rect.right; i += 2) {
    dc.moveTo(x, y);
    x += static_cast<int>(pixels[i % n]);
    dc.lineTo(x, y);
    x += static_cast<int>(pixels[(i + 1) % n]);
  }
}
