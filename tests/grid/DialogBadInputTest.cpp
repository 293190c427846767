// What users mistype into the settings dialogs, typed through the document's commands: each
// bad input is refused with its message while the dialog stays open (or the cell stays in
// edit), Cancel then leaves the stored document byte for byte as it was, the good input
// next to it still works, and a recorded run replays with the same messages and the same end.

#include "dialogs/DialogJournalKit.h"
#include "dialogs/MaterialPropDlg.h"
#include "dialogs/NamingDialogs.h"
#include "frame/ControlDriver.h"
#include "frame/Controls.h"
#include "grid/ColGrid.h"
#include "grid/ColorsGrid.h"
#include "grid/GridDialogKit.h"
#include "grid/LineStylePropDlg.h"
#include "grid/ObjectStylesDlg.h"
#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "shell/application/MFCApp.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/LineStyleTable.h"
#include "vospin/MaterialTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwctype>
#include <functional>
#include <sstream>
#include <string>

namespace {

constexpr unsigned kObjectStyles = 32947;
constexpr unsigned kLinePatterns = 33120;
constexpr unsigned kRenderStyles = 33184;
constexpr unsigned kColors = 33098;
constexpr int kWalls = -2000011;

class BadInput : public testing::Test {
protected:
  BadInput() {
    m_shell.OnNewDocument(UT_Imperial);
    m_doc = m_shell.getADocument();
  }
  std::string stored() {
    CArchive ar(CArchive::store);
    m_shell.Serialize(ar);
    return ar.getBuffer();
  }
  void give(GridUser& user, unsigned command) {
    ScopedAnswerSource installed(&user);
    m_shell.OnCmdMsg(command, CN_COMMAND, nullptr);
    runQueuedFunctions();
  }
  /// What the settings dialogs can change, as one text: colours, line patterns, render
  /// styles and the model categories' styles with their names.
  std::string state() const {
    std::ostringstream out;
    const StyleSettings& s = m_doc->getStyleSettings();
    // An id the table hands out anew is not compared: undo does not take its counter back.
    for (const AString& name : s.getColorTable().getAllColors()) {
      const int id = s.getColorTable().getColorIdx(name).asInt();
      out << name.astr() << "=" << (id < 0 ? std::to_string(id) : "new") << ","
          << s.getColorTable().getColorVal(name) << ";";
    }
    out << "\n";
    const LineStyleTable& patterns = s.getLineStyleTable();
    for (const AString& name : patterns.getAllLineStyles()) {
      LineStyle style;
      patterns.getLineStyle(patterns.getIndex(name), &style);
      out << name.astr() << ":";
      for (const LineSegment& segment : style.getSegments())
        out << int(segment.getType()) << "/" << segment.getLength() << " ";
      out << ";";
    }
    out << "\n";
    const MaterialTable& materials = s.getMaterialTable();
    for (const AString& name : materials.getAllMaterials()) {
      MaterialData data;
      materials.getMaterialData(materials.getIdx(name), &data);
      out << name.astr() << ":" << data.getColor().asInt() << "/" << data.getTransparency() << "/"
          << data.getShininess() << ";";
    }
    out << "\n";
    const CategoryTableInterface& categories = *s.getCategoryTable();
    Arr<ElementId> ids;
    categories.getCategoryIds(CT_Model, true, &ids);
    for (ElementId id : ids) {
      Arr<ElementId> all{id};
      categories.getSubcategoryIds(id, true, &all);
      for (ElementId c : all) {
        const GStyle* g = categories.getGStyle(c);
        out << categories.getCategory(c)->getName().astr() << ":";
        if (g)
          out << g->getPenNumber() << "/" << g->getColorId().asInt() << "/"
              << g->getLineStyleId().asInt() << "/" << g->getMaterialId().asInt();
        out << ";";
      }
    }
    return out.str();
  }
  /// Records the user's run of the command, undoes it and replays the journal with nobody
  /// answering: the replay ends where the run ended and records the same journal again, so
  /// it met the same messages and answered them the same.
  void expectReplaysTheSame(unsigned menuCommand, GridUser& user) {
    DialogJournalKit kit;
    const unsigned command =
        kit.command([&] { m_shell.OnCmdMsg(menuCommand, CN_COMMAND, nullptr); });
    const std::string before = state();
    const int undoBefore = m_doc->getUndoMgr()->getNumUndoItems();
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
    ASSERT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), undoBefore + 1);
    m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
    ASSERT_EQ(state(), before);
    std::string again;
    const JournalPlaybackResult r = DialogJournalKit::replay(journal, &again);
    EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
    EXPECT_EQ(state(), after) << journal;
    EXPECT_EQ(withoutPlaybackNotes(again), journal);
  }
  const StyleSettings& styles() const { return m_doc->getStyleSettings(); }

  MFCApp m_app; // it journals the message boxes' answers
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

// --- Object Styles: choice cells ---

ObjectStylesGrid& objectStylesOf(ADialog& d) { return dynamic_cast<ObjectStylesDlg&>(d).grid(); }

TEST_F(BadInput, ObjectStylesCellsTakeOnlyTheirListsEntries) {
  const AString color = styles().getColorTable().getAllColors()[0];
  const AString pattern = styles().getLineStyleTable().getAllLineStyles()[0];
  const AString material = styles().getMaterialTable().getAllMaterials()[0];
  struct Case {
    ObjectStyleColumn col;
    std::wstring bad;
    std::wstring good; // typed next to it: the entry it names is stored
  };
  const Case cases[] = {
      {PenNumberCol, L"99", L"9"},           {PenNumberCol, L"abc", L"16"},
      {PenNumberCol, L"-3", L"0"},           {PenNumberCol, L"09", L"9"},
      {PenNumberCol, L"   ", L""},           {PenColorCol, L"No Such Colour", color.wstr()},
      {LineStyleCol, L"Solid!", L"sOLID"},   {LineStyleCol, pattern.wstr() + L"x", pattern.wstr()},
      {MaterialCol, L"-1", material.wstr()},
  };
  const int walls = kWalls;
  for (const Case& c : cases) {
    SCOPED_TRACE(AString(c.bad).astr());
    const std::string before = stored();
    bool refused = false, okRefused = false, stillInEdit = false;
    AString warning;
    GridUser user;
    user.then(
            [&](ADialog& d) {
              ObjectStylesGrid& grid = objectStylesOf(d);
              GridDriver driver(grid);
              ASSERT_TRUE(
                  driver.click(static_cast<unsigned long>(rowOf(grid, AString(L"Walls"))), c.col));
              driver.type(AString(c.bad));
              refused = !driver.enter();
              warning = driver.warning();
            },
            IDOK)
        .then(
            [&](ADialog& d) {
              // OK did not close the dialog: the cell is still in edit with what was typed.
              okRefused = true;
              GridControl* control = objectStylesOf(d).GetCurrentCellControl();
              stillInEdit = control && control->isActive() && control->getText() == AString(c.bad);
            },
            IDCANCEL);
    give(user, kObjectStyles);
    EXPECT_EQ(user.remaining(), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(warning, AString::loadString(msg::kInvalidInput));
    EXPECT_TRUE(okRefused);
    EXPECT_TRUE(stillInEdit);
    EXPECT_TRUE(stored() == before) << "Cancel after the refusal changes nothing";

    // The good text in the same cell is stored as the entry it names.
    GridUser good;
    good.then(
        [&](ADialog& d) {
          ObjectStylesGrid& grid = objectStylesOf(d);
          ASSERT_TRUE(typeInto(grid, rowOf(grid, AString(L"Walls")), c.col, AString(c.good)));
        },
        IDOK);
    give(good, kObjectStyles);
    EXPECT_EQ(good.remaining(), 0);
    const GStyle* style = styles().getCategoryTable()->getGStyle(ElementId(walls));
    ASSERT_TRUE(style);
    switch (c.col) {
    case PenNumberCol:
      EXPECT_EQ(style->getPenNumber(), c.good.empty() ? -1 : std::stoi(c.good));
      break;
    case PenColorCol:
      EXPECT_EQ(style->getColorId(), styles().getColorTable().getColorIdx(AString(c.good)));
      break;
    case LineStyleCol:
      EXPECT_EQ(style->getLineStyleId().asInt(),
                c.good == L"sOLID"
                    ? -10
                    : styles().getLineStyleTable().getIndex(AString(c.good)).asInt());
      break;
    default:
      EXPECT_EQ(style->getMaterialId(), styles().getMaterialTable().getIdx(AString(c.good)));
      break;
    }
  }
}

TEST_F(BadInput, ObjectStylesOkRefusesACellTextThatNamesNoEntry) {
  // A text that reached a cell without being typed (no validation ran) is not stored as
  // some other entry at OK: "Invalid Input", the dialog stays open on that cell.
  const std::string before = stored();
  int activeRow = -1, activeCol = -1, row = -1;
  GridUser user;
  user.then(
          [&](ADialog& d) {
            ObjectStylesGrid& grid = objectStylesOf(d);
            row = rowOf(grid, AString(L"Walls"));
            GridUnlock unlock(&grid, true);
            const auto r = static_cast<unsigned long>(row);
            grid.SetValueRange(GridRange(r, PenColorCol, r, PenColorCol), AString(L"Mauve-ish"));
          },
          IDOK)
      .answerBox(IDOK)
      .then([&](ADialog& d) { objectStylesOf(d).getActiveCell(&activeRow, &activeCol); }, IDCANCEL);
  give(user, kObjectStyles);
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(user.boxes(), std::vector<unsigned>{static_cast<unsigned>(msg::kInvalidInput)});
  EXPECT_EQ(activeRow, row);
  EXPECT_EQ(activeCol, PenColorCol);
  EXPECT_TRUE(stored() == before);
}

TEST_F(BadInput, ObjectStylesRefusedCellsReplayTheSame) {
  GridUser user;
  user.then(
      [](ADialog& d) {
        ObjectStylesGrid& grid = objectStylesOf(d);
        GridDriver driver(grid);
        const int walls = rowOf(grid, AString(L"Walls"));
        ASSERT_TRUE(driver.click(static_cast<unsigned long>(walls), PenNumberCol));
        driver.type(AString(L"99"));
        EXPECT_FALSE(driver.enter());
        driver.escape();
        ASSERT_TRUE(typeInto(grid, walls, PenNumberCol, AString(L"9")));
      },
      IDOK);
  expectReplaysTheSame(kObjectStyles, user);
  EXPECT_EQ(styles().getCategoryTable()->getGStyle(ElementId(kWalls))->getPenNumber(), 9);
}

// --- Line Patterns and Render Styles: New with a name in use ---

struct NewEntryCase {
  const char* dialog;
  unsigned command;
  GridUser::Action fillFirst, fillSecond;
  /// On the editor opened again: it shows what the second New entered.
  std::function<void(ADialog&)> expectSecond;
  /// The entry of that name in the document shows what the second New entered.
  std::function<bool(ADocument*, const AString&)> storedAsSecond;
};

std::vector<NewEntryCase> newEntryCases() {
  auto pattern = [](const wchar_t* dash) {
    return [=](ADialog& d) {
      auto& grid = dynamic_cast<LineStylePropDlg&>(d).grid();
      ASSERT_TRUE(typeInto(grid, 1, 1, L"Dash"));
      ASSERT_TRUE(typeInto(grid, 1, 2, dash));
      ASSERT_TRUE(typeInto(grid, 2, 1, L"Space"));
      ASSERT_TRUE(typeInto(grid, 2, 2, L"1/8\""));
    };
  };
  return {
      {"Line Patterns", kLinePatterns, pattern(L"1/4\""), pattern(L"1/2\""),
       [](ADialog& d) {
         auto& grid = dynamic_cast<LineStylePropDlg&>(d).grid();
         EXPECT_EQ(grid.getCellString(1, 1), AString(L"Dash"));
         EXPECT_EQ(grid.getCellString(2, 1), AString(L"Space"));
       },
       [](ADocument* doc, const AString& name) {
         const LineStyleTable& table = doc->getStyleSettings().getLineStyleTable();
         LineStyle made;
         return table.getLineStyle(table.getIndex(name), &made) && made.getSegments().size() == 2 &&
                std::abs(made.getSegments()[0].getLength() - 0.5 / 12) < 1e-9;
       }},
      {"Render Styles", kRenderStyles,
       [](ADialog& d) { ControlDriver::type(d, MaterialPropDlg::kTransparency, AString(L"20")); },
       [](ADialog& d) { ControlDriver::type(d, MaterialPropDlg::kTransparency, AString(L"70")); },
       [](ADialog& d) {
         EXPECT_EQ(d.getControlText(MaterialPropDlg::kTransparency), AString(L"70"));
       },
       [](ADocument* doc, const AString& name) {
         const MaterialTable& table = doc->getStyleSettings().getMaterialTable();
         MaterialData made;
         return table.getMaterialData(table.getIdx(name), &made) && made.getTransparency() == 0.7f;
       }},
  };
}

TEST_F(BadInput, NewWithANameInUseSaysSoAndOpensTheEditorAgain) {
  const AString proposed = AString::loadString(10230);
  const AString inUse = AString::format(AString::loadString(10010).c_str(), proposed.c_str());
  for (const NewEntryCase& c : newEntryCases()) {
    SCOPED_TRACE(c.dialog);
    // Cancel in the editor opened again adds nothing of the second entry, and Cancel on
    // the list then leaves the document as it was.
    const std::string before = stored();
    GridUser cancelled;
    cancelled.press(ColGridDlg::kNew)
        .then(c.fillFirst, IDOK)
        .press(ColGridDlg::kNew)
        .then(c.fillSecond, IDOK)
        .answerBox(IDOK)
        .press(IDCANCEL)
        .press(IDCANCEL);
    give(cancelled, c.command);
    EXPECT_EQ(cancelled.remaining(), 0);
    EXPECT_EQ(cancelled.boxes(), std::vector<unsigned>{10010u});
    EXPECT_TRUE(stored() == before);

    // Given a free name there, the second entry is added with what it was given.
    GridUser renamed;
    renamed.press(ColGridDlg::kNew)
        .then(c.fillFirst, IDOK)
        .press(ColGridDlg::kNew)
        .then(c.fillSecond, IDOK)
        .answerBox(IDOK)
        .then(
            [&](ADialog& d) {
              EXPECT_EQ(d.getControlText(1011), proposed) << "the name entered";
              c.expectSecond(d);
              ControlDriver::type(d, 1011, AString(L"Second"));
            },
            IDOK)
        .press(IDOK);
    expectReplaysTheSame(c.command, renamed);
    ASSERT_FALSE(renamed.questions().empty());
    for (const DialogQuestion& q : renamed.questions())
      if (q.kind == DialogQuestion::MessageBox) {
        EXPECT_EQ(q.text, inUse);
      }
    EXPECT_TRUE(c.storedAsSecond(m_doc, AString(L"Second")));
    EXPECT_FALSE(c.storedAsSecond(m_doc, proposed)) << "the first keeps its own values";
    m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  }
}

// --- Colors: the new colour's name ---

TEST_F(BadInput, ColorsRefuseABlankOrTakenNameBeforeTheColourIsChosen) {
  const AString taken = styles().getColorTable().getAllColors()[0];
  std::wstring upper = taken.wstr();
  for (wchar_t& ch : upper) ch = static_cast<wchar_t>(std::towupper(ch));
  struct Case {
    const char* what;
    AString typed;
    bool blank;
  };
  const Case cases[] = {
      {"empty", AString(), true},
      {"blanks", AString(L"   "), true},
      {"taken", taken, false},
      {"taken, in other case", AString(upper), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = stored();
    bool okOffered = true;
    AString shown;
    // Still (or again) the Name dialog, on what was typed.
    auto look = [&](ADialog& d) {
      shown = d.getControlText(NameDialog::kName);
      CCmdUI ui(IDOK);
      d.OnCmdMsg(IDOK, CN_UPDATE_COMMAND_UI, &ui);
      okOffered = ui.m_bEnabled;
    };
    GridUser user;
    if (c.blank) {
      user.press(ColorsDlg::kNew)
          .then(
              [&](ADialog& d) {
                ControlDriver::type(d, NameDialog::kName, c.typed);
                look(d);
              },
              IDCANCEL);
    } else {
      user.press(ColorsDlg::kNew)
          .then([&](ADialog& d) { ControlDriver::type(d, NameDialog::kName, c.typed); }, IDOK)
          .answerBox(IDOK)
          .then(look, IDCANCEL);
    }
    user.press(IDCANCEL);
    give(user, kColors);
    EXPECT_EQ(user.remaining(), 0);
    EXPECT_EQ(shown, c.typed);
    EXPECT_EQ(okOffered, !c.blank) << "OK waits for a name that is more than blanks";
    EXPECT_EQ(user.boxes(), c.blank ? std::vector<unsigned>{} : std::vector<unsigned>{10010u});
    for (const DialogQuestion& q : user.questions())
      EXPECT_NE(q.kind, DialogQuestion::ColorChooser) << "no colour is asked for a refused name";
    EXPECT_TRUE(stored() == before);
  }

  // Next to them a free name is taken, and the run replays the same.
  GridUser user;
  user.press(ColorsDlg::kNew)
      .then(
          [&](ADialog& d) {
            ControlDriver::type(d, NameDialog::kName, AString(L"   "));
            ControlDriver::type(d, NameDialog::kName, taken);
          },
          IDOK)
      .answerBox(IDOK)
      .then([](ADialog& d) { ControlDriver::type(d, NameDialog::kName, AString(L"Teal")); }, IDOK)
      .value(L"0, 128, 128")
      .press(IDOK);
  expectReplaysTheSame(kColors, user);
  EXPECT_EQ(user.boxes(), std::vector<unsigned>{10010u});
  EXPECT_TRUE(styles().getColorTable().getColorIdx(AString(L"Teal")).isValid());
}

} // namespace
