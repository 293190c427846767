/// \file InitialUnitsDlg.h
/// "Select Inital Units": asked when a project starts without a template file; Imperial
/// (IDOK) or Metric (IDCANCEL) chooses the unit system the new model is made in.
#pragma once

#include "dialogs/ADialog.h"

/// Journaled like every dialog, so a played journal gives the recorded answer. Escape and
/// an unanswered run end with IDCANCEL, which is Metric.
class InitialUnitsDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 365;
  static constexpr int kPrompt = 1001;
  enum : int { kImperial = IDOK, kMetric = IDCANCEL };
  explicit InitialUnitsDlg(CWnd* parent);
};
