// The Colors dialog and its grid: names in the row headers (with the id of a colour that
// came from the table), swatches in the one data column.

#include "grid/ColorsGrid.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/NamingDialogs.h"
#include "dialogs/StdMessage.h"
#include "grid/GridExchange.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "vospin/ColorTable.h"
#include "vospin/StyleSettings.h"

namespace {

// Copies the document's colour table into grid rows and, on OK, rebuilds the table from those
// rows. DoDataExchange drives both directions: loading calls fill, saving calls apply and then
// tells the document that its styles changed. In between, the button handlers change only the
// grid, each starting from activeRow or a name check. A colour's id travels as a user attribute of
// its header cell, so whatever moves a row has to carry the header style along with the swatch.
constexpr int kColorNameHeader = 10239;
constexpr int kColorHeader = 10240;
constexpr int kNewColorCaption = 10227;
constexpr int kNewColorText = 10226;
constexpr int kChooseColorFor = 10228;
constexpr unsigned kDeleteColor = 10233;
constexpr unsigned kNameInUse = 10010;
constexpr unsigned kColorRefused = 38602;

// The template is registered by a static initialiser, so no dialog code has to call for it; the
// bool exists only to carry that call.
const bool s_template = [] {
  registerDialogTemplate(DialogTemplate{
      ColorsDlg::kTemplateId, namedListControls(ColorsDlg::kGrid, L"&Export"), L"Colors"});
  return true;
}();

AString errText(Err err) {
  switch (err) {
  case ErrEmptyName: return AString(L"the name is empty");
  case ErrNameInUse: return AString(L"the name is in use");
  case ErrDuplicate: return AString(L"its id is in use");
  default: return AString(L"the table refused it");
  }
}

} // namespace

// --- the grid -----------------------------------------------------------------------------------

void ColorsGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  setColCount(1, 2);
  setColumnHeader(0, AString::loadString(kColorNameHeader));
  setColumnHeader(1, AString::loadString(kColorHeader));
}

AString ColorsGrid::getColorName(int row) { return getCellString(row, 0); }

void ColorsGrid::setColorName(int row, const AString& name) { setRowHeader(row, name); }

uint32_t ColorsGrid::getColor(int row) {
  GridStyle style;
  ComposeStyleRowCol(static_cast<unsigned long>(row), 1, style);
  return style.getInterior().color;
}

void ColorsGrid::setColor(int row, uint32_t color) {
  GridUnlock unlock(this, true);
  GridStyle swatch;
  swatch.setInterior(GridBrush{static_cast<GridColor>(color)}).setReadOnly(true);
  StoreStyleRowCol(static_cast<unsigned long>(row), 1, swatch, GridStyle::Override);
}

// A row that addColorRow inserted has no attribute, so it yields a default ColorId; apply passes
// that on to the table as the mark of a new colour.
ColorId ColorsGrid::getColorId(int row) {
  GridStyle style;
  ComposeStyleRowCol(static_cast<unsigned long>(row), 0, style);
  const auto* attribute =
      dynamic_cast<const ColorIdAttribute*>(style.getUserAttributeObject(kIdAttribute));
  return attribute ? attribute->id() : ColorId();
}

// With rows Blue, Red, Green and the name "Green", the position is 2, because Red is the first
// name sorting at or after it, while the duplicate is found at row 3. A name after all of them,
// such as "Zinc", gives 4, which appends.
int ColorsGrid::findRowPosition(const AString& name, bool* duplicate, int skip) {
  const int rows = getRowCount();
  int position = rows + 1;
  bool found = false;
  for (int r = 1; r <= rows; ++r) {
    if (r == skip) continue;
    const int c = getColorName(r).compareNoCase(name);
    if (c >= 0 && position > rows) position = r;
    if (c == 0) found = true;
  }
  // The colours loaded keep the table's order, which need not be sorted: the name is
  // looked for in every row, not only at the place it would go.
  if (duplicate) *duplicate = found;
  return position;
}

void ColorsGrid::fill(const ColorTable& table) {
  GridUnlock unlock(this, true);
  setRowCount(table.size(), 2);
  addDisabledLastRow();
  const Arr<AString> names = table.getAllColors();
  for (int i = 0; i < names.size(); ++i) {
    // Row 0 is the column header, so the colour at index i goes to row i + 1.
    const int row = i + 1;
    GridStyle header;
    header.setValue(names[i]).setUserAttributePtr(
        kIdAttribute, std::make_unique<ColorIdAttribute>(table.getColorIdx(names[i])));
    StoreStyleRowCol(static_cast<unsigned long>(row), 0, header, GridStyle::Override);
    setColor(row, table.getColorVal(names[i]));
  }
}

// The table is emptied first, so the rows alone decide what it holds. A refused row does not stop
// the loop: the later colours are still added, and only the first error and its name are reported.
Err ColorsGrid::apply(ColorTable& table, AString* refused) {
  table.clear();
  Err first = ErrSuccess;
  for (int r = 1; r <= getRowCount(); ++r) {
    const AString name = getColorName(r);
    const Err err = table.addColor(name, getColor(r), getColorId(r));
    if (err != ErrSuccess && first == ErrSuccess) {
      first = err;
      if (refused) *refused = name;
    }
  }
  return first;
}

// The position is computed before the insertion and stays valid as the new row's number, because
// InsertRows puts the row in front of the one now there.
int ColorsGrid::addColorRow(const AString& name, uint32_t color) {
  bool duplicate = false;
  const int position = findRowPosition(name, &duplicate, -1);
  if (duplicate) return -1;
  {
    GridUnlock unlock(this, true);
    InsertRows(static_cast<unsigned long>(position), 1);
  }
  setColorName(position, name);
  setColor(position, color);
  SetTopRow(static_cast<unsigned long>(position));
  return position;
}

void ColorsGrid::deleteColor(int row) {
  if (stdMessageBox(kDeleteColor, getColorName(row), MB_YESNO) == IDNO) return;
  GridUnlock unlock(this, true);
  RemoveRows(static_cast<unsigned long>(row), static_cast<unsigned long>(row));
}

// Does not check for a duplicate; onRename has done so. The position is found while the old row is
// still there, so a place below it moves up by one once that row is removed. With Blue, Green,
// Red, renaming row 1 to "Olive" finds 3, lowered to 2, and gives Green, Olive, Red.
void ColorsGrid::renameColor(int row, const AString& name) {
  int position = findRowPosition(name, nullptr, -1);
  if (position > row) --position;
  GridStyle header, swatch;
  // Both styles are read before the row is removed, since the header holds the colour's id and the
  // swatch its value. Without the header copy the colour would come back as a new one on OK.
  ComposeStyleRowCol(static_cast<unsigned long>(row), 0, header);
  ComposeStyleRowCol(static_cast<unsigned long>(row), 1, swatch);
  {
    GridUnlock unlock(this, true);
    RemoveRows(static_cast<unsigned long>(row), static_cast<unsigned long>(row));
    InsertRows(static_cast<unsigned long>(position), 1);
    header.setValue(name);
    StoreStyleRowCol(static_cast<unsigned long>(position), 0, header, GridStyle::Copy);
    StoreStyleRowCol(static_cast<unsigned long>(position), 1, swatch, GridStyle::Copy);
  }
  SetTopRow(static_cast<unsigned long>(position));
  setActiveCell(position, 1);
}

// --- the dialog ---------------------------------------------------------------------------------

Arr<int>& ColorsDlg::savedWidths() {
  static Arr<int> s_widths;
  return s_widths;
}

ColorsDlg::ColorsDlg(ADocument* doc, CWnd* parent) : ADialog(kTemplateId, parent), m_pDoc(doc) {
  CCmdTarget::onCommand(kNew, [this](unsigned) { onNew(); });
  auto enabled = [this](CCmdUI& ui) { ui.Enable(activeRow() != 0); };
  CCmdTarget::onCommand(
      kDelete, [this](unsigned) { onDelete(); }, enabled);
  CCmdTarget::onCommand(
      kRename, [this](unsigned) { onRename(); }, enabled);
  CCmdTarget::onCommand(
      kEdit, [this](unsigned) { onEdit(); }, enabled);
}

ColorsDlg::~ColorsDlg() { saveWidths(); }

void ColorsDlg::saveWidths() {
  // A dialog whose grid was never set up has no widths to give, and storing them would overwrite
  // those of an earlier dialog.
  if (m_grid.isInitialized()) m_grid.getColWidths(&savedWidths());
}

bool ColorsDlg::OnInitDialog() {
  // The grid has to be tied to its control before the base call, because MFC's dialog
  // initialisation runs the data exchange that fills it. The widths come last, when the columns
  // exist.
  m_grid.setDialogCore(dialogCore());
  m_grid.initToUserControl(kGrid, this);
  const bool result = ADialog::OnInitDialog();
  m_grid.setColsOrSizeEvenly(savedWidths(), 0, -1);
  return result;
}

void ColorsDlg::DoDataExchange(CDataExchange* dx) {
  DDV_AGridWnd(dx, m_grid);
  if (!dx->m_bSaveAndValidate) {
    m_grid.fill(m_pDoc->getStyleSettings().getColorTable());
    return;
  }
  AString refused;
  const Err err =
      m_grid.apply(m_pDoc->getStyleSettingsForWrite()->getColorTableForWrite(), &refused);
  // Announced even when a colour was refused, because apply has already rewritten the table by
  // then.
  m_pDoc->onStylesChanged();
  if (err != ErrSuccess) {
    // A colour the table would not take would vanish with what refers to it: the OK
    // fails and the dialog stays open; a Cancel then takes the whole change back.
    stdMessageBox(kColorRefused, refused, errText(err), MB_OK);
    dx->Fail();
  }
}

// Returns 0 for no active cell, for the header row and for a row past the count, so callers can
// use the result as a condition. It both enables the buttons and guards their handlers.
int ColorsDlg::activeRow() {
  int row = 0;
  if (!m_grid.getActiveCell(&row, nullptr) || row < 1 || row > m_grid.getRowCount()) return 0;
  return row;
}

void ColorsDlg::onNew() {
  // The colour table takes no empty name, and a second colour of a name in use would be
  // dropped: both are refused while the name is asked for, before the colour is.
  AString proposed = AString::loadString(kNewColorText);
  AString chosen;
  while (true) {
    NameDialog name(this);
    name.m_caption = AString::loadString(kNewColorCaption);
    name.m_name = proposed;
    name.m_refuseBlank = true;
    if (name.doModal() != IDOK) return;
    bool duplicate = false;
    // Skipping row -1 skips nothing, so the new name is compared with every row.
    m_grid.findRowPosition(name.m_name, &duplicate, -1);
    if (!duplicate) {
      chosen = name.m_name;
      break;
    }
    stdMessageBox(kNameInUse, name.m_name, MB_OK);
    // The refused name is offered again, so the user can correct it instead of starting over.
    proposed = name.m_name;
  }
  QelColorDlg chooser(0, QelColorDlg::CC_FULLOPEN, this);
  chooser.setCaption(AString::format(AString::loadString(kChooseColorFor).c_str(), chosen.c_str()));
  // Cancelling here drops the chosen name too: the row is added only once both name and colour are
  // known.
  if (chooser.doModal() != IDOK) return;
  m_grid.addColorRow(chosen, chooser.getColor());
}

void ColorsDlg::onDelete() {
  if (const int row = activeRow()) m_grid.deleteColor(row);
}

void ColorsDlg::onRename() {
  const int row = activeRow();
  if (!row) return;
  const AString old = m_grid.getColorName(row);
  AString proposed = old;
  while (true) {
    RenameDlg rename(this);
    rename.m_oldName = old;
    rename.m_newName = proposed;
    if (rename.doModal() != IDOK) return;
    bool duplicate = false;
    // The row's own name is skipped, so changing only its case, such as "red" to "Red", is not
    // taken for a duplicate.
    m_grid.findRowPosition(rename.m_newName, &duplicate, row);
    if (!duplicate) {
      m_grid.renameColor(row, rename.m_newName);
      return;
    }
    // Two rows of one name would lose a colour on OK: asked again.
    stdMessageBox(kNameInUse, rename.m_newName, MB_OK);
    proposed = rename.m_newName;
  }
}

void ColorsDlg::onEdit() {
  const int row = activeRow();
  if (!row) return;
  QelColorDlg chooser(m_grid.getColor(row), QelColorDlg::CC_FULLOPEN, this);
  chooser.setCaption(AString::format(AString::loadString(kChooseColorFor).c_str(),
                                     m_grid.getColorName(row).c_str()));
  // Only the swatch is replaced; the header keeps the name and the id, so the table gets the same
  // colour back with a new value.
  if (chooser.doModal() == IDOK) m_grid.setColor(row, chooser.getColor());
}
