// The merge through the shell: what a file's header tells of its history, a second merge
// refused while one runs (also from the save path), the active document's own file of
// another history named "your version", a Resolve undone from the other document, and an
// Apply that fails part way.
#include "MergeFixture.h"

#include "exchange/ConflictResolutionState.h"
#include "shell/ShellExtensions.h"
#include "undo/UndoMgr.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr unsigned kApply = 1390, kAccept = 33290;

// The save path's "Replace or Merge?" answered Merge.
class MergeAnswer : public ShellExtensions {
public:
  int runDialog(ShellDialog, ShellDialogData&) override { return IDCANCEL; }
  ReplaceOrMerge askReplaceOrMerge(const AString&) override {
    ++m_asked;
    return ReplaceOrMerge::Merge;
  }
  int m_asked = 0;
};

// The shared project holds 1 and 2; both copies change 1, the other copy adds 3.
class MergeShell : public MergeFixture {
protected:
  AString prepare() {
    begin(A());
    add(A(), 1, 10);
    add(A(), 2, 20);
    end(A());
    const AString theirs = makeOtherCopy([this](ADocument* doc) {
      change(doc, 1, 11);
      add(doc, 3, 30);
    });
    begin(A());
    change(A(), 1, 12);
    end(A());
    return theirs;
  }
  bool questionAsked(unsigned id) const {
    for (const auto& q : m_answers.questions())
      if (q.id == id) return true;
    return false;
  }
};

TEST_F(MergeShell, AFilesHeaderTellsWhetherItSharesTheHistoryAndBringsAnEpisode) {
  const AString theirs = prepare();
  const AString own((m_dir / "own.zmo").string());
  ASSERT_TRUE(m_active.OnSaveDocument(own));
  const AString strangers((m_dir / "stranger.zmo").string());
  {
    MFCDoc stranger;
    stranger.setDocTemplate(&m_template);
    stranger.OnNewDocument(UT_Metric);
    begin(stranger.getADocument());
    add(stranger.getADocument(), 7, 70);
    end(stranger.getADocument());
    ASSERT_TRUE(stranger.OnSaveDocument(strangers));
  }
  const AString damaged((m_dir / "damaged.zmo").string());
  std::ofstream(damaged.astr()) << "not a project";
  struct Row {
    const char* what;
    AString path;
    bool shares, newEpisode;
  };
  const std::vector<Row> rows = {
      {"the document's own file", own, true, false},
      {"a copy changed elsewhere", theirs, true, true},
      {"a project of another history", strangers, false, false},
      {"a damaged file", damaged, false, false},
      {"no file", AString((m_dir / "none.zmo").string()), false, false},
  };
  for (const Row& r : rows) {
    const ADocumentMerge::HistoryComparison c = ADocumentMerge::compareHistoryWithFile(&m_active, r.path);
    EXPECT_EQ(c.sharesHistory, r.shares) << r.what;
    EXPECT_EQ(c.hasNewEpisode, r.newEpisode) << r.what;
  }
  EXPECT_TRUE(m_template.documents().empty()) << "only the headers were read";
}

TEST_F(MergeShell, ASecondMergeIsRefusedWhileOneRunsAndTheFirstGoesOn) {
  const AString theirs = prepare();
  // A third copy of the shared project, changed elsewhere: saving over it offers a merge.
  const AString third((m_dir / "third.zmo").string());
  std::filesystem::rename(theirs.astr(), third.astr());
  const AString second = makeOtherCopy([this](ADocument* doc) { change(doc, 2, 22); });
  EXPECT_EQ(second, theirs);
  ASSERT_TRUE(startMerge(theirs));
  ADocumentMerge* running = merge();
  const size_t open = m_template.documents().size();

  EXPECT_FALSE(m_active.mergeWithFile(third, true, true));
  EXPECT_TRUE(questionAsked(38644));
  EXPECT_FALSE(reference()->mergeWithFile(third, true, true)) << "nor from the reference document";

  MergeAnswer answer;
  ShellExtensions* previous = ShellExtensions::get();
  ShellExtensions::install(&answer);
  const bool saved = m_active.DoSave(third, true);
  ShellExtensions::install(previous);
  EXPECT_EQ(answer.m_asked, 1) << "the save over a file changed elsewhere offers the merge";
  EXPECT_FALSE(saved);

  EXPECT_TRUE(m_active.isInMerge());
  EXPECT_EQ(merge(), running) << "the running merge is kept";
  EXPECT_EQ(m_template.documents().size(), open) << "no third document opened";
  EXPECT_EQ(A()->getUndoMgr()->getNumBlockTransactions(), 1) << "the merge's block is still the only one";
  ASSERT_TRUE(command(1391));
  EXPECT_FALSE(m_active.isInMerge());
}

TEST_F(MergeShell, TheDocumentsOwnFileOfAnotherHistoryIsYourVersion) {
  begin(A());
  add(A(), 1, 10);
  end(A());
  const AString own((m_dir / "own.zmo").string());
  ASSERT_TRUE(m_active.OnSaveDocument(own));
  // Someone else's project replaced the file since.
  {
    MFCDoc stranger;
    stranger.setDocTemplate(&m_template);
    stranger.OnNewDocument(UT_Metric);
    begin(stranger.getADocument());
    add(stranger.getADocument(), 7, 70);
    end(stranger.getADocument());
    ASSERT_TRUE(stranger.OnSaveDocument(own));
  }
  const Snapshot before = snapshot(A());
  const int undoSteps = A()->getUndoMgr()->getNumUndoItems();
  // As the save path starts it: the stored file, not an open copy.
  EXPECT_FALSE(m_active.mergeWithFile(own, false, false));
  ASSERT_FALSE(m_answers.questions().empty());
  EXPECT_EQ(m_answers.questions().back().id, 10655u);
  const std::wstring text = m_answers.questions().back().text.wstr();
  EXPECT_EQ(text.rfind(L"projects your version and ", 0), 0u) << m_answers.questions().back().text.astr();
  EXPECT_FALSE(m_active.isInMerge());
  EXPECT_EQ(snapshot(A()), before);
  EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), undoSteps);
  EXPECT_EQ(A()->getUndoMgr()->getNumBlockTransactions(), 0);
}

TEST_F(MergeShell, AResolveUndoneFromTheOtherDocumentUndoesItsPairOnce) {
  ASSERT_TRUE(startMerge(prepare()));
  ADocumentMerge* m = merge();
  const ConflictResolutionState start[2] = {m->state(true), m->state(false)};
  ASSERT_TRUE(command(kAccept));
  m->applyToolToElement(A(), idOf(A(), 1));
  ASSERT_TRUE(m->state(true).kept().contains(idOf(A(), 1)));
  const ConflictResolutionState resolved[2] = {m->state(true), m->state(false)};
  const int activeSteps = A()->getUndoMgr()->getNumUndoItems();
  const int otherSteps = O()->getUndoMgr()->getNumUndoItems();
  ASSERT_GE(otherSteps, 1);

  O()->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_TRUE(m->state(true) == start[0]);
  EXPECT_TRUE(m->state(false) == start[1]);
  EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), activeSteps - 1) << "the pair, once";
  EXPECT_EQ(O()->getUndoMgr()->getNumUndoItems(), otherSteps - 1);

  O()->getUndoMgrForWrite()->redoTransactions(1);
  EXPECT_TRUE(m->state(true) == resolved[0]);
  EXPECT_TRUE(m->state(false) == resolved[1]);
  EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), activeSteps);

  // Undone from the active document, the same pair goes; its next undo is refused, since
  // it would be Begin Merge.
  A()->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_TRUE(m->state(true) == start[0]);
  EXPECT_EQ(O()->getUndoMgr()->getNumUndoItems(), otherSteps - 1);
  EXPECT_FALSE(enabled(33032));
  EXPECT_TRUE(m_active.isInMerge());
}

TEST_F(MergeShell, AnApplyThatFailsLeavesBothDocumentsAndBothStatesAsTheyWere) {
  ASSERT_TRUE(startMerge(prepare()));
  ADocumentMerge* m = merge();
  m->resolveAllFrom(A(), true); // Accept All from the active canvas
  const Snapshot ours = snapshot(A());
  const Snapshot theirs = snapshot(O());
  const ConflictResolutionState resolved[2] = {m->state(true), m->state(false)};
  const int activeSteps = A()->getUndoMgr()->getNumUndoItems();
  const int otherSteps = O()->getUndoMgr()->getNumUndoItems();
  for (bool failActive : {true, false}) {
    SCOPED_TRACE(failActive ? "the active part fails" : "the other part fails");
    ADocumentMerge::injectApplyFailure(failActive ? A() : O());
    ASSERT_TRUE(command(kApply));
    ADocumentMerge::injectApplyFailure(nullptr);
    EXPECT_EQ(snapshot(A()), ours);
    EXPECT_EQ(snapshot(O()), theirs);
    EXPECT_TRUE(m->state(true) == resolved[0]);
    EXPECT_TRUE(m->state(false) == resolved[1]);
    EXPECT_EQ(A()->getUndoMgr()->getNumUndoItems(), activeSteps);
    EXPECT_EQ(O()->getUndoMgr()->getNumUndoItems(), otherSteps);
    EXPECT_EQ(m->getTransactionState(), 3);
    EXPECT_TRUE(m->hasChangesToApply());
  }
  ASSERT_TRUE(command(kApply));
  const Snapshot merged{{1, {12, {}}}, {2, {20, {}}}, {3, {30, {}}}};
  EXPECT_EQ(snapshot(A()), merged);
  EXPECT_EQ(snapshot(O()), merged);
}

} // namespace
