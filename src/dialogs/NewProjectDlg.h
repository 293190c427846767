/// \file NewProjectDlg.h
/// "New Project": start from a template file or from none, and make a project or a
/// project template. The caller presets the fields and reads them back after OK.
#pragma once

#include "dialogs/ADialog.h"

class NewProjectDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 443;
  enum : int {
    kUseTemplate = 1497,
    kTemplateName = 1498,
    kNone = 1499,
    kProject = 1500,
    kProjectTemplate = 1501,
    kBrowse = 1503,
  };
  explicit NewProjectDlg(CWnd* parent);

  /// 1: start from the template file; 0: from no template.
  int m_useTemplateFile = 0;
  AString m_templateFileName;
  /// False: a project; true: a project template.
  bool m_createProjectTemplate = false;

  /// Browse: a file chooser for a project template, starting from the edit's text.
  void onBrowseTemplateName();
  /// The template name and Browse are offered only while a template file is chosen.
  void onUpdateBrowse(CCmdUI& ui);

  using CCmdTarget::onCommand;
  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};
