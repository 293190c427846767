/// \file LineStyleCell.h
/// The value cell of the line-pattern list: draws a pattern as strokes and gaps across the
/// cell, in the inverse of the window colour. The drawing goes to a drawing context that
/// keeps what was drawn.
#pragma once

#include "frame/Wnd.h"
#include "grid-kit/GridControl.h"

#include <cstdint>
#include <vector>

class GridStyle;

/// What a cell draws: filled rectangles, pens and line segments, in order.
class GridDrawContext {
public:
  struct Op {
    enum Kind { Fill, Pen, Line } kind;
    CRect rect;         // Fill
    uint32_t color;     // Fill, Pen
    int width;          // Pen
    int x0, y0, x1, y1; // Line
  };
  void fillRect(const CRect& rect, uint32_t color) {
    m_ops.push_back({Op::Fill, rect, color, 0, 0, 0, 0, 0});
  }
  void selectPen(uint32_t color, int width) {
    m_ops.push_back({Op::Pen, {}, color, width, 0, 0, 0, 0});
  }
  void moveTo(int x, int y) {
    m_x = x;
    m_y = y;
  }
  void lineTo(int x, int y) {
    m_ops.push_back({Op::Line, {}, 0, 0, m_x, m_y, x, y});
    m_x = x;
    m_y = y;
  }
  const std::vector<Op>& ops() const { return m_ops; }
  /// The line segments drawn.
  std::vector<Op> lines() const;

private:
  std::vector<Op> m_ops;
  int m_x = 0, m_y = 0;
};

class LineStyleCell : public GridControl {
public:
  static constexpr unsigned kControlId = 10248;
  explicit LineStyleCell(GridCore* grid) : GridControl(grid, kControlId) {}
  bool canEdit() const override { return false; }
  /// Draws the pattern of the cell's row (the row held by the style) into `dc`.
  void Draw(GridDrawContext& dc, const CRect& rect, unsigned long row, unsigned long col,
            const GridStyle& style);
};
