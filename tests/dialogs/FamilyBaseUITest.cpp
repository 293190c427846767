// A family edited in place inside a project: quitting throws the edit away after asking,
// saving takes it out for the save and puts it back, also when the save fails on the way.

#include "dialogs/FamilyBaseUI.h"

#include "dialogs/ADialog.h"
#include "family/FamilyBase.h"
#include "frame/AnswerSource.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs quitInPlaceFamily and suspendInPlaceFamilyForSave on a metric project that holds one
// family. The fixture opens an undo block, makes the family the document's in-place owner and
// renames it inside that block; the family's name then tells whether the edit is in the document
// or taken out. Scripted answers stand for the user, and the action returned by the suspend call
// puts the edit back when it is called or, failing that, when it is destroyed.
class InPlaceFamily : public FamilyBase {
  DECLARE_SERIAL(InPlaceFamily)
public:
  InPlaceFamily() = default;
  explicit InPlaceFamily(ADocument* doc) : FamilyBase(doc) {}
  void updateFamilyAfterDeletion(void*, void*, void*, void*) override {}
};
IMPLEMENT_SERIAL(InPlaceFamily, FamilyBase)
ADDTable InPlaceFamily::describe() { return ADDTable(1); }

// The family is kept by id and looked up on each use, because the tests undo and redo changes to
// it. The warning capture is declared before the shell, so it is built first and outlives the
// document.
class InPlaceFamilyTest : public ::testing::Test {
protected:
  InPlaceFamilyTest() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    // Drops the undo steps of creating the project, so the undo list starts with the family.
    undo()->flushUndoManager();
    begin();
    auto* family = new InPlaceFamily(m_doc);
    m_doc->addElement(family);
    m_family = family->id();
    end();
  }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }
  // Undo may have been switched off more than once, so it is enabled until the manager says it is
  // on. A transaction is begun only after that.
  void begin() {
    while (!undo()->isUndoEnabled()) undo()->enableUndo(false);
    m_doc->beginUndoTransaction(1, ElementId(), false);
  }
  void end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 1); }
  InPlaceFamily* family() { return dynamic_cast<InPlaceFamily*>(m_doc->getElement(m_family)); }
  /// Starts editing the family in place: the block's first transaction makes it so.
  void startEditing() {
    // The block is still open when this returns, so a later rename becomes part of the same edit
    // and can be taken back with it.
    undo()->beginUndoTransactionBlock();
    begin();
    // Both settings belong to the state: the document names its owner family, and the family is
    // marked as edited in place.
    m_doc->setOwnerFamilyId(m_family);
    family()->setInPlace(true);
    end();
  }
  void rename(const wchar_t* name) {
    begin();
    family()->setName(AString(name));
    end();
  }

  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  ElementId m_family;
};

TEST_F(InPlaceFamilyTest, OnlyAnInPlaceOwnerFamilyMakesAnInPlaceDocument) {
  EXPECT_FALSE(isInPlaceFamilyDocument(m_doc)) << "a project";
  Owner<PostSaveAction> action;
  // For a plain project 0 means that the save may go on, and the empty action means that nothing
  // was taken out.
  EXPECT_EQ(suspendInPlaceFamilyForSave(m_doc, &action), 0);
  EXPECT_FALSE(action) << "nothing to resume";
  startEditing();
  EXPECT_TRUE(isInPlaceFamilyDocument(m_doc));
  // The transaction that starts the edit does not count as a change. Only the rename after it
  // does.
  EXPECT_FALSE(inPlaceFamilyHasChanges(m_doc));
  rename(L"Edited");
  EXPECT_TRUE(inPlaceFamilyHasChanges(m_doc));
}

TEST_F(InPlaceFamilyTest, QuittingAsksOnlyWhenThereAreChangesAndNoKeepsTheEdit) {
  startEditing();
  rename(L"Edited");
  ScriptedAnswerSource answers{IDNO};
  ScopedAnswerSource scoped(&answers);
  quitInPlaceFamily(m_doc);
  ASSERT_EQ(answers.questions().size(), 1u);
  EXPECT_EQ(answers.questions()[0].id, 165u);
  EXPECT_NE(answers.questions()[0].text.wstr().find(L"in-place family"), std::wstring::npos);
  EXPECT_EQ(family()->getName(), AString(L"Edited")) << "No keeps the edit";
  answers.push(IDYES);
  quitInPlaceFamily(m_doc);
  // The family had no name before the edit, so an empty name means the rename is undone. The
  // document is no longer in place either, because the block's first transaction goes too.
  EXPECT_EQ(family()->getName(), AString()) << "the edit is thrown away";
  EXPECT_FALSE(isInPlaceFamilyDocument(m_doc));
}

TEST_F(InPlaceFamilyTest, SavingTakesTheEditOutAndTheActionPutsItBack) {
  startEditing();
  rename(L"Edited");
  ScriptedAnswerSource answers{IDNO, IDYES};
  ScopedAnswerSource scoped(&answers);
  Owner<PostSaveAction> action;
  // A result of 1 tells the caller to give up the save. No action is handed out, and the edit is
  // untouched.
  EXPECT_EQ(suspendInPlaceFamilyForSave(m_doc, &action), 1) << "No cancels the save";
  EXPECT_FALSE(action);
  EXPECT_EQ(family()->getName(), AString(L"Edited"));
  EXPECT_EQ(suspendInPlaceFamilyForSave(m_doc, &action), 0);
  ASSERT_TRUE(action);
  EXPECT_EQ(family()->getName(), AString()) << "saved without the in-place changes";
  ADocument* doc = m_doc;
  (*action)(doc);
  EXPECT_EQ(family()->getName(), AString(L"Edited"));
  // Destroying an action normally resumes the edit, as the next test shows. After a call it must
  // not do so a second time.
  action.reset();
  EXPECT_EQ(family()->getName(), AString(L"Edited")) << "resumed once only";
}

TEST_F(InPlaceFamilyTest, ASaveThatFailsStillResumesTheEdit) {
  startEditing();
  rename(L"Edited");
  ScriptedAnswerSource answers{IDYES};
  // The inner block stands for a caller that returns early on an error. Leaving it destroys the
  // action, and that alone must bring the name Edited back.
  ScopedAnswerSource scoped(&answers);
  {
    Owner<PostSaveAction> action;
    ASSERT_EQ(suspendInPlaceFamilyForSave(m_doc, &action), 0);
    EXPECT_EQ(family()->getName(), AString());
    // The save fails and the caller never calls the action.
  }
  EXPECT_EQ(family()->getName(), AString(L"Edited"));
}

TEST_F(InPlaceFamilyTest, AnEditWithoutChangesIsSavedWithoutAsking) {
  startEditing();
  ScriptedAnswerSource answers;
  ScopedAnswerSource scoped(&answers);
  Owner<PostSaveAction> action;
  EXPECT_EQ(suspendInPlaceFamilyForSave(m_doc, &action), 0);
  EXPECT_TRUE(answers.questions().empty());
  // Even without changes there is an in-place state to take out for the save, so an action is
  // returned. Only the question is left out.
  EXPECT_TRUE(action);
  quitInPlaceFamily(m_doc);
  EXPECT_TRUE(answers.questions().empty());
}

TEST_F(InPlaceFamilyTest, AnOwnerThatIsNoFamilyIsNoInPlaceDocument) {
  begin();
  // An id that belongs to no family. The document must then count as an ordinary one, and the
  // mismatch must show up among the captured warnings.
  m_doc->setOwnerFamilyId(ElementId(987654));
  end();
  EXPECT_FALSE(isInPlaceFamilyDocument(m_doc));
  bool warned = false;
  for (const std::string& r : m_warnings.reports())
    warned = warned || r.find("not a FamilyBae") != std::string::npos;
  EXPECT_TRUE(warned);
}

} // namespace
