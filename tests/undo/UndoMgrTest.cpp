// The undo manager on a document of the model alone: its switches, the records the write
// barriers make (at most one per object and transaction, holding the state from before), the
// folds of deletions into earlier records, the transaction protocol with undo, redo, abort
// and append, the save location, and the debug trace.

#include "undo/UndoTestDocument.h"

#include "regen/RegenStepRepository.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoItem.h"

namespace {

// Drives an undo manager through its own calls and checks the history, the open records and the
// model after each step. Two tests build a bare manager without a document, while the fixture
// tests use m_undo and m_doc together. There a change to an element first makes an open record;
// end() turns the open records into a step of the history, and abort() rolls them back. Tests that
// count steps take a baseline or flush first, because adding their elements may itself leave
// history.
bool hasWarning(const std::vector<std::string>& warnings, const std::string& text) {
  for (const std::string& w : warnings)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

using UndoMgrTest = UndoDocTest;

TEST(UndoMgrCounts, ANewManagerIsDisabledOnceAndTheSecondCountFollowsItsFlag) {
  std::unique_ptr<UndoMgrInterface> undo(createUndoMgr(nullptr));
  EXPECT_FALSE(undo->isUndoEnabled());
  EXPECT_TRUE(undo->isTransactionClean());
  EXPECT_EQ(undo->getDisableCount(), 1);

  undo->enableUndo(false);
  EXPECT_TRUE(undo->isUndoEnabled());
  // The true flag selects the second count. Two disables take it to 2, so the first enable leaves
  // 1 and undo stays off; the second enable reaches 0 and undo is on again.
  undo->disableUndo(true);
  undo->disableUndo(true);
  undo->enableUndo(true);
  EXPECT_FALSE(undo->isUndoEnabled());
  EXPECT_TRUE(undo->isInModScopeUpdate());
  undo->enableUndo(true);
  EXPECT_TRUE(undo->isUndoEnabled());
  EXPECT_FALSE(undo->isInModScopeUpdate());

  // Both counts are back at zero here, so one more enable has no disable to match and must throw
  // instead of going negative. The handler has to be alive for both checks.
  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(undo->enableUndo(false), DbgCrashException);
  EXPECT_THROW(undo->endOrAbortUndoInternalTransaction(EoaType(3)), DbgCrashException);
}

TEST(UndoMgrCounts, RegenerationOutsideATransactionWarnsUnlessAllowedOnce) {
  std::unique_ptr<UndoMgrInterface> undo(createUndoMgr(nullptr));
  ScopedWarnCapture warnings;
  // The permission covers a single regeneration: the first callingRegen() uses it up silently, and
  // the second one warns.
  undo->allowRegenOutsideUndo();
  undo->callingRegen();
  EXPECT_TRUE(warnings.reports().empty());
  undo->callingRegen();
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("Calling regen outside of undo transaction!"),
            std::string::npos);
}

TEST_F(UndoMgrTest, AnElementIsRecordedOncePerTransactionWithItsStateFromBefore) {
  ElementId id = add();
  // Taken after add(), so that the final count measures just the two transactions below.
  int undoable = m_undo->getNumUndoItems();
  begin(kName, id);
  elem(id)->setValue(2.0);
  elem(id)->setValue(3.0);
  // A third touch, made directly on the barrier, still finds the record made by the first
  // setValue().
  m_undo->preTouchElement(id);
  EXPECT_EQ(openTags(), tagOf("R", id));
  const auto* rec = m_undo->getOpenRecords()[0]->asUndoElement();
  ASSERT_TRUE(rec && rec->getSavedRec());
  auto* saved = dynamic_cast<const UndoElem*>(rec->getSavedRec()->getElement());
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(saved, elem(id)) << "a deep copy, not the live element";
  EXPECT_EQ(saved->m_value, 1.0);
  // The most current copy is the state saved in the record (1.0), not the live element, which
  // already holds 3.0.
  EXPECT_EQ(m_undo->getMostCurrentElementCopy(id), saved);
  end();

  begin(kName, id);
  elem(id)->setValue(4.0);
  EXPECT_EQ(m_undo->getOpenRecords().size(), 1) << "the next transaction records it again";
  end();
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable + 2);
}

TEST_F(UndoMgrTest, AnAppearanceRecordDoesNotKeepTheModificationRecordAway) {
  ElementId id = add();
  begin(kName, id);
  // The order matters: the appearance record comes first and must not count as the element's
  // modification record. The second preTouchElement() then finds the R record and adds nothing.
  m_undo->preTouchAppearance(id);
  m_undo->preTouchElement(id);
  m_undo->preTouchElement(id);
  EXPECT_EQ(openTags(), tagOf("A", id) + tagOf("R", id));
  end();
}

TEST_F(UndoMgrTest, DeletionsFoldIntoTheEarlierRecordsOfTheirTransaction) {
  ElementId kept = add(1.0);
  begin();
  // The value goes from 1.0 to 7.0 before the deletion. The folded record must take over the copy
  // saved by the modification, or the undo below would bring back 7.0.
  change(kept, 7.0);
  remove(kept);
  EXPECT_EQ(openTags(), tagOf("D", kept)) << "modified, then deleted: one deletion record";
  ElementId passing = add();
  remove(passing);
  EXPECT_EQ(openTags(), tagOf("D", kept)) << "created, then deleted: nothing";
  end();
  m_undo->undoTransactions(1);
  ASSERT_NE(elem(kept), nullptr);
  EXPECT_EQ(elem(kept)->m_value, 1.0) << "the state from before the transaction";
  EXPECT_FALSE(m_doc->isElementValid(passing));

  int undoable = m_undo->getNumUndoItems();
  int records = m_undo->getItemCount();
  begin();
  ElementId again = add();
  remove(again);
  // Checked before end(): the deletion has already cancelled the creation record, so the commit
  // finds nothing to mark.
  EXPECT_TRUE(m_undo->isTransactionClean());
  end();
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable) << "an empty transaction leaves no step";
  EXPECT_EQ(m_undo->getItemCount(), records);
}

TEST_F(UndoMgrTest, UndoRedoAndCommitMoveThePositionBetweenMarkers) {
  ElementId id = add();
  // Without the flush, adding the element could count as a step of its own. The history now starts
  // at value 1.0 and gains exactly three steps.
  m_undo->flushUndoManager();
  for (double v : {2.0, 3.0, 4.0}) {
    begin();
    change(id, v);
    end();
  }
  EXPECT_EQ(m_undo->getNumUndoItems(), 3);
  // Asking for 5 steps when 3 exist stops at the start of the history, where the current position
  // is null.
  m_undo->undoTransactions(5);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
  EXPECT_EQ(m_undo->getNumRedoItems(), 3);
  EXPECT_EQ(m_undo->getCurrent(), nullptr);
  EXPECT_EQ(elem(id)->m_value, 1.0);
  m_undo->undoTransactions(1);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0) << "nothing more to undo";

  // The values by position are 1.0, 2.0, 3.0 and 4.0, so two redos from the start reach 3.0 and
  // leave one step to redo.
  m_undo->redoTransactions(2);
  EXPECT_EQ(elem(id)->m_value, 3.0);
  EXPECT_EQ(m_undo->getNumRedoItems(), 1);
  // Abort keeps the redo side: a redo after it is still the one before.
  begin();
  change(id, 9.0);
  abort();
  EXPECT_EQ(m_undo->getNumRedoItems(), 1);
  m_undo->redoTransactions(1);
  EXPECT_EQ(elem(id)->m_value, 4.0);
  // A commit after an undo drops what could be redone, names and all.
  m_undo->undoTransactions(1);
  // The undo left two steps behind the position. This commit becomes the third and replaces the
  // step that led to 4.0, hence a count of 3 again.
  begin();
  change(id, 6.0);
  end();
  EXPECT_EQ(m_undo->getNumRedoItems(), 0);
  EXPECT_EQ(m_undo->getRedoTransactionNameId(0), -1);
  EXPECT_EQ(m_undo->getNumUndoItems(), 3);
}

TEST_F(UndoMgrTest, RedoOnAnEmptyHistoryDoesNothing) {
  m_undo->flushUndoManager();
  m_undo->redoTransactions(1);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
  EXPECT_EQ(m_undo->getCurrent(), nullptr);
  EXPECT_FALSE(m_undo->isRedoValid());
  EXPECT_FALSE(m_undo->isUndoValid());
}

// Before: a redo while records of an open transaction existed threaded the redo side onto
// them. Now a redo rolls them back first, as an undo does.
TEST_F(UndoMgrTest, RedoWithAnOpenTransactionRollsItsRecordsBackFirst) {
  ElementId redone = add();
  ElementId open = add();
  int undoable = m_undo->getNumUndoItems();
  begin();
  change(redone, 2.0);
  end();
  // Leaves one step on the redo side before the next transaction opens, so that the redo below has
  // both open records and a step to deal with.
  m_undo->undoTransactions(1);
  begin();
  change(open, 5.0);
  EXPECT_TRUE(m_undo->isUndoValid()) << "open records can be aborted";
  // The open change of 5.0 is rolled back to 1.0 first, and only then is the step that sets 2.0
  // replayed.
  m_undo->redoTransactions(1);
  EXPECT_EQ(elem(redone)->m_value, 2.0);
  EXPECT_EQ(elem(open)->m_value, 1.0);
  EXPECT_TRUE(m_undo->isTransactionClean());
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable + 1);
  EXPECT_EQ(m_undo->getNumRedoItems(), 0);
  end();
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable + 1) << "nothing was left to commit";
  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(redone)->m_value, 1.0);
  EXPECT_EQ(elem(open)->m_value, 1.0);
}

TEST_F(UndoMgrTest, AnAppendedCommitJoinsThePreviousTransaction) {
  ElementId first = add();
  ElementId second = add();
  int undoable = m_undo->getNumUndoItems();
  // A name different from kName, so that the check below can tell which of the two names the
  // joined step keeps.
  begin(38641);
  change(first, 2.0);
  end(38641);
  begin(kName, ElementId(), true);
  change(second, 3.0);
  end(kName, true);
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable + 1);
  EXPECT_EQ(m_undo->getUndoTransactionNameId(0), 38641) << "under the earlier name";
  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(first)->m_value, 1.0);
  EXPECT_EQ(elem(second)->m_value, 1.0);
}

TEST_F(UndoMgrTest, AnAppendedCommitWithNothingToJoinThrowsTheHistoryAway) {
  ElementId id = add();
  // The flush removes any earlier transaction that the appended commit could join.
  m_undo->flushUndoManager();
  begin(kName, ElementId(), true);
  change(id, 3.0);
  end(kName, true);
  EXPECT_EQ(m_undo->getItemCount(), 0);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
  EXPECT_EQ(elem(id)->m_value, 3.0) << "the change stays, and cannot be undone";
}

TEST_F(UndoMgrTest, TheUserMayChangeOnlyTheElementsRegisteredForIt) {
  ElementId registered = add();
  ElementId other = add();
  begin(kName, registered);
  elem(registered)->setValue(2.0);
  EXPECT_TRUE(takeWarnings().empty());
  // This element was not passed to begin(), so changing it as the user warns. takeWarnings() also
  // empties the list, which the later check for no warnings relies on.
  elem(other)->setValue(2.0);
  EXPECT_TRUE(hasWarning(takeWarnings(), "This element should not be changed by user."));
  {
    // Regeneration changes what depends on the change: that is no user's change.
    RegenStepRepository::NoSteps executing(m_doc->getRegenStepRepository());
    m_undo->preTouchElement(other);
  }
  {
    UserChangeSetter notTheUser(m_doc, false);
    m_undo->preTouchElement(other);
  }
  EXPECT_TRUE(takeWarnings().empty());
  end();
  // The registration lasts no longer than the transaction it was made for.
  EXPECT_FALSE(m_undo->isElementRegisteredForUserChange(registered));
}

TEST_F(UndoMgrTest, TheFirstUserChangeInAnEpisodeAlsoTouchesTheElementsItNames) {
  ElementId a = add();
  ElementId b = add();
  // Ends the episode in which the elements were added, so that the change to a below is the first
  // one in a new episode.
  m_doc->endEpisode(false);
  elem(a)->m_touchesToo.append(b);
  begin();
  change(a, 2.0);
  EXPECT_EQ(openTags(), tagOf("R", a) + tagOf("R", b));
  EXPECT_TRUE(m_undo->isElementRegisteredForUserChange(b));
  // The value of b never changed, yet being touched along with a stamps it with the current
  // episode.
  EXPECT_EQ(m_doc->getElementHistory(b).m_lastModificationDate, m_doc->currentEpisodeId());
  end();
  begin();
  change(a, 3.0);
  EXPECT_EQ(openTags(), tagOf("R", a)) << "a second change in the episode does not";
  end();
}

TEST_F(UndoMgrTest, CollectingListsTheElementsRecorded) {
  ElementId a = add();
  ElementId b = add();
  begin();
  Arr<ElementId> collected;
  m_undo->startCollectingElements(&collected);
  // The second change to a makes no new record, so a is listed once. The list follows the order of
  // recording, which gives {a, b}.
  change(a, 2.0);
  change(a, 3.0);
  change(b, 2.0);
  m_undo->finishCollectingElements();
  change(b, 4.0);
  end();
  EXPECT_EQ(collected, (Arr<ElementId>{a, b}));
}

TEST_F(UndoMgrTest, AModificationThatChangedNothingBecomesAnAppearanceRecord) {
  ElementId same = add(1.0);
  ElementId changed = add(1.0);
  DebugModeTable::ScopedMode report(23, true);
  begin(38641);
  // Writing 1.0 over 1.0 still passes the write barrier and makes a modification record. It is at
  // the end of the transaction that the record is found to hold no difference.
  change(same, 1.0);
  change(changed, 2.0);
  end(38641);
  std::vector<std::string> warnings = takeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Vacuous undo record for element of type UndoElem element id " +
                             std::to_string(same.asInt()) +
                             " in transaction of type \"Apply\".  Replacing extraneous item "
                             "with appearance change.  "),
            std::string::npos)
      << warnings[0];
  // Walking back from the marker meets the newest record first. The appearance record sits where
  // the vacuous one was, before the record of the element changed later.
  const UndoItem* marker = m_undo->getCurrent();
  ASSERT_TRUE(marker && marker->isTransactionMarker());
  EXPECT_EQ(marker->getPrevious()->undoPrintThis(), tagOf("R", changed));
  EXPECT_EQ(marker->getPrevious()->getPrevious()->undoPrintThis(), tagOf("A", same));
}

TEST_F(UndoMgrTest, TransientElementsAreNotRecorded) {
  ElementId id = add();
  begin();
  elem(id)->setTransient(m_doc, true);
  EXPECT_EQ(openTags(), tagOf("D", id)) << "turning transient is recorded as a deletion";
  end();
  begin();
  // The element is transient by now, so neither the touch nor the removal leaves a record.
  m_undo->preTouchElement(id);
  remove(id);
  EXPECT_TRUE(m_undo->isTransactionClean());
  end();
}

TEST_F(UndoMgrTest, TheLatestRecordDecidesTheMostCurrentCopy) {
  ElementId id = add();
  begin();
  elem(id)->setTransient(m_doc, true);
  elem(id)->setTransient(m_doc, false);
  // Turning back is recorded as a creation and does not cancel the deletion before it. The
  // deletion record is older, so it is not consulted for the copy.
  EXPECT_EQ(openTags(), tagOf("D", id) + tagOf("C", id));
  EXPECT_EQ(m_undo->getMostCurrentElementCopy(id), nullptr)
      << "a creation record holds no copy, older records notwithstanding";
  end();
  EXPECT_EQ(m_undo->getMostCurrentElementCopy(ElementId(99999)), nullptr);
}

TEST_F(UndoMgrTest, UpdatingTemporaryElementsRecordsNothing) {
  ElementId id = add();
  begin();
  // Disabling with true puts the manager in the mod scope update state. A deletion there warns and
  // is not recorded.
  m_undo->disableUndo(true);
  remove(id);
  m_undo->enableUndo(true);
  EXPECT_TRUE(hasWarning(takeWarnings(),
                         "Creation/Deletion/SetTransient of elements not allowed in "
                         "UpdateTempElements!  Please fix."));
  EXPECT_TRUE(m_undo->isTransactionClean());
  end();
}

TEST_F(UndoMgrTest, TransactionsNestToThreeAndRefuseARecordingOneWithoutAppend) {
  ElementId id = add();
  begin(1);
  begin(2);
  begin(3);
  // The fourth begin is refused and not pushed, so three ends are enough to close everything.
  begin(4);
  EXPECT_TRUE(hasWarning(takeWarnings(), "Too many open transactions: 1 2 3 and 4"));
  EXPECT_EQ(m_undo->getOpenTransactions().size(), 3);
  // Nesting worked above because nothing had been recorded yet. With this record open, a begin
  // without append is refused, and the stack still holds 1, 2 and 3.
  change(id, 2.0);
  begin(5);
  EXPECT_TRUE(hasWarning(takeWarnings(), "Already in middle of transaction"));
  end(3);
  end(2);
  end(1);
  EXPECT_TRUE(m_undo->getOpenTransactions().isEmpty());
  end(1);
  EXPECT_TRUE(hasWarning(takeWarnings(), "Trying to end non-existent transaction"));
}

TEST_F(UndoMgrTest, TheTraceFollowsEveryStepWhileDebugMode1IsSet) {
  // Static, so that the lambda can write to it without capturing anything; it is cleared because
  // it would outlive one run of the test.
  static std::string s_trace;
  s_trace.clear();
  UndoMgr::TraceSink previous =
      UndoMgr::setTraceSink([](const std::string& line) { s_trace += line; });
  ElementId id = add();
  {
    DebugModeTable::ScopedMode trace(1, true);
    begin(kName, id);
    elem(id)->setValue(2.0);
    end();
    m_undo->undoTransactions(1);
  }
  // The sink is still installed here, so the missing "redo: " line shows that the debug mode, not
  // the sink, stops the trace.
  m_undo->redoTransactions(1);
  // Put back before the checks, so that later tests do not write into this buffer.
  UndoMgr::setTraceSink(previous);
  for (const char* expected :
       {"pushing transaction", "add: (R", "marking: ", "after mark transaction: ", "*T",
        "popping transaction", "undoing: (R", "undo: ", "after undo transactions: "})
    EXPECT_NE(s_trace.find(expected), std::string::npos) << expected;
  EXPECT_EQ(s_trace.find("redo: "), std::string::npos) << "nothing once the switch is off";
}

} // namespace
