// The Colors dialog and the Annotation Line Weights page driven as a user would, and both
// run through the document's Settings commands inside their transactions.

#include "dialogs/ACommonDialogs.h"
#include "dialogs/NamingDialogs.h"
#include "frame/ControlDriver.h"
#include "grid/ColorsGrid.h"
#include "grid/DraftPensGrid.h"
#include "grid/GridDialogKit.h"
#include "grid/ModelPensGrid.h"
#include "grid/SettingsDialogs.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/PenWidthTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace {

constexpr unsigned kColorsCommand = 33098;
constexpr unsigned kLineWeightsCommand = 32946;

struct Color {
  std::wstring name;
  int id;
  // Red is in the lowest byte and blue in the third: "10, 20, 30" typed as red, green, blue
  // becomes 0x1E140A.
  uint32_t value;
  friend bool operator==(const Color&, const Color&) = default;
};

class SettingsGrids : public testing::Test {
protected:
  SettingsGrids() { newDocument(UT_Metric); }
  // Replacing the shell destroys the former document, so m_doc is fetched again. Pointers and
  // references into the old document must not be used after this call.
  void newDocument(UnitsType units) {
    m_shell = std::make_unique<MFCDoc>();
    m_shell->OnNewDocument(units);
    m_doc = m_shell->getADocument();
  }
  /// Replaces the colour table, in a transaction of its own.
  void setColors(const std::vector<Color>& list) {
    // The setup is committed as a transaction like any other, so tests that count undo items read
    // undoCount() after it and check only the difference.
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    ColorTable& t = m_doc->getStyleSettingsForWrite()->getColorTableForWrite();
    // Without this the new list would be added to the colours a new document may already have.
    t.clear();
    for (const Color& c : list)
      EXPECT_EQ(t.addColor(AString(c.name), c.value, ElementId(c.id)), ErrSuccess);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  // The width is in the document's own length unit, not in the units shown on the page. Pens are
  // numbered from 1 to 16.
  void setPen(int pen, double width) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    m_doc->getStyleSettingsForWrite()->getPenWidthTableForWrite().setDraftPen(pen, width);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  // Keeps the order of the table, so comparing two lists checks positions and ids as well as names
  // and values.
  std::vector<Color> colorList() {
    std::vector<Color> out;
    const ColorTable& t = m_doc->getStyleSettings().getColorTable();
    for (const AString& name : t.getAllColors())
      out.push_back({name.wstr(), t.getColorIdx(name).asInt(), t.getColorVal(name)});
    return out;
  }
  /// Gives the document's command, answered by `user`.
  void give(GridUser& user, unsigned command) {
    ScopedAnswerSource installed(&user);
    m_shell->OnCmdMsg(command, CN_COMMAND, nullptr);
    // Runs while `user` is still installed, so that a dialog opened by a queued function gets its
    // answers from the same script.
    runQueuedFunctions();
  }
  int undoCount() const { return m_doc->getUndoMgr()->getNumUndoItems(); }
  static ColorsGrid& colorsOf(ADialog& d) { return dynamic_cast<ColorsDlg&>(d).grid(); }
  // Finds the page by its type, so tests do not depend on the order of the tabs. The result is
  // null when the sheet has no such page; pensOf() and modelOf() dereference it and so need the
  // page to be there.
  template <class Page> static Page* pageOf(ADialog& d) {
    auto& sheet = dynamic_cast<APropertySheet&>(d);
    for (int i = 0; i < sheet.getPageCount(); ++i)
      if (auto* page = dynamic_cast<Page*>(sheet.getPage(i))) return page;
    return nullptr;
  }
  static DraftPensGrid& pensOf(ADialog& d) { return pageOf<DraftPensDlg>(d)->grid(); }
  static GridUser::Action clickRow(int row) {
    return [row](ADialog& d) { GridDriver(colorsOf(d)).click(static_cast<unsigned long>(row), 1); };
  }

  std::unique_ptr<MFCDoc> m_shell;
  ADocument* m_doc = nullptr;
};

// --- Colors ----------------------------------------------------------------------------------

TEST_F(SettingsGrids, ColorsRenameKeepsTheIdAndNewColorsGoInSorted) {
  // The names are deliberately out of order, since the dialog keeps the order of the table and
  // looks for a sorted place only for a new or renamed colour. Cyan goes to row 1, which moves Red
  // to row 2, where the Rename step clicks.
  setColors({{L"Red", -101, 0x0000FF}, {L"Blue", -102, 0xFF0000}, {L"Green", -103, 0x00FF00}});
  std::vector<std::wstring> shown;
  GridUser user;
  user.then(
          [&](ADialog& d) {
            for (int r = 1; r <= colorsOf(d).getRowCount(); ++r)
              shown.push_back(colorsOf(d).getColorName(r).wstr());
          },
          ColorsDlg::kNew)
      .then([](ADialog& d) { d.setControlText(NameDialog::kName, AString(L"Cyan")); }, IDOK)
      .value(L"0, 255, 255")
      .then(clickRow(2), ColorsDlg::kRename) // Red, after Cyan
      .then([](ADialog& d) { d.setControlText(RenameDlg::kNewName, AString(L"Scarlet")); }, IDOK)
      .press(IDOK);
  const int before = undoCount();
  give(user, kColorsCommand);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"Red", L"Blue", L"Green"})) << "the table's order";
  // Red has become Scarlet but still has the id -101, so whatever refers to the colour by its id
  // keeps it.
  const std::vector<Color> after = colorList();
  ASSERT_EQ(after.size(), 4u);
  // Cyan went before Red (the first name after it); Scarlet moved to the end.
  EXPECT_EQ(after[0].name, L"Cyan");
  EXPECT_GE(after[0].id, 0) << "a new colour gets a new id";
  EXPECT_EQ(after[0].value, 0xFFFF00u);
  EXPECT_EQ(std::vector<Color>(after.begin() + 1, after.end()),
            (std::vector<Color>{{L"Blue", -102, 0xFF0000},
                                {L"Green", -103, 0x00FF00},
                                {L"Scarlet", -101, 0x0000FF}}));
  EXPECT_EQ(undoCount(), before + 1) << "one transaction";

  // One undo has to take back the new colour, the new name and the move together, and one redo has
  // to bring them all back, including the id given to Cyan.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(colorList(),
            (std::vector<Color>{
                {L"Red", -101, 0x0000FF}, {L"Blue", -102, 0xFF0000}, {L"Green", -103, 0x00FF00}}));
  m_doc->getUndoMgrForWrite()->redoTransactionsDriver(1);
  EXPECT_EQ(colorList(), after);
}

TEST_F(SettingsGrids, ColorsRefuseARenameClashAndNewNamesInUse) {
  setColors({{L"Red", -101, 1}, {L"Blue", -102, 2}});
  GridUser user;
  // Both "BLUE" and "blue" clash with "Blue", so names are compared without case when adding and
  // when renaming. Each refusal leads back to the name dialog, which is why a cancel follows each
  // box.
  user.press(ColorsDlg::kNew)
      .then([](ADialog& d) { d.setControlText(NameDialog::kName, AString(L"BLUE")); }, IDOK)
      .answerBox(IDOK) // the name is in use: asked again, before any colour
      .press(IDCANCEL) // and cancelled: nothing is added
      .then(clickRow(1), ColorsDlg::kRename)
      .then([](ADialog& d) { d.setControlText(RenameDlg::kNewName, AString(L"blue")); }, IDOK)
      .answerBox(IDOK) // the name is in use: asked again
      .press(IDCANCEL)
      .then(clickRow(2), ColorsDlg::kDelete)
      .answerBox(IDNO)
      .press(IDOK);
  give(user, kColorsCommand);
  EXPECT_EQ(user.remaining(), 0);
  // The first two boxes are the refused names, the third is the question before deleting, answered
  // No.
  EXPECT_EQ(user.boxes(), (std::vector<unsigned>{10010u, 10010u, 10233u}));
  EXPECT_EQ(colorList(), (std::vector<Color>{{L"Red", -101, 1}, {L"Blue", -102, 2}}));
}

TEST_F(SettingsGrids, ColorsEditAndCancelAndKeptWidths) {
  setColors({{L"Red", -101, 1}});
  const std::vector<Color> before = colorList();
  GridUser user;
  // Changes the width, the colour and the number of rows before cancelling. The colours must
  // return to what they were, while the column width is meant to survive.
  user.then(
          [](ADialog& d) {
            GridDriver(colorsOf(d)).dragColumn(0, 150);
            GridDriver(colorsOf(d)).click(1, 1);
          },
          ColorsDlg::kEdit)
      .value(L"10, 20, 30")
      .then([](ADialog& d) { EXPECT_EQ(colorsOf(d).getColor(1), 0x1E140Au); }, ColorsDlg::kDelete)
      .answerBox(IDYES)
      .press(IDCANCEL);
  give(user, kColorsCommand);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(colorList(), before) << "Cancel discards every change";
  // The command runs the dialog inside a transaction, and cancelling must close it too, or the
  // document would be left with one open.
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());

  int width = 0;
  // A second dialog on the same document shows the width dragged in the first, although that one
  // was cancelled.
  GridUser next;
  next.then([&](ADialog& d) { width = colorsOf(d).GridCore::GetColWidth(0); }, IDCANCEL);
  give(next, kColorsCommand);
  EXPECT_EQ(width, 150) << "the widths of the last Colors dialog of the run";
}

TEST_F(SettingsGrids, AnEmptyColorTableOffersOnlyNew) {
  setColors({});
  GridUser user;
  user.press(IDCANCEL);
  give(user, kColorsCommand);
  ASSERT_FALSE(user.questions().empty());
  const DialogQuestion& q = user.questions()[0];
  EXPECT_TRUE(q.offers(ColorsDlg::kNew));
  for (int id : {ColorsDlg::kDelete, ColorsDlg::kRename, ColorsDlg::kEdit})
    EXPECT_FALSE(q.offers(id)) << id;
}

// --- Annotation line weights ---------------------------------------------------------------------

TEST_F(SettingsGrids, SixteenPensInSheetUnitsWithoutTitles) {
  // The same number means different widths, as it is read in the document's length unit: 0.0005
  // times 1000 is 0.5000 in the metric case, and times 12 is 0.0060 inches in the imperial one.
  struct Case {
    UnitsType units;
    double width;
    const wchar_t* text;
  } cases[] = {{UT_Metric, 0.0005, L"0.5000"}, {UT_Imperial, 0.0005, L"0.0060\""}};
  for (const Case& c : cases) {
    // The units are fixed when the document is created, so each case needs a new one, and the pen
    // has to be set after that.
    newDocument(c.units);
    setPen(3, c.width);
    std::vector<AString> headers, texts;
    // Starts at -1, so the expected 0 proves that the step ran and that the title row is really
    // collapsed.
    int titleHeight = -1;
    GridUser user;
    user.then(
        [&](ADialog& d) {
          DraftPensGrid& grid = pensOf(d);
          titleHeight = grid.GetRowHeight(0);
          for (int r = 1; r <= grid.getRowCount(); ++r) {
            headers.push_back(grid.getCellString(r, 0));
            texts.push_back(grid.getCellString(r, 1));
          }
        },
        IDCANCEL);
    give(user, kLineWeightsCommand);
    ASSERT_EQ(headers.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(headers[size_t(i)], AString::format(L"%d", i + 1));
    EXPECT_EQ(titleHeight, 0);
    AString expected;
    formatSheetLength(m_doc->getAUnits(), c.width, &expected);
    EXPECT_EQ(texts[2], expected);
    EXPECT_NE(expected.wstr().find(L'.'), std::wstring::npos);
    // Compares with a literal as well. The grid could agree with formatSheetLength() even if both
    // showed the wrong number of decimals.
    EXPECT_EQ(expected.astr(), AString(c.text).astr()) << "accuracy 4";
  }
}

TEST_F(SettingsGrids, OnlyTheEditedPenChangesAndNoLengthStaysInEdit) {
  setPen(1, 0.000123456789); // not a round number of sheet units
  const PenWidthTable& pens = m_doc->getStyleSettings().getPenWidthTable();
  // With four decimals the first pen shows as 0.1235, which would read back as 0.0001235.
  // Comparing the stored widths exactly therefore reveals a page that writes back cells nobody
  // edited.
  std::vector<double> before;
  for (int p = 1; p <= 16; ++p) {
    double w = 0;
    pens.getDraftPen(p, &w);
    before.push_back(w);
  }
  AString warning;
  bool refused = false;
  GridUser user;
  user.then(
      [&](ADialog& d) {
        DraftPensGrid& grid = pensOf(d);
        GridDriver driver(grid);
        // Text that is no length keeps the cell in edit and gives a warning. Escape has to end
        // that edit before the valid length can be typed into the same cell.
        driver.click(5, 1);
        driver.type(L"abc");
        refused = !driver.enter();
        warning = driver.warning();
        driver.escape();
        ASSERT_TRUE(typeInto(grid, 5, 1, L"0.5"));
      },
      IDOK);
  const int undoBefore = undoCount();
  give(user, kLineWeightsCommand);
  EXPECT_TRUE(refused);
  EXPECT_EQ(warning, AString::loadString(10034));
  std::vector<double> after;
  for (int p = 1; p <= 16; ++p) {
    double w = 0;
    m_doc->getStyleSettings().getPenWidthTable().getDraftPen(p, &w);
    after.push_back(w);
  }
  double typed = 0;
  int message = 0;
  // Converts the text with the document's own units, so the edited pen can be compared exactly
  // instead of within a tolerance.
  ASSERT_TRUE(isSheetLength(m_doc->getAUnits(), L"0.5", &typed, &message));
  // Pen numbers start at 1 and the vectors at 0, so the edited pen 5 is at index 4.
  for (int p = 0; p < 16; ++p)
    EXPECT_EQ(after[size_t(p)], p == 4 ? typed : before[size_t(p)]) << "pen " << p + 1;
  EXPECT_EQ(undoCount(), undoBefore + 1);
}

TEST_F(SettingsGrids, OkWithoutEditsChangesNoPen) {
  // One width that display rounding would change, and one of zero, which must come back as zero.
  setPen(2, 0.000123456789);
  setPen(7, 0.0);
  // A separate copy is needed, because a reference to the document's table would show the same
  // values as the document after OK and the comparison would always hold.
  PenWidthTable copy;
  copy.assign(m_doc->getStyleSettings().getPenWidthTable());
  GridUser user;
  user.press(IDOK);
  give(user, kLineWeightsCommand);
  for (int p = 1; p <= 16; ++p) {
    double a = 0, b = 0;
    copy.getDraftPen(p, &a);
    m_doc->getStyleSettings().getPenWidthTable().getDraftPen(p, &b);
    EXPECT_EQ(a, b) << "pen " << p << ": neither rounded nor set to the unset stand-in";
  }
}

// --- Model line weights -------------------------------------------------------------------------

class ModelPens : public SettingsGrids {
protected:
  // The base constructor has already made the document. Clearing first leaves exactly two scales,
  // 1 : 20 and 1 : 50, and their widths differ for every pen, so a column copied from the wrong
  // scale is noticed.
  ModelPens() {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    PenWidthTable& pens = m_doc->getStyleSettingsForWrite()->getPenWidthTableForWrite();
    pens.clearModelPens();
    for (int pen = 1; pen <= 16; ++pen) {
      pens.setModelPen(pen, 1.0 / 20, 0.0001 * pen + 0.0000123);
      pens.setModelPen(pen, 1.0 / 50, 0.00005 * pen);
    }
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  static ModelPensGrid& modelOf(ADialog& d) { return pageOf<ModelPensDlg>(d)->grid(); }
  // The scales are in the header row, from column 1 on, in the order in which the grid shows them.
  static std::vector<std::string> headers(ModelPensGrid& grid) {
    std::vector<std::string> out;
    for (int c = 1; c <= grid.getColCount(); ++c) out.push_back(grid.getCellString(0, c).astr());
    return out;
  }
  std::vector<double> widthsAt(double scale) const {
    std::vector<double> out;
    for (int pen = 1; pen <= 16; ++pen) {
      // Starts at -1, which is no width set by the fixture, so a pen that is not found does not
      // pass for a real width.
      double w = -1;
      m_doc->getStyleSettings().getPenWidthTable().getModelPen(pen, scale, &w);
      out.push_back(w);
    }
    return out;
  }
  std::vector<double> scales() const {
    Arr<double> s;
    m_doc->getStyleSettings().getPenWidthTable().getPenScales(&s);
    return std::vector<double>(s.begin(), s.end());
  }
};

TEST_F(ModelPens, AddScaleGoesToItsPlaceWithTheWidthsOfTheNextLargerScale) {
  const std::vector<double> at20 = widthsAt(1.0 / 20);
  std::vector<std::string> shown;
  bool sameAs20 = false, firstCopied = false;
  // The page's buttons are clicked in one turn of the sheet; the Add Scale dialogs they open
  // take the steps after it.
  auto addScale = [](ADialog& d) {
    ControlDriver::click(*pageOf<ModelPensDlg>(d), ModelPensDlg::kAddScale);
  };
  auto denominator = [](const wchar_t* text) {
    return [text](ADialog& d) { d.setControlText(AddScaleMetricDlg::kScaleEdit, AString(text)); };
  };
  GridUser user;
  user.then(
          [&](ADialog& d) {
            // Each click returns only when its dialog has closed, so the five clicks use up the
            // later steps in order: 25, 5, 50, the refused 0 with its box and cancel, and the last
            // cancel. The headers are read after all of them.
            for (int i = 0; i < 5; ++i) addScale(d);
            ModelPensGrid& grid = modelOf(d);
            shown = headers(grid);
            sameAs20 = firstCopied = true;
            for (int pen = 1; pen <= 16; ++pen) {
              // By now the columns are 1 : 5, 1 : 20, 1 : 25 and 1 : 50. Column 3 is compared with
              // its larger neighbour 1 : 20, and column 1, which has no larger scale, with the
              // column that used to be first.
              sameAs20 = sameAs20 && grid.getCellString(pen, 3) == grid.getCellString(pen, 2);
              firstCopied = firstCopied && grid.getCellString(pen, 1) == grid.getCellString(pen, 2);
            }
          },
          IDOK)
      .then(denominator(L"25"), IDOK)
      .then(denominator(L"5"), IDOK)
      .then(denominator(L"50"), IDOK) // there already: nothing is added
      .then(denominator(L"0"), IDOK)  // refused by the dialog: its message, then Cancel
      .answerBox(IDOK)
      .press(IDCANCEL)
      .press(IDCANCEL); // the fifth Add Scale is cancelled
  const std::vector<std::string> before = {"1 : 20", "1 : 50"};
  give(user, kLineWeightsCommand);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"1 : 5", "1 : 20", "1 : 25", "1 : 50"}));
  EXPECT_TRUE(sameAs20) << "1 : 25 takes the widths of 1 : 20";
  EXPECT_TRUE(firstCopied) << "1 : 5 takes the widths of the former first column";
  // The two scales from the fixture plus 25 and 5; the existing 50, the refused 0 and the
  // cancelled dialog add nothing.
  EXPECT_EQ(scales().size(), 4u);
  EXPECT_EQ(widthsAt(1.0 / 20), at20) << "widths left alone keep their values, unrounded";
  // The new scale's widths may differ slightly from their source through rounding, so they get a
  // tolerance, while the untouched 1 : 20 column above must match exactly.
  for (int pen = 0; pen < 16; ++pen)
    EXPECT_NEAR(widthsAt(1.0 / 25)[size_t(pen)], at20[size_t(pen)], 1e-6);
}

TEST_F(ModelPens, DeleteScaleOnlyFromAHeaderWhileAnotherRemainsAndCancelKeepsThePens) {
  std::vector<std::vector<std::string>> seen;
  GridUser user;
  auto look = [&](ADialog& d) { seen.push_back(headers(modelOf(d))); };
  user.then(
      [&](ADialog& d) {
        modelOf(d).setActiveCell(3, 1); // a body cell: nothing happens
        ControlDriver::click(*pageOf<ModelPensDlg>(d), ModelPensDlg::kDeleteScale);
        look(d);
      },
      IDCANCEL);
  give(user, kLineWeightsCommand);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"1 : 20", "1 : 50"}));

  // From here on a grid of its own is used, without a dialog, so the results of its methods can be
  // checked directly. It is filled from the document but never written back.
  ModelPensGrid grid(&m_doc->getAUnits());
  grid.Initialize();
  grid.fill(m_doc->getStyleSettings().getPenWidthTable());
  grid.setActiveCell(2, 1);
  EXPECT_FALSE(grid.deleteActiveScale()) << "a body cell";
  // A selection from row 0 to row 16 covers the header and all the pens of column 1, as opposed to
  // the single body cell tried before.
  GridDriver(grid).selectRange(0, 1, 16, 1); // the user picks the first scale's header
  EXPECT_TRUE(grid.deleteActiveScale());
  EXPECT_EQ(headers(grid), std::vector<std::string>{"1 : 50"});
  // After the deletion 1 : 50 has moved into column 1, so the same range now selects the only
  // scale left.
  GridDriver(grid).selectRange(0, 1, 16, 1);
  EXPECT_FALSE(grid.deleteActiveScale()) << "the last scale stays";
  EXPECT_EQ(grid.addScale(0.0), -1);
  // The division gives infinity, which is refused like zero: a scale has to be positive and
  // finite.
  EXPECT_EQ(grid.addScale(1.0 / 0.0), -1);
  EXPECT_EQ(scales().size(), 2u) << "the grid alone changed";
}

TEST_F(ModelPens, OkWithoutEditsKeepsEveryModelPen) {
  // Exact comparison on purpose: pressing OK must not replace stored widths by what their cells
  // show.
  const std::vector<double> at20 = widthsAt(1.0 / 20), at50 = widthsAt(1.0 / 50);
  GridUser user;
  user.press(IDOK);
  give(user, kLineWeightsCommand);
  EXPECT_EQ(widthsAt(1.0 / 20), at20);
  EXPECT_EQ(widthsAt(1.0 / 50), at50);
}

TEST_F(ModelPens, AnAnnotationOnlySheetHasNoModelPage) {
  GridUser user;
  int pages = 0;
  user.then([&](ADialog& d) { pages = dynamic_cast<APropertySheet&>(d).getPageCount(); }, IDCANCEL);
  ShellDialogData data;
  data.document = m_shell.get();
  // The flag is part of the dialog's data, so the test calls the dialog function directly instead
  // of giving the menu command. Only the annotation page is left, hence one page.
  data.annotationOnly = true;
  int answer = 0;
  {
    // The script has to be installed while the dialog runs; the inner scope removes it again
    // before the page count is checked.
    ScopedAnswerSource installed(&user);
    ASSERT_TRUE(runGridSettingsDialog(ShellDialog::LineWeights, data, &answer));
  }
  EXPECT_EQ(pages, 1);
}

} // namespace
