/// \file NamingDialogs.h
/// The small dialogs that ask for one name: "Name" (a new name, with a caption the caller
/// may give) and "Rename" (the old name shown, the new one typed).
#pragma once

#include "dialogs/ADialog.h"

class NameDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 142;
  static constexpr int kName = 1011;
  explicit NameDialog(CWnd* parent);
  AString m_name;
  /// Becomes the window's caption when not empty.
  AString m_caption;
  /// Whether OK waits for a name that is more than blanks (for a caller whose table
  /// refuses an empty name); off by default.
  bool m_refuseBlank = false;

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

class RenameDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 236;
  static constexpr int kNewName = 1158;
  static constexpr int kOldName = 1150;
  explicit RenameDlg(CWnd* parent);
  /// The new name as typed (leading blanks kept).
  AString m_newName;
  AString m_oldName;

protected:
  void DoDataExchange(CDataExchange* dx) override;
};
