// The dialog grid: counts with the disabled last row, even sizing and kept widths, display
// cells and enabling, and the default journal names.

#include "grid/AGrid.h"
#include "grid-kit/GridDriver.h"
#include "grid/JournalGrid.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> widths(AGrid& grid) {
  std::vector<int> out;
  for (int c = 0; c <= grid.getColCount(); ++c)
    out.push_back(grid.GridCore::GetColWidth(static_cast<unsigned long>(c)));
  return out;
}

TEST(AGrid, SizingColumnsEvenly) {
  struct Case {
    int cols, rect, first, last;
    std::vector<int> before, after;
  };
  const Case cases[] = {
      {3, 400, 0, -1, {64, 64, 64, 64}, {98, 98, 98, 80}},
      {3, 400, 1, 2, {30, 64, 64, 50}, {30, 158, 140, 50}},
      // A window narrower than the fixed columns: the shared ones stay at 0.
      {3, 50, 1, 2, {30, 64, 64, 50}, {30, 0, 0, 50}},
      // No column to share out to: nothing changes.
      {0, 400, 1, -1, {64}, {64}},
  };
  for (const Case& k : cases) {
    AGrid grid;
    grid.setColCount(k.cols);
    grid.SetGridRect(k.rect, 200);
    for (int c = 0; c <= k.cols; ++c) grid.setColWidth(c, c, k.before[static_cast<size_t>(c)]);
    grid.sizeColsEvenly(k.first, k.last);
    EXPECT_EQ(widths(grid), k.after)
        << k.cols << " columns, " << k.rect << " px, " << k.first << ".." << k.last;
  }
}

TEST(AGrid, KeptWidthsSizeTheColumnsThatExist) {
  const Arr<int> kept(std::vector<int>{50, 60, 70});
  for (int cols : {0, 2, 4}) {
    AGrid grid;
    grid.SetGridRect(400, 200);
    if (cols) grid.setColCount(cols);
    grid.setColWidths(kept);
    const int expectedCols = cols ? cols : 2;
    EXPECT_EQ(grid.getColCount(), expectedCols) << "a grid that has columns keeps them";
    EXPECT_EQ(grid.GridCore::GetColWidth(0), 50);
    EXPECT_EQ(grid.GridCore::GetColWidth(1), 60);
    // The last column is 1 wide and stretches to the right edge.
    EXPECT_EQ(grid.GridCore::GetColWidth(static_cast<unsigned long>(expectedCols)), 1);
    Arr<int> back;
    grid.getColWidths(&back);
    ASSERT_EQ(back.size(), expectedCols + 1);
    int sum = 0;
    for (int w : back) sum += w;
    EXPECT_EQ(sum, 399);
  }
}

TEST(AGrid, TheDisabledLastRow) {
  AGrid grid;
  grid.addDisabledLastRow();
  EXPECT_FALSE(grid.hasDisabledLastRow()) << "no columns: nothing added";
  grid.setColCount(2);
  grid.setRowCount(3);
  grid.addDisabledLastRow();
  grid.addDisabledLastRow();
  EXPECT_EQ(grid.GetRowCount(), 4u);
  EXPECT_EQ(grid.getRowCount(), 3);
  grid.setRowCount(5);
  EXPECT_EQ(grid.GetRowCount(), 6u);
  EXPECT_FALSE(grid.isCellEnabled(6, 1));
  EXPECT_TRUE(grid.getCellString(6, 1).isEmpty());
  GridDriver user(grid);
  EXPECT_FALSE(user.click(6, 1));
  grid.removeDisabledLastRow();
  EXPECT_EQ(grid.GetRowCount(), 5u);
}

TEST(AGrid, DisplayCellsEnablingAndNames) {
  AGrid grid;
  grid.setColCount(2);
  grid.setRowCount(3);
  grid.setColumnHeader(1, L"Name");
  grid.setColumnHeader(2, L"Value");
  grid.setRowHeader(1, L"same");
  grid.setRowHeader(2, L"same");
  grid.setCellString(1, 1, L"fixed");
  EXPECT_FALSE(grid.isCellEnabled(1, 1));
  GridDriver user(grid);
  EXPECT_FALSE(user.click(1, 1));
  grid.enableCell(1, 1, true, true);
  EXPECT_TRUE(user.click(1, 1));
  int row = 0, col = 0;
  EXPECT_FALSE(grid.descriptorToRow(AString(L"same"), &row))
      << "two rows show the name: neither is taken";
  EXPECT_EQ(row, kDescriptorNamesSeveralRows);
  EXPECT_TRUE(grid.descriptorToCol(AString(L"Value"), &col));
  EXPECT_EQ(col, 2);
  EXPECT_FALSE(grid.OnDeleteCell(0, 1));
  EXPECT_TRUE(grid.OnDeleteCell(1, 1));
  grid.enable(false, true);
  EXPECT_FALSE(user.type(L"x"));
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(grid.setCellString(0, 1, L"x"), DbgCrashException);
  ScopedWarnCapture warnings;
  grid.removeCols(7);
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("failed to delete column"), std::string::npos);
}

// A row is named by its text while no other row shows it; rows that share a text are named
// by their occurrence among them, and each name finds its own row again, also after the
// texts change.
TEST(AGrid, RowsThatShareATextAreNamedByTheirOccurrence) {
  AGrid grid;
  grid.setColCount(1);
  grid.setRowCount(4);
  const wchar_t* headers[] = {L"Cut", L"Walls", L"Cut", L"Cut #2"};
  for (int r = 1; r <= 4; ++r) grid.setRowHeader(r, headers[r - 1]);
  struct Case {
    int row;
    const wchar_t* name;
  };
  // Row 3 cannot be "Cut #2", which row 4 shows.
  const Case cases[] = {{1, L"Cut #1"}, {2, L"Walls"}, {3, L"Cut ##2"}, {4, L"Cut #2"}};
  for (const Case& c : cases) {
    AString name;
    ASSERT_TRUE(grid.rowToDescriptor(c.row, &name));
    EXPECT_EQ(name.astr(), AString(c.name).astr()) << c.row;
  }
  int row = 0;
  // A text that one row shows is that row, before any reading of occurrences.
  EXPECT_TRUE(grid.descriptorToRow(AString(L"Cut #2"), &row));
  EXPECT_EQ(row, 4);
  EXPECT_TRUE(grid.descriptorToRow(AString(L"Cut #1"), &row));
  EXPECT_EQ(row, 1);
  EXPECT_TRUE(grid.descriptorToRow(AString(L"Cut ##2"), &row));
  EXPECT_EQ(row, 3);
  EXPECT_FALSE(grid.descriptorToRow(AString(L"Cut #3"), &row));
  EXPECT_FALSE(grid.descriptorToRow(AString(L"Walls #1"), &row))
      << "a text one row shows has no occurrences";

  grid.setRowHeader(4, L"Doors");
  grid.setRowHeader(1, L"Floors");
  EXPECT_TRUE(grid.descriptorToRow(AString(L"Cut"), &row)) << "the index follows the changed texts";
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(grid.descriptorToRow(AString(L"Doors"), &row));
  EXPECT_EQ(row, 4);
  EXPECT_FALSE(grid.descriptorToRow(AString(L"Cut #2"), &row));
}

TEST(AGrid, ColumnsThatShareAHeaderAreNamedByTheirOccurrence) {
  AGrid grid;
  grid.setColCount(3);
  grid.setRowCount(1);
  grid.setColumnHeader(1, L"Width");
  grid.setColumnHeader(2, L"Scale");
  grid.setColumnHeader(3, L"Width");
  AString name;
  ASSERT_TRUE(grid.colToDescriptor(3, &name));
  EXPECT_EQ(name.astr(), "Width #2");
  ASSERT_TRUE(grid.colToDescriptor(2, &name));
  EXPECT_EQ(name.astr(), "Scale");
  int col = 0;
  EXPECT_TRUE(grid.descriptorToCol(AString(L"Width #2"), &col));
  EXPECT_EQ(col, 3);
  EXPECT_FALSE(grid.descriptorToCol(AString(L"Width"), &col)) << "two columns show it";
  EXPECT_EQ(col, kDescriptorNamesSeveralColumns);
}

} // namespace
