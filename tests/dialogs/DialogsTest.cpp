// Message boxes and dialogs without windows: answers come from the answer source, and
// without one (or with an answer that is not offered) they refuse safely. The document
// warning dialog's buttons, captions, stepping and answers.

#include "dialogs/ADialog.h"
#include "dialogs/StdMessage.h"
#include "dialogs/adocumentwarningdialog.h"
#include "frame/AnswerSource.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/MFCDialogCore.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Runs message boxes and dialogs with a scripted answer source in place of a user. A box asks its
// question at once, while a modeless dialog posts it, so tests open the dialog, inspect it, push
// answers and then run the queued functions. Answers are taken in order, one for each question,
// and a missing or unoffered one ends in the refusing button. The warning dialog tests add a
// document, whose failure mode and undo transaction must be released when the dialog ends.
TEST(StdMessageBox, WithoutAnAnswerEveryStyleRefusesSafely) {
  ScopedAnswerSource none(nullptr);
  struct Row {
    unsigned style;
    int answer;
  };
  // The icon and modality flags on the Yes/No row show that extra bits do not disturb the choice
  // of button. 0xE names no known button set and falls back to OK.
  for (Row r : {Row{MB_OK, IDOK}, Row{MB_OKCANCEL, IDCANCEL}, Row{MB_ABORTRETRYIGNORE, IDABORT},
                Row{MB_YESNOCANCEL, IDCANCEL}, Row{MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL, IDNO},
                Row{MB_RETRYCANCEL, IDCANCEL}, Row{MB_CANCELTRYCONTINUE, IDCANCEL}, Row{0xE, IDOK}})
    EXPECT_EQ(stdMessageBox(10034, r.style, 0), r.answer) << "style " << r.style;
}

TEST(StdMessageBox, TheSourceAnswersWithAButtonTheBoxOffers) {
  ScopedWarnCapture warnings;
  ScriptedAnswerSource source{IDYES, IDOK};
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(stdMessageBox(10716, AString(L"12"), MB_YESNO, 0), IDYES);
  ASSERT_EQ(source.questions().size(), 1u);
  const DialogQuestion& q = source.questions()[0];
  EXPECT_EQ(q.kind, DialogQuestion::MessageBox);
  EXPECT_EQ(q.id, 10716u);
  EXPECT_EQ(q.text, AString(L"-12"));
  EXPECT_EQ(q.buttons.size(), 2);
  // OK is no button of a Yes/No box: the box refuses with No.
  EXPECT_EQ(stdMessageBox(10034, MB_YESNO, 0), IDNO);
  EXPECT_EQ(warnings.reports().size(), 1u);
  // An empty queue is no answer.
  EXPECT_EQ(stdMessageBox(10034, MB_OKCANCEL, 0), IDCANCEL);
}

TEST(StdMessageBox, AMessageWithMoreThanTwoArgumentsIsABrokenInvariant) {
  ScopedThrowingCrashHandler crashes;
  StdMessage message(10716, AString(L"a"), AString(L"b"));
  EXPECT_EQ(message.getText(), AString(L"-a"));
  // Sets the count directly to reach a state the two-argument constructor does not produce. The
  // crash handler installed above turns the failed check into an exception the test can catch.
  message.m_argCount = 3;
  EXPECT_THROW(message.messageBox(MB_OK, 0), DbgCrashException);
}

// Counts its initializations and destructions. PostNcDestroy deletes nothing, so the dialog can
// live on the stack and be inspected after its window has closed.
class PlainDialog : public ADialog {
public:
  PlainDialog() : ADialog(233, nullptr) {}
  bool OnInitDialog() override {
    ++m_inits;
    return true;
  }
  void PostNcDestroy() override { ++m_destroyed; }
  int m_inits = 0;
  int m_destroyed = 0;
};

TEST(ADialog, AModalRunEndsWithTheAnswerAndKeepsTheModalStackMeanwhile) {
  ScriptedAnswerSource source{IDOK};
  MFCDialogCore* topMeanwhile = nullptr;
  // The hook runs while the question is being asked, that is inside doModal, the only moment at
  // which the modal stack can be seen holding this dialog.
  source.m_onQuestion = [&](const DialogQuestion&) { topMeanwhile = MFCDialogCore::s_pModalTop; };
  ScopedAnswerSource installed(&source);
  PlainDialog dialog;
  EXPECT_EQ(dialog.doModal(), IDOK);
  EXPECT_NE(topMeanwhile, nullptr);
  EXPECT_EQ(MFCDialogCore::s_pModalTop, nullptr);
  EXPECT_EQ(dialog.m_inits, 1);
  ScopedAnswerSource none(nullptr);
  EXPECT_EQ(dialog.doModal(), IDCANCEL) << "nobody answers: Escape";
}

TEST(ADialog, AModelessDialogIsAnsweredFromTheMessageLoop) {
  // Drains work left in the queue by earlier tests, so that what runs below belongs to this test.
  runQueuedFunctions();
  ScriptedAnswerSource source{IDOK};
  ScopedAnswerSource installed(&source);
  PlainDialog dialog;
  dialog.create(233, nullptr);
  EXPECT_TRUE(dialog.isWindowOpen());
  EXPECT_TRUE(source.questions().empty()) << "not before the message loop runs";
  runQueuedFunctions();
  EXPECT_FALSE(dialog.isWindowOpen());
  EXPECT_EQ(dialog.m_destroyed, 1);

  // A dialog that is gone before its posted answer is left alone.
  auto* gone = new PlainDialog;
  gone->create(233, nullptr);
  delete gone;
  // The posted answer still runs and is counted, but it asks nothing: the source stays at the one
  // question of the first dialog.
  EXPECT_EQ(runQueuedFunctions(), 1);
  EXPECT_EQ(source.questions().size(), 1u);
}

TEST(ADialog, EveryDialogIsListedFromConstructionToDestruction) {
  // Counts are taken relative to this, as other dialogs may already be listed. New ones go to the
  // end, so the first one made here sits at index `before`.
  int before = ADialog::dialogBoxes().size();
  {
    PlainDialog a, b;
    ASSERT_EQ(ADialog::dialogBoxes().size(), before + 2);
    EXPECT_EQ(ADialog::dialogBoxes()[before], &a);
  }
  EXPECT_EQ(ADialog::dialogBoxes().size(), before);
}

// --- the document warning dialog -----------------------------------------------------------

class WarningDialogTest : public ::testing::Test {
protected:
  WarningDialogTest() : m_shell(std::make_unique<MFCDoc>()) {
    m_shell->OnNewDocument(UT_Metric);
    m_doc = m_shell->getADocument();
  }
  // Runs before the members are destroyed, so an answer still queued finds the document and the
  // answer source alive.
  ~WarningDialogTest() override { runQueuedFunctions(); }
  static Arr<FailureItem> items(int n, const wchar_t* text = L"text") {
    Arr<FailureItem> out;
    for (int i = 0; i < n; ++i) out.append(FailureItem(33333, AString(text), Arr<GeomRef>()));
    return out;
  }
  /// A modeless dialog, open, not answered yet.
  adocumentwarningdialog* open(int alerts, int warnings, int cancelLabel, int cleanUpLabel,
                               bool ignoreAllowed, const FailureItem* current = nullptr) {
    // Use the returned pointer only until the dialog is answered or cancelled. The answer is
    // posted by create, which lets a test look at the controls first and push its answer
    // afterwards.
    auto* d = new adocumentwarningdialog(m_doc, nullptr, nullptr, current, items(alerts),
                                         items(warnings), 1, cancelLabel, cleanUpLabel, true,
                                         ignoreAllowed, nullptr, nullptr);
    d->create(233, nullptr);
    return d;
  }
  static bool shown(const ADialog* d, int id) { return d->getControl(id)->IsWindowVisible(); }

  ScopedWarnCapture m_warnings;
  ScriptedAnswerSource m_source;
  // Must follow m_source, whose address it takes. Both are declared before the document shell and
  // so outlive it.
  ScopedAnswerSource m_installed{&m_source};
  std::unique_ptr<MFCDoc> m_shell;
  ADocument* m_doc = nullptr;
};

// A cancel label of -2 selects the review form, with button 1 as its sole way out. Only the
// counter depends on the number of messages: hidden for 1, shown for 3.
TEST_F(WarningDialogTest, TheReviewHasOneOkButtonWhateverTheNumberOfMessages) {
  for (int n : {1, 3}) {
    adocumentwarningdialog* d = open(0, n, -2, 0, true);
    EXPECT_TRUE(m_doc->isInFailureMode());
    EXPECT_EQ(d->getControlText(1), AString(L"OK"));
    EXPECT_FALSE(d->isControlOffered(3));
    EXPECT_FALSE(d->isControlOffered(4));
    EXPECT_EQ(shown(d, 1437), n > 1) << "the counter";
    m_source.push(1);
    runQueuedFunctions();
    EXPECT_FALSE(m_doc->isInFailureMode());
  }
}

TEST_F(WarningDialogTest, OneMessageShowsNoArrowsAndOffersIgnore) {
  adocumentwarningdialog* d = open(0, 1, 0, 0, true);
  EXPECT_EQ(d->getControlText(1), AString(L"Ignore"));
  EXPECT_TRUE(d->isControlOffered(3));
  EXPECT_FALSE(shown(d, 1435) || shown(d, 1436) || shown(d, 1437));
  EXPECT_EQ(d->getControlText(1148), AString(L"Warning: text"));
  m_source.push(2);
  runQueuedFunctions();

  // One alert and two warnings make three messages, alerts first: index 0 is the alert, 1 and 2
  // the warnings. More than one message also turns "Ignore" into "Ignore All".
  d = open(1, 2, 0, 0, true);
  EXPECT_EQ(d->getControlText(1), AString(L"Ignore All"));
  EXPECT_EQ(d->getMessages()[0].m_text, AString(L"Alert: text"));
  EXPECT_EQ(d->getMessages()[2].m_text, AString(L"Warning: text"));
  m_source.push(2);
  runQueuedFunctions();
}

// Positions count from 0 and the counter from 1, so position 2 reads "3 of 3". The handlers wrap
// when called directly, even though the button that would wrap is not offered.
TEST_F(WarningDialogTest, SteppingWrapsAroundAndTheCounterFollows) {
  adocumentwarningdialog* d = open(0, 3, 0, 0, true);
  EXPECT_EQ(d->getControlText(1437), AString(L"1 of 3"));
  EXPECT_FALSE(d->isControlOffered(1436)) << "no previous at the first";
  d->onPrevious();
  EXPECT_EQ(d->getPosition(), 2);
  EXPECT_EQ(d->getControlText(1437), AString(L"3 of 3"));
  EXPECT_FALSE(d->isControlOffered(1435)) << "no next at the last";
  d->onNext();
  EXPECT_EQ(d->getPosition(), 0);
  // Through the answer source: next twice, then cancel.
  for (int a : {1435, 1435, 2}) m_source.push(a);
  runQueuedFunctions();
  ASSERT_EQ(m_source.questions().size(), 3u);
  EXPECT_TRUE(m_source.questions()[2].offers(1436));
}

// Positive labels supply the captions of buttons 3 and 4. A cancel label of 0 and a clean-up label
// of -1 give the stock "Cancel" and "&Clean Up" instead.
TEST_F(WarningDialogTest, CaptionsComeFromTheLabels) {
  FailureItem error(38690, AString(L"the error"), Arr<GeomRef>());
  adocumentwarningdialog* d = open(0, 0, 38566, 10034, false, &error);
  EXPECT_EQ(d->getControlText(4), AString(L"Invalid Input"));
  EXPECT_EQ(d->getControlText(3), AString(L"Exit Program"));
  EXPECT_FALSE(d->isControlOffered(1)) << "no Ignore when ignoring is not allowed";
  EXPECT_EQ(d->getControlText(1148), AString(L"the error")) << "an error is shown alone, as is";
  m_source.push(2);
  runQueuedFunctions();

  d = open(1, 0, 0, -1, false);
  EXPECT_EQ(d->getControlText(4), AString(L"&Clean Up"));
  EXPECT_TRUE(d->isControlOffered(4));
  EXPECT_EQ(d->getControlText(3), AString(L"Cancel"));
  m_source.push(2);
  runQueuedFunctions();
}

TEST_F(WarningDialogTest, InModalUseTheDialogOnlyReportsTheButton) {
  struct Row {
    int answer;
    int result;
  };
  // Buttons 1 and 4 are reported as they are, while 3 comes back as 2, the cancel result. 77 is no
  // button of the dialog and also ends as 2.
  for (Row r : {Row{1, 1}, Row{3, 2}, Row{4, 4}, Row{77, 2}}) {
    // Starts at a value no row expects, so a match proves that the dialog wrote the result. The
    // return of doModal cannot tell the buttons apart, being IDOK even for a cancel.
    int result = 3;
    m_source.push(r.answer);
    adocumentwarningdialog d(m_doc, nullptr, nullptr, nullptr, Arr<FailureItem>(), items(2), 1, 0,
                             -1, true, true, &result, nullptr);
    EXPECT_EQ(d.doModal(), IDOK);
    EXPECT_EQ(result, r.result) << "answer " << r.answer;
    EXPECT_FALSE(m_doc->isInFailureMode());
  }
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction()) << "no transaction is touched";
}

TEST_F(WarningDialogTest, OneDialogIsRegisteredAtATime) {
  adocumentwarningdialog* first = open(0, 1, 0, 0, true);
  EXPECT_EQ(getDocumentWarningDialog(), first);
  // The second dialog takes over the registration with a warning, yet the first stays open. Both
  // still have an answer posted, hence the two cancels pushed below.
  adocumentwarningdialog* second = open(0, 1, 0, 0, true);
  EXPECT_EQ(getDocumentWarningDialog(), second);
  bool warned = false;
  for (const std::string& r : m_warnings.reports())
    warned = warned || r.find("Warning Dialog already created!") != std::string::npos;
  EXPECT_TRUE(warned);
  m_source.push(2);
  m_source.push(2);
  runQueuedFunctions();
  EXPECT_EQ(getDocumentWarningDialog(), nullptr);
}

TEST_F(WarningDialogTest, ClosingTheDocumentsFrameCancelsItsDialog) {
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  m_doc->beginUndoTransaction(1, ElementId(), false);
  // Changed inside the transaction so that the abort is visible: the accuracy must fall back from
  // 4 to 2.
  m_doc->setDisplayAccuracy(4);
  open(0, 1, 0, 0, true);
  // Cancels directly, with no answer pushed and the queue not run. The answer that create posted
  // is still waiting and is drained by the fixture's destructor.
  cancelDocumentWarningDialog(m_doc);
  EXPECT_EQ(getDocumentWarningDialog(), nullptr);
  EXPECT_FALSE(m_doc->isInFailureMode());
  EXPECT_FALSE(undo->isInATransaction()) << "the held transaction is aborted";
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 2);
}

} // namespace
