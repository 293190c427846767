/// \file NamedListDialog.h
/// What the dialogs that edit a list of named entries (the named-list editor, the Colors
/// dialog) share: their buttons' ids and the controls of their templates.
#pragma once

#include "dialogs/DialogTemplate.h"

/// The buttons of a named-list dialog; Import and Export show disabled.
struct NamedListButtons {
  static constexpr int kNew = 3;
  static constexpr int kEdit = 32779;
  static constexpr int kDelete = 1138;
  static constexpr int kRename = 1031;
  static constexpr int kImport = 1140;
  static constexpr int kExport = 1141;
};

/// The template's controls in tab order: the grid (a "GXWND" custom control), Import,
/// Export (`exportText`), New, Edit, Delete, Rename, OK and Cancel.
Arr<DialogControlTemplate> namedListControls(int gridId, const wchar_t* exportText);
