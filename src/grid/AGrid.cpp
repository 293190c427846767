// The dialog grid over the grid kit: counts with the disabled last row, headers, enabling,
// sizing and the default journal names.

#include "grid/AGrid.h"

#include "grid/JournalGridControl.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {
constexpr int kMsgInvalidDouble = 10041;
} // namespace

// A null grid counts as not locked, so neither constructor nor destructor touches it. Guards can
// be nested: an inner one finds the grid already unlocked and does nothing, and the outer one
// restores the lock.
GridUnlock::GridUnlock(GridCore* grid, bool unlockNow)
    : m_pGrid(grid), m_wasLocked(grid && grid->GetParam()->isLockReadOnly()) {
  // With unlockNow false the grid stays locked until the caller calls Unlock; the destructor locks
  // it again in both cases.
  if (m_wasLocked && unlockNow) Unlock();
}
GridUnlock::~GridUnlock() {
  if (m_wasLocked) Lock();
}
void GridUnlock::Unlock() { m_pGrid->GetParam()->setLockReadOnly(false); }
void GridUnlock::Lock() { m_pGrid->GetParam()->setLockReadOnly(true); }

AGrid::AGrid() : m_pJournal(std::make_unique<JournalGridCoreControl>(this, true)) {}

AGrid::~AGrid() {
  // An edit may still be open, and its event is closed before the window goes.
  m_pEditScope.reset();
  m_window.DestroyWindow();
}

void AGrid::initToUserControl(int id, CWnd* parent) {
  DBG_ASSERT_MSG(parent && parent->IsWindow() && id > 0, "a dialog grid needs its dialog's window");
  controlId(static_cast<unsigned>(id));
  CRect place;
  if (CWnd* item = parent->GetDlgItem(static_cast<unsigned>(id))) {
    // The place must be read before the item is destroyed; the grid then takes over the item's id.
    place = item->GetWindowRect();
    item->DestroyWindow();
  }
  DBG_ASSERT_MSG(m_window.Create(AString(L"GXWND"), AString(), parent, static_cast<unsigned>(id)),
                 "the dialog item could not be replaced by the grid");
  m_window.ModifyStyle(0, WS_CHILD | WS_VISIBLE);
  m_window.MoveWindow(place);
  if (place.Width() > 0 && place.Height() > 0) SetGridRect(place.Width(), place.Height());
  Initialize();
}

void AGrid::OnGridInitialUpdate() { GetParam()->setRowTracking(0); }

// --- counts and headers ---

void AGrid::setRowCount(int rows, int flags) {
  GridUnlock unlock(this, true);
  // Callers count without the disabled row, so it is taken off and put back behind the new last
  // row. Asking for 5 rows with it present leaves the kit with 6, and getRowCount answers 5.
  bool had = m_disabledLastRow;
  if (had) removeDisabledLastRow();
  DBG_ASSERT_MSG(rows >= 0 && SetRowCount(static_cast<unsigned long>(rows)), "row count refused");
  if (had) addDisabledLastRow();
}

int AGrid::getRowCount() { return static_cast<int>(GetRowCount()) - (m_disabledLastRow ? 1 : 0); }

void AGrid::setColCount(int cols, int flags) {
  GridUnlock unlock(this, true);
  DBG_ASSERT_MSG(cols >= 0 && SetColCount(static_cast<unsigned long>(cols)),
                 "column count refused");
}

int AGrid::getColCount() { return static_cast<int>(GetColCount()); }

void AGrid::removeCols(int col) {
  // Column 0 holds the row headers and is refused here, before a col below 0 could be cast to a
  // huge unsigned number.
  if (col < 1 || !RemoveCols(static_cast<unsigned long>(col), static_cast<unsigned long>(col)))
    dbgWarn(__LINE__, __FILE__, "failed to delete column");
}

void AGrid::addDisabledLastRow() {
  GridUnlock unlock(this, true);
  // A second call adds nothing, and without a column there is no cell to disable.
  if (m_disabledLastRow || GetColCount() < 1) return;
  unsigned long row = GetRowCount() + 1;
  // Goes to the kit directly, since setRowCount would itself call this method when the row is
  // present.
  SetRowCount(row);
  GridStyle look;
  look.setValue(AString()).setEnabled(false).setReadOnly(true);
  // Starts at column 0 so that the row's header cell is disabled too.
  for (unsigned long c = 0; c <= GetColCount(); ++c)
    StoreStyleRowCol(row, c, look, GridStyle::Override);
  m_disabledLastRow = true;
}

void AGrid::removeDisabledLastRow() {
  GridUnlock unlock(this, true);
  if (!m_disabledLastRow) return;
  DBG_ASSERT_MSG(GetRowCount() >= 1 && GetColCount() >= 1, "no disabled last row to take away");
  SetRowCount(GetRowCount() - 1);
  m_disabledLastRow = false;
}

void AGrid::setColumnHeader(int col, const AString& text) {
  GridUnlock unlock(this, true);
  // Row 0 holds the column headers, as column 0 holds the row headers.
  StoreStyleRowCol(0, static_cast<unsigned long>(col), GridStyle().setValue(text),
                   GridStyle::Override);
}

void AGrid::setRowHeader(int row, const AString& text) {
  GridUnlock unlock(this, true);
  StoreStyleRowCol(static_cast<unsigned long>(row), 0, GridStyle().setValue(text),
                   GridStyle::Override);
}

void AGrid::disableRowHeaders() {
  GridUnlock unlock(this, true);
  // The headers stay in the data with width 0, so the numbering of the other columns does not
  // change.
  GetParam()->getData()->setColWidth(0, 0);
  GetParam()->setColTracking(0xBA);
}

void AGrid::disableColumnHeaders() {
  GridUnlock unlock(this, true);
  GetParam()->getData()->setRowHeight(0, 0);
  GetParam()->setRowTracking(0xBA);
}

// --- cells ---

void AGrid::setCellString(int row, int col, const AString& text) {
  GridUnlock unlock(this, true);
  DBG_ASSERT_MSG(row >= 1 && col >= 1, "a display text outside the data cells");
  GridStyle style;
  // The text is for display: the cell is left disabled and read-only until enableCell opens it.
  style.setValue(text).setEnabled(false).setReadOnly(true);
  DBG_ASSERT_MSG(StoreStyleRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(col),
                                  style, GridStyle::Override),
                 "the cell refused its text");
}

AString AGrid::getCellString(int row, int col) {
  return GetValueRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(col));
}

void AGrid::enable(bool enabled, bool setLook) {
  GridStyle& standard = GetParam()->getStandardStyle();
  if (!enabled) {
    if (setLook) {
      GridColor grey = gridSysColor(GridSysGrayText);
      // Half of each grey component gives a darker text than plain grey: 128 becomes 64.
      standard.setInterior(GridBrush{gridSysColor(GridSysButtonFace)})
          .setTextColor(gridRgb(gridRed(grey) / 2, gridGreen(grey) / 2, gridBlue(grey) / 2))
          .setEnabled(false);
    }
    // Comes after the style change here, while the other branch lifts read-only before it changes
    // the style. Without setLook this switch is the sole effect.
    SetReadOnly(true);
  } else {
    SetReadOnly(false);
    if (setLook)
      standard.setInterior(GridBrush{gridSysColor(GridSysWindow)})
          .setTextColor(gridSysColor(GridSysWindowText))
          .setEnabled(true);
  }
}

void AGrid::enableCell(int row, int col, bool enabled, bool setLook) {
  GridUnlock unlock(this, true);
  auto r = static_cast<unsigned long>(row), c = static_cast<unsigned long>(col);
  GridStyle style;
  if (!enabled) {
    style.setEnabled(false).setReadOnly(true);
    if (setLook) style.setTextColor(gridSysColor(GridSysGrayText));
  } else {
    if (setLook) {
      const GridStyle& standard = GetParam()->getStandardStyle();
      style.setTextColor(standard.hasTextColor() ? standard.getTextColor()
                                                 : gridSysColor(GridSysWindowText));
    }
    // In a read-only grid, enabling a cell changes its text colour at most; the stored style then
    // says nothing about enabled or read-only.
    if (!IsReadOnly()) style.setEnabled(true).setReadOnly(false);
  }
  StoreStyleRowCol(r, c, style, GridStyle::Override);
}

bool AGrid::isCellEnabled(int row, int col) {
  GridStyle style;
  ComposeStyleRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(col), style);
  // A cell whose composed style has no enabled setting counts as enabled.
  return !style.hasEnabled() || style.getEnabled();
}

void AGrid::clear() {
  GridUnlock unlock(this, true);
  // Moves of the current cell caused by the clearing are not the user's and stay out of the
  // journal. It is a counter, not a flag, so that nested calls do not end the suppression early.
  ++m_suppressMoves;
  if (GetRowCount() >= 1 && GetColCount() >= 1) {
    GridData* data = GetParam()->getData();
    // Starts at 1 in both directions, so header texts survive. The cells are emptied before the
    // row count shrinks, because row 1 remains and must be blank.
    for (unsigned long r = 1; r <= GetRowCount(); ++r)
      for (unsigned long c = 1; c <= GetColCount(); ++c) data->clearStyle(r, c);
    SetRowCount(1);
  }
  --m_suppressMoves;
}

// --- current cell ---

bool AGrid::setActiveCell(int row, int col) {
  GridUnlock unlock(this, true);
  ++m_suppressMoves;
  // Negative numbers are stopped before the casts, which would turn them into huge indexes.
  bool ok = row >= 0 && col >= 0 &&
            SetCurrentCell(static_cast<unsigned long>(row), static_cast<unsigned long>(col));
  --m_suppressMoves;
  return ok;
}

bool AGrid::getActiveCell(int* row, int* col) const {
  unsigned long r = 0, c = 0;
  bool has = GetCurrentCell(&r, &c);
  if (row) *row = static_cast<int>(r);
  if (col) *col = static_cast<int>(c);
  return has;
}

// --- columns ---

void AGrid::setColWidth(int first, int last, int width) {
  if (first < 0 || last < first) return;
  SetColWidth(static_cast<unsigned long>(first), static_cast<unsigned long>(last), width);
}

// Shares the width left by the other columns among first to last, where a last of -1 means the
// final column. In a grid 400 wide with a header column of 40 and columns 1 to 3, each share is
// 360 / 3 - 2 = 118; columns 1 and 2 get 118 and column 3 gets 100.
void AGrid::sizeColsEvenly(int first, int last) {
  const int cols = getColCount();
  if (last == -1) last = cols;
  if (first < 0) first = 0;
  last = std::min(last, cols);
  const int count = last - first + 1;
  // Without a column to share the width out to there is nothing to do.
  if (count <= 0) return;
  int fixed = 0;
  // Asks the kit and not the override, which would report the final column stretched over the free
  // space and so count that space as taken.
  for (int c = 0; c <= cols; ++c)
    if (c < first || c > last) fixed += GridCore::GetColWidth(static_cast<unsigned long>(c));
  // A window narrower than the fixed columns leaves the shared ones at 0, never below.
  const int share = std::max((GetGridRectWidth() - fixed) / count - 2, 0);
  if (last > first) setColWidth(first, last - 1, share);
  // The last column is stored 18 narrower than the others; if it is also the grid's final column,
  // GetColWidth stretches it to the edge again.
  setColWidth(last, last, std::max(share - 18, 0));
}

// The list starts with the header column, so 4 widths create 3 columns in an empty grid. Columns 0
// to 2 then take the first three widths, and the fourth is not used because column 3 fills the
// rest.
void AGrid::setColWidths(const Arr<int>& widths) {
  if (widths.isEmpty()) return;
  // A grid that has columns keeps them: a list kept from an earlier opening sizes the
  // columns that exist and never reshapes the grid.
  if (getColCount() == 0) setColCount(widths.size() - 1);
  const int cols = getColCount();
  for (int c = 0; c < cols && c < widths.size(); ++c) setColWidth(c, c, widths[c]);
  // The stored width of 1 is a minimum: GetColWidth widens the final column to whatever the window
  // has left.
  setColWidth(cols, cols, 1);
}

void AGrid::getColWidths(Arr<int>* widths) {
  widths->clear();
  // The call goes through the override, so the final entry is the stretched width.
  for (int c = 0; c <= getColCount(); ++c)
    widths->append(GetColWidth(static_cast<unsigned long>(c)));
}

void AGrid::setColsOrSizeEvenly(Arr<int>& widths, int first, int last) {
  GridUnlock unlock(this, true);
  // The even sizes come first as a fallback: an empty list leaves them in place, otherwise the
  // listed widths replace them.
  sizeColsEvenly(first, last);
  setColWidths(widths);
}

// The last row is stretched to the bottom of the grid. With a height of 200 and rows 0 to 3 of 20
// each, row 3 reports 200 - 60 - 1 = 139. A row taller than the remaining space keeps its own
// height, and the header row is not stretched.
int AGrid::GetRowHeight(unsigned long row) {
  int own = GridCore::GetRowHeight(row);
  if (row != GetRowCount() || row == 0) return own;
  int above = 0;
  for (unsigned long r = 0; r < row; ++r) above += GridCore::GetRowHeight(r);
  return std::max(own, GetGridRectHeight() - above - 1);
}

int AGrid::GetColWidth(unsigned long col) {
  int own = GridCore::GetColWidth(col);
  if (col != GetColCount()) return own;
  int before = 0;
  // The kit's own widths are summed; only the final column is ever stretched, and it is not among
  // them.
  for (unsigned long c = 0; c < col; ++c) before += GridCore::GetColWidth(c);
  return std::max(own, GetGridRectWidth() - before - 1);
}

// --- editing ---

bool AGrid::InsertRows(unsigned long row, unsigned long count) {
  // Inserting can make the kit set the current cell again, which is not to be journaled as a move.
  ++m_suppressMoves;
  bool ok = GridCore::InsertRows(row, count);
  --m_suppressMoves;
  return ok;
}

bool AGrid::RemoveRows(unsigned long from, unsigned long to) {
  ++m_suppressMoves;
  bool ok = GridCore::RemoveRows(from, to);
  --m_suppressMoves;
  return ok;
}

bool AGrid::OnValidateCell(unsigned long row, unsigned long col) {
  // The edit's event stays open while the kit stores and ends it, so that what appears
  // meanwhile (a message, a dialog) is journaled inside it.
  m_pEditScope.reset();
  // The old scope is reset first because an assignment alone would record the new event before the
  // old scope ended.
  m_pEditScope = std::make_unique<JournalEventScope>(
      m_pJournal->recordEditCell(static_cast<int>(row), static_cast<int>(col)));
  // Set before the kit validates, so an edit that is then refused also marks the grid as modified.
  m_modified = true;
  return GridCore::OnValidateCell(row, col);
}

bool AGrid::OnEndEditing(unsigned long row, unsigned long col) {
  m_pEditScope.reset();
  return GridCore::OnEndEditing(row, col);
}

bool AGrid::OnCanceledEditing(unsigned long row, unsigned long col) {
  m_pEditScope.reset();
  // The edit's own scope has ended by now, so the cancelling is recorded beside that event and not
  // inside it.
  JournalEventScope scope(
      m_pJournal->recordCancelEditing(static_cast<int>(row), static_cast<int>(col)));
  return GridCore::OnCanceledEditing(row, col);
}

void AGrid::OnInitCurrentCell(unsigned long row, unsigned long col) {
  std::unique_ptr<JournalEvent> event;
  if (m_suppressMoves == 0)
    event = m_pJournal->recordMoveCurrentCell(static_cast<int>(row), static_cast<int>(col));
  // Tells OnMovedCurrentCell whether this move is in the journal already.
  m_moveRecorded = m_suppressMoves == 0;
  JournalEventScope scope(std::move(event));
  // Moves that the kit makes while it sets up the cell belong to the one recorded above.
  ++m_suppressMoves;
  GridCore::OnInitCurrentCell(row, col);
  --m_suppressMoves;
}

bool AGrid::RepeatCurrentCell() {
  ++m_suppressMoves;
  bool ok = GridCore::RepeatCurrentCell();
  --m_suppressMoves;
  return ok;
}

void AGrid::OnMovedCurrentCell(unsigned long row, unsigned long col) {
  // The kit reports a move right after setting the cell up: that move is recorded once.
  const bool recorded = m_moveRecorded;
  // Cleared at once, so that a later move reported without a new set-up is still recorded.
  m_moveRecorded = false;
  std::unique_ptr<JournalEvent> event;
  if (m_suppressMoves == 0 && !recorded)
    event = m_pJournal->recordMoveCurrentCell(static_cast<int>(row), static_cast<int>(col));
  JournalEventScope scope(std::move(event));
  GridCore::OnMovedCurrentCell(row, col);
}

bool AGrid::OnLButtonDblClkRowCol(unsigned long row, unsigned long col) {
  JournalEventScope scope(
      m_pJournal->recordLButtonDblClk(static_cast<int>(row), static_cast<int>(col)));
  // The handling sits in a method of its own so that it runs inside the journal event opened here.
  return onLButtonDblClkRowCol(row, col);
}

bool AGrid::onLButtonDblClkRowCol(unsigned long row, unsigned long col) {
  return GridCore::OnLButtonDblClkRowCol(row, col);
}

bool AGrid::OnValidateCellDbl(unsigned long row, unsigned long col) {
  // Named with its class so that an override of OnValidateCell which calls this method is not
  // entered again without end.
  if (!AGrid::OnValidateCell(row, col)) return false;
  GridControl* control = GetCurrentCellControl();
  double value = 0.0;
  // Without a current control there is no text to check and the cell passes.
  if (control && !control->getText().toDouble(value)) {
    SetWarningText(AString::loadString(kMsgInvalidDouble));
    return false;
  }
  return true;
}

bool AGrid::OnClickedButtonRowCol(unsigned long row, unsigned long col) {
  m_modified = true;
  return GridCore::OnClickedButtonRowCol(row, col);
}

bool AGrid::OnDeleteCell(unsigned long row, unsigned long col) {
  if ((row == 0 || col == 0) && !allowUserDeleteHeaders()) return false;
  return GridCore::OnDeleteCell(row, col);
}

// --- journal names: the texts of the descriptor column and row ---

const std::vector<int>& AGrid::rowsShowing(const AString& text) {
  // Static because the method returns a reference, which must outlive the call when no row
  // matches.
  static const std::vector<int> kNone;
  const GridData* data = GetParam()->getData();
  const int col = getJournalDescriptorColumn();
  const unsigned long long revision = data->getColumnRevision(static_cast<unsigned long>(col));
  // The index is rebuilt when the data object, the descriptor column or that column's revision has
  // changed. A rebuild empties the map, so references returned earlier must not be kept across
  // changes to the grid.
  if (data != m_pIndexedData || col != m_indexedColumn || revision != m_indexedRevision ||
      m_rowsByText.empty()) {
    m_rowsByText.clear();
    // Runs over the kit's rows, header and disabled last row included. Rising order matters,
    // because a row's place in its list is the number in its name.
    for (int r = 0; r <= static_cast<int>(GetRowCount()); ++r)
      m_rowsByText[getCellString(r, col).wstr()].push_back(r);
    m_pIndexedData = data;
    m_indexedColumn = col;
    m_indexedRevision = revision;
  }
  auto it = m_rowsByText.find(text.wstr());
  return it == m_rowsByText.end() ? kNone : it->second;
}

// A text that one row shows is its name. If rows 2 and 5 both show "Wall", row 5 is called "Wall
// #2"; if some row's text is literally "Wall #2", the name becomes "Wall ##2". descriptorToRow
// depends on this scheme.
bool AGrid::rowToDescriptor(int row, AString* out) {
  const AString text = getCellString(row, getJournalDescriptorColumn());
  const std::vector<int>& same = rowsShowing(text);
  *out = text;
  const auto at = std::find(same.begin(), same.end(), row);
  if (same.size() < 2 || at == same.end()) return true;
  // "text #n", with as many marks as it takes for the name to be no row's text.
  const std::wstring number = std::to_wstring(at - same.begin() + 1);
  std::wstring marks = L"#";
  while (!rowsShowing(AString(text.wstr() + L" " + marks + number)).empty()) marks += L"#";
  *out = AString(text.wstr() + L" " + marks + number);
  return true;
}

namespace {

// The columns (0 to `last`) whose text in `row` of the grid is `text`.
std::vector<int> colsShowing(AGrid& grid, int row, int last, const AString& text) {
  std::vector<int> cols;
  for (int c = 0; c <= last; ++c)
    if (grid.getCellString(row, c) == text) cols.push_back(c);
  return cols;
}

} // namespace

// Reads the name from its end: digits, then marks, then one space. "Wall ##12" gives the stem
// "Wall" and 12. The result 0 means that the text is no numbered name, and the stem is then left
// alone.
int AGrid::descriptorOccurrence(const std::wstring& d, std::wstring* stem) {
  size_t digits = d.size();
  while (digits > 0 && std::iswdigit(d[digits - 1])) --digits;
  size_t marks = digits;
  while (marks > 0 && d[marks - 1] == L'#') --marks;
  int n = 0;
  // The test for marks being 0 must precede the look at d[marks - 1], which would otherwise read
  // before the start.
  if (digits == d.size() || marks == digits || marks == 0 || d[marks - 1] != L' ' ||
      !AString(d.substr(digits)).toInt(n) || n < 1)
    return 0;
  *stem = d.substr(0, marks - 1);
  return n;
}

bool AGrid::colToDescriptor(int col, AString* out) {
  // Columns are few: they are named like rows, without an index.
  const int row = getJournalDescriptorRow(), last = static_cast<int>(GetColCount());
  const AString text = getCellString(row, col);
  *out = text;
  // Rising column order makes the number stable and lets descriptorToCol count the same way.
  const std::vector<int> same = colsShowing(*this, row, last, text);
  const auto at = std::find(same.begin(), same.end(), col);
  if (same.size() < 2 || at == same.end()) return true;
  const std::wstring number = std::to_wstring(at - same.begin() + 1);
  std::wstring marks = L"#";
  while (!colsShowing(*this, row, last, AString(text.wstr() + L" " + marks + number)).empty())
    marks += L"#";
  *out = AString(text.wstr() + L" " + marks + number);
  return true;
}

template <typename Showing>
bool AGrid::itemNamed(const AString& desc, Showing showing, int several, int* item) {
  // The whole text is tried first, so an item that literally shows "Wall #2" wins over the second
  // "Wall". The const reference serves both callers: it binds to the indexed list of rows and
  // keeps the temporary list of columns alive.
  const auto& same = showing(desc);
  if (same.size() == 1) {
    *item = same.front();
    return true;
  }
  // An ambiguous text also returns false, but item then holds the caller's special value; the
  // failures further down leave item unchanged.
  if (same.size() > 1) {
    *item = several;
    return false;
  }
  // "text #n" (or "text ##n", and so on): the n-th of the items that show the text.
  std::wstring stem;
  const int n = descriptorOccurrence(desc.wstr(), &stem);
  if (n < 1) return false;
  const auto& items = showing(AString(stem));
  // A text shown once is never given a number, so a numbered name for it is refused, as is a
  // number beyond the last match.
  if (items.size() < 2 || static_cast<size_t>(n) > items.size()) return false;
  *item = items[static_cast<size_t>(n - 1)];
  return true;
}

bool AGrid::descriptorToRow(const AString& desc, int* row) {
  // The return type is spelled out because a lambda would otherwise return a copy of the indexed
  // list.
  return itemNamed(
      desc, [this](const AString& text) -> const std::vector<int>& { return rowsShowing(text); },
      kDescriptorNamesSeveralRows, row);
}

bool AGrid::descriptorToCol(const AString& desc, int* col) {
  const int row = getJournalDescriptorRow(), last = static_cast<int>(GetColCount());
  return itemNamed(
      desc, [&](const AString& text) { return colsShowing(*this, row, last, text); },
      kDescriptorNamesSeveralColumns, col);
}
