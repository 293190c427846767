/// \file DialogShellExtensions.h
/// The dialogs layer's side of the shell's seam: the in-place family's save and quit, and
/// the Replace or Merge question of a save over a file changed elsewhere.
#pragma once

#include "shell/ShellExtensions.h"

class DialogShellExtensions : public ShellExtensions {
public:
  /// The print dialog and the small dialogs of the Debug menu and the start-up warnings;
  /// the others of the shell's list cancel.
  int runDialog(ShellDialog dialog, ShellDialogData& data) override;
  bool isInPlaceFamilyDocument(ADocument* doc) override;
  int suspendInPlaceFamilyForSave(ADocument* doc, Owner<PostSaveAction>* resume) override;
  void quitInPlaceFamily(ADocument* doc) override;
  /// "Replace or Merge?": its buttons "&Replace", "Merge", "Save &As..." and Cancel.
  ReplaceOrMerge askReplaceOrMerge(const AString& text) override;
  /// Offers the command to every live dialog bar in the order they were made.
  bool routeCommandToDialogBars(unsigned id, int code, void* extra) override;

  /// The question's dialog id and its buttons' ids.
  static constexpr unsigned kReplaceOrMergeDialog = 10650;
  static constexpr int kReplace = 1;
  static constexpr int kMerge = 10651;
  static constexpr int kSaveAs = 10652;
};

/// Installs the extensions once, unless the program installed others.
void registerDialogShellExtensions();
