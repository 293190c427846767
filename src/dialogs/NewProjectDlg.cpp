// The New Project dialog: the radio pairs, the check of a chosen template file, and the
// file chooser behind Browse.

#include "dialogs/NewProjectDlg.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "frame/Controls.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocTemplate.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"

namespace {
// Asks whether to start from a template file and whether to create a project or a project
// template, passing the answers through public members. DoDataExchange maps those members to two
// radio pairs and back. On saving with a template chosen, it has Options check the file name and
// refuses the save if that fails. Browse only fills in the name field, so a browsed path goes
// through the same check as a typed one.
constexpr unsigned kInvalidTemplate = 10926;
constexpr unsigned kChooseTemplate = 10925;
// The file chooser's flags: the file and its folder must exist, no read-only box, the
// current folder stays, and a prompt before overwriting.
constexpr uint32_t kOverwritePrompt = 0x2, kHideReadOnly = 0x4, kNoChangeDir = 0x8,
                   kPathMustExist = 0x800, kFileMustExist = 0x1000;

const bool s_template = [] {
  using K = DialogControlTemplate;
  // WS_GROUP on the first button of each radio pair, and on the edit after the first pair, keeps
  // the pairs independent: choosing Project does not clear None.
  registerDialogTemplate(
      DialogTemplate{NewProjectDlg::kTemplateId,
                     {{0, K::GroupBox, L"Template file"},
                      {NewProjectDlg::kNone, K::RadioButton, L"&None", WS_GROUP},
                      {NewProjectDlg::kUseTemplate, K::RadioButton, L""},
                      {NewProjectDlg::kTemplateName, K::Edit, L"", WS_GROUP},
                      {NewProjectDlg::kBrowse, K::Button, L"&Browse..."},
                      {0, K::GroupBox, L"Create new"},
                      {NewProjectDlg::kProject, K::RadioButton, L"&Project", WS_GROUP},
                      {NewProjectDlg::kProjectTemplate, K::RadioButton, L"Project &template"},
                      {IDOK, K::Button, L"OK", WS_GROUP},
                      {IDCANCEL, K::Button, L"Cancel"}},
                     L"New Project"});
  return true;
}();

CButton* radio(const ADialog& d, int id) { return dynamic_cast<CButton*>(d.getControl(id)); }
// A missing control, or one that is not a button, reads as unchecked.
bool isChecked(const ADialog& d, int id) {
  CButton* b = radio(d, id);
  return b && b->GetCheck() == 1;
}
void setChecked(const ADialog& d, int id, bool on) {
  if (CButton* b = radio(d, id)) b->SetCheck(on ? 1 : 0);
}
} // namespace

NewProjectDlg::NewProjectDlg(CWnd* parent) : ADialog(kTemplateId, parent) {
  // The name field has no command handler of its own; the entry exists so that the field is
  // enabled and disabled together with Browse.
  onCommand(kTemplateName, {}, [this](CCmdUI& ui) { onUpdateBrowse(ui); });
  onCommand(
      kBrowse, [this](unsigned) { onBrowseTemplateName(); },
      [this](CCmdUI& ui) { onUpdateBrowse(ui); });
}

bool NewProjectDlg::OnInitDialog() {
  const bool ok = ADialog::OnInitDialog();
  // Has to follow the base call: onUpdateBrowse looks at the radio buttons themselves, not at
  // m_useTemplateFile, so they must be set first.
  updateDialogControls();
  return ok;
}

void NewProjectDlg::DoDataExchange(CDataExchange* dx) {
  if (!dx->m_bSaveAndValidate) {
    // Both buttons of each pair are set, so exactly one is checked, which is what the save below
    // insists on.
    setChecked(*this, kUseTemplate, m_useTemplateFile != 0);
    setChecked(*this, kNone, m_useTemplateFile == 0);
    setChecked(*this, kProjectTemplate, m_createProjectTemplate);
    setChecked(*this, kProject, !m_createProjectTemplate);
    DDX_Text(dx, kTemplateName, m_templateFileName);
    return;
  }
  const bool use = isChecked(*this, kUseTemplate), none = isChecked(*this, kNone);
  const bool asTemplate = isChecked(*this, kProjectTemplate),
             asProject = isChecked(*this, kProject);
  // Equal values mean that both or neither are checked, and then there is no answer to store.
  if (use == none) dbgCrash(__LINE__, __FILE__, "one of None and a template file is chosen");
  if (asTemplate == asProject)
    dbgCrash(__LINE__, __FILE__, "one of Project and Project template is chosen");
  m_useTemplateFile = use ? 1 : 0;
  m_createProjectTemplate = asTemplate;
  // Read even when None is chosen, so the typed name is kept; only the check below depends on the
  // choice.
  DDX_Text(dx, kTemplateName, m_templateFileName);
  if (m_useTemplateFile && !Options::validDefaultTemplate(m_templateFileName)) {
    stdMessageBox(kInvalidTemplate);
    // Refuses the save, so OK does not close the dialog. The members already hold the new values
    // by now, so a caller should rely on them only after OK.
    dx->Fail();
  }
}

void NewProjectDlg::onCommand(int id) {
  ADialog::onCommand(id);
  // A radio click changes what the template name and Browse offer.
  if ((id == kNone || id == kUseTemplate) && isWindowOpen()) updateDialogControls();
}

void NewProjectDlg::onUpdateBrowse(CCmdUI& ui) { ui.Enable(isChecked(*this, kUseTemplate)); }

void NewProjectDlg::onBrowseTemplateName() {
  MFCApp* app = MFCApp::get();
  MFCDocTemplate* type = app ? app->getBuildingTemplateTemplate() : nullptr;
  // Without the application or its project template type there is no extension to filter by, and
  // Browse does nothing.
  if (!type) return;
  const AString ext = type->getDocString(MFCDocTemplate::FilterExt);
  if (ext.isEmpty()) return;
  // The extension brings its own dot: the name "Templates" with ".abc" gives "Templates|*.abc||",
  // where the double bar ends an MFC filter list.
  const AString filter =
      type->getDocString(MFCDocTemplate::FilterName) + AString(L"|*") + ext + AString(L"||");
  AFileDialog chooser(1, ext, getControlText(kTemplateName),
                      kFileMustExist | kPathMustExist | kHideReadOnly | kNoChangeDir |
                          kOverwritePrompt,
                      filter, nullptr, true, kChooseTemplate);
  if (chooser.doModal() != IDOK) return;
  // Only the edit changes here; m_templateFileName follows at the next save.
  setControlText(kTemplateName, chooser.getPathName());
}
