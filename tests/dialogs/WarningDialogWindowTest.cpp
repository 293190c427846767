// The document warning dialog's window: its title, bold counter and Cancel in Ignore's place,
// the help of a message, and Escape in the review of warnings, which holds no transaction.

#include "dialogs/adocumentwarningdialog.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "model/ADocument.h"
#include "shell/MFCDoc.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class WarningWindow : public ::testing::Test {
protected:
  WarningWindow() : m_shell(std::make_unique<MFCDoc>()) {
    m_shell->OnNewDocument(UT_Metric);
    m_doc = m_shell->getADocument();
    clearRecordedSystemCalls();
  }
  ~WarningWindow() override { runQueuedFunctions(); }
  static Arr<FailureItem> items(int n) {
    Arr<FailureItem> out;
    for (int i = 0; i < n; ++i) out.append(FailureItem(33333 + i, AString(L"text"), Arr<GeomRef>()));
    return out;
  }
  adocumentwarningdialog* open(int warnings, int cancelLabel, int cleanUpLabel, bool ignoreAllowed) {
    auto* d = new adocumentwarningdialog(m_doc, nullptr, nullptr, nullptr, Arr<FailureItem>(), items(warnings), 1,
                                         cancelLabel, cleanUpLabel, true, ignoreAllowed, nullptr, nullptr);
    d->create(233, nullptr);
    return d;
  }
  ScriptedAnswerSource m_source;
  ScopedAnswerSource m_installed{&m_source};
  std::unique_ptr<MFCDoc> m_shell;
  ADocument* m_doc = nullptr;
};

TEST_F(WarningWindow, TitledBoldAndCancelTakesIgnoresPlace) {
  adocumentwarningdialog* d = open(2, 0, 4, false);
  EXPECT_EQ(d->GetWindowText(), AString(L"Zolmo"));
  EXPECT_EQ(d->getControl(1437)->getFontWeight(), 700);
  const CRect ignore = d->getControl(1)->GetWindowRect();
  const CRect cancel = d->getControl(3)->GetWindowRect();
  EXPECT_EQ(cancel.left, ignore.left);
  EXPECT_EQ(cancel.top, ignore.top);
  EXPECT_EQ(cancel.Height(), ignore.Height());
  EXPECT_EQ(cancel.right, 260) << "its own right edge";
  EXPECT_EQ(CWnd::GetFocus(), d->getControl(3));
  // More Info opens the current message's help; the next message has its own.
  m_source.push(1333);
  m_source.push(1435);
  m_source.push(1333);
  m_source.push(3);
  runQueuedFunctions();
  ASSERT_EQ(getRecordedSystemCalls().size(), 2u);
  EXPECT_EQ(getRecordedSystemCalls()[0], AString::format(L"WinHelp HELP_CONTEXT %u", 33333u + 0x60000));
  EXPECT_EQ(getRecordedSystemCalls()[1], AString::format(L"WinHelp HELP_CONTEXT %u", 33334u + 0x60000));
}

TEST_F(WarningWindow, EscapeInTheReviewOfWarningsChangesNothing) {
  // A transaction of the user's own is open; the review neither holds nor ends it.
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  m_doc->beginUndoTransaction(1, ElementId(), false);
  m_doc->setDisplayAccuracy(4);
  for (int escape : {2, 3}) {
    open(2, -2, 0, true);
    EXPECT_TRUE(m_doc->isInFailureMode());
    m_source.push(escape);
    runQueuedFunctions();
    EXPECT_FALSE(m_doc->isInFailureMode());
    EXPECT_EQ(getDocumentWarningDialog(), nullptr);
    EXPECT_TRUE(undo->isInATransaction()) << "no transaction was aborted, answer " << escape;
    EXPECT_EQ(m_doc->getDisplayAccuracy(), 4);
  }
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, -1);
}

TEST_F(WarningWindow, QueuedTransactionsAreBegunAgainAfterTheAnswer) {
  UndoMgrInterface* undo = m_doc->getUndoMgrForWrite();
  m_doc->beginUndoTransaction(1, ElementId(), false);
  adocumentwarningdialog* d = open(1, 0, 0, true);
  d->addPendingTransaction(33100);
  d->addPendingTransaction(33101);
  d->removePendingTransaction();
  m_source.push(1); // Ignore: the failed transaction ends, the queued one begins again
  runQueuedFunctions();
  EXPECT_TRUE(undo->isInATransaction());
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, -1);
}

} // namespace
