// The document warning dialog's window: its title, bold counter and Cancel in Ignore's place,
// the help of a message, Escape in the review of warnings, which holds no transaction, and
// the transactions every answer leaves open.

#include "dialogs/adocumentwarningdialog.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgr.h"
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
    for (int i = 0; i < n; ++i)
      out.append(FailureItem(33333 + i, AString(L"text"), Arr<GeomRef>()));
    return out;
  }
  adocumentwarningdialog* open(int warnings, int cancelLabel, int cleanUpLabel,
                               bool ignoreAllowed) {
    auto* d = new adocumentwarningdialog(m_doc, nullptr, nullptr, nullptr, Arr<FailureItem>(),
                                         items(warnings), 1, cancelLabel, cleanUpLabel, true,
                                         ignoreAllowed, nullptr, nullptr);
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
  EXPECT_EQ(getRecordedSystemCalls()[0],
            AString::format(L"WinHelp HELP_CONTEXT %u", 33333u + 0x60000));
  EXPECT_EQ(getRecordedSystemCalls()[1],
            AString::format(L"WinHelp HELP_CONTEXT %u", 33334u + 0x60000));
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

TEST_F(WarningWindow, EveryAnswerEndsTheTransactionTheDialogBeganAndNoOther) {
  // The failure dialog of an error begins the transaction its fix runs in; whatever the
  // answer, also one the dialog does not offer, it is ended. The review of warnings, opened
  // while a transaction of the user's own is open, ends none.
  struct Kind {
    const char* name;
    bool outsideTransaction;
    int cancelLabel, cleanUpLabel;
  };
  const Kind kinds[] = {
      {"error, Cancel hidden, no fix", false, -2, 0},
      {"error, Cancel hidden, template fix", false, -2, -1},
      {"error, Cancel shown, no fix", false, 0, 0},
      {"error, Cancel hidden, fix named", false, -2, 38693},
      {"review of warnings", true, -2, 0},
  };
  // Ignore, Escape, Cancel, Clean Up, and More Info (which answers nothing: then Escape).
  const int answers[] = {1, 2, 3, 4, 1333};
  ScopedWarnCapture warnings;
  UndoMgr* undo = dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite());
  ASSERT_NE(undo, nullptr);
  for (const Kind& kind : kinds) {
    for (int answer : answers) {
      SCOPED_TRACE(std::string(kind.name) + ", answer " + std::to_string(answer));
      if (kind.outsideTransaction) m_doc->beginUndoTransaction(1, ElementId(), false);
      const int before = undo->getOpenTransactions().size();
      auto* d = new adocumentwarningdialog(m_doc, nullptr, nullptr, nullptr, Arr<FailureItem>(),
                                           items(1), 1, kind.cancelLabel, kind.cleanUpLabel,
                                           kind.outsideTransaction, true, nullptr, nullptr);
      d->create(233, nullptr);
      m_source.push(answer);
      if (answer == 1333) m_source.push(2);
      runQueuedFunctions();
      EXPECT_EQ(getDocumentWarningDialog(), nullptr);
      EXPECT_FALSE(m_doc->isInFailureMode());
      EXPECT_EQ(undo->getOpenTransactions().size(), before);
      while (undo->isInATransaction()) m_doc->endOrAbortUndoTransaction(EoaType::kAbort, -1);
    }
  }
}

} // namespace
