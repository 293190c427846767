/// \file DialogShellExtensions.h
/// The dialogs layer's side of the shell's seam: the dialogs the shell's commands open, the
/// in-place family's save and quit, and the Replace or Merge question of a save over a file
/// changed elsewhere.
#pragma once

#include "dialogs/ReplaceOrMergeDlg.h"
#include "shell/application/ShellExtensions.h"

class DialogShellExtensions : public ShellExtensions {
public:
  /// The dialogs of the shell\'s list built here (the print dialog, the small dialogs of the
  /// Debug menu and start-up, naming, units and version); the others cancel.
  int runDialog(ShellDialog dialog, ShellDialogData& data) override;
  /// UndoListDlg::openUnderButton.
  bool openUndoList(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex,
                    const CRect& buttonOnScreen) override;
  /// The open-views notification; the window opens either way.
  bool warnIfManyOpenViews(MFCDoc* document) override;
  bool isInPlaceFamilyDocument(ADocument* doc) override;
  int suspendInPlaceFamilyForSave(ADocument* doc, Owner<PostSaveAction>* resume) override;
  void quitInPlaceFamily(ADocument* doc) override;
  /// "Replace or Merge?" (ReplaceOrMergeDlg).
  ReplaceOrMerge askReplaceOrMerge(const AString& text) override;
  /// Offers the command to every live dialog bar in the order they were made.
  bool routeCommandToDialogBars(unsigned id, int code, void* extra) override;

  /// The question's dialog id and its buttons' ids.
  static constexpr unsigned kReplaceOrMergeDialog = ReplaceOrMergeDlg::kTemplateId;
  static constexpr int kReplace = ReplaceOrMergeDlg::kReplace;
  static constexpr int kMerge = ReplaceOrMergeDlg::kMerge;
  static constexpr int kSaveAs = ReplaceOrMergeDlg::kSaveAs;
};

/// Installs the extensions once, unless the program installed others.
void registerDialogShellExtensions();
