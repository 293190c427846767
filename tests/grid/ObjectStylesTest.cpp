// The Object Styles dialog driven as a user would through the document's three commands:
// which rows each lists and in what order, what the cells show and read back, the commands
// of the dialog and what OK and Cancel do to the document.

#include "dialogs/NamingDialogs.h"
#include "dialogs/NewSubcategoryDlg.h"
#include "frame/ControlDriver.h"
#include "frame/Controls.h"
#include "grid/GridDialogKit.h"
#include "grid/ObjectStylesDlg.h"
#include "model/ADocument.h"
#include "params/CategoryTracking.h"
#include "params/CategoryUtil.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/LineStyleTable.h"
#include "vospin/MaterialTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kObjectStyles = 32947;
constexpr unsigned kLineStyles = 33360;
constexpr unsigned kAnnotationStyles = 33361;
constexpr int kWalls = -2000011;
constexpr int kDoors = -2000023;
constexpr int kLines = -2000051;
constexpr int kConstructionLine = -2000530;

// Each test gets a new metric document and works on it through the same commands a user gives. The
// helpers that add categories use their own transactions, so a test that counts undo steps must
// take its baseline after calling them.
class ObjectStyles : public testing::Test {
protected:
  ObjectStyles() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  const CategoryTableInterface& table() const {
    return *m_doc->getStyleSettings().getCategoryTable();
  }
  /// A user subcategory, in a transaction of its own.
  ElementId addSubcategory(int parent, const wchar_t* name, const GStyle& style = GStyle(),
                           int32_t flags = 0) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    const ElementId id = m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite()->addCategory(
        Owner<Category>(new Category(ElementId(parent), AString(name), CT_Model, flags)),
        Owner<GStyle>(new GStyle(style)), ElementId());
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return id;
  }
  // An empty parent id makes this a top-level category. addSubcategory() differs in passing a
  // parent.
  ElementId addCategory(const wchar_t* name) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    const ElementId id = m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite()->addCategory(
        Owner<Category>(new Category(ElementId(), AString(name), CT_Model, 0)),
        Owner<GStyle>(new GStyle()), ElementId());
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return id;
  }
  // Queued functions run here as well, before the user is removed, so that work the dialog has put
  // off is finished when the test looks at the document.
  void give(GridUser& user, unsigned command) {
    ScopedAnswerSource installed(&user);
    m_shell.OnCmdMsg(command, CN_COMMAND, nullptr);
    runQueuedFunctions();
  }
  /// Opens the command's dialog, runs `look` on it and cancels.
  void look(unsigned command, const GridUser::Action& action) {
    // Cancelling keeps the document as it was, so several looks can follow one another in a test.
    // The count of remaining answers proves that the dialog opened and `action` ran; without it a
    // command that opened nothing would pass.
    GridUser user;
    user.then(action, IDCANCEL);
    give(user, command);
    EXPECT_EQ(user.remaining(), 0);
  }
  int undoCount() const { return m_doc->getUndoMgr()->getNumUndoItems(); }
  /// Every category of both kinds with its record and style, as one text.
  std::string state() const {
    // Each category is followed directly by its subcategories, with parent, name, flags and, where
    // there is one, the style. Tests compare the text from before an edit with the one after
    // Cancel or undo, so a change in any of these fields shows up.
    std::ostringstream out;
    auto one = [&](ElementId id) {
      const Category* c = table().getCategory(id);
      const GStyle* s = table().getGStyle(id);
      out << id.asInt() << " " << c->getParentId().asInt() << " " << c->getName().astr() << " "
          << c->getFlags();
      if (s)
        out << " " << s->getPenNumber() << "/" << s->getColorId().asInt() << "/"
            << s->getLineStyleId().asInt() << "/" << s->getMaterialId().asInt();
      out << "\n";
    };
    for (CategoryType type : {CT_Model, CT_Annotation}) {
      Arr<ElementId> ids;
      table().getCategoryIds(type, false, &ids);
      for (ElementId id : ids) {
        one(id);
        Arr<ElementId> subs;
        table().getSubcategoryIds(id, false, &subs);
        for (ElementId sub : subs) one(sub);
      }
    }
    return out.str();
  }
  static ObjectStylesGrid& gridOf(ADialog& d) { return dynamic_cast<ObjectStylesDlg&>(d).grid(); }
  static std::vector<std::wstring> names(ObjectStylesGrid& grid) {
    std::vector<std::wstring> out;
    // The header row is left out, so grid row r is at index r - 1 of the result.
    for (int r = 1; r <= grid.getRowCount(); ++r) out.push_back(grid.getCellString(r, 0).wstr());
    return out;
  }
  // Returns an action for GridUser::then(), to be run when the dialog is open. The name is kept as
  // a pointer, so pass a literal or another string that outlives the run. Subcategories have to be
  // named with their four leading spaces, as the cell shows them.
  static GridUser::Action clickRow(const wchar_t* name, int col = 1) {
    return [name, col](ADialog& d) {
      ObjectStylesGrid& grid = gridOf(d);
      const int row = rowOf(grid, AString(name));
      ASSERT_GE(row, 1) << AString(name).astr();
      ASSERT_TRUE(
          GridDriver(grid).click(static_cast<unsigned long>(row), static_cast<unsigned long>(col)));
    };
  }
  /// The button's state after the dialog's update handler ran.
  static bool enabled(ADialog& d, int id) {
    // Asks the dialog the way the framework does, by routing an update message for the button's id
    // and reading the flag its handler left. The answer therefore follows the current row at the
    // moment of the call.
    CCmdUI ui(static_cast<unsigned>(id));
    d.OnCmdMsg(static_cast<unsigned>(id), CN_UPDATE_COMMAND_UI, &ui);
    return ui.m_bEnabled;
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

/// Rows are sorted without regard to case, categories among themselves and each
/// category's subcategories under it.
void expectSorted(ObjectStylesGrid& grid) {
  // Compares each row with the previous one of its kind. A new category clears lastSub, so its
  // first subcategory is compared with the empty text, which sorts before any name. Equal names
  // are allowed, because a category can hold two subcategories that differ only in case.
  AString lastCategory, lastSub;
  bool first = true;
  for (int r = 1; r <= grid.getRowCount(); ++r) {
    const AString name = grid.getCellString(r, 0);
    if (grid.isSubcategoryRow(r)) {
      EXPECT_FALSE(first) << "a subcategory before any category";
      EXPECT_LE(lastSub.compareNoCase(name.trimmed()), 0) << name.astr();
      lastSub = name.trimmed();
      continue;
    }
    if (!first) {
      EXPECT_LE(lastCategory.compareNoCase(name), 0) << name.astr();
    }
    lastCategory = name;
    lastSub.clear();
    first = false;
  }
}

TEST_F(ObjectStyles, EachCommandListsItsCategoriesSortedWithTheirSubcategories) {
  // `shown` and `notShown` are samples, not full lists: each name must be present or absent, while
  // order is left to expectSorted(). `columns` does not count the name column.
  struct Case {
    unsigned command;
    const wchar_t* caption;
    int columns;
    std::vector<std::wstring> shown;
    std::vector<std::wstring> notShown;
  };
  const Case cases[] = {
      {kObjectStyles,
       L"Object Styles",
       4,
       {L"Walls", L"    Cut Outlines", L"Doors", L"    Panel Cut"},
       {L"Lines", L"    Thin Lines", L"Construction Line"}},
      {kLineStyles,
       L"Line Styles",
       3,
       {L"Lines", L"    Lines in a Sketch", L"    Thin Lines"},
       {L"Walls", L"Doors"}},
      {kAnnotationStyles,
       L"Annotation Symbol Styles",
       3,
       {L"Construction Line"},
       {L"Walls", L"Lines"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    look(c.command, [&](ADialog& d) {
      ObjectStylesGrid& grid = gridOf(d);
      EXPECT_EQ(d.GetWindowText(), AString(c.caption));
      EXPECT_EQ(grid.getColCount(), c.columns);
      std::vector<std::wstring> headers;
      // The column count leaves out column 0, so the loop runs up to and including it: 4 columns
      // give 5 headers.
      for (int col = 0; col <= grid.getColCount(); ++col)
        headers.push_back(grid.getCellString(0, col).wstr());
      std::vector<std::wstring> expected = {L"Category", L"Line Weight", L"Line Color",
                                            L"Line Pattern"};
      if (c.columns == 4) expected.push_back(L"Render Style");
      EXPECT_EQ(headers, expected);
      const std::vector<std::wstring> rows = names(grid);
      for (const std::wstring& name : c.shown)
        EXPECT_NE(std::find(rows.begin(), rows.end(), name), rows.end()) << AString(name).astr();
      for (const std::wstring& name : c.notShown)
        EXPECT_EQ(std::find(rows.begin(), rows.end(), name), rows.end()) << AString(name).astr();
      expectSorted(grid);
      // Every subcategory row sits under its own category.
      for (int r = 1; r <= grid.getRowCount(); ++r) {
        ElementId id;
        bool sub = false;
        ASSERT_TRUE(grid.readRow(r, &id, nullptr, nullptr, &sub));
        const Category* record = table().getCategory(id);
        ASSERT_TRUE(record);
        if (!sub) continue;
        ElementId parent;
        // The row above in the grid is compared with the parent id in the table's record, so a row
        // that is sorted correctly but placed under the wrong category is caught here.
        grid.readRow(grid.findParentRow(r), &parent, nullptr, nullptr, nullptr);
        EXPECT_EQ(record->getParentId(), parent) << record->getName().astr();
      }
      // The help context is the command number plus 0x10000, the base MFC uses for commands.
      // Object Styles gives 32947 + 65536 = 98483.
      EXPECT_EQ(d.SendMessage(WM_HELPHITTEST), static_cast<LRESULT>(c.command + 0x10000));
    });
  }
  // The annotation styles of a project: the tag categories and the construction line.
  look(kAnnotationStyles, [&](ADialog& d) {
    ObjectStylesGrid& grid = gridOf(d);
    for (int r = 1; r <= grid.getRowCount(); ++r) {
      ElementId id;
      bool sub = false;
      grid.readRow(r, &id, nullptr, nullptr, &sub);
      if (!sub) {
        EXPECT_TRUE(isTagCategory(id) || id.asInt() == kConstructionLine) << id.asInt();
      }
    }
  });
}

TEST_F(ObjectStyles, UserRowsGoInSortedWhateverOrderTheyWereMadeIn) {
  // Added out of order and in mixed case. Sorting with regard to case would put "beta" after
  // "Projection Outlines", and "aaa user" after the built-in categories that start with capitals.
  addSubcategory(kWalls, L"zeta");
  addSubcategory(kWalls, L"Alpha");
  addSubcategory(kWalls, L"beta");
  addCategory(L"aaa user");
  addCategory(L"ZZZ user");
  look(kObjectStyles, [&](ADialog& d) {
    ObjectStylesGrid& grid = gridOf(d);
    expectSorted(grid);
    const std::vector<std::wstring> rows = names(grid);
    EXPECT_EQ(rows.front(), L"aaa user");
    EXPECT_EQ(rows.back(), L"ZZZ user");
    const int walls = rowOf(grid, AString(L"Walls"));
    std::vector<std::wstring> subs;
    // Collects the rows from the one after Walls up to the next category row. The bound on r also
    // ends the loop if Walls were the last category.
    for (int r = walls + 1; r <= grid.getRowCount() && grid.isSubcategoryRow(r); ++r)
      subs.push_back(rows[size_t(r - 1)]);
    EXPECT_EQ(subs, (std::vector<std::wstring>{L"    Alpha", L"    beta", L"    Cut Outlines",
                                               L"    Projection Outlines", L"    zeta"}));
  });
}

TEST_F(ObjectStyles, CellsShowTheStyleAndReadItBack) {
  // The colour, pattern and material are whatever the tables list first, so the test holds for a
  // document with other default entries.
  const StyleSettings* styles = &m_doc->getStyleSettings();
  const AString color = styles->getColorTable().getAllColors()[0];
  const ColorId colorId = styles->getColorTable().getColorIdx(color);
  const AString pattern = styles->getLineStyleTable().getAllLineStyles()[0];
  const LineStyleId patternId = styles->getLineStyleTable().getIndex(pattern);
  const AString material = styles->getMaterialTable().getAllMaterials()[0];
  const MaterialId materialId = styles->getMaterialTable().getIdx(material);
  // A pen of -1 and empty ids mean that nothing is set, and such cells are blank. Line style id
  // -10 is the solid line and shows as "Solid". `readBack` differs from `style` only for the pen
  // outside the table.
  struct Case {
    const wchar_t* name;
    GStyle style;
    std::vector<std::wstring> cells; // pen, colour, pattern, material
    GStyle readBack;
  };
  const Case cases[] = {
      {L"empty",
       GStyle(-1, ColorId(), LineStyleId(), MaterialId()),
       {L"", L"", L"", L""},
       GStyle(-1, ColorId(), LineStyleId(), MaterialId())},
      {L"named",
       GStyle(5, colorId, patternId, materialId),
       {L"5", color.wstr(), pattern.wstr(), material.wstr()},
       GStyle(5, colorId, patternId, materialId)},
      {L"solid",
       GStyle(16, ColorId(), LineStyleId(-10), MaterialId()),
       {L"16", L"", L"Solid", L""},
       GStyle(16, ColorId(), LineStyleId(-10), MaterialId())},
      // A pen outside the table shows, and reads, as 0.
      {L"bad pen",
       GStyle(17, ColorId(), LineStyleId(), MaterialId()),
       {L"0", L"", L"", L""},
       GStyle(0, ColorId(), LineStyleId(), MaterialId())},
  };
  for (const Case& c : cases) addSubcategory(kWalls, c.name, c.style);
  // The capture has to begin before the dialog opens, since the grid is filled and read inside
  // look(), and it has to last until the reports are searched below.
  ScopedWarnCapture warnings;
  look(kObjectStyles, [&](ADialog& d) {
    ObjectStylesGrid& grid = gridOf(d);
    for (const Case& c : cases) {
      SCOPED_TRACE(AString(c.name).astr());
      const int row = rowOf(grid, AString(L"    ") + AString(c.name));
      ASSERT_GE(row, 1);
      std::vector<std::wstring> cells;
      for (int col = 1; col <= 4; ++col) cells.push_back(grid.getCellString(row, col).wstr());
      EXPECT_EQ(cells, c.cells);
      GStyle read;
      grid.readRow(row, nullptr, nullptr, &read, nullptr);
      EXPECT_EQ(read, c.readBack);
    }
    // Typed texts: "Solid" in any case is the solid line; no text is none. (A text naming
    // no entry is refused in the cell: see the bad-input tests.)
    const int row = rowOf(grid, AString(L"    empty"));
    struct Typed {
      int col;
      const wchar_t* text;
      GStyle expected;
    };
    // The entries work on one row in turn, so each expected style includes the ones before. The
    // pattern becomes -10, the pen 7, then the pen is emptied to -1 while the pattern stays, and
    // last the pattern is emptied too. Changing their order changes the expected values.
    const Typed typed[] = {
        {3, L"sOLID", GStyle(-1, ColorId(), LineStyleId(-10), MaterialId())},
        {1, L"7", GStyle(7, ColorId(), LineStyleId(-10), MaterialId())},
        {1, L"", GStyle(-1, ColorId(), LineStyleId(-10), MaterialId())},
        {3, L"", GStyle(-1, ColorId(), LineStyleId(), MaterialId())},
    };
    for (const Typed& t : typed) {
      SCOPED_TRACE(AString(t.text).astr());
      ASSERT_TRUE(typeInto(grid, row, t.col, AString(t.text)));
      GStyle read;
      grid.readRow(row, nullptr, nullptr, &read, nullptr);
      EXPECT_EQ(read, t.expected);
    }
  });
  // Searches for a part of the text, so the rest of a report's wording may differ.
  auto warned = [&](const std::string& text) {
    for (const std::string& r : warnings.reports())
      if (r.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("invalid pen number"));
}

TEST_F(ObjectStyles, AnUntouchedCellKeepsTheEntryItWasFilledWith) {
  // A pattern the table no longer holds shows no name; resolving the empty text again at
  // OK would take the pattern away from every category using it, though nobody touched it.
  constexpr int kBuiltIn = -13;
  AString name;
  // The name has to be read before the table is cleared below, because afterwards the id no longer
  // leads to it.
  ASSERT_TRUE(m_doc->getStyleSettings().getLineStyleTable().getName(LineStyleId(kBuiltIn), &name));
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  LineStyleTable& patterns = m_doc->getStyleSettingsForWrite()->getLineStyleTableForWrite();
  patterns.clear();
  LineStyle mine;
  // The new pattern gets the old one's name but another id. Typing the name must then give the new
  // id, while a cell left alone must keep the old one.
  mine.setName(name);
  mine.addSegment(LineSegmentType::Dash, 0.01);
  mine.addSegment(LineSegmentType::Space, 0.01);
  LineStyleId mineId;
  ASSERT_EQ(patterns.addLineStyle(mine, LineStyleId(), &mineId), ErrSuccess);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  // If the new pattern had received the old id, keeping an entry and looking it up again would
  // give the same result and the test would prove nothing.
  ASSERT_NE(mineId.asInt(), kBuiltIn);
  const GStyle lost(3, ColorId(), LineStyleId(kBuiltIn), MaterialId(-987));
  // Two rows start with the same style, so that the only difference at the end comes from what is
  // typed in them.
  const ElementId untouched = addSubcategory(kWalls, L"untouched", lost);
  const ElementId retyped = addSubcategory(kWalls, L"retyped", lost);

  GridUser user;
  user.then(
      [&](ADialog& d) {
        ObjectStylesGrid& grid = gridOf(d);
        const int row = rowOf(grid, AString(L"    untouched"));
        EXPECT_EQ(grid.getCellString(row, LineStyleCol), AString());
        // Only the pen changes here; the other row's pattern is chosen by its name.
        ASSERT_TRUE(typeInto(grid, row, PenNumberCol, AString(L"9")));
        ASSERT_TRUE(typeInto(grid, rowOf(grid, AString(L"    retyped")), LineStyleCol, name));
      },
      IDOK);
  give(user, kObjectStyles);
  ASSERT_TRUE(table().getGStyle(untouched));
  // The pen went from 3 to 9, and the pattern and material ids are still the ones the row was
  // filled with, although neither cell shows a name.
  EXPECT_EQ(*table().getGStyle(untouched),
            GStyle(9, ColorId(), LineStyleId(kBuiltIn), MaterialId(-987)));
  // Only the typed cell is resolved again: the pattern becomes mineId, while the pen and the
  // material of the same row are kept.
  EXPECT_EQ(*table().getGStyle(retyped), GStyle(3, ColorId(), mineId, MaterialId(-987)))
      << "a text typed names the table's entry";
}

TEST_F(ObjectStyles, OkAppliesAPenAndANewSubcategoryAsOneUndoStep) {
  const std::string before = state();
  const int undoBefore = undoCount();
  // Both are copies. A reference into the table would show the new values after OK, and the
  // comparison with the old ones would always succeed.
  const GStyle doorsBefore = *table().getGStyle(ElementId(kDoors));
  const Category doorsRecord = *table().getCategory(ElementId(kDoors));
  AString preset;
  GridUser run;
  run.then(
         [](ADialog& d) {
           ObjectStylesGrid& grid = gridOf(d);
           ASSERT_TRUE(typeInto(grid, rowOf(grid, AString(L"Doors")), 1, AString(L"7")));
           ASSERT_TRUE(GridDriver(grid).click(
               static_cast<unsigned long>(rowOf(grid, AString(L"    Panel Cut"))), 1));
         },
         ObjectStylesDlg::kNewSubcategory)
      .then(
          [&](ADialog& d) {
            auto* list = dynamic_cast<CComboBox*>(d.getControl(NewSubcategoryDlg::kParent));
            ASSERT_TRUE(list);
            // The text is stored in an outer variable and checked after the run. It should be
            // Doors even though the current row is Panel Cut, since a subcategory row stands for
            // its parent here.
            preset = list->GetLBText(list->GetCurSel());
            EXPECT_EQ(d.getControlText(NewSubcategoryDlg::kName), AString(L"Enter new name here"));
            ControlDriver::type(d, NewSubcategoryDlg::kName, AString(L"Hidden"));
          },
          IDOK)
      .then(
          [](ADialog& d) {
            ObjectStylesGrid& grid = gridOf(d);
            // Before OK the new row is there, without an id, under Doors.
            const int row = rowOf(grid, AString(L"    Hidden"));
            ASSERT_GE(row, 1);
            EXPECT_EQ(grid.getCellString(grid.findParentRow(row), 0), AString(L"Doors"));
            AString descriptor;
            grid.rowToDescriptor(row, &descriptor);
            EXPECT_EQ(descriptor, AString(L"Doors -> Hidden"));
          },
          IDOK);
  give(run, kObjectStyles);
  EXPECT_EQ(run.remaining(), 0);
  EXPECT_EQ(preset, AString(L"Doors")) << "the current row's category";
  // The pen of Doors and the new subcategory are two changes to the table, yet OK makes one step
  // of them, so the single undo below takes back both.
  EXPECT_EQ(undoCount(), undoBefore + 1);
  EXPECT_EQ(table().getGStyle(ElementId(kDoors))->getPenNumber(), 7);
  EXPECT_EQ(*table().getCategory(ElementId(kDoors)), doorsRecord)
      << "a built-in record never changes";
  // The lookup is not a const method, while table() returns a const reference, hence the cast.
  const ElementId hidden = const_cast<CategoryTableInterface&>(table()).findSubcategoryByName(
      ElementId(kDoors), AString(L"Hidden"));
  ASSERT_TRUE(hidden.isValid());
  EXPECT_TRUE(isCategoryElemId(hidden));
  EXPECT_EQ(table().getCategory(hidden)->getCategoryType(), CT_Model);
  EXPECT_TRUE(table().getGStyle(hidden));

  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  // state() covers names, flags and styles of both kinds of category, so this also shows that the
  // new subcategory is gone and not merely renamed or hidden.
  EXPECT_EQ(state(), before);
  EXPECT_EQ(*table().getGStyle(ElementId(kDoors)), doorsBefore);
  m_doc->getUndoMgrForWrite()->redoTransactionsDriver(1);
  EXPECT_EQ(table().getGStyle(ElementId(kDoors))->getPenNumber(), 7);
  EXPECT_TRUE(const_cast<CategoryTableInterface&>(table())
                  .findSubcategoryByName(ElementId(kDoors), AString(L"Hidden"))
                  .isValid());
}

} // namespace

namespace {

TEST_F(ObjectStyles, RenameAndDeleteAreOfferedOnlyForTheUsersOwnSubcategories) {
  addCategory(L"My Category");
  addSubcategory(kWalls, L"mine");
  // This object is never added to the document. It serves to work out the flag value for a
  // subcategory that allows neither renaming nor deleting, which is then passed on as a number.
  Category locked(ElementId(kWalls), AString(L"locked"), CT_Model, 0);
  locked.setAllowRename(false);
  locked.setAllowDelete(false);
  addSubcategory(kWalls, L"locked", GStyle(), locked.getFlags());
  struct Case {
    const wchar_t* row; // null: no current row
    bool debugSwitch;
    bool rename;
    bool remove;
  };
  // The debug switch matters for a single kind of row: a user's own top-level category, which can
  // then be deleted but still not renamed. Built-in rows stay fixed with the switch on, and a
  // user's subcategory needs no switch unless its flags forbid the change.
  const Case cases[] = {
      {nullptr, false, false, false},
      {L"Walls", false, false, false},
      {L"Walls", true, false, false}, // built in
      {L"    Cut Outlines", false, false, false},
      {L"    mine", false, true, true},
      {L"    locked", false, false, false},
      {L"My Category", false, false, false},
      {L"My Category", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row ? AString(c.row).astr() : "none") +
                 (c.debugSwitch ? " with switch 39" : ""));
    DebugModeTable::ScopedMode mode(ObjectStylesDlg::kDebugDeleteCategories, c.debugSwitch);
    look(kObjectStyles, [&](ADialog& d) {
      // Without a click the dialog has no current row, and both buttons must be off.
      if (c.row) clickRow(c.row)(d);
      EXPECT_EQ(enabled(d, ObjectStylesDlg::kRename), c.rename);
      EXPECT_EQ(enabled(d, ObjectStylesDlg::kDelete), c.remove);
    });
  }
  // A subcategory added while the dialog is open can be renamed and deleted at once.
  GridUser user;
  // The script does not click the new row: after the name is accepted that row is already the
  // current one, so the buttons answer for it.
  bool rename = false, remove = false;
  user.then(clickRow(L"Walls"), ObjectStylesDlg::kNewSubcategory)
      .then([](ADialog& d) { ControlDriver::type(d, NewSubcategoryDlg::kName, AString(L"fresh")); },
            IDOK)
      .then(
          [&](ADialog& d) {
            rename = enabled(d, ObjectStylesDlg::kRename);
            remove = enabled(d, ObjectStylesDlg::kDelete);
          },
          IDCANCEL);
  give(user, kObjectStyles);
  EXPECT_TRUE(rename);
  EXPECT_TRUE(remove);
}

TEST_F(ObjectStyles, DeletingRowsReachesTheDocumentOnlyAtOk) {
  // One subcategory to delete, one to keep, and a category with two children. All are made before
  // the baselines are taken, so that their own transactions are not counted.
  const ElementId gone = addSubcategory(kWalls, L"to delete");
  const ElementId kept = addSubcategory(kWalls, L"to keep");
  const ElementId category = addCategory(L"My Category");
  const ElementId child = addSubcategory(category.asInt(), L"child");
  const ElementId grandchild = addSubcategory(category.asInt(), L"another child");
  const std::string before = state();

  // Cancel after every kind of edit leaves the document as it was, and opens no step.
  const int undoBefore = undoCount();
  {
    // The switch is needed because the script deletes a top-level category, which is not offered
    // otherwise.
    DebugModeTable::ScopedMode mode(ObjectStylesDlg::kDebugDeleteCategories, true);
    GridUser user;
    user.then(clickRow(L"    to delete"), ObjectStylesDlg::kDelete)
        .answerBox(IDYES)
        .then(
            [](ADialog& d) {
              ASSERT_TRUE(typeInto(gridOf(d), rowOf(gridOf(d), AString(L"Doors")), 1, L"12"));
            },
            ObjectStylesDlg::kNewSubcategory)
        .then([](ADialog& d) { ControlDriver::type(d, NewSubcategoryDlg::kName, AString(L"new")); },
              IDOK)
        .then(clickRow(L"My Category"), ObjectStylesDlg::kDelete)
        .answerBox(IDYES)
        .press(IDCANCEL);
    give(user, kObjectStyles);
    EXPECT_EQ(user.remaining(), 0);
    // The question depends on the row: 10232 is asked for the subcategory and 10231 for the
    // category. One question covers the category and its children.
    EXPECT_EQ(user.boxes(), (std::vector<unsigned>{10232, 10231}));
  }
  EXPECT_EQ(state(), before);
  EXPECT_EQ(undoCount(), undoBefore);

  // No keeps the row; a subcategory added and deleted again leaves nothing; a deleted
  // user category takes its subcategories with it (each removed once).
  DebugModeTable::ScopedMode mode(ObjectStylesDlg::kDebugDeleteCategories, true);
  // Four deletions are tried: one is answered with No, one removes an existing subcategory, one
  // removes a row that was added in the same session and never had an id, and one removes a
  // category with its two children. Only the second and the last may change the document.
  GridUser user;
  user.then(clickRow(L"    to keep"), ObjectStylesDlg::kDelete)
      .answerBox(IDNO)
      .then(clickRow(L"    to delete"), ObjectStylesDlg::kDelete)
      .answerBox(IDYES)
      .then(clickRow(L"Doors"), ObjectStylesDlg::kNewSubcategory)
      .then(
          [](ADialog& d) {
            ControlDriver::type(d, NewSubcategoryDlg::kName, AString(L"short-lived"));
          },
          IDOK)
      .then(clickRow(L"    short-lived"), ObjectStylesDlg::kDelete)
      .answerBox(IDYES)
      .then(clickRow(L"My Category"), ObjectStylesDlg::kDelete)
      .answerBox(IDYES)
      .then(
          [](ADialog& d) {
            EXPECT_EQ(rowOf(gridOf(d), AString(L"    child")), -1)
                << "the category's rows go with it";
          },
          IDOK);
  ScopedThrowingCrashHandler crashes;
  give(user, kObjectStyles);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_FALSE(table().getCategory(gone));
  EXPECT_TRUE(table().getCategory(kept));
  // Looked up as elements and not through the category table, which shows that the deleted ids
  // lead to nothing in the document at all.
  for (ElementId id : {category, child, grandchild})
    EXPECT_FALSE(m_doc->getElement(id)) << id.asInt();
  EXPECT_FALSE(const_cast<CategoryTableInterface&>(table())
                   .findSubcategoryByName(ElementId(kDoors), AString(L"short-lived"))
                   .isValid());
  // Deleting a subcategory, a category and its two children makes one step, so one undo has to
  // restore all four with their ids, names and styles.
  EXPECT_EQ(undoCount(), undoBefore + 1);
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(state(), before);
}

TEST_F(ObjectStyles, ASubcategoryOfATakenNameGoesBeforeItAndIsAddedAsWell) {
  // The new name differs from this one only in case. The grid treats the two as equal when it
  // sorts and warns, so the pair tests where an equal name is inserted.
  const ElementId first = addSubcategory(kWalls, L"Twin");
  ScopedWarnCapture warnings;
  GridUser user;
  user.then(clickRow(L"    Twin"), ObjectStylesDlg::kNewSubcategory)
      .then([](ADialog& d) { ControlDriver::type(d, NewSubcategoryDlg::kName, AString(L"twin")); },
            IDOK)
      .then(
          [&](ADialog& d) {
            ObjectStylesGrid& grid = gridOf(d);
            const int added = rowOf(grid, AString(L"    twin"));
            // The two rows can be told apart because rowOf() compares with case. The added row
            // stands directly before the existing one and has no id until OK.
            EXPECT_EQ(rowOf(grid, AString(L"    Twin")), added + 1);
            ElementId id;
            grid.readRow(added, &id, nullptr, nullptr, nullptr);
            EXPECT_FALSE(id.isValid());
          },
          IDOK);
  give(user, kObjectStyles);
  bool warned = false;
  for (const std::string& r : warnings.reports())
    warned |= r.find("Duplicate name") != std::string::npos;
  EXPECT_TRUE(warned);
  Arr<ElementId> subs;
  table().getSubcategoryIds(ElementId(kWalls), true, &subs);
  int twins = 0;
  // Adds 1 for each name equal to "twin" without regard to case, so both spellings are counted and
  // 2 is expected.
  for (ElementId id : subs)
    twins += table().getCategory(id)->getName().compareNoCase(AString(L"twin")) == 0;
  EXPECT_EQ(twins, 2);
  EXPECT_EQ(table().getCategory(first)->getName(), AString(L"Twin"));
}

TEST_F(ObjectStyles, ARenamedSubcategoryMovesToItsPlaceKeepingIdAndStyle) {
  // The name sorts first under Walls and is changed to one that sorts last, so the row must move
  // past all the others. Pen 6 and the solid line make it visible if the style did not move with
  // it.
  const ElementId id =
      addSubcategory(kWalls, L"Aaa", GStyle(6, ColorId(), LineStyleId(-10), MaterialId()));
  AString offered;
  GridUser user;
  user.then(clickRow(L"    Aaa"), ObjectStylesDlg::kRename)
      .then(
          [&](ADialog& d) {
            offered = d.getControlText(RenameDlg::kNewName);
            ControlDriver::type(d, RenameDlg::kNewName, AString(L"Zzz"));
          },
          IDOK)
      .then(
          [](ADialog& d) {
            ObjectStylesGrid& grid = gridOf(d);
            expectSorted(grid);
            const int walls = rowOf(grid, AString(L"Walls"));
            // Steps down from Walls while the next row is still a subcategory and so ends on the
            // last one. The loop tests the row count first, so it does not ask about a row past
            // the end.
            int last = walls;
            while (last < grid.getRowCount() && grid.isSubcategoryRow(last + 1)) ++last;
            EXPECT_EQ(grid.getCellString(last, 0), AString(L"    Zzz"));
            EXPECT_EQ(grid.getCellString(last, LineStyleCol), AString(L"Solid"));
          },
          IDOK);
  give(user, kObjectStyles);
  EXPECT_EQ(offered, AString(L"Aaa"));
  // Looked up by the id from before the renaming. Deleting the old subcategory and adding a new
  // one would fail here, even if the grid looked the same.
  EXPECT_EQ(table().getCategory(id)->getName(), AString(L"Zzz"));
  EXPECT_EQ(*table().getGStyle(id), GStyle(6, ColorId(), LineStyleId(-10), MaterialId()));
}

TEST_F(ObjectStyles, JournalNamesFindTheirRowsAgain) {
  look(kObjectStyles, [&](ADialog& d) {
    ObjectStylesGrid& grid = gridOf(d);
    struct Case {
      const wchar_t* descriptor;
      int row; // -1: refused
    };
    const int doors = rowOf(grid, AString(L"Doors"));
    // The search starts at the Doors row, so that a subcategory of the same name under an earlier
    // category is not taken.
    const int panelCut = rowOf(grid, AString(L"    Panel Cut"), 0, doors);
    // A subcategory is found only under its own category, so Panel Cut under Walls is refused. Row
    // names match without regard to case, as "doors" shows. "HeaderRow" stands for row 0 and
    // "DisabledLastRow" for the row just past the last one.
    const Case cases[] = {
        {L"HeaderRow", 0},
        {L"DisabledLastRow", grid.getRowCount() + 1},
        {L"Doors", doors},
        {L"doors", doors},
        {L"Doors -> Panel Cut", panelCut},
        {L"Walls -> Panel Cut", -1},
        {L"Doors -> No Such", -1},
        {L"No Such", -1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(AString(c.descriptor).astr());
      // Starts at a value that no case expects, so a call that reports success without setting the
      // row is noticed.
      int row = -7;
      EXPECT_EQ(grid.descriptorToRow(AString(c.descriptor), &row), c.row >= 0);
      if (c.row >= 0) {
        EXPECT_EQ(row, c.row);
      }
    }
    // Here the way is from row to text and back. The two special rows are included because clicks
    // on them also need a name in the journal.
    for (int row : {0, doors, panelCut, grid.getRowCount() + 1}) {
      AString text;
      ASSERT_TRUE(grid.rowToDescriptor(row, &text));
      int back = -1;
      ASSERT_TRUE(grid.descriptorToRow(text, &back)) << text.astr();
      EXPECT_EQ(back, row) << text.astr();
    }
    // These names are not the headers on the screen: the column headed "Line Weight" is "Pen
    // Number" here, and "Render Style" is "Material". Replacing them with the captions would break
    // the lookup of recorded names.
    const std::vector<std::wstring> descriptors = {L"Category", L"Pen Number", L"Pen Color",
                                                   L"Line Style", L"Material"};
    for (int col = 0; col < 5; ++col) {
      AString text;
      ASSERT_TRUE(grid.colToDescriptor(col, &text));
      EXPECT_EQ(text.wstr(), descriptors[size_t(col)]);
      int back = -1;
      ASSERT_TRUE(grid.descriptorToCol(text, &back));
      EXPECT_EQ(back, col);
    }
    // Unlike row names, column names must match in case.
    int col = -1;
    EXPECT_FALSE(grid.descriptorToCol(AString(L"pen number"), &col)) << "compared with case";
    AString text;
    EXPECT_FALSE(grid.colToDescriptor(5, &text));
  });
  // Without the render style column its name finds nothing.
  look(kLineStyles, [&](ADialog& d) {
    int col = -1;
    EXPECT_FALSE(gridOf(d).descriptorToCol(AString(L"Material"), &col));
  });
}

TEST_F(ObjectStyles, ColumnWidthsAreRememberedForEachCountOfColumns) {
  // Each look ends with Cancel, so the widths are kept although the dialog's edits are dropped.
  // The third opening must show 77 and not the 55 set in between, since Object Styles has four
  // columns and Line Styles three, and each count has its own widths.
  look(kObjectStyles, [](ADialog& d) { ASSERT_TRUE(GridDriver(gridOf(d)).dragColumn(1, 77)); });
  look(kLineStyles, [](ADialog& d) { ASSERT_TRUE(GridDriver(gridOf(d)).dragColumn(1, 55)); });
  look(kObjectStyles, [](ADialog& d) { EXPECT_EQ(gridOf(d).GetColWidth(1), 77); });
  look(kLineStyles, [](ADialog& d) { EXPECT_EQ(gridOf(d).GetColWidth(1), 55); });
}

// Follows the index from a category to its style element through one addition and one deletion,
// each in its own transaction so that they can be undone one at a time.
TEST(CategoryStyleIndex, FindsEachCategorysStyleThroughAdditionsDeletionsAndUndo) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  const CategoryTableInterface& table = *doc->getStyleSettings().getCategoryTable();
  // The tracking object is fetched again at every use and no pointer to it is kept across
  // transactions, undo or redo.
  auto tracking = [&] { return getAppInfoAs<CategoryTracking>(doc, AIT_CategoryTracking); };
  EXPECT_TRUE(tracking()->getStyleId(ElementId(kWalls)).isValid());
  // An id that belongs to no category gives an invalid style id, the same answer expected below
  // for a deleted category.
  EXPECT_FALSE(tracking()->getStyleId(ElementId(-1999999)).isValid());
  doc->beginUndoTransaction(33041, ElementId(), false);
  const ElementId added = doc->getStyleSettingsForWrite()->getCategoryTableForWrite()->addCategory(
      Owner<Category>(new Category(ElementId(), AString(L"Mine"), CT_Model, 0)),
      Owner<GStyle>(new GStyle(4, ColorId(), LineStyleId(), MaterialId())), ElementId());
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  ASSERT_TRUE(table.getGStyle(added));
  EXPECT_EQ(table.getGStyle(added)->getPenNumber(), 4);
  // Remembered so that undo and redo can be held to the same style element, not just to one with
  // equal values.
  const ElementId style = tracking()->getStyleId(added);
  doc->beginUndoTransaction(33041, ElementId(), false);
  table.removeCategory(added);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  EXPECT_FALSE(tracking()->getStyleId(added).isValid());
  // The first undo takes back the deletion and the entry returns. The second takes back the
  // addition and it goes again. The redo then brings back the addition alone, so the category ends
  // up present with pen 4.
  doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(tracking()->getStyleId(added), style);
  doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_FALSE(tracking()->getStyleId(added).isValid());
  doc->getUndoMgrForWrite()->redoTransactionsDriver(1);
  EXPECT_EQ(tracking()->getStyleId(added), style);
  EXPECT_EQ(table.getGStyle(added)->getPenNumber(), 4);
}

} // namespace
