/// \file FamilyBaseUI.h
/// What the document window asks of a family edited in place inside a project before it
/// saves and when the user quits the edit. The edit is one transaction block of the
/// document's undo manager: saving takes it out for the save and puts it back, quitting
/// throws it away after a confirmation.
#pragma once

#include "model/PostSaveAction.h"
#include "tarnel/Owner.h"

class ADocument;

/// Whether the document's owner family is being edited in place.
bool isInPlaceFamilyDocument(ADocument* doc);
/// Whether the edit's block holds more than its opening transaction.
bool inPlaceFamilyHasChanges(ADocument* doc);
/// Throws the in-place edit away, asking first when it changed anything.
void quitInPlaceFamily(ADocument* doc);
/// 1 cancels the save; 0 lets it go on. For an in-place family the edit is undone and
/// `resume` receives the action that redoes it; the action also runs when it is deleted
/// without having been called, so a save that fails on the way still resumes the edit.
int suspendInPlaceFamilyForSave(ADocument* doc, Owner<PostSaveAction>* resume);

/// Redoes the document's undone transaction block, once.
class InPlaceFamilyRedoAction : public PostSaveAction {
public:
  explicit InPlaceFamilyRedoAction(ADocument* doc) : m_pDoc(doc) {}
  ~InPlaceFamilyRedoAction() override;
  void operator()(ADocument*& doc) override;

private:
  ADocument* m_pDoc;
  bool m_done = false;
};
