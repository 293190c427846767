// The render-style list through the document's Render Styles command: its value cells,
// a new style in one undo step, and Cancel leaving the table as it was.

#include "dialogs/MaterialPropDlg.h"
#include "grid/GridDialogKit.h"
#include "grid/MaterialColGridSource.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/MaterialTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned kRenderStylesCommand = 33184;

// Each test runs on its own fixture object, so it starts from a new metric document and style
// changes can't carry over to the next test. m_doc is taken from m_shell after OnNewDocument.
class RenderStyles : public testing::Test {
protected:
  RenderStyles() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  // Plays a scripted user against the command. The script must be complete before this call, and
  // the answer source stays installed until the queued functions have run, so dialogs opened from
  // there are answered too.
  void give(GridUser& user) {
    ScopedAnswerSource installed(&user);
    m_shell.OnCmdMsg(kRenderStylesCommand, CN_COMMAND, nullptr);
    runQueuedFunctions();
  }
  const MaterialTable& table() const { return m_doc->getStyleSettings().getMaterialTable(); }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

TEST_F(RenderStyles, TheValueCellSumsTheStyleUpOnSixLines) {
  // The three empty strings add no line to the cell: colour, transparency, glow, smoothness,
  // shininess and the one texture name make six. The bool true prints as 1.
  const MaterialData glass(AString(L"Glass"), ColorId(-57), 0.5f, true, 0.25f, 100,
                           AString(L"glass.png"), AString(), AString(), nullptr);
  EXPECT_EQ(
      MaterialRow::valueText(m_doc, glass),
      AString(L"Color = Grey\nTransparency = 0.50\nGlow = 1\nSmoothness = 0.25\nShininess = 100\n"
              L"TextureName = glass.png"));
  std::unique_ptr<ColGridSource> source(createMaterialColGridSource(m_doc));
  // Matches the six lines of the value text above; a line added there needs this factor raised
  // too.
  EXPECT_EQ(source->getRowHeightFactor(), 6.0);
  EXPECT_EQ(source->getCaptionId(), 10545);
  EXPECT_EQ(source->getLabelId(), 10223);
  EXPECT_FALSE(source->showRenameButton());
}

TEST_F(RenderStyles, NewStartsFromTheDefaultsAndIsAddedInOneUndoStep) {
  const int before = table().size();
  std::map<int, AString> shown;
  GridUser user;
  user.press(ColGridDlg::kNew)
      .then(
          [&](ADialog& d) {
            // Read before the two writes below, so shown holds what the dialog offered for a new
            // style.
            for (int id :
                 {MaterialPropDlg::kName, MaterialPropDlg::kTransparency, MaterialPropDlg::kGlow,
                  MaterialPropDlg::kSmoothness, MaterialPropDlg::kShininess})
              shown[id] = d.getControlText(id);
            d.setControlText(MaterialPropDlg::kName, AString(L"Brushed Steel"));
            d.setControlText(MaterialPropDlg::kTransparency, AString(L"29"));
          },
          IDOK)
      .press(IDOK);
  const int undoBefore = m_doc->getUndoMgr()->getNumUndoItems();
  give(user);
  // Zero means every scripted step was used; a leftover step would show that an expected dialog
  // never came up.
  EXPECT_EQ(user.remaining(), 0);
  EXPECT_EQ(shown[MaterialPropDlg::kName], AString(L"Enter new name here"));
  EXPECT_EQ(shown[MaterialPropDlg::kTransparency], AString(L"0"));
  EXPECT_EQ(shown[MaterialPropDlg::kGlow], AString(L"0"));
  EXPECT_EQ(shown[MaterialPropDlg::kSmoothness], AString(L"50"));
  EXPECT_EQ(shown[MaterialPropDlg::kShininess], AString(L"64"));
  ASSERT_EQ(table().size(), before + 1);
  MaterialData made;
  ASSERT_TRUE(table().getMaterialData(table().getIdx(AString(L"Brushed Steel")), &made));
  // The field takes a percentage and the style stores a fraction: 29 becomes 0.29f, compared
  // exactly.
  EXPECT_EQ(made.getTransparency(), 0.29f);
  // The script never touches the colour, so this is the default, the same id that prints as Grey
  // in the first test.
  EXPECT_EQ(made.getColor(), ColorId(-57));
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), undoBefore + 1);
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), 10545);
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  // A single undo takes the style away again, so adding it and setting its values belong to one
  // step.
  EXPECT_EQ(table().size(), before);
}

TEST_F(RenderStyles, CancelAfterAnEditLeavesTheTableAsItWas) {
  ASSERT_GT(table().size(), 0);
  const Arr<MaterialId> ids = table().getIds();
  MaterialData first;
  ASSERT_TRUE(table().getMaterialData(ids[0], &first));
  GridUser user;
  user.then(
          [&](ADialog& d) {
            ColGrid& grid = dynamic_cast<ColGridDlg&>(d).grid();
            GridDriver(grid).click(static_cast<unsigned long>(rowOf(grid, first.getName(), 1)), 1);
          },
          ColGridDlg::kEdit)
      .then([](ADialog& d) { d.setControlText(MaterialPropDlg::kShininess, AString(L"3")); }, IDOK)
      .press(IDCANCEL);
  const int undoBefore = m_doc->getUndoMgr()->getNumUndoItems();
  give(user);
  EXPECT_EQ(user.remaining(), 0);
  MaterialData after;
  ASSERT_TRUE(table().getMaterialData(ids[0], &after));
  EXPECT_EQ(after.getShininess(), first.getShininess());
  EXPECT_EQ(table().getIds(), ids);
  // A cancelled session must not leave an empty undo step behind either.
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), undoBefore);
}

} // namespace
