// The cell controls of parameter cells: text in the parameter's display form, choices of the
// moment, and journaled push buttons.

#include "grid/GridControls.h"

#include "dialogs/SmallDialogs.h"
#include "grid/AGrid.h"
#include "grid/JournalGridControl.h"
#include "grid/ParamDefRef.h"
#include "params/ParamStorage.h"
#include "params/Params.h"
#include "tarnel/Debug.h"

namespace {

const ParamDef* definitionOf(const GridStyle& style) {
  const ParamDef* def = getStyleParamDef(style);
  // A reference without a definition has warned already; a style without one warns here.
  if (!def && !getStyleParamDefRef(style)) dbgWarn(__LINE__, __FILE__, "could not find paramdef");
  return def;
}

/// Reads `text` with the definition and writes the value back in its display form.
bool reformat(const ControlledDocAccess& access, const ParamDef& def, const AString& text,
              AString* out) {
  const ControlledConstDocAccess read(access);
  if (def.getStorageType() == StorageTypeNone) {
    // Nothing to read a value into: a text the definition takes stays as it is.
    if (!def.scanString(read, text, nullptr, nullptr)) return false;
    *out = text;
    return true;
  }
  // The storage is made for the definition's type, since scanString writes the value through a
  // bare pointer and formatString reads it back from the same place. A refused text leaves out
  // untouched.
  ParamStorage value(def.getStorageType());
  if (!def.scanString(read, text, value.getVoidPtr(), nullptr)) return false;
  def.formatString(read, value.getVoidPtr(), out);
  return true;
}

} // namespace

// A given raw text takes precedence over the style's value. It is copied before out is assigned,
// so raw may point into out. A text the definition refuses gives an empty result, while a missing
// definition leaves out as it was.
void formatControlText(const ControlledDocAccess& access, AString& out, const wchar_t* raw,
                       const GridStyle& style) {
  const ParamDef* def = definitionOf(style);
  if (!def) return;
  const AString text = raw ? AString(raw) : style.getValue();
  AString shown;
  out = reformat(access, *def, text, &shown) ? shown : AString();
}

bool validateControlText(const ControlledDocAccess& access, AString& text, const wchar_t* raw,
                         const GridStyle& style) {
  // An empty text is accepted before the definition is looked up, so it passes even in a cell
  // without one. Otherwise text changes only after a successful read.
  if (text.isEmpty()) return true;
  const ParamDef* def = definitionOf(style);
  if (!def) return false;
  AString shown;
  if (!reformat(access, *def, raw ? AString(raw) : style.getValue(), &shown)) return false;
  text = shown;
  return true;
}

// --- edit fields ---

EditControl::EditControl(GridCore* grid, unsigned id, const ControlledDocAccess& access)
    : GridEditControl(grid, id), m_access(access) {}

AString EditControl::loadText(const AString& stored, const GridStyle& style) {
  // Starts from the stored text because formatControlText leaves it alone when the style has no
  // definition.
  AString text = stored;
  formatControlText(m_access, text, stored.c_str(), style);
  return text;
}

bool EditControl::getControlText(AString& display, const AString& stored, const GridStyle& style) {
  if (!GridEditControl::getControlText(display, stored, style)) return false;
  return validateControlText(m_access, display, stored.c_str(), style);
}

// --- the combo box ---

ComboControl::ComboControl(GridCore* grid) : GridComboControl(grid, kCtrlCombo) {}

void ComboControl::onDropDown() {
  GridCore* grid = getGrid();
  GridStyle style;
  if (!grid->ComposeStyleRowCol(getRow(), getCol(), style) || !getStyleParamDefRef(style)) return;
  refreshStyleChoiceList(style);
  // Only the choice list goes into the stored style, so the override leaves the cell's value as it
  // is.
  GridStyle list;
  list.setChoiceList(style.getChoiceList());
  grid->StoreStyleRowCol(getRow(), getCol(), list, GridStyle::Override);
}

// --- push buttons ---

JournaledButtonControl::JournaledButtonControl(AGrid* grid)
    : GridPushButtonControl(grid), m_pJournal(grid->getJournalGridCore()) {}

JournaledButtonControl::JournaledButtonControl(AGrid* grid, unsigned id)
    : GridPushButtonControl(grid, id), m_pJournal(grid->getJournalGridCore()) {}

void JournaledButtonControl::onPressButton() {
  // The scope lives until onClickedButton returns, so the press is recorded before the action
  // starts. Without a journal the scope gets null and the action still runs.
  JournalEventScope scope(
      m_pJournal ? m_pJournal->recordButton(static_cast<int>(getRow()), static_cast<int>(getCol()))
                 : nullptr);
  onClickedButton();
}

// Derived buttons override this and not onPressButton, which keeps the recording around their
// action.
void JournaledButtonControl::onClickedButton() { GridPushButtonControl::onPressButton(); }

EditTextButtonControl::EditTextButtonControl(AGrid* grid)
    : JournaledButtonControl(grid, kCtrlText) {}

void EditTextButtonControl::onClickedButton() {
  GridCore* grid = getGrid();
  // Row and column are taken before the modal dialog runs, so the text goes back to the cell it
  // came from.
  const unsigned long row = getRow(), col = getCol();
  EditTextDlg dialog(nullptr);
  dialog.m_text = grid->GetValueRowCol(row, col);
  if (dialog.doModal() != IDOK) return;
  GridStyle value;
  value.setValue(dialog.m_text);
  grid->StoreStyleRowCol(row, col, value, GridStyle::Override);
  // The store above changes the cell; the control keeps a text of its own, which has to follow.
  setText(dialog.m_text);
}

ParamButtonControl::ParamButtonControl(AGrid* grid) : JournaledButtonControl(grid, kCtrlButton) {}
