// Transactions along the roads that cross each other: changes around internal
// transactions, trial scopes inside and outside a transaction, elements that turn transient
// and back, elements deleted and added again at their id, views made and deleted in one
// transaction, and histories across editing episodes. Each test is the shortest sequence
// of document calls that once went wrong.

#include "undo/UndoTestDocument.h"

#include "model/ADocumentFailure.h"
#include "model/ElementHistory.h"

namespace {

class UndoRoadsTest : public UndoDocTest {};

TEST_F(UndoRoadsTest, ATransactionIsUndoneToItsStartWhateverInternalTransactionsRanInside) {
  // Changed before, inside and after an internal transaction that is ended or aborted,
  // and left at its starting value, or not.
  struct Case {
    EoaType internal;
    double last;
  } cases[] = {
      {EoaType::kEnd, 2.0}, {EoaType::kAbort, 2.0}, {EoaType::kEnd, 4.0}, {EoaType::kAbort, 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "internal " << c.internal.getValue() << ", last " << c.last);
    ElementId e = add(2.0);
    begin();
    change(e, 1.0);
    m_undo->beginUndoInternalTransaction();
    change(e, 3.0);
    m_undo->endOrAbortUndoInternalTransaction(c.internal);
    change(e, c.last);
    end();
    m_undo->undoTransactions(1);
    EXPECT_EQ(elem(e)->m_value, 2.0);
    m_undo->redoTransactions(1);
    EXPECT_EQ(elem(e)->m_value, c.last);
  }
}

TEST_F(UndoRoadsTest, ADeletionFoldsIntoTheNewestRecordOfItsElement) {
  // The element's newest record in the transaction is a creation (it turned transient and
  // back, or it was added again at its id): the deletion takes that creation away, and
  // the older records still put back the state from before the transaction.
  enum Road { TransientRoundTrip, AddedAgainAtItsId };
  for (Road road : {TransientRoundTrip, AddedAgainAtItsId}) {
    for (bool commit : {false, true}) {
      SCOPED_TRACE(testing::Message() << "road " << road << (commit ? ", undone" : ", aborted"));
      ElementId e = add(2.0);
      std::string before = stored();
      begin();
      change(e, 5.0);
      m_undo->beginUndoInternalTransaction();
      m_undo->endOrAbortUndoInternalTransaction(EoaType::kEnd);
      if (road == TransientRoundTrip) {
        elem(e)->setTransient(m_doc, true);
        elem(e)->setTransient(m_doc, false);
      } else {
        remove(e);
        auto* again = new UndoElem(ControlledDocAccess(m_doc));
        again->m_value = 9.0;
        m_doc->addElement(again, e);
      }
      remove(e);
      EXPECT_EQ(elem(e), nullptr);
      if (commit) {
        end();
        m_undo->undoTransactions(1);
      } else {
        abort();
      }
      ASSERT_NE(elem(e), nullptr);
      EXPECT_EQ(elem(e)->m_value, 2.0);
      EXPECT_TRUE(stored() == before);
      if (commit) {
        m_undo->redoTransactions(1);
        EXPECT_EQ(elem(e), nullptr);
      }
    }
  }
}

TEST_F(UndoRoadsTest, NothingChangedInATrialScopeSurvivesIt) {
  // Elements recorded by earlier transactions of the document, changed or deleted in a
  // trial, inside a transaction of the document and outside one.
  Arr<ElementId> ids;
  for (int i = 0; i < 6; ++i) ids.append(add(10.0 + i));
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "inside a transaction" : "between transactions");
    std::string before = stored();
    if (inTransaction) begin();
    {
      ADocUndoAndFailureSwapper trial(m_doc);
      for (ElementId id : ids) change(id, 7.0);
    }
    EXPECT_TRUE(stored() == before) << "changed in a trial";
    {
      ADocUndoAndFailureSwapper trial(m_doc);
      for (ElementId id : ids) remove(id);
    }
    EXPECT_TRUE(stored() == before) << "deleted in a trial";
    if (inTransaction) abort();
  }
  // What a trial deleted and put back is recorded by the document's next transaction.
  begin();
  for (ElementId id : ids) change(id, 5.0);
  end();
  m_undo->undoTransactions(1);
  for (int i = 0; i < ids.size(); ++i) EXPECT_EQ(elem(ids[i])->m_value, 10.0 + i) << i;
}

TEST_F(UndoRoadsTest, RedoGivesBackTheHistoriesOfTheTransaction) {
  // In a later episode: an element changed to its own value (the record becomes an
  // appearance record) and an element that turns transient and back.
  ElementId e = add(3.0);
  ElementId t = add(4.0);
  m_doc->endEpisode(false);
  begin();
  change(e, 3.0);
  elem(t)->setTransient(m_doc, true);
  elem(t)->setTransient(m_doc, false);
  end();
  const ElementHistory eAfter = m_doc->getElementHistory(e);
  const ElementHistory tAfter = m_doc->getElementHistory(t);
  std::string after = stored();
  m_undo->undoTransactions(1);
  m_undo->redoTransactions(1);
  for (ElementId id : {e, t}) {
    const ElementHistory& now = m_doc->getElementHistory(id);
    const ElementHistory& then = id == e ? eAfter : tAfter;
    EXPECT_EQ(now.m_originalId, then.m_originalId) << id.asInt();
    EXPECT_EQ(now.m_creationDate, then.m_creationDate) << id.asInt();
    EXPECT_EQ(now.m_lastModificationDate, then.m_lastModificationDate) << id.asInt();
  }
  EXPECT_TRUE(stored() == after);
}

TEST_F(UndoRoadsTest, TheCloseDeletesTheElementsMarkedMoribundAndNoOthers) {
  // Marked out of id order, marked and cleared, marked in a transaction that was aborted
  // (the flag stays, and the next transaction that records anything deletes it), marked
  // before being added.
  ElementId a = add(), b = add(), c = add(), d = add(), e = add();
  begin();
  change(a, 2.0);
  elem(c)->setMoribund(true);
  elem(a)->setMoribund(true);
  elem(b)->setMoribund(true);
  elem(b)->setMoribund(false);
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName), 4);
  EXPECT_EQ(elem(a), nullptr);
  EXPECT_NE(elem(b), nullptr);
  EXPECT_EQ(elem(c), nullptr);

  begin();
  elem(d)->setMoribund(true);
  abort();
  EXPECT_NE(elem(d), nullptr) << "an abort deletes nothing";
  begin();
  change(e, 3.0);
  auto* fresh = new UndoElem(ControlledDocAccess(m_doc));
  fresh->setMoribund(true);
  m_doc->addElement(fresh);
  ElementId f = fresh->id();
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName), 4);
  EXPECT_EQ(elem(d), nullptr);
  EXPECT_EQ(elem(f), nullptr);
  EXPECT_NE(elem(e), nullptr);
  // Undone, the elements come back; the marks they carried do not delete them again until
  // a transaction records something.
  m_undo->undoTransactions(2);
  EXPECT_NE(elem(a), nullptr);
  EXPECT_NE(elem(d), nullptr);
}

} // namespace

namespace {} // namespace
