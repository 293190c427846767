// The schedule view over the stand-in module's schedules: coordinates and widths, editing
// with its tests and commit, column drags, locks, selections, header groups, undo and redo,
// and its actions in the journal, replayed on another copy of the model; the definitions
// the document keeps for its schedules.

#include "canvas/CanvasBase.h"
#include "grid-kit/GridDriver.h"
#include "grid/AGridView.h"
#include "grid/GridViewDialogBar.h"
#include "grid/ScheduleData.h"
#include "grid/ScheduleDefinitions.h"
#include "grid/ScheduleTestKit.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/DocumentFiles.h"
#include "support/JournalTestKit.h"
#include "support/NamedModules.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

using namespace schedule_test;

// A minimal concrete view for these tests. Its data type is the same value 2 that the last test
// hands to openViewWindow, which answers with an AGridView.
class ScheduleTestView : public DBView {
  DECLARE_SERIAL(ScheduleTestView)
public:
  // Serial classes are built empty first and filled from the archive, so this constructor must
  // stay for Reopened to read such a view back.
  ScheduleTestView() = default;
  explicit ScheduleTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
  ViewDataType getViewDataType() const override { return static_cast<ViewDataType>(2); }
};
IMPLEMENT_SERIAL(ScheduleTestView, DBView)
ADDTable ScheduleTestView::describe() { return ADDTable(1); }

/// One project with panels and a schedule of their mark, width and height in a window.
class Project : public PanelSchedule<ScheduleTestView> {
public:
  // The order matters. The base class has already made the document, the view and its schedule.
  // The view's id is then announced before the window is added, since the window takes it up as it
  // is created, and the first update fills the grid.
  explicit Project(const std::vector<std::pair<AString, double>>& panels) : PanelSchedule(panels) {
    m_doc->setDBViewIdForNextWindow(m_view->id());
    m_window = static_cast<AGridView*>(m_shell.addView(Owner<CView>(new AGridView(&m_shell))));
    m_window->OnInitialUpdate();
    setActiveCView(m_window);
  }
  // This runs before the base destructor and before m_shell goes, so the active view never points
  // at a window that is being destroyed.
  ~Project() { setActiveCView(nullptr); }
  // Reads the element and not the table, so an edit that is still pending does not show here. The
  // result stays 0 when the parameter yields no value.
  double width(int i) const {
    double w = 0;
    panel(i)->getParamDouble(kWidth, &w);
    return w;
  }
  // Needs a window whose view has a schedule: getScheduleData() gives null for a view without a
  // definition, and the pointer is not checked here.
  const ScheduleData& table() const { return *m_window->getScheduleData(); }
  AString cell(unsigned long row, unsigned long col) const {
    return m_window->GetValueRowCol(row, col);
  }

  // Not owned: the shell was given the window. A test that makes the window close sets this to
  // null.
  AGridView* m_window = nullptr;
};

// Grid rows: 3 and 4 the header rows, data from 5; grid columns: 4 the indent, 5 Mark,
// 6 Width, 7 Height.
constexpr unsigned long kFirstData = 5, kMarkCol = 5, kWidthCol = 6, kHeightCol = 7;

// Fixes the offsets the other tests rely on. A grid row is the table row plus 3 and a grid column
// is the table column plus 4, so table row 2 is grid row 5 and the Width field, table column 2, is
// grid column 6.
TEST(ScheduleView, CoordinatesWidthsAndNames) {
  Project p({{L"P1", 1.0}, {L"P2", 2.0}});
  AGridView& v = *p.m_window;
  EXPECT_EQ(p.table().getNumHeaderRows(), 2);
  // Table rows 0 and 1 are the title and the captions, so row 2 is the first panel.
  EXPECT_TRUE(p.table().isDataRow(2));
  EXPECT_EQ(p.cell(kFirstData, kMarkCol), AString(L"P1"));
  EXPECT_EQ(p.cell(4, kWidthCol), AString(L"Width"));
  // The leading rows and columns exist in the grid but have no size, which is why the visible part
  // starts at row 3 and column 4.
  for (unsigned long r : {0ul, 1ul, 2ul}) EXPECT_EQ(v.GetRowHeight(r), 0);
  for (unsigned long c : {0ul, 1ul, 2ul, 3ul}) EXPECT_EQ(v.GetColWidth(c), 0);
  EXPECT_EQ(v.GetColWidth(4), 8);
  // A stored width of 1.0 shows as 100 at the normal zoom; the drag tests use the same ratio.
  EXPECT_EQ(v.GetColWidth(kWidthCol), 100);
  GridDriver user(v);
  EXPECT_FALSE(user.dragColumn(4, 50)) << "indent columns are never dragged";

  AString d;
  ASSERT_TRUE(v.rowToDescriptor(kFirstData, &d));
  EXPECT_EQ(d, AString(std::to_wstring(p.panel(0)->id().asInt())))
      << "a data row is named by its element";
  // Header rows are named by their table index: grid row 4 less the offset 3 gives 1.
  ASSERT_TRUE(v.rowToDescriptor(4, &d));
  EXPECT_EQ(d, AString(L"Header row 1"));
  int row = 0;
  EXPECT_TRUE(v.descriptorToRow(AString(L"Header row 1"), &row));
  EXPECT_EQ(row, 4);
  // In turn: an index past the two header rows, an index that is no number, and a mark no panel
  // carries. A failed lookup must report false and not fall back to some row.
  for (const wchar_t* none : {L"Header row 2", L"Header row x", L"P9"})
    EXPECT_FALSE(v.descriptorToRow(AString(none), &row));
  ASSERT_TRUE(v.colToDescriptor(kWidthCol, &d));
  EXPECT_EQ(d, AString(L"Width"));
  // The indent column belongs to no field, so it has no name to record.
  EXPECT_FALSE(v.colToDescriptor(4, &d));
}

// Follows one edit through its states: refused text, stored text awaiting commit, committed value,
// undo and redo. The undo count shows at which point the document really changes.
TEST(ScheduleView, ARejectedTextKeepsTheEditAndAnAcceptedOneIsOneUndoStep) {
  Project p({{L"P1", 1.0}, {L"P2", 2.0}});
  AGridView& v = *p.m_window;
  GridDriver user(v);
  // Building the project may leave undo steps of its own, so later counts are compared with this
  // one and not with zero.
  const int undoSteps = p.m_doc->getUndoMgr()->getNumUndoItems();
  const AString original = p.cell(kFirstData, kWidthCol);
  ASSERT_TRUE(user.click(kFirstData, kWidthCol));
  ASSERT_TRUE(user.type(L"wide"));
  // Clicking elsewhere first tries to leave the edited cell. The text is no length, so the move is
  // refused, a warning is raised and the old cell stays current.
  EXPECT_FALSE(user.click(kFirstData + 1, kWidthCol));
  EXPECT_FALSE(user.warning().isEmpty());
  EXPECT_TRUE(v.IsActiveCurrentCell());
  EXPECT_DOUBLE_EQ(p.width(0), 1.0);

  // Replaces the refused text. The metric project reads 1500 as 1.5 in the unit the element
  // stores.
  ASSERT_TRUE(user.type(L"1500"));
  // Confirming stores the text; the model changes only when the cell is left.
  ASSERT_TRUE(user.enter());
  EXPECT_TRUE(v.hasPendingCommit());
  EXPECT_DOUBLE_EQ(p.width(0), 1.0);
  // Leaving the cell is what commits: the pending flag clears, the element changes and exactly one
  // undo step is added.
  ASSERT_TRUE(user.click(kFirstData + 1, kWidthCol));
  EXPECT_FALSE(v.hasPendingCommit());
  EXPECT_NEAR(p.width(0), 1.5, 1e-9);
  EXPECT_EQ(p.m_doc->getUndoMgr()->getNumUndoItems(), undoSteps + 1);
  const AString shown = p.cell(kFirstData, kWidthCol);
  EXPECT_NE(shown, AString(L"1500")) << "the cell shows the model's display form";

  // An unchanged text commits nothing.
  ASSERT_TRUE(user.type(p.cell(kFirstData + 1, kWidthCol)));
  // The second row was given the very text it already showed. Leaving it must not open a
  // transaction, or the undo list would fill with steps that change nothing.
  ASSERT_TRUE(user.click(kFirstData, kMarkCol));
  EXPECT_EQ(p.m_doc->getUndoMgr()->getNumUndoItems(), undoSteps + 1);

  // Undo and redo from the view bring the element and the table back and forth.
  CCmdUI ui(33032);
  EXPECT_TRUE(v.onUpdateCommand(33032, &ui));
  EXPECT_TRUE(ui.m_bEnabled);
  // No update is called by hand between the undo and the checks, so Undo itself has to bring the
  // table up to date along with the element.
  EXPECT_TRUE(v.Undo());
  EXPECT_DOUBLE_EQ(p.width(0), 1.0);
  EXPECT_EQ(p.cell(kFirstData, kWidthCol), original) << "the table shows the undone width again";
  AString undone = p.cell(kFirstData, kWidthCol);
  EXPECT_NE(undone, shown);
  EXPECT_TRUE(v.Redo());
  EXPECT_NEAR(p.width(0), 1.5, 1e-9);
  EXPECT_EQ(p.cell(kFirstData, kWidthCol), shown);
}

// Checks the conversion both ways: shown width = stored width * 100 * zoom / 100, and a drag
// applies the inverse.
TEST(ScheduleView, DraggingAColumnStoresItsWidthThroughTheModule) {
  Project p({{L"P1", 1.0}});
  AGridView& v = *p.m_window;
  GridDriver user(v);
  ASSERT_TRUE(user.dragColumn(kWidthCol, 150));
  // 150 shown at the normal zoom is stored as 150 / 100 = 1.5. The argument comes to 2, the table
  // column of Width.
  EXPECT_DOUBLE_EQ(p.table().getColWidth(2 - 1 + 1), 1.5);
  EXPECT_EQ(v.GetColWidth(kWidthCol), 150);
  EXPECT_EQ(v.GetColWidth(kHeightCol), 100);
  // Far above 1000 % the width still converts (no division by zero, no width 0).
  v.SetZoom(2000);
  // 1.5 * 100 * 20 = 3000 at a zoom of 2000 %.
  EXPECT_EQ(v.GetColWidth(kWidthCol), 3000);
  ASSERT_TRUE(user.dragColumn(kHeightCol, 4000));
  // The inverse at the same zoom: 4000 / (100 * 20) = 2.0, stored for table column 3, the Height
  // field.
  EXPECT_DOUBLE_EQ(p.table().getColWidth(3), 2.0);
}

// While the module reports sketch mode, every way of changing the schedule tried here is refused:
// entering a cell, selecting, dragging a column and grouping. Naming a row still works, because it
// only reads.
TEST(ScheduleView, SketchModeLocksEveryCell) {
  Project p({{L"P1", 1.0}});
  AGridView& v = *p.m_window;
  GridDriver user(v);
  auto setSketch = reinterpret_cast<void (*)(bool)>(mauvel("zolmoSetSketchModeDouble"));
  setSketch(true);
  EXPECT_FALSE(user.click(kFirstData, kWidthCol));
  EXPECT_FALSE(user.selectRange(4, kMarkCol, 4, kWidthCol));
  EXPECT_FALSE(user.dragColumn(kWidthCol, 120));
  EXPECT_FALSE(v.canGroup(nullptr, nullptr, nullptr));
  AString d;
  EXPECT_TRUE(v.rowToDescriptor(kFirstData, &d));
  // The switch takes no document, so it belongs to the module and not to this project. It has to
  // be turned off again before the same click can succeed.
  setSketch(false);
  EXPECT_TRUE(user.click(kFirstData, kWidthCol));
  CCmdUI print(57607), exportUi(32960);
  // The two commands are asked for in the same state and answer differently: a schedule view
  // offers export but not printing.
  v.onUpdateCommand(57607, &print);
  v.onUpdateCommand(32960, &exportUi);
  EXPECT_FALSE(print.m_bEnabled);
  EXPECT_TRUE(exportUi.m_bEnabled);
}

// Grouping puts a new header row above the captions of adjacent columns, and ungrouping takes it
// out again. The test also follows how column names and selections change while the group exists.
TEST(ScheduleView, GroupingHeaderCellsAndTheNamesUnderAGroup) {
  Project p({{L"P1", 1.0}, {L"P2", 2.0}});
  AGridView& v = *p.m_window;
  GridDriver user(v);
  // Data rows and header row 0 are never grouped; one cell alone is no group.
  struct Case {
    unsigned long top, left, bottom, right;
    bool group;
  };
  // The last case must stay last: its selection, Width and Height in the caption row, is still in
  // place after the loop and is what onGroup acts on.
  for (Case k : {Case{kFirstData, kMarkCol, kFirstData, kWidthCol, false},
                 Case{3, kMarkCol, 4, kWidthCol, false}, Case{4, kWidthCol, 4, kWidthCol, false},
                 Case{4, kWidthCol, 4, kHeightCol, true}}) {
    ASSERT_TRUE(user.selectRange(k.top, k.left, k.bottom, k.right));
    EXPECT_EQ(v.canGroup(nullptr, nullptr, nullptr), k.group) << k.top << "," << k.left;
    EXPECT_FALSE(v.canUngroup(nullptr, nullptr, nullptr)) << "a cell of the last header row";
  }
  v.onGroup();
  v.OnUpdate();
  // The group took a row of its own, so the group cell is now in grid row 4, the captions are in
  // row 5 and the data begin one row lower than kFirstData.
  ASSERT_EQ(p.table().getNumHeaderRows(), 3);
  AString d;
  ASSERT_TRUE(v.colToDescriptor(kWidthCol, &d));
  // A column under a group is named by the path from the outer caption to the inner one, so equal
  // captions under different groups can be told apart.
  EXPECT_EQ(d, AString(L"Group->Width"));
  ASSERT_TRUE(v.colToDescriptor(kMarkCol, &d));
  EXPECT_EQ(d, AString(L"Mark")) << "a caption spanning both rows names its column alone";
  int col = 0;
  EXPECT_TRUE(v.descriptorToCol(AString(L"Group->Height"), &col));
  EXPECT_EQ(col, static_cast<int>(kHeightCol));

  // Selecting part of the group cell selects all of it; with nothing selected the current
  // cell's block is what Ungroup acts on.
  ASSERT_TRUE(user.selectRange(4, kWidthCol, 4, kWidthCol));
  // One cell was asked for, but the group cell covers columns 6 and 7 and the selection grows to
  // the whole block.
  EXPECT_EQ(v.GetSelectedRanges()[0], GridRange(4, kWidthCol, 4, kHeightCol));
  // The block counts as a single cell, and a single cell cannot be grouped, however many columns
  // it covers.
  EXPECT_FALSE(v.canGroup(nullptr, nullptr, nullptr));
  EXPECT_TRUE(v.canUngroup(nullptr, nullptr, nullptr));
  // A click makes a cell current and drops the selection. It lands on the right half of the block,
  // yet the answer below still starts at the block's left column.
  ASSERT_TRUE(user.click(4, kHeightCol));
  int row = 0, first = 0, last = 0;
  ASSERT_TRUE(v.canUngroup(&row, &first, &last));
  // The results are grid coordinates: row 4, columns 6 to 7. Comparing them as one array shows all
  // three when the check fails.
  EXPECT_EQ((std::array<int, 3>{row, first, last}),
            (std::array<int, 3>{4, static_cast<int>(kWidthCol), static_cast<int>(kHeightCol)}));
  v.onUngroup();
  v.OnUpdate();
  EXPECT_EQ(p.table().getNumHeaderRows(), 2);
}

// The bar is created when the grid is activated and destroyed when it is deactivated, and during
// that time it can also be found by its template id.
TEST(ScheduleView, TheHeadersBarLivesWhileTheGridIsActive) {
  Project p({{L"P1", 1.0}, {L"P2", 2.0}});
  AGridView& v = *p.m_window;
  EXPECT_EQ(v.getDialogBar(), nullptr);
  v.ActivateGrid(true);
  GridViewDialogBar* bar = v.getDialogBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ADialogBar::findBar(GridViewDialogBar::kTemplateId), bar);
  // Its buttons follow the selection; a click groups as the view's command does.
  GridDriver user(v);
  ASSERT_TRUE(user.selectRange(4, kWidthCol, 4, kHeightCol));
  // Two ungrouped captions are selected, so Group is offered and Ungroup is not.
  for (auto [id, enabled] : {std::pair{GridViewDialogBar::kGroup, true},
                             std::pair{GridViewDialogBar::kUngroup, false}}) {
    CCmdUI ui(id);
    // The bar has to answer the update request itself, and the enabled state it reports is read
    // from ui.
    EXPECT_TRUE(bar->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
    EXPECT_EQ(ui.m_bEnabled, enabled) << id;
  }
  // Sends the command as a button click would, so this covers the route from the bar to the view's
  // grouping and not only onGroup.
  EXPECT_TRUE(bar->OnCmdMsg(GridViewDialogBar::kGroup, CN_COMMAND, nullptr));
  v.OnUpdate();
  EXPECT_EQ(p.table().getNumHeaderRows(), 3);
  v.ActivateGrid(false);
  EXPECT_EQ(v.getDialogBar(), nullptr);
  EXPECT_EQ(ADialogBar::findBar(GridViewDialogBar::kTemplateId), nullptr);
}

// Two rules shape a selection. It stops short of disabled cells, and it widens until no merged
// block is cut.
TEST(ScheduleView, SelectionsKeepClearOfDisabledCellsAndTakeBlocksWhole) {
  Project p({{L"P1", 1.0}, {L"P2", 2.0}, {L"P3", 3.0}});
  AGridView& v = *p.m_window;
  GridDriver user(v);
  // No panel has a height: that column's data cells are disabled.
  ASSERT_TRUE(user.selectRange(kFirstData, kMarkCol, kFirstData + 2, kHeightCol));
  // The drag went to column 7, but the range ends at column 6, the last one whose data cells are
  // enabled.
  EXPECT_EQ(v.GetSelectedRanges()[0], GridRange(kFirstData, kMarkCol, kFirstData + 2, kWidthCol));
  EXPECT_FALSE(user.selectRange(kFirstData, kHeightCol, kFirstData, kHeightCol))
      << "no selection starts there";
  // The title block spans all three fields: touching it takes it whole, on both sides.
  ASSERT_TRUE(user.selectRange(3, kWidthCol, 4, kWidthCol));
  EXPECT_EQ(v.GetSelectedRanges()[0], GridRange(3, kMarkCol, 4, kHeightCol));
}

/// The journal lines of one kind out of a recording, continuation lines joined.
std::vector<std::string> gridLines(const std::string& journal) {
  // A grid record takes two physical lines, the second indented by ten spaces and starting with a
  // comma. Neither part of the pattern can cross a carriage return, so a match never runs into the
  // next record. Other kinds of record are skipped.
  std::vector<std::string> out;
  std::regex line("  QelJrn\\.Grid [^\r]*\r\n {10}, [^\r]*\r\n");
  for (auto it = std::sregex_iterator(journal.begin(), journal.end(), line);
       it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

// Records a series of actions, checks the exact text, and plays it on a model whose rows have
// moved. Playback can only succeed if rows are found by name and not by position.
TEST(ScheduleView, ActionsAreJournaledByNamesAndReplayOnRowsThatMoved) {
  std::string journal;
  std::string p1, p2; // the panels' unique ids, their rows' names
  {
    // Declared before the project so that it outlives it: the window and document may still use
    // the journal while they close.
    ScopedJournalMgr jm;
    Project p({{L"P0", 0.5}, {L"P1", 1.0}, {L"P2", 2.0}});
    // The names are kept as text because the project is gone by the time the lines are compared.
    p1 = std::to_string(p.panel(1)->id().asInt());
    p2 = std::to_string(p.panel(2)->id().asInt());
    GridDriver user(*p.m_window);
    // Recording starts once the project is built, so the journal holds only the user's actions and
    // can be played on another project.
    jm.startRecording();
    // Grid row 5 + 2 = 7 is the third panel. The next click leaves this cell, and that commits the
    // typed width.
    user.click(kFirstData + 2, kWidthCol);
    user.type(L"2500");
    user.click(kFirstData + 1, kWidthCol);
    user.dragColumn(kWidthCol, 150);
    user.selectRange(4, kWidthCol, 4, kHeightCol);
    user.click(kFirstData + 1, kMarkCol);
    journal = jm.stopRecording();
    EXPECT_NEAR(p.width(2), 2.5, 1e-9);
  }
  std::vector<std::string> lines = gridLines(journal);
  // The order is part of the check. The edit is written before the move that caused its commit,
  // and clearing the selection comes before the move that cleared it. ResizeCol has an empty row
  // name and carries the stored width 1.5, not the 150 of the drag, so it does not depend on the
  // zoom.
  const std::vector<std::string> expected = {
      "  QelJrn.Grid \"View\" _\r\n          , \"MoveCurrentCell\" , \"" + p2 +
          "\" , \"Width\"\r\n",
      "  QelJrn.Grid \"View\" _\r\n          , \"EditCell\" , \"" + p2 +
          "\" , \"Width\" , \"2500\"\r\n",
      "  QelJrn.Grid \"View\" _\r\n          , \"MoveCurrentCell\" , \"" + p1 +
          "\" , \"Width\"\r\n",
      "  QelJrn.Grid \"View\" _\r\n          , \"ResizeCol\" , \"\" , \"Width\" , \"1.500000\"\r\n",
      "  QelJrn.Grid \"View\" _\r\n          , \"Selection\" , \"Header row 1\" , \"Width\" , "
      "\"Header row 1\" , \"Height\"\r\n",
      "  QelJrn.Grid \"View\" _\r\n          , \"ClearSelection\" , \"\" , \"\"\r\n",
      "  QelJrn.Grid \"View\" _\r\n          , \"MoveCurrentCell\" , \"" + p1 + "\" , \"Mark\"\r\n",
  };
  EXPECT_EQ(lines, expected) << journal;

  // The same model, but its first panel has gone since: the other rows moved up one.
  ScopedJournalMgr jm;
  // Built in the same way as the recorded project, so its panels get the same ids. The journal
  // names rows by those ids and would find nothing otherwise.
  Project q({{L"P0", 0.5}, {L"P1", 1.0}, {L"P2", 2.0}});
  q.m_doc->beginUndoTransaction(kName, ElementId(), false);
  q.m_doc->deleteElementAndChildren(q.m_panels[0]);
  q.m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  // The window must take in the deletion before playback, or its rows would still be the old ones.
  q.m_doc->updateAllViews(nullptr, 0, nullptr);
  // P2 was in row 7 while recording and is now in row 6.
  ASSERT_EQ(q.cell(kFirstData + 1, kMarkCol), AString(L"P2"));
  JournalPlaybackResult result = jm.playText(journal);
  EXPECT_TRUE(result.finished) << result.message.astr();
  // The index refers to m_panels, which still lists the deleted panel, so 2 is P2 here as well.
  EXPECT_NEAR(q.width(2), 2.5, 1e-9) << "P2 changed, wherever its row is";
  EXPECT_DOUBLE_EQ(q.width(1), 1.0);
  EXPECT_DOUBLE_EQ(q.table().getColWidth(2), 1.5);
}

// Two panels of one mark are two rows to the journal: an edit of the second replays onto
// it. A journal of the older form, naming rows by their mark, plays where the mark names
// one row and stops where it names several.
TEST(ScheduleView, RowsOfOneMarkAreNamedApart) {
  std::string journal;
  {
    ScopedJournalMgr jm;
    Project p({{L"P1", 1.0}, {L"P1", 2.0}});
    GridDriver user(*p.m_window);
    jm.startRecording();
    // Edits the second of two rows that look alike. Naming it by mark would leave it open which
    // one is meant.
    user.click(kFirstData + 1, kWidthCol);
    user.type(L"2500");
    user.click(kFirstData, kMarkCol);
    journal = jm.stopRecording();
    EXPECT_NEAR(p.width(1), 2.5, 1e-9);
    EXPECT_DOUBLE_EQ(p.width(0), 1.0);
  }
  {
    ScopedJournalMgr jm;
    Project q({{L"P1", 1.0}, {L"P1", 2.0}});
    JournalPlaybackResult result = jm.playText(journal);
    EXPECT_TRUE(result.finished) << result.message.astr();
    EXPECT_NEAR(q.width(1), 2.5, 1e-9) << journal;
    EXPECT_DOUBLE_EQ(q.width(0), 1.0) << journal;
  }
  // The older form: the edited row named by its mark.
  std::string older;
  {
    ScopedJournalMgr jm;
    Project p({{L"P1", 1.0}, {L"P2", 2.0}});
    GridDriver user(*p.m_window);
    jm.startRecording();
    user.click(kFirstData, kWidthCol);
    user.type(L"3000");
    user.click(kFirstData + 1, kMarkCol);
    older = jm.stopRecording();
    // The quotes are part of the search text, so the id is replaced only as a whole field and
    // never inside a longer number. The replacement does not contain the id, which lets the loop
    // end.
    const std::string id = "\"" + std::to_string(p.panel(0)->id().asInt()) + "\"";
    for (size_t at = older.find(id); at != std::string::npos; at = older.find(id))
      older.replace(at, id.size(), "\"P1\"");
  }
  const struct {
    const wchar_t* marks[2];
    bool plays;
  } cases[] = {{{L"P1", L"P2"}, true}, {{L"P1", L"P1"}, false}};
  // Each case plays on a fresh project. With marks P1 and P2 the name leads to the first panel;
  // with P1 twice it could mean either, and playback must stop and not choose.
  for (const auto& c : cases) {
    ScopedJournalMgr jm;
    Project q({{c.marks[0], 1.0}, {c.marks[1], 2.0}});
    JournalPlaybackResult result = jm.playText(older);
    EXPECT_EQ(result.finished, c.plays) << result.message.astr();
    if (c.plays) {
      EXPECT_NEAR(q.width(0), 3.0, 1e-9);
    } else {
      EXPECT_NE(result.message.astr().find("names several rows"), std::string::npos)
          << result.message.astr();
      EXPECT_GT(result.line, 0);
      // Stopping must come before the edit is applied: neither candidate row may have changed.
      EXPECT_DOUBLE_EQ(q.width(0), 1.0);
      EXPECT_DOUBLE_EQ(q.width(1), 2.0);
    }
  }
}

// An edit waits for its commit until the cell is left. The journal may be stopped
// meanwhile, and another one started: the commit still reaches the model, and its event,
// which began in the first journal, is written into neither.
TEST(ScheduleView, AnEditPendingWhenItsJournalStopsEndsInNoOtherJournal) {
  ScopedJournalMgr jm;
  Project p({{L"P1", 1.0}, {L"P2", 2.0}});
  GridDriver user(*p.m_window);
  jm.startRecording();
  // The text is stored but the cell is not left, so the edit is still pending when the recording
  // stops.
  ASSERT_TRUE(user.click(kFirstData, kWidthCol) && user.type(L"2500") && user.enter());
  const std::string first = jm.stopRecording();
  EXPECT_DOUBLE_EQ(p.width(0), 1.0) << "committed when the cell is left";
  jm.startRecording();
  // Leaves the cell and so commits the first recording's edit while the second one is running.
  user.click(kFirstData + 1, kWidthCol);
  // The returned text still begins with the first recording, so that part is cut off to look at
  // the second alone.
  const std::string second = jm.stopRecording().substr(first.size());
  EXPECT_NEAR(p.width(0), 2.5, 1e-9);
  EXPECT_EQ(second.find("Transaction Successful"), std::string::npos) << second;
  // The second journal holds what was done while it recorded, and plays.
  ScopedJournalMgr again;
  // Starts from the unedited widths. The second recording must play by itself, without the edit
  // that began before it.
  Project q({{L"P1", 1.0}, {L"P2", 2.0}});
  const JournalPlaybackResult result = again.playText(second);
  EXPECT_TRUE(result.finished) << result.message.astr() << "\n" << second;
}

TEST(ScheduleView, AMalformedGridLineStopsPlaybackAndLeavesTheDocument) {
  // In turn: an unknown action, an edit without its text, a width that is no number, a row that
  // does not exist, and a grid in a dialog control that is not open.
  for (const char* bad :
       {"QelJrn.Grid \"View\" , \"Frobnicate\" , \"P1\" , \"Width\"",
        "QelJrn.Grid \"View\" , \"EditCell\" , \"P1\" , \"Width\"",
        "QelJrn.Grid \"View\" , \"ResizeCol\" , \"\" , \"Width\" , \"wide\"",
        "QelJrn.Grid \"View\" , \"EditCell\" , \"P7\" , \"Width\" , \"3\"",
        "QelJrn.Grid \"Control; Dialog; 1 , X\" , \"EditCell\" , \"P1\" , \"Width\" , \"3\""}) {
    ScopedJournalMgr jm;
    Project p({{L"P1", 1.0}});
    ScopedWarnCapture warnings;
    // The bad line is the second of three and lines are counted from 1, so the reported line must
    // be 2 each time.
    JournalPlaybackResult result =
        jm.play({"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"", bad, "QelJrn.Return"});
    EXPECT_FALSE(result.finished) << bad;
    EXPECT_FALSE(result.message.isEmpty()) << bad;
    EXPECT_EQ(result.line, 2) << bad;
    EXPECT_DOUBLE_EQ(p.width(0), 1.0) << bad;
    // One of the lines is a column resize, so the stored width is checked as well as the panel.
    EXPECT_DOUBLE_EQ(p.table().getColWidth(2), 1.0) << bad;
  }
}

// The view looks up the module's functions by name while running. When one is hidden, the edit
// that needs it must be dropped with a warning that names the function.
TEST(ScheduleView, AMissingModuleFunctionWarnsAndRefuses) {
  Project p({{L"P1", 1.0}});
  GridDriver user(*p.m_window);
  HidingLoader loader("scheduleEditOk");
  // Installed after the project and so removed before it: the project's destructor looks up a
  // module function too and needs the normal loader by then.
  ScopedModuleLoader scoped(loader);
  // Functions already found are remembered. Without this reset the hidden one might be called from
  // an earlier lookup.
  registerTesting::resetDllFncResolution();
  ScopedWarnCapture warnings;
  user.click(kFirstData, kWidthCol);
  user.type(L"3000");
  user.click(kFirstData, kMarkCol);
  EXPECT_DOUBLE_EQ(p.width(0), 1.0);
  ASSERT_FALSE(warnings.reports().empty());
  EXPECT_NE(warnings.reports()[0].find("scheduleEditOk"), std::string::npos);
  // Drops the failed lookup, so that later tests search for the function afresh.
  registerTesting::resetDllFncResolution();
}

} // namespace

namespace {

// Column names must be unique to be replayed. When two columns share a caption, each is recorded
// by its position instead.
TEST(ScheduleView, ColumnsSharingANameAreRecordedByTheirPosition) {
  Project p({{L"P1", 1.0}});
  const ElementId twice[] = {kWidth, kWidth};
  // Defining the schedule of the same view again replaces the earlier one, leaving two Width
  // columns in grid columns 5 and 6.
  defineSchedule()(p.m_view, kPanels, twice, 2);
  AGridView& v = *p.m_window;
  v.OnUpdate();
  AString d;
  ASSERT_TRUE(v.colToDescriptor(kWidthCol, &d));
  // Positions count from 1 and leave out the indent: grid column 6 less the offset 4 gives 2.
  EXPECT_EQ(d, AString(L"Column 2"));
  int col = 0;
  ASSERT_TRUE(v.descriptorToCol(AString(L"Column 2"), &col));
  EXPECT_EQ(col, static_cast<int>(kWidthCol));
  // A journal older than the position names found the first column of the shared name.
  {
    ScopedJournalMgr jm;
    std::vector<std::string> lines = {
        "QelJrn.Version \"0.500 (alpha)\" , \"1.081\"",
        "QelJrn.Grid \"View\" , \"ResizeCol\" , \"\" , \"Width\" , \"2.0\"",
        // The module stores the width in a transaction of its own.
        "QelJrn.Data \"Transaction Successful\" , \"Schedule\"", "QelJrn.Return", "QelJrn.Return"};
    JournalPlaybackResult result = jm.play(lines);
    EXPECT_TRUE(result.finished) << result.message.astr();
    // The shared name resolves to the first match, table column 1. The second keeps its width of
    // 1.0.
    EXPECT_DOUBLE_EQ(p.table().getColWidth(1), 2.0);
    EXPECT_DOUBLE_EQ(p.table().getColWidth(2), 1.0);
  }
}

} // namespace

// --- the definitions the document keeps ---

namespace {

// Null covers two cases: the document holds no definitions at all, or none for this view. The
// tests look the definition up again after an undo and do not hold on to an earlier pointer.
const ScheduleDefinition* definitionOf(ADocument* doc, ElementId view) {
  const auto* records = getAppInfoAs<ScheduleDefinitions>(doc, AIT_ScheduleDefinitions);
  return records ? records->find(view) : nullptr;
}

// Writes the document to memory, so a test can read it back or change its bytes without a file.
std::string stored(MFCDoc& shell) {
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

/// A stored document read back, with a schedule window on one of its views.
class Reopened {
public:
  // Sets up the window as Project does but defines no schedule, so whatever the grid shows must
  // come from the stored bytes.
  Reopened(const std::string& bytes, ElementId view) {
    CArchive ar(CArchive::load, bytes);
    m_shell.Serialize(ar);
    m_doc = m_shell.getADocument();
    m_doc->setDBViewIdForNextWindow(view);
    m_window = static_cast<AGridView*>(m_shell.addView(Owner<CView>(new AGridView(&m_shell))));
    m_window->OnInitialUpdate();
  }
  // The document is still alive here, since members are destroyed only after this body. The module
  // is told to drop its schedules before the pointer goes stale.
  ~Reopened() { reinterpret_cast<void (*)(ADocument*)>(mauvel("zolmoForgetSchedules"))(m_doc); }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  AGridView* m_window = nullptr;
};

// A failed ASSERT returns from this helper only, and the calling test carries on. Callers
// therefore check the resulting header rows or definition themselves.
void groupWidthAndHeight(AGridView& v) {
  GridDriver user(v);
  ASSERT_TRUE(user.selectRange(4, kWidthCol, 4, kHeightCol));
  ASSERT_TRUE(v.canGroup(nullptr, nullptr, nullptr));
  v.onGroup();
}

// Covers the whole path: changes made in the window reach the document's record, the record is
// stored, and a new window builds the same schedule from it.
TEST(ScheduleDefinitions, AreStoredWithTheDocumentAndReadBackWhole) {
  std::string bytes;
  ElementId viewId;
  {
    // The inner block destroys this project before its bytes are read, so the reopened schedule
    // cannot be drawn from the first one.
    Project p({{L"P1", 1.0}, {L"P2", 2.0}});
    groupWidthAndHeight(*p.m_window);
    GridDriver user(*p.m_window);
    ASSERT_TRUE(user.dragColumn(kWidthCol, 150));
    viewId = p.m_view->id();
    bytes = stored(p.m_shell);
  }
  Reopened r(bytes, viewId);
  const ScheduleDefinition* d = definitionOf(r.m_doc, viewId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_categoryId, kPanels);
  EXPECT_EQ(d->m_paramIds.vec(), (std::vector<ElementId>{kMark, kWidth, kHeight}));
  EXPECT_EQ(d->m_widths.vec(), (std::vector<double>{1.0, 1.5, 1.0}));
  ASSERT_EQ(d->m_groups.size(), 1);
  // The group refers to fields and not grid columns, counting from 0: Width is 1 and Height is 2.
  EXPECT_EQ(d->m_groups[0], ScheduleFieldGroup(1, 2, AString(L"Group")));
  // The read document's schedule is the one stored: group row, width, rows.
  AGridView& v = *r.m_window;
  ASSERT_NE(v.getScheduleData(), nullptr);
  EXPECT_EQ(v.getScheduleData()->getNumHeaderRows(), 3);
  EXPECT_EQ(v.GetColWidth(kWidthCol), 150);
  AString name;
  ASSERT_TRUE(v.colToDescriptor(kHeightCol, &name));
  EXPECT_EQ(name, AString(L"Group->Height"));
  // The group's header row moves the data down by one, so the first panel is in grid row 6.
  EXPECT_EQ(v.GetValueRowCol(kFirstData + 1, kMarkCol), AString(L"P1"));
}

// Each change to a definition has to be one undo step of its own, and undoing it must refresh the
// open window without a further call.
TEST(ScheduleDefinitions, GroupingUngroupingAndWidthsAreUndoneAndRedoneFromTheView) {
  Project p({{L"P1", 1.0}, {L"P2", 2.0}});
  AGridView& v = *p.m_window;
  const UndoMgrInterface* undo = p.m_doc->getUndoMgr();
  const int steps = undo->getNumUndoItems();
  // Asks the window each time, so it follows the table through every undo and redo.
  auto headerRows = [&p] { return p.table().getNumHeaderRows(); };

  groupWidthAndHeight(v);
  EXPECT_EQ(undo->getNumUndoItems(), steps + 1);
  // Index 0 is the latest step, the one the grouping has just added.
  EXPECT_EQ(undo->getUndoTransactionName(0), AString(L"Schedule"));
  EXPECT_EQ(headerRows(), 3);
  ASSERT_TRUE(v.Undo());
  EXPECT_EQ(headerRows(), 2);
  // Undo takes back the group but keeps the definition, which existed before the grouping.
  EXPECT_EQ(definitionOf(p.m_doc, p.m_view->id())->m_groups.size(), 0);
  ASSERT_TRUE(v.Redo());
  EXPECT_EQ(headerRows(), 3);

  // Ungrouping the group cell is a step of its own.
  GridDriver user(v);
  // No selection is made, so ungrouping acts on the current cell, which belongs to the group.
  ASSERT_TRUE(user.click(4, kWidthCol));
  ASSERT_TRUE(v.canUngroup(nullptr, nullptr, nullptr));
  v.onUngroup();
  EXPECT_EQ(headerRows(), 2);
  ASSERT_TRUE(v.Undo());
  EXPECT_EQ(headerRows(), 3);

  // A width dragged, and undone.
  ASSERT_TRUE(user.dragColumn(kMarkCol, 250));
  EXPECT_EQ(v.GetColWidth(kMarkCol), 250);
  ASSERT_TRUE(v.Undo());
  // Back to the stored width of 1.0, shown as 100. The group comes from an earlier step and must
  // survive.
  EXPECT_EQ(v.GetColWidth(kMarkCol), 100);
  EXPECT_EQ(headerRows(), 3) << "only the width was undone";
}

// Such a document must open with an empty grid and no error, and its view must still accept a
// schedule later.
TEST(ScheduleDefinitions, ADocumentStoredWithoutThemReadsWithNone) {
  // As a document of a program that kept schedules elsewhere: a schedule view, no record.
  std::string bytes;
  ElementId viewId;
  {
    MFCDoc shell;
    shell.OnNewDocument(UT_Metric);
    ADocument* doc = shell.getADocument();
    doc->beginUndoTransaction(kName, ElementId(), false);
    viewId = (new ScheduleTestView(doc))->id();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
    bytes = stored(shell);
  }
  Reopened r(bytes, viewId);
  // Reading does not create an empty record: the document has none until a schedule is defined.
  EXPECT_EQ(getAppInfoAs<ScheduleDefinitions>(r.m_doc, AIT_ScheduleDefinitions), nullptr);
  AGridView& v = *r.m_window;
  EXPECT_EQ(v.getScheduleData(), nullptr);
  EXPECT_EQ(v.GetRowCount(), 0u);
  AString address;
  // For a view without a schedule the module's function returns 0 and leaves the address empty.
  auto html = reinterpret_cast<int (*)(DBView*, AString*)>(mauvel("getScheduleHTML"));
  auto* view = static_cast<DBView*>(r.m_doc->getElement(viewId));
  EXPECT_EQ(html(view, &address), 0);
  EXPECT_TRUE(address.isEmpty());
  // Defined afterwards, the schedule shows.
  const ElementId fields[] = {kMark};
  defineSchedule()(view, kPanels, fields, 1);
  ASSERT_NE(v.getScheduleData(), nullptr);
  // One field gives two table columns, because the indent column is counted too.
  EXPECT_EQ(v.getScheduleData()->getColCount(), 2);
}

// Builds a document that is correct except for one stored width, to show that reading checks the
// values of a definition and not only its layout.
TEST(ScheduleDefinitions, AStoredDefinitionWhoseWidthIsNoWidthIsRefused) {
  Project p({{L"P1", 1.0}});
  GridDriver user(*p.m_window);
  // Chosen to leave a recognisable value: 173 / 100 = 1.73 is unlike the default 1.0 and can be
  // found among the stored bytes.
  ASSERT_TRUE(user.dragColumn(kWidthCol, 173));
  // The width can be searched for as plain bytes only in the unpacked form.
  const std::string bytes = asUnpackedDocument(stored(p.m_shell));
  const double marked = 1.73;
  const std::string pattern(reinterpret_cast<const char*>(&marked), sizeof marked);
  ASSERT_NE(bytes.find(pattern), std::string::npos);
  // A width must be a positive number. These are the three ways to miss that: not a number, below
  // zero, and zero itself.
  for (double bad : {std::nan(""), -1.73, 0.0}) {
    std::string changed = bytes;
    // The new value takes up as many bytes as the old one, so everything after it keeps its place.
    changed.replace(changed.find(pattern), sizeof bad, reinterpret_cast<const char*>(&bad),
                    sizeof bad);
    // Seals the document again after the change, so that the refusal comes from the definition, as
    // the message check below requires.
    resealDocument(changed);
    CArchive ar(CArchive::load, changed);
    MFCDoc reader;
    try {
      reader.Serialize(ar);
      ADD_FAILURE() << bad << " was read";
    } catch (const Archive::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("schedule definition"), std::string::npos) << e.what();
    }
    // A refused document must not be left half read in the shell.
    EXPECT_EQ(reader.getADocument(), nullptr);
  }
}

// The definition is kept apart from the view element but has to go and come back with it, within
// the same undo step.
TEST(ScheduleDefinitions, ADeletedViewTakesItsDefinitionAndUndoBringsItBack) {
  Project p({{L"P1", 1.0}});
  const ElementId viewId = p.m_view->id();
  setActiveCView(nullptr);
  p.m_doc->beginUndoTransaction(kName, ElementId(), false);
  p.m_doc->deleteElementAndChildren(viewId);
  p.m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  EXPECT_EQ(definitionOf(p.m_doc, viewId), nullptr);
  // Undone through the document's manager and not from the window, whose view has just been
  // deleted.
  p.m_doc->getUndoMgrForWrite()->undoTransactions(1);
  ASSERT_NE(definitionOf(p.m_doc, viewId), nullptr);
  EXPECT_EQ(definitionOf(p.m_doc, viewId)->m_paramIds.size(), 3);
}

// Merging goes by view: a definition comes over only if its view was copied and taken, and it
// never replaces one the target already has. Ids inside it are translated to those of the target.
TEST(ScheduleDefinitions, AMergeTakesTheDefinitionsOfTheViewsThatCameOver) {
  // One parameter and one width: set() accepts a definition only when its counts agree.
  auto definition = [](int view, ElementId param) {
    ScheduleDefinition d;
    d.m_viewId = ElementId(view);
    d.m_categoryId = kPanels;
    d.m_paramIds.append(param);
    d.m_widths.append(1.0);
    return d;
  };
  ScheduleDefinitions theirs, mine;
  ASSERT_TRUE(theirs.set(definition(10, ElementId(70)))); // copied, as view 20, with its parameter
  ASSERT_TRUE(theirs.set(definition(11, kWidth)));        // not taken
  ASSERT_TRUE(theirs.set(definition(12, kWidth)));        // not copied
  ASSERT_TRUE(theirs.set(definition(13, kWidth)));        // copied onto a view that has one
  ASSERT_TRUE(mine.set(definition(23, kMark)));
  // Maps their ids to mine. View 12 is left out on purpose and stands for one that was not copied.
  qel::Map<Identifier, Identifier> idMap;
  idMap.insert(ElementId(10), ElementId(20));
  idMap.insert(ElementId(11), ElementId(21));
  idMap.insert(ElementId(13), ElementId(23));
  idMap.insert(ElementId(70), ElementId(80));
  qel::Set<ElementId> notTaken;
  // Given as the id in the source document. View 11 does have an entry in the map, so this set
  // alone must keep it out.
  notTaken.insert(ElementId(11));
  mine.mergeIntoSelf(qel::Set<ElementId>(), &theirs, notTaken, idMap);
  // What remains is view 20, which came over, and view 23, which was here before.
  EXPECT_EQ(mine.size(), 2);
  ASSERT_NE(mine.find(ElementId(20)), nullptr);
  // The parameter was itself copied, from 70 to 80, and the definition must follow it. Left as 70
  // it would point to an element of the other document.
  EXPECT_EQ(mine.find(ElementId(20))->m_paramIds[0], ElementId(80));
  // Keeps its own kMark; the incoming definition for the same view had kWidth.
  EXPECT_EQ(mine.find(ElementId(23))->m_paramIds[0], kMark);
  // A definition whose counts disagree is never kept.
  ScheduleDefinition bad = definition(30, kMark);
  // The group covers fields 0 to 1, but the definition has just one field.
  bad.m_groups.append(ScheduleFieldGroup(0, 1, AString(L"G")));
  EXPECT_FALSE(mine.set(bad));
  EXPECT_EQ(mine.find(ElementId(30)), nullptr);
}

} // namespace

// --- the window the document opens ---

namespace {

// Follows a window opened by the document itself through its life: filled on opening, refreshed by
// document updates, and closed when its view is deleted.
TEST(ScheduleView, TheDocumentOpensItsWindowAndUpdatesItUntilItsViewGoes) {
  Project p({{L"P1", 1.0}, {L"P2", 2.0}});
  MFCDoc& shell = p.m_shell;
  // Counts the project's own window too, so the later numbers are relative to it.
  const int windows = shell.getViewCount();
  auto* opened =
      dynamic_cast<AGridView*>(shell.openViewWindow(p.m_view->id(), static_cast<ViewDataType>(2)));
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(shell.getViewCount(), windows + 1);
  // Its first update ran: the canvas of its view and the module's table.
  ASSERT_NE(opened->getCanvasBase(), nullptr);
  EXPECT_EQ(opened->getCanvasBase()->getDBView(), p.m_view);
  ASSERT_NE(opened->getScheduleData(), nullptr);
  EXPECT_EQ(opened->GetValueRowCol(kFirstData, kMarkCol), AString(L"P1"));

  // A change made elsewhere reaches both windows with the document's update.
  const unsigned long redraws = opened->getRedrawCount();
  p.m_doc->beginUndoTransaction(kName, ElementId(), false);
  p.panel(0)->setParamAString(kMark, L"P0");
  p.m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  // Ending the transaction changes the model; this call is what passes the change on to the
  // windows.
  p.m_doc->updateAllViews(nullptr, 0, nullptr);
  EXPECT_GT(opened->getRedrawCount(), redraws);
  EXPECT_EQ(opened->GetValueRowCol(kFirstData, kMarkCol), AString(L"P0"));

  // The view deleted, its windows close themselves.
  setActiveCView(nullptr);
  p.m_doc->beginUndoTransaction(kName, ElementId(), false);
  p.m_doc->deleteElementAndChildren(p.m_view->id());
  p.m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  p.m_doc->updateAllViews(nullptr, 0, nullptr);
  // Both windows showed the deleted view: of windows + 1, two have closed.
  EXPECT_EQ(shell.getViewCount(), windows - 1);
  // The window it pointed to has been closed, so the pointer must not be used again.
  p.m_window = nullptr;
}

} // namespace
