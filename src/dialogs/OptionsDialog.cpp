// The Options dialog. OK sets every option in turn; each setter says whether the settings
// file took it, and a refused change is reported once, after all of them.

#include "dialogs/OptionsDialog.h"

#include "canvas/Canvas.h"
#include "dialogs/ACommonDialogs.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "frame/Controls.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocTemplate.h"
#include "tarnel/Options.h"

#include <cwchar>
#include <cwctype>

namespace {
// Registers the options dialog's layout, fills its controls from the shared Options object when it
// opens, and writes them back on OK. The browse buttons only put a path into an edit box; like
// typed text, it reaches Options through OnOK, and until then the options stay untouched. OnOK
// compares each value with the stored one before writing it, because those comparisons decide
// whether a failure is reported and what the canvases are told afterwards.
constexpr unsigned kErrorSavingOptions = 10931;
constexpr unsigned kChooseTemplate = 10925;
constexpr uint32_t kHideReadOnly = 0x4, kPathMustExist = 0x800, kFileMustExist = 0x1000;

// The flag exists only so that its initialiser runs the registration once, during static
// initialisation. Entries with id 0 are captions and frames that no code here looks up.
const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = OptionsDialog;
  registerDialogTemplate(DialogTemplate{
      D::kTemplateId,
      {{0, K::GroupBox, L"Graphics"},
       {D::kHardware, K::CheckBox, L"Use available &hardware acceleration", WS_GROUP},
       {D::kMonochrome, K::CheckBox, L"Draw views in &black and white only"},
       {D::kInvert, K::CheckBox, L"&Invert background color"},
       {0, K::GroupBox, L"Files and directories"},
       {0, K::Static, L"&Default template file:"},
       {D::kDefaultTemplate, K::Edit, L"", WS_GROUP},
       {D::kBrowseTemplate, K::Button, L"B&rowse..."},
       {0, K::Static, L"&Templates and libraries path:"},
       {D::kTemplatePath, K::Edit, L""},
       {D::kBrowseTemplatePath, K::Button, L"Br&owse..."},
       {0, K::Static, L"&AccuRender resource location:"},
       {D::kAccuRenderRoot, K::Edit, L""},
       {D::kBrowseAccuRender, K::Button, L"Bro&wse..."},
       {0, K::GroupBox, L"Performance"},
       {0, K::Static, L"Number of open views to cause notification:"},
       {D::kOpenViews, K::Edit, L"", WS_GROUP},
       {D::kOpenViewsSpin, K::Spin, L""},
       {IDOK, K::Button, L"OK", WS_GROUP},
       {IDCANCEL, K::Button, L"Cancel"}},
      L"Zolmo Options"});
  return true;
}();

AString withoutTrailingBackslashes(AString text) {
  std::wstring s = text.wstr();
  while (!s.empty() && s.back() == L'\\') s.pop_back();
  return AString(s);
}

bool sameNoCase(const AString& a, const AString& b) {
  const std::wstring &x = a.wstr(), &y = b.wstr();
  // Equal lengths are established first, so the loop can index both strings by the size of one.
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::towlower(x[i]) != std::towlower(y[i])) return false;
  return true;
}

// A missing control, or one that is not a button, reads as off. Only state 1 counts as checked.
bool isChecked(const ADialog& d, int id) {
  auto* box = dynamic_cast<CButton*>(d.getControl(id));
  return box && box->GetCheck() == 1;
}
void setChecked(const ADialog& d, int id, bool on) {
  if (auto* box = dynamic_cast<CButton*>(d.getControl(id))) box->SetCheck(on ? 1 : 0);
}
} // namespace

OptionsDialog::OptionsDialog(CWnd* parent) : ADialog(kTemplateId, parent) {}

bool OptionsDialog::OnInitDialog() {
  const bool result = ADialog::OnInitDialog();
  const Options& o = Options::instance();
  setChecked(*this, kHardware, o.getUseGraphicsHardware());
  setChecked(*this, kMonochrome, o.getMonochrome());
  setChecked(*this, kInvert, o.getInvertBackground());
  setControlText(kDefaultTemplate, o.getDefaultTemplate());
  setControlText(kTemplatePath, o.getTemplatePath());
  setControlText(kAccuRenderRoot, o.getAccuRenderRoot());
  // The buddy link ties the arrows to the edit box, and the range keeps them within 0 to 10000.
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(getControl(kOpenViewsSpin))) {
    spin->SetBuddy(getControl(kOpenViews));
    spin->SetRange32(0, 10000);
  }
  setControlText(kOpenViews, AString::format(L"%d", o.getNumberOfOpenViewsToWarn()));
  return result;
}

void OptionsDialog::OnOK() {
  Options& o = Options::instance();
  bool failed = false;
  // A setter that fails on a value that did not change is no failure: nothing new was lost.
  auto set = [&](bool changed, bool written) {
    if (changed && !written) failed = true;
  };
  // Each change is noted before its setter runs.
  const bool hardware = isChecked(*this, kHardware);
  // Once the setter has run, the option may already equal the box, and this test would then find
  // no change.
  const bool hardwareChanged = hardware != o.getUseGraphicsHardware();
  set(hardwareChanged, o.setUseGraphicsHardware(hardware));
  const bool monochrome = isChecked(*this, kMonochrome);
  const bool monochromeChanged = monochrome != o.getMonochrome();
  set(monochromeChanged, o.setMonochrome(monochrome));
  const bool invert = isChecked(*this, kInvert);
  const bool invertChanged = invert != o.getInvertBackground();
  set(invertChanged, o.setInvertBackground(invert));

  const AString templateFile = getControlText(kDefaultTemplate);
  const bool templateChanged = templateFile != o.getDefaultTemplate();
  set(templateChanged, o.setDefaultTemplate(templateFile));
  // The path is trimmed before it is compared, so a stored path that still ends in a backslash
  // counts as changed even if the user left it alone.
  const AString templatePath = withoutTrailingBackslashes(getControlText(kTemplatePath));
  const bool pathChanged = templatePath != o.getTemplatePath();
  set(pathChanged, o.setTemplatePath(templatePath));

  // The rendering location is the same folder whatever the case of its letters or a
  // trailing backslash.
  const AString root = withoutTrailingBackslashes(getControlText(kAccuRenderRoot));
  if (!sameNoCase(root, withoutTrailingBackslashes(o.getAccuRenderRoot()))) {
    m_accuRenderChanged = true;
    // A new location makes the earlier request to suppress the warning obsolete, so the warning is
    // switched on again.
    o.setSuppressAccuRenderWarning(false);
  }
  // Stored even when the folder counts as the same, so that a new spelling is kept.
  o.setAccuRenderRoot(root);

  // Reading stops at the first character that is no digit: "12 views" gives 12, and empty text
  // gives 0.
  const int views = static_cast<int>(std::wcstol(getControlText(kOpenViews).c_str(), nullptr, 10));
  const bool viewsChanged = views != o.getNumberOfOpenViewsToWarn();
  set(viewsChanged, o.setNumberOfOpenViewsToWarn(views));
  if (failed) stdMessageBox(kErrorSavingOptions);

  ADialog::OnOK();
  // The flags have to be the ones noted earlier, since the options already hold the new values
  // here.
  Canvas::optionsChanged(monochromeChanged, invertChanged);
}

void OptionsDialog::onCommand(int id) {
  switch (id) {
  case kBrowseTemplate: browseTemplate(); return;
  case kBrowseTemplatePath: browseFolder(kTemplatePath); return;
  case kBrowseAccuRender: browseFolder(kAccuRenderRoot); return;
  // OK and Cancel also take this way to the base class.
  default: ADialog::onCommand(id);
  }
}

void OptionsDialog::browseTemplate() {
  MFCApp* app = MFCApp::get();
  // Without an application or its template type there is no filter to offer, and the button does
  // nothing.
  MFCDocTemplate* type = app ? app->getBuildingTemplateTemplate() : nullptr;
  if (!type) return;
  const AString ext = type->getDocString(MFCDocTemplate::FilterExt);
  // For a name N and an extension .abc this gives N|*.abc||, a description and a pattern, closed
  // by the double bar.
  const AString filter =
      type->getDocString(MFCDocTemplate::FilterName) + AString(L"|*") + ext + AString(L"||");
  AFileDialog chooser(1, ext, getControlText(kDefaultTemplate),
                      kFileMustExist | kPathMustExist | kHideReadOnly, filter, nullptr, true,
                      kChooseTemplate);
  if (chooser.doModal() == IDOK) setControlText(kDefaultTemplate, chooser.getPathName());
}

void OptionsDialog::browseFolder(int edit) {
  // The chooser starts from the text in the box, which may be newer than the stored option;
  // cancelling it leaves that text alone.
  ADirSelectDlg chooser(true, AString(), getControlText(edit), this, 0);
  if (chooser.doModal() == IDOK) setControlText(edit, chooser.getPath());
}
