// The merge end to end on two copies of one project: its start from a file, the ghosts,
// Apply, Finish and Quit, and undo and redo of the finished merge.
#include "MergeFixture.h"

#include "exchange/ConflictResolutionState.h"
#include "exchange/ElementCorrespondence.h"
#include "exchange/GhostElement.h"
#include "model/DocumentHistory.h"

namespace {

constexpr unsigned kApply = 1390, kFinish = 1389, kQuit = 1391, kAcceptAll = 1388,
                   kRejectAll = 33326;

using MergeEndToEnd = MergeFixture;

// Both copies start from elements 1 and 2 with values 10 and 20. The other copy then adds 3 with a
// reference to 1 and sets 2 to 21, while the active copy sets 1 to 11. No element is changed on
// both sides, so the merge has changes to apply but no conflict to resolve.
TEST_F(MergeEndToEnd, TheOtherCopysAdditionAndChangeComeOverAndFinishIsOneUndoStep) {
  begin(A());
  add(A(), 1, 10);
  add(A(), 2, 20);
  end(A());
  const AString theirs = makeOtherCopy([this](ADocument* doc) {
    add(doc, 3, 30, {1});
    change(doc, 2, 21);
  });
  begin(A());
  change(A(), 1, 11);
  end(A());
  // Taken after the active copy's own change, so it holds 1 at 11 and 2 still at 20. It serves
  // twice: to show that the ghosts leave the model alone, and as the state one undo must bring
  // back.
  const Snapshot before = snapshot(A());

  ASSERT_TRUE(startMerge(theirs));
  ASSERT_TRUE(m_active.isInMerge());
  ASSERT_NE(merge(), nullptr);
  EXPECT_FALSE(merge()->hasUnresolvedConflicts());
  EXPECT_TRUE(merge()->hasChangesToApply());
  // A ghost of the addition stands in the active document, and one of the changed element.
  EXPECT_EQ(merge()->state(true).addedGhosts().size(), 1);
  // Only element 2 counts here. Element 1 was changed in the active copy alone and must not appear
  // among the changes made there.
  EXPECT_EQ(merge()->state(true).pairedGhosts().size(), 1);
  EXPECT_EQ(merge()->state(true).changedThereOnly().size(), 1);
  EXPECT_EQ(snapshot(A()), before) << "ghosts are no elements of the model";

  ASSERT_TRUE(command(kApply));
  // Each entry gives an element's id, its value and the ids it refers to: 1 keeps this copy's 11,
  // 2 takes the other's 21, and 3 arrives with its reference to 1 intact.
  const Snapshot merged{{1, {11, {}}}, {2, {21, {}}}, {3, {30, {1}}}};
  EXPECT_EQ(snapshot(A()), merged);
  EXPECT_EQ(snapshot(O()), merged) << "both copies agree after Apply";
  EXPECT_FALSE(merge()->hasChangesToApply());

  // The answer has to be queued before the command, because a question is put while Finish is
  // still running.
  m_answers.push(IDNO);
  ASSERT_TRUE(command(kFinish));
  EXPECT_FALSE(m_active.isInMerge());
  EXPECT_EQ(snapshot(A()), merged);
  EXPECT_TRUE(m_template.documents().empty()) << "the reference closed";

  // Undoing a single step must reach the state before the merge, so nothing from the start, Apply
  // or Finish may remain as a step of its own. Neither undo nor redo may bring the merge mode
  // back.
  A()->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_FALSE(m_active.isInMerge());
  EXPECT_EQ(snapshot(A()), before);
  A()->getUndoMgrForWrite()->redoTransactions(1);
  EXPECT_FALSE(m_active.isInMerge());
  EXPECT_EQ(snapshot(A()), merged);
}

TEST_F(MergeEndToEnd, QuitRightAfterTheStartLeavesTheActiveCopyAsItWas) {
  begin(A());
  add(A(), 1, 10);
  end(A());
  const AString theirs = makeOtherCopy([this](ADocument* doc) { add(doc, 2, 20); });
  const Snapshot before = snapshot(A());
  const int undoSteps = A()->getUndoMgr()->getNumUndoItems();
  ASSERT_TRUE(startMerge(theirs));
  // The GUIDs are copied out while the merge is running, since Quit closes the other document.
  // Episodes that the active history also knows are left out: they are shared and rightly stay.
  std::vector<AString> theirEpisodes;
  for (int i = 0; i < O()->getHistory().getEpisodeCount(); ++i)
    if (O()->getHistory().getEpisode(i).isValid() &&
        !A()->getHistory().hasEpisode(O()->getHistory().getEpisode(i).getGuid()))
      theirEpisodes.push_back(O()->getHistory().getEpisode(i).getGuid());
  ASSERT_TRUE(command(kQuit));
  EXPECT_FALSE(m_active.isInMerge());
  EXPECT_EQ(snapshot(A()), before);
  EXPECT_TRUE(m_template.documents().empty());
  EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), undoSteps) << "no undo history of the merge";
  // The imported episodes keep their places without their GUIDs.
  for (const AString& guid : theirEpisodes) EXPECT_FALSE(A()->getHistory().hasEpisode(guid));
}

TEST_F(MergeEndToEnd, ACopyOfAnotherHistoryIsRefusedWithoutATrace) {
  // This project comes from its own OnNewDocument and not from makeOtherCopy, so it shares no
  // history with the active one.
  MFCDoc stranger;
  stranger.setDocTemplate(&m_template);
  stranger.OnNewDocument(UT_Metric);
  begin(stranger.getADocument());
  add(stranger.getADocument(), 7, 70);
  end(stranger.getADocument());
  const AString file((m_dir / "stranger.zmo").string());
  ASSERT_TRUE(stranger.OnSaveDocument(file));
  begin(A());
  add(A(), 1, 10);
  end(A());
  const int undoSteps = A()->getUndoMgr()->getNumUndoItems();
  EXPECT_FALSE(startMerge(file));
  EXPECT_FALSE(m_active.isInMerge());
  ASSERT_FALSE(m_answers.questions().empty());
  EXPECT_EQ(m_answers.questions().back().id, 10655u);
  EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), undoSteps);
  // A refused start must also close any block transaction it opened. One left open would swallow
  // the user's next edits, and the unchanged step count alone would not show it.
  EXPECT_EQ(A()->getUndoMgr()->getNumBlockTransactions(), 0);
}

} // namespace
