// The version information dialog.

#include "dialogs/VersionInfoDlg.h"

#include "dialogs/DialogTemplate.h"

namespace {
// Registers the template once, during static initialisation; the bool exists only to have the
// lambda run.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{VersionInfoDlg::kTemplateId,
                     {{VersionInfoDlg::kText, K::Edit, L"", ES_READONLY | ES_WANTRETURN},
                      {IDOK, K::Button, L"OK", WS_GROUP}},
                     L"Version Information"});
  return true;
}();
} // namespace

// The text is kept as a member until OnInitDialog() puts it into the control.
VersionInfoDlg::VersionInfoDlg(const AString& text, CWnd* parent)
    : ADialog(kTemplateId, parent, false), m_text(text) {}

bool VersionInfoDlg::OnInitDialog() {
  // Filled in before the base class initialises the dialog.
  setControlText(kText, m_text);
  return ADialog::OnInitDialog();
}
