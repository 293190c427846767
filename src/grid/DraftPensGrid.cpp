// The annotation line weights page: sixteen pens, their widths as sheet lengths.

#include "grid/DraftPensGrid.h"

#include "dialogs/DialogTemplate.h"
#include "grid/GridExchange.h"
#include "model/ADocument.h"
#include "params/Conversions.h"
#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"
#include "vospin/PenWidthTable.h"
#include "vospin/StyleSettings.h"

namespace {

constexpr int kAccuracy = 4;
constexpr double kUnsetWidth = 0.00025;

const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{
      DraftPensDlg::kTemplateId,
      {{0, K::Static,
        L"Annotation line weights control line widths for annotation objects like sections and dimensions.  "
        L"Annotation line widths are not dependent on the scale of the drawing."},
       {0, K::Static,
        L"There are 16 annotation line weights you can customize.  Line weights are numbered going down.  "
        L"Click on a cell to change the corresponding line width."},
       {DraftPensDlg::kGrid, K::Custom, L"", WS_GROUP, L"GXWND"}},
      L"Annotation Line Weights"});
  return true;
}();

} // namespace

void formatSheetLength(const AUnits& units, double width, AString* text) {
  formatLength(convertToDecSheetUnits(units.getDisplayUnitsType()), kAccuracy, width, text, false, false, false,
               false);
}

bool isSheetLength(const AUnits& units, const AString& text, double* width, int* messageId) {
  return isLength(convertToDecSheetUnits(units.getDisplayUnitsType()), kAccuracy, text, width, messageId, true,
                  nullptr, false, false, true);
}

// --- the grid -----------------------------------------------------------------------------------

void DraftPensGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  GetParam()->setColTracking(1);
}

void DraftPensGrid::fill(const PenWidthTable& table) {
  GridUnlock unlock(this, true);
  setRowCount(PenWidthTable::kPenCount, 2);
  setColCount(1, 2);
  GetParam()->getData()->setRowHeight(0, 0);
  m_filled.assign(PenWidthTable::kPenCount + 1, AString());
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
    setRowHeader(pen, AString::format(L"%ld", static_cast<long>(pen)));
    double width = 0;
    table.getDraftPen(pen, &width);
    if (width < 1e-9) width = kUnsetWidth;
    AString text;
    formatSheetLength(*m_pUnits, width, &text);
    StoreStyleRowCol(static_cast<unsigned long>(pen), 1, GridStyle().setValue(text), GridStyle::Override);
    m_filled[static_cast<size_t>(pen)] = text;
  }
}

void DraftPensGrid::apply(PenWidthTable& table) {
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
    const AString text = getCellString(pen, 1);
    // A pen whose text the user left alone keeps its width: its text is only a rounding
    // of it (or the stand-in of an unset pen).
    if (static_cast<size_t>(pen) < m_filled.size() && text == m_filled[static_cast<size_t>(pen)]) continue;
    double width = 0;
    int message = 0;
    if (isSheetLength(*m_pUnits, text, &width, &message))
      table.setDraftPen(pen, width);
    else
      dbgWarn(__LINE__, __FILE__, "expected legal value");
  }
}

bool DraftPensGrid::OnValidateCell(unsigned long row, unsigned long col) {
  if (!AGrid::OnValidateCell(row, col)) return false;
  GridControl* control = GetCurrentCellControl();
  if (!control) return true;
  double width = 0;
  int message = 0;
  if (!isSheetLength(*m_pUnits, control->getText(), &width, &message)) {
    SetWarningText(AString::loadString(message));
    return false;
  }
  return true;
}

bool DraftPensGrid::colToDescriptor(int col, AString* out) {
  if (col == 0) *out = AString(L"NameCol");
  else if (col == 1) *out = AString(L"ValueCol");
  else return false;
  return true;
}

bool DraftPensGrid::descriptorToCol(const AString& desc, int* col) {
  if (desc == AString(L"ValueCol")) *col = 1;
  else if (desc == AString(L"NameCol")) *col = 0;
  else return false;
  return true;
}

// --- the page -----------------------------------------------------------------------------------

Arr<int>& DraftPensDlg::savedWidths() {
  static Arr<int> s_widths;
  return s_widths;
}

DraftPensDlg::DraftPensDlg(ADocument* doc) : APropertyPage(kTemplateId, kCaption), m_pDoc(doc) {
  m_grid.setUnits(&doc->getAUnits());
}

DraftPensDlg::~DraftPensDlg() {
  if (m_grid.isInitialized()) m_grid.getColWidths(&savedWidths());
}

bool DraftPensDlg::OnInitDialog() {
  m_grid.setDialogCore(dialogCore());
  m_grid.initToUserControl(kGrid, this);
  const bool result = APropertyPage::OnInitDialog();
  m_grid.setColWidths(savedWidths());
  return result;
}

void DraftPensDlg::DoDataExchange(CDataExchange* dx) {
  DDV_AGridWnd(dx, m_grid);
  if (!dx->m_bSaveAndValidate) {
    m_grid.fill(m_pDoc->getStyleSettings().getPenWidthTable());
    return;
  }
  m_grid.apply(m_pDoc->getStyleSettingsForWrite()->getPenWidthTableForWrite());
  m_pDoc->onStylesChanged();
}
