// Each grid dialog recorded as a user edits its grid through the document's command, then
// replayed with nobody answering on the document as it was: the same end each time.

#include "dialogs/APropertySheet.h"
#include "dialogs/DialogJournalKit.h"
#include "dialogs/NamingDialogs.h"
#include "dialogs/NewSubcategoryDlg.h"
#include "frame/ControlDriver.h"
#include "grid/ColGrid.h"
#include "grid/ColorsGrid.h"
#include "grid/DraftPensGrid.h"
#include "grid/ExportLayersGrid.h"
#include "grid/GridDialogKit.h"
#include "grid/LineStylePropDlg.h"
#include "grid/ModelPensGrid.h"
#include "grid/ObjectStylesDlg.h"
#include "model/ADocument.h"
#include "shell/application/MFCApp.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ExportLayers.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/LineStyleTable.h"
#include "vospin/PenWidthTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Records grid dialogs being edited by a scripted GridUser, puts the document back and replays the
// journal, expecting the same end state. A case registers the dialog's command with
// DialogJournalKit, notes state(), records while the user answers, then undoes the transaction or
// deletes the layer file and replays. The user is installed only for the recording, so during the
// replay the answers have to come from the journal. state() is the one measure of the end result,
// so a new dialog needs its effects added there before a case for it can be meaningful.
template <class Page> Page* pageOf(ADialog& d) {
  auto* sheet = dynamic_cast<APropertySheet*>(&d);
  for (int i = 0; sheet && i < sheet->getPageCount(); ++i)
    if (auto* page = dynamic_cast<Page*>(sheet->getPage(i))) return page;
  return nullptr;
}

// Gives the edits rows they can find by name: the colours Blue and Red and the line patterns Mine
// and Other. The layer folder is a temporary directory, so the file the export dialog writes is
// part of the compared state and goes with the fixture.
class GridDialogReplay : public testing::Test {
protected:
  GridDialogReplay() {
    char pattern[] = "/tmp/zolmo-gridreplay-XXXXXX";
    m_dir = ::mkdtemp(pattern);
    setExportLayerFolder(m_dir);
    m_shell.OnNewDocument(UT_Imperial);
    m_doc = m_shell.getADocument();
    // The setup is a transaction of its own, so that undoing one transaction later takes back the
    // dialog's edit and leaves these rows.
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    StyleSettings* styles = m_doc->getStyleSettingsForWrite();
    ColorTable& colors = styles->getColorTableForWrite();
    colors.addColor(AString(L"Blue"), 0xFF0000, ColorId(-902));
    colors.addColor(AString(L"Red"), 0x0000FF, ColorId(-901));
    LineStyle mine;
    mine.setName(AString(L"Mine"));
    // A quarter and an eighth of an inch as parts of a foot, 0.0208333 and 0.0104167.
    mine.addSegment(LineSegmentType::Dash, 0.25 / 12);
    mine.addSegment(LineSegmentType::Space, 0.125 / 12);
    LineStyleId id;
    styles->getLineStyleTableForWrite().addLineStyle(mine, LineStyleId(), &id);
    mine.setName(AString(L"Other"));
    styles->getLineStyleTableForWrite().addLineStyle(mine, LineStyleId(), &id);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  ~GridDialogReplay() override {
    setExportLayerFolder("");
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  /// What the dialogs can change, as one text: colours, line patterns, pens and the file.
  std::string state() const {
    // Doubles print with six significant digits by default, so 0.25 / 12 reads 0.0208333 and a
    // smaller difference than that would not show.
    std::ostringstream out;
    const StyleSettings& styles = m_doc->getStyleSettings();
    for (const AString& name : styles.getColorTable().getAllColors())
      out << name.astr() << "=" << styles.getColorTable().getColorIdx(name).asInt() << ","
          << styles.getColorTable().getColorVal(name) << ";";
    out << "\n";
    const LineStyleTable& patterns = styles.getLineStyleTable();
    for (const AString& name : patterns.getAllLineStyles()) {
      LineStyle style;
      patterns.getLineStyle(patterns.getIndex(name), &style);
      out << name.astr() << ":";
      for (const LineSegment& s : style.getSegments())
        out << int(s.getType()) << "/" << s.getLength() << " ";
      out << ";";
    }
    out << "\n";
    const PenWidthTable& pens = styles.getPenWidthTable();
    Arr<double> scales;
    pens.getPenScales(&scales);
    for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
      double w = 0;
      pens.getDraftPen(pen, &w);
      out << w << " ";
      for (double scale : scales) {
        pens.getModelPen(pen, scale, &w);
        out << scale << ":" << w << " ";
      }
    }
    out << "\n";
    // The model categories' styles, with every subcategory and its name.
    const CategoryTableInterface& categories = *styles.getCategoryTable();
    Arr<ElementId> ids;
    categories.getCategoryIds(CT_Model, true, &ids);
    for (ElementId id : ids) {
      Arr<ElementId> all{id};
      categories.getSubcategoryIds(id, true, &all);
      for (ElementId c : all) {
        const GStyle* g = categories.getGStyle(c);
        out << categories.getCategory(c)->getName().astr() << ":" << (g ? g->getPenNumber() : -2)
            << ";";
      }
    }
    out << "\n";
    // A missing file adds nothing, so deleting it brings back the text from before the export.
    std::ifstream in(m_dir + "/ExportLayers.txt", std::ios::binary);
    out << std::string(std::istreambuf_iterator<char>(in), {});
    return out.str();
  }

  MFCApp m_app; // it journals the message boxes' answers
  std::string m_dir;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

ColGrid& patternsOf(ADialog& d) { return dynamic_cast<ColGridDlg&>(d).grid(); }
// Builds a step that looks up the row when it runs, not when the script is written, because
// earlier steps can move rows. The captures are copies since the step outlives this call. nameCol
// is searched and col clicked. A failed assertion leaves only the lambda, and GridUser then still
// presses the step's button.
GridUser::Action click(std::function<AGrid&(ADialog&)> grid, const wchar_t* name, int nameCol,
                       int col) {
  return [=](ADialog& d) {
    AGrid& g = grid(d);
    const int row = rowOf(g, AString(name), nameCol);
    ASSERT_GE(row, 1) << AString(name).astr();
    ASSERT_TRUE(
        GridDriver(g).click(static_cast<unsigned long>(row), static_cast<unsigned long>(col)));
  };
}

TEST_F(GridDialogReplay, ARecordedEditReplaysIntoTheLiveDialogsGrid) {
  struct Case {
    const char* dialog;
    unsigned command;
    std::function<void(GridUser&)> script;
    bool undoable; // the export layers write a file, in no transaction
  };
  auto colors = [](ADialog& d) -> AGrid& { return dynamic_cast<ColorsDlg&>(d).grid(); };
  // The script of each case must answer every question of its dialog in order, nested dialogs and
  // boxes included, or steps remain. Two commands appear twice, for different dialogs or pages
  // they lead to.
  const Case cases[] = {
      {"Colors", 33098,
       [&](GridUser& u) {
         u.then(click(colors, L"Blue", 0, 1), ColorsDlg::kRename)
             .then(
                 [](ADialog& d) { ControlDriver::type(d, RenameDlg::kNewName, AString(L"Navy")); },
                 IDOK)
             .press(IDOK);
       },
       true},
      {"Line Patterns", 33120,
       [](GridUser& u) {
         u.then(click(patternsOf, L"Other", 1, 1), ColGridDlg::kDelete)
             .answerBox(IDYES)
             .press(IDOK);
       },
       true},
      {"Line Style Properties", 33120,
       [](GridUser& u) {
         u.then(click(patternsOf, L"Mine", 1, 2), ColGridDlg::kEdit)
             .then(
                 [](ADialog& d) {
                   ASSERT_TRUE(typeInto(dynamic_cast<LineStylePropDlg&>(d).grid(), 1, 2, L"1/2\""));
                 },
                 IDOK)
             .press(IDOK);
       },
       true},
      {"Annotation Line Weights", 32946,
       [](GridUser& u) {
         u.then(
             [](ADialog& d) {
               // The annotation page is the second tab, index 1, and is brought up before its grid
               // is clicked. The model page case below selects no tab.
               ControlDriver::selectTab(d, AFX_IDC_TAB_CONTROL, 1);
               ASSERT_TRUE(typeInto(pageOf<DraftPensDlg>(d)->grid(), 5, 1, L"0.0100\""));
             },
             IDOK);
       },
       true},
      {"Model Line Weights", 32946,
       [](GridUser& u) {
         u.then(
             [](ADialog& d) {
               ASSERT_TRUE(typeInto(pageOf<ModelPensDlg>(d)->grid(), 3, 1, L"0.0200\""));
             },
             IDOK);
       },
       true},
      {"Object Styles", 32947,
       [](GridUser& u) {
         auto grid = [](ADialog& d) -> AGrid& { return dynamic_cast<ObjectStylesDlg&>(d).grid(); };
         u.then(
              [=](ADialog& d) {
                AGrid& g = grid(d);
                // Two kinds of change in one session: a pen typed into a row, then a new
                // subcategory asked for while a subcategory row is the current one.
                ASSERT_TRUE(typeInto(g, rowOf(g, AString(L"Walls")), PenNumberCol, L"9"));
                ASSERT_TRUE(GridDriver(g).click(
                    static_cast<unsigned long>(rowOf(g, AString(L"    Panel Cut"))), 2));
              },
              ObjectStylesDlg::kNewSubcategory)
             .then(
                 [](ADialog& d) {
                   ControlDriver::type(d, NewSubcategoryDlg::kName, AString(L"Hidden"));
                 },
                 IDOK)
             .press(IDOK);
       },
       true},
      {"Export Layers", 33251,
       [](GridUser& u) {
         u.then(
             [](ADialog& d) {
               ExportLayersGrid& grid = dynamic_cast<ExportLayersDlg&>(d).grid();
               AString name;
               // Finds the first category row and edits the row below it, or the category itself
               // when it is the last row: a category at row 1 gives row 2.
               int row = 1;
               while (row <= grid.getRowCount() && !grid.isCategoryRow(row, &name)) ++row;
               ASSERT_TRUE(
                   typeInto(grid, row + 1 <= grid.getRowCount() ? row + 1 : row, 1, L"MINE"));
             },
             IDOK);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    DialogJournalKit kit;
    const unsigned command = kit.command([&] { m_shell.OnCmdMsg(c.command, CN_COMMAND, nullptr); });
    // Taken anew for every case, because the replayed change of the case before stays in the
    // document.
    const std::string before = state();
    GridUser user;
    c.script(user);
    std::string journal;
    {
      ScopedAnswerSource installed(&user);
      ScopedJournalMgr recording;
      recording.startRecording();
      DialogJournalKit::give(command);
      journal = recording.stopRecording();
    }
    EXPECT_EQ(user.remaining(), 0);
    const std::string after = state();
    // Without a change the comparison after the replay would pass for a journal that does nothing.
    ASSERT_TRUE(after != before);
    EXPECT_NE(journal.find("QelJrn.Grid \"Control; "), std::string::npos) << journal;

    // One undo has to take back the whole dialog session, which the next assertion checks; the
    // layer file is outside the undo manager and is deleted.
    if (c.undoable)
      m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
    else
      fs::remove(m_dir + "/ExportLayers.txt");
    ASSERT_TRUE(state() == before);
    const JournalPlaybackResult r = DialogJournalKit::replay(journal);
    EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
    EXPECT_TRUE(state() == after) << journal;
  }
}

// Export Layers: subcategories of one name stand under many categories ("Cut"). An edit of
// the last of them replays onto that row; a journal naming it by its shared header alone
// stops at its line instead of editing the first.
TEST_F(GridDialogReplay, AnExportLayerRowWhoseHeaderRepeatsReplaysOntoTheUsersRow) {
  DialogJournalKit kit;
  const unsigned command = kit.command([&] { m_shell.OnCmdMsg(33251, CN_COMMAND, nullptr); });
  const std::string before = state();
  AString header, category;
  GridUser user;
  user.then(
      [&](ADialog& d) {
        ExportLayersGrid& grid = dynamic_cast<ExportLayersDlg&>(d).grid();
        int row = grid.getRowCount();
        // The search runs from the bottom, and --row still happens after a match. A match at row
        // 40 therefore leaves row at 39, which is why row + 1 is used from here on.
        for (; row >= 1 && header.isEmpty(); --row)
          if (!grid.isCategoryRow(row, nullptr) &&
              grid.rowsShowing(grid.getCellString(row, 0)).size() > 1)
            header = grid.getCellString(row, 0);
        ASSERT_FALSE(header.isEmpty())
            << "a new project has subcategories of one name under two categories";
        int above = row + 1;
        while (!grid.isCategoryRow(above, &category)) --above;
        ASSERT_TRUE(typeInto(grid, row + 1, 1, L"MINE"));
      },
      IDOK);
  std::string journal;
  {
    ScopedAnswerSource installed(&user);
    ScopedJournalMgr recording;
    recording.startRecording();
    DialogJournalKit::give(command);
    journal = recording.stopRecording();
  }
  const std::string after = state();
  ASSERT_NE(after, before);
  const std::string path = (category + AString(L" -> ") + header.trimmed()).astr();
  EXPECT_NE(journal.find("\"" + path + "\""), std::string::npos) << journal;

  // With the file left in place the dialog would open with MINE already there, and the replay
  // would prove nothing.
  fs::remove(m_dir + "/ExportLayers.txt");
  const JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_EQ(state(), after) << journal;

  // The same line with the row named by its header, as the default names wrote it.
  fs::remove(m_dir + "/ExportLayers.txt");
  std::string shared = journal;
  // The two extra characters are the quotes: Walls -> Cut is 12 characters, so 14 are replaced by
  // the quoted header with its indentation. The replaced text no longer contains the path, so the
  // loop ends.
  for (size_t at = shared.find("\"" + path + "\""); at != std::string::npos;
       at = shared.find("\"" + path + "\""))
    shared.replace(at, path.size() + 2, "\"" + header.astr() + "\"");
  const JournalPlaybackResult stopped = DialogJournalKit::replay(shared);
  EXPECT_FALSE(stopped.finished);
  EXPECT_NE(stopped.message.astr().find("names several rows"), std::string::npos)
      << stopped.message.astr();
  EXPECT_GT(stopped.line, 0);
  EXPECT_FALSE(fs::exists(m_dir + "/ExportLayers.txt"))
      << "nothing was written for the stopped replay";
}

// Object Styles: the dialog itself makes sibling subcategories whose names differ only in
// case, or are equal (two empty names). A recorded pen edit of the second of them replays
// onto that row; a journal naming a pair of equal names without their occurrence stops.
TEST_F(GridDialogReplay, ObjectStyleSubcategoriesOfOneNameReplayOntoTheUsersRow) {
  struct Case {
    const char* what;
    const wchar_t* first;
    const wchar_t* second;
    const char* occurrence; // after the edited row's name in the journal
  };
  // Twin and twin are different names, so neither needs a number. Two empty names are equal, so
  // the later one is told apart by its occurrence.
  const Case cases[] = {
      {"names that differ in case", L"Twin", L"twin", ""},
      {"two empty names", L"", L"", " #2"},
  };
  auto grid = [](ADialog& d) -> ObjectStylesGrid& {
    return dynamic_cast<ObjectStylesDlg&>(d).grid();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogJournalKit kit;
    const unsigned command = kit.command([&] { m_shell.OnCmdMsg(32947, CN_COMMAND, nullptr); });
    const std::string before = state();
    GridUser user;
    auto add = [&](const wchar_t* name) {
      // The empty action is not the same as press(): with an action GridUser runs the button's
      // update handler before it presses, without one it does not.
      user.then([](ADialog&) {}, ObjectStylesDlg::kNewSubcategory)
          .then(
              [=](ADialog& d) { ControlDriver::type(d, NewSubcategoryDlg::kName, AString(name)); },
              IDOK);
    };
    // Walls is clicked once; the second subcategory is added from wherever the dialog left the
    // selection, and the pair check below requires it to land under Walls too.
    user.then(click(grid, L"Walls", 0, 1), ObjectStylesDlg::kNewSubcategory)
        .then(
            [&](ADialog& d) { ControlDriver::type(d, NewSubcategoryDlg::kName, AString(c.first)); },
            IDOK);
    add(c.second);
    AString edited;
    user.then(
        [&](ADialog& d) {
          // The later of the two rows in the grid, which a search without case never reaches.
          ObjectStylesGrid& g = grid(d);
          // Looked up again, as adding the subcategories may have moved the rows.
          const int walls = rowOf(g, AString(L"Walls"));
          ASSERT_GE(walls, 1);
          std::vector<int> pair;
          // Stops at the first row that is not a subcategory, so equal names under other
          // categories are not counted.
          for (int r = walls + 1; r <= g.getRowCount() && g.isSubcategoryRow(r); ++r)
            if (g.getCellString(r, 0).trimmed().compareNoCase(AString(c.first)) == 0)
              pair.push_back(r);
          ASSERT_EQ(pair.size(), 2u);
          // Read from the grid because either of Twin and twin may be the later row.
          edited = g.getCellString(pair[1], 0).trimmed();
          ASSERT_TRUE(typeInto(g, pair[1], PenNumberCol, L"9"));
        },
        IDOK);
    std::string journal;
    {
      ScopedAnswerSource installed(&user);
      ScopedJournalMgr recording;
      recording.startRecording();
      DialogJournalKit::give(command);
      journal = recording.stopRecording();
    }
    EXPECT_EQ(user.remaining(), 0);
    const std::string after = state();
    ASSERT_NE(after, before);
    // For the empty names two spaces stand between the arrow and #2, one from the separator and
    // one from the occurrence.
    const std::string named = "\"Walls -> " + edited.astr() + c.occurrence + "\"";
    EXPECT_NE(journal.find(named), std::string::npos) << named << "\n" << journal;

    m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
    ASSERT_EQ(state(), before);
    const JournalPlaybackResult r = DialogJournalKit::replay(journal);
    EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
    EXPECT_EQ(state(), after) << journal;
    // Takes back the replayed edit, so the next case starts with neither of these subcategories
    // under Walls.
    m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  }
}

} // namespace
