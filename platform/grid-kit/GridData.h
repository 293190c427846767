/// \file GridData.h
/// The grid kit's data object: the cells' styles, the row, column and kit header styles,
/// and the row heights and column widths set for single rows and columns. Rows are held by
/// pointer, so inserting, removing and reordering rows moves no cell.
#pragma once

#include "grid-kit/GridStyle.h"

#include <memory>
#include <vector>

class GridData {
public:
  GridData();
  ~GridData();
  GridData(const GridData&) = delete;
  GridData& operator=(const GridData&) = delete;

  /// Counts without the kit's header row 0 and column 0.
  unsigned long getRowCount() const { return static_cast<unsigned long>(m_rows.size() - 1); }
  unsigned long getColCount() const { return static_cast<unsigned long>(m_cols.size() - 1); }
  void setRowCount(unsigned long n);
  void setColCount(unsigned long n);
  /// Inserts `count` empty rows before `row` (1 to the count + 1); false when out of range.
  bool insertRows(unsigned long row, unsigned long count);
  bool removeRows(unsigned long from, unsigned long to);
  bool insertCols(unsigned long col, unsigned long count);
  bool removeCols(unsigned long from, unsigned long to);
  /// Rearranges rows first to last: afterwards row first + i is the row that was at
  /// order[i] (absolute row numbers, each of first to last once). False, and nothing
  /// moves, when `order` is no such rearrangement.
  bool moveDataRows(unsigned long first, unsigned long last,
                    const std::vector<unsigned long>& order);

  /// The cell's own style, null when it has none (or the cell does not exist).
  const GridStyle* getStyle(unsigned long row, unsigned long col) const;
  /// Writes `style` over the cell's own style; false for a cell outside the table.
  bool storeStyle(unsigned long row, unsigned long col, const GridStyle& style,
                  GridStyle::Mode mode = GridStyle::Override);
  bool clearStyle(unsigned long row, unsigned long col);

  const GridStyle* getRowStyle(unsigned long row) const;
  bool storeRowStyle(unsigned long row, const GridStyle& style,
                     GridStyle::Mode mode = GridStyle::Override);
  const GridStyle* getColStyle(unsigned long col) const;
  bool storeColStyle(unsigned long col, const GridStyle& style,
                     GridStyle::Mode mode = GridStyle::Override);

  /// Pixel sizes set for one row or column; -1 when none is set.
  int getRowHeight(unsigned long row) const;
  void setRowHeight(unsigned long row, int height);
  int getColWidth(unsigned long col) const;
  void setColWidth(unsigned long col, int width);

  /// A number that changes whenever what column `col` shows may have changed: one of its
  /// cells, a row's or the column's own style, or the shape. An index over one column's
  /// texts stays valid while it does not change.
  unsigned long long getColumnRevision(unsigned long col) const;

private:
  struct Row {
    std::vector<std::unique_ptr<GridStyle>> cells; // by column, 0 to the column count
    std::unique_ptr<GridStyle> style;
    int height = -1;
  };
  struct Col {
    std::unique_ptr<GridStyle> style;
    int width = -1;
    unsigned long long changed = 0; // the tick of its last cell or style change
  };
  std::unique_ptr<Row> newRow() const;
  void shapeChanged() { m_shapeChanged = ++m_tick; }
  void columnChanged(unsigned long col) { m_cols[col].changed = ++m_tick; }

  unsigned long long m_tick = 0;
  unsigned long long m_shapeChanged = 0;
  unsigned long long m_rowStylesChanged = 0;

  std::vector<std::unique_ptr<Row>> m_rows; // 0 is the header row
  std::vector<Col> m_cols;                  // 0 is the header column
};
