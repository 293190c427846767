/// \file ObjectStylesDlg.h
/// The "Object Styles" dialog: the categories and subcategories of one kind with their pen
/// number, pen colour, line pattern and render style, in a grid sorted by name. New,
/// renamed and deleted subcategories and changed styles stay in the grid until OK, when
/// they reach the document inside the opening command's transaction.
#pragma once

#include "dialogs/ADialog.h"
#include "grid/AGrid.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "tarnel/QelSet.h"
#include "vospin/Category.h"
#include "vospin/GStyle.h"

#include <memory>
#include <vector>

class ADocument;

/// The grid's columns by kind; a visible kind's column is its number.
enum ObjectStyleColumn : int {
  CategoryCol = 0,
  PenNumberCol = 1,
  PenColorCol = 2,
  LineStyleCol = 3,
  MaterialCol = 4,
  ObjectStyleColumnCount = 5,
};

/// What a row's name cell carries (user attribute 1): the category's id (invalid for a
/// subcategory added in the dialog) and its flags, given back when the row is read.
class ObjectStyleRowData : public GridUserAttribute {
public:
  ObjectStyleRowData(ElementId id, const Category& category);
  std::unique_ptr<GridUserAttribute> clone() const override {
    return std::make_unique<ObjectStyleRowData>(*this);
  }

  ElementId id;
  bool allowRename = true;
  bool allowDelete = true;
  bool categoryVisible = true;
  /// The record's other flag bits, kept as they were.
  int32_t otherFlags = 0;
};

/// What a style cell carries (user attribute 2): the id it was filled with and the text
/// shown for it. While the text is unchanged the id is kept, so that a category using one
/// of two entries of the same name (or of an empty name) keeps its own.
class ObjectStyleCellData : public GridUserAttribute {
public:
  ObjectStyleCellData(int id, const AString& text) : id(id), text(text) {}
  std::unique_ptr<GridUserAttribute> clone() const override {
    return std::make_unique<ObjectStyleCellData>(*this);
  }

  int id;
  AString text;
};

class ObjectStylesGrid : public AGrid {
public:
  static constexpr unsigned kRowAttribute = 1;
  static constexpr unsigned kCellAttribute = 2;
  static constexpr unsigned kChoiceControl = 10024;
  /// The text shown and read for the solid line pattern.
  static constexpr int kSolidLineStyle = -10;

  /// `included` empty lists every category of the kind; `excluded` applies to categories
  /// and subcategories alike; bit k of `hiddenColumns` hides column kind k.
  ObjectStylesGrid(ADocument* doc, CategoryType type, const qel::Set<ElementId>& included,
                   const qel::Set<ElementId>& excluded, int hiddenColumns);
  ~ObjectStylesGrid() override;

  void fillGrid();
  /// Writes the rows to the document's categories and styles and regenerates; what the
  /// regeneration gave when it failed.
  Err applyToDocument();

  /// Inserts the row at its sorted place (under `parentRow`, -1 for a category) and
  /// returns it.
  int addRow(ElementId id, const Category& category, const GStyle& style, int parentRow);
  /// False when the row has no name (nothing written then). Each output may be null.
  bool readRow(int row, ElementId* id, Category* category, GStyle* style, bool* isSubcategory);
  /// Moves the row (with its subcategories) to the sorted place of its new name.
  void renameRow(int row, const AString& newName);
  /// Removes the row, a category with its subcategories.
  void removeRow(int row);

  /// The first category row whose name is not less than `name` (without regard to case),
  /// the row count + 1 when there is none; `found` tells whether it is equal.
  int findCategoryRow(const AString& name, bool* found);
  /// The same among the subcategory rows of `parentRow`; the row that ends its block when
  /// none is.
  int findSubcategoryRow(const AString& name, int parentRow, bool* found);
  int findParentRow(int row);
  bool isSubcategoryRow(int row);

  bool canRename(int row);
  bool canDelete(int row);
  void getCategoryNames(Arr<AString>* names);
  /// The grid column of a kind, -1 when hidden.
  int colIndex(ObjectStyleColumn kind) const;
  int visibleColCount() const;
  CategoryType getCategoryType() const { return m_type; }

  bool rowToDescriptor(int row, AString* out) override;
  bool colToDescriptor(int col, AString* out) override;
  bool descriptorToRow(const AString& desc, int* row) override;
  bool descriptorToCol(const AString& desc, int* col) override;
  void OnGridInitialUpdate() override;
  /// A choice cell takes only a text that names an entry of its list (or no text): other
  /// text is refused with "Invalid Input" and the cell stays in edit.
  bool OnValidateCell(unsigned long row, unsigned long col) override;
  /// The id a choice cell's text names (the pen number in the pen column, -1 for no text);
  /// false when the text names no entry of the column's list.
  bool readChoice(ObjectStyleColumn kind, const AString& text, int* id);
  /// The first cell, row by row, whose text names no entry of its list (a text the grid was
  /// given without being typed); false when every cell reads.
  bool findUnreadableCell(int* row, int* col);
  /// Keep the index of category rows in step with the kit's rows.
  bool InsertRows(unsigned long row, unsigned long count) override;
  bool RemoveRows(unsigned long from, unsigned long to) override;

private:
  /// The name cell's text, read without composing the cell's style.
  const AString& nameText(int row);
  ObjectStyleRowData* rowData(int row);
  /// Every id the dialog lists, by the rules of the fill.
  void collectListedIds(qel::Set<ElementId>* ids);
  bool isListedCategory(ElementId id) const;
  void setChoiceCell(int row, ObjectStyleColumn kind, const AString& choices, int id, bool hasValue,
                     const AString& text);
  /// The id of a style cell: the one it was filled with while its text is unchanged, else
  /// the entry its text names.
  /// False when the text names no entry; the id is then the one it was filled with.
  bool readStyleCell(int row, ObjectStyleColumn kind, int* id);
  /// The category rows in ascending order; the index is kept by InsertRows and RemoveRows
  /// and rebuilt when it no longer matches the row count.
  const std::vector<int>& categoryRows();
  void noteCategoryRow(int row);
  /// A row's name: a category's text, a subcategory's without its indent.
  AString rowName(int row);
  /// The rows of one block (the categories with `parentRow` -1, else the subcategories of
  /// `parentRow`) whose names equal `name` without regard to case, top down.
  std::vector<int> rowsNamedNoCase(const AString& name, int parentRow);
  /// A row's name within its block as the journal writes it: its name while no sibling's
  /// equals it, also when only case sets them apart; else the name, a blank, marks and its
  /// occurrence among the siblings of that very name ("Twin #2").
  AString journalName(int row, int parentRow);
  /// The row of such a name; false when none answers, with the row set to
  /// kDescriptorNamesSeveralRows when siblings share the name and it does not say which.
  bool findJournalName(const AString& name, int parentRow, int* row);

  ADocument* m_pDoc;
  CategoryType m_type;
  qel::Set<ElementId> m_included;
  qel::Set<ElementId> m_excluded;
  int m_hiddenColumns;
  std::vector<int> m_categoryRows;
  bool m_categoryRowsValid = false;
  unsigned long m_indexedRowCount = 0;
};

class ObjectStylesDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 232;
  static constexpr int kGrid = 1147;
  static constexpr int kNewSubcategory = 3;
  static constexpr int kRename = 1031;
  static constexpr int kDelete = 1138;
  static constexpr int kDebugDeleteCategories = 39;

  ObjectStylesDlg(ADocument* doc, CategoryType type, const qel::Set<ElementId>& included,
                  const qel::Set<ElementId>& excluded, unsigned helpCommandId, int hiddenColumns,
                  unsigned captionId, CWnd* parent);
  ~ObjectStylesDlg() override;
  ObjectStylesGrid& grid() { return m_grid; }
  /// The column widths of the run, one list per count of visible columns.
  static Arr<int>& savedWidths(int visibleColumns);

  void OnNewSubcategory();
  void OnRename();
  void OnDelete();

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnDestroy() override;
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
  /// The grid's current row, 0 when there is none.
  int currentRow();

  ADocument* m_pDoc;
  ObjectStylesGrid m_grid;
  unsigned m_helpCommandId;
  unsigned m_captionId;
};
