// The annotation line weights page: sixteen pens, their widths as sheet lengths.

#include "grid/DraftPensGrid.h"

#include "dialogs/DialogTemplate.h"
#include "grid/GridExchange.h"
#include "model/ADocument.h"
#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"
#include "vospin/PenWidthTable.h"
#include "vospin/StyleSettings.h"

namespace {

// Shows the width of each annotation pen as text in sheet units and writes back the pens whose
// text changed. The row number is the pen number throughout. Filling keeps a copy of every text it
// shows, and apply compares the cells with that copy, so fill must run before apply. The page
// around the grid keeps the column widths between openings. This constant is the width displayed
// for a pen that has none.
constexpr double kUnsetWidth = 0.00025;

const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{DraftPensDlg::kTemplateId,
                     {{0, K::Static,
                       L"Annotation line weights control line widths for annotation objects like "
                       L"sections and dimensions.  "
                       L"Annotation line widths are not dependent on the scale of the drawing."},
                      {0, K::Static,
                       L"There are 16 annotation line weights you can customize.  Line weights are "
                       L"numbered going down.  "
                       L"Click on a cell to change the corresponding line width."},
                      {DraftPensDlg::kGrid, K::Custom, L"", WS_GROUP, L"GXWND"}},
                     L"Annotation Line Weights"});
  return true;
}();

} // namespace

// --- the grid -----------------------------------------------------------------------------------

void DraftPensGrid::fill(const PenWidthTable& table) {
  GridUnlock unlock(this, true);
  setRowCount(PenWidthTable::kPenCount, 2);
  setColCount(1, 2);
  // A height of 0 hides the column header row.
  GetParam()->getData()->setRowHeight(0, 0);
  // One slot more than there are pens, so a pen's number is also its index.
  m_filled.assign(PenWidthTable::kPenCount + 1, AString());
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
    setRowHeader(pen, AString::format(L"%ld", static_cast<long>(pen)));
    double width = 0;
    table.getDraftPen(pen, &width);
    // A width of practically zero counts as unset. Only the display gets the substitute: the table
    // keeps its own value unless the user changes the text.
    if (width < 1e-9) width = kUnsetWidth;
    AString text;
    formatSheetLength(*m_pUnits, width, &text);
    StoreStyleRowCol(static_cast<unsigned long>(pen), 1, GridStyle().setValue(text),
                     GridStyle::Override);
    m_filled[static_cast<size_t>(pen)] = text;
  }
}

void DraftPensGrid::apply(PenWidthTable& table) {
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
    const AString text = getCellString(pen, 1);
    // A pen whose text the user left alone keeps its width: its text is only a rounding
    // of it (or the stand-in of an unset pen).
    if (static_cast<size_t>(pen) < m_filled.size() && text == m_filled[static_cast<size_t>(pen)])
      continue;
    double width = 0;
    int message = 0;
    // Text that does not read as a sheet length leaves the pen's width as it was, and the
    // remaining pens are still stored.
    if (isSheetLength(*m_pUnits, text, &width, &message))
      table.setDraftPen(pen, width);
    else
      dbgWarn(__LINE__, __FILE__, "expected legal value");
  }
}

bool DraftPensGrid::colToDescriptor(int col, AString* out) {
  if (col == 0)
    *out = AString(L"NameCol");
  else if (col == 1)
    *out = AString(L"ValueCol");
  else
    return false;
  return true;
}

bool DraftPensGrid::descriptorToCol(const AString& desc, int* col) {
  if (desc == AString(L"ValueCol"))
    *col = 1;
  else if (desc == AString(L"NameCol"))
    *col = 0;
  else
    return false;
  return true;
}

// --- the page -----------------------------------------------------------------------------------

Arr<int>& DraftPensDlg::savedWidths() {
  static Arr<int> s_widths;
  return s_widths;
}

DraftPensDlg::DraftPensDlg(ADocument* doc) : SheetPensPage(kTemplateId, kCaption, doc, m_grid) {}

DraftPensDlg::~DraftPensDlg() {
  // The destructor body runs before the members are destroyed, so the grid can still be asked for
  // its widths.
  if (m_grid.isInitialized()) m_grid.getColWidths(&savedWidths());
}

bool DraftPensDlg::OnInitDialog() {
  // The grid is attached before the base initialisation, and the saved widths are applied after
  // it.
  attachGrid();
  const bool result = APropertyPage::OnInitDialog();
  m_grid.setColWidths(savedWidths());
  return result;
}
