// Closing a transaction: the result codes of endOrAbortUndoTransaction, what is committed,
// joined or rolled back, moribund elements, and the failures posted during the transaction
// as the warning dialog resolves them, modally and modelessly. Also failure mode, the name
// -2, the trial scope and the review of warnings.

#include "canvas/Editor.h"
#include "dialogs/adocumentwarningdialog.h"
#include "frame/AnswerSource.h"
#include "frame/MessageQueue.h"
#include "journal/JournalMgr.h"
#include "model/ADocWarnings.h"
#include "model/ADocumentFailure.h"
#include "model/BasicWarning.h"
#include "model/EditTestSupport.h"
#include "model/MessageIds.h"
#include "shell/application/ShellCommands.h"
#include "shell/document/MFCDoc.h"
#include "support/ShellProject.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kName = 1;
// The tests post each kind with its own pair of leading flags: errors with false, false; alerts
// with true, false; plain warnings with true, true. The pair has to match the kind for a case to
// test what its name says.
constexpr unsigned kError = msg::kCircularDependencies;
constexpr unsigned kAlert = msg::kElementsLoseReferences;
constexpr unsigned kPlain = msg::kRoofAboveMaxHeight;
// A string the tests use as the caption of a fix.
constexpr int kFixCaption = msg::kInvalidInput;
constexpr int kCleanUpName = msg::kCleanUp;

/// A journal recorded before the warning dialog became modeless is playing.
class OldJournalPlaying {
public:
  // m_mgr is declared before m_previous, so it is fully built by the time its address is installed
  // here. Swapping the two members would install an object that does not exist yet.
  OldJournalPlaying() : m_previous(JournalMgr::setAppJournalMgr(&m_mgr)) {
    m_mgr.setPlayingState(JournalMgr::Playing);
    m_mgr.setPlayingDataVersion(AString(L"1.040"));
  }
  // The earlier manager goes back before m_mgr is destroyed, so the application is not left
  // pointing at a dead object.
  ~OldJournalPlaying() { JournalMgr::setAppJournalMgr(m_previous); }

private:
  JournalMgr m_mgr;
  JournalMgr* m_previous;
};

// The cases' lambdas reach into the fixture: everything is public.
class TransactionTest : public EditTest {
public:
  TransactionTest() : EditTest(&shellProject) {
    m_a = addDep()->id();
    m_b = addDep()->id();
    m_steps = undoSteps();
  }

  // Null when the element is gone or is not a DepElem, so callers that use the result directly
  // need the element to exist.
  DepElem* elem(ElementId id) const { return dynamic_cast<DepElem*>(m_doc->getElement(id)); }
  /// A recorded change of a's width.
  void changeA(double width = 5.0) {
    // The setter call goes before the plain write to m_width. Another test below relies on
    // setFamilyId alone to give a transaction a recorded change.
    DepElem* a = elem(m_a);
    a->setFamilyId(ElementId());
    a->m_width = width;
  }
  // Gives -1 once a is deleted, so a comparison fails instead of following a null pointer. The
  // starting width is 1.0, as the joining test shows.
  double widthOfA() const { return elem(m_a) ? elem(m_a)->m_width : -1.0; }

  ElementId m_a, m_b;
  int m_steps = 0;
};

/// The fixture's project for one case of a table, made afresh for each.
class CaseProject : public TransactionTest {
  // Without a body the class would stay abstract and could not be created as a local variable.
  // GoogleTest calls SetUp and TearDown only on tests it runs itself, so a case depends on the
  // constructor and destructor alone.
  void TestBody() override {}
};

// Each value stands for a pair of checks in the loop, on undo steps and a's width. Committed is
// one more step with the new width, Joined the same count with the new width, RolledBack the same
// count with the old width, and FixCommitted one more step with the old width.
enum class Outcome {
  Committed,    ///< the change stands as a new undo step
  Joined,       ///< it stands, joined to the previous step
  RolledBack,   ///< it is gone
  FixCommitted, ///< it is gone, and the fix stands as a new undo step
};

// The table uses designated initializers, which must follow the order of these fields; a field
// left out takes its default. during runs inside the open transaction, and check runs after it has
// closed.
struct CloseCase {
  const char* name;
  std::function<void(TransactionTest&)> during;
  // In the table 1 ends the transaction and 2 aborts it, while -1 and 3 both join the previous
  // step.
  EoaType request;
  // False installs a null source, which means nobody can answer. That differs from a script with
  // no answers in it.
  bool answerSource = false;  ///< a scripted source is installed
  // The warning dialog takes 1 as Ignore, 3 as cancel and 4 as the fix; 99 stands for an answer it
  // does not give.
  std::vector<int> answers{}; ///< what it answers, in order
  bool oldJournal = false;    ///< the dialog runs modally
  // The result alone does not tell the outcome. An alert cancelled on the spot gives 1 and deleted
  // moribund elements give 4, but an error that rolls back gives 0, and so does a held case, whose
  // answer comes after the call has returned.
  int result = 0;             ///< endOrAbortUndoTransaction's result
  bool held = false;          ///< a modeless dialog holds the transaction until answered
  Outcome outcome = Outcome::Committed;
  std::function<void(TransactionTest&, const ScriptedAnswerSource&)> check = nullptr;
};

TEST_F(TransactionTest, ClosingGivesTheResultAndOutcomeOfEachCase) {
  // The inner lambda outlives this call, so it captures fixResult by value. The value is what the
  // fix reports when run: ErrSuccess lets the change commit, ErrFailure rolls it back.
  auto alertWithFix = [](Err fixResult) {
    return [fixResult](TransactionTest& t) {
      t.changeA();
      t.m_doc->postError(true, false, kAlert, qel::Set<ElementId>{t.m_a}, kFixCaption,
                         new TallyCB(static_cast<FailureCallbackType>(50), fixResult), nullptr, 0);
    };
  };
  auto plainWarning = [](TransactionTest& t) {
    t.changeA();
    t.m_doc->postError(true, true, kPlain, qel::Set<ElementId>{t.m_a}, 0, nullptr,
                       new TallyWarningCB(new BasicWarning(t.m_a, RoofAboveMaxHeight)), 0);
  };
  // The change is to a but the fix deletes b, so the two can be told apart: after a rollback
  // followed by the fix, a has its old width and b is gone.
  auto errorDeletingB = [](int caption) {
    return [caption](TransactionTest& t) {
      t.changeA();
      t.m_doc->postError(false, false, kError, qel::Set<ElementId>{t.m_b},
                         static_cast<unsigned>(caption), new DeleteElementsCB(t.m_b), nullptr, 0);
    };
  };
  // changeA is needed here: as the first case shows, a transaction with nothing recorded is closed
  // without looking for moribund elements.
  auto moribundAB = [](TransactionTest& t) {
    t.changeA();
    t.elem(t.m_a)->setMoribund(true);
    t.elem(t.m_b)->setMoribund(true);
  };
  auto bothGone = [](TransactionTest& t, const ScriptedAnswerSource&) {
    EXPECT_FALSE(t.m_doc->isElementValid(t.m_a));
    EXPECT_FALSE(t.m_doc->isElementValid(t.m_b));
  };
  auto bothThere = [](TransactionTest& t, const ScriptedAnswerSource&) {
    EXPECT_TRUE(t.m_doc->isElementValid(t.m_a));
    EXPECT_TRUE(t.m_doc->isElementValid(t.m_b));
  };

  const std::vector<CloseCase> cases = {
      {.name = "nothing recorded: no element is looked at for the moribund flag",
       .during = [](TransactionTest& t) { t.elem(t.m_a)->setMoribund(true); },
       .request = 1,
       .outcome = Outcome::Joined,
       .check = [](TransactionTest& t,
                   const ScriptedAnswerSource&) { EXPECT_TRUE(t.m_doc->isElementValid(t.m_a)); }},
      {.name = "a change ended", .during = [](TransactionTest& t) { t.changeA(); }, .request = 1},
      {.name = "a change aborted",
       .during = [](TransactionTest& t) { t.changeA(); },
       .request = 2,
       .outcome = Outcome::RolledBack},
      {.name = "a request of -1 joins the previous step",
       .during = [](TransactionTest& t) { t.changeA(); },
       .request = -1,
       .outcome = Outcome::Joined},
      {.name = "a request of 3 joins it as well",
       .during = [](TransactionTest& t) { t.changeA(); },
       .request = 3,
       .outcome = Outcome::Joined},
      {.name = "two moribund elements are deleted and the result says so",
       .during = moribundAB,
       .request = 1,
       .result = 4,
       .check = bothGone},
      {.name = "an abort deletes no moribund element",
       .during = moribundAB,
       .request = 2,
       .outcome = Outcome::RolledBack,
       .check = bothThere},
      {.name = "an error aborts without asking (nobody to answer)",
       .during = errorDeletingB(kFixCaption),
       .request = 1,
       .outcome = Outcome::RolledBack,
       .check = bothThere},
      {.name = "an alert nobody can answer is cancelled: the request becomes abort",
       .during = alertWithFix(ErrSuccess),
       .request = 1,
       .result = 1,
       .outcome = Outcome::RolledBack},
      {.name = "an alert cancelled in the modeless dialog",
       .during = alertWithFix(ErrSuccess),
       .request = 1,
       .answerSource = true,
       .answers = {3},
       .held = true,
       .outcome = Outcome::RolledBack},
      {.name = "an alert fixed in the modeless dialog commits with the fix",
       .during = alertWithFix(ErrSuccess),
       .request = 1,
       .answerSource = true,
       .answers = {4},
       .held = true,
       .check = [](TransactionTest&,
                   const ScriptedAnswerSource&) { EXPECT_EQ(TallyCB::s_runs, 1); }},
      {.name = "a fix that fails rolls the change back",
       .during = alertWithFix(ErrFailure),
       .request = 1,
       .answerSource = true,
       .answers = {4},
       .held = true,
       .outcome = Outcome::RolledBack,
       .check =
           [](TransactionTest&, const ScriptedAnswerSource& s) {
             // The only scripted answer, 4, goes to the warning itself. The second question is the
             // notice that the fix failed, and the assert guards the index used next.
             ASSERT_EQ(s.questions().size(), 2u);
             EXPECT_EQ(s.questions()[1].text,
                       AString(L"Couldn't fix the problem.  Aborting transaction."));
           }},
      {.name = "plain warnings ignored in the modeless dialog are remembered",
       .during = plainWarning,
       .request = 1,
       .answerSource = true,
       .answers = {1},
       .held = true,
       .check =
           [](TransactionTest& t, const ScriptedAnswerSource& s) {
             EXPECT_EQ(s.questions()[0].captionOf(1), AString(L"Ignore"));
             // The probe is a separate object built from the same element and warning kind, so
             // finding it shows that ignored warnings are matched by content and not by pointer.
             BasicWarning probe(t.m_a, RoofAboveMaxHeight);
             EXPECT_TRUE(
                 getAppInfoAs<ADocWarnings>(t.m_doc, AIT_ADocWarnings)->isWarningPosted(&probe));
           }},
      {.name = "plain warnings at an abort request offer no Ignore",
       .during = plainWarning,
       .request = 2,
       .answerSource = true,
       .answers = {1},
       .held = true,
       .outcome = Outcome::RolledBack,
       .check = [](TransactionTest&,
                   const ScriptedAnswerSource& s) { EXPECT_FALSE(s.questions()[0].offers(1)); }},
      {.name = "modal: plain warnings ignored are remembered",
       .during = plainWarning,
       .request = 1,
       .answerSource = true,
       .answers = {1},
       .oldJournal = true,
       .check =
           [](TransactionTest& t, const ScriptedAnswerSource&) {
             BasicWarning probe(t.m_a, RoofAboveMaxHeight);
             EXPECT_TRUE(
                 getAppInfoAs<ADocWarnings>(t.m_doc, AIT_ADocWarnings)->isWarningPosted(&probe));
           }},
      {.name = "modal: a warning without callbacks ignored is ended by the caller",
       .during =
           [](TransactionTest& t) {
             // No callbacks are attached, so ignoring this warning leaves nothing for the dialog
             // to run, and the change still has to commit as its own step.
             t.changeA();
             t.m_doc->postError(true, true, kPlain, qel::Set<ElementId>{t.m_a}, 0, nullptr, nullptr,
                                0);
           },
       .request = 1,
       .answerSource = true,
       .answers = {1},
       .oldJournal = true},
      {.name = "modal: a cancelled alert aborts",
       .during = alertWithFix(ErrSuccess),
       .request = 1,
       .answerSource = true,
       .answers = {3},
       .oldJournal = true,
       .result = 1,
       .outcome = Outcome::RolledBack,
       .check = [](TransactionTest&,
                   const ScriptedAnswerSource&) { EXPECT_EQ(TallyCB::s_runs, 0); }},
      {.name = "modal: a fix that fails reports the abort",
       .during = alertWithFix(ErrFailure),
       .request = 1,
       .answerSource = true,
       .answers = {4},
       .oldJournal = true,
       .result = 1,
       .outcome = Outcome::RolledBack},
      {.name = "modal: an error's fix runs in a transaction of its own named by the caption",
       .during = errorDeletingB(kFixCaption),
       .request = 1,
       .answerSource = true,
       .answers = {4},
       .oldJournal = true,
       .outcome = Outcome::FixCommitted,
       .check =
           [](TransactionTest& t, const ScriptedAnswerSource&) {
             // Index 0 is the newest undo step. It bears the fix's caption and not kName, because
             // the transaction named kName was rolled back.
             EXPECT_EQ(t.undo()->getUndoTransactionNameId(0), kFixCaption);
             EXPECT_FALSE(t.m_doc->isElementValid(t.m_b));
           }},
      {.name = "modal: a fix captioned below 0 is named Clean Up, not the restarted command",
       .during = errorDeletingB(-2),
       .request = 1,
       .answerSource = true,
       .answers = {4},
       .oldJournal = true,
       .outcome = Outcome::FixCommitted,
       .check =
           [](TransactionTest& t, const ScriptedAnswerSource&) {
             // The caption was posted as -2 cast to unsigned. As a transaction name -2 would stand
             // for the restarted command, so this checks that the fix does not pick up that
             // meaning.
             EXPECT_EQ(t.undo()->getUndoTransactionNameId(0), kCleanUpName);
           }},
      {.name = "modal: an answer the dialog does not give cancels and never runs the fix",
       .during = errorDeletingB(kFixCaption),
       .request = 1,
       .answerSource = true,
       .answers = {99},
       .oldJournal = true,
       .outcome = Outcome::RolledBack,
       .check = bothThere},
      {.name = "modeless: an error's fix runs in the transaction the dialog opened",
       .during = errorDeletingB(kFixCaption),
       .request = 1,
       .answerSource = true,
       .answers = {4},
       .held = true,
       .outcome = Outcome::FixCommitted,
       .check =
           [](TransactionTest& t, const ScriptedAnswerSource&) {
             EXPECT_EQ(t.undo()->getUndoTransactionNameId(0), kFixCaption);
             EXPECT_FALSE(t.m_doc->isElementValid(t.m_b));
           }},
  };

  // Each case starts from a new project with the same two elements.
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh project keeps steps, widths and remembered warnings from leaking between cases.
    // s_runs is static and outlives the project, so it is reset by hand.
    CaseProject t;
    TallyCB::s_runs = 0;
    ScriptedAnswerSource source;
    for (int a : c.answers) source.push(a);
    // Locals are destroyed in reverse order, so the source is uninstalled before it dies, and both
    // go before the project does.
    ScopedAnswerSource installed(c.answerSource ? &source : nullptr);
    // An optional lets the playing journal start only for modal cases yet last until the end of
    // the pass, covering the close and the checks.
    std::optional<OldJournalPlaying> journal;
    if (c.oldJournal) journal.emplace();

    int stepsBefore = t.undoSteps();
    double widthBefore = t.widthOfA();
    t.beginTransaction();
    c.during(t);
    // Taken after during has run and before the close. With changeA's default, widthBefore is 1.0
    // and widthAfter is 5.0, which is how the switch below tells a kept change from a lost one.
    double widthAfter = t.widthOfA();
    EXPECT_EQ(t.m_doc->endOrAbortUndoTransaction(c.request, kName), c.result);
    EXPECT_EQ(t.m_doc->isInFailureMode(), c.held);
    EXPECT_EQ(getDocumentWarningDialog() != nullptr, c.held);
    if (c.held) {
      EXPECT_TRUE(t.undo()->isInATransaction()) << "the dialog holds the transaction";
      // A held case gets its scripted answer only here, when the queue runs. Until then the
      // document stays in failure mode with its transaction open.
      runQueuedFunctions();
      EXPECT_FALSE(t.m_doc->isInFailureMode());
      EXPECT_EQ(getDocumentWarningDialog(), nullptr);
    }
    EXPECT_FALSE(t.undo()->isInATransaction());
    EXPECT_EQ(t.m_doc->getDocFailureCursor(), -1);
    switch (c.outcome) {
    case Outcome::Committed:
      EXPECT_EQ(t.undoSteps(), stepsBefore + 1);
      // The moribund case commits and yet deletes a; widthOfA would then give -1 against an
      // expected 5.0, so the width is compared only while a exists.
      if (t.m_doc->isElementValid(t.m_a)) {
        EXPECT_EQ(t.widthOfA(), widthAfter);
      }
      break;
    case Outcome::Joined:
      EXPECT_EQ(t.undoSteps(), stepsBefore);
      EXPECT_EQ(t.widthOfA(), widthAfter);
      break;
    case Outcome::RolledBack:
      EXPECT_EQ(t.undoSteps(), stepsBefore);
      EXPECT_EQ(t.widthOfA(), widthBefore);
      break;
    case Outcome::FixCommitted:
      EXPECT_EQ(t.undoSteps(), stepsBefore + 1);
      EXPECT_EQ(t.widthOfA(), widthBefore);
      break;
    }
    // Runs while the project, the source and any playing journal still exist, since a check may
    // read all of the closed state.
    if (c.check) c.check(t, source);
    // postError is handed its callbacks with new, so every way of closing, whether by commit,
    // rollback, fix or cancel, must destroy each of them exactly once.
    EXPECT_TRUE(CallbackTally::instance().eachDestroyedOnce());
  }
}

TEST_F(TransactionTest, JoiningKeepsOneUndoStepForBothChanges) {
  beginTransaction();
  changeA(2.0);
  endTransaction();
  int steps = undoSteps();
  beginTransaction();
  changeA(3.0);
  // The width goes from 1.0 to 2.0 in its own step, then to 3.0 joined to that step. Had the
  // second change made a step of its own, a single undo would stop at 2.0.
  m_doc->endOrAbortUndoTransaction(EoaType::kNone, kName);
  EXPECT_EQ(undoSteps(), steps);
  undo()->undoTransactions(1);
  EXPECT_EQ(widthOfA(), 1.0) << "one undo takes both changes back";
}

TEST_F(TransactionTest, WhileTheDialogHoldsTheDocumentTransactionsAreQueued) {
  ScriptedAnswerSource source{1};
  ScopedAnswerSource installed(&source);
  beginTransaction();
  changeA();
  m_doc->postError(true, true, kPlain, qel::Set<ElementId>{m_a}, 0, nullptr, nullptr, 0);
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName), 0);
  adocumentwarningdialog* dialog = getDocumentWarningDialog();
  ASSERT_NE(dialog, nullptr);

  // A command run meanwhile opens and closes nothing: its names are queued and unqueued.
  m_doc->beginUndoTransaction(77, m_b, false);
  // The element is registered for the user's change at once, even though the transaction itself is
  // only queued.
  EXPECT_TRUE(undo()->isElementRegisteredForUserChange(m_b));
  m_doc->beginUndoTransaction(Arr<ElementId>{m_b}, -2, false);
  EXPECT_EQ(dialog->getPendingTransactions(), (Arr<int>{77, -2})) << "-2 reaches the dialog as is";
  // Closing while the dialog is open takes the last queued name off the list, so {77, -2} becomes
  // {77}, and returns -1 instead of a normal result.
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, -2), -1);
  EXPECT_EQ(dialog->getPendingTransactions(), (Arr<int>{77}));

  // The answer ends the held transaction, then begins the queued one again.
  int steps = undoSteps();
  // The count grows by one for the held transaction. The queued 77 is then open for real, and the
  // change to b below makes the second step.
  runQueuedFunctions();
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_TRUE(undo()->isInATransaction());
  elem(m_b)->setFamilyId(ElementId());
  endTransaction();
  EXPECT_EQ(undoSteps(), steps + 2) << "the queued transaction recorded its change";
}

TEST_F(TransactionTest, TheDocumentCommandRestartsAtOnceOrAfterTheDialogsAnswer) {
  getDocEditMgr()->restart(new DebugEditor, 33000);
  // Empties the queue of anything posted so far, so that the next check sees only what
  // restartDocCommand posts.
  takePostedCommands();
  EditMgr::restartDocCommand();
  EXPECT_EQ(takePostedCommands(), (Arr<unsigned>{33000})) << "without a dialog it is posted";

  ScriptedAnswerSource source{1};
  ScopedAnswerSource installed(&source);
  beginTransaction();
  changeA();
  m_doc->postError(true, true, kPlain, qel::Set<ElementId>{m_a}, 0, nullptr, nullptr, 0);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  adocumentwarningdialog* dialog = getDocumentWarningDialog();
  ASSERT_NE(dialog, nullptr);
  EditMgr::restartDocCommand();
  // With the dialog open, the restart is only noted on the dialog; posting it now would start the
  // command while the transaction is still held.
  EXPECT_TRUE(takePostedCommands().isEmpty()) << "the open dialog holds it";
  EXPECT_TRUE(dialog->isRestartRequested());
  // The queued answer, and no further message: the command it posts waits in the queue.
  QueuedMessage message;
  while (getDocumentWarningDialog() && PeekMessage(message)) DispatchMessage(message);
  EXPECT_EQ(getDocumentWarningDialog(), nullptr);
  EXPECT_EQ(takePostedCommands(), (Arr<unsigned>{33000})) << "the answer starts the command again";
  // The editor started at the top of the test is still active and has to be ended here.
  getDocEditMgr()->abortEditors(nullptr);
}

TEST_F(TransactionTest, TheNameMinusTwoStandsForTheRestartedCommand) {
  int restart = MFCDoc::ofDocument(m_doc)->getRestartCommand();
  // A restart command of zero or less would make the final comparison prove little, so the test
  // stops here in that case.
  ASSERT_GT(restart, 0);
  m_doc->beginUndoTransaction(-2, ElementId(), false);
  changeA();
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, -2);
  EXPECT_EQ(undo()->getUndoTransactionNameId(0), restart);
}

TEST_F(TransactionTest, AnAppendedTransactionKeepsWhatWasPostedBeforeIt) {
  beginTransaction();
  changeA();
  m_doc->postError(true, false, kAlert, qel::Set<ElementId>{m_a}, 0, nullptr, nullptr, 0);
  m_doc->beginUndoTransaction(kName, ElementId(), true);
  EXPECT_EQ(m_doc->getDocFailureCursor(), 267);
  // Without this the alert would still be pending at the closes below, and with nobody to answer
  // it would have a say in how they end.
  m_doc->clearDocFailureInfo();
  // There were two begins, so there are two closes: this one joins the appended transaction, and
  // the next aborts the one around it.
  m_doc->endOrAbortUndoTransaction(EoaType::kNone, kName);
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, kName);
  EXPECT_FALSE(undo()->isInATransaction());
}

TEST_F(TransactionTest, ATrialScopeChangesAndPostsNothingThatSurvivesIt) {
  beginTransaction();
  changeA(7.0);
  UndoMgrInterface* real = undo();
  {
    // For the length of this block the document uses another undo manager and failure record;
    // leaving the block puts the real ones back. Width a goes from 7.0 to 9.0 inside and is 7.0
    // again afterwards.
    ADocUndoAndFailureSwapper trial(m_doc);
    EXPECT_NE(undo(), real);
    changeA(9.0);
    m_doc->postError(false, false, kError, qel::Set<ElementId>{m_a}, 0, new TallyCB(), nullptr, 0);
    // Asked with the same flag pair the error was posted with, while the trial's record still
    // holds it.
    EXPECT_TRUE(trial.atErrorLevel(false, false));
  }
  EXPECT_EQ(undo(), real);
  EXPECT_EQ(widthOfA(), 7.0) << "the trial's change is rolled back";
  EXPECT_EQ(m_doc->getDocFailureCursor(), -1) << "the trial's error went with its record";
  EXPECT_TRUE(CallbackTally::instance().eachDestroyedOnce());
  EXPECT_TRUE(undo()->isInATransaction()) << "the transaction around the trial is still open";
  endTransaction();
  EXPECT_EQ(widthOfA(), 7.0);
}

TEST_F(TransactionTest, TheReviewOfWarningsHasASingleOk) {
  // A record separate from the document's own, with no transaction open, so the review has nothing
  // to commit or roll back.
  ADocumentFailure record(m_doc);
  record.postError(true, true, kPlain, AString(), Arr<GeomRef>(), 0, nullptr, nullptr, 0);
  record.postError(true, true, 38775, AString(), Arr<GeomRef>(), 0, nullptr, nullptr, 0);
  ScriptedAnswerSource source{1};
  ScopedAnswerSource installed(&source);
  // Success here means only that the dialog has opened. The document stays in failure mode until
  // the queued answer is handled.
  EXPECT_EQ(record.displayDocWarning(), ErrSuccess);
  EXPECT_TRUE(m_doc->isInFailureMode());
  int steps = undoSteps();
  runQueuedFunctions();
  ASSERT_EQ(source.questions().size(), 1u);
  const DialogQuestion& q = source.questions()[0];
  ASSERT_EQ(q.buttons.size(), 3) << "OK and the two arrows";
  EXPECT_EQ(q.captionOf(1), AString(L"OK"));
  EXPECT_FALSE(q.offers(3));
  EXPECT_FALSE(q.offers(4));
  EXPECT_FALSE(m_doc->isInFailureMode());
  EXPECT_EQ(undoSteps(), steps) << "the review finishes no transaction";

  // One alert among the plain warnings is enough for the review to refuse: it returns failure and
  // opens no dialog.
  record.postError(true, false, kAlert, AString(), Arr<GeomRef>(), 0, nullptr, nullptr, 0);
  EXPECT_EQ(record.displayDocWarning(), ErrFailure);
  EXPECT_EQ(getDocumentWarningDialog(), nullptr);
}

TEST_F(TransactionTest, TheDialogShowsEachIdAsAWholeElementInAscendingOrder) {
  ScriptedAnswerSource source{2};
  Arr<GeomRef> shown;
  // The references are copied while the question is being asked, because the dialog is closed by
  // the time the test checks them. Questions from other dialogs fail the cast and are passed over.
  source.m_onQuestion = [&shown](const DialogQuestion& q) {
    auto* dialog = dynamic_cast<const adocumentwarningdialog*>(q.dialog);
    if (dialog) shown = dialog->getMessages()[0].m_refs;
  };
  ScopedAnswerSource installed(&source);
  beginTransaction();
  changeA();
  // The ids are given as 9, 3, 5 and must come out as 3, 5, 9.
  m_doc->postError(true, false, kAlert,
                   qel::Set<ElementId>{ElementId(9), ElementId(3), ElementId(5)}, 0, nullptr,
                   nullptr, 0);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  runQueuedFunctions();
  ASSERT_EQ(shown.size(), 3);
  // Only the first reference is compared in full, to show that it names the whole element; the
  // other two are checked for their order.
  EXPECT_TRUE(shown[0].equalTo(GeomRef(ElementId(3), -1, false, GeomRef::NoPoint)));
  EXPECT_EQ(shown[1].getElementId(), ElementId(5));
  EXPECT_EQ(shown[2].getElementId(), ElementId(9));
}

} // namespace
