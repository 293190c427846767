// The program's dialog templates. A template lists its controls in tab order with the text
// each starts with; what the dialog does with them is its own code.

#include "dialogs/DialogTemplate.h"

#include "frame/Controls.h"

#include <map>
#include <string>

namespace {

// A function-local static, because dialogs register templates from static initializers in other
// source files and the list must exist by then. The built-in templates come first and registered
// ones follow.
Arr<DialogTemplate>& templates() {
  static Arr<DialogTemplate> all{
      // The document warning dialog.
      DialogTemplate{
          233,
          {
              {1148, DialogControlTemplate::Edit, L""},
              {1437, DialogControlTemplate::Edit, L""},
              {1436, DialogControlTemplate::Button, L"&<<"},
              {1435, DialogControlTemplate::Button, L"&>>"},
              {4, DialogControlTemplate::Button, L"&Clean Up", 0, nullptr, {7, 120, 82, 143}},
              {1, DialogControlTemplate::Button, L"Ignore All", 0, nullptr, {96, 120, 171, 143}},
              {3, DialogControlTemplate::Button, L"Cancel", 0, nullptr, {185, 120, 260, 143}},
              {1333, DialogControlTemplate::Button, L"More Info"},
          }},
      // The progress dialog of a raytrace.
      DialogTemplate{325,
                     {
                         {1340, DialogControlTemplate::Custom, L"", 0, L"msctls_progress32"},
                         {1339, DialogControlTemplate::Button, L"&Stop"},
                     },
                     L"Rendering in progress..."},
      // The offer to recalculate a stale raytraced image.
      DialogTemplate{
          434,
          {
              {0, DialogControlTemplate::Static, L"A Raytraced 3D view  needs to be recalculated."},
              {1, DialogControlTemplate::Button, L"Recalculate Raytrace", BS_DEFPUSHBUTTON},
              {2, DialogControlTemplate::Button, L"Ignore"},
          },
          L"Recalculate Raytrace"},
  };
  return all;
}

// Factories for custom controls by window class name, built on first use like the template list.
std::map<std::wstring, DialogControlFactory>& factories() {
  static std::map<std::wstring, DialogControlFactory> all;
  return all;
}

// Makes the control object only; its window is created later by createTemplateControls.
std::unique_ptr<CWnd> makeControl(const DialogControlTemplate& c) {
  using K = DialogControlTemplate;
  switch (c.kind) {
  case K::Button: return std::make_unique<CButton>(CButton::PushButton);
  case K::CheckBox: return std::make_unique<CButton>(CButton::CheckBox);
  case K::RadioButton: return std::make_unique<CButton>(CButton::RadioButton);
  case K::GroupBox: return std::make_unique<CButton>(CButton::GroupBox);
  case K::Edit: return std::make_unique<CEdit>();
  case K::Static: return std::make_unique<CStatic>();
  case K::ComboBox: return std::make_unique<CComboBox>();
  case K::ListBox: return std::make_unique<CListBox>();
  case K::CheckListBox: return std::make_unique<CCheckListBox>();
  case K::Spin: return std::make_unique<CSpinButtonCtrl>();
  case K::Tab: return std::make_unique<CTabCtrl>();
  case K::Tree: return std::make_unique<CTreeCtrl>();
  case K::Custom: {
    // The null test comes first because a std::wstring key cannot be built from a null pointer.
    auto it = c.className ? factories().find(c.className) : factories().end();
    // A class without a factory, or with an empty one, gets a plain CWnd, so the control still has
    // a window and an id. Calling an empty std::function would throw.
    return it != factories().end() && it->second ? it->second() : std::make_unique<CWnd>();
  }
  }
  return std::make_unique<CWnd>();
}

} // namespace

// Several kinds share a class because Windows tells push buttons, check boxes, radio buttons and
// group boxes apart by style. Custom yields an empty name; createTemplateControls uses the
// control's own className when it has one.
const wchar_t* windowClassOf(DialogControlTemplate::Kind kind) {
  using K = DialogControlTemplate;
  switch (kind) {
  case K::Button:
  case K::CheckBox:
  case K::RadioButton:
  case K::GroupBox: return L"Button";
  case K::Edit: return L"Edit";
  case K::Static: return L"Static";
  case K::ComboBox: return L"ComboBox";
  case K::ListBox:
  case K::CheckListBox: return L"ListBox";
  case K::Spin: return L"msctls_updown32";
  case K::Tab: return L"SysTabControl32";
  case K::Tree: return L"SysTreeView32";
  case K::Custom: return L"";
  }
  return L"";
}

std::vector<unsigned> dialogTemplateIds() {
  std::vector<unsigned> ids;
  for (const DialogTemplate& t : templates()) ids.push_back(t.id);
  return ids;
}

void registerDialogTemplate(const DialogTemplate& dialogTemplate) {
  for (DialogTemplate& t : templates())
    if (t.id == dialogTemplate.id) {
      // Overwritten in place, so the template keeps its position in the order of ids. Registering
      // id 293 twice leaves one entry with the second content.
      t = dialogTemplate;
      return;
    }
  templates().append(dialogTemplate);
}

void registerDialogControlFactory(const wchar_t* className, DialogControlFactory factory) {
  // A later registration for the same class replaces the earlier one and affects only controls
  // made afterwards.
  factories()[className] = std::move(factory);
}

bool createTemplateControls(CWnd& window, unsigned templateId,
                            std::vector<std::unique_ptr<CWnd>>& owned) {
  const DialogTemplate* t = findDialogTemplate(templateId);
  if (!t) return false;
  // The template's order is the order of creation, and so the tab order.
  for (const DialogControlTemplate& c : t->controls) {
    std::unique_ptr<CWnd> control = makeControl(c);
    const wchar_t* cls = c.kind == DialogControlTemplate::Custom && c.className
                             ? c.className
                             : windowClassOf(c.kind);
    // A control whose window cannot be created is destroyed and skipped, yet the function still
    // returns true. True therefore means that the template was found, not that each control
    // exists.
    if (!control->Create(cls, c.text ? c.text : L"", &window, static_cast<unsigned>(c.id)))
      continue;
    // The visible and disabled bits are held back: every control is made visible by the next call,
    // and disabling goes through EnableWindow. A style of WS_GROUP | WS_DISABLED sets only
    // WS_GROUP here.
    control->ModifyStyle(0, c.style & ~(WS_DISABLED | WS_VISIBLE));
    control->ModifyStyle(0, WS_CHILD | WS_VISIBLE);
    if (c.style & WS_DISABLED) control->EnableWindow(false);
    control->MoveWindow(c.rect);
    // Moving the pointer leaves the control at its address; from here the caller's vector decides
    // how long it lives.
    owned.push_back(std::move(control));
  }
  return true;
}

// The pointer leads into the registry itself, so registering the same id again changes what it
// shows. Look the template up when it is needed instead of keeping the pointer.
const DialogTemplate* findDialogTemplate(unsigned id) {
  for (const DialogTemplate& t : templates())
    if (t.id == id) return &t;
  return nullptr;
}
