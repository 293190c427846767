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
      // The progress dialog of a raytrace.
      DialogTemplate{325,
                     {
                         {0, DialogControlTemplate::Static, L"Rendering in progress..."},
                         {1001, DialogControlTemplate::Static, L""},
                         {1000, DialogControlTemplate::Button, L"Stop"},
                     }},
      // The offer to recalculate a stale raytraced image.
      DialogTemplate{434,
                     {
                         {0, DialogControlTemplate::Static, L"A Raytraced 3D view  needs to be recalculated."},
                         {1, DialogControlTemplate::Button, L"Recalculate Raytrace"},
                         {5, DialogControlTemplate::Button, L"Ignore"},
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
