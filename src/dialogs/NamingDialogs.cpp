#include "dialogs/NamingDialogs.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"

namespace {
const bool s_templates = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{NameDialog::kTemplateId,
                                        {{0, K::Static, L"&Name:"},
                                         {NameDialog::kName, K::Edit, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Name"});
  registerDialogTemplate(DialogTemplate{RenameDlg::kTemplateId,
                                        {{0, K::Static, L"Old name:"},
                                         {RenameDlg::kOldName, K::Edit, L"", ES_READONLY},
                                         {0, K::Static, L"&New name:"},
                                         {RenameDlg::kNewName, K::Edit, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Rename"});
  return true;
}();
} // namespace

namespace {
bool isBlank(const AString& text) {
  return text.wstr().find_first_not_of(L' ') == std::wstring::npos;
}
} // namespace

NameDialog::NameDialog(CWnd* parent) : ADialog(kTemplateId, parent) {
  // With blanks refused, OK waits for a name that is more than blanks (and refuses one
  // typed since the last update of the button).
  CCmdTarget::onCommand(
      IDOK,
      [this](unsigned) {
        if (!m_refuseBlank || !isBlank(getControlText(kName))) OnOK();
      },
      [this](CCmdUI& ui) { ui.Enable(!m_refuseBlank || !isBlank(getControlText(kName))); });
}

bool NameDialog::OnInitDialog() {
  if (!m_caption.isEmpty()) SetWindowText(m_caption);
  return ADialog::OnInitDialog();
}

void NameDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kName, m_name); }

RenameDlg::RenameDlg(CWnd* parent) : ADialog(kTemplateId, parent) {
  // OK waits for a name that is more than blanks (and refuses one typed since the last
  // update of the button).
  CCmdTarget::onCommand(
      IDOK,
      [this](unsigned) {
        if (!isBlank(getControlText(kNewName))) OnOK();
      },
      [this](CCmdUI& ui) { ui.Enable(!isBlank(getControlText(kNewName))); });
}

void RenameDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kNewName, m_newName);
  DDX_Text(dx, kOldName, m_oldName);
}
