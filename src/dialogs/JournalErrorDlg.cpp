// The notice that a journal stopped before its end.

#include "dialogs/JournalErrorDlg.h"

#include "dialogs/DialogTemplate.h"
#include "tarnel/Hook.h"

namespace {
// The bool exists only so that its initializer registers the template during static
// initialization, ahead of any dialog built from kTemplateId at run time.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{
      JournalErrorDlg::kTemplateId,
      {{0, K::Static,
        L"The journal file could not be run to completion. Utilize care in saving any "
        L"work as the project may be in an unstable state."},
       {IDOK, K::Button, L"Enter interactive mode", WS_GROUP}},
      L"Journal Error"});
  return true;
}();
} // namespace

JournalErrorDlg::JournalErrorDlg(CWnd* parent) : ADialog(kTemplateId, parent, false) {}

int showJournalErrorDialog() {
  JournalErrorDlg dialog(nullptr);
  Hook::onPreCrashMessage(0);
  // The destructor runs after doModal has produced the result, or when it throws, so the post hook
  // still follows the pre hook; it fires before the dialog is destroyed.
  struct Post {
    ~Post() { Hook::onPostCrashMessage(0); }
  } post;
  return dialog.doModal();
}
