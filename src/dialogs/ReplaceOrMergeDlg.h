/// \file ReplaceOrMergeDlg.h
/// "Replace or Merge?": asked before a save over a file that holds changes made elsewhere;
/// each button ends the dialog with its own id: Replace, Merge, Save As or Cancel.
#pragma once

#include "dialogs/ADialog.h"

class ReplaceOrMergeDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 283;
  enum : int { kText = 1354, kReplace = 33156, kMerge = 33155, kSaveAs = 33157, kCancel = 32791 };

  /// The question about `fileName`, naming who last changed it when `changedBy` is given.
  ReplaceOrMergeDlg(const AString& fileName, const AString* changedBy, CWnd* parent);
  /// The question as given.
  static ReplaceOrMergeDlg withText(const AString& text, CWnd* parent);

  const AString& getText() const { return m_text; }
  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;

private:
  struct TextTag {};
  ReplaceOrMergeDlg(TextTag, const AString& text, CWnd* parent);
  AString m_text;
};
