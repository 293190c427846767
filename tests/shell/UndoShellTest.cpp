// Undo with the shell's document and windows: transaction names in the menus and the
// views they redraw, the view of the active window recorded with a transaction and put back
// by its undo, a window whose close drops its records, debug mode 4, the journal's lines of
// every commit and of a multiple undo, and undo without the views' and windows' records.

#include "shell/UndoShellDocument.h"

#include "canvas/Canvas.h"
#include "canvas/UndoCanvas.h"
#include "journal/JournalData.h"
#include "journal/JournalMgr.h"
#include "support/JournalTestKit.h"
#include "undo/UndoItem.h"
#include "undo/UndoLayers.h"
#include "views/UndoDBView.h"

namespace {

TEST_F(UndoShellTest, TransactionNamesAreWhatFollowsTheFirstLineBreak) {
  ElementId id = add();
  begin(33142);
  change(id, 2.0);
  end(33142);
  begin(38641);
  change(id, 3.0);
  end(38641);
  EXPECT_EQ(m_undo->getUndoTransactionName(0), AString("Apply"));
  EXPECT_EQ(m_undo->getUndoTransactionName(1), AString("Clipping"));
  EXPECT_EQ(m_undo->getUndoTransactionName(99), AString());
  EXPECT_EQ(mfc()->getUndoMenuText(), AString("&Undo Apply\tCtrl+Z"));
  // Undoing a merge transaction ("Apply") redraws every view in full.
  m_undo->undoTransactions(1);
  EXPECT_EQ(mfc()->getLastUpdateHint(), 1);
  EXPECT_EQ(mfc()->getRedoMenuText(), AString("&Redo Apply\tCtrl+Y"));
  m_undo->undoTransactions(1);
  EXPECT_EQ(mfc()->getLastUpdateHint(), 0);
}

TEST_F(UndoShellTest, ATransactionOpensWithTheViewOfTheActiveWindow) {
  ElementId id = add();
  ElementId view = addView();
  CView* window = openActiveWindow(view);
  Canvas* canvas = getActiveCanvas();
  ASSERT_NE(canvas, nullptr);
  double start[3] = {1.0, 1.0, 0.0};
  canvas->setProjToPageScale(2.0);
  canvas->setProjToPageOrigin(start);
  begin();
  change(id, 2.0);
  Arr<const UndoItem*> open = m_undo->getOpenRecords();
  ASSERT_EQ(open.size(), 2);
  auto* viewRecord = dynamic_cast<const UndoCanvas*>(open[0]);
  ASSERT_NE(viewRecord, nullptr);
  EXPECT_TRUE(open[0]->isViewItem());
  EXPECT_EQ(viewRecord->getSavedScale(), 2.0);
  end();
  int titles = window->getFrameTitleUpdates();

  // The user zooms and pans after the change: undo shows the view as it was when the
  // transaction began, having saved the user's view for Previous View; redo puts back the
  // view the undo left.
  double later[3] = {5.0, 5.0, 0.0};
  canvas->setProjToPageScale(8.0);
  canvas->setProjToPageOrigin(later);
  int saved = canvas->getPrevViewCount();
  m_undo->undoTransactions(1);
  EXPECT_EQ(canvas->projToPageScale(), 2.0);
  double origin[3];
  canvas->getProjToPageOrigin(origin);
  EXPECT_EQ(origin[0], 1.0);
  EXPECT_EQ(canvas->getPrevViewCount(), saved + 1);
  EXPECT_GT(window->getFrameTitleUpdates(), titles) << "the window titles are updated";
  canvas->setProjToPageScale(4.0);
  m_undo->redoTransactions(1);
  EXPECT_EQ(canvas->projToPageScale(), 8.0);
  EXPECT_EQ(elem(id)->m_value, 2.0);
}

TEST_F(UndoShellTest, ClosingAWindowDropsItsViewRecordsAndTheTransactionsLeftEmpty) {
  ElementId id = add();
  ElementId view = addView();
  CView* window = openActiveWindow(view);
  begin(kName);
  change(id, 2.0);
  end(kName);
  // A transaction that holds only its view record.
  begin(38641);
  m_undo->beginUndoInternalTransaction();
  m_undo->endOrAbortUndoInternalTransaction(EoaType::kEnd);
  end(38641);
  int undoable = m_undo->getNumUndoItems();
  ASSERT_EQ(m_undo->getUndoTransactionNameId(0), 38641);

  mfc()->removeView(window);
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable - 1);
  EXPECT_EQ(m_undo->getUndoTransactionNameId(0), kName);
  for (const UndoItem* item = m_undo->getFirst(); item; item = item->getNext())
    EXPECT_EQ(dynamic_cast<const UndoCanvas*>(item), nullptr);
  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(id)->m_value, 1.0);
}

class JournaledUndoTest : public UndoShellTest {
protected:
  /// The recorded value lines of that name.
  int recordedNamed(const std::string& name) {
    int n = 0;
    for (size_t at = 0;
         (at = m_journal.recorded().find("QelJrn.Data \"" + name + "\"", at)) != std::string::npos;
         ++at)
      ++n;
    return n;
  }

  ScopedJournalMgr m_journal;
};

TEST_F(JournaledUndoTest, EachCommitIsJournaledWithItsName) {
  m_journal.startRecording();
  ElementId id = add();
  begin(38641);
  change(id, 2.0);
  end(38641);
  ASSERT_EQ(recordedNamed("Transaction Successful"), 2);
  EXPECT_NE(m_journal.recorded().find("QelJrn.Data \"Transaction Successful\"  _\r\n"
                                      "          , \"Apply\"\r\n"),
            std::string::npos)
      << m_journal.recorded();
}

TEST_F(JournaledUndoTest, AJournalOlderThan1015RecordsNoValueForTheDisplayCommands) {
  m_journal.startRecording();
  ElementId id = add();
  int before = recordedNamed("Transaction Successful");
  m_journal.mgr().setPlayingState(JournalMgr::Playing);
  m_journal.mgr().setPlayingDataVersion(AString("1.010"));
  begin(32921);
  change(id, 2.0);
  end(32921);
  EXPECT_EQ(recordedNamed("Transaction Successful"), before);
  m_journal.mgr().setPlayingDataVersion(AString("1.015"));
  begin(32921);
  change(id, 3.0);
  end(32921);
  EXPECT_EQ(recordedNamed("Transaction Successful"), before + 1);
}

TEST_F(JournaledUndoTest, AReplayedMultipleUndoTakesItsCountFromTheJournal) {
  ElementId id = add();
  for (double v : {2.0, 3.0, 4.0}) {
    begin();
    change(id, v);
    end();
  }
  m_journal.startRecording();
  m_undo->performMultiUndo(true, 1);
  EXPECT_EQ(elem(id)->m_value, 3.0);
  ASSERT_EQ(recordedNamed("NumberUndoRedoOps"), 1);
  EXPECT_NE(m_journal.recorded().find("QelJrn.Command \" , 33153 , ID_SIMULATE_MULTIUNDO\""),
            std::string::npos)
      << m_journal.recorded();
  EXPECT_NE(m_journal.recorded().find(", 1.00000000000000\r\n"), std::string::npos);
  m_journal.stopRecording();

  // Replayed from a journal, each command's count is the recorded one.
  m_journal.onTestEvent([&](int which) {
    if (which == 1) mfc()->OnSimulateMultiUndo();
    if (which == 2) mfc()->OnSimulateMultiRedo();
  });
  auto result = m_journal.play(
      {"QelJrn.Version \"0.500 (alpha)\" , \"1.082\"", "  QelJrn.TestEvent 1",
       "    QelJrn.Data \"NumberUndoRedoOps\" , 2", "  QelJrn.Return", "  QelJrn.TestEvent 2",
       "    QelJrn.Data \"NumberUndoRedoOps\" , 3", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_EQ(elem(id)->m_value, 4.0);
  EXPECT_TRUE(result.finished) << result.message.astr();
}

TEST_F(UndoShellTest, WithoutTheViewAndWindowLayersNoViewOrWindowRecordIsMade) {
  ElementId id = add();
  ElementId view = addView();
  openActiveWindow(view);
  setUndoViewRecords(nullptr);
  setUndoWindowRecords(nullptr);
  begin();
  change(id, 2.0);
  double origin[3] = {1.0, 2.0, 3.0};
  auto* dbView = dynamic_cast<DBView*>(m_doc->getElement(view));
  dbView->setViewFrameInfo(3.0, origin, nullptr, nullptr, nullptr);
  // The frame goes through the view's camera, an element with a record of its own.
  EXPECT_EQ(openTags(), tagOf("R", id) + tagOf("R", dbView->getViewerId()))
      << "the elements' records alone";
  end();
  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(id)->m_value, 1.0);
  registerViewUndoRecords();
  registerWindowUndoRecords();
}

TEST_F(UndoShellTest, TheSaveLocationFollowsUndoAndRedo) {
  ElementId id = add();
  begin();
  change(id, 2.0);
  end();
  EXPECT_TRUE(mfc()->IsModified());
  m_undo->setCurrSaveLoc();
  EXPECT_TRUE(m_undo->isAtCurrSaveLoc());
  EXPECT_FALSE(mfc()->IsModified());

  m_undo->undoTransactions(1);
  EXPECT_FALSE(m_undo->isAtCurrSaveLoc());
  EXPECT_TRUE(mfc()->IsModified());
  m_undo->redoTransactions(1);
  EXPECT_TRUE(m_undo->isAtCurrSaveLoc());
  EXPECT_FALSE(mfc()->IsModified());

  // A commit after an undo past the save location drops it for good.
  m_undo->undoTransactions(1);
  begin();
  change(id, 5.0);
  end();
  m_undo->undoTransactions(1);
  EXPECT_FALSE(m_undo->isAtCurrSaveLoc());
  EXPECT_TRUE(mfc()->IsModified());
}

// Before: a save before the first record stayed "reached" when the size limit dropped the
// oldest transactions, so undoing everything left cleared the modified flag of a document
// that was not in its saved state.
TEST_F(UndoShellTest, TrimmingPastASaveBeforeTheFirstRecordDropsTheSaveLocation) {
  ElementId id = add();
  m_undo->flushUndoManager();
  m_undo->setCurrSaveLoc();
  for (int i = 0; i < 101; ++i) {
    begin();
    change(id, i);
    end();
  }
  m_undo->undoTransactions(100);
  EXPECT_EQ(elem(id)->m_value, 0.0);
  EXPECT_FALSE(m_undo->isAtCurrSaveLoc());
  EXPECT_TRUE(mfc()->IsModified());
}

// An aborted block of two commits puts the model back, and the document stays modified.
TEST_F(UndoShellTest, AnAbortedBlockLeavesTheDocumentModified) {
  ElementId id = add();
  m_undo->flushUndoManager();
  auto commit = [&](double v) {
    begin();
    change(id, v);
    end();
  };
  commit(1.5);
  m_undo->beginUndoTransactionBlock();
  commit(2.0);
  commit(3.0);
  m_undo->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
  EXPECT_EQ(elem(id)->m_value, 1.5);
  EXPECT_TRUE(mfc()->IsModified());
}

} // namespace
