// The named-list editor driven as a user would, over a small table of its own: sorting,
// the disabled last row, New, Edit, Delete and Rename with their enabling and name checks,
// Cancel and OK, and entries whose names differ only in case.

#include "grid/ColGrid.h"
#include "dialogs/NamingDialogs.h"
#include "dialogs/SmallDialogs.h"
#include "grid/GridDialogKit.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The defaulted == compares name and value exactly, case included, so comparing two Tables also
// checks the order of their entries.
struct Entry {
  std::wstring name, value;
  friend bool operator==(const Entry&, const Entry&) = default;
};
using Table = std::vector<Entry>;

// An entry's editor is the one-line text dialog: "value", or "name=value" to rename too.
class TableRow : public ColGridRow {
public:
  // The row works on its own copy of the entry. Editing or renaming it leaves the table alone
  // until applyToDocument() writes the copy back.
  TableRow(Table* table, Entry entry) : m_table(table), m_entry(std::move(entry)) {}
  // The result is a reference into m_name, which is rebuilt from the entry on each call, so a
  // reference kept from an earlier call shows the current name after the next one.
  const AString& getName() const override {
    m_name = AString(m_entry.name);
    return m_name;
  }
  void setName(const AString& name) override { m_entry.name = name.wstr(); }
  void fillValueStyle(ADocument*, GridStyle& style) override {
    style.setValue(AString(m_entry.value)).setReadOnly(true);
  }
  // Returns false on a cancelled editor and leaves the entry as it was. A new name is taken over
  // without comparing it with other rows, so the refusal of a name in use has to come from the
  // caller, after this returns true.
  bool edit(ADocument*) override {
    EditTextDlg editor(nullptr);
    editor.m_text = AString(m_entry.value);
    if (editor.doModal() != IDOK) return false;
    const std::wstring text = editor.m_text.wstr();
    // Splits at the first '=': "zeta=9" gives eq = 4, the name "zeta" and the value "9". A further
    // '=' would stay in the value.
    const size_t eq = text.find(L'=');
    if (eq == std::wstring::npos) {
      m_entry.value = text;
    } else {
      m_entry.name = text.substr(0, eq);
      m_entry.value = text.substr(eq + 1);
    }
    return true;
  }
  // Only appends, so clearTable() has to run before the rows are applied, or the old entries would
  // stay in front. The order of these calls becomes the order of the table.
  void applyToDocument(ADocument*) override { m_table->push_back(m_entry); }
  // The name "fixed" marks an entry that may be neither deleted nor edited. There is no separate
  // answer for renaming, yet the tests expect Rename to be disabled for it too.
  bool canDelete() const override { return m_entry.name != L"fixed"; }
  bool canEdit() const override { return m_entry.name != L"fixed"; }
  // The copy gets its own entry but shares the table pointer, so edits to either row do not show
  // in the other. The name cache is left out because getName() rebuilds it.
  ColGridRow* clone() const override { return new TableRow(m_table, m_entry); }

private:
  Table* m_table;
  Entry m_entry;
  mutable AString m_name;
};

class TableIterator : public ColGridRowIterator {
public:
  TableIterator(Table* table) : m_table(table) {}
  bool atEnd() const override { return m_index >= m_table->size(); }
  void next() override { ++m_index; }
  // Needs atEnd() to be false, since the index is used unchecked. Each call allocates a new row
  // holding a copy of the entry, so clearing the table later does not affect rows already handed
  // out.
  ColGridRow* current() const override { return new TableRow(m_table, (*m_table)[m_index]); }

private:
  Table* m_table;
  size_t m_index = 0;
};

class TableSource : public ColGridSource {
public:
  TableSource(ADocument* doc, Table* table) : ColGridSource(doc), m_table(table) {}
  void createRowIterator(ColGridRowIterator** it) override { *it = new TableIterator(m_table); }
  // Counts the calls, so that a test can check that initializing a grid registers its controls
  // exactly once.
  void registerCellControls(ColGrid&) override { ++m_registered; }
  double getRowHeightFactor() override { return m_factor; }
  void clearTable() override { m_table->clear(); }
  // Asks for a name through a dialog of its own, which takes the next step of the scripted user.
  // Null means cancelled. The row is not put into the table here, and its name is not compared
  // with those in use.
  ColGridRow* createNewRow() override {
    NameDialog name(nullptr);
    if (name.doModal() != IDOK) return nullptr;
    return new TableRow(m_table, {name.m_name.wstr(), L"new"});
  }
  bool showRenameButton() override { return true; }
  int getLabelId() override { return 10219; }
  int getCaptionId() override { return 10239; }
  int getHelpId() override { return 0; }

  Table* m_table;
  int m_registered = 0;
  // Can be changed by a test, to see how the grid treats a factor that is not positive.
  double m_factor = 1.5;
};

class NamedListEditor : public testing::Test {
protected:
  NamedListEditor() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  // The answer source has to be installed before doModal(), because the dialog and the ones it
  // opens get their answers from it. The source is declared before the dialog that points to it,
  // so it is destroyed after it.
  int run(GridUser& user) {
    ScopedAnswerSource installed(&user);
    TableSource source(m_doc, &m_table);
    ColGridDlg dialog(&source, nullptr);
    return dialog.doModal();
  }
  // The cast to a reference throws std::bad_cast when a step meets another dialog than the editor,
  // so a script that is out of step does not pass unnoticed.
  static ColGrid& gridOf(ADialog& d) { return dynamic_cast<ColGridDlg&>(d).grid(); }
  // Row 0 is the header, so entries start at row 1. getRowCount() leaves out the disabled last
  // row, which therefore never appears among the names.
  static std::vector<std::wstring> names(ColGrid& grid) {
    std::vector<std::wstring> out;
    for (int r = 1; r <= grid.getRowCount(); ++r) out.push_back(grid.getCellString(r, 1).wstr());
    return out;
  }
  // Returns 0 when no cell is active, which cannot be mistaken for an entry because entries start
  // at row 1.
  static int active(ColGrid& grid) {
    int row = 0;
    return grid.getActiveCell(&row, nullptr) ? row : 0;
  }
  /// Types into the one-line editor and confirms.
  static GridUser::Action typeText(const wchar_t* text) {
    // The action runs later than this call and keeps only the pointer, so the text must live until
    // then, as a string literal does.
    return [text](ADialog& d) { d.setControlText(EditTextDlg::kText, AString(text)); };
  }
  static GridUser::Action typeName(const wchar_t* text) {
    return [text](ADialog& d) { d.setControlText(NameDialog::kName, AString(text)); };
  }
  static GridUser::Action typeNewName(const wchar_t* text) {
    return [text](ADialog& d) { d.setControlText(RenameDlg::kNewName, AString(text)); };
  }
  static GridUser::Action clickRow(int row) {
    return [row](ADialog& d) { GridDriver(gridOf(d)).click(static_cast<unsigned long>(row), 1); };
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  Table m_table;
};

TEST_F(NamedListEditor, ShowsEntriesSortedWithoutCaseAndTheDisabledLastRow) {
  // The order tells the two ways of sorting apart: by character code "Beta" would come first ('B'
  // is 66, 'a' is 97), without case it goes between "alpha" and "gamma".
  m_table = {{L"alpha", L"1"}, {L"gamma", L"3"}, {L"Beta", L"2"}};
  std::vector<std::wstring> shown, values;
  int current = 0;
  bool lastRowDisabled = false;
  AString caption, label, nameDesc, valueDesc;
  int col = 0;
  bool rowByName = false;
  GridUser user;
  user.then(
      [&](ADialog& d) {
        ColGrid& grid = gridOf(d);
        shown = names(grid);
        for (int r = 1; r <= grid.getRowCount(); ++r)
          values.push_back(grid.getCellString(r, 2).wstr());
        current = active(grid);
        // The disabled row follows the last counted one: with three entries it is row 4.
        lastRowDisabled =
            grid.hasDisabledLastRow() && !grid.isCellEnabled(grid.getRowCount() + 1, 1);
        caption = d.GetWindowText();
        label = d.getControlText(ColGridDlg::kLabel);
        grid.colToDescriptor(1, &nameDesc);
        grid.colToDescriptor(2, &valueDesc);
        // Column names are matched with case, so "valuecol" finds nothing. col is compared before
        // the second lookup, which is handed the same variable.
        rowByName = grid.descriptorToCol(AString(L"ValueCol"), &col) && col == 2 &&
                    !grid.descriptorToCol(AString(L"valuecol"), &col) &&
                    grid.getJournalDescriptorColumn() == 1;
      },
      IDCANCEL);
  EXPECT_EQ(run(user), IDCANCEL);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"alpha", L"Beta", L"gamma"}));
  EXPECT_EQ(values, (std::vector<std::wstring>{L"1", L"2", L"3"}));
  EXPECT_EQ(current, 1);
  EXPECT_TRUE(lastRowDisabled);
  EXPECT_EQ(caption, AString::loadString(10239));
  EXPECT_EQ(label, AString::loadString(10219));
  EXPECT_EQ(nameDesc, AString(L"NameCol"));
  EXPECT_EQ(valueDesc, AString(L"ValueCol"));
  EXPECT_TRUE(rowByName);
}

TEST_F(NamedListEditor, AnEmptyTableOffersOnlyNew) {
  GridUser user;
  // Both start at -1, so the zeros expected below also prove that the step ran.
  int current = -1, rows = -1;
  user.then(
      [&](ADialog& d) {
        current = active(gridOf(d));
        rows = gridOf(d).getRowCount();
      },
      ColGridDlg::kDelete);
  EXPECT_EQ(run(user), IDCANCEL) << "Delete is not offered";
  EXPECT_EQ(current, 0);
  EXPECT_EQ(rows, 0);
  ASSERT_FALSE(user.questions().empty());
  const DialogQuestion& q = user.questions()[0];
  EXPECT_TRUE(q.offers(ColGridDlg::kNew));
  for (int id : {ColGridDlg::kDelete, ColGridDlg::kEdit, ColGridDlg::kRename, ColGridDlg::kImport,
                 ColGridDlg::kExport})
    EXPECT_FALSE(q.offers(id)) << id;
}

TEST_F(NamedListEditor, DeleteAsksAndTheNewLastRowBecomesActive) {
  m_table = {{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}};
  std::vector<std::wstring> afterNo, afterYes;
  int activeAfterYes = 0;
  GridUser user;
  // Row 3 is still active after the No, so the second Delete needs no click. After the Yes the
  // table has no row 3, and row 2 takes over as the active one.
  user.then(clickRow(3), ColGridDlg::kDelete)
      .answerBox(IDNO)
      .then([&](ADialog& d) { afterNo = names(gridOf(d)); }, ColGridDlg::kDelete)
      .answerBox(IDYES)
      .then(
          [&](ADialog& d) {
            afterYes = names(gridOf(d));
            activeAfterYes = active(gridOf(d));
          },
          IDOK);
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(user.boxes(), (std::vector<unsigned>{10229u, 10229u}));
  // Question 0 is the editor itself, so question 1 is the first confirmation box.
  EXPECT_EQ(user.questions()[1].text, AString(L"Delete c?"));
  EXPECT_EQ(afterNo, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(afterYes, (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(activeAfterYes, 2);
  EXPECT_EQ(m_table, (Table{{L"a", L"1"}, {L"b", L"2"}}));
}

TEST_F(NamedListEditor, RenameMovesTheRowAndRefusesANameInUseInAnyCase) {
  m_table = {{L"alpha", L"1"}, {L"beta", L"2"}, {L"gamma", L"3"}};
  std::vector<std::wstring> after;
  AString oldShown;
  GridUser user;
  // "ALPHA" clashes with "alpha" although the case differs. The Rename dialog then opens again,
  // and the next step answers it. "aardvark" sorts first, so the row moves from 3 to 1 and takes
  // its value "3" along.
  user.then(clickRow(3), ColGridDlg::kRename)
      .then(
          [&](ADialog& d) {
            oldShown = d.getControlText(RenameDlg::kOldName);
            d.setControlText(RenameDlg::kNewName, AString(L"ALPHA"));
          },
          IDOK)
      .answerBox(IDOK) // "The name ALPHA is already in use."
      .then(typeNewName(L"aardvark"), IDOK)
      .then([&](ADialog& d) { after = names(gridOf(d)); }, IDOK);
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(oldShown, AString(L"gamma"));
  EXPECT_EQ(user.boxes(), std::vector<unsigned>{10010u});
  EXPECT_EQ(after, (std::vector<std::wstring>{L"aardvark", L"alpha", L"beta"}));
  EXPECT_EQ(m_table, (Table{{L"aardvark", L"3"}, {L"alpha", L"1"}, {L"beta", L"2"}}));
}

TEST_F(NamedListEditor, RenameWithOnlyBlanksKeepsOkDisabled) {
  m_table = {{L"alpha", L"1"}};
  GridUser user;
  // An OK that is disabled cannot be pressed, so the dialog ends as cancelled and the entry keeps
  // its name.
  user.press(ColGridDlg::kRename).then(typeNewName(L"   "), IDOK);
  user.press(IDCANCEL); // the Rename dialog was cancelled: the editor asks again
  user.press(IDCANCEL);
  run(user);
  EXPECT_EQ(m_table, (Table{{L"alpha", L"1"}}));
}

TEST_F(NamedListEditor, EditRunsTheEntrysEditorAndChecksARenamedName) {
  m_table = {{L"alpha", L"1"}, {L"beta", L"2"}};
  GridUser user;
  user.then(clickRow(2), ColGridDlg::kEdit)
      .press(IDCANCEL) // the editor cancelled: nothing changes
      .press(ColGridDlg::kEdit)
      .then(typeText(L"Alpha=9"), IDOK) // a name in use: refused, the editor again
      .answerBox(IDOK)
      .then(typeText(L"zeta=9"), IDOK)
      .press(IDOK);
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(user.boxes(), std::vector<unsigned>{10010u});
  EXPECT_EQ(m_table, (Table{{L"alpha", L"1"}, {L"zeta", L"9"}}));
}

TEST_F(NamedListEditor, CancelAfterNewDeleteAndEditLeavesTheTable) {
  m_table = {{L"alpha", L"1"}, {L"beta", L"2"}};
  // The changes happen in the editor's rows only. Checking the names during the dialog shows that
  // New and Delete did take effect there; without that, an unchanged table would prove nothing.
  const Table before = m_table;
  std::vector<std::wstring> during;
  GridUser user;
  user.press(ColGridDlg::kNew)
      .then(typeName(L"Beta"), IDOK) // a name in use: told, and the editor opens again
      .answerBox(IDOK)
      .press(IDCANCEL) // cancelled there: nothing is added
      .press(ColGridDlg::kNew)
      .then(typeName(L"delta"), IDOK)
      .then(clickRow(1), ColGridDlg::kDelete)
      .answerBox(IDYES)
      .press(ColGridDlg::kEdit)
      .then(typeText(L"7"), IDOK)
      .then([&](ADialog& d) { during = names(gridOf(d)); }, IDCANCEL);
  EXPECT_EQ(run(user), IDCANCEL);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(during, (std::vector<std::wstring>{L"beta", L"delta"}));
  EXPECT_EQ(m_table, before);
}

TEST_F(NamedListEditor, EntriesDifferingOnlyInCaseAllSurviveOk) {
  // The check for names in use applies to New, Edit and Rename, not to entries the table already
  // holds. "Dash" and "dash" are equal without case, and both must come back in the order they
  // had.
  m_table = {{L"Dash", L"1"}, {L"dash", L"2"}, {L"Dot", L"3"}};
  GridUser user;
  user.press(IDOK);
  EXPECT_EQ(run(user), IDOK);
  EXPECT_EQ(m_table, (Table{{L"Dash", L"1"}, {L"dash", L"2"}, {L"Dot", L"3"}}));
}

TEST_F(NamedListEditor, EntriesThatMayNotBeChangedDisableEditDeleteAndRename) {
  // "fixed" sorts before "free", so it is in row 1, the row that is active when the editor opens,
  // and the first question reflects its permissions.
  m_table = {{L"fixed", L"1"}, {L"free", L"2"}};
  GridUser user;
  user.press(IDCANCEL);
  run(user);
  const DialogQuestion& q = user.questions()[0];
  for (int id : {ColGridDlg::kDelete, ColGridDlg::kEdit, ColGridDlg::kRename})
    EXPECT_FALSE(q.offers(id)) << id;
}

TEST(NamedListGrid, DoubleClickEditsAndARowHeightFactorMustBePositive) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  Table table = {{L"a", L"1"}};
  TableSource source(shell.getADocument(), &table);
  ColGrid grid(&source);
  // The grid is used without its dialog here, so the test itself has to initialize it before
  // filling it.
  grid.Initialize();
  EXPECT_EQ(source.m_registered, 1);
  grid.fill();
  GridUser user;
  user.then([](ADialog& d) { d.setControlText(EditTextDlg::kText, AString(L"5")); }, IDOK);
  {
    // Double-clicking opens the entry's editor at once, so the answers must be installed around
    // the click.
    ScopedAnswerSource installed(&user);
    GridDriver(grid).doubleClick(1, 2);
  }
  EXPECT_EQ(grid.getCellString(1, 2), AString(L"5"));
  source.m_factor = 0;
  // Turns the crash report for the factor of 0 into an exception that the test can expect.
  ScopedThrowingCrashHandler throwing;
  EXPECT_THROW(grid.setRowHeight(), DbgCrashException);
}

} // namespace
