/// \file VersionInfoDlg.h
/// "Version Information": a read-only text (the OpenGL version and the program's version)
/// and OK. Not journaled.
#pragma once

#include "dialogs/ADialog.h"

class VersionInfoDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 296;
  static constexpr int kText = 1233;
  VersionInfoDlg(const AString& text, CWnd* parent);

protected:
  bool OnInitDialog() override;

private:
  AString m_text;
};
