// The schedule table: its shape with the hidden rows and columns, cells and styles, row
// data, merged blocks and the borders it draws.

#include "grid/ScheduleData.h"
#include "grid-kit/GridCore.h"
#include "grid/CSmallGridControlFactory.h"
#include "grid/ParamDefRef.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

namespace {

// The kit's counts include the hidden part: 3 schedule columns give 6 kit columns, and 0 schedule
// rows still give 2 kit rows.
TEST(ScheduleData, ShapeKeepsTheHiddenRowsAndColumns) {
  ScheduleData table;
  EXPECT_EQ(table.getRowCount(), 0);
  EXPECT_EQ(table.getColCount(), 0);
  table.setRowCount(0);
  table.setColCount(3);
  EXPECT_EQ(table.getRowCount(), 0);
  EXPECT_EQ(table.getColCount(), 3);
  for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(table.getColWidth(c), 10.0);
  EXPECT_EQ(table.getCGXData()->getColCount(), 6u);
  EXPECT_EQ(table.getCGXData()->getRowCount(), 2u);

  // Row 1 gets a text and an id before the count changes, so the checks below show that old row
  // data is dropped and not merely that new rows start empty.
  table.setColFieldIdx(1, 7);
  table.setColWidth(2, 1.25);
  table.setRowCount(3);
  table.setCellValue(1, 1, L"x");
  table.setRowElementId(1, ElementId(42));
  // A new row count drops the rows but keeps each column's field index and width.
  table.setRowCount(5);
  EXPECT_EQ(table.getRowCount(), 5);
  EXPECT_EQ(table.getColFieldIdx(1), 7);
  EXPECT_EQ(table.getColFieldIdx(0), -1);
  EXPECT_DOUBLE_EQ(table.getColWidth(2), 1.25);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(table.getRowElementId(r), ElementId::invalid());
    EXPECT_EQ(table.getRowSymbolId(r), ElementId::invalid());
    // The string starts filled, so an empty result proves that the call writes to it even for a
    // row without a unique id.
    AString unique = L"?";
    table.getRowUniqueId(r, &unique);
    EXPECT_TRUE(unique.isEmpty());
    EXPECT_FALSE(table.isDataRow(r));
    EXPECT_TRUE(table.getCellValue(r, 1).isEmpty());
  }
  // Schedule cell (r, c) is kit cell (r + 3, c + 4); widths are written with six decimals.
  EXPECT_EQ(table.getCGXData()->getStyle(2, 6)->getValue(), AString(L"1.250000"));
}

// A data row lies below the header rows, inside the table, and has an element id or a symbol id.
// With 2 header rows out of 5, rows 2 and 3 qualify, row 4 has neither id, and the indices 5 and
// -1 simply answer false.
TEST(ScheduleData, DataRowsAndCounts) {
  ScheduleData table;
  table.setColCount(2);
  table.setRowCount(5);
  table.setNumHeaderRows(2);
  table.setRowElementId(0, ElementId(5)); // a header row never is a data row
  table.setRowSymbolId(2, ElementId(9));  // a symbol alone makes one
  table.setRowElementId(3, ElementId(11));
  EXPECT_FALSE(table.isDataRow(0));
  EXPECT_FALSE(table.isDataRow(1));
  EXPECT_TRUE(table.isDataRow(2));
  EXPECT_TRUE(table.isDataRow(3));
  EXPECT_FALSE(table.isDataRow(4));
  EXPECT_FALSE(table.isDataRow(5));
  EXPECT_FALSE(table.isDataRow(-1));
  EXPECT_EQ(table.getNumFrozenRows(), 3);
  // Two hidden rows and three hidden columns, together with the kit's own row 0 and column 0,
  // account for the offsets 3 and 4 between schedule cells and kit cells.
  EXPECT_EQ(table.getNumHiddenRows(), 2);
  EXPECT_EQ(table.getNumHiddenCols(), 3);
}

TEST(ScheduleData, CellTextsStylesAndTheSharedValue) {
  ScheduleData table;
  table.setColCount(2);
  table.setRowCount(2);
  table.setCellValue(0, 0, L"first");
  table.setCellValue(1, 1, L"second");
  // The returned reference names one string that the next call fills again: it reads "first" until
  // cell (1, 1) is fetched and "second" afterwards. A caller that needs two texts at once must
  // copy the first.
  const AString& shared = table.getCellValue(0, 0);
  EXPECT_EQ(shared, AString(L"first"));
  table.getCellValue(1, 1);
  EXPECT_EQ(shared, AString(L"second"));

  struct Case {
    unsigned long set, horizontal, vertical;
  };
  // Both setters get the same value, and each getter reports only the values of its own direction:
  // 1 and 2 are horizontal, 4 and 8 vertical. The value 7 is not taken apart into bits, so the
  // vertical getter answers 0 although bit 4 is set in it.
  for (Case k :
       {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 2, 0}, Case{4, 0, 4}, Case{7, 0, 0}, Case{8, 0, 8}}) {
    table.setHorizontalAlignment(1, 0, k.set);
    table.setVerticalAlignment(1, 0, k.set);
    EXPECT_EQ(table.getHorizontalAlignment(1, 0), k.horizontal) << k.set;
    EXPECT_EQ(table.getVerticalAlignment(1, 0), k.vertical) << k.set;
  }
  // A cell whose alignment was never set answers 0 in both directions, the same as one set to 0.
  EXPECT_EQ(table.getHorizontalAlignment(0, 1), 0u);
  EXPECT_EQ(table.getVerticalAlignment(0, 1), 0u);

  // Each setter writes its own attributes and keeps the others.
  table.setControlEdit(0, 0);
  table.setStyleBackground(0, 0);
  // Kit cell (3, 4) is schedule cell (0, 0). Its text was written before the control and the
  // background, so finding it here shows that the later setters left it alone.
  const GridStyle* style = table.getCGXData()->getStyle(3, 4);
  EXPECT_EQ(style->getValue(), AString(L"first"));
  EXPECT_EQ(style->getControl(), GridIdEdit);
  EXPECT_FALSE(style->getEnabled());
  EXPECT_EQ(style->getInterior().color, gridRgb(208, 208, 208));
  table.setControlStatic(0, 0);
  EXPECT_EQ(table.getCGXData()->getStyle(3, 4)->getControl(), GridIdStatic);
  table.setStyleHeader(1, 1);
  EXPECT_EQ(table.getCGXData()->getStyle(4, 5)->getInterior().color, gridSysColor(5));
}

TEST(ScheduleData, RowsMoveWithTheirHiddenData) {
  ScheduleData table;
  table.setColCount(1);
  table.setRowCount(4);
  for (int r = 0; r < 4; ++r) {
    table.setCellValue(r, 0, AString(std::to_wstring(r)));
    table.setRowElementId(r, ElementId(100 + r));
    table.setRowUniqueId(r, AString(L"u") + AString(std::to_wstring(r)));
  }
  // The order lists old row indices for the new places: row 1 takes old row 3, row 2 takes old row
  // 1 and row 3 takes old row 2. That is why row 2 then answers with the unique id u1. Row 0 lies
  // outside the range and stays as it was.
  Arr<int> order;
  for (int r : {3, 1, 2}) order.append(r);
  table.moveRows(1, 3, order);
  EXPECT_EQ(table.getCellValue(1, 0), AString(L"3"));
  EXPECT_EQ(table.getRowElementId(1), ElementId(103));
  AString unique;
  table.getRowUniqueId(2, &unique);
  EXPECT_EQ(unique, AString(L"u1"));
  EXPECT_EQ(table.getRowElementId(0), ElementId(100));

  // Under this handler a crash report becomes an exception the test can catch. The order must name
  // as many rows as the range holds: rows 1 to 3 need three entries, and one entry is refused.
  ScopedThrowingCrashHandler crashes;
  Arr<int> tooShort;
  tooShort.append(1);
  EXPECT_THROW(table.moveRows(1, 3, tooShort), DbgCrashException);
}

TEST(ScheduleData, MergedBlocks) {
  ScheduleData table;
  table.setColCount(6);
  table.setRowCount(5);
  // The arguments are top, left, bottom and right, all inclusive: rows 2 to 3 and columns 1 to 4.
  // Every cell of the block, not just its first, reports the same four bounds.
  table.mergeCells(2, 1, 3, 4);
  for (int r = 2; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) {
      int t, l, b, rt;
      EXPECT_TRUE(table.getCoveredCellRowCol(r, c, &t, &l, &b, &rt));
      EXPECT_EQ((std::array<int, 4>{t, l, b, rt}), (std::array<int, 4>{2, 1, 3, 4}));
    }
  // For a cell outside any block the answer is false and the bounds are the cell itself. The next
  // check passes null for bounds that are not wanted.
  int t, l, b, rt;
  EXPECT_FALSE(table.getCoveredCellRowCol(1, 1, &t, &l, &b, &rt));
  EXPECT_EQ((std::array<int, 4>{t, l, b, rt}), (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_FALSE(table.getCoveredCellRowCol(2, 5, nullptr, nullptr, nullptr, nullptr));
  // A block of a single cell covers nothing, so it counts as no block.
  table.mergeCells(4, 3, 4, 3);
  EXPECT_FALSE(table.getCoveredCellRowCol(4, 3, &t, &l, &b, &rt));
  table.mergeCells(3, 0, 2, 0); // upside down: nothing
  EXPECT_FALSE(table.getCoveredCellRowCol(2, 0, nullptr, nullptr, nullptr, nullptr));
}

/// The pen of one side of schedule cell (r, c), as 'B' outline, '.' inner, ' ' none set.
char side(const ScheduleData& table, int r, int c, GridBorder s) {
  const GridStyle* style = table.getCGXData()->getStyle(static_cast<unsigned long>(r + 3),
                                                        static_cast<unsigned long>(c + 4));
  // A side without a pen is told apart from one with the invisible pen, which is reported as '0'
  // further down. Any pen that is none of the three known ones gives '?'.
  if (!style || !style->hasBorder(s)) return ' ';
  GridPen pen = style->getBorder(s);
  if (pen == ScheduleData::outlinePen()) return 'B';
  if (pen == ScheduleData::innerPen()) return '.';
  if (pen == ScheduleData::invisiblePen()) return '0';
  return '?';
}

// Fills the caller's table and returns it, so that addBorders can be chained. The gap is row 3,
// which loses its element id and so parts row 2 from rows 4 and 5.
ScheduleData& tableOfTwoHeaderRows(ScheduleData& table, bool gap) {
  table.setColCount(3);
  table.setRowCount(gap ? 6 : 5);
  table.setNumHeaderRows(2);
  for (int r = 2; r < table.getRowCount(); ++r) table.setRowElementId(r, ElementId(r));
  if (gap) table.setRowElementId(3, ElementId::invalid());
  return table;
}

TEST(ScheduleData, BordersFrameEachRunOfRows) {
  ScheduleData table;
  tableOfTwoHeaderRows(table, false).addBorders();
  // Rows 0 to 4, bottom sides, in column 1.
  std::string bottoms, tops;
  for (int r = 0; r < 5; ++r) {
    bottoms += side(table, r, 1, GridBorderBottom);
    tops += side(table, r, 1, GridBorderTop);
  }
  EXPECT_EQ(bottoms, "....B");
  EXPECT_EQ(tops, "B    ");
  // Columns follow the same scheme: the left side is set in the first column only, and the others
  // rely on the right side of their neighbour.
  EXPECT_EQ(side(table, 2, 0, GridBorderLeft), 'B');
  EXPECT_EQ(side(table, 2, 1, GridBorderLeft), ' ');
  EXPECT_EQ(side(table, 2, 1, GridBorderRight), '.');
  EXPECT_EQ(side(table, 2, 2, GridBorderRight), 'B');

  ScheduleData gapped;
  tableOfTwoHeaderRows(gapped, true).addBorders();
  // The row without an id ends the first frame below row 2 and a new one begins above row 4. The
  // gap row itself gets no pen on any side.
  EXPECT_EQ(side(gapped, 2, 1, GridBorderBottom), 'B');
  EXPECT_EQ(side(gapped, 4, 1, GridBorderTop), 'B');
  for (GridBorder s : {GridBorderLeft, GridBorderRight, GridBorderTop, GridBorderBottom})
    EXPECT_EQ(side(gapped, 3, 0, s), ' ');

  // Clearing puts the invisible pen on the sides instead of removing the pens, so they read '0'
  // and not a blank.
  gapped.clearBorders();
  EXPECT_EQ(side(gapped, 2, 1, GridBorderBottom), '0');
  EXPECT_EQ(side(gapped, 0, 0, GridBorderTop), '0');
}

TEST(ScheduleData, BordersSkipIndentColumnsAndDrawBlocksFromTheirFirstCell) {
  ScheduleData table;
  tableOfTwoHeaderRows(table, false);
  // With column 0 as an indent column the frame starts one column further right, so the left
  // outline belongs to column 1.
  table.setNumIndentCols(1);
  table.mergeCells(1, 1, 1, 2); // a group header over columns 1 and 2
  table.addBorders();
  for (GridBorder s : {GridBorderLeft, GridBorderRight, GridBorderTop, GridBorderBottom})
    EXPECT_EQ(side(table, 2, 0, s), ' ');
  EXPECT_EQ(side(table, 2, 1, GridBorderLeft), 'B');
  EXPECT_EQ(side(table, 1, 1, GridBorderRight), 'B'); // the block reaches the last column
  EXPECT_EQ(side(table, 1, 2, GridBorderRight), ' '); // not its first cell
}

TEST(ScheduleData, ParameterCellsCarryTheirReference) {
  ScheduleData table;
  table.setColCount(1);
  table.setRowCount(1);
  GridStyle style;
  setStyleParamDefRef(style, ParamDefRef(nullptr, ElementId(-5),
                                         Arr<ElementId>(std::vector<ElementId>{ElementId(3)})));
  // Copying a style copies the reference it carries: the two pointers differ while the element ids
  // are equal, so neither style depends on the other's lifetime.
  GridStyle copy = style;
  const ParamDefRef* a = getStyleParamDefRef(style);
  const ParamDefRef* b = getStyleParamDefRef(copy);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->getElemIds()[0], ElementId(3));
  EXPECT_EQ(getStyleParamDef(GridStyle()), nullptr);
  // The capture starts after the lookup on an empty style, so the single report counted below
  // comes from the lookup that has a reference but finds no definition for it.
  ScopedWarnCapture warnings;
  EXPECT_EQ(getStyleParamDef(style), nullptr);
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("could not find paramdef"), std::string::npos);
}

TEST(CSmallGridControlFactory, SixControlsAndTheStaticTextForTheRest) {
  CSmallGridControlFactory factory;
  std::vector<unsigned> ids;
  factory.RegisterAllControls(&ids);
  // The ids are compared as a whole list, so the order of registration matters as well as the set.
  EXPECT_EQ(ids, (std::vector<unsigned>{52520, 52513, 52512, 52519, 52517, 52541}));
  GridCore grid;
  EXPECT_TRUE(factory.CreateControl(52512, &grid)->canEdit());
  EXPECT_FALSE(factory.CreateControl(52513, &grid)->canEdit());
  EXPECT_TRUE(factory.CreateControl(52520, &grid)->isButton());
  // An id that was not registered still gets a control, one that cannot be edited, and not null.
  EXPECT_FALSE(factory.CreateControl(4711, &grid)->canEdit());
  factory.InitializeGridComponents(&grid);
  EXPECT_TRUE(grid.getComponents() & GridCompCoveredCells);
}

} // namespace
