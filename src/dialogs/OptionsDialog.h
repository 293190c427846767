/// \file OptionsDialog.h
/// "Zolmo Options": the application's graphics switches, template file and folders, the
/// rendering library's location and the open-views threshold. Changes no document; a
/// setting the settings file refuses is reported once and kept for the run.
#pragma once

#include "dialogs/ADialog.h"

class OptionsDialog : public ADialog {
public:
  static constexpr unsigned kTemplateId = 305;
  enum : int {
    kHardware = 1260,
    kMonochrome = 33094,
    kInvert = 33065,
    kDefaultTemplate = 1496,
    kTemplatePath = 1495,
    kAccuRenderRoot = 1337,
    kBrowseTemplate = 1502,
    kBrowseTemplatePath = 1504,
    kBrowseAccuRender = 1505,
    kOpenViews = 1560,
    kOpenViewsSpin = 1561,
  };

  explicit OptionsDialog(CWnd* parent);
  /// Whether OK changed the rendering library's location.
  bool m_accuRenderChanged = false;

  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void browseTemplate();
  void browseFolder(int edit);
};
