/*
 * Settles what saving and quitting do to an in-place family edit, working through the document's
 * undo manager. A save undoes the edit's transaction block and hands the caller an action that
 * redoes it; quitting aborts the block. Both ask first when the block holds changes, and an answer
 * other than Yes leaves the block as it was.
 */
#include "dialogs/FamilyBaseUI.h"

#include "dialogs/StdMessage.h"
#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

namespace {

constexpr unsigned kQuitCannotBeUndone =
    165;                            // "Quitting cannot be undone!\nLose changes made to %s?"
constexpr int kInPlaceFamily = 164; // "in-place family"
constexpr unsigned kChangesCannotBeSaved = 10929;
// Yes and No, question icon, task-modal.
constexpr unsigned kYesNoQuestion = 8228;
constexpr int kYes = 6;

} // namespace

bool isInPlaceFamilyDocument(ADocument* doc) {
  ElementId owner = doc->getOwnerFamilyId();
  // A negative id means that the document has no owner family.
  if (owner.asInt() < 0) return false;
  if (auto* family = dynamic_cast<FamilyBase*>(doc->getElement(owner))) return family->isInPlace();
  dbgWarn(__LINE__, __FILE__, "ADoc owner not a FamilyBae???");
  return false;
}

bool inPlaceFamilyHasChanges(ADocument* doc) {
  // A count of 1 is the opening transaction alone; from 2 on there is something to lose.
  return doc->getUndoMgr()->getNumBlockTransactions() > 1;
}

void quitInPlaceFamily(ADocument* doc) {
  if (doc->getOwnerFamilyId().asInt() < 0) {
    dbgWarn(__LINE__, __FILE__, "How did we get here?");
    return;
  }
  if (inPlaceFamilyHasChanges(doc) &&
      stdMessageBox(kQuitCannotBeUndone, AString::loadString(kInPlaceFamily), kYesNoQuestion) !=
          kYes)
    return;
  doc->getUndoMgrForWrite()->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
}

int suspendInPlaceFamilyForSave(ADocument* doc, Owner<PostSaveAction>* resume) {
  if (!isInPlaceFamilyDocument(doc)) return 0;
  if (inPlaceFamilyHasChanges(doc) && stdMessageBox(kChangesCannotBeSaved, kYesNoQuestion) != kYes)
    return 1;
  // True undoes the block and false, in the redo action, brings it back.
  doc->getUndoMgrForWrite()->undoRedoTransactionBlock(true);
  resume->reset(new InPlaceFamilyRedoAction(doc));
  return 0;
}

InPlaceFamilyRedoAction::~InPlaceFamilyRedoAction() {
  if (m_done) return;
  ADocument* doc = m_pDoc;
  (*this)(doc);
}

void InPlaceFamilyRedoAction::operator()(ADocument*& doc) {
  if (m_done) return;
  // Set before the redo, so that the destructor after a call does not redo a second time.
  m_done = true;
  doc->getUndoMgrForWrite()->undoRedoTransactionBlock(false);
}
