// The sheet title dialog: two text fields and nothing else.

#include "dialogs/SheetTitleDialog.h"

#include "dialogs/DialogTemplate.h"

namespace {
const bool s_template = [] {
  using K = DialogControlTemplate;
  // Both labels have id 0 because nothing looks them up; the two edit fields need ids of their own
  // for the data exchange.
  registerDialogTemplate(DialogTemplate{SheetTitleDialog::kTemplateId,
                                        {{0, K::Static, L"Number"},
                                         {SheetTitleDialog::kNumber, K::Edit, L""},
                                         {0, K::Static, L"Name"},
                                         {SheetTitleDialog::kName, K::Edit, L""},
                                         {IDOK, K::Button, L"OK", WS_GROUP},
                                         {IDCANCEL, K::Button, L"Cancel"}},
                                        L"Sheet Title"});
  return true;
}();
} // namespace

SheetTitleDialog::SheetTitleDialog(CWnd* parent) : ADialog(kTemplateId, parent) {}

// The same calls serve both directions: `dx` decides whether the members fill the fields or the
// fields fill the members. Preset values must therefore be in the members before the dialog runs.
void SheetTitleDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kName, m_name);
  DDX_Text(dx, kNumber, m_number);
}
