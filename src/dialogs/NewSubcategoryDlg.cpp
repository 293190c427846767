// The New Subcategory dialog: a name field and the parent list, which keeps its entries
// sorted and starts on the caller's category when one is given.

#include "dialogs/NewSubcategoryDlg.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"

namespace {

// Collects a name and a parent category for a new subcategory. OnInitDialog fills the sorted list
// from the caller's names and picks a starting row; DoDataExchange returns both answers as texts.
// The caller's array and default parent are kept as pointers, so they must stay alive until the
// dialog has been initialised.
constexpr unsigned kEnterNewName = 10230;

const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{NewSubcategoryDlg::kTemplateId,
                                        {{0, K::Static, L"&Name:"},
                                         {NewSubcategoryDlg::kName, K::Edit, L""},
                                         {0, K::Static, L"&Subcategory of:"},
                                         {NewSubcategoryDlg::kParent, K::ComboBox, L"", LBS_SORT},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"New Subcategory"});
  return true;
}();

// "Walls" begins with "wal" here, and an empty start matches any text.
bool beginsWithNoCase(const AString& text, const AString& start) {
  return text.getLength() >= start.getLength() &&
         text.left(start.getLength()).compareNoCase(start) == 0;
}

} // namespace

NewSubcategoryDlg::NewSubcategoryDlg(const Arr<AString>* categoryNames,
                                     const AString* defaultParent, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pCategoryNames(categoryNames),
      m_pDefaultParent(defaultParent) {}

bool NewSubcategoryDlg::OnInitDialog() {
  // Set before the base call so that the first exchange shows it; a name preset by the caller is
  // overwritten.
  m_name = AString::loadString(kEnterNewName);
  const bool result = ADialog::OnInitDialog();
  auto* list = dynamic_cast<CComboBox*>(getControl(kParent));
  if (!list) return result;
  if (m_pCategoryNames)
    for (const AString& name : *m_pCategoryNames) list->AddString(name);
  const int count = list->GetCount();
  if (count > 0) {
    // The fallback when no default parent is given or no entry matches it.
    list->SetCurSel(0);
    if (m_pDefaultParent) {
      // From the second entry on, then the first: the list's own search order.
      for (int k = 1; k <= count; ++k) {
        // With three entries, k = 1, 2, 3 visits rows 1, 2, 0, so the top row is chosen by a match
        // only if no later row matches.
        const int i = k % count;
        if (beginsWithNoCase(list->GetLBText(i), *m_pDefaultParent)) {
          list->SetCurSel(i);
          break;
        }
      }
    }
  }
  list->EnableWindow(true);
  return result;
}

void NewSubcategoryDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kName, m_name);
  if (!dx->m_bSaveAndValidate) return;
  auto* list = dynamic_cast<CComboBox*>(getControl(kParent));
  const int selected = list ? list->GetCurSel() : -1;
  // The text is returned rather than the row, since sorting separates rows from positions in the
  // caller's array. No selection gives an empty parent.
  m_parent = selected >= 0 ? list->GetLBText(selected) : AString();
}
