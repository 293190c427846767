#include "dialogs/DialogShellExtensions.h"

#include "dialogs/FamilyBaseUI.h"
#include "frame/AnswerSource.h"
#include "frame/FrameMessages.h"

int DialogShellExtensions::runDialog(ShellDialog, ShellDialogData&) { return IDCANCEL; }

bool DialogShellExtensions::isInPlaceFamilyDocument(ADocument* doc) { return ::isInPlaceFamilyDocument(doc); }

int DialogShellExtensions::suspendInPlaceFamilyForSave(ADocument* doc, Owner<PostSaveAction>* resume) {
  return ::suspendInPlaceFamilyForSave(doc, resume);
}

void DialogShellExtensions::quitInPlaceFamily(ADocument* doc) { ::quitInPlaceFamily(doc); }

ShellExtensions::ReplaceOrMerge DialogShellExtensions::askReplaceOrMerge(const AString& text) {
  DialogQuestion question;
  question.kind = DialogQuestion::Dialog;
  question.id = kReplaceOrMergeDialog;
  question.text = text;
  question.buttons.append(DialogButton{kReplace, AString(L"&Replace")});
  question.buttons.append(DialogButton{kMerge, AString(L"Merge")});
  question.buttons.append(DialogButton{kSaveAs, AString(L"Save &As...")});
  question.buttons.append(DialogButton{IDCANCEL, AString(L"Cancel")});
  AnswerSource* source = getAnswerSource();
  const std::optional<int> answer = source ? source->answer(question) : std::nullopt;
  if (!answer) return ReplaceOrMerge::Cancel;
  switch (*answer) {
  case kReplace: return ReplaceOrMerge::Replace;
  case kMerge: return ReplaceOrMerge::Merge;
  case kSaveAs: return ReplaceOrMerge::SaveAs;
  default: return ReplaceOrMerge::Cancel;
  }
}

void registerDialogShellExtensions() {
  static DialogShellExtensions extensions;
  if (!ShellExtensions::get()) ShellExtensions::install(&extensions);
}
