// The Export Layers dialog and its grid: the mapping of categories to drawing layers,
// edited with inherited subcategory layers kept apart, and written safely to its file.

#include "grid/ExportLayersGrid.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "grid/ExportLayerDefaults.h"
#include "grid/GridExchange.h"
#include "grid/JournalGrid.h"
#include "tarnel/Debug.h"
#include "tarnel/FileName.h"

namespace {

constexpr int kCategoryHeader = 10219;
constexpr int kLayerHeader = 145;
constexpr unsigned kCannotWrite = 38600;
constexpr unsigned kLayerRefused = 38601;
const wchar_t kSubcategoryIndent[] = L"    ";
const wchar_t kPathSeparator[] = L" -> ";

const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{ExportLayersDlg::kTemplateId,
                     {{ExportLayersDlg::kGrid, K::Custom, L"", WS_GROUP, L"GXWND"},
                      {IDOK, K::Button, L"OK", WS_GROUP},
                      {IDCANCEL, K::Button, L"Cancel"}},
                     L"Export Layers"});
  return true;
}();

bool beginsWithOpenMarker(const AString& text) {
  return text.getLength() >= 4 && text.left(4).compareNoCase(AString(L"  { ")) == 0;
}

} // namespace

ExportLayersGrid::ExportLayersGrid(ADocument* doc) : m_pDoc(doc) {
  // The inherited and plain styles set both weight and italic, so storing either also ends the
  // bold look; the current style sets the weight alone.
  m_inheritedStyle.setUserAttribute(kFontWeight, L"400").setUserAttribute(kFontItalic, L"1");
  m_plainStyle.setUserAttribute(kFontWeight, L"400").setUserAttribute(kFontItalic, L"0");
  m_currentStyle.setUserAttribute(kFontWeight, L"700");
}

void ExportLayersGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  RegisterControl(kComboControl, std::make_unique<GridComboControl>(this, kComboControl));
  setColCount(1, 2);
  setColumnHeader(0, AString::loadString(kCategoryHeader));
  setColumnHeader(1, AString::loadString(kLayerHeader));
}

void ExportLayersGrid::load() {
  m_map.clear();
  // A negative result of the read counts as no entries. The defaults then add only pairs the map
  // lacks, so the three numbers add up to the rows needed: 5 read, 3 model and 2 annotation
  // entries make fill(10).
  const int read = std::max(loadExportLayerFile(getExportLayerFileName(), &m_map), 0);
  const int model = defaultCategoryLayers(m_pDoc, CT_Model, &m_map, ExportLayerForDialog);
  const int annotation = defaultCategoryLayers(m_pDoc, CT_Annotation, &m_map, ExportLayerForDialog);
  fill(read + model + annotation);
}

void ExportLayersGrid::setLayerCell(int row, const AString& layer, const GridStyle& style) {
  GridStyle cell(style);
  cell.setValue(layer);
  StoreStyleRowCol(static_cast<unsigned long>(row), 1, cell, GridStyle::Override);
}

// Expects count to be the number of map entries, and the map to hand out each category's entries
// together with the category's own entry first: the first row of a group shows the category name
// and drops the subcategory.
void ExportLayersGrid::fill(int count) {
  GridUnlock unlock(this, true);
  setRowCount(count, 2);
  AString category, subcategory, layer, previous;
  bool first = true;
  int row = 0;
  m_map.initNext();
  while (m_map.getNext(&category, &subcategory, &layer)) {
    ++row;
    // Stops before writing past the last row; with count 10 an eleventh entry leaves row at 11,
    // and the assertion below reports it.
    if (row > count) break;
    GridStyle header;
    if (first || category != previous) {
      header.setValue(category).setUserAttribute(kFontWeight, L"700");
    } else {
      // The leading blanks are more than layout: isCategoryRow tells the two kinds of row apart by
      // the first character.
      header.setValue(AString(kSubcategoryIndent) + subcategory);
    }
    StoreStyleRowCol(static_cast<unsigned long>(row), 0, header, GridStyle::Override);
    setLayerCell(row, layer, isInheritLayerFromCategory(layer) ? m_inheritedStyle : m_plainStyle);
    previous = category;
    first = false;
  }
  DBG_ASSERT_MSG(row == count, "the export layer rows match the mapping");
}

bool ExportLayersGrid::isCategoryRow(int row, AString* name) {
  const AString header = getCellString(row, 0);
  DBG_ASSERT_MSG(!header.isEmpty(), "an export layer row has its header");
  if (name) *name = header.trimmed();
  return header[0] != L' ';
}

bool ExportLayersGrid::hasInheritedStyle(int row) {
  GridStyle style;
  ComposeStyleRowCol(static_cast<unsigned long>(row), 1, style);
  return style.getUserAttribute(kFontItalic) == AString(L"1");
}

bool ExportLayersGrid::rowToDescriptor(int row, AString* out) {
  const AString header = getCellString(row, 0);
  AString name;
  if (row < 1 || rowsShowing(header).size() < 2 || isCategoryRow(row, &name))
    return AGrid::rowToDescriptor(row, out);
  // Climbs to the category that owns the row. With "Hidden" under both Doors and Windows, the row
  // below Doors becomes "Doors -> Hidden".
  int category = row;
  AString categoryName;
  while (category > 1 && !isCategoryRow(category, &categoryName)) --category;
  // The climb also stops at row 1, whatever that row is, so the result is tested again.
  if (!isCategoryRow(category, &categoryName)) return AGrid::rowToDescriptor(row, out);
  *out = categoryName + AString(kPathSeparator) + name;
  return true;
}

bool ExportLayersGrid::descriptorToRow(const AString& desc, int* row) {
  *row = -1;
  if (AGrid::descriptorToRow(desc, row)) return true;
  if (*row == kDescriptorNamesSeveralRows) return false;
  // For "Doors -> Hidden" the separator is found at 5 and is 4 long, so the category is the first
  // five characters and the subcategory starts at 9.
  const size_t split = desc.wstr().find(kPathSeparator);
  if (split == std::wstring::npos) return false;
  const AString categoryName(desc.wstr().substr(0, split));
  const AString subcategoryName(
      desc.wstr().substr(split + std::char_traits<wchar_t>::length(kPathSeparator)));
  int found = -1;
  for (int category : rowsShowing(categoryName)) {
    if (category < 1 || !isCategoryRow(category, nullptr)) continue;
    AString name;
    // The loop condition fills name before the body compares it, and ends the search at the next
    // category. A second match anywhere makes the name ambiguous, so the scan does not stop at the
    // first.
    for (int r = category + 1; r <= getRowCount() && !isCategoryRow(r, &name); ++r)
      if (name == subcategoryName) {
        if (found >= 0) {
          *row = kDescriptorNamesSeveralRows;
          return false;
        }
        found = r;
      }
  }
  if (found < 0) return false;
  *row = found;
  return true;
}

AString ExportLayersGrid::categoryLayerAbove(int row) {
  // The row itself is looked at first; a caller that wants to skip its own row passes the one
  // above.
  for (int r = row; r >= 1; --r)
    if (isCategoryRow(r, nullptr)) return getCellString(r, 1);
  return AString(L"???");
}

void ExportLayersGrid::OnMovedCurrentCell(unsigned long row, unsigned long col) {
  AGrid::OnMovedCurrentCell(row, col);
  DBG_ASSERT_MSG(!m_editingInherited, "no inherited layer is being edited when a cell is entered");
  m_currentRow = static_cast<int>(row);
  m_currentCol = static_cast<int>(col);
  if (col != 1) return;
  GridUnlock unlock(this, true);
  const AString value = getCellString(static_cast<int>(row), 1);
  // An inherited layer is edited as the bare layer name; the flag remembers that endEdit must give
  // the cell its inherited form back.
  if (isInheritLayerFromCategory(value)) {
    setLayerCell(static_cast<int>(row), extractLayerInheritedFromCat(value), m_currentStyle);
    m_editingInherited = true;
    // The stored text has just changed under the control, so it is initialised again to take up
    // the new one.
    if (GridControl* control = GetCurrentCellControl()) control->init(row, col);
  } else {
    StoreStyleRowCol(row, 1, m_currentStyle, GridStyle::Override);
  }
}

// Settles what the typed text means by changing the control's text, not the value of the validated
// cell, and leaves m_editingInherited for endEdit to finish the cell.
bool ExportLayersGrid::OnValidateCell(unsigned long row, unsigned long col) {
  if (!AGrid::OnValidateCell(row, col)) return false;
  if (col != 1) return true;
  DBG_ASSERT_MSG(static_cast<int>(row) == m_currentRow && static_cast<int>(col) == m_currentCol,
                 "the validated cell is the current one");
  GridControl* control = GetCurrentCellControl();
  if (!control) return true;
  AString text = control->getText();
  // A tab or a line break would break the file's lines: refused while the cell is edited.
  if (!isWritableLayerName(text)) {
    SetWarningText(AString::loadString(kLayerRefused));
    return false;
  }
  GridUnlock unlock(this, true);
  StoreStyleRowCol(row, 1, m_plainStyle, GridStyle::Override);
  // The text counts as an explicit layer until the subcategory branch below decides otherwise, so
  // the flag has to be cleared first.
  m_editingInherited = false;
  const int r = static_cast<int>(row);
  if (isCategoryRow(r, nullptr)) {
    // A blank entry keeps the category's stored layer. If the category in row 4 gets layer B while
    // row 5 inherits and row 6 has its own layer C, row 5 becomes the inherited form of B and row
    // 6 keeps C.
    text = text.trimmed();
    if (text.isEmpty()) text = getCellString(r, 1);
    control->setText(text);
    control->setModified(true);
    // Every following subcategory that inherits takes the new layer.
    for (int sub = r + 1; sub <= getRowCount() && !isCategoryRow(sub, nullptr); ++sub)
      if (isInheritLayerFromCategory(getCellString(sub, 1)))
        setLayerCell(sub, layerInheritedFromCat(text), m_inheritedStyle);
  } else if (beginsWithOpenMarker(text) || text.trimmed().isEmpty()) {
    // A blank text, or one starting with the marker, returns the subcategory to inheriting: the
    // control gets the category's layer, and the flag makes endEdit convert it to the inherited
    // form.
    control->setText(categoryLayerAbove(r - 1));
    control->setModified(true);
    m_editingInherited = true;
  }
  return true;
}

void ExportLayersGrid::endEdit(unsigned long row, unsigned long col) {
  if (col != 1) return;
  GridUnlock unlock(this, true);
  const int r = static_cast<int>(row);
  // Clearing the flag after the conversion keeps a second call from converting the already
  // inherited text again.
  if (m_editingInherited) {
    setLayerCell(r, layerInheritedFromCat(getCellString(r, 1)), m_inheritedStyle);
    m_editingInherited = false;
  } else if (isInheritLayerFromCategory(getCellString(r, 1))) {
    // Already in its inherited form (a cancel ends the edit twice).
    StoreStyleRowCol(row, 1, m_inheritedStyle, GridStyle::Override);
  } else {
    StoreStyleRowCol(row, 1, m_plainStyle, GridStyle::Override);
  }
}

bool ExportLayersGrid::OnEndEditing(unsigned long row, unsigned long col) {
  endEdit(row, col);
  return AGrid::OnEndEditing(row, col);
}

bool ExportLayersGrid::OnCanceledEditing(unsigned long row, unsigned long col) {
  endEdit(row, col);
  return AGrid::OnCanceledEditing(row, col);
}

bool ExportLayersGrid::OnLeftCell(unsigned long row, unsigned long col, unsigned long newRow,
                                  unsigned long newCol) {
  // A cell entered and left without an edit gets its inherited form back, so that an
  // inherited layer never reads as an explicit one.
  if (col == 1 &&
      (m_editingInherited || (GetCurrentCellControl() && !GetCurrentCellControl()->isActive())))
    endEdit(row, col);
  return AGrid::OnLeftCell(row, col, newRow, newCol);
}

bool ExportLayersGrid::saveExportLayers(AString fileName) {
  if (fileName.isEmpty()) fileName = getExportLayerFileName();
  std::string bytes = exportLayerFileHeader();
  // category carries over from row to row, since a subcategory row shows only its own name; the
  // rows must therefore be read from the top.
  AString category, subcategory;
  for (int row = 1; row <= getRowCount(); ++row) {
    AString name;
    if (isCategoryRow(row, &name)) {
      category = name;
      subcategory = AString();
    } else {
      DBG_ASSERT_MSG(!category.isEmpty(), "a subcategory row follows its category");
      subcategory = name;
    }
    const AString layer = getCellString(row, 1);
    // A skipped pair is not written, so when the file is loaded again defaultCategoryLayers
    // supplies it, provided the document still has it.
    if (!isInheritLayerFromCategory(layer))
      appendExportLayerLine(bytes, category, subcategory, layer);
  }
  std::string error;
  if (writeExportLayerFile(fileName, bytes, &error)) return true;
  const std::string path = fileNameBytes(fileName);
  const std::string lines = "saveExportLayers: can not open or write to export layer file\n"
                            "  please be sure this file is not read only: " +
                            path +
                            "\n  (find the file, right click on it, choose properties, un-check "
                            "'Attribute: Read-only')\n" +
                            error;
  dbgWarn(__LINE__, __FILE__, lines.c_str());
  stdMessageBox(kCannotWrite, fileName, MB_OK);
  return false;
}

// --- the dialog ----------------------------------------------------------------------------------

ExportLayersDlg::ExportLayersDlg(ADocument* doc, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pGrid(new ExportLayersGrid(doc)) {}

ExportLayersDlg::~ExportLayersDlg() = default;

bool ExportLayersDlg::OnInitDialog() {
  m_pGrid->setDialogCore(dialogCore());
  // In MFC the base OnInitDialog runs the first data exchange, which here loads the grid, so the
  // grid is attached to its control before that call. The columns are sized once it has returned.
  m_pGrid->initToUserControl(kGrid, this);
  const bool result = ADialog::OnInitDialog();
  m_pGrid->sizeColsEvenly(0, -1);
  return result;
}

void ExportLayersDlg::DoDataExchange(CDataExchange* dx) {
  DDV_AGridWnd(dx, *m_pGrid);
  // Filling the dialog rereads the file and so replaces whatever the grid showed; saving passes an
  // empty name, which selects the default file.
  if (!dx->m_bSaveAndValidate) {
    m_pGrid->load();
  } else if (!m_pGrid->saveExportLayers(AString())) {
    // The file could not be written: the dialog stays open with the edits.
    dx->Fail();
  }
}
