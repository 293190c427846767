// Transaction blocks (undone, redone and aborted as one unit, with document modes holding
// them) and internal transactions (aborted on their own, or merged into the transaction
// around them).

#include "undo/UndoTestDocument.h"

#include "undo/UndoItem.h"
#include "undo/UndoSizeMgr.h"

namespace {

bool hasWarning(const std::vector<std::string>& warnings, const std::string& text) {
  for (const std::string& w : warnings)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

class UndoBlocksTest : public UndoDocTest {
protected:
  UndoBlocksTest() {
    m_a = add();
    m_b = add();
    m_undo->flushUndoManager();
  }
  void commit(double value) {
    begin();
    change(m_a, value);
    end();
  }
  void beginBlock() { m_undo->beginUndoTransactionBlock(); }
  void endBlock() { m_undo->endOrAbortUndoTransactionBlock(EoaType::kEnd, false); }
  void abortBlock() { m_undo->endOrAbortUndoTransactionBlock(EoaType::kAbort, false); }
  double a() { return elem(m_a)->m_value; }
  double b() { return elem(m_b)->m_value; }
  int blockCountAtCurrent() {
    auto* marker = m_undo->getCurrent() ? m_undo->getCurrent()->asUndoTransactionMarker() : nullptr;
    return marker ? marker->getBlockCount() : -100;
  }
  /// Enters the mode of editing a family in place, in a transaction of its own.
  void enterFamilyMode() {
    begin();
    m_doc->setOwnerFamilyId(ElementId(5));
    end();
  }

  ElementId m_a;
  ElementId m_b;
};

TEST_F(UndoBlocksTest, ABlockOfThreeIsUndoneAndRedoneAsOne) {
  commit(1.5);
  beginBlock();
  commit(2.0);
  commit(3.0);
  commit(4.0);
  EXPECT_EQ(m_undo->getNumBlockTransactions(), 3);
  endBlock();
  EXPECT_EQ(m_undo->getSizeMgr().getPushedCount(), 0);

  m_undo->undoRedoTransactionBlock(true);
  EXPECT_EQ(a(), 1.5);
  EXPECT_EQ(m_undo->getNumUndoItems(), 1);
  m_undo->undoRedoTransactionBlock(false);
  EXPECT_EQ(a(), 4.0);
  EXPECT_EQ(m_undo->getNumUndoItems(), 4);
  EXPECT_EQ(blockCountAtCurrent(), 0) << "the end boundary goes with the redo";
  // And once more: the start boundary stayed.
  m_undo->undoRedoTransactionBlock(true);
  EXPECT_EQ(a(), 1.5);
  m_undo->undoRedoTransactionBlock(false);
  EXPECT_EQ(a(), 4.0);
}

TEST_F(UndoBlocksTest, ABlockAtTheStartOfTheHistoryIsUndoneToTheStart) {
  beginBlock();
  commit(2.0);
  commit(3.0);
  endBlock();
  m_undo->undoRedoTransactionBlock(true);
  EXPECT_EQ(a(), 1.0);
  EXPECT_EQ(m_undo->getCurrent(), nullptr);
  m_undo->undoRedoTransactionBlock(false);
  EXPECT_EQ(a(), 3.0);
}

TEST_F(UndoBlocksTest, ANestedBlockLeavesNoBoundaryOfItsOwn) {
  commit(1.5);
  beginBlock();
  commit(2.0);
  beginBlock();
  commit(3.0);
  commit(4.0);
  endBlock();
  commit(5.0);
  endBlock();
  m_undo->undoRedoTransactionBlock(true);
  EXPECT_EQ(a(), 1.5);
  m_undo->undoRedoTransactionBlock(false);
  EXPECT_EQ(a(), 5.0);
}

// A transaction appended to the one a block starts after takes the block's start with it:
// undoing the block never undoes what came before the block.
TEST_F(UndoBlocksTest, AnAppendedTransactionKeepsTheBlockStartAtItsEnd) {
  commit(1.5);
  beginBlock();
  begin(kName, ElementId(), true);
  change(m_b, 2.0);
  end(kName, true);
  commit(3.0);
  endBlock();
  m_undo->undoRedoTransactionBlock(true);
  EXPECT_EQ(a(), 1.5);
  EXPECT_EQ(b(), 2.0);
  EXPECT_EQ(m_undo->getNumUndoItems(), 1);
}

TEST_F(UndoBlocksTest, ABlockAbortedAtOnceUndoesNothingAndCloses) {
  commit(2.0);
  beginBlock();
  EXPECT_EQ(blockCountAtCurrent(), 1);
  abortBlock();
  EXPECT_EQ(a(), 2.0);
  EXPECT_EQ(blockCountAtCurrent(), 0);
  EXPECT_EQ(m_undo->getSizeMgr().getPushedCount(), 0);
  EXPECT_TRUE(m_undo->getBlockStarts().isEmpty());
}

// A cancelled dialog's block: nothing but the block holds it open, and the abort closes it,
// so that the size limit is not suspended for ever.
TEST_F(UndoBlocksTest, AbortingABlockOfTwoUndoesAndRemovesBothAndClosesTheBlock) {
  commit(1.5);
  int records = m_undo->getItemCount();
  beginBlock();
  commit(2.0);
  commit(3.0);
  abortBlock();
  EXPECT_EQ(a(), 1.5);
  EXPECT_EQ(m_undo->getNumUndoItems(), 1);
  EXPECT_EQ(m_undo->getNumRedoItems(), 0);
  EXPECT_EQ(m_undo->getItemCount(), records);
  EXPECT_EQ(blockCountAtCurrent(), 0);
  EXPECT_TRUE(m_undo->getBlockStarts().isEmpty());
  EXPECT_EQ(m_undo->getSizeMgr().getPushedCount(), 0);
}

TEST_F(UndoBlocksTest, AbortingTheBlockOfAModeLeavesTheModeAndClosesItsBlockOnce) {
  beginBlock();
  beginBlock();
  enterFamilyMode();
  commit(2.0);
  abortBlock();
  EXPECT_EQ(m_doc->getOwnerFamilyId(), ElementId());
  EXPECT_EQ(a(), 1.0);
  EXPECT_EQ(m_undo->getBlockStarts().size(), 1) << "the outer block is still open";
  EXPECT_EQ(m_undo->getSizeMgr().getPushedCount(), 1);
  endBlock();
}

TEST_F(UndoBlocksTest, AnUndoThatLeavesAModeClosesItsBlockAndARedoOpensOne) {
  beginBlock();
  enterFamilyMode();
  m_undo->undoTransactions(1);
  EXPECT_EQ(m_doc->getOwnerFamilyId(), ElementId());
  EXPECT_TRUE(m_undo->getBlockStarts().isEmpty());
  EXPECT_EQ(m_undo->getSizeMgr().getPushedCount(), 0);
  m_undo->redoTransactions(1);
  EXPECT_EQ(m_doc->getOwnerFamilyId(), ElementId(5));
  EXPECT_EQ(m_undo->getBlockStarts().size(), 1);
  EXPECT_EQ(m_undo->getSizeMgr().getPushedCount(), 1);
  EXPECT_TRUE(abortOpenModeTransactions(m_doc, true));
  // No transaction was open to abort: the hook's own warning, which it asks to ignore.
  EXPECT_TRUE(hasWarning(takeWarnings(), "Trying to end non-existent transaction"));
  EXPECT_EQ(m_doc->getOwnerFamilyId(), ElementId());
  EXPECT_FALSE(abortOpenModeTransactions(m_doc, true));
}

TEST_F(UndoBlocksTest, AbortingOpenModesRollsBackTheOpenTransactionAndTheModesBlock) {
  beginBlock();
  enterFamilyMode();
  commit(2.0);
  begin();
  change(m_b, 7.0);
  EXPECT_TRUE(abortOpenModeTransactions(m_doc, true));
  EXPECT_EQ(m_doc->getOwnerFamilyId(), ElementId());
  EXPECT_EQ(a(), 1.0);
  EXPECT_EQ(b(), 1.0);
  EXPECT_TRUE(m_undo->getBlockStarts().isEmpty());
  EXPECT_TRUE(m_undo->getOpenTransactions().isEmpty());
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
}

// Before: an abort with no block open lowered the marker's count below zero, and the next
// block begun there lost its start: undoing it went on past it.
TEST_F(UndoBlocksTest, ABlockCountNeverGoesBelowZero) {
  commit(1.5);
  abortBlock();
  EXPECT_TRUE(hasWarning(takeWarnings(), "Transaction Marker is not block marker!"));
  EXPECT_EQ(blockCountAtCurrent(), 0);
  beginBlock();
  commit(2.0);
  commit(3.0);
  endBlock();
  m_undo->undoRedoTransactionBlock(true);
  EXPECT_EQ(a(), 1.5);
  EXPECT_EQ(m_undo->getNumUndoItems(), 1);
}

// Before: the open transaction's records stopped the abort at once and stayed behind,
// uncommitted, after their transaction was dropped.
TEST_F(UndoBlocksTest, AbortingABlockWithAnOpenTransactionRollsItBackToo) {
  beginBlock();
  commit(2.0);
  begin();
  change(m_b, 5.0);
  abortBlock();
  EXPECT_TRUE(
      hasWarning(takeWarnings(), "please abort transaction before calling abortTransactionBlock"));
  EXPECT_EQ(a(), 1.0);
  EXPECT_EQ(b(), 1.0);
  EXPECT_TRUE(m_undo->isTransactionClean());
  EXPECT_TRUE(m_undo->getOpenTransactions().isEmpty());
  commit(3.0);
  EXPECT_EQ(m_undo->getNumUndoItems(), 1);
}

TEST_F(UndoBlocksTest, ABlockIsNotUndoneWhileATransactionIsOpen) {
  beginBlock();
  commit(2.0);
  endBlock();
  begin();
  m_undo->undoRedoTransactionBlock(true);
  EXPECT_TRUE(hasWarning(takeWarnings(), "please abort transaction before calling"));
  EXPECT_EQ(a(), 2.0);
  end();
}

TEST_F(UndoBlocksTest, AnAbortedInternalTransactionRestoresOnlyWhatChangedInsideIt) {
  begin();
  change(m_a, 2.0);
  m_undo->beginUndoInternalTransaction();
  change(m_a, 3.0);
  change(m_b, 3.0);
  m_undo->endOrAbortUndoInternalTransaction(EoaType::kAbort);
  EXPECT_EQ(a(), 2.0);
  EXPECT_EQ(b(), 1.0);
  EXPECT_EQ(openTags(), tagOf("R", m_a)) << "the enclosing transaction's record is untouched";
  end();
  m_undo->undoTransactions(1);
  EXPECT_EQ(a(), 1.0);
}

TEST_F(UndoBlocksTest, AnEndedInternalTransactionKeepsOnlyTheEarlierRecordOfAnElement) {
  begin();
  change(m_a, 2.0);
  m_undo->preTouchAppearance(m_b);
  m_undo->beginUndoInternalTransaction();
  change(m_a, 3.0);
  change(m_b, 3.0);
  m_undo->endOrAbortUndoInternalTransaction(EoaType::kEnd);
  // An appearance record holds no state: the modification of m_b inside must stay.
  EXPECT_EQ(openTags(), tagOf("R", m_a) + tagOf("A", m_b) + tagOf("R", m_b));
  abort();
  EXPECT_EQ(a(), 1.0);
  EXPECT_EQ(b(), 1.0);
}

// Before: aborting lowered the transaction id counter, so that the element put back and the
// document data (stamped inside) matched the next transaction's counter and their next
// change went unrecorded.
TEST_F(UndoBlocksTest, AfterAnAbortedInternalTransactionTheNextTransactionRecordsAgain) {
  begin();
  change(m_a, 2.0);
  m_undo->beginUndoInternalTransaction();
  remove(m_b);
  m_doc->setDisplayAccuracy(5);
  m_undo->endOrAbortUndoInternalTransaction(EoaType::kAbort);
  ASSERT_NE(elem(m_b), nullptr);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 2);
  end();

  begin();
  change(m_b, 6.0);
  m_doc->setDisplayAccuracy(4);
  Arr<const UndoItem*> open = m_undo->getOpenRecords();
  ASSERT_EQ(open.size(), 2);
  EXPECT_EQ(open[0]->undoPrintThis(), tagOf("R", m_b));
  EXPECT_NE(dynamic_cast<const UndoDocItem*>(open[1]), nullptr);
  end();
  m_undo->undoTransactions(1);
  EXPECT_EQ(b(), 1.0);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 2);
}

TEST_F(UndoBlocksTest, AnInternalAbortWithoutItsMarkerStopsAtTheEnclosingTransaction) {
  commit(2.0);
  begin();
  change(m_b, 4.0);
  m_undo->endOrAbortUndoInternalTransaction(EoaType::kAbort);
  EXPECT_TRUE(hasWarning(takeWarnings(), "didn't end at internal transaction marker!"));
  EXPECT_EQ(b(), 1.0);
  EXPECT_EQ(a(), 2.0) << "committed work is not touched";
  EXPECT_TRUE(m_undo->isTransactionClean());
  end();
  EXPECT_EQ(m_undo->getNumUndoItems(), 1);
}

// What a merge of two documents asks of each document's undo manager: a record that asks
// its own manager to undo or redo while that manager is undoing is ignored (the partner of
// a pair finds the first document busy); the redo records can be destroyed for good; and
// one transaction inside an open block is undone and redone alone, the block staying open.
TEST_F(UndoBlocksTest, WhatAMergeAsksOfTheUndoManager) {
  // A record that calls back into the manager that holds it, as a partner record would
  // when the partner is the document being undone.
  struct CallsBack : UndoItem {
    explicit CallsBack(UndoMgr* undo) : m_undo(undo) {}
    void undo(bool) override {
      ++m_calls;
      m_undo->undoTransactions(1);
      m_undo->redoTransactions(1);
    }
    UndoMgr* m_undo;
    int m_calls = 0;
  };
  commit(1.5);
  begin();
  change(m_a, 2.0);
  auto* record = new CallsBack(m_undo);
  m_undo->addUndoItem(Owner<UndoItem>(record));
  end();
  commit(3.0);
  const int steps = m_undo->getNumUndoItems();
  m_undo->undoTransactions(2);
  EXPECT_EQ(record->m_calls, 1);
  EXPECT_EQ(a(), 1.5) << "two steps back, no third from inside";
  EXPECT_EQ(m_undo->getNumUndoItems(), steps - 2);
  m_undo->redoTransactions(1);
  EXPECT_EQ(record->m_calls, 2);
  EXPECT_EQ(a(), 2.0);
  EXPECT_EQ(m_undo->getNumRedoItems(), 1);

  m_undo->destroyRedoItems();
  EXPECT_EQ(m_undo->getNumRedoItems(), 0);
  m_undo->redoTransactions(1);
  EXPECT_EQ(a(), 2.0) << "nothing is left to redo";
  commit(4.0);
  m_undo->undoTransactions(1);
  EXPECT_EQ(a(), 2.0) << "the history goes on from there";

  beginBlock();
  commit(5.0);
  commit(6.0);
  m_undo->undoTransactions(1);
  EXPECT_EQ(a(), 5.0);
  EXPECT_EQ(m_undo->getNumBlockTransactions(), 1) << "the block is still open";
  m_undo->redoTransactions(1);
  EXPECT_EQ(a(), 6.0);
  EXPECT_EQ(m_undo->getNumBlockTransactions(), 2);
  endBlock();
  m_undo->undoRedoTransactionBlock(true);
  EXPECT_EQ(a(), 2.0) << "the whole block goes as one";
}

} // namespace
