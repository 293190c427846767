// The Field Properties dialog. The type list's items carry their values, so the caller's
// type is found by value and read back by value, whatever the list's order.

#include "dialogs/UserParamDlg.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "tarnel/Debug.h"

namespace {
const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = UserParamDlg;
  // WS_GROUP on the first radio button starts a group that ends at OK's own WS_GROUP, which makes
  // the two radio buttons exclude each other.
  registerDialogTemplate(DialogTemplate{D::kTemplateId,
                                        {{0, K::Static, L"&Name:"},
                                         {D::kName, K::Edit, L""},
                                         {0, K::Static, L"&Type:"},
                                         {D::kParamType, K::ComboBox, L""},
                                         {0, K::Static, L"&Value stored by:"},
                                         {D::kRadioElement, K::RadioButton, L"&Instance", WS_GROUP},
                                         {D::kRadioSymbol, K::RadioButton, L"T&ype"},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Field Properties"});
  return true;
}();
} // namespace

UserParamDlg::UserParamDlg(CWnd* parent) : ADialog(kTemplateId, parent) {
  // The command handlers are left empty because these controls need no action of their own; only
  // the update handlers matter, deciding whether each control is enabled.
  onCommand(kName, {}, [this](CCmdUI& ui) { OnUpdateName(ui); });
  onCommand(kParamType, {}, [this](CCmdUI& ui) { OnUpdateParamType(ui); });
  onCommand(kRadioElement, {}, [this](CCmdUI& ui) { OnUpdateRadioElement(ui); });
  onCommand(kRadioSymbol, {}, [this](CCmdUI& ui) { OnUpdateRadioSymbol(ui); });
  onCommand(IDOK, {}, [this](CCmdUI& ui) { OnUpdateOK(ui); });
}

UserParamDlg::~UserParamDlg() = default;

CEdit* UserParamDlg::nameEdit() const { return dynamic_cast<CEdit*>(getControl(kName)); }
CComboBox* UserParamDlg::typeList() const {
  return dynamic_cast<CComboBox*>(getControl(kParamType));
}
CButton* UserParamDlg::radio(int id) const { return dynamic_cast<CButton*>(getControl(id)); }

bool UserParamDlg::OnInitDialog() {
  const bool ok = ADialog::OnInitDialog();
  // Comes after the base initialisation because OnUpdateOK reads the name field: it needs the
  // control to exist and hold its text.
  updateDialogControls();
  return ok;
}

void UserParamDlg::DoDataExchange(CDataExchange* dx) {
  CComboBox* list = typeList();
  CButton* instance = radio(kRadioElement);
  CButton* type = radio(kRadioSymbol);
  // Checked once for both directions, since everything below uses the three pointers without a
  // test.
  if (!list || !instance || !type)
    dbgCrash(__LINE__, __FILE__, "the Field Properties controls exist");
  if (!dx->m_bSaveAndValidate) {
    DDX_Text(dx, kName, m_name);
    // Each run opens a new window with an empty list.
    if (list->GetCount() == 0) {
      const std::pair<const wchar_t*, int> items[] = {
          {L"Text", kText}, {L"Number", kNumber}, {L"Length", kLength}};
      for (const auto& [text, value] : items) {
        const int row = list->AddString(AString(text));
        // Stored at the row AddString returned, so each value stays with its text even if the list
        // orders its items.
        list->SetItemData(row, static_cast<uintptr_t>(value));
      }
    }
    // The preset type is looked up by value. If no row carries it, the index stays at -1 and the
    // check below stops the program instead of showing an empty choice.
    int selected = -1;
    for (int row = 0; row < list->GetCount(); ++row)
      if (static_cast<int>(list->GetItemData(row)) == m_type) selected = row;
    if (selected < 0) dbgCrash(__LINE__, __FILE__, "the preset value type is one the list offers");
    list->SetCurSel(selected);
    // Tested before the buttons are set: any other value would leave both of them clear.
    if (m_storedBy != kByInstance && m_storedBy != kByType)
      dbgCrash(__LINE__, __FILE__, "the value is stored by the instance or by the type");
    instance->SetCheck(m_storedBy == kByInstance ? 1 : 0);
    type->SetCheck(m_storedBy == kByType ? 1 : 0);
    return;
  }
  DDX_Text(dx, kName, m_name);
  const int row = list->GetCurSel();
  if (row < 0) dbgCrash(__LINE__, __FILE__, "a value type is selected");
  m_type = static_cast<int>(list->GetItemData(row));
  const bool byInstance = instance->GetCheck() == 1, byType = type->GetCheck() == 1;
  // Equal flags mean that both buttons are checked or neither is. After this test, byInstance
  // alone decides the result.
  if (byInstance == byType)
    dbgCrash(__LINE__, __FILE__, "exactly one of Instance and Type is chosen");
  m_storedBy = byInstance ? kByInstance : kByType;
}

void UserParamDlg::OnUpdateName(CCmdUI& ui) { ui.Enable(true); }
void UserParamDlg::OnUpdateParamType(CCmdUI& ui) { ui.Enable(m_typeChoiceEnabled); }
// Both radio buttons depend on the same flag, so they are greyed together. A greyed choice is
// still read back on OK and returns the preset value.
void UserParamDlg::OnUpdateRadioElement(CCmdUI& ui) { ui.Enable(m_storedByChoiceEnabled); }
void UserParamDlg::OnUpdateRadioSymbol(CCmdUI& ui) { ui.Enable(m_storedByChoiceEnabled); }

void UserParamDlg::OnUpdateOK(CCmdUI& ui) {
  CEdit* edit = nameEdit();
  // OK is available only while the name has at least one character; a missing edit control also
  // disables it.
  ui.Enable(edit && !edit->GetWindowText().isEmpty());
}
