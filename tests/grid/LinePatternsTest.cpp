// Line patterns: the segment grid's reading rules and messages, the pattern cell's strokes
// on a recording drawing context, patterns the grid cannot show, and the list through the
// document's Line Patterns command inside its transaction.

#include "grid/GridDialogKit.h"
#include "grid/LineStyleCell.h"
#include "grid/LineStyleColGridSource.h"
#include "grid/LineStylePropDlg.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/LineStyleTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr unsigned kLinePatternsCommand = 33120;

// The document is imperial because the tests type lengths as fractions of an inch. Stored lengths
// are in feet, so 1/4" is expected as 0.25 / 12, about 0.0208.
class LinePatterns : public testing::Test {
protected:
  LinePatterns() {
    m_shell.OnNewDocument(UT_Imperial);
    m_doc = m_shell.getADocument();
  }
  // The queued functions run before the function returns, while the user is still installed, so a
  // dialog or box opened from the queue is answered too.
  void give(GridUser& user, unsigned command) {
    ScopedAnswerSource installed(&user);
    m_shell.OnCmdMsg(command, CN_COMMAND, nullptr);
    runQueuedFunctions();
  }
  // Adds the pattern in a transaction of its own, without the grid. This is how a test gets
  // patterns into the table that the segment dialog would not accept.
  LineStyleId addPattern(const wchar_t* name,
                         std::vector<std::pair<LineSegmentType, double>> segments) {
    LineStyle style;
    style.setName(AString(name));
    for (auto [t, l] : segments) style.addSegment(t, l);
    LineStyleId id;
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    m_doc->getStyleSettingsForWrite()->getLineStyleTableForWrite().addLineStyle(style,
                                                                                LineStyleId(), &id);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return id;
  }
  const LineStyleTable& table() const { return m_doc->getStyleSettings().getLineStyleTable(); }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

TEST_F(LinePatterns, ReadingTheSegmentGrid) {
  using Rows = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
  // A message of 0 means the rows are accepted and `segments` is checked; otherwise exactly that
  // one box must appear. A dot accepts an empty or unreadable value but refuses a real length with
  // 10246. In "a gap" row 3 has no type while row 4 has one, and a used row after an unused one
  // gives 10250.
  struct Case {
    const char* what;
    Rows rows;        // (type, value) from row 1
    unsigned message; // 0: accepted
    int segments;
  } cases[] = {
      {"empty", {}, 10251, 0},
      {"a dash alone", {{L"Dash", L"1/8\""}}, 10252, 0},
      {"dash and space", {{L"Dash", L"1/8\""}, {L"Space", L"1/16\""}}, 0, 2},
      {"a dot with no value", {{L"Dot", L""}, {L"Space", L"1/16\""}}, 0, 2},
      {"a dot whose value is no length", {{L"Dot", L"x"}, {L"Space", L"1/16\""}}, 0, 2},
      {"a dot with a length", {{L"Dot", L"1/8\""}, {L"Space", L"1/16\""}}, 10246, 0},
      {"a dash without a length", {{L"Dash", L""}, {L"Space", L"1/16\""}}, 10197, 0},
      {"a gap",
       {{L"Dash", L"1/8\""}, {L"Space", L"1/16\""}, {L"", L"ignored"}, {L"Space", L""}},
       10250,
       0},
  };
  for (const Case& c : cases) {
    LineStyleGrid grid(m_doc);
    grid.Initialize();
    // Each case gets a new grid filled from a pattern without segments, so rows the case does not
    // set stay blank and nothing carries over from the case before.
    grid.fillFromLineStyle(LineStyle());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      // Row 0 is the header, so case row i goes to grid row i + 1, with the type in column 1 and
      // the length in column 2.
      grid.SetValueRange(GridRange(i + 1, 1, i + 1, 1), AString(c.rows[i].first));
      grid.SetValueRange(GridRange(i + 1, 2, i + 1, 2), AString(c.rows[i].second));
    }
    // One OK is prepared for every case. Accepted cases leave it unused, which is why the boxes
    // shown are checked and not the answers remaining.
    GridUser boxes;
    boxes.answerBox(IDOK);
    LineStyle style;
    bool ok = false;
    {
      ScopedAnswerSource installed(&boxes);
      ok = grid.readIntoLineStyle(&style);
    }
    EXPECT_EQ(ok, c.message == 0) << c.what;
    if (c.message)
      EXPECT_EQ(boxes.boxes(), std::vector<unsigned>{c.message}) << c.what;
    else
      EXPECT_EQ(style.getSegments().size(), c.segments) << c.what;
  }
  // Twenty full rows: ten lines and ten spaces.
  LineStyle full;
  // Each pass adds a line and a space, giving 20 segments. Even passes add a dash and odd passes a
  // dot of length 0, so both kinds of line make the round trip through the cells' text.
  for (int i = 0; i < 10; ++i) {
    // Lengths the fractional inch text holds exactly: 1/8" and 1/16".
    full.addSegment(i % 2 ? LineSegmentType::Dot : LineSegmentType::Dash, i % 2 ? 0.0 : 0.125 / 12);
    full.addSegment(LineSegmentType::Space, 0.0625 / 12);
  }
  LineStyleGrid grid(m_doc);
  grid.Initialize();
  grid.fillFromLineStyle(full);
  LineStyle back;
  EXPECT_TRUE(grid.readIntoLineStyle(&back));
  ASSERT_EQ(back.getSegments().size(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(back.getSegments()[i].getType(), full.getSegments()[i].getType());
    EXPECT_NEAR(back.getSegments()[i].getLength(), full.getSegments()[i].getLength(), 1e-9);
  }
}

TEST(LineStyleCellDrawing, StrokesAcrossTheCellInTheInverseColour) {
  struct Case {
    std::vector<std::pair<LineSegmentType, double>> segments;
    // These are only the leading strokes. The cell goes on to the right edge, so the test asks for
    // at least this many lines and compares the first ones.
    std::vector<std::pair<int, int>> strokes; // (x0, x1) of the first lines
  } cases[] = {
      // 0.01 and 0.005 units at 400 pixels a unit: strokes of 4, gaps of 2.
      {{{LineSegmentType::Dash, 0.01}, {LineSegmentType::Space, 0.005}},
       {{0, 4}, {6, 10}, {12, 16}}},
      // A dot is one pixel.
      {{{LineSegmentType::Dot, 0}, {LineSegmentType::Space, 0.01}}, {{0, 1}, {5, 6}, {10, 11}}},
      // Every length 0, and no segment at all: one plain line, and the drawing ends.
      {{{LineSegmentType::Dash, 0}, {LineSegmentType::Space, 0}}, {{0, 40}}},
      {{}, {{0, 40}}},
  };
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  LineStyleColGridSource source(shell.getADocument());
  ColGrid grid(&source);
  grid.Initialize();
  for (const Case& c : cases) {
    LineStyle style;
    for (auto [t, l] : c.segments) style.addSegment(t, l);
    GridStyle cell;
    // The cell receives its pattern through the row object attached to the style, not through cell
    // text, so the grid's own source needs no such row.
    cell.setUserAttributePtr(ColGrid::kRowAttribute,
                             std::make_unique<ColGridRowAttribute>(new LineStyleRow(style)));
    LineStyleCell control(&grid);
    GridDrawContext dc;
    // The rectangle is 40 wide and 20 high, which puts the strokes at the middle height, y = 10.
    // In the dot case a gap is 0.01 * 400 = 4 pixels, so the one-pixel dots start at 0, 5 and 10.
    control.Draw(dc, CRect{0, 0, 40, 20}, 1, 2, cell);
    ASSERT_GE(dc.ops().size(), 2u);
    EXPECT_EQ(dc.ops()[0].kind, GridDrawContext::Op::Fill);
    EXPECT_EQ(dc.ops()[1].kind, GridDrawContext::Op::Pen);
    // The complement flips all 32 bits and the mask keeps the 24 colour bits. A white fill,
    // 0xFFFFFF, thus gives a black pen, 0.
    EXPECT_EQ(dc.ops()[1].color, ~dc.ops()[0].color & 0xFFFFFFu);
    const auto lines = dc.lines();
    ASSERT_GE(lines.size(), c.strokes.size());
    for (size_t i = 0; i < c.strokes.size(); ++i) {
      EXPECT_EQ(lines[i].x0, c.strokes[i].first);
      EXPECT_EQ(lines[i].x1, c.strokes[i].second);
      EXPECT_EQ(lines[i].y0, 10);
    }
    EXPECT_LE(lines.back().x0, 40) << "no stroke starts past the right edge";
  }
}

TEST_F(LinePatterns, NewPatternThroughTheCommandInOneTransaction) {
  const int before = table().size();
  // The script goes from the list to the pattern dialog and back: New opens it, the long step
  // fills it and ends with OK, and the last press closes the list.
  GridUser user;
  user.press(ColGridDlg::kNew)
      .then(
          [](ADialog& d) {
            auto& grid = dynamic_cast<LineStylePropDlg&>(d).grid();
            EXPECT_EQ(d.getControlText(LineStylePropDlg::kName), AString::loadString(10230));
            d.setControlText(LineStylePropDlg::kName, AString(L"Long Dash Dot"));
            ASSERT_TRUE(typeInto(grid, 1, 1, L"Dash"));
            ASSERT_TRUE(typeInto(grid, 1, 2, L"1/4\""));
            ASSERT_TRUE(typeInto(grid, 2, 1, L"Space"));
            ASSERT_TRUE(typeInto(grid, 2, 2, L"1/8\""));
            // The driver is used directly here because this entry must be refused. The refusal is
            // reported as the driver's warning and not as a message box, so boxes() is still empty
            // at the end. Escape drops the refused text, and the dot stays without a length.
            GridDriver driver(grid);
            driver.click(3, 1);
            driver.type(L"Dot");
            driver.enter();
            driver.click(3, 2);
            driver.type(L"1/8\"");
            EXPECT_FALSE(driver.enter()) << "a dot has no length";
            EXPECT_EQ(driver.warning(), AString::loadString(10246));
            driver.escape();
            ASSERT_TRUE(typeInto(grid, 4, 1, L"Space"));
            ASSERT_TRUE(typeInto(grid, 4, 2, L"1/8\""));
          },
          IDOK)
      .press(IDOK);
  const int undoBefore = m_doc->getUndoMgr()->getNumUndoItems();
  give(user, kLinePatternsCommand);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_TRUE(user.boxes().empty());
  ASSERT_EQ(table().size(), before + 1);
  LineStyle made;
  ASSERT_TRUE(table().getLineStyle(table().getIndex(L"Long Dash Dot"), &made));
  ASSERT_EQ(made.getSegments().size(), 4);
  EXPECT_EQ(made.getSegments()[2].getType(), LineSegmentType::Dot);
  EXPECT_NEAR(made.getSegments()[0].getLength(), 0.25 / 12, 1e-9);
  // The new pattern and the OK of the list together make one undo step, so a single undo brings
  // the table back to its former size.
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), undoBefore + 1);
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), 10960);
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(table().size(), before);
}

TEST_F(LinePatterns, APatternTheGridCannotShowIsNotCutByEdit) {
  // Eleven pairs make 22 segments, two more than the twenty rows filled in the reading test. The
  // second pattern, "Odd", is short but starts with a space. Both have to be refused by Edit.
  std::vector<std::pair<LineSegmentType, double>> long22;
  for (int i = 0; i < 11; ++i) {
    long22.push_back({LineSegmentType::Dash, 0.01});
    long22.push_back({LineSegmentType::Space, 0.01});
  }
  const LineStyleId id = addPattern(L"Imported", long22);
  addPattern(L"Odd", {{LineSegmentType::Space, 0.01}, {LineSegmentType::Dash, 0.01}});
  LineStyle before;
  table().getLineStyle(id, &before);
  GridUser user;
  // After each Edit the script expects a box and then finds itself in the list again. If the
  // pattern dialog opened instead, the next step's cast to ColGridDlg would not meet the list it
  // was written for.
  user.then(
          [](ADialog& d) {
            ColGrid& grid = dynamic_cast<ColGridDlg&>(d).grid();
            GridDriver(grid).click(static_cast<unsigned long>(rowOf(grid, L"Imported", 1)), 1);
          },
          ColGridDlg::kEdit)
      .answerBox(IDOK)
      .then(
          [](ADialog& d) {
            ColGrid& grid = dynamic_cast<ColGridDlg&>(d).grid();
            GridDriver(grid).click(static_cast<unsigned long>(rowOf(grid, L"Odd", 1)), 1);
          },
          ColGridDlg::kEdit)
      .answerBox(IDOK)
      .press(IDOK);
  give(user, kLinePatternsCommand);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(user.boxes(), (std::vector<unsigned>{38603u, 38603u}));
  LineStyle after;
  ASSERT_TRUE(table().getLineStyle(table().getIndex(L"Imported"), &after));
  EXPECT_EQ(after.getSegments(), before.getSegments()) << "all 22 segments kept";
}

} // namespace
