// The model line weights page: sixteen pens by drawing scale, with Add and Delete Scale.

#include "grid/ModelPensGrid.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/DialogTemplate.h"
#include "model/ADocument.h"
#include "params/ScaleText.h"
#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"
#include "tarnel/VecMath.h"
#include "vospin/PenWidthTable.h"
#include "vospin/StyleSettings.h"

#include <cmath>

namespace {

// Headers are written and read back with this same separator; the two directions have to agree.
const wchar_t kSeparator[] = L":";

const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{ModelPensDlg::kTemplateId,
                     {{ModelPensDlg::kGrid, K::Custom, L"", WS_GROUP, L"GXWND"},
                      {ModelPensDlg::kAddScale, K::Button, L"&Add Scale...", WS_GROUP},
                      {ModelPensDlg::kDeleteScale, K::Button, L"&Delete Scale"}},
                     L"Model Line Weights"});
  return true;
}();

} // namespace

// The header text is the only place where the grid keeps a column's scale. scaleOfColumn() parses
// it again, so any change to the format must still read back as the same scale.
void ModelPensGrid::setScaleHeader(int col, double scale) {
  AString text;
  scaleToString(*m_pUnits, scale, AString(kSeparator), &text);
  setColumnHeader(col, text);
}

double ModelPensGrid::scaleOfColumn(int col) {
  double scale = 0;
  DBG_ASSERT_MSG(stringToScale(*m_pUnits, getCellString(0, col), AString(kSeparator), &scale) ==
                     ErrSuccess,
                 "a scale column's header reads back as its scale");
  return scale;
}

// Lays out one row per pen and one column per scale, and remembers next to each text the exact
// width behind it for widthOf(). Scales count from 0 and grid columns from 1, hence the i + 1.
void ModelPensGrid::fill(const PenWidthTable& table) {
  GridUnlock unlock(this, true);
  Arr<double> scales;
  table.getPenScales(&scales);
  setRowCount(PenWidthTable::kPenCount, 2);
  setColCount(scales.size(), 2);
  for (int i = 0; i < scales.size(); ++i) setScaleHeader(i + 1, scales[i]);
  // Records of an earlier fill are dropped here, so widthOf() cannot match against an old table.
  m_filled.assign(static_cast<size_t>(scales.size()), Filled{});
  for (int i = 0; i < scales.size(); ++i) {
    m_filled[size_t(i)].scale = scales[i];
    // The extra element lets pens index from 1; element 0 stays unused.
    m_filled[size_t(i)].texts.resize(PenWidthTable::kPenCount + 1);
    m_filled[size_t(i)].widths.resize(PenWidthTable::kPenCount + 1);
  }
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
    setRowHeader(pen, AString::format(L"%ld", static_cast<long>(pen)));
    for (int i = 0; i < scales.size(); ++i) {
      double width = 0;
      table.getModelPen(pen, scales[i], &width);
      AString text;
      formatSheetLength(*m_pUnits, width, &text);
      StoreStyleRowCol(static_cast<unsigned long>(pen), static_cast<unsigned long>(i + 1),
                       GridStyle().setValue(text), GridStyle::Override);
      m_filled[size_t(i)].texts[size_t(pen)] = text;
      m_filled[size_t(i)].widths[size_t(pen)] = width;
    }
  }
}

// Searches the remembered columns by scale, not by column number, because adding or deleting a
// scale shifts the columns. If 0.0123 was shown as "0.012" and still reads so, 0.0123 is returned.
// Changed text, or a scale that was not there at filling, is parsed, and false means the text is
// no length.
bool ModelPensGrid::widthOf(int pen, int col, double scale, double* width) {
  const AString text = getCellString(pen, col);
  // A width the user left alone keeps its value: its text is only a rounding of it.
  for (const Filled& f : m_filled)
    if (almostEqual(f.scale, scale) && size_t(pen) < f.texts.size() &&
        f.texts[size_t(pen)] == text) {
      *width = f.widths[size_t(pen)];
      return true;
    }
  int message = 0;
  return isSheetLength(*m_pUnits, text, width, &message);
}

void ModelPensGrid::apply(PenWidthTable& table) {
  DBG_ASSERT_MSG(getRowCount() == PenWidthTable::kPenCount, "the model pen grid has sixteen rows");
  // The old scales and widths go first, then every column's scale is added, and only then are
  // widths set, so each width finds its scale in the table. Scales deleted from the grid disappear
  // because nothing adds them again.
  table.clearModelPens();
  Arr<double> scales;
  for (int c = 1; c <= getColCount(); ++c) {
    // Each header is parsed once and the result reused for all sixteen pens.
    scales.append(scaleOfColumn(c));
    table.addScale(scales[c - 1]);
  }
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen)
    for (int c = 1; c <= getColCount(); ++c) {
      double width = 0;
      // A text that is no length does not stop the rest: that width is not set and a warning is
      // logged.
      if (widthOf(pen, c, scales[c - 1], &width))
        table.setModelPen(pen, scales[c - 1], width);
      else
        dbgWarn(__LINE__, __FILE__, "expected legal value");
    }
}

// Inserts a column so that scales stay in descending order and returns its number, or -1 when the
// scale is unusable or already present. With columns 1/48 and 1/96, a new 1/64 is larger than the
// second and becomes column 2; one smaller than all goes to the end.
int ModelPensGrid::addScale(double scale) {
  // A denominator of 0 or below makes no scale (an infinite one would not read back).
  if (!(scale > 0.0) || !std::isfinite(scale)) return -1;
  const int cols = getColCount();
  int at = cols + 1;
  for (int c = 1; c <= cols; ++c) {
    const double existing = scaleOfColumn(c);
    // Equality is tested with a tolerance, and before the order, since a scale read back from text
    // may differ slightly from the one entered.
    if (almostEqual(existing, scale)) return -1;
    if (existing < scale) {
      at = c;
      break;
    }
  }
  GridUnlock unlock(this, true);
  // The column must exist before its header and cells can be set.
  InsertCols(static_cast<unsigned long>(at), 1);
  setScaleHeader(at, scale);
  // The new column starts with the widths of its left neighbour, or of the right one when it is
  // the first. If it is the only column, from is 2, beyond the count, and the cells stay empty.
  const int from = at > 1 ? at - 1 : at + 1;
  if (from >= 1 && from <= getColCount())
    for (int pen = 1; pen <= getRowCount(); ++pen)
      StoreStyleRowCol(static_cast<unsigned long>(pen), static_cast<unsigned long>(at),
                       GridStyle().setValue(getCellString(pen, from)), GridStyle::Override);
  return at;
}

bool ModelPensGrid::deleteActiveScale() {
  int row = -1, col = -1;
  // The header cell the user picked: the active cell in the header row or, as the kit
  // keeps headers from becoming current, a selection made from one column's header.
  if (!getActiveCell(&row, &col) || row != 0) {
    row = col = -1;
    const GridRangeList& selected = GetSelectedRanges();
    if (selected.size() == 1 && selected[0].top == 0 && selected[0].left == selected[0].right) {
      row = 0;
      col = static_cast<int>(selected[0].left);
    }
  }
  // Pen rows, the row header column and anything outside the grid are refused, and so is the last
  // remaining scale.
  if (row != 0 || col < 1 || col > getColCount() || getColCount() <= 1) return false;
  GridUnlock unlock(this, true);
  // First and last column are the same, so one column goes. The document's table changes only when
  // apply() runs.
  return RemoveCols(static_cast<unsigned long>(col), static_cast<unsigned long>(col));
}

// --- the page -----------------------------------------------------------------------------------

Arr<int>& ModelPensDlg::savedWidths() {
  // Shared by all instances of the page, so the widths survive from one opening to the next.
  static Arr<int> s_colWidths;
  return s_colWidths;
}

ModelPensDlg::ModelPensDlg(ADocument* doc) : SheetPensPage(kTemplateId, kCaption, doc, m_grid) {}

ModelPensDlg::~ModelPensDlg() {
  // A page never shown has no initialized grid and so no widths to remember.
  if (m_grid.isInitialized()) m_grid.getColWidths(&savedWidths());
}

bool ModelPensDlg::OnInitDialog() {
  // The grid is attached before the base initialization and its widths are set after it. The call
  // names APropertyPage directly, so an override in SheetPensPage would not run.
  attachGrid();
  const bool result = APropertyPage::OnInitDialog();
  m_grid.setColsOrSizeEvenly(savedWidths(), 1, -1);
  return result;
}

void ModelPensDlg::onCommand(int id) {
  if (id == kAddScale)
    onAddScale();
  else if (id == kDeleteScale)
    m_grid.deleteActiveScale();
}

void ModelPensDlg::onAddScale() {
  const AUnits& units = m_pDoc->getAUnits();
  int denominator = 0;
  // Feet and fractional inches get the imperial dialog, starting at 48; all other units get the
  // metric one, starting at 100.
  if (units.getDisplayUnitsType() == DUT_FeetFractionalInches) {
    AddScaleImperialDlg dialog(&units, nullptr);
    dialog.m_denominator = 48;
    if (dialog.doModal() != IDOK) return;
    denominator = dialog.m_denominator;
  } else {
    AddScaleMetricDlg dialog(nullptr);
    dialog.m_denominator = 100;
    if (dialog.doModal() != IDOK) return;
    denominator = dialog.m_denominator;
  }
  if (denominator <= 0) return;
  // The grid keeps scales as factors: a denominator of 48 becomes 1/48, about 0.0208. The result
  // is not used, so a scale already present leaves the grid unchanged without a message.
  m_grid.addScale(1.0 / denominator);
}
