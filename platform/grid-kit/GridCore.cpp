// The grid kit's engine: shape, styles, metrics, the current cell with its control, the
// editing sequence, selections and covered cells.

#include "grid-kit/GridCore.h"

#include <algorithm>

// Runs a grid over a parameter object that holds its data, standard style and covered cells. Cell
// reads go through the virtual GetStyleRowCol and cell writes through StoreStyleRowCol, so a
// derived grid can keep its cells elsewhere. The current cell is m_row and m_col, which count only
// while m_hasCurrent is set; its control is found by the id in its style. Moving, repeating,
// transferring and column tracking end an edit through finishEditing, which can refuse. The
// constructor calls the factory while only the base part exists, so overrides in derived grids do
// not run then; Initialize reaches them later.
GridCore::GridCore() : m_ownedParam(std::make_unique<GridParam>()) {
  m_param = m_ownedParam.get();
  if (GridControlFactory* factory = gridControlFactory()) factory->InitializeGridComponents(this);
}

GridCore::~GridCore() = default;

void GridCore::SetParam(GridParam* param, bool owned) {
  if (owned) {
    m_ownedParam.reset(param);
  } else if (m_ownedParam.get() != param) {
    // Frees the owned object when a borrowed one takes its place. Handing the grid its own object
    // back as borrowed skips this, so it stays alive and owned.
    m_ownedParam.reset();
  }
  m_param = param;
}

void GridCore::Initialize() {
  if (m_initialized) return;
  // Set before the callback, so an Initialize called from inside OnGridInitialUpdate returns at
  // once instead of recursing.
  m_initialized = true;
  OnGridInitialUpdate();
}

// --- shape ---

unsigned long GridCore::GetRowCount() { return m_param->getData()->getRowCount(); }
unsigned long GridCore::GetColCount() { return m_param->getData()->getColCount(); }

bool GridCore::SetRowCount(unsigned long rows) {
  m_param->getData()->setRowCount(rows);
  // Row indexes run from 0 to the count inclusive, so a current row equal to the new count stays
  // current.
  if (m_hasCurrent && m_row > rows) m_hasCurrent = false;
  return true;
}

bool GridCore::SetColCount(unsigned long cols) {
  m_param->getData()->setColCount(cols);
  if (m_hasCurrent && m_col > cols) m_hasCurrent = false;
  return true;
}

bool GridCore::InsertRows(unsigned long row, unsigned long count) {
  bool ok = m_param->getData()->insertRows(row, count);
  // A current row at or after the insertion point shifts with it: row 5 becomes row 7 when 2 rows
  // go in at row 3.
  if (ok && m_hasCurrent && m_row >= row) m_row += count;
  return ok;
}

bool GridCore::RemoveRows(unsigned long from, unsigned long to) {
  bool ok = m_param->getData()->removeRows(from, to);
  // Removing rows 3 to 5 drops a current cell in those rows and moves a current row 8 to 8 - 3 =
  // 5.
  if (ok && m_hasCurrent) {
    if (m_row >= from && m_row <= to)
      m_hasCurrent = false;
    else if (m_row > to)
      m_row -= to - from + 1;
  }
  return ok;
}

bool GridCore::InsertCols(unsigned long col, unsigned long count) {
  return m_param->getData()->insertCols(col, count);
}

bool GridCore::RemoveCols(unsigned long from, unsigned long to) {
  bool ok = m_param->getData()->removeCols(from, to);
  if (ok && m_hasCurrent && m_col >= from) m_hasCurrent = false;
  return ok;
}

// --- styles ---

void GridCore::composeFrom(const GridData& data, const GridStyle& standard, unsigned long row,
                           unsigned long col, GridStyle& style) {
  // Starts from an empty style, so nothing the caller left in it survives. The calls below run
  // from the most specific layer to the least, which puts a row's attribute ahead of a column's.
  style = GridStyle();
  if (const GridStyle* own = data.getStyle(row, col)) style = *own;
  if (const GridStyle* r = data.getRowStyle(row)) style.inheritFrom(*r);
  if (const GridStyle* c = data.getColStyle(col)) style.inheritFrom(*c);
  style.inheritFrom(standard);
}

bool GridCore::GetStyleRowCol(unsigned long row, unsigned long col, GridStyle& style) {
  if (row > GetRowCount() || col > GetColCount()) return false;
  composeFrom(*m_param->getData(), m_param->getStandardStyle(), row, col, style);
  return true;
}

bool GridCore::StoreStyleRowCol(unsigned long row, unsigned long col, const GridStyle& style,
                                GridStyle::Mode mode) {
  return m_param->getData()->storeStyle(row, col, style, mode);
}

bool GridCore::ComposeStyleRowCol(unsigned long row, unsigned long col, GridStyle& style) {
  // Cleared here too, because GetStyleRowCol leaves the style untouched when the cell is out of
  // range. Callers that ignore the result, such as GetValueRowCol, then read a default style.
  style = GridStyle();
  return GetStyleRowCol(row, col, style);
}

bool GridCore::SetStyleRange(const GridRange& range, const GridStyle& style, GridStyle::Mode mode) {
  if (range.bottom > GetRowCount() || range.right > GetColCount()) return false;
  bool ok = true;
  for (unsigned long r = range.top; r <= range.bottom; ++r)
    for (unsigned long c = range.left; c <= range.right; ++c) {
      // The test uses the composed style, so a read-only attribute inherited from the row, column
      // or standard style protects the cell as well.
      if (m_param->isLockReadOnly()) {
        GridStyle now;
        ComposeStyleRowCol(r, c, now);
        if (now.getReadOnly()) {
          // A refused cell makes the whole call answer false, but the remaining cells are still
          // written.
          ok = false;
          continue;
        }
      }
      // The store stands left of the && so that it still runs after an earlier cell has failed.
      ok = StoreStyleRowCol(r, c, style, mode) && ok;
    }
  return ok;
}

bool GridCore::SetValueRange(const GridRange& range, const AString& value) {
  GridStyle style;
  style.setValue(value);
  return SetStyleRange(range, style, GridStyle::Override);
}

AString GridCore::GetValueRowCol(unsigned long row, unsigned long col) {
  GridStyle style;
  ComposeStyleRowCol(row, col, style);
  return style.getValue();
}

// --- metrics ---

int GridCore::GetRowHeight(unsigned long row) {
  int h = m_param->getData()->getRowHeight(row);
  // A negative height means none is set and takes the default, while 0 is kept and hides the row.
  // The zoom rounds down: 25 pixels at 50 percent give 12.
  if (h < 0) h = m_param->getDefaultRowHeight();
  return h * m_zoom / 100;
}

int GridCore::GetColWidth(unsigned long col) {
  int w = m_param->getData()->getColWidth(col);
  if (w < 0) w = m_param->getDefaultColWidth();
  return w * m_zoom / 100;
}

bool GridCore::SetColWidth(unsigned long first, unsigned long last, int width, const int* widths,
                           unsigned, int) {
  if (first > last || last > GetColCount()) return false;
  // The array is indexed from `first`, so widths[0] belongs to that column. Its values are passed
  // on as given, while the single width is raised to at least 0.
  for (unsigned long c = first; c <= last; ++c)
    m_param->getData()->setColWidth(c, widths ? widths[c - first] : std::max(width, 0));
  return true;
}

bool GridCore::SetRowHeight(unsigned long first, unsigned long last, int height) {
  if (first > last || last > GetRowCount()) return false;
  for (unsigned long r = first; r <= last; ++r)
    m_param->getData()->setRowHeight(r, std::max(height, 0));
  return true;
}

void GridCore::ResizeColWidthsToFit(unsigned long col) {
  int width = 0;
  for (unsigned long r = 0; r <= GetRowCount(); ++r) {
    GridRange block;
    unsigned long spanned = 1;
    if (GridRange* b = GetCoveredCellsRowCol(r, col, block)) {
      if (b->left != col) continue; // drawn from its first column
      spanned = b->right - b->left + 1;
    }
    int text = GetValueRowCol(r, col).getLength() * 8 + 6;
    // Takes this column's share of a covered block, rounded up: 5 characters need 46 pixels, and
    // over 3 columns that is (46 + 2) / 3 = 16.
    width = std::max(width, static_cast<int>((text + spanned - 1) / spanned));
  }
  SetColWidth(col, col, width);
}

bool GridCore::IsScrollBarShown(bool vertical) {
  const ScrollBarMode mode = GetScrollBarMode(vertical);
  if (mode != ScrollBarAsNeeded) return mode == ScrollBarAlways;
  // As needed: when what the grid holds is longer than its rectangle.
  const unsigned long count = vertical ? GetRowCount() : GetColCount();
  const int room = vertical ? m_rectHeight : m_rectWidth;
  int used = 0;
  // Stops once the room is exceeded, so a long grid is not measured to its end. Contents that fill
  // the rectangle exactly need no bar.
  for (unsigned long i = 0; i <= count && used <= room; ++i)
    used += vertical ? GetRowHeight(i) : GetColWidth(i);
  return used > room;
}

unsigned long GridCore::GetLastVisibleRow() {
  unsigned long rows = GetRowCount();
  int used = 0;
  unsigned long frozen = std::min(GetFrozenRows(), rows);
  for (unsigned long r = 0; r <= frozen; ++r) used += GetRowHeight(r);
  // The top row may lie among the frozen rows (it starts at 0); the maximum keeps those from being
  // counted twice.
  unsigned long r = std::max(m_topRow, frozen + 1);
  unsigned long last = frozen;
  // A row that starts inside the rectangle counts even if it is cut off: with a height of 100,
  // rows of 30 and none frozen, an unscrolled grid ends at row 3, which starts at 90.
  for (; r <= rows && used < m_rectHeight; ++r) {
    used += GetRowHeight(r);
    last = r;
  }
  return last;
}

unsigned long GridCore::GetLastVisibleCol() {
  unsigned long cols = GetColCount();
  int used = 0;
  unsigned long last = 0;
  for (unsigned long c = 0; c <= cols && used < m_rectWidth; ++c) {
    used += GetColWidth(c);
    last = c;
  }
  return last;
}

// --- drawing ---

bool GridCore::LockUpdate(bool lock) {
  bool previous = m_lockUpdate;
  m_lockUpdate = lock;
  // The lock is a flag and not a counter, so nested users must put back the state they were given.
  // Unlocking a grid that was not locked draws nothing.
  if (previous && !lock) Redraw();
  return previous;
}

void GridCore::Redraw() {
  if (m_lockUpdate) return;
  ++m_redraws;
  unsigned long lastRow = GetLastVisibleRow(), lastCol = GetLastVisibleCol();
  unsigned long frozen = std::min(GetFrozenRows(), lastRow);
  GridStyle style;
  auto drawRow = [&](unsigned long r) {
    for (unsigned long c = 0; c <= lastCol; ++c) {
      if (GetColWidth(c) == 0 || GetRowHeight(r) == 0) continue;
      // Composing is all the drawing there is, but it still runs a derived grid's GetStyleRowCol
      // for each visible cell.
      ComposeStyleRowCol(r, c, style);
      ++m_drawnCells;
    }
  };
  for (unsigned long r = 0; r <= frozen; ++r) drawRow(r);
  for (unsigned long r = std::max(m_topRow, frozen + 1); r <= lastRow; ++r) drawRow(r);
}

bool GridCore::IsReadOnly() { return m_param->isReadOnly(); }

// --- current cell and controls ---

bool GridCore::GetCurrentCell(unsigned long* row, unsigned long* col) const {
  // The position is written even without a current cell, so the result must be checked before it
  // is used.
  if (row) *row = m_row;
  if (col) *col = m_col;
  return m_hasCurrent;
}

bool GridCore::canBeCurrent(unsigned long row, unsigned long col) {
  // The header counts are themselves the last header indexes: with the default 0, row 0 is refused
  // and row 1 is the first allowed.
  if (row <= GetHeaderRows() || col <= GetHeaderCols() || row > GetRowCount() ||
      col > GetColCount())
    return false;
  GridStyle style;
  ComposeStyleRowCol(row, col, style);
  return style.getEnabled();
}

bool GridCore::finishEditing() {
  GridControl* control = GetCurrentCellControl();
  if (!control || !control->isActive()) return true;
  // Copied so that validating, storing and ending name the same cell even if a callback moves the
  // current one.
  unsigned long row = m_row, col = m_col;
  // Cleared so that a refusal shows only what this validation set, not an older warning.
  m_warningText.clear();
  if (!OnValidateCell(row, col)) {
    // The edit stays; the grid shows why.
    m_shownWarning = m_warningText;
    return false;
  }
  // Text that was not modified is not written back, so merely opening and leaving a cell stores
  // nothing in it.
  if (control->isModified()) {
    GridStyle value;
    value.setValue(control->getText());
    StoreStyleRowCol(row, col, value, GridStyle::Override);
    control->setModified(false);
  }
  control->setActive(false);
  OnEndEditing(row, col);
  return true;
}

bool GridCore::SetCurrentCell(unsigned long row, unsigned long col) {
  if (!canBeCurrent(row, col)) return false;
  // Moving to the cell that is already current succeeds without callbacks and leaves its edit
  // running; RepeatCurrentCell is the way to store and reload it.
  if (m_hasCurrent && m_row == row && m_col == col) return true;
  if (!finishEditing()) return false;
  // The edit is already stored and ended by now, so a refusal here keeps the old cell current but
  // does not reopen the edit.
  if (m_hasCurrent && !OnLeftCell(m_row, m_col, row, col)) return false;
  m_hasCurrent = true;
  m_row = row;
  m_col = col;
  // GetCurrentCellControl loads a control only when its position differs. The explicit init also
  // refreshes one that last served this same cell and may hold old text.
  if (GridControl* control = GetCurrentCellControl()) control->init(row, col);
  OnInitCurrentCell(row, col);
  OnMovedCurrentCell(row, col);
  return true;
}

bool GridCore::RepeatCurrentCell() {
  if (!m_hasCurrent || !finishEditing()) return false;
  // Old and new position are the same, which lets an override tell a repeat from a move.
  if (!OnLeftCell(m_row, m_col, m_row, m_col)) return false;
  if (GridControl* control = GetCurrentCellControl()) control->init(m_row, m_col);
  OnInitCurrentCell(m_row, m_col);
  return true;
}

void GridCore::RegisterControl(unsigned id, std::unique_ptr<GridControl> control) {
  // Registering an id again destroys its earlier control, so pointers obtained for it before are
  // no longer valid.
  m_controls[id] = std::move(control);
}

// Looks among the kept controls, then asks the factory, then falls back on the built-in kinds. The
// result is kept under its id, so cells naming the same id share one object, with one text and one
// active flag.
GridControl* GridCore::GetRegisteredControl(unsigned id) {
  auto it = m_controls.find(id);
  if (it != m_controls.end()) return it->second.get();
  std::unique_ptr<GridControl> made;
  if (GridControlFactory* factory = gridControlFactory()) made = factory->CreateControl(id, this);
  if (!made) {
    switch (id) {
    case GridIdEdit: made = std::make_unique<GridEditControl>(this); break;
    case GridIdPushButton: made = std::make_unique<GridPushButtonControl>(this); break;
    case GridIdCombo: made = std::make_unique<GridComboControl>(this); break;
    case GridIdSpin: made = std::make_unique<GridEditControl>(this, GridIdSpin); break;
    default: made = std::make_unique<GridStaticControl>(this, id); break;
    }
  }
  GridControl* raw = made.get();
  m_controls[id] = std::move(made);
  return raw;
}

GridControl* GridCore::GetControl(unsigned long row, unsigned long col) {
  GridStyle style;
  if (!ComposeStyleRowCol(row, col, style)) return nullptr;
  return GetRegisteredControl(style.getControl());
}

GridControl* GridCore::GetCurrentCellControl() {
  if (!m_hasCurrent) return nullptr;
  GridControl* control = GetControl(m_row, m_col);
  // A control serves the current cell only once loaded for it.
  if (control && (control->getRow() != m_row || control->getCol() != m_col))
    control->init(m_row, m_col);
  return control;
}

bool GridCore::IsActiveCurrentCell() const {
  if (!m_hasCurrent) return false;
  // Searches the controls that exist already, because GetCurrentCellControl could create or reload
  // one.
  for (const auto& [id, control] : m_controls)
    if (control->isActive() && control->getRow() == m_row && control->getCol() == m_col)
      return true;
  return false;
}

bool GridCore::StartEditing() {
  GridControl* control = GetCurrentCellControl();
  if (!control) return false;
  if (control->isActive()) return true;
  GridStyle style;
  ComposeStyleRowCol(m_row, m_col, style);
  if (!control->canEdit() || IsReadOnly() || style.getReadOnly() || !style.getEnabled())
    return false;
  if (!OnStartEditing(m_row, m_col)) return false;
  // Loaded after OnStartEditing, so a value the callback changed is the one edited, and the
  // modified flag starts off clear.
  control->init(m_row, m_col);
  control->setActive(true);
  return true;
}

bool GridCore::TransferCurrentCell() { return finishEditing(); }

bool GridCore::CancelEditing() {
  GridControl* control = GetCurrentCellControl();
  if (!control || !control->isActive()) return false;
  unsigned long row = m_row, col = m_col;
  // Runs while the control is still active and holds the typed text; the init after it brings back
  // the stored text.
  OnCanceledEditing(row, col);
  control->init(row, col);
  control->setActive(false);
  OnEndEditing(row, col);
  return true;
}

// --- selections ---

void GridCore::SetSelection(const GridRange* range) {
  m_selection.clear();
  if (range) m_selection.push_back(*range);
}

GridRange* GridCore::GetCoveredCellsRowCol(unsigned long row, unsigned long col, GridRange& range) {
  for (const GridRange& block : m_param->getCoveredCells())
    if (block.contains(row, col)) {
      // The result points at the caller's own object, so it lives only as long as that does.
      // Without a match the object is left unchanged.
      range = block;
      return &range;
    }
  return nullptr;
}

bool GridCore::MergeCoveredCells(GridRange& area) {
  bool grew = false;
  // Growth down or right is met within the same pass, but growth up or left needs another. From
  // row 2, columns 2 to 3, a block over rows 1 to 2 of column 3 adds row 1; only the next pass
  // finds a block there over columns 1 to 2.
  for (bool again = true; again;) {
    again = false;
    for (unsigned long r = area.top; r <= area.bottom; ++r)
      for (unsigned long c = area.left; c <= area.right; ++c) {
        GridRange block;
        if (!GetCoveredCellsRowCol(r, c, block)) continue;
        GridRange before = area;
        area.unite(block);
        if (!(before == area)) again = grew = true;
      }
  }
  return grew;
}

void GridCore::SetCoveredCellsRowCol(unsigned long top, unsigned long left, unsigned long bottom,
                                     unsigned long right) {
  m_param->addCoveredCells(GridRange(top, left, bottom, right));
}

bool GridCore::OnStartTracking(unsigned long) { return finishEditing(); }

void GridCore::ActivateGrid(bool active) {
  if (m_activeGrid == active) return;
  // Set before the callback, so OnActivateGrid already sees the new state in isActiveGrid.
  m_activeGrid = active;
  OnActivateGrid(active);
}
