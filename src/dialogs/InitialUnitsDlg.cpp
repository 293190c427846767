// The unit system of a project made without a template file.

#include "dialogs/InitialUnitsDlg.h"

#include "dialogs/DialogTemplate.h"

namespace {
// The caption is the one journals name the dialog by, spelling included.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{
      InitialUnitsDlg::kTemplateId,
      {{InitialUnitsDlg::kPrompt, K::Static, L"Please select initial unit system for the project:"},
       {InitialUnitsDlg::kImperial, K::Button, L"&Imperial", WS_GROUP},
       {InitialUnitsDlg::kMetric, K::Button, L"&Metric"}},
      L"Select Inital Units"});
  return true;
}();
} // namespace

// Out of line, so that a program making the dialog also links its template.
InitialUnitsDlg::InitialUnitsDlg(CWnd* parent) : ADialog(kTemplateId, parent) {}
