// The size limit of the history: 100 transactions by default, suspended while a block is
// open, and never removing more than can be undone.

#include "undo/UndoTestDocument.h"

#include "undo/UndoItem.h"
#include "undo/UndoSizeMgr.h"

namespace {

class UndoSizeTest : public UndoDocTest {
protected:
  UndoSizeTest() {
    m_id = add();
    m_undo->flushUndoManager();
  }
  void commit(int n) {
    for (int i = 0; i < n; ++i) {
      begin(1000 + m_commits);
      change(m_id, ++m_commits);
      end(1000 + m_commits - 1);
    }
  }
  double value() { return elem(m_id)->m_value; }

  ElementId m_id;
  int m_commits = 0;
};

TEST_F(UndoSizeTest, TheHundredAndFirstCommitDropsTheOldest) {
  commit(100);
  EXPECT_EQ(m_undo->getNumUndoItems(), 100);
  EXPECT_EQ(m_undo->getSizeMgr().getCount(), 100);
  commit(1);
  EXPECT_EQ(m_undo->getNumUndoItems(), 100);
  EXPECT_EQ(m_undo->getUndoTransactionNameId(99), 1001) << "the first transaction went";
  m_undo->undoTransactions(100);
  EXPECT_EQ(value(), 1.0) << "the state after the dropped transaction";
}

TEST_F(UndoSizeTest, AnOpenBlockSuspendsTheLimitUntilTheNextCommitAfterIt) {
  m_undo->beginUndoTransactionBlock();
  commit(150);
  EXPECT_EQ(m_undo->getNumUndoItems(), 150);
  EXPECT_EQ(m_undo->getNumBlockTransactions(), 150);
  m_undo->endOrAbortUndoTransactionBlock(EoaType::kEnd, false);
  EXPECT_EQ(m_undo->getNumUndoItems(), 150);
  commit(1);
  EXPECT_EQ(m_undo->getNumUndoItems(), 100);
}

TEST_F(UndoSizeTest, RemovingTheOldestTransactionsByCount) {
  commit(5);
  m_undo->removeOldestUndoTransactions(0);
  EXPECT_EQ(m_undo->getNumUndoItems(), 5);
  m_undo->removeOldestUndoTransactions(2);
  EXPECT_EQ(m_undo->getNumUndoItems(), 3);
  EXPECT_EQ(m_undo->getSizeMgr().getCount(), 3);
  m_undo->removeOldestUndoTransactions(40);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
  EXPECT_EQ(m_undo->getItemCount(), 0);
  EXPECT_EQ(value(), 5.0);
}

// Before: the removal could take more than the position held: the position went negative,
// the current marker was deleted and the redo side followed nothing. Only what can be
// undone goes now; what can be redone stays and still redoes.
TEST_F(UndoSizeTest, RemovalNeverTakesTheCurrentMarkerOrTheRedoSide) {
  commit(5);
  m_undo->undoTransactions(2);
  m_undo->removeOldestUndoTransactions(5);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
  EXPECT_EQ(m_undo->getNumRedoItems(), 2);
  EXPECT_EQ(m_undo->getCurrent(), nullptr);
  m_undo->redoTransactions(2);
  EXPECT_EQ(value(), 5.0);
  EXPECT_EQ(m_undo->getNumUndoItems(), 2);
}

// Before: trimming asserted when nothing could be undone. With everything undone there is
// nothing before the position to remove, and trimming leaves the history alone.
TEST_F(UndoSizeTest, TrimmingWithEverythingUndoneRemovesNothing) {
  commit(3);
  m_undo->undoTransactions(3);
  m_undo->getSizeMgr().push(1, USM_Transactions);
  m_undo->getSizeMgr().trim();
  m_undo->getSizeMgr().pop();
  EXPECT_EQ(m_undo->getNumRedoItems(), 3);
  m_undo->redoTransactions(3);
  EXPECT_EQ(value(), 3.0);
}

TEST_F(UndoSizeTest, ALimitOfZeroKeepsNoCommittedTransaction) {
  m_undo->getSizeMgr().push(-4, USM_Transactions);
  EXPECT_EQ(m_undo->getSizeMgr().getLimit(), -4) << "only the constructor stores 0";
  m_undo->getSizeMgr().pop();
  UndoSizeMgr none(m_undo, USM_Transactions, -4);
  EXPECT_EQ(none.getLimit(), 0);
  m_undo->getSizeMgr().push(0, USM_Transactions);
  commit(2);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
  EXPECT_EQ(value(), 2.0);
  m_undo->getSizeMgr().pop();
}

TEST_F(UndoSizeTest, CountingRecordsRemovesTheFewestWholeTransactionsThatCoverTheExcess) {
  ElementId more[3] = {add(), add(), add()};
  m_undo->flushUndoManager();
  // Three transactions of four records each.
  for (int t = 0; t < 3; ++t) {
    begin(2000 + t);
    change(m_id, t);
    for (ElementId id : more) change(id, t);
    end(2000 + t);
  }
  m_undo->getSizeMgr().push(10, USM_Records);
  EXPECT_EQ(m_undo->getSizeMgr().getCount(), 12);
  m_undo->getSizeMgr().trim();
  EXPECT_EQ(m_undo->getNumUndoItems(), 2);
  EXPECT_EQ(m_undo->getSizeMgr().getCount(), 8);
  EXPECT_EQ(m_undo->getUndoTransactionNameId(1), 2001);
  m_undo->getSizeMgr().pop();
}

TEST_F(UndoSizeTest, OnceAnEpisodeEndsTheHistoryIsNotUndoneAcrossAMerge) {
  commit(2);
  begin(10664); // "Merge"
  change(m_id, 50.0);
  end(10664);
  commit(2);
  m_undo->onEndOfEpisode(false);
  EXPECT_EQ(m_undo->getNumUndoItems(), 5);
  m_undo->onEndOfEpisode(true);
  EXPECT_EQ(m_undo->getNumUndoItems(), 2);
  m_undo->undoTransactions(2);
  EXPECT_EQ(value(), 50.0);
  m_undo->onEndOfEpisode(true);
  EXPECT_EQ(m_undo->getNumRedoItems(), 2) << "no merge left: nothing goes";
}

TEST_F(UndoSizeTest, TheModesThatCannotTrimStop) {
  ScopedThrowingCrashHandler crashes;
  commit(1);
  UndoSizeMgr suspended(m_undo, USM_Suspended, 0);
  EXPECT_EQ(suspended.getCount(), 0);
}

TEST_F(UndoSizeTest, CountingBytesCountsWhatTheRecordsKeepAndRemovesTheOldestToTheLimit) {
  ElementId more[3] = {add(), add(), add()};
  m_undo->flushUndoManager();
  // Three transactions of four modifications each, the last one undone and redone (its
  // records then hold live objects).
  for (int t = 0; t < 3; ++t) {
    begin(2000 + t);
    change(m_id, t);
    for (ElementId id : more) change(id, t);
    end(2000 + t);
  }
  m_undo->undoTransactions(1);
  m_undo->redoTransactions(1);
  const int64_t all = m_undo->getRecordBytes();
  m_undo->getSizeMgr().push(1 << 30, USM_Bytes);
  EXPECT_EQ(m_undo->getSizeMgr().getCount(), all);
  // Undone and redone once more, the count follows what the records keep.
  m_undo->undoTransactions(2);
  m_undo->redoTransactions(2);
  EXPECT_EQ(m_undo->getSizeMgr().getCount(), m_undo->getRecordBytes());
  m_undo->getSizeMgr().pop();

  // A limit a little below the whole removes one transaction, the oldest.
  m_undo->getSizeMgr().push(static_cast<int>(m_undo->getRecordBytes() - 16), USM_Bytes);
  m_undo->getSizeMgr().trim();
  EXPECT_EQ(m_undo->getNumUndoItems(), 2);
  EXPECT_EQ(m_undo->getUndoTransactionNameId(1), 2001);
  EXPECT_EQ(m_undo->getSizeMgr().getCount(), m_undo->getRecordBytes());
  m_undo->getSizeMgr().pop();
  // Each record of a modification keeps about what the element's stored fields take.
  EXPECT_LT(m_undo->getRecordBytes() / 8, 512);
}

} // namespace
