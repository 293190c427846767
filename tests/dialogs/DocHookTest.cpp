// The termination hook of a document: what it rolls back (only what is open: committed work
// stays), when it offers the "(Recovery)" copy and what the offer looks like, and that a
// broken invariant in the running program reaches it before the program stops.

#include "model/DocHook.h"

#include "dialogs/adocumentwarningdialog.h"
#include "frame/AnswerSource.h"
#include "journal/JournalMgr.h"
#include "model/EditTestSupport.h"
#include "model/MessageIds.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "shell/document/MFCDoc.h"
#include "support/ShellProject.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks what handleTerminateProgram of a document's hook leaves behind and returns. The fixture
// commits or opens width changes on one element, scripts the answers the user would give, calls
// the hook directly and then reads the width, the shared flag and the questions asked. The death
// tests go the whole way instead: a child process stops in dbgCrash, and the parent judges it by
// its stderr and by the recovery file on disk. An answer source has to be installed before the
// hook runs, because the hook takes its answer from there.
constexpr int kName = 1;

/// An empty folder of the temporary folder, the same for every process that asks.
fs::path scratchFolder(const char* name) {
  // The path depends only on the name, with no process id or random part. The death tests run
  // their statement in a child process that works out the path again, and parent and child must
  // arrive at the same folder.
  fs::path dir = fs::temp_directory_path() / (std::string("zolmo_dochook_") + name);
  std::error_code ec;
  // The error code overload does not throw, so a folder that already exists is simply used again.
  fs::create_directories(dir, ec);
  return dir;
}
// The numbers of the dialog's buttons, used both as scripted answers and to look up captions.
// TheOfferNamesTheDocumentAndItsButtons ties each number to its caption.
constexpr int kExitProgram = 3;
constexpr int kSaveRecovery = 4;

class DocHookTest : public EditTest {
public:
  // Hides the base class member of the same name to give the tests the MFCDoc interface. The cast
  // relies on shellProject building an MFCDoc, and the object stays owned by the base.
  MFCDoc* const m_shell;

  DocHookTest() : EditTest(&shellProject), m_shell(static_cast<MFCDoc*>(EditTest::m_shell.get())) {
    m_x = addDep()->id();
  }

  // Looks the element up by id on each call, so no test holds an element pointer across a
  // rollback.
  DepElem* x() const { return dynamic_cast<DepElem*>(m_doc->getElement(m_x)); }
  // Needs an open transaction. The setter call comes first because it records the element for
  // undo; m_width is a plain field, and writing it alone would give the rollback nothing to
  // restore.
  void setWidth(double w) {
    x()->setFamilyId(ElementId());
    x()->m_width = w;
  }
  void commitWidth(double w) {
    beginTransaction();
    setWidth(w);
    endTransaction();
  }
  // Calls the hook directly, so the process goes on and the result can be compared. In these tests
  // -1 means the hook did its work, -2 that no recovery copy could be offered, and 0 that it
  // stayed out. The flag is set to true first, so a false afterwards can only come from this call.
  int terminate(bool flag = true) {
    DocHook hook(m_doc);
    m_out = true;
    return hook.handleTerminateProgram(Hook::kSeverityFatal, flag, &m_out);
  }

  ElementId m_x;
  bool m_out = true;
};

// One row of the table test: what to do before the hook runs, the answers waiting for it, and the
// state expected afterwards. inTransaction comes last with a default, so only a row that leaves a
// transaction open has to name it.
struct HookCase {
  const char* name;
  std::function<void(DocHookTest&)> before;
  bool flag;
  std::vector<int> answers;
  int result;
  double widthAfter;
  bool offered;    ///< the dialog was shown
  bool outCleared; ///< the hook cleared the shared flag
  bool inTransaction = false;
};

TEST_F(DocHookTest, EachCaseRollsBackWhatIsOpenAndOffersTheCopyWhenThereAreChanges) {
  const std::vector<HookCase> cases = {
      {"nothing changed since the save: nothing to offer",
       [](DocHookTest& t) { t.undo()->setCurrSaveLoc(); },
       true,
       {},
       -1,
       1.0,
       false,
       false},
      {"the open change is rolled back, and what is left is saved",
       [](DocHookTest& t) {
         // The save position is set before the transaction opens. Once the width goes back from
         // 4.0 to 1.0 the document equals what was saved, so no question is expected.
         t.undo()->setCurrSaveLoc();
         t.beginTransaction();
         t.setWidth(4.0);
       },
       true,
       {},
       -1,
       1.0,
       false,
       false},
      {"committed work stays when nothing is open, and is offered",
       [](DocHookTest& t) {
         // Two commits, so that a hook undoing one step too many would show: the width would be
         // 6.0 and not 7.0.
         t.commitWidth(6.0);
         t.commitWidth(7.0);
       },
       true,
       {kExitProgram},
       -1,
       7.0,
       true,
       true},
      {"an empty open transaction is aborted and the committed work before it stays",
       [](DocHookTest& t) {
         // The open transaction holds no change. Aborting it must not reach back to the commit
         // before it, so 6.0 stays.
         t.commitWidth(6.0);
         t.beginTransaction();
       },
       true,
       {kExitProgram},
       -1,
       6.0,
       true,
       true},
      {"an open change goes, the committed one before it stays",
       [](DocHookTest& t) {
         // The width goes from 1.0 to 6.0 by a commit and to 8.0 in the open transaction. Only the
         // last step is rolled back, which leaves 6.0 as unsaved work to offer.
         t.commitWidth(6.0);
         t.beginTransaction();
         t.setWidth(8.0);
       },
       true,
       {kExitProgram},
       -1,
       6.0,
       true,
       true},
      {"told to stay out of the way, it does nothing",
       [](DocHookTest& t) {
         // With the flag false the open change must survive: the width stays 4.0, the transaction
         // stays open and the result is 0.
         t.beginTransaction();
         t.setWidth(4.0);
       },
       false,
       {},
       0,
       4.0,
       false,
       false,
       true},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswerSource source;
    for (int a : c.answers) source.push(a);
    ScopedAnswerSource installed(&source);
    // The cases share one document. Each one relies on the end of the loop body having put the
    // width back to 1.0 with no transaction open.
    c.before(*this);
    EXPECT_EQ(terminate(c.flag), c.result);
    EXPECT_EQ(x()->m_width, c.widthAfter);
    EXPECT_EQ(!source.questions().empty(), c.offered);
    EXPECT_EQ(!m_out, c.outCleared);
    EXPECT_EQ(undo()->isInATransaction(), c.inTransaction);
    // The last case leaves its transaction open on purpose. It has to be closed before commitWidth
    // begins one of its own.
    if (undo()->isInATransaction()) m_doc->endOrAbortUndoTransaction(EoaType::kAbort, kName);
    // This commit is itself a change since the last save, which is why the cases that expect no
    // offer call setCurrSaveLoc first.
    commitWidth(1.0);
  }
}

TEST_F(DocHookTest, TheOfferNamesTheDocumentAndItsButtons) {
  // The path need not exist, since the scripted answer is Exit Program and nothing is written.
  m_shell->SetPathName(AString(L"/projects/house.zmo"));
  commitWidth(3.0);
  ScriptedAnswerSource source{kExitProgram};
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(terminate(), -1);
  ASSERT_EQ(source.questions().size(), 1u);
  const DialogQuestion& q = source.questions()[0];
  EXPECT_EQ(q.id, 233u);
  EXPECT_EQ(q.text, AString(L"A fatal error has occured.  The application will be terminated.  "
                            L"You will be given the opportunity to save recovery files for all "
                            L"of your changed projects.\tWould you like to save a recovery file "
                            L"for /projects/house.zmo?"));
  EXPECT_EQ(q.captionOf(kSaveRecovery), AString(L"Save Recovery File And Exit"));
  EXPECT_EQ(q.captionOf(kExitProgram), AString(L"Exit Program"));
  EXPECT_FALSE(q.offers(1)) << "no Ignore";
  EXPECT_FALSE(m_shell->isAppendingToSaveName());
  EXPECT_TRUE(m_shell->getAppendedSaveText().isEmpty()) << "Exit Program saves nothing";
}

TEST_F(DocHookTest, SavingTheRecoveryCopyAppendsRecoveryToTheName) {
  const fs::path dir = scratchFolder("append");
  // A real folder this time, because the answer makes the shell write the file.
  m_shell->SetPathName(AString((dir / "house.zmo").string()));
  commitWidth(3.0);
  ScriptedAnswerSource source{kSaveRecovery};
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(terminate(), -1);
  // The appended text can still be read after the save, while the switch that applies it is off
  // again. A later ordinary save therefore goes to the document's own name.
  EXPECT_EQ(m_shell->getAppendedSaveText(), AString(L"(Recovery)"));
  EXPECT_FALSE(m_shell->isAppendingToSaveName()) << "appending stops after the save";
  EXPECT_EQ(x()->m_width, 3.0) << "the copy is saved from the committed work";
  // The text goes in front of the extension: house.zmo becomes house(Recovery).zmo.
  EXPECT_TRUE(fs::exists(dir / "house(Recovery).zmo"));
  fs::remove_all(dir);
}

TEST_F(DocHookTest, DuringPlaybackNoCopyCanBeOffered) {
  commitWidth(3.0);
  JournalMgr mgr;
  // The local manager stands in as the application's, so the hook finds a journal being played.
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  mgr.setPlayingState(JournalMgr::Playing);
  // The script would choose the recovery button, but the dialog does not offer it. The result is
  // -2 and no text is appended, whatever the script says.
  ScriptedAnswerSource source{kSaveRecovery};
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(terminate(), -2);
  // Restored before the first ASSERT, which leaves the function on failure. Otherwise the
  // application would keep a pointer to the destroyed local manager.
  JournalMgr::setAppJournalMgr(previous);
  ASSERT_EQ(source.questions().size(), 1u);
  EXPECT_EQ(source.questions()[0].text,
            AString(L"A fatal error has occured.  The program will now be terminated."));
  EXPECT_FALSE(source.questions()[0].offers(kSaveRecovery));
  EXPECT_EQ(source.questions()[0].captionOf(kExitProgram), AString(L"Exit Program"));
  EXPECT_TRUE(m_shell->getAppendedSaveText().isEmpty());
}

TEST_F(DocHookTest, InDebugMode19TheHookChangesNothing) {
  beginTransaction();
  setWidth(4.0);
  {
    // The mode is on only while the hook runs. The result 0 is the same as when the flag tells the
    // hook to stay out, and the change and its transaction remain for the test to abort.
    DebugModeTable::ScopedMode mode(debugMode::kPassExceptions, true);
    EXPECT_EQ(terminate(), 0);
  }
  EXPECT_EQ(x()->m_width, 4.0);
  EXPECT_TRUE(undo()->isInATransaction());
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, kName);
}

TEST_F(DocHookTest, AWarningDialogHoldingTheTransactionDoesNotKeepTheRollbackAway) {
  ScriptedAnswerSource source;
  ScopedAnswerSource installed(&source);
  commitWidth(2.0);
  beginTransaction();
  setWidth(9.0);
  m_doc->postError(true, true, 33333, qel::Set<ElementId>{m_x}, 0, nullptr, nullptr, 0);
  // Because of the posted error this end does not finish the transaction: the document goes into
  // failure mode and the warning dialog holds the change.
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  ASSERT_TRUE(m_doc->isInFailureMode());
  // Pushed only now, when the warning is already posted, so the answer is there for the hook's
  // question.
  source.push(kExitProgram);
  EXPECT_EQ(terminate(), -1);
  EXPECT_FALSE(m_doc->isInFailureMode());
  // The hook has to do away with the dialog as well as the transaction. The held 9.0 is dropped
  // and the committed 2.0 remains.
  EXPECT_EQ(getDocumentWarningDialog(), nullptr);
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(x()->m_width, 2.0);
}

// Without a shell there is nothing that could save a copy, so the result is -2 as during playback.
// The shared flag is cleared all the same.
TEST(DocHookAlone, ADocumentWithoutShellCanOfferNoRecoveryCopy) {
  ScopedWarnCapture warnings;
  ADocument* doc = ADocument::createADocument(nullptr, UT_Metric);
  doc->getUndoMgrForWrite()->enableUndo(false);
  doc->beginUndoTransaction(kName, ElementId(), false);
  doc->setDisplayAccuracy(4);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  {
    // The inner block ends the hook's life before the document it was made for is destroyed.
    DocHook hook(doc);
    bool out = true;
    EXPECT_EQ(hook.handleTerminateProgram(Hook::kSeverityFatal, true, &out), -2);
    EXPECT_FALSE(out);
  }
  EXPECT_EQ(doc->getDisplayAccuracy(), 4) << "the last committed change is kept";
  ADocument::destroyADocument(doc);
}

// The running program: the default handler of broken invariants goes through the hooks,
// so the document rolls back and offers its recovery copy before the program stops.
class ReportingSource : public AnswerSource {
public:
  // Prints to stderr because EXPECT_DEATH matches its pattern against the child's stderr. The
  // caption shows that the recovery button was really offered before it is chosen.
  std::optional<int> answer(const DialogQuestion& q) override {
    std::fprintf(stderr, "offered: [%s]\n", AString(q.captionOf(kSaveRecovery)).astr().c_str());
    return kSaveRecovery;
  }
};

/// A hook made after the document's: it runs after the document's hook and tells what the
/// shell was asked to save.
class ReportingHook : public Hook {
public:
  explicit ReportingHook(MFCDoc* shell) : m_shell(shell) {}
  int handleTerminateProgram(Severity, bool, bool*) override {
    std::fprintf(stderr, "appended: [%s]\n", m_shell->getAppendedSaveText().astr().c_str());
    return 0;
  }
  MFCDoc* m_shell;
};

TEST(DocHookDeathTest, ABrokenInvariantOffersTheRecoveryCopyBeforeTheProgramStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern fixes the order: first the report of the broken invariant, then the offer, then
  // the appended text. The last part shows that the hooks went on running after the document's
  // hook.
  EXPECT_DEATH(
      {
        setDbgCrashHandler(nullptr); // the program's own handler
        MFCDoc shell;
        shell.OnNewDocument(UT_Metric);
        shell.SetPathName(AString((scratchFolder("offer") / "offered.zmo").string()));
        ADocument* doc = shell.getADocument();
        doc->beginUndoTransaction(kName, ElementId(), false);
        doc->setDisplayAccuracy(4);
        doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
        ReportingSource source;
        ScopedAnswerSource installed(&source);
        ReportingHook after(&shell);
        dbgCrash(__LINE__, __FILE__, "a broken invariant");
      },
      "a broken invariant at line .*offered: \\[Save Recovery File And Exit\\].*appended: "
      "\\[\\(Recovery\\)\\]");
  // The child dies without cleaning up, so the parent removes the folder.
  fs::remove_all(scratchFolder("offer"));
}

// With nobody to answer, the copy is written without asking, beside the document, and
// holds the committed work without the change that was open when the program stopped; a
// second broken invariant while the hook rolls back (a building-module function missing)
// does not cut the hook short.
class FailingBriskoLoader : public ModuleLoader {
public:
  // Fails for a path that contains Brisko, with a reason and a null handle, and passes any other
  // path to the system loader. The rollback then misses just the functions of that module.
  ModuleHandle load(const std::string& path, std::string& failure) override {
    if (path.find("Brisko") != std::string::npos) {
      failure = "removed for the test";
      return nullptr;
    }
    return systemModuleLoader().load(path, failure);
  }
  void* symbol(ModuleHandle module, const char* name) override {
    return systemModuleLoader().symbol(module, name);
  }
};

class DocHookRecoveryTest : public DocHookTest {
public:
  /// The program stops on a broken invariant with a committed and an open change; with
  /// `brokenRollback` the rollback meets a second one. Checks what the program said and
  /// that the copy holds the committed work and not the open change.
  void stopAndReadTheCopy(const char* folder, bool brokenRollback, const char* said) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dir = scratchFolder(folder);
    // A copy left by an earlier run is removed, so the file opened below can only come from this
    // one.
    fs::remove(dir / "house(Recovery).zmo");
    // The statement runs in the child, so the parent's own document never sees the widths 6.0 and
    // 8.0; only stderr and the file carry the result back. If the first save fails, abort also
    // ends the child, but without the expected text, so the test still fails.
    EXPECT_DEATH(
        {
          setDbgCrashHandler(nullptr);
          setAnswerSource(nullptr);
          if (!m_shell->OnSaveDocument(AString((dir / "house.zmo").string()))) std::abort();
          commitWidth(6.0);
          beginTransaction();
          setWidth(8.0);
          FailingBriskoLoader failing;
          ScopedModuleLoader loader(failing);
          if (brokenRollback) registerTesting::resetDllFncResolution();
          dbgCrash(__LINE__, __FILE__, "a broken invariant");
        },
        said);
    MFCDoc copy;
    ASSERT_TRUE(copy.OnOpenDocument(AString((dir / "house(Recovery).zmo").string())))
        << copy.getLastError();
    // The parent's id is valid in the copy because the child ran the same fixture constructor and
    // built the same document.
    auto* e = dynamic_cast<DepElem*>(copy.getADocument()->getElement(m_x));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_width, 6.0) << "the committed work, without the open change";
    fs::remove_all(dir);
  }
};

TEST_F(DocHookRecoveryTest, WithNobodyToAnswerTheCopyIsWrittenBesideTheDocument) {
  stopAndReadTheCopy("plain", false,
                     "a broken invariant at line .*A recovery copy of .*house.zmo was saved as "
                     ".*house\\(Recovery\\)\\.zmo");
}

TEST_F(DocHookRecoveryTest, ASecondBrokenInvariantInTheRollbackDoesNotCutTheHookShort) {
  // The missing function is reported after the first broken invariant, and the recovery message
  // must still follow it. That order shows that the hook carried on to the save.
  stopAndReadTheCopy("twice", true,
                     "a broken invariant at line .*reconcileSketchDialogBars not found.*"
                     "A recovery copy of .*house.zmo was saved as .*house\\(Recovery\\)\\.zmo");
}

TEST(RecoveryName, AnUnsavedDocumentGoesToTheTemporaryFolderAndReplacesNothing) {
  ScopedWarnCapture warnings;
  const fs::path tmp = fs::temp_directory_path();
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  shell.setAppendedSaveName(true, AString(L"(Recovery)"));
  // With no path yet, the name is built from Untitled in the temporary folder.
  EXPECT_EQ(shell.getProposedSaveName().astr(), (tmp / "Untitled(Recovery).zmo").string());
  shell.SetPathName(AString(L"/plans/v1.2/house"));
  // The dot in the folder v1.2 does not start an extension, so the text goes at the very end. The
  // leading dot of .hidden is treated the same way below.
  EXPECT_EQ(shell.getProposedSaveName().astr(), "/plans/v1.2/house(Recovery)");
  shell.SetPathName(AString(L"/plans/.hidden"));
  EXPECT_EQ(shell.getProposedSaveName().astr(), "/plans/.hidden(Recovery)");

  // Two unsaved documents in a row: the second takes the next free name.
  shell.SetPathName(AString());
  ASSERT_TRUE(shell.onFileSaveAs()) << shell.getLastError();
  const std::string first = shell.GetPathName().astr();
  MFCDoc other;
  other.OnNewDocument(UT_Imperial);
  other.setAppendedSaveName(true, AString(L"(Recovery)"));
  ASSERT_TRUE(other.onFileSaveAs()) << other.getLastError();
  const std::string second = other.GetPathName().astr();
  // Only the difference is checked and not the exact names, since a file already in the temporary
  // folder can push even the first copy to another name.
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), tmp);
  MFCDoc check;
  EXPECT_TRUE(check.OnOpenDocument(AString(first))) << "the first copy is whole";
  // The first document is metric and the second imperial. Reading metric units back shows that the
  // second save did not overwrite the first copy.
  EXPECT_EQ(check.getADocument()->getUnitsType(), UT_Metric);
  fs::remove(first);
  fs::remove(second);
  // Without an appended text there is no name to save under.
  MFCDoc plain;
  plain.OnNewDocument(UT_Metric);
  EXPECT_FALSE(plain.onFileSaveAs());
}

} // namespace
