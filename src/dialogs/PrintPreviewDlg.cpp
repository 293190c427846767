// The print preview: the printed page, as the print would draw it, and Print or Close.

#include "dialogs/PrintPreviewDlg.h"

#include "dialogs/DialogTemplate.h"
#include "gl/PixelImage.h"

namespace {
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{PrintPreviewDlg::kTemplateId,
                     {{PrintPreviewDlg::kPrint, K::Button, L"&Print...", WS_GROUP},
                      {PrintPreviewDlg::kClose, K::Button, L"&Close", 0},
                      {PrintPreviewDlg::kPage, K::Static, L"", 0}},
                     L"Print Preview"});
  return true;
}();
} // namespace

PrintPreviewDlg::PrintPreviewDlg(const PixelImage* page, CWnd* parent)
    : ADialog(kTemplateId, parent, true), m_pPage(page) {}

bool PrintPreviewDlg::OnInitDialog() {
  // The page's size in printer pixels stands where the page is drawn.
  if (m_pPage)
    setControlText(kPage, AString::format(L"%d x %d", m_pPage->getWidth(), m_pPage->getHeight()));
  return ADialog::OnInitDialog();
}

void PrintPreviewDlg::onCommand(int id) {
  if (id == kPrint) {
    EndDialog(IDOK);
    return;
  }
  if (id == kClose) {
    EndDialog(IDCANCEL);
    return;
  }
  ADialog::onCommand(id);
}
