// The element property grid: the common parameters of two kinds of element and their
// common values, typing checked by the parameter, rows disabled by a value, button actions
// in their own transaction, and writing back only what the user changed, with the name
// rules' messages.

#include "grid/ElemGrid.h"
#include "frame/AnswerSource.h"
#include "grid-kit/GridDriver.h"
#include "grid/GridControls.h"
#include "grid/ParamDefRef.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/TestElements.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr ElementId kMark(-1001203), kWidth(-1010301), kHeight(-1010300), kName(-1005112);
// Two definitions of the tests' own: a count whose value 1 makes the mark meaningless,
// and a button.
constexpr ElementId kMode(-1999101), kStretch(-1999102), kDepth(-1999103);
constexpr int kTransaction = 33041;

class ModeDef : public ParamDefInt {
public:
  ModeDef() : ParamDefInt(kMode, L"Mode", 0, 5) {}
  void getDisabledParamIds(const void* value, Arr<ElementId>* ids) const override {
    if (*static_cast<const int*>(value) == 1) ids->append(kMark);
  }
  void getAllDisabledParamIds(Arr<ElementId>* ids) const override { ids->append(kMark); }
};

class StretchDef : public ParamDefButton {
public:
  StretchDef() : ParamDefButton(kStretch, L"Stretch") {}
  bool onClickedButton(ADocument* doc, Arr<ElementId>& elements) const override {
    ++s_presses;
    if (!s_changes) return false;
    for (ElementId id : elements)
      static_cast<TestElem*>(doc->getElement(id))->setParamDouble(kWidth, 9.0);
    return true;
  }
  static inline int s_presses = 0;
  static inline bool s_changes = false;
};

const bool definitionsAdded = [] {
  getMasterParamTable()->addParam(new ModeDef);
  getMasterParamTable()->addParam(new StretchDef);
  getMasterParamTable()->addParam(new ParamDefDouble(kDepth, L"Depth"));
  return true;
}();

/// What both kinds share: the panels' category (whose parameters hold mark, width and
/// height), and a mode and a name kept by the element itself.
class GridKind : public TestElem {
public:
  GridKind() = default;
  explicit GridKind(const ControlledDocAccess& a) : TestElem(a) {
    m_categoryId = ElementId(-2000170);
  }
  Err getParamInt(ElementId id, int* value) override {
    if (id != kMode) return TestElem::getParamInt(id, value);
    *value = m_mode;
    return ErrSuccess;
  }
  Err setParamInt(ElementId id, int value) override {
    if (id != kMode) return TestElem::setParamInt(id, value);
    m_mode = value;
    return ErrSuccess;
  }
  Err getParamDouble(ElementId id, double* value) override {
    if (id != kDepth) return TestElem::getParamDouble(id, value);
    *value = m_depth;
    return ErrSuccess;
  }
  Err setParamDouble(ElementId id, double value) override {
    if (id != kDepth) return TestElem::setParamDouble(id, value);
    m_depth = value;
    return ErrSuccess;
  }
  Err getParamAString(ElementId id, AString* value) override {
    if (id != kName) return TestElem::getParamAString(id, value);
    *value = m_name;
    return ErrSuccess;
  }
  Err setParamAString(ElementId id, const AString& value) override {
    if (id != kName) return TestElem::setParamAString(id, value);
    m_name = value;
    return ErrSuccess;
  }
  int m_mode = 0;
  double m_depth = 0.5;
  AString m_name;
};

/// A panel lists mark, width, height, name, mode, the button and depth; a door lists height,
/// name, mode, mark and depth, and refuses a name already taken.
class GridPanel : public GridKind {
  DECLARE_SERIAL(GridPanel)
public:
  GridPanel() = default;
  explicit GridPanel(const ControlledDocAccess& a) : GridKind(a) {}
  Err listParams(Arr<ElementId>* ids) override {
    for (ElementId id : {kMark, kWidth, kHeight, kName, kMode, kStretch, kDepth}) ids->append(id);
    return ErrSuccess;
  }
};
IMPLEMENT_SERIAL(GridPanel, TestElem)
ADDTable GridPanel::describe() { return ADDTable(1); }

class GridDoor : public GridKind {
  DECLARE_SERIAL(GridDoor)
public:
  GridDoor() = default;
  explicit GridDoor(const ControlledDocAccess& a) : GridKind(a) {}
  Err listParams(Arr<ElementId>* ids) override {
    for (ElementId id : {kHeight, kName, kMode, kMark, kDepth}) ids->append(id);
    return ErrSuccess;
  }
  Err setParamAString(ElementId id, const AString& value) override {
    if (id == kName && value == AString(L"Taken")) return ErrNameInUse;
    if (id == kName && value.isEmpty()) return ErrEmptyName;
    return GridKind::setParamAString(id, value);
  }
};
IMPLEMENT_SERIAL(GridDoor, TestElem)
ADDTable GridDoor::describe() { return ADDTable(1); }

class Fixture : public ::testing::Test {
protected:
  Fixture() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
    m_panel = add(new GridPanel(ControlledDocAccess(m_doc)), L"P1", 1.0, 2.5);
    m_door = add(new GridDoor(ControlledDocAccess(m_doc)), L"D1", 0.9, 2.5);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
    m_grid = std::make_unique<ElemGrid>(m_doc);
    m_grid->SetGridRect(300, 400);
    m_grid->Initialize();
  }
  ElementId add(TestElem* e, const wchar_t* mark, double width, double height) {
    m_doc->addElement(e);
    e->setParamAString(kMark, mark);
    e->setParamDouble(kWidth, width);
    e->setParamDouble(kHeight, height);
    e->setParamAString(kName, mark);
    e->setParamInt(kMode, 0);
    return e->id();
  }
  GridKind* elem(ElementId id) { return static_cast<GridKind*>(m_doc->getElement(id)); }
  double value(ElementId id, ElementId param) {
    double v = 0;
    elem(id)->getParamDouble(param, &v);
    return v;
  }
  AString text(ElementId id, ElementId param) {
    AString v;
    elem(id)->getParamAString(param, &v);
    return v;
  }
  int rowOf(const wchar_t* caption) {
    int row = 0;
    return m_grid->descriptorToRow(AString(caption), &row) ? row : -1;
  }
  /// Types into a value cell and confirms it.
  bool edit(const wchar_t* caption, const wchar_t* typed) {
    GridDriver user(*m_grid);
    return user.click(static_cast<unsigned long>(rowOf(caption)), 2) && user.type(typed) &&
           user.enter();
  }
  /// Writes the grid back in a transaction, ended or aborted as the result says.
  Err save(const Arr<ElementId>& elements) {
    m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
    Err err = saveGridToElemArr(m_grid.get(), elements);
    m_doc->endOrAbortUndoTransaction(err == ErrSuccess ? EoaType::kEnd : EoaType::kAbort,
                                     kTransaction);
    return err;
  }
  Arr<ElementId> both() const { return Arr<ElementId>(std::vector<ElementId>{m_panel, m_door}); }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  ElementId m_panel, m_door;
  std::unique_ptr<ElemGrid> m_grid;
};

TEST_F(Fixture, OneElementListsItsParametersAndTwoKindsOnlyTheCommonOnes) {
  loadGridFromElem(m_grid.get(), m_panel);
  EXPECT_EQ(m_grid->getRowCount(), 7);
  EXPECT_TRUE(m_grid->hasDisabledLastRow());
  EXPECT_EQ(m_grid->getCellString(0, 1), AString(L"Parameter"));
  EXPECT_EQ(m_grid->getCellString(0, 2), AString(L"Value"));
  EXPECT_EQ(m_grid->getCellString(1, 2), AString(L"P1"));
  EXPECT_FALSE(m_grid->isCellEnabled(1, 1)) << "names are display-only";
  int row = 0, col = 0;
  ASSERT_TRUE(m_grid->getActiveCell(&row, &col));
  EXPECT_EQ(std::make_pair(row, col), std::make_pair(1, 2));
  EXPECT_FALSE(m_grid->getModified());

  // Two kinds: the parameters both list, in the order of the last; the height agrees, the
  // mark does not; a width a last bit apart would not either (the door has none listed).
  loadGridFromElemArr(m_grid.get(), both());
  ASSERT_EQ(m_grid->getRowCount(), 5);
  std::vector<AString> captions;
  for (int r = 1; r <= 5; ++r) captions.push_back(m_grid->getCellString(r, 1));
  const ParamTable& master = *getMasterParamTable();
  EXPECT_EQ(captions, (std::vector<AString>{
                          master.findParamDef(kHeight, nullptr)->getCaption(),
                          master.findParamDef(kName, nullptr)->getCaption(), AString(L"Mode"),
                          master.findParamDef(kMark, nullptr)->getCaption(), AString(L"Depth")}));
  bool has = false;
  AString shown;
  EXPECT_NE(m_grid->getCell(1, 2, &has, &shown), nullptr);
  EXPECT_TRUE(has);
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_EQ(m_grid->getCell(4, 2, &has, &shown), nullptr);
  EXPECT_FALSE(has) << "the marks differ";
}

TEST_F(Fixture, DoublesALastBitApartAreNoCommonValue) {
  elem(m_door)->m_depth = std::nextafter(0.5, 1.0);
  loadGridFromElemArr(m_grid.get(), both());
  bool has = true;
  AString shown;
  m_grid->getCell(rowOf(L"Depth"), 2, &has, &shown);
  EXPECT_FALSE(has);
  elem(m_door)->m_depth = 0.5;
  loadGridFromElemArr(m_grid.get(), both());
  m_grid->getCell(rowOf(L"Depth"), 2, &has, &shown);
  EXPECT_TRUE(has);
}

TEST_F(Fixture, OnlyRowsTheUserChangedAreWrittenBack) {
  // A length the display rounds: writing every row back from its text would round it.
  m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
  elem(m_panel)->setParamDouble(kWidth, 1.23456789);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
  elem(m_panel)->m_depth = 0.123456789;
  loadGridFromElem(m_grid.get(), m_panel);
  const AString nameCaption = getMasterParamTable()->findParamDef(kName, nullptr)->getCaption();
  ASSERT_TRUE(edit(L"Mode", L"2"));
  ASSERT_TRUE(edit(nameCaption.c_str(), L"  N7 "));
  EXPECT_TRUE(m_grid->getModified());
  ASSERT_EQ(save(Arr<ElementId>(std::vector<ElementId>{m_panel})), ErrSuccess);
  EXPECT_EQ(value(m_panel, kWidth), 1.23456789) << "an untouched length keeps its exact value";
  EXPECT_EQ(elem(m_panel)->m_depth, 0.123456789) << "an untouched number keeps its exact value";
  EXPECT_EQ(elem(m_panel)->m_mode, 2);
  EXPECT_EQ(elem(m_panel)->m_name, AString(L"N7")) << "written without the blanks at its ends";

  // A value typed where the elements disagreed goes to both.
  elem(m_door)->m_depth = 0.25;
  loadGridFromElemArr(m_grid.get(), both());
  bool has = true;
  AString shown;
  m_grid->getCell(rowOf(L"Depth"), 2, &has, &shown);
  ASSERT_FALSE(has);
  ASSERT_TRUE(edit(L"Depth", L"0.75"));
  ASSERT_EQ(save(both()), ErrSuccess);
  EXPECT_EQ(elem(m_panel)->m_depth, 0.75);
  EXPECT_EQ(elem(m_door)->m_depth, 0.75);
}

TEST_F(Fixture, TypedTextIsCheckedByItsParameter) {
  loadGridFromElem(m_grid.get(), m_panel);
  GridDriver user(*m_grid);
  ASSERT_TRUE(user.click(static_cast<unsigned long>(rowOf(L"Mode")), 2));
  ASSERT_TRUE(user.type(L"many"));
  EXPECT_FALSE(user.enter());
  EXPECT_FALSE(user.warning().isEmpty()) << "the scan's message is shown";
  EXPECT_TRUE(m_grid->IsActiveCurrentCell()) << "the user stays in the cell";
  // The same text again is taken as it is.
  ASSERT_TRUE(user.type(m_grid->getCellString(rowOf(L"Mode"), 2)));
  EXPECT_TRUE(user.enter());
}

TEST_F(Fixture, NameRulesStopTheWritingWithTheirMessage) {
  struct Case {
    const wchar_t* name;
    unsigned message;
    const wchar_t* argument; // in the message's text
  };
  for (const Case& k :
       {Case{L"A:B?", 10911, L": ? "}, Case{L"Taken", 10103, L"already in use.  Please"},
        Case{L"  ", 10849, L"Name is empty"}}) {
    loadGridFromElem(m_grid.get(), m_door);
    // The name row comes before the mark row: nothing after the refused row is written.
    ASSERT_TRUE(edit(L"Mark", L"M9"));
    const AString caption = getMasterParamTable()->findParamDef(kName, nullptr)->getCaption();
    ASSERT_TRUE(edit(caption.c_str(), k.name));
    ScriptedAnswerSource user{IDOK};
    ScopedAnswerSource installed(&user);
    m_doc->beginUndoTransaction(kTransaction, ElementId(), false);
    EXPECT_EQ(saveGridToElem(m_grid.get(), m_door), ErrFailure) << AString(k.name).astr();
    m_doc->endOrAbortUndoTransaction(EoaType::kAbort, kTransaction);
    ASSERT_EQ(user.questions().size(), 1u);
    EXPECT_EQ(user.questions()[0].id, k.message);
    EXPECT_NE(user.questions()[0].text.wstr().find(k.argument), std::wstring::npos)
        << user.questions()[0].text.astr();
    EXPECT_EQ(text(m_door, kMark), AString(L"D1"));
    EXPECT_EQ(text(m_door, kName), AString(L"D1"));
  }
}

TEST_F(Fixture, ValuesDisableRowsAsTheUserTypes) {
  m_grid->setPermDisableParams(Arr<ElementId>(std::vector<ElementId>{kName}));
  loadGridFromElem(m_grid.get(), m_panel);
  m_grid->updateDisable();
  auto rowOfParam = [&](ElementId id) {
    return rowOf(getMasterParamTable()->findParamDef(id, nullptr)->getCaption().c_str());
  };
  const int mark = rowOfParam(kMark);
  EXPECT_FALSE(m_grid->isCellEnabled(rowOfParam(kName), 2)) << "permanently disabled";
  EXPECT_TRUE(m_grid->isCellEnabled(mark, 2));
  GridDriver user(*m_grid);
  ASSERT_TRUE(user.click(static_cast<unsigned long>(rowOf(L"Mode")), 2));
  ASSERT_TRUE(user.type(L"1"));
  EXPECT_FALSE(m_grid->isCellEnabled(mark, 2)) << "as soon as the cell is modified";
  ASSERT_TRUE(user.type(L"3"));
  EXPECT_TRUE(m_grid->isCellEnabled(mark, 2));
  // A text that does not read disables whatever the parameter may disable.
  ASSERT_TRUE(user.type(L"x"));
  EXPECT_FALSE(m_grid->isCellEnabled(mark, 2));
  EXPECT_FALSE(m_grid->isCellEnabled(rowOfParam(kName), 2));
}

TEST_F(Fixture, AButtonActionRunsInItsOwnTransaction) {
  loadGridFromElem(m_grid.get(), m_panel);
  GridDriver user(*m_grid);
  const unsigned long button = static_cast<unsigned long>(rowOf(L"Stretch"));
  const int steps = m_doc->getUndoMgr()->getNumUndoItems();
  StretchDef::s_changes = false;
  const int presses = StretchDef::s_presses;
  ASSERT_TRUE(user.pressButton(button, 2));
  EXPECT_EQ(StretchDef::s_presses, presses + 1);
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), steps)
      << "an action that changes nothing leaves no step";
  EXPECT_TRUE(m_grid->getModified());

  StretchDef::s_changes = true;
  ASSERT_TRUE(user.pressButton(button, 2));
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), steps + 1);
  EXPECT_EQ(value(m_panel, kWidth), 9.0);
}

// --- the cell controls ---

TEST_F(Fixture, EditControlsShowTheParametersDisplayForm) {
  loadGridFromElem(m_grid.get(), m_panel);
  const int widthRow =
      rowOf(getMasterParamTable()->findParamDef(kWidth, nullptr)->getCaption().c_str());
  GridStyle style;
  m_grid->ComposeStyleRowCol(static_cast<unsigned long>(widthRow), 2, style);
  const ControlledDocAccess access(m_doc);
  AString shown = AString(L"1");
  // A number without units is read in the document's units and shown in its display form.
  ASSERT_TRUE(validateControlText(access, shown, L"1500", style));
  EXPECT_NE(shown, AString(L"1500"));
  AString formatted;
  formatControlText(access, formatted, L"1500", style);
  EXPECT_EQ(formatted, shown);
  // An empty text is accepted as it is; one that does not read is refused, and edited as
  // an empty field.
  AString empty;
  EXPECT_TRUE(validateControlText(access, empty, L"anything", style));
  EXPECT_TRUE(empty.isEmpty());
  AString bad = AString(L"x");
  EXPECT_FALSE(validateControlText(access, bad, L"wide", style));
  formatControlText(access, formatted, L"wide", style);
  EXPECT_TRUE(formatted.isEmpty());
  // A style without a parameter reference has no definition, and says so without a warning.
  EXPECT_EQ(getStyleParamDef(GridStyle()), nullptr);
}

TEST_F(Fixture, TheComboListIsAskedAfreshWhenItDropsDown) {
  loadGridFromElem(m_grid.get(), m_panel);
  GridStyle style;
  const unsigned long row = static_cast<unsigned long>(rowOf(L"Mode"));
  // The cell shows an integer with the spin edit, which is no combo; a combo cell of a
  // choice list is checked through a reference of the same kind put on a cell.
  m_grid->ComposeStyleRowCol(row, 2, style);
  EXPECT_EQ(style.getControl(), static_cast<unsigned>(kCtrlSpin));
  GridStyle stale;
  stale.setControl(kCtrlCombo).setChoiceList(AString(L"old"));
  setStyleParamDefRef(
      stale, ParamDefRef(m_doc, kStretch, Arr<ElementId>(std::vector<ElementId>{m_panel})));
  static_cast<StretchDef*>(getMasterParamTable()->findParamDef(kStretch, nullptr))
      ->setButtonText(AString(L"Stretch it"));
  m_grid->StoreStyleRowCol(row, 1, stale, GridStyle::Copy);
  auto* combo = dynamic_cast<ComboControl*>(m_grid->GetRegisteredControl(kCtrlCombo));
  ASSERT_NE(combo, nullptr);
  combo->init(row, 1);
  combo->dropDown();
  EXPECT_EQ(combo->getDropDownList(), AString(L"Stretch it"));
}

TEST_F(Fixture, TheEditTextButtonStoresTheDialogsTextOnOk) {
  loadGridFromElem(m_grid.get(), m_panel);
  GridStyle text;
  text.setControl(kCtrlText).setValue(AString(L"short"));
  setStyleParamDefRef(text,
                      ParamDefRef(m_doc, kMark, Arr<ElementId>(std::vector<ElementId>{m_panel})));
  m_grid->StoreStyleRowCol(1, 2, text, GridStyle::Copy);
  GridDriver user(*m_grid);
  for (int answer : {IDCANCEL, IDOK}) {
    ScriptedAnswerSource dialog;
    dialog.type(1187, L"a longer text").push(answer);
    ScopedAnswerSource installed(&dialog);
    ASSERT_TRUE(user.pressButton(1, 2));
    EXPECT_EQ(m_grid->getCellString(1, 2), AString(answer == IDOK ? L"a longer text" : L"short"));
  }
}

} // namespace
