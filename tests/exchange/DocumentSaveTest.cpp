// Saving a document: the check of an existing target against the document's history, the
// corrupt and failure-mode refusals, copies under a foreign file type, the recovery name,
// the question before a document in a merge closes, and the guards of a save brought back
// on every path.
#include "dialogs/DialogShellExtensions.h"
#include "frame/AnswerSource.h"
#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "model/PostSaveAction.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/ShellCommands.h"
#include "shell/document/MFCDoc.h"
#include "support/SampleDocuments.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Extensions that hand out a guard for every save and count what it brought back.
class GuardingExtensions : public DialogShellExtensions {
public:
  struct Guard : PostSaveAction {
    explicit Guard(int& restored) : m_restored(restored) {}
    void operator()(ADocument*&) override { ++m_restored; }
    int& m_restored;
  };
  int suspendInPlaceFamilyForSave(ADocument*, Owner<PostSaveAction>* resume) override {
    ++suspended;
    resume->reset(new Guard(restored));
    return 0;
  }
  int suspended = 0;
  int restored = 0;
};

class DocumentSaveTest : public ::testing::Test {
protected:
  DocumentSaveTest() : m_scopedAnswers(&m_answers) {
    m_dir = fs::temp_directory_path() /
            ("zolmo_save_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    ShellExtensions::install(&m_extensions);
    fillSampleDocument(m_shell, UT_Metric);
    m_shell.setDocTemplate(&m_template);
  }
  ~DocumentSaveTest() override {
    ShellExtensions::install(nullptr);
    takePostedCommands();
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }
  AString path(const char* name) const { return AString((m_dir / name).string()); }
  // The ids of the message boxes and dialogs asked since the last call.
  std::vector<unsigned> asked() {
    std::vector<unsigned> ids;
    for (const DialogQuestion& q : m_answers.questions()) ids.push_back(q.id);
    m_answers = ScriptedAnswerSource();
    return ids;
  }
  // Changes the model in a transaction of its own.
  static void change(MFCDoc& shell) {
    ADocument* doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    doc->setDisplayAccuracy(doc->getDisplayAccuracy() == 2 ? 3 : 2);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    // An edit of the user's: its episode is kept in the history when the document is saved.
    doc->getHistoryForWrite().markCurrentEpisodeUsed();
    shell.SetModifiedFlag(true);
  }

  ScopedWarnCapture m_warnings;
  ScriptedAnswerSource m_answers;
  ScopedAnswerSource m_scopedAnswers;
  GuardingExtensions m_extensions;
  MFCDocTemplate m_template{126, 126, false};
  MFCDoc m_shell;
  fs::path m_dir;
};

TEST_F(DocumentSaveTest, TheTargetIsCheckedAgainstTheDocumentsHistory) {
  ASSERT_TRUE(m_shell.DoSave(path("p.zmo"), true)) << m_shell.getLastError();
  EXPECT_TRUE(asked().empty()) << "a new file asks nothing";
  change(m_shell);
  ASSERT_TRUE(m_shell.DoSave(path("p.zmo"), true));
  EXPECT_TRUE(asked().empty()) << "our own unchanged file asks nothing";
  EXPECT_FALSE(m_shell.IsModified());

  // Another copy of the project changes the file: the next save asks Replace or Merge.
  MFCDoc other;
  ASSERT_TRUE(other.OnOpenDocument(path("p.zmo")));
  change(other);
  ASSERT_TRUE(other.OnSaveDocument(path("p.zmo")));
  const std::string theirs = readBytes(path("p.zmo").astr());
  change(m_shell);
  m_answers.push(IDCANCEL);
  EXPECT_FALSE(m_shell.DoSave(path("p.zmo"), true));
  EXPECT_EQ(asked(), std::vector<unsigned>{DialogShellExtensions::kReplaceOrMergeDialog});
  EXPECT_EQ(readBytes(path("p.zmo").astr()), theirs) << "cancelled: the file is theirs";
  EXPECT_TRUE(m_shell.IsModified());
  m_answers.push(DialogShellExtensions::kReplace);
  EXPECT_TRUE(m_shell.DoSave(path("p.zmo"), true));
  EXPECT_NE(readBytes(path("p.zmo").astr()), theirs);
  EXPECT_EQ(asked(), std::vector<unsigned>{DialogShellExtensions::kReplaceOrMergeDialog});

  // An unrelated document is named by its short name; No asks for another name (none is
  // chosen here, so nothing is saved), Yes replaces it.
  MFCDoc stranger;
  fillSampleDocument(stranger, UT_Imperial);
  ASSERT_TRUE(stranger.OnSaveDocument(path("q.zmo")));
  change(m_shell);
  m_answers.push(IDNO);
  EXPECT_FALSE(m_shell.DoSave(path("q.zmo"), true));
  ASSERT_FALSE(m_answers.questions().empty());
  EXPECT_EQ(m_answers.questions()[0].id, 38582u);
  EXPECT_NE(m_answers.questions()[0].text.astr().find("The file q.zmo already exists"),
            std::string::npos)
      << m_answers.questions()[0].text.astr();
  asked();
  m_answers.push(IDYES);
  EXPECT_TRUE(m_shell.DoSave(path("q.zmo"), true));
  EXPECT_EQ(m_shell.GetPathName(), path("q.zmo"));
}

TEST_F(DocumentSaveTest, CorruptAndFailureModeDocumentsAreNotSaved) {
  ASSERT_TRUE(m_shell.OnSaveDocument(path("p.zmo")));
  const std::string before = readBytes(path("p.zmo").astr());
  change(m_shell);
  m_shell.setModelCorrupt(true);
  EXPECT_FALSE(m_shell.onFileSave());
  EXPECT_FALSE(m_shell.onFileSaveAs());
  EXPECT_EQ(asked(), (std::vector<unsigned>{38540, 38540}));
  EXPECT_EQ(m_shell.SaveModified(), 1) << "a corrupt document closes without the question";
  m_shell.setModelCorrupt(false);

  m_shell.getADocument()->setFailureMode(true);
  EXPECT_FALSE(m_shell.DoSave(path("p.zmo"), true));
  EXPECT_EQ(asked(), std::vector<unsigned>{38760});
  m_shell.getADocument()->setFailureMode(false);
  EXPECT_EQ(readBytes(path("p.zmo").astr()), before);
  EXPECT_TRUE(m_shell.IsModified());
}

TEST_F(DocumentSaveTest, AForeignFileTypeIsWrittenAsACopy) {
  ASSERT_TRUE(m_shell.OnSaveDocument(path("p.zmo")));
  change(m_shell);
  ASSERT_TRUE(m_shell.DoSave(path("copy.dat"), true)) << m_shell.getLastError();
  EXPECT_TRUE(fs::exists(path("copy.dat").astr()));
  EXPECT_EQ(m_shell.GetPathName(), path("p.zmo")) << "the document keeps its name";
  EXPECT_TRUE(m_shell.IsModified()) << "its own file was not written";
  EXPECT_FALSE(m_shell.getADocument()->getUndoMgr()->isAtCurrSaveLoc());
}

TEST_F(DocumentSaveTest, TheRecoveryNameGoesBeforeTheFileNamesDot) {
  m_shell.setAppendedSaveName(true, AString(L"(Recovery)"));
  const struct {
    const char* path;
    const char* proposed;
  } cases[] = {
      {"/plans/house.zmo", "/plans/house(Recovery).zmo"},
      {"/plans/house", "/plans/house(Recovery)"},
      {"/lib.v2/house", "/lib.v2/house(Recovery)"},
      {"/plans/.hidden", "/plans/.hidden(Recovery)"},
  };
  for (const auto& c : cases) {
    m_shell.SetPathName(AString(c.path));
    EXPECT_EQ(m_shell.getProposedSaveName().astr(), c.proposed) << c.path;
  }
}

TEST_F(DocumentSaveTest, ClosingInMergeModeAsksToCancelTheMerge) {
  MFCDoc other;
  other.OnNewDocument(UT_Metric);
  m_shell.linkMergePartner(&other);
  takePostedCommands();
  m_answers.push(IDNO);
  EXPECT_EQ(m_shell.SaveModified(), 0);
  EXPECT_TRUE(takePostedCommands().isEmpty());
  m_answers.push(IDYES);
  EXPECT_EQ(m_shell.SaveModified(), 0) << "the document stays open";
  Arr<unsigned> posted = takePostedCommands();
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0], 1391u);
  EXPECT_EQ(asked(), (std::vector<unsigned>{38614, 38614}));
  m_shell.leaveMergeMode(nullptr, nullptr);
}

TEST_F(DocumentSaveTest, TheInPlaceGuardComesBackAlsoWhenTheSaveFails) {
  ASSERT_TRUE(m_shell.DoSave(path("p.zmo"), true));
  EXPECT_EQ(m_extensions.suspended, 1);
  EXPECT_EQ(m_extensions.restored, 1);
  // A save that fails (the target is a folder) brings it back too.
  fs::create_directories(m_dir / "folder.zmo");
  change(m_shell);
  EXPECT_FALSE(m_shell.DoSave(path("folder.zmo"), true));
  EXPECT_EQ(m_extensions.suspended, 2);
  EXPECT_EQ(m_extensions.restored, 2);
  EXPECT_TRUE(m_shell.IsModified());
  EXPECT_EQ(m_shell.GetPathName(), path("p.zmo"));
}

} // namespace
