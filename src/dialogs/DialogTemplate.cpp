// The program's dialog templates. A template lists its controls in tab order with the text
// each starts with; what the dialog does with them is its own code.

#include "dialogs/DialogTemplate.h"

namespace {

const Arr<DialogTemplate>& templates() {
  static const Arr<DialogTemplate> all{
      // The document warning dialog.
      DialogTemplate{233,
                     {
                         {1148, DialogControlTemplate::Edit, L""},
                         {1437, DialogControlTemplate::Edit, L""},
                         {1436, DialogControlTemplate::Button, L"&<<"},
                         {1435, DialogControlTemplate::Button, L"&>>"},
                         {4, DialogControlTemplate::Button, L"&Clean Up"},
                         {1, DialogControlTemplate::Button, L"Ignore All"},
                         {3, DialogControlTemplate::Button, L"Cancel"},
                         {1333, DialogControlTemplate::Button, L"More Info"},
                     }},
  };
  return all;
}

} // namespace

const DialogTemplate* findDialogTemplate(unsigned id) {
  for (const DialogTemplate& t : templates())
    if (t.id == id) return &t;
  return nullptr;
}
