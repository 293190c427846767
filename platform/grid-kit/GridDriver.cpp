// The one driver of grids: a user's actions as the kit's callbacks see them.

#include "grid-kit/GridDriver.h"

#include <algorithm>

bool GridDriver::click(unsigned long row, unsigned long col) {
  // The pending edit goes first: if it is refused, the selection and the current cell stay as they
  // were.
  if (!m_grid.TransferCurrentCell()) return false;
  if (!m_grid.GetSelectedRanges().empty()) {
    m_grid.SetSelection(nullptr);
    m_grid.OnChangedSelection(nullptr, false);
  }
  return m_grid.SetCurrentCell(row, col);
}

bool GridDriver::type(const AString& text) {
  if (!m_grid.StartEditing()) return false;
  GridControl* control = m_grid.GetCurrentCellControl();
  unsigned long row = 0, col = 0;
  m_grid.GetCurrentCell(&row, &col);
  control->setText(text);
  // The text is put in the control here, not stored in the cell; a later enter() or click()
  // transfers it.
  control->setModified(true);
  m_grid.OnModifyCell(row, col);
  return true;
}

bool GridDriver::enter() { return m_grid.TransferCurrentCell(); }

bool GridDriver::escape() { return m_grid.CancelEditing(); }

bool GridDriver::doubleClick(unsigned long row, unsigned long col) {
  if (!click(row, col)) return false;
  return m_grid.OnLButtonDblClkRowCol(row, col);
}

bool GridDriver::pressButton(unsigned long row, unsigned long col) {
  if (!click(row, col)) return false;
  // The click has made this cell current, so the current cell's control is the one to press. When
  // it is no button the answer is false, but the click stands.
  GridControl* control = m_grid.GetCurrentCellControl();
  if (!control || !control->isButton()) return false;
  control->onPressButton();
  return true;
}

bool GridDriver::dragColumn(unsigned long col, int width) {
  // Column 0, the header column, passes the range check; the grid's own callbacks may still refuse
  // it.
  if (col > m_grid.GetColCount() || !m_grid.OnTrackColWidth(col)) return false;
  if (!m_grid.OnStartTracking(col)) return false;
  return m_grid.SetColWidth(col, col, width);
}

bool GridDriver::selectRange(unsigned long top, unsigned long left, unsigned long bottom,
                             unsigned long right) {
  if (!m_grid.TransferCurrentCell()) return false;
  // The callback gets the corner where the drag began, before sorting. A drag from (5, 4) to (2,
  // 1) starts at (5, 4) but selects the range (2, 1, 5, 4).
  if (!m_grid.OnStartSelection(top, left)) return false;
  GridRange range(std::min(top, bottom), std::min(left, right), std::max(top, bottom),
                  std::max(left, right));
  if (!m_grid.CanChangeSelection(range, false)) return false;
  // Merging may change the range, so it comes before the range is set and reported.
  if (m_grid.getComponents() & GridCompCoveredCells) m_grid.MergeCoveredCells(range);
  m_grid.SetSelection(&range);
  m_grid.OnChangedSelection(&range, true);
  m_grid.OnChangedSelection(&range, false);
  return true;
}
