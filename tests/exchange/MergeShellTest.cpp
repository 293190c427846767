// The merge through the shell: what a file's header tells of its history, a second merge
// refused while one runs (also from the save path), the active document's own file of
// another history named "your version", a Resolve undone from the other document, and an
// Apply that fails part way, an open copy whose file no longer reads, and the Merge command
// given through the main window and replayed from its journal.
#include "MergeFixture.h"
#include "support/InstalledRun.h"
#include "support/JournalTestKit.h"
#include "support/TestFrameHost.h"

#include "dialogs/DialogShellExtensions.h"
#include "exchange/ConflictResolutionState.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/CArchive.h"
#include "tarnel/AutoName.h"
#include "tarnel/Options.h"
#include "undo/UndoMgr.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr unsigned kApply = 1390, kAccept = 33290, kQuitMerge = 1391, kMergeCommand = 33122;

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
    const ADocumentMerge::HistoryComparison c =
        ADocumentMerge::compareHistoryWithFile(&m_active, r.path);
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
  EXPECT_EQ(A()->getUndoMgr()->getNumBlockTransactions(), 1)
      << "the merge's block is still the only one";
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
  EXPECT_EQ(text.rfind(L"projects your version and ", 0), 0u)
      << m_answers.questions().back().text.astr();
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

// The user gives Merge from the main window: the file dialog opens in the project folder,
// the chosen copy is merged, and the project folder becomes the copy's. The recorded
// journal, played with nobody answering, starts the same merge of the same file.
TEST_F(MergeShell, TheMergeCommandAsksInTheProjectFolderAndItsJournalStartsTheSameMerge) {
  const AString theirs = prepare();
  const std::filesystem::path copies = m_dir / "copies";
  std::filesystem::create_directories(copies);
  const AString moved((copies / "theirs.zmo").string());
  std::filesystem::rename(theirs.astr(), moved.astr());
  const AString projects((m_dir / "projects").string());
  std::filesystem::create_directories(projects.astr());
  // What the test sets is put back on every path.
  struct Restore {
    AString folder = Options::instance().getProjectPath();
    AString current = AutoName::currentDirectory();
    TestFrameHost host;
    DialogShellExtensions dialogs;
    ShellExtensions* extensions = ShellExtensions::get();
    Restore() {
      JournalHost::install(&host);
      ShellExtensions::install(&dialogs);
    }
    ~Restore() {
      testMainFrame().SetActiveView(nullptr, nullptr);
      ShellExtensions::install(extensions);
      JournalHost::install(nullptr);
      Options::instance().setProjectPath(folder);
      AutoName::setCurrentDirectory(current);
    }
  } restore;
  Options::instance().setProjectPath(projects);
  testMainFrame().SetActiveView(nullptr, &m_active);
  const auto giveMerge = [] {
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kMergeCommand, 0), 0);
  };
  const Snapshot before = snapshot(A());

  // The user cancels first: nothing starts.
  std::string recorded;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    m_answers.value(AString());
    giveMerge();
    EXPECT_FALSE(m_active.isInMerge());
    AString askedIn;
    m_answers.m_onQuestion = [&](const DialogQuestion&) { askedIn = AutoName::currentDirectory(); };
    m_answers.value(moved);
    giveMerge();
    m_answers.m_onQuestion = nullptr;
    recorded = journal.stopRecording();
    EXPECT_EQ(askedIn.astr(), projects.astr()) << "the dialog opens in the project folder";
  }
  EXPECT_EQ(Options::instance().getProjectPath().astr(), copies.string());
  ASSERT_TRUE(m_active.isInMerge());
  ASSERT_NE(reference(), nullptr);
  EXPECT_EQ(reference()->GetPathName(), moved);
  const Snapshot merging = snapshot(A());
  EXPECT_FALSE(enabled(kMergeCommand)) << "no second merge while one runs";
  ASSERT_TRUE(command(kQuitMerge));
  ASSERT_FALSE(m_active.isInMerge());
  EXPECT_EQ(snapshot(A()), before);
  EXPECT_NE(recorded.find("\"FileDialog\""), std::string::npos) << recorded;

  // The closed reference window was the frame's last active one: the user's project is
  // made active again before the replay, as at the recording.
  testMainFrame().SetActiveView(nullptr, &m_active);
  JournalPlaybackResult played;
  {
    ScopedJournalMgr journal;
    const int asked = static_cast<int>(m_answers.questions().size());
    played = journal.playText(recorded);
    EXPECT_EQ(static_cast<int>(m_answers.questions().size()), asked) << "nobody was asked";
  }
  EXPECT_TRUE(played.finished) << played.message.astr();
  ASSERT_TRUE(m_active.isInMerge());
  EXPECT_EQ(reference()->GetPathName(), moved);
  EXPECT_EQ(snapshot(A()), merging);
  ASSERT_TRUE(command(kQuitMerge));
}

// The file to merge is open as a document of its own, found through the application:
// the merge reads it again first. When that file no longer reads, the merge stops before
// anything changes: the active document leaves no undo trace and starts no merge, and the
// open copy keeps its model, its unsaved change and its modified flag.
class MergeOpenCopy : public MergeFixture {
protected:
  ~MergeOpenCopy() override { m_app.reset(); }

  InstalledRun m_run{"zolmo-merge-"};
  std::unique_ptr<MFCApp> m_app;
};

TEST_F(MergeOpenCopy, AnOpenCopyWhoseFileFailsToRevertStopsTheMergeAndChangesNothing) {
  begin(A());
  add(A(), 1, 10);
  end(A());
  const AString shared((m_dir / "shared.zmo").string());
  ASSERT_TRUE(m_active.OnSaveDocument(shared));
  const AString theirs((m_dir / "theirs.zmo").string());
  std::filesystem::copy_file(shared.astr(), theirs.astr());
  // A readable document stream, stored flat and damaged, in place of the copy's file.
  std::string contents;
  {
    CArchive ar(CArchive::store);
    m_active.Serialize(ar);
    contents = ar.getBuffer();
  }
  std::string damaged = contents;
  damaged[damaged.size() / 2] ^= 0x5a;

  m_app.reset(new MFCApp);
  m_app->m_installedFolder = AString((m_run.root() / "install").string());
  ASSERT_TRUE(m_app->InitInstance({AString(L"/Embedding")}));
  MFCDoc* active = m_app->OpenDocumentFile(shared);
  ASSERT_NE(active, nullptr);
  ADocument* ours = active->getADocument();
  begin(ours);
  change(ours, 1, 12);
  end(ours);

  const struct {
    const char* what;
    bool modified;
    std::string bytes;
  } rows[] = {
      {"an unchanged copy, a damaged byte", false, damaged},
      {"a copy with unsaved work, a damaged byte", true, damaged},
      {"a copy with unsaved work, a truncated file", true, contents.substr(0, contents.size() / 2)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(theirs.astr());
    std::filesystem::copy_file(shared.astr(), theirs.astr());
    MFCDoc* copy = m_app->OpenDocumentFile(theirs);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, active);
    ADocument* model = copy->getADocument();
    if (r.modified) {
      begin(model);
      change(model, 1, 11);
      end(model);
      copy->SetModifiedFlag(true);
    }
    const Snapshot ourBefore = snapshot(ours), theirBefore = snapshot(model);
    const int ourSteps = ours->getUndoMgr()->getNumUndoItems();
    const int theirSteps = model->getUndoMgr()->getNumUndoItems();
    const size_t documents = m_app->getBuildingTemplate()->documents().size();
    std::ofstream(theirs.astr(), std::ios::binary | std::ios::trunc) << r.bytes;

    const size_t asked = m_answers.questions().size();
    // The question whether to lose the copy's unsaved work: yes.
    if (r.modified) m_answers.push(IDYES);
    EXPECT_FALSE(active->mergeWithFile(theirs, true, false));
    ASSERT_EQ(m_answers.questions().size(), asked + (r.modified ? 2 : 1));
    if (r.modified) {
      EXPECT_EQ(m_answers.questions()[asked].id, 38638u);
    }
    const std::string why = m_answers.questions().back().text.astr();
    EXPECT_NE(why.find("Failed to revert to theirs.zmo"), std::string::npos) << why;

    EXPECT_FALSE(active->isInMerge());
    EXPECT_EQ(active->getMergePartner(), nullptr);
    EXPECT_EQ(snapshot(ours), ourBefore);
    EXPECT_EQ(ours->getUndoMgr()->getNumUndoItems(), ourSteps);
    EXPECT_EQ(ours->getUndoMgr()->getNumBlockTransactions(), 0);
    EXPECT_EQ(copy->getADocument(), model) << "the copy keeps its model";
    EXPECT_EQ(snapshot(model), theirBefore);
    EXPECT_EQ(model->getUndoMgr()->getNumUndoItems(), theirSteps);
    EXPECT_EQ(copy->IsModified(), r.modified);
    EXPECT_EQ(copy->GetPathName(), MFCDocManager::expandPathName(theirs));
    EXPECT_FALSE(copy->isInMerge());
    EXPECT_EQ(m_app->getBuildingTemplate()->documents().size(), documents)
        << "no document opened instead";
    m_app->getBuildingTemplate()->closeDocument(copy);
  }
}

} // namespace
