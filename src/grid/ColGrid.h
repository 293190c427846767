/// \file ColGrid.h
/// The one editor of the document's named lists (line patterns, render styles): a grid of
/// names and values kept in name order, with New, Edit, Delete and Rename. Everything about
/// a table comes from its source; nothing reaches the document until OK, when the table is
/// written anew from the grid's rows.
#pragma once

#include "dialogs/ADialog.h"
#include "grid/AGrid.h"
#include "grid/NamedListDialog.h"

class ADocument;
class ColGrid;
class GridStyle;

/// One entry as the grid holds it.
class ColGridRow {
public:
  virtual ~ColGridRow();
  virtual const AString& getName() const = 0;
  virtual void setName(const AString& name) = 0;
  /// Fills the style of the entry's value cell (control and value).
  virtual void fillValueStyle(ADocument* doc, GridStyle& style) = 0;
  /// Runs the entry's own editor; true when the user confirmed (the name may have changed).
  virtual bool edit(ADocument* doc) = 0;
  /// Writes the entry into the document table.
  virtual void applyToDocument(ADocument* doc) = 0;
  virtual bool canDelete() const { return true; }
  virtual bool canEdit() const { return true; }
  virtual ColGridRow* clone() const = 0;
};

class ColGridRowIterator {
public:
  virtual ~ColGridRowIterator();
  virtual bool atEnd() const = 0;
  virtual void next() = 0;
  /// A new row for the current entry, owned by the caller.
  virtual ColGridRow* current() const = 0;
};

/// What one table tells the editor.
class ColGridSource {
public:
  explicit ColGridSource(ADocument* doc) : m_pDoc(doc) {}
  virtual ~ColGridSource();
  virtual void createRowIterator(ColGridRowIterator** iterator) = 0;
  virtual void registerCellControls(ColGrid& grid) = 0;
  /// Greater than 0.
  virtual double getRowHeightFactor() = 0;
  /// Removes every entry from the document table (just before the rows are written back).
  virtual void clearTable() = 0;
  /// Asks the user for a new entry; null when cancelled. Owned by the caller.
  virtual ColGridRow* createNewRow() = 0;
  virtual bool showRenameButton() = 0;
  virtual int getLabelId() = 0;
  virtual int getCaptionId() = 0;
  virtual int getHelpId() = 0;
  ADocument* getDocument() const { return m_pDoc; }

protected:
  ADocument* m_pDoc;
};

/// The value cell's user attribute 1: it owns its row, cloned with the style.
class ColGridRowAttribute : public GridUserAttribute {
public:
  explicit ColGridRowAttribute(ColGridRow* row) : m_row(row) {}
  std::unique_ptr<GridUserAttribute> clone() const override;
  ColGridRow* row() const { return m_row.get(); }

private:
  std::unique_ptr<ColGridRow> m_row;
};

class ColGrid : public AGrid {
public:
  static constexpr unsigned kRowAttribute = 1;
  explicit ColGrid(ColGridSource* source);

  /// Loads every entry of the table, sorted by name without regard to case. Entries whose
  /// names differ only in case are all kept (OK writes back what the table held).
  void fill();
  /// Writes the rows into the document table, which then holds exactly them.
  void apply();
  /// Adds the row at its sorted place and makes it current; -1 (the row deleted) when its
  /// name is already used.
  int addRow(ColGridRow* row);
  void removeRow(int row);
  int replaceRow(int row, ColGridRow* replacement);
  void editRow(int row);
  /// A copy of the row's entry, owned by the caller.
  ColGridRow* cloneRowAt(int row);
  void getRowName(int row, AString* name);
  /// The first row (skipping `skip`) whose name sorts at or after `name`; `duplicate` is set
  /// when it is equal (without regard to case). Row count + 1 when none.
  int findRowPosition(const AString& name, bool* duplicate, int skip);
  bool hasSelectedRow();
  void registerControl(unsigned id, std::unique_ptr<GridControl> control);
  static ColGridRow* rowFromStyle(const GridStyle& style);
  ColGridSource* getSource() const { return m_pSource; }
  /// Applies the source's row height factor.
  void setRowHeight();

  int getJournalDescriptorColumn() override { return 1; }
  bool colToDescriptor(int col, AString* out) override;
  bool descriptorToCol(const AString& desc, int* col) override;

  void OnGridInitialUpdate() override;
  void OnMovedCurrentCell(unsigned long row, unsigned long col) override;
  bool CanChangeSelection(GridRange& range, bool dragging) override;
  bool onLButtonDblClkRowCol(unsigned long row, unsigned long col) override;

private:
  /// Inserts the row at `position` (no check of its name) and makes it current.
  void insertRowAt(int position, ColGridRow* row);
  void selectRow(int row);

  ColGridSource* m_pSource;
};

class ColGridDlg : public ADialog, public NamedListButtons {
public:
  static constexpr unsigned kTemplateId = 297;
  static constexpr int kGrid = 1234;
  static constexpr int kLabel = 1235;

  ColGridDlg(ColGridSource* source, CWnd* parent);
  ~ColGridDlg() override;
  ColGrid& grid() { return m_grid; }

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  /// The active row, when it may be edited (or deleted): the row, else 0.
  int activeRow(bool forDelete);
  void onNew();
  void onDelete();
  void onEdit();
  void onRename();

  AString m_label;
  ColGridSource* m_pSource;
  ColGrid m_grid;
};
