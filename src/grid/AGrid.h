/// \file AGrid.h
/// The grid a dialog shows as one of its controls: counts that can hide a disabled last row,
/// header texts, enabling of the grid and of cells, display-only cells, the current cell,
/// the update lock and the user's modified flag, even column sizing, column widths a dialog
/// keeps between openings, and a last row and column that stretch to the window's edge.
/// Rows and columns are named for the journal by the texts of a descriptor column and row.
#pragma once

#include "frame/Wnd.h"
#include "grid-kit/GridCore.h"
#include "tarnel/Arr.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AGrid;
class JournalEventScope;
class JournalGridCoreControl;
class MFCDialogCore;

/// The window of a dialog grid (class "GXWND"), under the control id it replaced.
class AGridWnd : public CWnd {
public:
  explicit AGridWnd(AGrid* grid) : m_pGrid(grid) {}
  AGrid* grid() const { return m_pGrid; }

private:
  AGrid* m_pGrid;
};

class AGrid : public GridCore {
public:
  AGrid();
  ~AGrid() override;

  unsigned controlId() const { return m_controlId; }
  void controlId(unsigned id) { m_controlId = id; }
  void setDialogCore(MFCDialogCore* core) { m_pDialogCore = core; }
  MFCDialogCore* getDialogCore() const { return m_pDialogCore; }
  bool getModified() const { return m_modified; }
  void setModified(bool modified) { m_modified = modified; }
  /// The grid's journaling core: its actions become control events of its dialog.
  JournalGridCoreControl* getJournalGridCore() const { return m_pJournal.get(); }
  /// Replaces the dialog's control `controlId` by the grid's window, taking its place, and
  /// initialises the grid (OnGridInitialUpdate). A dialog item that cannot be replaced is
  /// a broken invariant.
  void initToUserControl(int controlId, CWnd* parent);
  AGridWnd& window() { return m_window; }

  // --- counts and headers ---
  void setRowCount(int rows, int flags = 0);
  int getRowCount();
  void setColCount(int cols, int flags = 0);
  int getColCount();
  void removeCols(int col);
  void addDisabledLastRow();
  void removeDisabledLastRow();
  bool hasDisabledLastRow() const { return m_disabledLastRow; }
  void setColumnHeader(int col, const AString& text);
  void setRowHeader(int row, const AString& text);
  void disableRowHeaders();
  void disableColumnHeaders();

  // --- cells ---
  /// A display-only text: stored, the cell disabled and read-only.
  void setCellString(int row, int col, const AString& text);
  AString getCellString(int row, int col);
  void enable(bool enabled, bool setLook);
  void enableCell(int row, int col, bool enabled, bool setLook);
  bool isCellEnabled(int row, int col);
  void clear();

  // --- current cell ---
  bool setActiveCell(int row, int col);
  bool getActiveCell(int* row, int* col) const;
  bool hasActiveCell() const { return HasCurrentCell(); }

  // --- columns ---
  void setColWidth(int first, int last, int width);
  int getTrueWindowSize() const { return GetGridRectWidth(); }
  virtual void sizeColsEvenly(int first, int last);
  virtual void sizeColsEvenly() { sizeColsEvenly(0, -1); }
  void setColWidths(const Arr<int>& widths);
  void getColWidths(Arr<int>* widths);
  void setColsOrSizeEvenly(Arr<int>& widths, int first, int last);

  /// Sets the update lock; returns the previous state.
  bool lockUpdate(bool lock) { return LockUpdate(lock); }

  // --- journal names ---
  virtual bool allowUserDeleteHeaders() { return false; }
  virtual int getJournalDescriptorColumn() { return 0; }
  virtual int getJournalDescriptorRow() { return 0; }
  /// A row is named by its text in the descriptor column; when other rows show the same
  /// text, by that text, " #" and its occurrence among them, counted from 1.
  virtual bool rowToDescriptor(int row, AString* out);
  /// A column likewise, by its text in the descriptor row.
  virtual bool colToDescriptor(int col, AString* out);
  /// The row of a text that one row alone shows, else the occurrence the descriptor names.
  /// False when none answers, with the row set to kDescriptorNamesSeveralRows when the
  /// text is shared and the descriptor does not say which.
  virtual bool descriptorToRow(const AString& desc, int* row);
  /// Likewise; kDescriptorNamesSeveralColumns for a shared text without its occurrence.
  virtual bool descriptorToCol(const AString& desc, int* col);
  /// The rows (the header row 0 included) whose text in the descriptor column is `text`,
  /// top down; kept in an index while the column does not change.
  const std::vector<int>& rowsShowing(const AString& text);
  /// A double click in a cell (journaled around it); the kit's handling by default.
  virtual bool onLButtonDblClkRowCol(unsigned long row, unsigned long col);

  // --- kit callbacks ---
  void OnGridInitialUpdate() override;
  int GetRowHeight(unsigned long row) override;
  int GetColWidth(unsigned long col) override;
  bool InsertRows(unsigned long row, unsigned long count) override;
  bool RemoveRows(unsigned long from, unsigned long to) override;
  bool OnValidateCell(unsigned long row, unsigned long col) override;
  bool OnEndEditing(unsigned long row, unsigned long col) override;
  bool OnCanceledEditing(unsigned long row, unsigned long col) override;
  void OnInitCurrentCell(unsigned long row, unsigned long col) override;
  /// Loading the current cell again is the program's own step, never a recorded move.
  bool RepeatCurrentCell() override;
  void OnMovedCurrentCell(unsigned long row, unsigned long col) override;
  bool OnLButtonDblClkRowCol(unsigned long row, unsigned long col) override;
  bool OnClickedButtonRowCol(unsigned long row, unsigned long col) override;
  bool OnDeleteCell(unsigned long row, unsigned long col) override;

protected:
  /// "text #n" (or "text ##n", and so on, the marks telling it from a text that itself ends
  /// in " #n"): n, with the text in `stem`; 0 when `desc` is no such name.
  static int descriptorOccurrence(const std::wstring& desc, std::wstring* stem);
  /// For grids of plain numbers: the text must read as a double (else message 10041).
  bool OnValidateCellDbl(unsigned long row, unsigned long col);

private:
  /// The one item, row or column, that `desc` names among those `showing` gives for a text;
  /// `several` when the text is shared and the descriptor does not say which.
  template <typename Showing>
  static bool itemNamed(const AString& desc, Showing showing, int several, int* item);

  unsigned m_controlId = 0;
  bool m_modified = false;
  bool m_disabledLastRow = false;
  MFCDialogCore* m_pDialogCore = nullptr;
  int m_suppressMoves = 0;
  /// The move OnInitCurrentCell recorded, which OnMovedCurrentCell then does not repeat.
  bool m_moveRecorded = false;
  std::unique_ptr<JournalGridCoreControl> m_pJournal;
  /// The EditCell event of the cell last validated, until its edit ends.
  std::unique_ptr<JournalEventScope> m_pEditScope;
  AGridWnd m_window{this};
  /// The descriptor column's rows by text, and what it was built from.
  std::unordered_map<std::wstring, std::vector<int>> m_rowsByText;
  const GridData* m_pIndexedData = nullptr;
  int m_indexedColumn = -1;
  unsigned long long m_indexedRevision = 0;
};

/// Lets the program change read-only cells while it lives: switches the grid's read-only
/// lock off and puts it back as it was.
class GridUnlock {
public:
  GridUnlock(GridCore* grid, bool unlockNow);
  ~GridUnlock();
  GridUnlock(const GridUnlock&) = delete;
  GridUnlock& operator=(const GridUnlock&) = delete;
  void Unlock();
  void Lock();

private:
  GridCore* m_pGrid;
  bool m_wasLocked;
};
