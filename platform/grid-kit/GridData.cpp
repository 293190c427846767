// The grid kit's cell store: rows by pointer, each with its cells by column.

#include "grid-kit/GridData.h"
#include "grid-kit/GridRange.h"

#include <algorithm>

// A default range is the cell (0, 0), not an empty range, so uniting with one pulls top and left
// to 0. Uniting (2, 3, 4, 5) with (1, 4, 3, 7) gives (1, 3, 4, 7).
void GridRange::unite(const GridRange& o) {
  top = std::min(top, o.top);
  left = std::min(left, o.left);
  bottom = std::max(bottom, o.bottom);
  right = std::max(right, o.right);
}

GridData::GridData() {
  m_rows.push_back(newRow());
  m_cols.resize(1);
  // The row was made while m_cols was still empty, so its cells are brought to one here to match
  // the header column.
  m_rows[0]->cells.resize(1);
}

GridData::~GridData() = default;

std::unique_ptr<GridData::Row> GridData::newRow() const {
  auto row = std::make_unique<Row>();
  row->cells.resize(m_cols.size());
  return row;
}

void GridData::setRowCount(unsigned long n) {
  shapeChanged();
  if (n + 1 < m_rows.size()) {
    // Only shrinking goes through resize: growing that way would add null row pointers, and the
    // other methods dereference rows unchecked. With n = 0 the header row stays.
    m_rows.resize(n + 1);
    return;
  }
  while (m_rows.size() < n + 1) m_rows.push_back(newRow());
}

void GridData::setColCount(unsigned long n) {
  shapeChanged();
  m_cols.resize(n + 1);
  // Each row must hold as many cells as m_cols has entries, since getStyle and storeStyle check
  // the column against m_cols alone.
  for (auto& row : m_rows) row->cells.resize(n + 1);
}

bool GridData::insertRows(unsigned long row, unsigned long count) {
  // A row equal to m_rows.size() appends: with three data rows the size is 4, and new rows at 4
  // follow the last. Row 0 is refused, so the header keeps its place.
  if (row < 1 || row > m_rows.size()) return false;
  std::vector<std::unique_ptr<Row>> fresh;
  shapeChanged();
  for (unsigned long i = 0; i < count; ++i) fresh.push_back(newRow());
  m_rows.insert(m_rows.begin() + static_cast<long>(row), std::make_move_iterator(fresh.begin()),
                std::make_move_iterator(fresh.end()));
  return true;
}

bool GridData::removeRows(unsigned long from, unsigned long to) {
  if (from < 1 || from > to || to >= m_rows.size()) return false;
  shapeChanged();
  // The erased span is half-open while `to` is inclusive: removing 2 to 3 erases from index 2 up
  // to, but not including, 4.
  m_rows.erase(m_rows.begin() + static_cast<long>(from),
               m_rows.begin() + static_cast<long>(to) + 1);
  return true;
}

bool GridData::insertCols(unsigned long col, unsigned long count) {
  if (col < 1 || col > m_cols.size()) return false;
  shapeChanged();
  std::vector<Col> fresh(count);
  m_cols.insert(m_cols.begin() + static_cast<long>(col), std::make_move_iterator(fresh.begin()),
                std::make_move_iterator(fresh.end()));
  for (auto& row : m_rows) {
    // Style pointers cannot be copied, so the gap is filled by moving in a vector of nulls instead
    // of repeating one value.
    std::vector<std::unique_ptr<GridStyle>> empty(count);
    row->cells.insert(row->cells.begin() + static_cast<long>(col),
                      std::make_move_iterator(empty.begin()), std::make_move_iterator(empty.end()));
  }
  return true;
}

bool GridData::removeCols(unsigned long from, unsigned long to) {
  if (from < 1 || from > to || to >= m_cols.size()) return false;
  shapeChanged();
  m_cols.erase(m_cols.begin() + static_cast<long>(from),
               m_cols.begin() + static_cast<long>(to) + 1);
  for (auto& row : m_rows)
    row->cells.erase(row->cells.begin() + static_cast<long>(from),
                     row->cells.begin() + static_cast<long>(to) + 1);
  return true;
}

bool GridData::moveDataRows(unsigned long first, unsigned long last,
                            const std::vector<unsigned long>& order) {
  if (first < 1 || first > last || last >= m_rows.size() || order.size() != last - first + 1)
    return false;
  std::vector<char> seen(order.size(), 0);
  // With the length already matched, being in range and unrepeated proves that each row is named
  // once. The check ends before the first move, so a bad order leaves the rows untouched.
  for (unsigned long source : order) {
    if (source < first || source > last || seen[source - first]) return false;
    seen[source - first] = 1;
  }
  shapeChanged();
  // Rows pass through a second vector, as writing in place would overwrite rows still to be read.
  // For first = 2 and order {4, 2, 3}, old row 4 lands at 2, old 2 at 3 and old 3 at 4, with their
  // styles and heights.
  std::vector<std::unique_ptr<Row>> moved(order.size());
  for (size_t i = 0; i < order.size(); ++i) moved[i] = std::move(m_rows[order[i]]);
  for (size_t i = 0; i < order.size(); ++i) m_rows[first + i] = std::move(moved[i]);
  return true;
}

// The store keeps ownership of the style. The pointer survives row moves and insertions, but not
// clearStyle on the cell or the removal of its row or column.
const GridStyle* GridData::getStyle(unsigned long row, unsigned long col) const {
  if (row >= m_rows.size() || col >= m_cols.size()) return nullptr;
  return m_rows[row]->cells[col].get();
}

bool GridData::storeStyle(unsigned long row, unsigned long col, const GridStyle& style,
                          GridStyle::Mode mode) {
  if (row >= m_rows.size() || col >= m_cols.size()) return false;
  // This must follow the range check, because columnChanged indexes m_cols unchecked.
  columnChanged(col);
  auto& cell = m_rows[row]->cells[col];
  if (!cell) cell = std::make_unique<GridStyle>();
  cell->changeStyle(style, mode);
  return true;
}

bool GridData::clearStyle(unsigned long row, unsigned long col) {
  if (row >= m_rows.size() || col >= m_cols.size()) return false;
  columnChanged(col);
  m_rows[row]->cells[col].reset();
  return true;
}

const GridStyle* GridData::getRowStyle(unsigned long row) const {
  return row < m_rows.size() ? m_rows[row]->style.get() : nullptr;
}

bool GridData::storeRowStyle(unsigned long row, const GridStyle& style, GridStyle::Mode mode) {
  if (row >= m_rows.size()) return false;
  // A row's style reaches across the columns, so one shared tick moves the revision of them all.
  m_rowStylesChanged = ++m_tick;
  auto& s = m_rows[row]->style;
  if (!s) s = std::make_unique<GridStyle>();
  s->changeStyle(style, mode);
  return true;
}

const GridStyle* GridData::getColStyle(unsigned long col) const {
  return col < m_cols.size() ? m_cols[col].style.get() : nullptr;
}

bool GridData::storeColStyle(unsigned long col, const GridStyle& style, GridStyle::Mode mode) {
  if (col >= m_cols.size()) return false;
  columnChanged(col);
  auto& s = m_cols[col].style;
  if (!s) s = std::make_unique<GridStyle>();
  s->changeStyle(style, mode);
  return true;
}

int GridData::getRowHeight(unsigned long row) const {
  return row < m_rows.size() ? m_rows[row]->height : -1;
}
void GridData::setRowHeight(unsigned long row, int height) {
  if (row < m_rows.size()) m_rows[row]->height = height;
}
int GridData::getColWidth(unsigned long col) const {
  return col < m_cols.size() ? m_cols[col].width : -1;
}
void GridData::setColWidth(unsigned long col, int width) {
  if (col < m_cols.size()) m_cols[col].width = width;
}

unsigned long long GridData::getColumnRevision(unsigned long col) const {
  // Every change takes a new tick, so the latest of the ticks that concern the column
  // moves whenever one of them does.
  const unsigned long long cell = col < m_cols.size() ? m_cols[col].changed : 0;
  // With the shape last changed at tick 3, a row style at 4 and this column at 5, the result is 5;
  // the next row style takes tick 6 and lifts it to 6.
  return std::max({m_shapeChanged, m_rowStylesChanged, cell});
}
