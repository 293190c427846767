// Warnings the user ignored: remembered once, not posted again while their condition holds,
// forgotten when it clears or their element goes, and the basic warning's stored form.

#include "model/ADocWarnings.h"
#include "model/BasicWarning.h"

#include "dialogs/adocumentwarningdialog.h"
#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "frame/FrameMessages.h"
#include "model/ADocumentFailure.h"
#include "model/ControlledDocAccess.h"
#include "model/EditTestSupport.h"
#include "shell/document/MFCDoc.h"
#include "support/ShellProject.h"
#include "tarnel/AArchive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts basic warnings through document transactions and checks what the document's record of
// ignored ones keeps. A test opens a transaction, updates or adds warnings, and ends it; for a
// posted warning that brings up the warning dialog. The scripted answer 1 is carried out when the
// queued functions run, and the warnings then stand in the record. Later updates, deletion, undo,
// storing and the review command are all judged against that record.
class IgnoredWarningsTest : public EditTest {
protected:
  IgnoredWarningsTest() : EditTest(&shellProject) {}
  // Looked up on each call and not held, so a check made after a commit or an undo reads what the
  // document has then.
  ADocWarnings* record() const { return getAppInfoAs<ADocWarnings>(m_doc, AIT_ADocWarnings); }
  /// Counts what a transaction posts by ending it and looking at the dialog's question.
  int endCountingWarnings() {
    // The answer is installed before the transaction ends and stays until the queue has run, so it
    // is there whichever of the two steps asks for it.
    ScriptedAnswerSource source{1};
    ScopedAnswerSource installed(&source);
    endTransaction();
    int count = 0;
    // The dialog has to be read before the queue runs, because answering takes it away. No dialog
    // at all counts as 0.
    if (adocumentwarningdialog* dialog = getDocumentWarningDialog())
      count = dialog->getMessages().size();
    runQueuedFunctions();
    return count;
  }
};

TEST_F(IgnoredWarningsTest, AnIgnoredWarningIsNotPostedAgainWhileItsConditionHolds) {
  ElementId roof = addDep()->id();
  BasicWarning warning(roof, RoofAboveMaxHeight);
  ControlledDocAccess access(m_doc);

  beginTransaction();
  EXPECT_EQ(warning.updateWarning(access, true), ErrSuccess);
  EXPECT_EQ(endCountingWarnings(), 1) << "posted the first time";
  EXPECT_TRUE(record()->isWarningPosted(&warning)) << "Ignore All remembered it";

  beginTransaction();
  // The condition is still true, but the record already holds an equal warning, so this commit
  // brings up no dialog.
  warning.updateWarning(access, true);
  EXPECT_EQ(endCountingWarnings(), 0) << "not posted while ignored";

  beginTransaction();
  // A false condition takes the warning out of the record at once, inside the open transaction.
  // The true update after it in the same transaction therefore counts as a first occurrence, and
  // the counts run 1, 0, 1.
  warning.updateWarning(access, false);
  EXPECT_FALSE(record()->isWarningPosted(&warning)) << "forgotten once the condition cleared";
  warning.updateWarning(access, true);
  EXPECT_EQ(endCountingWarnings(), 1) << "posted again";
}

TEST_F(IgnoredWarningsTest, TwoBasicWarningsMergeAndIgnoreAllRemembersBoth) {
  ElementId a = addDep()->id();
  ElementId b = addDep()->id();
  beginTransaction();
  ControlledDocAccess access(m_doc);
  // Both warnings are temporaries that end with their statement, so what is posted must not depend
  // on these objects living until the commit.
  BasicWarning(a, WallUpToMissingRoof).updateWarning(access, true);
  BasicWarning(b, WallFromMissingRoof).updateWarning(access, true);
  adocumentwarningdialog* dialog = nullptr;
  ScriptedAnswerSource source{1};
  ScopedAnswerSource installed(&source);
  endTransaction();
  dialog = getDocumentWarningDialog();
  ASSERT_NE(dialog, nullptr);
  // The two kinds differ, yet both warnings must end up in this one callback; two callbacks would
  // leave a single warning in its list.
  auto* ignore = dynamic_cast<const WarningCB*>(dialog->getWarningCB());
  ASSERT_NE(ignore, nullptr);
  EXPECT_EQ(ignore->getWarnings().size(), 2) << "one ignore callback holds both";
  EXPECT_EQ(dialog->getMessages()[0].m_text,
            AString(L"Warning: Highlighted wall is set to be \"Up to roof\", however there is no "
                    L"roof above it that can be used."));
  // The answer takes effect only here, so the record is read after the queue has run.
  runQueuedFunctions();
  EXPECT_EQ(record()->getWarnings().size(), 2);
}

TEST_F(IgnoredWarningsTest, SameElementAndKindIsOneWarning) {
  ElementId a = addDep()->id();
  beginTransaction();
  // Element and kind together make a warning's identity. The second repeats the first and the
  // third differs in kind, so three additions leave 2 in the record.
  Owner<PostedWarning> first(new BasicWarning(a, StairsStepsIncomplete));
  Owner<PostedWarning> same(new BasicWarning(a, StairsStepsIncomplete));
  Owner<PostedWarning> otherKind(new BasicWarning(a, RoofAboveMaxHeight));
  // The owner's address is passed so that storing can empty it. For a duplicate the owner stays
  // full and the caller still holds the object.
  record()->addWarning(&first);
  record()->addWarning(&same);
  record()->addWarning(&otherKind);
  EXPECT_EQ(record()->getWarnings().size(), 2);
  EXPECT_FALSE(first) << "the stored one was taken out of its owner";
  EXPECT_TRUE(same) << "an equal one stays with its owner";
  EXPECT_FALSE(otherKind);
  // Null is a permitted argument and equals no warning.
  EXPECT_FALSE(BasicWarning(a, RoofAboveMaxHeight).isSame(nullptr));
  endTransaction();
}

TEST_F(IgnoredWarningsTest, DeletingAnElementForgetsItsWarningsOnly) {
  ElementId a = addDep()->id();
  ElementId b = addDep()->id();
  beginTransaction();
  // The two warnings of the first element are added back to back, so they lie next to each other.
  // A removal that skipped the entry after an erased one would leave 2 and not 1.
  for (BasicWarningType t : {RoofAboveMaxHeight, StairsStepsIncomplete}) {
    Owner<PostedWarning> w(new BasicWarning(a, t));
    record()->addWarning(&w);
  }
  Owner<PostedWarning> wb(new BasicWarning(b, RoofAboveMaxHeight));
  record()->addWarning(&wb);
  endTransaction();
  // The deletion gets a transaction of its own, so undoing one step takes back the deletion but
  // not the adding of the warnings: 3, then 1, then 3 again.
  beginTransaction();
  m_doc->deleteElementAndChildren(a);
  endTransaction();
  ASSERT_EQ(record()->getWarnings().size(), 1) << "two adjacent ones went together";
  BasicWarning probe(b, RoofAboveMaxHeight);
  EXPECT_TRUE(record()->isWarningPosted(&probe));
  // Undo brings them back with the element.
  undo()->undoTransactions(1);
  EXPECT_EQ(record()->getWarnings().size(), 3);
}

TEST_F(IgnoredWarningsTest, AnUnknownKindPostsNothing) {
  ElementId a = addDep()->id();
  beginTransaction();
  // The cast makes a value that posting does not handle. The call still returns success, so only
  // the cursor at -1 and the debug report show that nothing was posted.
  BasicWarning odd(a, static_cast<BasicWarningType>(9));
  EXPECT_EQ(odd.postWarning(ControlledDocAccess(m_doc)), ErrSuccess);
  EXPECT_EQ(m_doc->getDocFailureCursor(), -1);
  bool warned = false;
  for (const std::string& r : m_warnings.reports())
    warned = warned || r.find("Cannot handle basic warning type.") != std::string::npos;
  EXPECT_TRUE(warned);
  endTransaction();
}

TEST_F(IgnoredWarningsTest, WithoutTheRecordNothingIsPosted) {
  // This document has no warnings record, so the update finds nowhere to look, reports it and
  // still returns success. It is separate from the fixture's document, so the test destroys it
  // itself.
  ADocument* bare = ADocument::createADocument(nullptr, UT_Metric);
  BasicWarning warning(ElementId(5), RoofAboveMaxHeight);
  EXPECT_EQ(warning.updateWarning(ControlledDocAccess(bare), true), ErrSuccess);
  bool warned = false;
  for (const std::string& r : m_warnings.reports())
    warned = warned || r.find("Can't find warnings table.") != std::string::npos;
  EXPECT_TRUE(warned);
  ADocument::destroyADocument(bare);
}

TEST_F(IgnoredWarningsTest, TheRecordAndItsWarningsReadBack) {
  ElementId a = addDep()->id();
  beginTransaction();
  Owner<PostedWarning> w(new BasicWarning(a, WallFromMissingRoof));
  record()->addWarning(&w);
  endTransaction();
  Owner<ADocument> back = storeAndRead(*m_doc);
  auto* read = getAppInfoAs<ADocWarnings>(back.get(), AIT_ADocWarnings);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->getWarnings().size(), 1);
  BasicWarning probe(a, WallFromMissingRoof);
  // The probe is a new object, so this compares element and kind by value and shows that the
  // element's id came through storing unchanged.
  EXPECT_TRUE(read->getWarnings()[0]->isSame(&probe));
  EXPECT_EQ(BasicWarning::classInfo().table()->version(), 1u);
  // A truncated stream is refused.
  std::string bytes = AArchive::store(*m_doc);
  // Only the last 7 bytes are cut, so nearly all of the document is intact and loading has to
  // notice that its end is missing.
  EXPECT_THROW(AArchive::load(std::string_view(bytes).substr(0, bytes.size() - 7)),
               Archive::Exception);
}

TEST_F(IgnoredWarningsTest, ReviewWarningsShowsTheIgnoredOnesAgainAndKeepsThemOnce) {
  MFCDoc* shell = MFCDoc::ofDocument(m_doc);
  ASSERT_NE(shell, nullptr);
  // True needs both: the command was handled and its item was left enabled.
  auto enabled = [&] {
    CCmdUI ui(33352);
    return shell->OnCmdMsg(33352, CN_UPDATE_COMMAND_UI, &ui) && ui.m_bEnabled;
  };
  // None ignored: disabled, and given anyway (a journal, a restart) it shows nothing.
  EXPECT_FALSE(enabled());
  shell->OnCmdMsg(33352, CN_COMMAND, nullptr);
  EXPECT_EQ(getDocumentWarningDialog(), nullptr);

  ElementId roof = addDep()->id();
  beginTransaction();
  BasicWarning(roof, RoofAboveMaxHeight).updateWarning(ControlledDocAccess(m_doc), true);
  EXPECT_EQ(endCountingWarnings(), 1);
  ASSERT_EQ(record()->getWarnings().size(), 1);
  EXPECT_TRUE(enabled());

  // The source inside endCountingWarnings ended with that call, so the review needs its own.
  ScriptedAnswerSource source{1};
  ScopedAnswerSource installed(&source);
  shell->OnCmdMsg(33352, CN_COMMAND, nullptr);
  adocumentwarningdialog* dialog = getDocumentWarningDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->getMessages().size(), 1);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(dialog->getMessages()[0].m_text.wstr().rfind(L"Warning: ", 0), 0u)
      << dialog->getMessages()[0].m_text.astr();
  EXPECT_FALSE(dialog->isControlOffered(adocumentwarningdialog::kCancelButton))
      << "Cancel is hidden";
  // Answer 1 ignores the warning a second time. The record already has an equal one, so its size
  // stays 1.
  runQueuedFunctions();
  EXPECT_EQ(getDocumentWarningDialog(), nullptr) << "answered";
  EXPECT_EQ(record()->getWarnings().size(), 1) << "still ignored, not twice";
  EXPECT_EQ(m_doc->getDocFailureCursor(), -1) << "nothing left posted";
}

} // namespace
