// The line weight pages' common part: widths as sheet lengths, checked in the cell, and
// the page's exchange with the document's pen-width table.

#include "grid/SheetPensGrid.h"

#include "grid/GridExchange.h"
#include "model/ADocument.h"
#include "params/Conversions.h"
#include "tarnel/AUnits.h"
#include "vospin/PenWidthTable.h"
#include "vospin/StyleSettings.h"

namespace {
// Shared by formatting and parsing, so that a cell's text is read at the accuracy it was written
// with.
constexpr int kAccuracy = 4;
} // namespace

void formatSheetLength(const AUnits& units, double width, AString* text) {
  formatLength(convertToDecSheetUnits(units.getDisplayUnitsType()), kAccuracy, width, text, false,
               false, false, false);
}

bool isSheetLength(const AUnits& units, const AString& text, double* width, int* messageId) {
  return isLength(convertToDecSheetUnits(units.getDisplayUnitsType()), kAccuracy, text, width,
                  messageId, true, nullptr, false, false, true);
}

void SheetPensGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  GetParam()->setColTracking(1);
}

// The base class's check comes first and its refusal stands. A cell without a current control has
// no text to parse and passes. The parsed width is dropped here: only the verdict and the
// refusal's message matter.
bool SheetPensGrid::OnValidateCell(unsigned long row, unsigned long col) {
  if (!AGrid::OnValidateCell(row, col)) return false;
  GridControl* control = GetCurrentCellControl();
  if (!control) return true;
  double width = 0;
  int message = 0;
  if (isSheetLength(*m_pUnits, control->getText(), &width, &message)) return true;
  SetWarningText(AString::loadString(message));
  return false;
}

SheetPensPage::SheetPensPage(unsigned templateId, unsigned caption, ADocument* doc,
                             SheetPensGrid& grid)
    : APropertyPage(templateId, caption), m_pDoc(doc), m_pens(grid) {}

// Must run before a cell is validated, since OnValidateCell dereferences the units without a null
// check.
void SheetPensPage::attachGrid() {
  // The grid is the deriving page's member: touched only once both are made.
  m_pens.setUnits(&m_pDoc->getAUnits());
  m_pens.setDialogCore(dialogCore());
  m_pens.initToUserControl(kGrid, this);
}

// One exchange serves both directions. Loading fills the grid through read access to the table;
// saving asks for the writable table, and the document is told of the change only after apply has
// written the widths.
void SheetPensPage::DoDataExchange(CDataExchange* dx) {
  DDV_AGridWnd(dx, m_pens);
  if (!dx->m_bSaveAndValidate) {
    m_pens.fill(m_pDoc->getStyleSettings().getPenWidthTable());
    return;
  }
  m_pens.apply(m_pDoc->getStyleSettingsForWrite()->getPenWidthTableForWrite());
  m_pDoc->onStylesChanged();
}
