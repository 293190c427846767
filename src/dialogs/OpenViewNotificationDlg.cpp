// The open-views notification: the count against the threshold, and the dialog that
// raises the threshold or stops the notification.

#include "dialogs/OpenViewNotificationDlg.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "frame/Controls.h"
#include "journal/JournalMgr.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Options.h"

#include <cwchar>

namespace {
// Warns when a document has more open views than the stored threshold, and lets the user change
// that threshold or turn the warning off. warnIfManyOpenViews decides whether to show the dialog;
// OnOK writes the answer straight to Options, so nothing is passed back to the caller.
// m_doNotNotify links the check box to the number field and to what OnOK stores.
constexpr unsigned kErrorSavingOptions = 10931;

const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = OpenViewNotificationDlg;
  registerDialogTemplate(DialogTemplate{
      D::kTemplateId,
      {{0, K::Static, L"The number of open views in current project exceeds warning threshold."},
       {0, K::Static, L"Performance may be improved by closing some open views."},
       {0, K::Static, L"Number of open views to cause notification:"},
       {D::kNumber, K::Edit, L""},
       {D::kSpin, K::Spin, L""},
       {D::kDontNotify, K::CheckBox, L"Don't notify me again", WS_GROUP},
       {IDOK, K::Button, L"OK", WS_GROUP}},
      L"Open View Notification"});
  return true;
}();
} // namespace

OpenViewNotificationDlg::OpenViewNotificationDlg(CWnd* parent)
    : ADialog(kTemplateId, parent, false) {
  // The box itself shows the flag: a click sets the flag from it (below).
  onCommand(kDontNotify, {}, [](CCmdUI& ui) { ui.Enable(true); });
  // The number is greyed while the box is ticked because OnOK then ignores it.
  onCommand(kNumber, {}, [this](CCmdUI& ui) { ui.Enable(!m_doNotNotify); });
  onCommand(kSpin, {}, [this](CCmdUI& ui) { ui.Enable(!m_doNotNotify); });
}

bool OpenViewNotificationDlg::OnInitDialog() {
  // Reset along with the box, so the flag and what is shown agree each time the dialog opens.
  m_doNotNotify = false;
  if (auto* box = dynamic_cast<CButton*>(getControl(kDontNotify))) box->SetCheck(0);
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(kSpin))) {
    spin->SetBuddy(getControl(kNumber));
    spin->SetRange32(0, 10000);
  }
  setControlText(kNumber, AString::format(L"%d", Options::instance().getNumberOfOpenViewsToWarn()));
  updateDialogControls();
  return true;
}

void OpenViewNotificationDlg::onCommand(int id) {
  if (id == kDontNotify) {
    auto* box = dynamic_cast<CButton*>(getControl(kDontNotify));
    // Set before the update below, whose enabling checks read the flag. A missing box counts as
    // not ticked.
    m_doNotNotify = box && box->GetCheck() == 1;
    updateDialogControls();
    return;
  }
  ADialog::onCommand(id);
}

void OpenViewNotificationDlg::OnOK() {
  Options& options = Options::instance();
  if (m_doNotNotify) {
    options.setSuppressOpenViewsWarning(true);
  } else {
    // Read as the C library reads a number: leading digits, 0 when there are none.
    const int number = static_cast<int>(std::wcstol(getControlText(kNumber).c_str(), nullptr, 10));
    // Compared before the setter runs, since afterwards the stored value may already equal the new
    // one. A failed save is reported only if the number differs, and the dialog closes either way.
    const bool changed = number != options.getNumberOfOpenViewsToWarn();
    if (!options.setNumberOfOpenViewsToWarn(number) && changed) stdMessageBox(kErrorSavingOptions);
  }
  EndDialog(IDOK);
}

void OpenViewNotificationDlg::warnIfManyOpenViews(MFCDoc* document) {
  // No dialog is raised while a journal plays.
  if (!document || JournalMgr::isNowPlaying()) return;
  const Options& options = Options::instance();
  if (options.getSuppressOpenViewsWarning()) return;
  // The threshold itself is still allowed: at 5, five open views stay silent and the sixth brings
  // up the dialog.
  if (document->getViewCount() <= options.getNumberOfOpenViewsToWarn()) return;
  OpenViewNotificationDlg dialog(nullptr);
  dialog.doModal();
}
