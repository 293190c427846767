/// \file JournalGrid.h
/// Grids in the journal: what the user does to cells (moving the current cell, editing,
/// cancelling, double clicks, button presses, selections, column widths), with rows and
/// columns named by descriptors the grid supplies, so that a journal replays on rows that
/// have moved. A grid's journaling core records the actions and replays them through the
/// grid kit's driver, so that a replayed action runs every callback a live one runs.
#pragma once

#include "journal/JournalEvent.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"

#include <cstdint>
#include <memory>

class GridCore;
class JournalGridCore;
class JournalOutput;

/// One grid action; it lives inside the event that carries it into the journal.
class JournalGridAction : public JournalEvent {
public:
  enum Action : int {
    EditCell = 0,
    MoveCurrentCell,
    CancelEditing,
    LButtonDblClk,
    Button,
    Selection,
    ClearSelection,
    ResizeCol,
  };
  JournalGridAction(JournalFile* file, Action action, const AString& row, const AString& col);
  /// The action of a journal's name (matched exactly); null for a name that is none.
  static JournalGridAction* create(JournalFile* file, const AString& actionName, const AString& row,
                                   const AString& col);
  static const wchar_t* actionName(Action action);

  void appendValue(const AString& value) { m_values.append(value); }
  Action getAction() const { return m_action; }
  const AString& getRowDescriptor() const { return m_row; }
  const AString& getColDescriptor() const { return m_col; }
  const Arr<AString>& getValues() const { return m_values; }

  /// "QelJrn.Grid "owner" _" and the continuation line with the action, the descriptors
  /// and the values.
  void writeLine(JournalOutput& out, const AString& owner) const;
  /// Replays the action on the core's grid; false when playback was stopped (a descriptor
  /// not found, a value missing or no number).
  bool playOn(JournalGridCore* core);

private:
  bool findRow(JournalGridCore* core, const AString& descriptor, int* row) const;
  bool findCol(JournalGridCore* core, const AString& descriptor, int* col) const;
  void stop(const AString& message) const;

  Action m_action;
  AString m_row;
  AString m_col;
  Arr<AString> m_values;
};

/// Opens a recorded event one level down the journal's event depth and closes it again;
/// empty (nothing to close) when the record call gave no event. A scope that outlives the
/// recording it began in (a window's pending edit when the journal is stopped) closes
/// without writing: its journal has been closed, and a later one is another.
class JournalEventScope {
public:
  explicit JournalEventScope(std::unique_ptr<JournalEvent> event);
  ~JournalEventScope();
  JournalEventScope(const JournalEventScope&) = delete;
  JournalEventScope& operator=(const JournalEventScope&) = delete;
  void close();
  bool isOpen() const { return m_pEvent != nullptr; }
  /// Whether the event began in a journal that no longer records (stopped, or another one
  /// started since): what it would still write belongs to no event of today's journal.
  bool outlivedItsJournal() const;

private:
  std::unique_ptr<JournalEvent> m_pEvent;
  bool m_raised = false;
  uint64_t m_fileSerial = 0;
};

/// The journaling core of one grid: records its actions, names its rows and columns.
class JournalGridCore {
public:
  explicit JournalGridCore(bool enabled) : m_enabled(enabled) {}
  virtual ~JournalGridCore();

  virtual GridCore* gridCore() = 0;
  /// Wraps the action into the event that is journaled (taking it), or null.
  virtual std::unique_ptr<JournalEvent> makeEvent(std::unique_ptr<JournalGridAction> action) = 0;
  virtual bool rowToDescriptor(int row, AString* descriptor) = 0;
  virtual bool colToDescriptor(int col, AString* descriptor) = 0;
  virtual bool descriptorToRow(const AString& descriptor, int* row) = 0;
  virtual bool descriptorToCol(const AString& descriptor, int* col) = 0;
  /// The zoom value the widths of ResizeCol are scaled by.
  virtual int zoom();

  bool isEnabled() const { return m_enabled; }

  // Each gives the event to bracket, or null (not recording, no grid, nothing changed).
  std::unique_ptr<JournalEvent> recordMoveCurrentCell(int row, int col);
  std::unique_ptr<JournalEvent> recordEditCell(int row, int col);
  std::unique_ptr<JournalEvent> recordCancelEditing(int row, int col);
  std::unique_ptr<JournalEvent> recordLButtonDblClk(int row, int col);
  std::unique_ptr<JournalEvent> recordButton(int row, int col);
  std::unique_ptr<JournalEvent> recordSelection(int row1, int col1, int row2, int col2);
  std::unique_ptr<JournalEvent> recordClearSelection();
  std::unique_ptr<JournalEvent> recordResizeCol(int col, double width);

private:
  std::unique_ptr<JournalGridAction> action(JournalGridAction::Action kind, int row, int col);
  AString rowName(int row);
  AString colName(int col);

  bool m_enabled;
};

/// The core of a grid that names its own rows and columns (a dialog grid, a schedule
/// view): the grid and the four names are its; each kind wraps actions in its own event.
template <class Grid> class JournalGridCoreOf : public JournalGridCore {
public:
  JournalGridCoreOf(Grid* grid, bool enabled) : JournalGridCore(enabled), m_pGrid(grid) {}
  GridCore* gridCore() override { return m_pGrid; }
  bool rowToDescriptor(int row, AString* d) override { return m_pGrid->rowToDescriptor(row, d); }
  bool colToDescriptor(int col, AString* d) override { return m_pGrid->colToDescriptor(col, d); }
  bool descriptorToRow(const AString& d, int* row) override {
    return m_pGrid->descriptorToRow(d, row);
  }
  bool descriptorToCol(const AString& d, int* col) override {
    return m_pGrid->descriptorToCol(d, col);
  }

protected:
  Grid* m_pGrid;
};

/// The event of a schedule view's grid action (owner "View").
class JournalGridView : public JournalEvent {
public:
  JournalGridView(JournalFile* file, std::unique_ptr<JournalGridAction> action)
      : JournalEvent(file), m_pAction(std::move(action)) {}
  void write(JournalOutput& out) override;
  /// Replays into the active schedule view; without one playback stops.
  void play() override;
  JournalGridAction* getAction() const { return m_pAction.get(); }

private:
  std::unique_ptr<JournalGridAction> m_pAction;
};

/// What a grid's descriptorToRow leaves in the row when it answers false because the
/// descriptor names several rows (rather than none): playback then says so.
constexpr int kDescriptorNamesSeveralRows = -2;
/// The same for descriptorToCol.
constexpr int kDescriptorNamesSeveralColumns = -2;

/// The journal's "Grid" verb and the views' replay target; called by the grid layer's
/// registration.
void registerGridJournal();
/// Where a "View" grid line replays: the active schedule view's core (null: none).
void setActiveGridViewCoreSource(JournalGridCore* (*source)());

/// The journal version from which a schedule column without a unique name of its own is
/// recorded by its position.
extern const wchar_t* const kGridColumnPositionVersion;
