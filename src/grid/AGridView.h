/// \file AGridView.h
/// The window of a schedule view element (view kind 2): a grid over the table that the
/// building module keeps for the element. An edit is tested by the cell's parameter and by
/// the module, stored in the table and committed to the model when the user leaves the
/// cell, leaves the view or resizes a column; column widths dragged are stored by the
/// module; selections keep clear of disabled cells and take merged blocks whole; header
/// cells are grouped and ungrouped; every action is journaled by row and column names.
#pragma once

#include "grid-kit/GridCore.h"
#include "grid/JournalGrid.h"
#include "shell/view/CView.h"
#include "tarnel/Err.h"

#include <memory>

class CCmdUI;
class DBView;
class MFCDoc;
class GridViewDialogBar;
class ScheduleData;

/// The schedule functions of the building module, as the view calls them.
namespace scheduleFns {
using GetScheduleData = const ScheduleData* (*)(DBView* view);
using EditOk = bool (*)(DBView* view, int row, int col);
using Commit = Err (*)(DBView* view, int row, int col);
using GroupHeaders = void (*)(DBView* view, int row, int first, int last);
using StoreWidth = void (*)(DBView* view, int col, double width);
using Export = void (*)(DBView* view);
} // namespace scheduleFns

class AGridView;

/// The view's journaling core: actions become "View" grid lines.
class JournalGridCoreView : public JournalGridCoreOf<AGridView> {
public:
  using JournalGridCoreOf::JournalGridCoreOf;
  std::unique_ptr<JournalEvent> makeEvent(std::unique_ptr<JournalGridAction> action) override;
};

class AGridView : public CView, public GridCore {
public:
  explicit AGridView(MFCDoc* doc);
  ~AGridView() override;

  MFCDoc* getMFCDoc() const;
  JournalGridCoreView* getJournalGridCore() const { return m_pJournal.get(); }
  /// The module's current table for the view element (asked again at every access).
  const ScheduleData* getScheduleData() const;
  GridParam* getGridParam() const;
  GridData* getCGXData() const;
  /// The active window when it is a schedule view, else null.
  static AGridView* getActiveAGridView();

  /// The first update: the canvas, the module's table function, the grid, the element.
  void OnInitialUpdate();
  /// A document update: closes the window when its view element went, else refreshes.
  void OnUpdate();
  /// The document's windows are updated, and open this one for its view.
  void onDocumentUpdate(CView* sender, long hint) override;
  void onOpenedByDocument() override;
  /// Editing is allowed: no merge, no failure mode, no sketch mode.
  bool isEnabled() const;

  // --- journal names of rows and columns (grid coordinates) ---
  bool rowToDescriptor(int row, AString* out) const;
  bool colToDescriptor(int col, AString* out) const;
  bool descriptorToRow(const AString& d, int* row) const;
  bool descriptorToCol(const AString& d, int* col) const;

  // --- header grouping ---
  void onGroup();
  void onUngroup();
  void onUpdateGroup(CCmdUI* ui);
  void onUpdateUngroup(CCmdUI* ui);
  bool canGroup(int* row, int* firstCol, int* lastCol);
  bool canUngroup(int* row, int* firstCol, int* lastCol);

  // --- commands ---
  /// Export (32960) and the toolbar's undo and redo (33032, 33031); true when handled.
  bool onCommand(unsigned id);
  /// The states of the print commands (off), Export (on), undo and redo; true when known.
  bool onUpdateCommand(unsigned id, CCmdUI* ui);
  bool canUndo(CCmdUI* ui);
  bool canRedo(CCmdUI* ui);
  /// The window's commands as the main frame offers them while it is the active window.
  CCmdTarget* getCommandRoute() override { return &m_commandRoute; }
  /// Leaving the window for another leaves the grid: a pending commit is carried out.
  void onDeactivating() override;

  // --- the grid kit's callbacks ---
  void OnGridInitialUpdate() override;
  void OnActivateGrid(bool active) override;
  bool GetStyleRowCol(unsigned long row, unsigned long col, GridStyle& style) override;
  bool StoreStyleRowCol(unsigned long row, unsigned long col, const GridStyle& style,
                        GridStyle::Mode mode) override;
  unsigned long GetRowCount() override;
  unsigned long GetColCount() override;
  unsigned long GetFrozenRows() override;
  unsigned long GetFrozenCols() override;
  unsigned long GetHeaderRows() override;
  unsigned long GetHeaderCols() override;
  bool SetColWidth(unsigned long first, unsigned long last, int width, const int* widths,
                   unsigned flags, int command) override;
  int GetRowHeight(unsigned long row) override;
  int GetColWidth(unsigned long col) override;
  bool OnStartTracking(unsigned long col) override;
  bool OnTrackColWidth(unsigned long col) override;
  bool IsReadOnly() override;
  bool CanChangeSelection(GridRange& range, bool dragging) override;
  void OnChangedSelection(const GridRange* range, bool dragging) override;
  bool OnStartSelection(unsigned long row, unsigned long col) override;
  GridRange* GetCoveredCellsRowCol(unsigned long row, unsigned long col, GridRange& range) override;
  bool MergeCoveredCells(GridRange& area) override;
  bool Undo() override;
  bool Redo() override;
  bool CanUndo() override;
  bool CanRedo() override;
  bool OnValidateCell(unsigned long row, unsigned long col) override;
  bool OnStartEditing(unsigned long row, unsigned long col) override;
  bool OnEndEditing(unsigned long row, unsigned long col) override;
  bool OnCanceledEditing(unsigned long row, unsigned long col) override;
  bool OnLeftCell(unsigned long row, unsigned long col, unsigned long newRow,
                  unsigned long newCol) override;
  void OnMovedCurrentCell(unsigned long row, unsigned long col) override;

  /// The bar docked while the grid is active; null otherwise.
  GridViewDialogBar* getDialogBar() const { return m_pDialogBar.get(); }
  /// Whether a stored change still waits for its commit.
  bool hasPendingCommit() const { return m_pendingCommit; }

private:
  /// Hands the main frame's commands and update requests to onCommand and onUpdateCommand.
  class CommandRoute : public CCmdTarget {
  public:
    explicit CommandRoute(AGridView* view) : m_pView(view) {}
    bool OnCmdMsg(unsigned id, int code, void* extra) override;

  private:
    AGridView* m_pView;
  };

  DBView* viewElement() const;
  /// A module function by name; a missing one is a developer warning and null.
  template <class Fn> Fn moduleFn(const char* name) const;
  void commitPending();
  bool getSelectedRange(GridRange* out);
  bool blockOf(unsigned long row, unsigned long col, GridRange* out) const;
  /// The selection when it lies in the header rows below the title, with the block of
  /// its first cell and the row after the last header row; false otherwise.
  bool selectedHeaderBlock(GridRange* range, GridRange* block, unsigned long* headerEnd);
  bool builtColDescriptor(int col, AString* out) const;
  int hidden() const { return 2; }
  int hiddenCols() const { return 3; }

  scheduleFns::GetScheduleData m_getScheduleData = nullptr;
  bool m_pendingCommit = false;
  unsigned long m_pendingRow = 0, m_pendingCol = 0;
  unsigned long m_selRow = 0, m_selCol = 0;
  bool m_valueChanged = false;
  std::unique_ptr<JournalGridCoreView> m_pJournal;
  std::unique_ptr<JournalEventScope> m_pEvent;
  /// Docked while the grid is active, absent otherwise.
  std::unique_ptr<GridViewDialogBar> m_pDialogBar;
  CommandRoute m_commandRoute{this};
};
