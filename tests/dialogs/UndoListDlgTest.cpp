// The Undo and Redo drop-down list over a document with a few committed steps: the mouse
// picks how many steps go, releasing runs them as one command, and a stale or orphaned
// list does nothing.

#include "dialogs/UndoListDlg.h"
#include "model/ADocument.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Drives the undo/redo drop-down by sending raw mouse and key messages to its list box, then reads
// the status text, the selection and the undo manager's counts. The fixture commits five accuracy
// changes, so the item count and the accuracy together tell which step the document is at. A popup
// deletes itself when it closes, so after a release the tests ask the static isOpen() and leave
// the old pointer alone. Only one list can be open, so a popup has to go before the next one is
// opened.
constexpr unsigned kMove = 0x0200, kDown = 0x0201, kUp = 0x0202;
// Packs x into the low word and y into the high word, as mouse messages carry them. The masks keep
// a negative value in its own 16 bits: x = -5 becomes 0xFFFB and leaves y untouched.
LPARAM at(int x, int y) { return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16)); }
int rowY(int row) { return row * UndoListBox::kItemHeight + UndoListBox::kItemHeight / 2; }

class UndoList : public ::testing::Test {
protected:
  UndoList() {
    m_shell = std::make_unique<MFCDoc>();
    m_shell->OnNewDocument(UT_Metric);
    m_doc = m_shell->getADocument();
    // A new document may already hold undo items, so the tests count from this base and not from
    // zero.
    m_base = undoMgr()->getNumUndoItems();
    // Step n stores accuracy n. After undoing four of the five the accuracy reads 1, which proves
    // which steps went and not only how many.
    for (int step = 1; step <= 5; ++step) {
      m_doc->beginUndoTransaction(10301, ElementId(), false);
      m_doc->setDisplayAccuracy(step);
      m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 10301);
    }
  }
  ~UndoList() override {
    // A test that stopped early can leave the popup open, and it has to go before m_shell takes
    // the document down. Once a test has reset m_shell, m_doc dangles, but by then no list is open
    // and it is not used.
    if (UndoListDlg::isOpen()) UndoListDlg::closeForDocument(m_doc);
  }
  UndoMgrInterface* undoMgr() const { return m_doc->getUndoMgrForWrite(); }
  UndoListDlg* open(bool undo) {
    return UndoListDlg::openUnderButton(m_doc, undo, nullptr, 3, CRect{100, 10, 124, 34}, nullptr);
  }

  std::unique_ptr<MFCDoc> m_shell;
  ADocument* m_doc = nullptr;
  int m_base = 0;
};

TEST_F(UndoList, HoveringTheFourthEntrySelectsFourAndReleasingUndoesThemAsOneCommand) {
  UndoListDlg* popup = open(true);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetWindowRect().left, 102);
  EXPECT_EQ(popup->GetWindowRect().top, 37);
  EXPECT_EQ(open(true), nullptr) << "one list at a time";
  UndoListBox* list = popup->list();
  ASSERT_EQ(list->GetCount(), m_base + 5);
  EXPECT_EQ(popup->getStatusText(), AString(L"Undoes 1 Action"))
      << "the first entry starts selected";
  // Rows count from zero, so row 3 is the fourth entry. Hovering selects everything from the top
  // down to it, since steps can only be undone newest first.
  list->SendMessage(kMove, 0, at(20, rowY(3)));
  EXPECT_EQ(popup->getStatusText(), AString(L"Undoes 4 Actions"));
  std::vector<int> selected;
  for (int i = 0; i < list->GetCount(); ++i) selected.push_back(list->GetSel(i) > 0 ? 1 : 0);
  std::vector<int> firstFour(static_cast<size_t>(list->GetCount()), 0);
  std::fill(firstFour.begin(), firstFour.begin() + 4, 1);
  EXPECT_EQ(selected, firstFour);
  list->SendMessage(kDown, 0, at(20, rowY(3)));
  list->SendMessage(kUp, 0, at(20, rowY(3)));
  EXPECT_FALSE(UndoListDlg::isOpen()) << "the popup went, and deleted itself";
  EXPECT_EQ(undoMgr()->getNumUndoItems(), m_base + 1);
  EXPECT_EQ(undoMgr()->getNumRedoItems(), 4);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 1);

  // The redo list offers the four, and the arrow keys move the selection.
  popup = open(false);
  ASSERT_NE(popup, nullptr);
  // 0x28 is the down arrow and 0x26 the up arrow: one selected entry plus two downs gives three,
  // and the later up leaves two.
  popup->list()->SendMessage(WM_KEYDOWN, 0x28);
  popup->list()->SendMessage(WM_KEYDOWN, 0x28);
  EXPECT_EQ(popup->getStatusText(), AString(L"Redoes 3 Actions"));
  popup->list()->SendMessage(WM_KEYDOWN, 0x26);
  popup->list()->SendMessage(kUp, 0, at(20, rowY(1)));
  EXPECT_EQ(undoMgr()->getNumRedoItems(), 2);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 3);
}

TEST_F(UndoList, AReleaseJustBelowTakesTheLastEntryAndFartherOrOutsideTakesNothing) {
  struct Row {
    int x, yBelowList;
    int undone;
  };
  // 20 pixels below the list the nearest entry is the last one: every step goes.
  for (Row r : {Row{20, 20, m_base + 5}, Row{20, 40, 0}, Row{0, -150, 0}, Row{-5, -150, 0}}) {
    UndoListDlg* popup = open(true);
    ASSERT_NE(popup, nullptr);
    const int before = undoMgr()->getNumUndoItems();
    const int y = popup->list()->GetWindowRect().Height() + r.yBelowList;
    popup->list()->SendMessage(kUp, 0, at(r.x, y));
    EXPECT_FALSE(UndoListDlg::isOpen());
    EXPECT_EQ(before - undoMgr()->getNumUndoItems(), r.undone) << r.x << ", " << r.yBelowList;
    // Redoes whatever this row undid, so that the next one again starts with m_base + 5 undo
    // items.
    undoMgr()->redoTransactions(undoMgr()->getNumRedoItems());
  }
  // A press outside closes the popup doing nothing.
  UndoListDlg* popup = open(true);
  popup->list()->SendMessage(kDown, 0, at(20, 500));
  EXPECT_FALSE(UndoListDlg::isOpen());
  EXPECT_EQ(undoMgr()->getNumRedoItems(), 0);
}

TEST_F(UndoList, ClosesWithoutUndoingWhenItLosesActivationOrItsStepsWentStale) {
  UndoListDlg* popup = open(true);
  popup->list()->SendMessage(kMove, 0, at(20, rowY(2)));
  // Windows sends WM_NCACTIVATE with a zero wParam when a window becomes inactive. Three entries
  // are selected at that moment, yet none may be undone.
  popup->SendMessage(WM_NCACTIVATE, 0);
  EXPECT_FALSE(UndoListDlg::isOpen());
  EXPECT_EQ(undoMgr()->getNumRedoItems(), 0);

  // A transaction opened after the list was made: releasing undoes nothing.
  popup = open(true);
  m_doc->beginUndoTransaction(10301, ElementId(), false);
  popup->list()->SendMessage(kUp, 0, at(20, rowY(2)));
  EXPECT_FALSE(UndoListDlg::isOpen());
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 10301);
  EXPECT_EQ(undoMgr()->getNumUndoItems(), m_base + 5);

  // The document closes under the open list: the list goes with it.
  popup = open(true);
  ASSERT_NE(popup, nullptr);
  m_shell.reset();
  EXPECT_FALSE(UndoListDlg::isOpen());
}

TEST(UndoListEmpty, NothingToUndoShowsAnEmptyListAndCancel) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  while (doc->getUndoMgr()->getNumUndoItems() > 0) doc->getUndoMgrForWrite()->undoTransactions(1);
  UndoListDlg* popup = UndoListDlg::openUnderButton(doc, true, nullptr, 0, CRect{}, nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->list()->GetCount(), 0);
  EXPECT_EQ(popup->getStatusText(), AString(L"Cancel"));
  popup->list()->SendMessage(kUp, 0, at(20, rowY(0)));
  EXPECT_FALSE(UndoListDlg::isOpen());
}

} // namespace

namespace {

TEST_F(UndoList, TheShellsDropDownReachesThePopupThroughItsSeam) {
  EXPECT_TRUE(openShellUndoList(m_doc, true, nullptr, 0, CRect{0, 0, 24, 24}));
  EXPECT_TRUE(UndoListDlg::isOpen());
  EXPECT_FALSE(openShellUndoList(m_doc, false, nullptr, 1, CRect{})) << "one at a time";
  UndoListDlg::closeForDocument(m_doc);
  EXPECT_FALSE(UndoListDlg::isOpen());
}

} // namespace
