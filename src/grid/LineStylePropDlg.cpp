// Line Style Properties: the segment grid of one line pattern, read back with the checks
// that keep a pattern alternating lines and spaces.

#include "grid/LineStylePropDlg.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "grid/GridExchange.h"
#include "model/ADocument.h"
#include "params/Conversions.h"

namespace {

constexpr int kTypeHeader = 10036;
constexpr int kValueHeader = 10037;
constexpr int kDash = 10418;
constexpr int kDot = 10413;
constexpr int kSpace = 10419;
constexpr unsigned kDotHasNoValue = 10246;
constexpr unsigned kEnterALength = 10197;
constexpr unsigned kNeedLineAndSpace = 10251;
constexpr unsigned kSpaceAfterLine = 10252;
constexpr unsigned kContiguous = 10250;

// The initializer runs when the program's static objects are set up, which registers the template
// before a dialog is opened by its id.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{LineStylePropDlg::kTemplateId,
                     {{0, K::Static, L"&Name:"},
                      {LineStylePropDlg::kName, K::Edit, L""},
                      {LineStylePropDlg::kGrid, K::Custom, L"", WS_GROUP, L"GXWND"},
                      {IDOK, K::Button, L"OK", WS_GROUP},
                      {IDCANCEL, K::Button, L"Cancel"}},
                     L"Line Style Properties"});
  return true;
}();

// The choices are separated by line breaks and end with an empty one, as an empty type is how a
// row is marked unused.
AString lineList() {
  return AString::loadString(kDash) + L"\n" + AString::loadString(kDot) + L"\n\n";
}
AString spaceList() { return AString::loadString(kSpace) + L"\n\n"; }

bool isDot(const AString& text) { return text.compareNoCase(AString::loadString(kDot)) == 0; }

} // namespace

void LineStyleGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  RegisterControl(kComboControl, std::make_unique<GridComboControl>(this, kComboControl));
  setColCount(2, 2);
  setColumnHeader(1, AString::loadString(kTypeHeader));
  setColumnHeader(2, AString::loadString(kValueHeader));
}

// Rewrites all 20 rows, so nothing is left from an earlier pattern. Odd rows offer dash or dot,
// even rows only a space, and row r shows segment r - 1. The type of an even row comes from its
// position, not from the segment, so the pattern should have passed lineStyleFitsGrid() first.
void LineStyleGrid::fillFromLineStyle(const LineStyle& style) {
  GridUnlock unlock(this, true);
  setRowCount(kRows, 2);
  const DisplayUnitsType units = m_pDoc->getDisplayUnitsType();
  const Arr<LineSegment>& segments = style.getSegments();
  for (int r = 1; r <= kRows; ++r) {
    const bool line = r % 2 == 1;
    GridStyle type;
    type.setControl(kComboControl)
        .setChoiceList(line ? lineList() : spaceList())
        .setValue(AString());
    GridStyle value;
    value.setValue(AString());
    // With two segments, rows 1 and 2 are filled and rows 3 to 20 keep their empty type and value.
    if (r <= segments.size()) {
      const LineSegment& s = segments[r - 1];
      if (line)
        type.setValue(AString::loadString(s.getType() == LineSegmentType::Dot ? kDot : kDash));
      else
        type.setValue(AString::loadString(kSpace));
      // A dot has no length to show; its value cell stays empty, which is also what the checks on
      // reading expect.
      if (s.getType() != LineSegmentType::Dot) {
        AString text;
        formatFracSheetLength(units, s.getLength(), &text);
        value.setValue(text);
      }
    }
    // The row number names the row in the journal: the rows' texts repeat.
    setRowHeader(r, AString::format(L"%d", r));
    StoreStyleRowCol(static_cast<unsigned long>(r), 1, type, GridStyle::Override);
    StoreStyleRowCol(static_cast<unsigned long>(r), 2, value, GridStyle::Override);
  }
}

// Returns false in every case so that a failed check can report and return in one statement. A row
// of -1 leaves the current cell where it is, for messages about the pattern as a whole.
bool LineStyleGrid::refuse(unsigned message, int row, int col) {
  stdMessageBox(message, MB_OK);
  if (row > 0) setActiveCell(row, col);
  return false;
}

// Collects the segments in a local list and hands them over only after all checks pass, so a
// refused grid leaves the segments in `style` as they were.
bool LineStyleGrid::readIntoLineStyle(LineStyle* style) {
  const DisplayUnitsType units = m_pDoc->getDisplayUnitsType();
  Arr<LineSegment> segments;
  int r = 1;
  for (; r <= kRows; ++r) {
    const AString type = getCellString(r, 1), value = getCellString(r, 2);
    // The first row without a type ends the pattern, and r then holds that row's number.
    if (type.isEmpty()) break;
    double length = 0;
    int message = 0;
    // The parse runs before the type is known because its result is used both ways: spaces and
    // dashes need a length, a dot must not have one. Only spaces show the parser's own message.
    const bool isLength = isFracSheetLength(units, value, &length, &message, false, true);
    if (r % 2 == 0) {
      if (!isLength) return refuse(static_cast<unsigned>(message), r, 2);
      segments.append(LineSegment(LineSegmentType::Space, length));
    } else if (isDot(type)) {
      if (isLength) return refuse(kDotHasNoValue, r, 2);
      segments.append(LineSegment(LineSegmentType::Dot, 0.0));
    } else {
      if (!isLength) return refuse(kEnterALength, r, 2);
      segments.append(LineSegment(LineSegmentType::Dash, length));
    }
  }
  if (r == 1) return refuse(kNeedLineAndSpace, -1, 0);
  // Here r is one past the last segment. One dash stops at r = 2, an even number, so the space
  // after it is missing; dash and space stop at 3 and pass. With all 20 rows used r is 21, which
  // passes too.
  if (r % 2 == 0) return refuse(kSpaceAfterLine, -1, 0);
  // Segments must follow each other from row 1, so a filled cell further down is refused and made
  // current, the value cell before the type cell.
  for (int below = r + 1; below <= kRows; ++below) {
    const bool hasValue = !getCellString(below, 2).isEmpty();
    if (hasValue || !getCellString(below, 1).isEmpty())
      return refuse(kContiguous, below, hasValue ? 2 : 1);
  }
  style->setSegments(std::move(segments));
  return true;
}

// Checks a value while it is being edited, so that a wrong one is reported at its cell and not
// first on OK. Only column 2 has rules of its own; the type in column 1 decides which of them
// applies.
bool LineStyleGrid::OnValidateCell(unsigned long row, unsigned long col) {
  if (!AGrid::OnValidateCell(row, col)) return false;
  if (col != 2) return true;
  GridControl* control = GetCurrentCellControl();
  if (!control) return true;
  // The text comes from the editing control, since the cell may not hold the new text yet.
  const AString text = control->getText();
  if (isDot(getCellString(static_cast<int>(row), 1))) {
    if (text.isEmpty()) return true;
    SetWarningText(AString::loadString(static_cast<int>(kDotHasNoValue)));
    return false;
  }
  int message = 0;
  if (isFracSheetLength(m_pDoc->getDisplayUnitsType(), text, nullptr, &message, false, true))
    return true;
  SetWarningText(AString::loadString(message));
  return false;
}

// --- the dialog ---------------------------------------------------------------------------------

Arr<int>& LineStylePropDlg::savedWidths() {
  // One array serves all instances, so the widths last from one opening of the dialog to the next
  // while the program runs.
  static Arr<int> s_widths;
  return s_widths;
}

LineStylePropDlg::LineStylePropDlg(ADocument* doc, const LineStyle& style, CWnd* parent)
    : ADialog(kTemplateId, parent), m_style(style), m_grid(doc) {}

LineStylePropDlg::~LineStylePropDlg() {
  // A dialog that was never shown has no initialized grid, and saving then would replace the
  // remembered widths with nothing useful.
  if (m_grid.isInitialized()) m_grid.getColWidths(&savedWidths());
}

bool LineStylePropDlg::OnInitDialog() {
  // The order matters: as in MFC, the base OnInitDialog runs the data exchange that fills the
  // grid, so the grid must be attached to its control before it. The widths come last, when the
  // columns exist.
  m_grid.setDialogCore(dialogCore());
  m_grid.initToUserControl(kGrid, this);
  const bool result = ADialog::OnInitDialog();
  m_grid.setColsOrSizeEvenly(savedWidths(), 1, -1);
  return result;
}

void LineStylePropDlg::DoDataExchange(CDataExchange* dx) {
  if (!dx->m_bSaveAndValidate) {
    m_grid.fillFromLineStyle(m_style);
    m_name = m_style.getName();
    DDX_Text(dx, kName, m_name);
    return;
  }
  DDX_Text(dx, kName, m_name);
  // The name is stored before the grid is checked, so a refused OK may already have changed
  // m_style. That is this dialog's own copy, and callers take it only after IDOK.
  m_style.setName(m_name);
  DDV_AGridWnd(dx, m_grid);
  if (!m_grid.readIntoLineStyle(&m_style)) {
    // readIntoLineStyle() has already shown its message. PrepareCtrl names the grid as the control
    // at fault, and Fail, which throws in MFC, ends the exchange and keeps the dialog open.
    dx->PrepareCtrl(kGrid);
    dx->Fail();
  }
}
