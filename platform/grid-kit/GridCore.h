/// \file GridCore.h
/// The grid kit's engine, headless: the shape and styles of a grid over its parameter
/// object, fixed pixel metrics, the current cell and its control, editing, selections,
/// covered cells and column tracking. Grids derive from it and override its callbacks;
/// users (and the journal's playback) act on it through `GridDriver`.
///
/// Editing runs the callbacks in one order: OnStartEditing, OnModifyCell, then on leaving
/// or confirming OnValidateCell (false keeps the edit and shows the warning text),
/// StoreStyleRowCol, OnEndEditing; a move then runs OnLeftCell, OnInitCurrentCell and
/// OnMovedCurrentCell. Cancelling runs OnCanceledEditing in place of validating and storing.
#pragma once

#include "grid-kit/GridControl.h"
#include "grid-kit/GridParam.h"
#include "grid-kit/GridRange.h"

#include <map>
#include <memory>
#include <vector>

class GridCore {
public:
  GridCore();
  virtual ~GridCore();
  GridCore(const GridCore&) = delete;
  GridCore& operator=(const GridCore&) = delete;

  // --- parameter object and initialisation ---
  GridParam* GetParam() const { return m_param; }
  /// Attaches a parameter object; with `owned` the grid deletes it.
  void SetParam(GridParam* param, bool owned);
  /// Initialises the grid (runs OnGridInitialUpdate once).
  void Initialize();
  bool isInitialized() const { return m_initialized; }
  /// The components the factory installed (GridComponent bits).
  unsigned getComponents() const { return m_components; }
  void addComponents(unsigned bits) { m_components |= bits; }

  // --- shape ---
  virtual unsigned long GetRowCount();
  virtual unsigned long GetColCount();
  virtual bool SetRowCount(unsigned long rows);
  virtual bool SetColCount(unsigned long cols);
  virtual bool InsertRows(unsigned long row, unsigned long count);
  virtual bool RemoveRows(unsigned long from, unsigned long to);
  virtual bool InsertCols(unsigned long col, unsigned long count);
  virtual bool RemoveCols(unsigned long from, unsigned long to);
  /// Rows and columns that cannot become current (the kit's header row and column 0 and
  /// any further ones), and those that stay in view when the grid scrolls.
  virtual unsigned long GetHeaderRows() { return 0; }
  virtual unsigned long GetHeaderCols() { return 0; }
  virtual unsigned long GetFrozenRows() { return 0; }
  virtual unsigned long GetFrozenCols() { return 0; }

  // --- styles ---
  /// The style the grid shows for a cell: its own attributes over its row's, its column's
  /// and the standard style's.
  virtual bool GetStyleRowCol(unsigned long row, unsigned long col, GridStyle& style);
  /// Writes `style` into the cell (Override or ApplyNew over its own, Copy replaces it).
  virtual bool StoreStyleRowCol(unsigned long row, unsigned long col, const GridStyle& style,
                                GridStyle::Mode mode);
  /// GetStyleRowCol into a fresh style.
  bool ComposeStyleRowCol(unsigned long row, unsigned long col, GridStyle& style);
  /// The program's writes: refused on a read-only cell while the read-only lock is on.
  bool SetStyleRange(const GridRange& range, const GridStyle& style,
                     GridStyle::Mode mode = GridStyle::Override);
  bool SetValueRange(const GridRange& range, const AString& value);
  AString GetValueRowCol(unsigned long row, unsigned long col);
  /// The composing helper over a data object, for grids whose cells live elsewhere.
  static void composeFrom(const GridData& data, const GridStyle& standard, unsigned long row,
                          unsigned long col, GridStyle& style);

  // --- metrics (pixels) ---
  virtual int GetRowHeight(unsigned long row);
  virtual int GetColWidth(unsigned long col);
  /// Sets the width of columns first to last (or each from `widths`); false when refused.
  virtual bool SetColWidth(unsigned long first, unsigned long last, int width,
                           const int* widths = nullptr, unsigned flags = 0, int command = 0);
  virtual bool SetRowHeight(unsigned long first, unsigned long last, int height);
  /// Sizes a column to its longest text (8 pixels a character and 6 of margin), covered
  /// cells spanning it included.
  void ResizeColWidthsToFit(unsigned long col);
  int GetZoom() const { return m_zoom; }
  void SetZoom(int percent) { m_zoom = percent > 0 ? percent : 100; }
  /// The drawing rectangle (the window's client area).
  void SetGridRect(int width, int height) {
    m_rectWidth = width;
    m_rectHeight = height;
  }
  int GetGridRectWidth() const { return m_rectWidth; }
  int GetGridRectHeight() const { return m_rectHeight; }
  /// The first scrolled row shown under the frozen rows; the rows shown in full or in part.
  unsigned long GetTopRow() const { return m_topRow; }
  void SetTopRow(unsigned long row) { m_topRow = row; }
  unsigned long GetLastVisibleRow();
  unsigned long GetLastVisibleCol();
  /// How a scroll bar shows: while the rows (columns) do not all fit, always, or never.
  enum ScrollBarMode : int { ScrollBarAsNeeded = 0, ScrollBarAlways = 1, ScrollBarNever = 2 };
  void SetScrollBarMode(bool vertical, ScrollBarMode mode) {
    (vertical ? m_vScrollBar : m_hScrollBar) = mode;
  }
  ScrollBarMode GetScrollBarMode(bool vertical) const {
    return vertical ? m_vScrollBar : m_hScrollBar;
  }
  /// Whether the bar shows now.
  bool IsScrollBarShown(bool vertical);

  // --- drawing ---
  /// The update lock: nothing draws while it is on; returns the previous state, and
  /// unlocking redraws the whole grid.
  bool LockUpdate(bool lock);
  bool IsLockUpdate() const { return m_lockUpdate; }
  /// Draws the visible cells (composing each one's style); counts what it drew.
  void Redraw();
  unsigned long getRedrawCount() const { return m_redraws; }
  unsigned long getDrawnCellCount() const { return m_drawnCells; }

  // --- read-only ---
  virtual bool IsReadOnly();
  void SetReadOnly(bool on) { m_param->setReadOnly(on); }

  // --- current cell and controls ---
  bool GetCurrentCell(unsigned long* row, unsigned long* col) const;
  bool HasCurrentCell() const { return m_hasCurrent; }
  /// Moves the current cell as a user move would (editing finished, callbacks run);
  /// false when refused.
  bool SetCurrentCell(unsigned long row, unsigned long col);
  /// Sets the current cell to itself: the edit is stored and the cell left (OnLeftCell) and
  /// loaded again, without a move.
  virtual bool RepeatCurrentCell();
  /// Whether (row, col) may become the current cell.
  bool canBeCurrent(unsigned long row, unsigned long col);
  void RegisterControl(unsigned id, std::unique_ptr<GridControl> control);
  /// The control a cell's style names (made by the factory on first use, the static
  /// text control when none can be made).
  GridControl* GetRegisteredControl(unsigned id);
  GridControl* GetControl(unsigned long row, unsigned long col);
  GridControl* GetCurrentCellControl();
  bool IsActiveCurrentCell() const;
  /// Starts editing the current cell; false when it may not be edited.
  bool StartEditing();
  /// Validates and stores the edit of the current cell and ends it; false (the edit kept)
  /// when validation refused.
  bool TransferCurrentCell();
  /// Cancels the edit of the current cell.
  bool CancelEditing();
  /// The warning validation leaves for the grid to show, and the last one shown.
  void SetWarningText(const AString& text) { m_warningText = text; }
  const AString& GetWarningText() const { return m_warningText; }
  const AString& getShownWarning() const { return m_shownWarning; }

  // --- selections ---
  const GridRangeList& GetSelectedRanges() const { return m_selection; }
  /// Replaces the selection (a program change: no callbacks).
  void SetSelection(const GridRange* range);
  /// Covered blocks: by default those of the parameter object.
  virtual GridRange* GetCoveredCellsRowCol(unsigned long row, unsigned long col, GridRange& range);
  /// Grows `area` until no covered block sticks out of it; true when it grew.
  virtual bool MergeCoveredCells(GridRange& area);
  void SetCoveredCellsRowCol(unsigned long top, unsigned long left, unsigned long bottom,
                             unsigned long right);

  // --- activation, undo ---
  void ActivateGrid(bool active);
  bool isActiveGrid() const { return m_activeGrid; }
  virtual bool Undo() { return false; }
  virtual bool Redo() { return false; }
  virtual bool CanUndo() { return false; }
  virtual bool CanRedo() { return false; }

  // --- callbacks (the user's actions reach a grid through these) ---
  virtual void OnGridInitialUpdate() {}
  virtual bool OnStartEditing(unsigned long row, unsigned long col) { return true; }
  virtual void OnModifyCell(unsigned long row, unsigned long col) {}
  virtual bool OnValidateCell(unsigned long row, unsigned long col) { return true; }
  virtual bool OnEndEditing(unsigned long row, unsigned long col) { return true; }
  virtual bool OnCanceledEditing(unsigned long row, unsigned long col) { return true; }
  virtual bool OnLeftCell(unsigned long row, unsigned long col, unsigned long newRow,
                          unsigned long newCol) {
    return true;
  }
  virtual void OnInitCurrentCell(unsigned long row, unsigned long col) {}
  virtual void OnMovedCurrentCell(unsigned long row, unsigned long col) {}
  virtual bool OnStartSelection(unsigned long row, unsigned long col) { return true; }
  virtual bool CanChangeSelection(GridRange& range, bool dragging) { return true; }
  virtual void OnChangedSelection(const GridRange* range, bool dragging) {}
  virtual bool OnTrackColWidth(unsigned long col) { return m_param->getColTracking() != 0; }
  /// A column-width drag starts: the cell in edit is stored first; false stops the drag.
  virtual bool OnStartTracking(unsigned long col);
  virtual bool OnClickedButtonRowCol(unsigned long row, unsigned long col) { return true; }
  virtual bool OnLButtonDblClkRowCol(unsigned long row, unsigned long col) { return true; }
  virtual bool OnDeleteCell(unsigned long row, unsigned long col) { return true; }
  virtual void OnActivateGrid(bool active) {}

private:
  bool finishEditing();

  GridParam* m_param = nullptr;
  std::unique_ptr<GridParam> m_ownedParam;
  bool m_initialized = false;
  unsigned m_components = 0;
  int m_zoom = 100;
  int m_rectWidth = 640, m_rectHeight = 480;
  unsigned long m_topRow = 0;
  ScrollBarMode m_vScrollBar = ScrollBarAsNeeded;
  ScrollBarMode m_hScrollBar = ScrollBarAsNeeded;
  bool m_lockUpdate = false;
  unsigned long m_redraws = 0, m_drawnCells = 0;
  bool m_hasCurrent = false;
  unsigned long m_row = 0, m_col = 0;
  bool m_activeGrid = false;
  std::map<unsigned, std::unique_ptr<GridControl>> m_controls;
  GridRangeList m_selection;
  AString m_warningText, m_shownWarning;
};
