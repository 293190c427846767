// The Export Layers dialog driven as a user would: the rows of a document's categories
// with their default layers, inherited subcategory layers, the file written safely and
// read back, and a file that cannot be written.

#include "tarnel/ExportLayers.h"
#include "grid/ExportLayerDefaults.h"
#include "grid/ExportLayersGrid.h"
#include "grid/GridDialogKit.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Runs the Export Layers dialog on a new metric document with a scripted GridUser, then checks the
// grid cells, the returned button and the text file. The constructor points the layer folder at a
// fresh temporary directory, so no file exists until a test or OK writes one. Script steps run
// inside doModal, which is why they store what they see in locals that the test compares after
// run() returns. m_category, m_sub1 and m_sub2 come from the document and stay empty when no
// category has two subcategories, so tests that use them assert on m_category first.
class ExportLayers : public testing::Test {
protected:
  ExportLayers() {
    char pattern[] = "/tmp/zolmo-exportlayers-XXXXXX";
    m_dir = ::mkdtemp(pattern);
    setExportLayerFolder(m_dir);
    m_file = m_dir + "/ExportLayers.txt";
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    const CategoryTableInterface* table = m_doc->getStyleSettings().getCategoryTable();
    Arr<ElementId> ids;
    table->getCategoryIds(CT_Model, true, &ids);
    for (ElementId id : ids) {
      Arr<ElementId> subs;
      table->getSubcategoryIds(id, true, &subs);
      if (subs.size() >= 2 && m_category.isEmpty()) {
        m_category = table->getCategory(id)->getName();
        m_sub1 = table->getCategory(subs[0])->getName();
        m_sub2 = table->getCategory(subs[1])->getName();
      }
    }
  }
  ~ExportLayers() override {
    setExportLayerFolder("");
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  // Binary mode keeps the \r\n line ends for the comparison; a missing file reads as an empty
  // string.
  std::string fileBytes() const {
    std::ifstream in(m_file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int run(GridUser& user) {
    ScopedAnswerSource installed(&user);
    ExportLayersDlg dialog(m_doc, nullptr);
    return dialog.doModal();
  }
  static ExportLayersGrid& gridOf(ADialog& d) { return dynamic_cast<ExportLayersDlg&>(d).grid(); }
  /// The row of a subcategory of m_category.
  static int subRow(ExportLayersGrid& grid, const AString& category, const AString& sub) {
    // The same subcategory name can stand under several categories, so the search begins just
    // below the category's row. The subcategory must belong to the category, since the scan does
    // not stop at the next one.
    const int c = rowOf(grid, category);
    return c < 0 ? -1 : rowOf(grid, AString(L"    ") + sub, 0, c + 1);
  }
  // Both category kinds go into one map, as the grid lists them. In the dialog's mode an
  // inheriting subcategory has a marked layer that isInheritLayerFromCategory recognises.
  String3Map defaults() const {
    String3Map map;
    defaultCategoryLayers(m_doc, CT_Model, &map, ExportLayerForDialog);
    defaultCategoryLayers(m_doc, CT_Annotation, &map, ExportLayerForDialog);
    return map;
  }

  std::string m_dir, m_file;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  AString m_category, m_sub1, m_sub2;
};

TEST_F(ExportLayers, WithoutAFileEveryCategoryHasItsDefaultAndOkWritesTheExplicitRows) {
  ASSERT_FALSE(m_category.isEmpty());
  const String3Map expected = defaults();
  int rows = 0;
  bool inheritedLook = false;
  GridUser user;
  user.then(
      [&](ADialog& d) {
        ExportLayersGrid& grid = gridOf(d);
        rows = grid.getRowCount();
        EXPECT_EQ(grid.getCellString(0, 0), AString(L"Category"));
        EXPECT_EQ(grid.getCellString(0, 1), AString(L"Layer name"));
        int row = 0;
        AString c, s, l;
        // Map order must equal grid order: row 0 is the heading, so the first pair is compared
        // with row 1, the second with row 2.
        expected.initNext();
        while (expected.getNext(&c, &s, &l)) {
          ++row;
          EXPECT_EQ(grid.getCellString(row, 0), s.isEmpty() ? c : AString(L"    ") + s);
          EXPECT_EQ(grid.getCellString(row, 1), l);
        }
        inheritedLook = grid.hasInheritedStyle(subRow(grid, m_category, m_sub1)) &&
                        !grid.hasInheritedStyle(rowOf(grid, m_category));
      },
      IDOK);
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(rows, expected.size());
  EXPECT_TRUE(inheritedLook);
  EXPECT_EQ(fileBytes(), formatExportLayerFile(expected))
      << "the category rows, none of the inheriting ones";
}

TEST_F(ExportLayers, EditsInheritAndAreWrittenAndReadBack) {
  ASSERT_FALSE(m_category.isEmpty());
  const AString layerOfSub2 = L"A-SUB2";
  GridUser user;
  std::vector<AString> afterCategory;
  user.then(
      [&](ADialog& d) {
        ExportLayersGrid& grid = gridOf(d);
        const int cat = rowOf(grid, m_category), s1 = subRow(grid, m_category, m_sub1),
                  s2 = subRow(grid, m_category, m_sub2);
        // This subcategory gets its own layer before the category changes; otherwise it would
        // still inherit and follow the change.
        ASSERT_TRUE(typeInto(grid, s2, 1, layerOfSub2));
        // Entering an inherited cell shows the layer inside the markers.
        GridDriver driver(grid);
        ASSERT_TRUE(driver.click(static_cast<unsigned long>(s1), 1));
        EXPECT_EQ(grid.getCellString(s1, 1), grid.getCellString(cat, 1));
        EXPECT_TRUE(grid.isEditingInherited());
        // The blanks around the text are dropped. Leaving s1 unedited on the way must not turn its
        // shown layer into an explicit one.
        ASSERT_TRUE(typeInto(grid, cat, 1, L"  A-CAT  "));
        for (int r : {cat, s1, s2}) afterCategory.push_back(grid.getCellString(r, 1));
      },
      IDOK);
  ASSERT_EQ(run(user), IDOK);
  EXPECT_EQ(afterCategory, (std::vector<AString>{L"A-CAT", L"  { A-CAT }", layerOfSub2}))
      << "the category's change reaches only its inheriting subcategories";

  String3Map back;
  loadExportLayerFile(AString(m_file), &back);
  AString layer;
  EXPECT_TRUE(back.lookup(m_category, AString(), &layer));
  EXPECT_EQ(layer, AString(L"A-CAT"));
  EXPECT_TRUE(back.lookup(m_category, m_sub2, &layer));
  EXPECT_EQ(layer, layerOfSub2);
  EXPECT_FALSE(back.lookup(m_category, m_sub1, &layer)) << "an inherited layer is not written";

  // The next opening shows the written layers; clearing a subcategory's layer or typing the
  // opening marker makes it inherit again.
  GridUser again;
  std::vector<AString> shown;
  again.then(
      [&](ADialog& d) {
        ExportLayersGrid& grid = gridOf(d);
        const int s1 = subRow(grid, m_category, m_sub1), s2 = subRow(grid, m_category, m_sub2);
        shown = {grid.getCellString(s1, 1), grid.getCellString(s2, 1)};
        // Text that begins with the marker means inherit, whatever follows it, so "anything" is
        // dropped and the cell reads A-CAT in markers.
        ASSERT_TRUE(typeInto(grid, s2, 1, L"  { anything"));
        shown.push_back(grid.getCellString(s2, 1));
        // A layer of its own is needed first, or clearing an already inheriting cell would prove
        // nothing.
        ASSERT_TRUE(typeInto(grid, s2, 1, L"X"));
        ASSERT_TRUE(typeInto(grid, s2, 1, L"   "));
        shown.push_back(grid.getCellString(s2, 1));
        EXPECT_TRUE(grid.hasInheritedStyle(s2));
      },
      IDOK);
  ASSERT_EQ(run(again), IDOK);
  EXPECT_EQ(shown,
            (std::vector<AString>{L"  { A-CAT }", layerOfSub2, L"  { A-CAT }", L"  { A-CAT }"}));
  String3Map third;
  loadExportLayerFile(AString(m_file), &third);
  // A-SUB2 was in the file before this OK, so its absence shows that the pair is removed and not
  // just left unchanged; nullptr asks only whether it exists.
  EXPECT_FALSE(third.lookup(m_category, m_sub2, nullptr));
}

TEST_F(ExportLayers, AnEmptyCategoryLayerKeepsTheOldOneAndATabIsRefused) {
  ASSERT_FALSE(m_category.isEmpty());
  GridUser user;
  AString kept, warning, inEdit;
  user.then(
      [&](ADialog& d) {
        ExportLayersGrid& grid = gridOf(d);
        const int cat = rowOf(grid, m_category);
        const AString before = grid.getCellString(cat, 1);
        // Blank text is accepted by the grid but changes nothing here, whereas on a subcategory it
        // means inherit.
        ASSERT_TRUE(typeInto(grid, cat, 1, L"  "));
        kept = grid.getCellString(cat, 1) == before ? AString(L"kept") : grid.getCellString(cat, 1);
        GridDriver driver(grid);
        driver.click(static_cast<unsigned long>(cat), 1);
        // A tab separates the fields of the layer file, so it cannot be part of a layer name.
        driver.type(L"A\tB");
        EXPECT_FALSE(driver.enter()) << "the cell stays in edit";
        warning = driver.warning();
        EXPECT_FALSE(driver.click(static_cast<unsigned long>(cat + 1), 1))
            << "nor can the user leave it";
        // Escape drops the refused text; the cell is free again before the step presses Cancel.
        driver.escape();
        inEdit = grid.getCellString(cat, 1);
      },
      IDCANCEL);
  EXPECT_EQ(run(user), IDCANCEL);
  EXPECT_EQ(kept, AString(L"kept"));
  EXPECT_EQ(warning, AString::loadString(38601));
  EXPECT_FALSE(inEdit.isEmpty());
  EXPECT_FALSE(fs::exists(m_file)) << "Cancel writes nothing";
}

TEST_F(ExportLayers, AFileThatCannotBeWrittenStaysWholeAndTheDialogStaysOpen) {
  ASSERT_FALSE(m_category.isEmpty());
  const std::string old = exportLayerFileHeader() + "Walls\t\tOLD-WALLS\r\n";
  // The temporary stream is closed at the end of this statement, before the file is made
  // read-only.
  std::ofstream(m_file, std::ios::binary) << old;
  ::chmod(m_file.c_str(), 0444);
  GridUser user;
  bool stillOpen = false;
  AString edited;
  // Three questions are expected in order: the edit with OK, the message box about the failed
  // write, and the same dialog's next turn, left with Cancel.
  user.then(
          [&](ADialog& d) {
            ASSERT_TRUE(typeInto(gridOf(d), rowOf(gridOf(d), m_category), 1, L"NEW"));
          },
          IDOK)
      .answerBox(IDOK)
      .then(
          [&](ADialog& d) {
            stillOpen = d.isWindowOpen();
            edited = gridOf(d).getCellString(rowOf(gridOf(d), m_category), 1);
          },
          IDCANCEL);
  EXPECT_EQ(run(user), IDCANCEL);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(edited, AString(L"NEW")) << "the edits are not lost";
  EXPECT_EQ(fileBytes(), old);
  ASSERT_EQ(user.boxes(), std::vector<unsigned>{38600u});
  AString text;
  for (const DialogQuestion& q : user.questions())
    if (q.kind == DialogQuestion::MessageBox) text = q.text;
  EXPECT_EQ(text,
            AString(L"Can not write to export layers file, it may be read-only or in use.\n\t") +
                AString(m_file));
}

TEST_F(ExportLayers, TheFileOfTheRunKeepsItsLayersForCategoriesTheDocumentLacks) {
  // Neither pair is in the document, so they can only survive by being carried from the old file
  // into the new one.
  std::ofstream(m_file, std::ios::binary)
      << exportLayerFileHeader() + "Elsewhere\t\tE\r\nElsewhere\tPart\tE-P\r\n";
  GridUser user;
  user.press(IDOK);
  ASSERT_EQ(run(user), IDOK);
  String3Map back;
  loadExportLayerFile(AString(m_file), &back);
  AString layer;
  EXPECT_TRUE(back.lookup(L"Elsewhere", L"Part", &layer));
  EXPECT_EQ(layer, AString(L"E-P"));
  int inherited = 0;
  const String3Map d = defaults();
  AString c, sub, l;
  // Inheriting rows are not written, so they are subtracted and the two Elsewhere pairs added: 10
  // defaults with 4 inheriting would give 8.
  d.initNext();
  while (d.getNext(&c, &sub, &l)) inherited += isInheritLayerFromCategory(l) ? 1 : 0;
  EXPECT_EQ(back.size(), d.size() - inherited + 2);
}

// Each return value is the number of pairs added: 1, then 0 for the repeat, then 1 for the
// subcategory. Added for export, Cut gets the plain layer Walls of its category instead of an
// inherit marker.
TEST(ExportLayerDefaults, AddOneNewCategoryOnlyAddsMissingPairs) {
  String3Map map;
  EXPECT_EQ(addOneNewCategory(L"Walls", L"", ExportLayerCategory, &map), 1);
  EXPECT_EQ(addOneNewCategory(L"Walls", L"", ExportLayerCategory, &map), 0);
  EXPECT_EQ(addOneNewCategory(L"Walls", L"Cut", ExportLayerForExport, &map), 1);
  AString layer;
  map.lookup(L"Walls", L"Cut", &layer);
  EXPECT_EQ(layer, AString(L"Walls"));
}

} // namespace
