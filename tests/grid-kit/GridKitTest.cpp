// The grid kit: styles, the data object's rows, metrics, and the order of the callbacks
// that every grid relies on.

#include "grid-kit/GridCore.h"
#include "grid-kit/GridDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A grid that writes down each callback as it runs, and can refuse a validation.
class LoggingGrid : public GridCore {
public:
  // Rows and columns count from 1 here; row 0 is the header and is not part of the count.
  LoggingGrid() {
    SetRowCount(4);
    SetColCount(3);
  }
  std::vector<std::string> log;
  // While set, OnValidateCell leaves a warning and returns false, which keeps the edit open.
  bool refuse = false;

  std::string cell(const char* what, unsigned long r, unsigned long c) {
    return std::string(what) + " " + std::to_string(r) + "," + std::to_string(c);
  }
  bool OnStartEditing(unsigned long r, unsigned long c) override {
    log.push_back(cell("start", r, c));
    return true;
  }
  void OnModifyCell(unsigned long r, unsigned long c) override {
    log.push_back(cell("modify", r, c));
  }
  bool OnValidateCell(unsigned long r, unsigned long c) override {
    log.push_back(cell("validate", r, c));
    if (refuse) SetWarningText(L"no");
    return !refuse;
  }
  bool StoreStyleRowCol(unsigned long r, unsigned long c, const GridStyle& s,
                        GridStyle::Mode m) override {
    // Only styles that carry a value are logged, so a change of looks alone adds no line. The base
    // call does the storing; without it the cell would keep its old value.
    if (s.hasValue()) log.push_back(cell("store", r, c) + " " + s.getValue().astr());
    return GridCore::StoreStyleRowCol(r, c, s, m);
  }
  bool OnEndEditing(unsigned long r, unsigned long c) override {
    log.push_back(cell("end", r, c));
    return true;
  }
  bool OnCanceledEditing(unsigned long r, unsigned long c) override {
    log.push_back(cell("cancel", r, c));
    return true;
  }
  // The log names the cell being left; the other two arguments are ignored.
  bool OnLeftCell(unsigned long r, unsigned long c, unsigned long, unsigned long) override {
    log.push_back(cell("left", r, c));
    return true;
  }
  void OnMovedCurrentCell(unsigned long r, unsigned long c) override {
    log.push_back(cell("current", r, c));
  }
};

TEST(GridKit, EditingRunsTheCallbacksInOneOrder) {
  LoggingGrid grid;
  GridDriver user(grid);
  ASSERT_TRUE(user.click(1, 1));
  // Drops what the first click logged, so that the list below begins with the typing.
  grid.log.clear();
  ASSERT_TRUE(user.type(L"abc"));
  ASSERT_TRUE(user.click(2, 1));
  // Typing gives start and a single modify for the whole text; the second click gives the rest.
  // The value is stored before the edit ends, and the new cell becomes current last.
  EXPECT_EQ(grid.log,
            (std::vector<std::string>{"start 1,1", "modify 1,1", "validate 1,1", "store 1,1 abc",
                                      "end 1,1", "left 1,1", "current 2,1"}));
  EXPECT_EQ(grid.GetValueRowCol(1, 1), AString(L"abc"));
}

TEST(GridKit, ARefusedValidationKeepsTheEditAndShowsTheWarning) {
  LoggingGrid grid;
  GridDriver user(grid);
  user.click(1, 1);
  // Set only after the first click, so that the refusal meets the edit and not the move into the
  // cell.
  grid.refuse = true;
  user.type(L"bad");
  grid.log.clear();
  // The refusal stops the move at its first step: no store, end, left or current follows.
  EXPECT_FALSE(user.click(2, 1));
  EXPECT_EQ(grid.log, (std::vector<std::string>{"validate 1,1"}));
  EXPECT_EQ(user.warning(), AString(L"no"));
  EXPECT_TRUE(grid.IsActiveCurrentCell());
  unsigned long r = 0, c = 0;
  grid.GetCurrentCell(&r, &c);
  EXPECT_EQ(r, 1u);
  // The typed text is still only in the open edit; the cell itself has received nothing.
  EXPECT_TRUE(grid.GetValueRowCol(1, 1).isEmpty());
}

TEST(GridKit, CancelReplacesValidateAndStore) {
  LoggingGrid grid;
  grid.SetValueRange(GridRange(1, 1, 1, 1), L"kept");
  GridDriver user(grid);
  user.click(1, 1);
  grid.log.clear();
  user.type(L"typed");
  EXPECT_TRUE(user.escape());
  // An end still follows the cancel, so code that pairs start with end sees both ways out of an
  // edit.
  EXPECT_EQ(grid.log,
            (std::vector<std::string>{"start 1,1", "modify 1,1", "cancel 1,1", "end 1,1"}));
  EXPECT_EQ(grid.GetValueRowCol(1, 1), AString(L"kept"));
  // The control goes back to the stored text too, not just the cell.
  EXPECT_EQ(grid.GetCurrentCellControl()->getText(), AString(L"kept"));
}

TEST(GridKit, DisabledAndReadOnlyCellsRefuseTheUser) {
  LoggingGrid grid;
  GridDriver user(grid);
  grid.SetStyleRange(GridRange(1, 2, 1, 2), GridStyle().setEnabled(false));
  EXPECT_FALSE(user.click(1, 2));
  grid.SetStyleRange(GridRange(1, 3, 1, 3), GridStyle().setReadOnly(true));
  // Unlike a disabled cell, a read-only one can become current; it is the typing that is refused.
  EXPECT_TRUE(user.click(1, 3));
  EXPECT_FALSE(user.type(L"x"));
  // The program is kept out too while the read-only lock is on.
  EXPECT_FALSE(grid.SetValueRange(GridRange(1, 3, 1, 3), L"y"));
  // The cell keeps its read-only style; lifting the grid's lock is enough to let the program
  // write.
  grid.GetParam()->setLockReadOnly(false);
  EXPECT_TRUE(grid.SetValueRange(GridRange(1, 3, 1, 3), L"y"));
  // Header cells never become current.
  EXPECT_FALSE(user.click(0, 1));
}

TEST(GridKit, CellsComposeOverRowColumnAndStandardStyles) {
  GridCore grid;
  grid.SetRowCount(2);
  grid.SetColCount(2);
  GridData& data = *grid.GetParam()->getData();
  // Each level sets a value or a property that the others leave out, so the composed style shows
  // which level supplied what. The nearest wins: cell, then row, then column, then standard.
  grid.GetParam()->getStandardStyle().setTextColor(gridRgb(1, 2, 3)).setValue(L"std");
  data.storeColStyle(2, GridStyle().setHorizontalAlignment(GridAlignRight).setValue(L"col"));
  data.storeRowStyle(1, GridStyle().setValue(L"row"));
  data.storeStyle(1, 1, GridStyle().setTextColor(gridRgb(9, 9, 9)));
  GridStyle s;
  // This cell has no style of its own: the value comes from the row, over the column's and the
  // standard one, the alignment from the column and the colour from the standard style.
  grid.ComposeStyleRowCol(1, 2, s);
  EXPECT_EQ(s.getValue(), AString(L"row"));
  EXPECT_EQ(s.getHorizontalAlignment(), GridAlignRight);
  EXPECT_EQ(s.getTextColor(), gridRgb(1, 2, 3));
  grid.ComposeStyleRowCol(1, 1, s);
  EXPECT_EQ(s.getTextColor(), gridRgb(9, 9, 9));
  // Row 2 has no style, so the column's value shows.
  grid.ComposeStyleRowCol(2, 2, s);
  EXPECT_EQ(s.getValue(), AString(L"col"));
}

struct Counted : GridUserAttribute {
  explicit Counted(int v) : value(v) {}
  int value;
  // Copying a style copies its attribute objects through this, so that two styles never share one.
  std::unique_ptr<GridUserAttribute> clone() const override {
    return std::make_unique<Counted>(value);
  }
};

TEST(GridKit, UserAttributesAreClonedWithTheirStyle) {
  GridStyle a;
  a.setUserAttributePtr(1, std::make_unique<Counted>(7)).setUserAttribute(10751, L"2");
  GridStyle b = a;
  ASSERT_NE(b.getUserAttributeObject(1), a.getUserAttributeObject(1));
  EXPECT_EQ(static_cast<const Counted*>(b.getUserAttributeObject(1))->value, 7);
  b.setUserAttributePtr(1, std::make_unique<Counted>(8));
  // Replacing the object in the copy must leave the original's 7 alone.
  EXPECT_EQ(static_cast<const Counted*>(a.getUserAttributeObject(1))->value, 7);
  EXPECT_EQ(b.getUserAttribute(10751), AString(L"2"));
}

TEST(GridKit, RowsMoveWithTheirCellsWhenInsertedAndReordered) {
  GridCore grid;
  grid.SetRowCount(4);
  grid.SetColCount(2);
  for (unsigned long r = 1; r <= 4; ++r) {
    // Value and height both carry the row's first number, so a moved row can be told by either.
    grid.SetValueRange(GridRange(r, 1, r, 1), AString(std::to_wstring(r)));
    grid.GetParam()->getData()->setRowHeight(r, static_cast<int>(10 + r));
  }
  // Two empty rows go in before row 2; the old rows 2 to 4 become 4 to 6.
  ASSERT_TRUE(grid.InsertRows(2, 2));
  EXPECT_EQ(grid.GetRowCount(), 6u);
  EXPECT_EQ(grid.GetValueRowCol(4, 1), AString(L"2"));
  EXPECT_TRUE(grid.GetValueRowCol(2, 1).isEmpty());
  GridData& data = *grid.GetParam()->getData();
  // Rows 4 to 6 hold 2, 3, 4: put them in the order 4, 2, 3.
  ASSERT_TRUE(data.moveDataRows(4, 6, {6, 4, 5}));
  // The list names, for each place in turn, the row that moves there: place 4 takes row 6, which
  // holds 4.
  EXPECT_EQ(grid.GetValueRowCol(4, 1), AString(L"4"));
  EXPECT_EQ(grid.GetValueRowCol(5, 1), AString(L"2"));
  // The height travels with the row: 10 + 4 from the first numbering.
  EXPECT_EQ(data.getRowHeight(4), 14);
  // Not a rearrangement: nothing moves.
  EXPECT_FALSE(data.moveDataRows(4, 6, {4, 4, 5}));
  // Too short: three rows need three entries.
  EXPECT_FALSE(data.moveDataRows(4, 6, {4, 5}));
  EXPECT_EQ(grid.GetValueRowCol(4, 1), AString(L"4"));
}

TEST(GridKit, MetricsAreFixedPixels) {
  GridCore grid;
  grid.SetRowCount(30);
  grid.SetColCount(20);
  EXPECT_EQ(grid.GetRowHeight(3), 20);
  EXPECT_EQ(grid.GetColWidth(3), 64);
  grid.SetColWidth(2, 3, 100);
  EXPECT_EQ(grid.GetColWidth(2), 100);
  grid.SetZoom(150);
  // The zoom scales the set width: 100 at 150 percent is 150.
  EXPECT_EQ(grid.GetColWidth(3), 150);
  grid.SetZoom(100);
  grid.SetGridRect(400, 100);
  // Five rows of 20 fill 100 pixels: header row 0 and rows 1 to 4.
  EXPECT_EQ(grid.GetLastVisibleRow(), 4u);
  // 64 + 64 + 100 + 100 + 64 = 392: column 5 is shown in part.
  EXPECT_EQ(grid.GetLastVisibleCol(), 5u);
  grid.Redraw();
  // Headers count as drawn cells: rows 0 to 4 by columns 0 to 5, 5 * 6 = 30.
  EXPECT_EQ(grid.getDrawnCellCount(), 30u);
  // LockUpdate answers with the state before the call. The Redraw under the lock is not counted,
  // and unlocking brings the count to 2.
  EXPECT_FALSE(grid.LockUpdate(true));
  grid.Redraw();
  EXPECT_EQ(grid.getRedrawCount(), 1u);
  EXPECT_TRUE(grid.LockUpdate(false));
  EXPECT_EQ(grid.getRedrawCount(), 2u);
}

TEST(GridKit, SelectionsGrowToCoveredBlocksAndColumnsTrack) {
  GridCore grid;
  grid.addComponents(GridCompCoveredCells);
  grid.SetRowCount(6);
  grid.SetColCount(6);
  grid.SetCoveredCellsRowCol(2, 2, 3, 4);
  grid.SetCoveredCellsRowCol(1, 4, 1, 6); // reached only once the first block is in
  GridDriver user(grid);
  ASSERT_TRUE(user.selectRange(1, 1, 2, 2));
  ASSERT_EQ(grid.GetSelectedRanges().size(), 1u);
  // The selection grows until no block is cut: 1,1 to 2,2 takes in the first block and becomes 1,1
  // to 3,4; that touches the second and reaches column 6.
  EXPECT_EQ(grid.GetSelectedRanges()[0], GridRange(1, 1, 3, 6));
  user.click(6, 6);
  EXPECT_TRUE(grid.GetSelectedRanges().empty());
  EXPECT_TRUE(user.dragColumn(2, 90));
  EXPECT_EQ(grid.GetColWidth(2), 90);
  // With tracking off the drag is refused and the width stays at 90.
  grid.GetParam()->setColTracking(0);
  EXPECT_FALSE(user.dragColumn(2, 50));
  EXPECT_EQ(grid.GetColWidth(2), 90);
}

TEST(GridKit, ButtonsAndFitting) {
  struct ButtonGrid : GridCore {
    int pressed = 0;
    // The count after the increment is not zero, so it converts to true and the press is accepted.
    bool OnClickedButtonRowCol(unsigned long, unsigned long) override { return ++pressed; }
  } grid;
  grid.SetRowCount(2);
  grid.SetColCount(2);
  grid.SetStyleRange(GridRange(1, 1, 1, 1), GridStyle().setControl(GridIdPushButton));
  GridDriver user(grid);
  EXPECT_TRUE(user.pressButton(1, 1));
  EXPECT_EQ(grid.pressed, 1);
  EXPECT_FALSE(user.pressButton(1, 2)); // an edit cell has no button
  grid.SetValueRange(GridRange(2, 2, 2, 2), L"twelve chars");
  grid.ResizeColWidthsToFit(2);
  // 12 characters of 8 pixels and 6 more: 102.
  EXPECT_EQ(grid.GetColWidth(2), 12 * 8 + 6);
}

} // namespace

namespace {

TEST(GridKit, AScrollBarShowsAsItsModeSays) {
  // Rows of 20 pixels in a rectangle of 100: the header and four rows fit, a fifth does not.
  struct Case {
    unsigned long rows;
    GridCore::ScrollBarMode mode;
    bool shown;
  };
  // 4 rows and the header fill 5 * 20 = 100 exactly, so no bar is needed; a fifth makes 120. The
  // last two cases show that a fixed mode overrules the row count.
  const Case cases[] = {
      {4, GridCore::ScrollBarAsNeeded, false},
      {5, GridCore::ScrollBarAsNeeded, true},
      {0, GridCore::ScrollBarAlways, true},
      {50, GridCore::ScrollBarNever, false},
  };
  for (const Case& c : cases) {
    GridCore grid;
    grid.Initialize();
    grid.SetGridRect(300, 100);
    grid.SetRowCount(c.rows);
    grid.SetColCount(2);
    grid.SetScrollBarMode(true, c.mode);
    EXPECT_EQ(grid.IsScrollBarShown(true), c.shown) << c.rows << " rows, mode " << c.mode;
    // The other bar is left in its own mode: the header column and two more take 192 pixels.
    EXPECT_FALSE(grid.IsScrollBarShown(false)) << "three columns of 64 fit in 300";
  }
}

} // namespace
