#include "dialogs/DialogShellExtensions.h"

#include "dialogs/ADialogBar.h"
#include "dialogs/FamilyBaseUI.h"
#include "dialogs/QelPrintDlg.h"
#include "dialogs/SmallDialogs.h"
#include "frame/AnswerSource.h"
#include "frame/FrameMessages.h"
#include "model/ADocument.h"
#include "shell/MFCDoc.h"

int DialogShellExtensions::runDialog(ShellDialog dialog, ShellDialogData& data) {
  switch (dialog) {
  case ShellDialog::Print: {
    QelPrintDlg d(data.printSetupOnly, data.printSetupOnly ? QelPrintDlg::PD_PRINTSETUP : 0, nullptr);
    const int result = d.doModal();
    data.printRange = d.getPrintRange();
    return result;
  }
  case ShellDialog::DebugMode: {
    DebugModeDlg d(nullptr);
    return d.doModal();
  }
  case ShellDialog::CheckFileSize: {
    CheckFileSizeDlg d(nullptr);
    return d.doModal();
  }
  case ShellDialog::MemoryUsage: {
    ADocument* doc = data.document ? data.document->getADocument() : nullptr;
    if (!doc) return IDCANCEL;
    MemoryUsageDlg d(doc, *doc->GetRuntimeClass());
    return d.doModal();
  }
  case ShellDialog::DontShowAgain: {
    DontShowAgainDlg d(nullptr, true);
    d.m_message = data.text;
    d.m_dontShowAgain = data.checked;
    const int result = d.doModal();
    if (result == IDOK) data.checked = d.m_dontShowAgain;
    return result;
  }
  default: return IDCANCEL;
  }
}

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

bool DialogShellExtensions::routeCommandToDialogBars(unsigned id, int code, void* extra) {
  // A copy: a handler may close a bar.
  const Arr<ADialogBar*> bars = ADialogBar::dialogBars();
  for (ADialogBar* bar : bars)
    if (bar && bar->OnCmdMsg(id, code, extra)) return true;
  return false;
}
