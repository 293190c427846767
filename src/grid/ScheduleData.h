/// \file ScheduleData.h
/// The table a schedule view shows: cell texts, controls, alignments, borders and looks,
/// merged blocks, header rows and indent columns, and per row the element it stands for.
/// The building module fills one per schedule view; the view reads and writes its cells
/// through the grid kit's data object, in which schedule cell (r, c) is kit cell
/// (r + 3, c + 4): kit rows 1 and 2 hold each column's field index and width, kit columns
/// 1 to 3 each row's element id, symbol id and unique id, so they travel with their rows.
#pragma once

#include "grid-kit/GridParam.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "vospin/GTableData.h"

#include <string>
#include <unordered_map>
#include <vector>

class ADocument;
class ParamDef;

class ScheduleData : public GTableData {
  DECLARE_SERIAL(ScheduleData)
public:
  ScheduleData();
  ~ScheduleData() override;

  bool isCurrent() const { return m_current; }
  void setCurrent(bool current) { m_current = current; }

  // --- shape ---
  /// Drops every schedule row (the hidden rows stay), then inserts n rows.
  void setRowCount(int n);
  /// n schedule columns, each 10.0 wide; field indexes are not set.
  void setColCount(int n);
  /// Inserts n rows before row `at`, each with no element, no symbol and no unique id.
  void insertRows(int at, int n);
  int getRowCount() const;
  int getColCount() const;
  /// Rearranges rows first to last over every kit column: afterwards row first + i holds
  /// what row order[i] held (schedule rows, each of first to last once). A size other than
  /// last − first + 1 is a broken invariant; another wrong order changes nothing.
  void moveRows(int first, int last, const Arr<int>& order);

  // --- cells ---
  /// The cell's text, in one string that all tables share: the next call overwrites it.
  const AString& getCellValue(int r, int c) const override;
  void setCellValue(int r, int c, const AString& text);
  void setControlStatic(int r, int c);
  void setControlEdit(int r, int c);
  /// The cell edits `def` of `element`: its control, its choices and its reference.
  void setControlParamDef(int r, int c, const ParamDef& def, ADocument* doc, ElementId element);
  unsigned long getHorizontalAlignment(int r, int c) const override;
  void setHorizontalAlignment(int r, int c, unsigned long alignment);
  unsigned long getVerticalAlignment(int r, int c) const override;
  void setVerticalAlignment(int r, int c, unsigned long alignment);

  // --- row and column data ---
  void setRowElementId(int r, ElementId id);
  ElementId getRowElementId(int r) const;
  void setRowSymbolId(int r, ElementId id);
  ElementId getRowSymbolId(int r) const;
  void setRowUniqueId(int r, const AString& id);
  void getRowUniqueId(int r, AString* out) const;
  /// The schedule rows whose unique id is `id`, top down; answered from an index kept while
  /// the ids and the rows do not change.
  const std::vector<int>& rowsWithUniqueId(const AString& id) const;
  void setColFieldIdx(int c, int index);
  /// -1 when the column's field index was never set.
  int getColFieldIdx(int c) const;
  /// At 100 % zoom one unit is 100 pixels.
  void setColWidth(int c, double width);
  /// 0 when the column's width holds no number.
  double getColWidth(int c) const;

  // --- counts ---
  int getNumHiddenRows() const override { return 2; }
  int getNumHiddenCols() const override { return 3; }
  int getNumHeaderRows() const override { return m_numHeaderRows; }
  void setNumHeaderRows(int n) { m_numHeaderRows = n; }
  int getNumHeaderCols() const override { return 0; }
  int getNumFrozenRows() const override { return getNumHeaderRows() + 1; }
  int getNumFrozenCols() const override { return getNumHeaderCols(); }
  int getNumIndentCols() const override { return m_numIndentCols; }
  void setNumIndentCols(int n) { m_numIndentCols = n; }
  bool isDataRow(int r) const override;

  // --- covered cells ---
  void mergeCells(int top, int left, int bottom, int right);
  /// The cell's block (the cell alone when it has none); true for a block of more than
  /// one cell.
  bool getCoveredCellRowCol(int r, int c, int* top, int* left, int* bottom,
                            int* right) const override;

  // --- borders and looks ---
  void clearBorders();
  void addBorders();
  /// Disabled, on a grey interior.
  void setStyleBackground(int r, int c);
  void setStyleData(int r, int c);
  void setStyleHeader(int r, int c);

  GridParam* getCGXGridParam() const { return m_pParam.get(); }
  GridData* getCGXData() const { return m_pParam->getData(); }

  /// The cover attributes' ids.
  enum : unsigned {
    kCoverTop = 10751,
    kCoverLeft = 10752,
    kCoverBottom = 10753,
    kCoverRight = 10754
  };
  /// The three pens of the borders.
  static GridPen invisiblePen();
  static GridPen outlinePen();
  static GridPen innerPen();

private:
  GridStyle cellStyle(int r, int c) const;
  void storeCell(int r, int c, const GridStyle& style);
  void setCellBorder(int kitRow, int kitCol, GridBorder side, const GridPen& pen);
  int hiddenInt(unsigned long kitRow, unsigned long kitCol, int missing) const;
  void setHidden(unsigned long kitRow, unsigned long kitCol, const AString& text);

  bool m_current = false;
  Owner<GridParam> m_pParam;
  mutable std::unordered_map<std::wstring, std::vector<int>> m_rowsByUniqueId;
  mutable const GridData* m_pIndexedData = nullptr;
  mutable unsigned long long m_indexedRevision = 0;
  int m_numIndentCols = 0;
  int m_numHeaderRows = 0;
};
