/*
 * Supplies the control list that the named-list dialogs build their templates from; the caller
 * picks the grid's id and the Export caption, while every other id, caption and style is fixed
 * here.
 */
#include "grid/NamedListDialog.h"

Arr<DialogControlTemplate> namedListControls(int gridId, const wchar_t* exportText) {
  using K = DialogControlTemplate;
  using B = NamedListButtons;
  return {{gridId, K::Custom, L"", WS_GROUP, L"GXWND"},
          {B::kImport, K::Button, L"&Import...", WS_GROUP | WS_DISABLED},
          {B::kExport, K::Button, exportText, WS_DISABLED},
          {B::kNew, K::Button, L"&New"},
          {B::kEdit, K::Button, L"&Edit..."},
          {B::kDelete, K::Button, L"&Delete"},
          {B::kRename, K::Button, L"&Rename"},
          {IDOK, K::Button, L"OK", WS_GROUP},
          {IDCANCEL, K::Button, L"Cancel"}};
}
