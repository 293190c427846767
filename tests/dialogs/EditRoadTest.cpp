// The road of an edit, end to end on a real document with the stand-in modules: a
// transaction adds elements, marks some moribund and posts a warning; closing it deletes
// the moribund elements with what depends on them and holds the transaction in the
// modeless warning dialog; the user's answer (Ignore All) commits it as one undo step,
// which undo and redo take back and bring again.

#include "dialogs/adocumentwarningdialog.h"
#include "frame/AnswerSource.h"
#include "model/ADocWarnings.h"
#include "model/BasicWarning.h"
#include "model/EditTestSupport.h"
#include "shell/document/MFCDoc.h"
#include "support/ShellProject.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

namespace {

constexpr int kName = 33041;

class EditRoadTest : public EditTest {
public:
  EditRoadTest() : EditTest(&shellProject) {}
};

TEST_F(EditRoadTest, AnEditRunsFromBeginThroughTheAnsweredDialogToItsEnd) {
  TestRecord* record = getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  ElementId old1 = addDep()->id();
  ElementId old2 = addDep()->id();
  DepElem* dependent = addDep();
  beginTransaction();
  dependent->m_parentIds.append(old1);
  dependent->setFamilyId(ElementId());
  endTransaction();
  ElementId dep = dependent->id();
  int steps = undoSteps();
  record->m_added.clear();
  record->m_deleted.clear();

  ScriptedAnswerSource user{1};
  ScopedAnswerSource installed(&user);

  // Begin, add, mark moribund (as updateForDeletion does: recorded first), post.
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  Arr<ElementId> added;
  for (int i = 0; i < 3; ++i) {
    auto* e = new DepElem(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    added.append(e->id());
  }
  for (ElementId id : {old1, old2}) {
    Element* e = m_doc->getElement(id);
    e->setFamilyId(ElementId());
    e->setMoribund(true);
  }
  BasicWarning warning(added[0], RoofAboveMaxHeight);
  EXPECT_EQ(warning.updateWarning(ControlledDocAccess(m_doc), true), ErrSuccess);

  // End: the moribund elements go with their dependent; the dialog holds the rest.
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName), 4);
  for (ElementId id : {old1, old2, dep}) EXPECT_FALSE(m_doc->isElementValid(id));
  EXPECT_EQ(record->m_deleted, (Arr<ElementId>{old1, old2, dep}));
  EXPECT_EQ(record->m_added, added);
  EXPECT_TRUE(m_doc->isInFailureMode());
  EXPECT_TRUE(undo()->isInATransaction());
  EXPECT_EQ(undoSteps(), steps);
  ASSERT_NE(getDocumentWarningDialog(), nullptr);

  // The message loop brings the user's answer.
  EXPECT_GE(runQueuedFunctions(), 1);
  ASSERT_EQ(user.questions().size(), 1u);
  EXPECT_EQ(user.questions()[0].text,
            AString(L"Warning: Roof exceeds user-specified maximum height"));
  EXPECT_FALSE(m_doc->isInFailureMode());
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(undoSteps(), steps + 1) << "one undo step";
  EXPECT_EQ(undo()->getUndoTransactionNameId(0), kName);
  auto* warnings = getAppInfoAs<ADocWarnings>(m_doc, AIT_ADocWarnings);
  EXPECT_TRUE(warnings->isWarningPosted(&warning));
  for (ElementId id : added) EXPECT_TRUE(m_doc->isElementValid(id));
  EXPECT_EQ(m_doc->getDocFailureCursor(), -1);

  // Undo takes the whole edit back; redo brings it again.
  undo()->undoTransactions(1);
  for (ElementId id : added) EXPECT_FALSE(m_doc->isElementValid(id));
  for (ElementId id : {old1, old2, dep}) {
    ASSERT_TRUE(m_doc->isElementValid(id));
    EXPECT_FALSE(m_doc->getElement(id)->isMoribund());
  }
  EXPECT_FALSE(getAppInfoAs<ADocWarnings>(m_doc, AIT_ADocWarnings)->isWarningPosted(&warning));
  undo()->redoTransactions(1);
  for (ElementId id : added) EXPECT_TRUE(m_doc->isElementValid(id));
  for (ElementId id : {old1, old2, dep}) EXPECT_FALSE(m_doc->isElementValid(id));
  EXPECT_TRUE(getAppInfoAs<ADocWarnings>(m_doc, AIT_ADocWarnings)->isWarningPosted(&warning));
}

} // namespace
