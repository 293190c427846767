// The Replace or Merge? question of a save over a changed file.

#include "dialogs/ReplaceOrMergeDlg.h"

#include "dialogs/DialogTemplate.h"

namespace {
// The first text is formatted with the file name and then the name of whoever changed it, the
// second with the file name alone; the constructor's argument lists must match these placeholders.
constexpr unsigned kChangedBy = 38584;
constexpr unsigned kAlreadyExists = 38585;

// The constant exists only for its initialiser, which registers the template during static
// initialisation.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{ReplaceOrMergeDlg::kTemplateId,
                     {{ReplaceOrMergeDlg::kText, K::Edit, L"", ES_READONLY | ES_WANTRETURN},
                      {ReplaceOrMergeDlg::kReplace, K::Button, L"&Replace", WS_GROUP},
                      {ReplaceOrMergeDlg::kMerge, K::Button, L"Merge", BS_DEFPUSHBUTTON},
                      {ReplaceOrMergeDlg::kSaveAs, K::Button, L"Save &As..."},
                      {ReplaceOrMergeDlg::kCancel, K::Button, L"&Cancel"}},
                     L"Replace or Merge?"});
  return true;
}();
} // namespace

// A null `changedBy` chooses the text without a name. Both arguments are only read here, since the
// finished question is kept in `m_text`.
ReplaceOrMergeDlg::ReplaceOrMergeDlg(const AString& fileName, const AString* changedBy,
                                     CWnd* parent)
    : ADialog(kTemplateId, parent) {
  m_text = changedBy
               ? AString::format(AString::loadString(kChangedBy).c_str(), fileName.c_str(),
                                 changedBy->c_str())
               : AString::format(AString::loadString(kAlreadyExists).c_str(), fileName.c_str());
}

// The empty tag only tells this constructor apart from the public one. The text is stored without
// formatting, so a percent sign in it stays as it is.
ReplaceOrMergeDlg::ReplaceOrMergeDlg(TextTag, const AString& text, CWnd* parent)
    : ADialog(kTemplateId, parent), m_text(text) {}

ReplaceOrMergeDlg ReplaceOrMergeDlg::withText(const AString& text, CWnd* parent) {
  return ReplaceOrMergeDlg(TextTag{}, text, parent);
}

bool ReplaceOrMergeDlg::OnInitDialog() {
  setControlText(kText, m_text);
  return ADialog::OnInitDialog();
}

// The dialog's result is one of the four button ids and not IDOK, so callers must compare with
// `kReplace`, `kMerge`, `kSaveAs` and `kCancel`.
void ReplaceOrMergeDlg::onCommand(int id) {
  switch (id) {
  case kReplace:
  case kMerge:
  case kSaveAs:
  case kCancel: EndDialog(id); return;
  // Escape and the close box are Cancel too.
  case IDCANCEL: EndDialog(kCancel); return;
  default: ADialog::onCommand(id);
  }
}
