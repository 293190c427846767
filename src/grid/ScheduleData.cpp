// The schedule table over the grid kit's data object (see ScheduleData.h for the layout).

#include "grid/ScheduleData.h"

#include "grid/ParamDefRef.h"
#include "params/ChoiceList.h"
#include "params/Params.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

#include <cstdlib>
#include <cwchar>

// Keeps a schedule's cells, and the data of its rows and columns, as styles in one grid kit data
// object. Cell access shifts schedule coordinates to kit coordinates, while ids, field indexes and
// widths are written as text into hidden cells and parsed again on reading. The borders are worked
// out from what is already stored: addBorders reads the header and indent counts, the row ids and
// the merged blocks, so these have to be set before it runs.
IMPLEMENT_SERIAL(ScheduleData, GTableData)

// A table is never stored: the building module rebuilds it.
ADDTable ScheduleData::describe() { return ADDTable(0); }

namespace {
// The kit's counts leave out its row 0 and column 0, so each offset is one more than the number of
// hidden rows or columns. A kit row count of 7 means 5 schedule rows, 0 to 4, in kit rows 3 to 7.
constexpr int kRowOffset = 3;
constexpr int kColOffset = 4;
unsigned long kitRow(int r) { return static_cast<unsigned long>(r + kRowOffset); }
unsigned long kitCol(int c) { return static_cast<unsigned long>(c + kColOffset); }
} // namespace

ScheduleData::ScheduleData() : m_pParam(new GridParam) {
  m_pParam->setData(new GridData, true);
  // The hidden rows and columns exist from the start, so every count means something.
  getCGXData()->setRowCount(2);
  getCGXData()->setColCount(3);
}

ScheduleData::~ScheduleData() = default;

GridPen ScheduleData::invisiblePen() { return GridPen{GridPen::Null, 1, 0}; }
GridPen ScheduleData::outlinePen() { return GridPen{GridPen::Solid, 1, gridRgb(0, 0, 0)}; }
GridPen ScheduleData::innerPen() { return GridPen{GridPen::Dot, 1, gridRgb(64, 64, 64)}; }

// --- shape ---

void ScheduleData::setRowCount(int n) {
  // Only the schedule rows go; the hidden rows keep the columns' field indexes and widths.
  getCGXData()->setRowCount(2);
  if (n > 0) insertRows(0, n);
}

void ScheduleData::setColCount(int n) {
  if (n < 0) n = 0;
  getCGXData()->setColCount(static_cast<unsigned long>(n + 3));
  // Columns that were there before are reset as well, so other widths have to be set after this
  // call.
  for (int c = 0; c < n; ++c) setColWidth(c, 10.0);
}

void ScheduleData::insertRows(int at, int n) {
  // `at` equal to the row count is allowed and appends the rows.
  if (n <= 0 || at < 0 || at > getRowCount()) return;
  getCGXData()->insertRows(kitRow(at), static_cast<unsigned long>(n));
  // With both ids invalid, a new row below the headers is no data row until setRowElementId or
  // setRowSymbolId gives it a valid id.
  for (int r = at; r < at + n; ++r) {
    setRowElementId(r, ElementId::invalid());
    setRowSymbolId(r, ElementId::invalid());
    setRowUniqueId(r, AString());
  }
}

int ScheduleData::getRowCount() const { return static_cast<int>(getCGXData()->getRowCount()) - 2; }
int ScheduleData::getColCount() const { return static_cast<int>(getCGXData()->getColCount()) - 3; }

void ScheduleData::moveRows(int first, int last, const Arr<int>& order) {
  if (order.size() != last - first + 1)
    dbgCrash(__LINE__, __FILE__, "moveRows: the order does not match the block");
  if (first < 0 || last >= getRowCount()) return;
  // The kit takes absolute kit rows, not positions within the block: first 2, last 4 and order 4,
  // 2, 3 become rows 5 to 7 and order 7, 5, 6. The list is complete before the kit is called, so a
  // bad index returns with nothing moved.
  std::vector<unsigned long> kitOrder;
  kitOrder.reserve(static_cast<size_t>(order.size()));
  for (int i = 0; i < order.size(); ++i) {
    if (order[i] < first || order[i] > last) return;
    kitOrder.push_back(kitRow(order[i]));
  }
  getCGXData()->moveDataRows(kitRow(first), kitRow(last), kitOrder);
}

// --- cells ---

GridStyle ScheduleData::cellStyle(int r, int c) const {
  const GridStyle* own = getCGXData()->getStyle(kitRow(r), kitCol(c));
  return own ? *own : GridStyle();
}

void ScheduleData::storeCell(int r, int c, const GridStyle& style) {
  // Callers pass a style with just the properties they set; Override mode leaves the cell's other
  // properties as they were.
  getCGXData()->storeStyle(kitRow(r), kitCol(c), style, GridStyle::Override);
}

const AString& ScheduleData::getCellValue(int r, int c) const {
  // Two calls in one expression give the same string, so comparing their results directly compares
  // the second text with itself. Copy the first text before asking for another.
  static AString s_value;
  const GridStyle* own = getCGXData()->getStyle(kitRow(r), kitCol(c));
  s_value = own ? own->getValue() : AString();
  return s_value;
}

void ScheduleData::setCellValue(int r, int c, const AString& text) {
  storeCell(r, c, GridStyle().setValue(text));
}

void ScheduleData::setControlStatic(int r, int c) {
  storeCell(r, c, GridStyle().setControl(GridIdStatic));
}
void ScheduleData::setControlEdit(int r, int c) {
  storeCell(r, c, GridStyle().setControl(GridIdEdit));
}

void ScheduleData::setControlParamDef(int r, int c, const ParamDef& def, ADocument* doc,
                                      ElementId element) {
  Arr<ElementId> elements;
  elements.append(element);
  Arr<AString> choices;
  def.getChoiceList(doc, &elements, &choices);
  AString list;
  stringArrToChoiceList(choices, &list);
  GridStyle style;
  style.setControl(static_cast<unsigned>(def.getCtrlType())).setChoiceList(list);
  // The reference carries the same one-element list the choices were made for, so
  // refreshStyleChoiceList can compute them again from the style alone.
  setStyleParamDefRef(style, ParamDefRef(doc, def.getParamId(), elements));
  storeCell(r, c, style);
}

unsigned long ScheduleData::getHorizontalAlignment(int r, int c) const {
  const GridStyle* own = getCGXData()->getStyle(kitRow(r), kitCol(c));
  return own && own->hasHorizontalAlignment() ? own->getHorizontalAlignment() : 0;
}

void ScheduleData::setHorizontalAlignment(int r, int c, unsigned long alignment) {
  // Any value but centre or right, 0 included, is stored as left.
  unsigned long a =
      alignment == GridAlignCenter || alignment == GridAlignRight ? alignment : GridAlignLeft;
  storeCell(r, c, GridStyle().setHorizontalAlignment(a));
}

unsigned long ScheduleData::getVerticalAlignment(int r, int c) const {
  const GridStyle* own = getCGXData()->getStyle(kitRow(r), kitCol(c));
  return own && own->hasVerticalAlignment() ? own->getVerticalAlignment() : 0;
}

void ScheduleData::setVerticalAlignment(int r, int c, unsigned long alignment) {
  unsigned long a =
      alignment == GridAlignVCenter || alignment == GridAlignBottom ? alignment : GridAlignTop;
  storeCell(r, c, GridStyle().setVerticalAlignment(a));
}

// --- row and column data ---

int ScheduleData::hiddenInt(unsigned long kr, unsigned long kc, int missing) const {
  const GridStyle* own = getCGXData()->getStyle(kr, kc);
  int value = missing;
  // A cell without a style, without a value or with text that is no integer all give `missing`, so
  // an id that was never written reads as -1.
  if (!own || !own->hasValue() || !own->getValue().toInt(value)) return missing;
  return value;
}

// Takes kit coordinates, unlike the cell setters, because hidden cells have no schedule row or
// column.
void ScheduleData::setHidden(unsigned long kr, unsigned long kc, const AString& text) {
  getCGXData()->storeStyle(kr, kc, GridStyle().setValue(text), GridStyle::Override);
}

void ScheduleData::setRowElementId(int r, ElementId id) {
  setHidden(kitRow(r), 1, AString::format(L"%d", id.asInt()));
}
ElementId ScheduleData::getRowElementId(int r) const {
  return ElementId(hiddenInt(kitRow(r), 1, -1));
}

void ScheduleData::setRowSymbolId(int r, ElementId id) {
  setHidden(kitRow(r), 2, AString::format(L"%d", id.asInt()));
}
ElementId ScheduleData::getRowSymbolId(int r) const {
  return ElementId(hiddenInt(kitRow(r), 2, -1));
}

void ScheduleData::setRowUniqueId(int r, const AString& id) { setHidden(kitRow(r), 3, id); }
void ScheduleData::getRowUniqueId(int r, AString* out) const {
  const GridStyle* own = getCGXData()->getStyle(kitRow(r), 3);
  *out = own ? own->getValue() : AString();
}

const std::vector<int>& ScheduleData::rowsWithUniqueId(const AString& id) const {
  static const std::vector<int> kNone;
  const GridData* data = getCGXData();
  const unsigned long long revision = data->getColumnRevision(3);
  // The data object is compared along with the revision, since another object could carry the same
  // revision number. A table without rows leaves the index empty and passes through here on each
  // call, which costs next to nothing.
  if (data != m_pIndexedData || revision != m_indexedRevision || m_rowsByUniqueId.empty()) {
    m_rowsByUniqueId.clear();
    for (int r = 0; r < getRowCount(); ++r) {
      AString unique;
      getRowUniqueId(r, &unique);
      // Rows with equal ids share one list, and counting upward keeps that list in row order.
      m_rowsByUniqueId[unique.wstr()].push_back(r);
    }
    m_pIndexedData = data;
    m_indexedRevision = revision;
  }
  auto it = m_rowsByUniqueId.find(id.wstr());
  // The reference leads into the index and is lost when the index is rebuilt. Copy the list before
  // changing ids or rows and asking again.
  return it == m_rowsByUniqueId.end() ? kNone : it->second;
}

void ScheduleData::setColFieldIdx(int c, int index) {
  setHidden(1, kitCol(c), AString::format(L"%d", index));
}
int ScheduleData::getColFieldIdx(int c) const { return hiddenInt(1, kitCol(c), -1); }

void ScheduleData::setColWidth(int c, double width) {
  // %f writes six decimals, so a width of 1/3 comes back as 0.333333.
  setHidden(2, kitCol(c), AString::format(L"%f", width));
}
double ScheduleData::getColWidth(int c) const {
  const GridStyle* own = getCGXData()->getStyle(2, kitCol(c));
  double value = 0.0;
  if (!own || !own->getValue().toDouble(value)) return 0.0;
  return value;
}

bool ScheduleData::isDataRow(int r) const {
  // Rows past the end answer false, which addBorders relies on when it asks about the row below
  // the last one.
  if (r < getNumHeaderRows() || r >= getRowCount()) return false;
  return getRowElementId(r).isValid() || getRowSymbolId(r).isValid();
}

// --- covered cells ---

void ScheduleData::mergeCells(int top, int left, int bottom, int right) {
  if (top > bottom || left > right) return;
  // Each cell of the block stores all four limits, so getCoveredCellRowCol can answer from any of
  // them without a search. The limits are absolute schedule coordinates that insertRows and
  // moveRows do not rewrite, so merge once the rows are in their final places.
  GridStyle cover;
  cover.setUserAttribute(kCoverTop, AString::format(L"%d", top))
      .setUserAttribute(kCoverLeft, AString::format(L"%d", left))
      .setUserAttribute(kCoverBottom, AString::format(L"%d", bottom))
      .setUserAttribute(kCoverRight, AString::format(L"%d", right));
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) storeCell(r, c, cover);
}

bool ScheduleData::getCoveredCellRowCol(int r, int c, int* top, int* left, int* bottom,
                                        int* right) const {
  const GridStyle* own = getCGXData()->getStyle(kitRow(r), kitCol(c));
  auto read = [own](unsigned id, int missing) {
    int value = missing;
    if (!own || !own->hasUserAttribute(id) || !own->getUserAttribute(id).toInt(value))
      return missing;
    return value;
  };
  // The cell's own position stands in for limits it does not have: unmerged cell (4, 2) reads as
  // the block 4, 2, 4, 2 and the result is false.
  int t = read(kCoverTop, r), l = read(kCoverLeft, c), b = read(kCoverBottom, r),
      rt = read(kCoverRight, c);
  if (top) *top = t;
  if (left) *left = l;
  if (bottom) *bottom = b;
  if (right) *right = rt;
  return l < rt || t < b;
}

// --- borders and looks ---

void ScheduleData::setCellBorder(int kr, int kc, GridBorder side, const GridPen& pen) {
  GridData* data = getCGXData();
  const GridStyle* own =
      data->getStyle(static_cast<unsigned long>(kr), static_cast<unsigned long>(kc));
  // Works on a copy of the whole style and stores it with Copy, so the other sides and properties
  // survive because they are in the copy. The coordinates are the kit's, not the schedule's.
  GridStyle style = own ? *own : GridStyle();
  style.setBorder(side, pen);
  data->storeStyle(static_cast<unsigned long>(kr), static_cast<unsigned long>(kc), style,
                   GridStyle::Copy);
}

void ScheduleData::clearBorders() {
  int rows = static_cast<int>(getCGXData()->getRowCount());
  int cols = static_cast<int>(getCGXData()->getColCount());
  // Starts within the hidden rows and columns because their edges touch the schedule: the bottom
  // of kit row 2 lies along the top of schedule row 0, and the right of kit column 3 along the
  // left of schedule column 0.
  for (int R = 2; R <= rows; ++R)
    for (int C = 2; C <= cols; ++C) {
      // Kit row 2 loses just its bottom border, and kit column 3 every side but the bottom; where
      // the two meet nothing is changed.
      if (R != 2) setCellBorder(R, C, GridBorderRight, invisiblePen());
      if (C != 3) setCellBorder(R, C, GridBorderBottom, invisiblePen());
      if (R != 2) {
        setCellBorder(R, C, GridBorderTop, invisiblePen());
        setCellBorder(R, C, GridBorderLeft, invisiblePen());
      }
    }
}

// Sets borders but removes none, so call clearBorders first on a table that already had some.
void ScheduleData::addBorders() {
  int rows = getRowCount(), cols = getColCount(), headers = getNumHeaderRows();
  for (int r = 0; r < rows; ++r) {
    // Rows below the headers that are no data rows get no borders and so split the table into
    // separately outlined parts.
    if (!isDataRow(r) && r >= headers) continue;
    for (int c = getNumIndentCols(); c < cols; ++c) {
      int top, left, bottom, right;
      getCoveredCellRowCol(r, c, &top, &left, &bottom, &right);
      // A merged block is drawn once, from its top left cell; its other cells are passed over.
      if (top != r || left != c) continue;
      if (c == getNumIndentCols())
        setCellBorder(r + kRowOffset, c + kColOffset, GridBorderLeft, outlinePen());
      // The block's right limit decides, not the cell's own column: with 6 columns, a block over
      // columns 4 and 5 gets the outline pen and one over 2 and 3 the inner pen.
      setCellBorder(r + kRowOffset, c + kColOffset, GridBorderRight,
                    right == cols - 1 ? outlinePen() : innerPen());
      // The top is drawn where a part begins, at row 0 or under a skipped row. Elsewhere the
      // bottom border of the row above already separates the two.
      if (r - 1 < 0 || (!isDataRow(r - 1) && r - 1 >= headers))
        setCellBorder(r + kRowOffset, c + kColOffset, GridBorderTop, outlinePen());
      // The row under the block picks the pen. With 2 header rows, data in rows 2 to 4 and a
      // skipped row 5, row 1 sees row 2 and gets the inner pen, while row 4 sees row 5 and gets
      // the outline.
      int b = bottom + 1;
      setCellBorder(r + kRowOffset, c + kColOffset, GridBorderBottom,
                    isDataRow(b) || b < headers ? innerPen() : outlinePen());
    }
  }
}

void ScheduleData::setStyleBackground(int r, int c) {
  storeCell(r, c, GridStyle().setEnabled(false).setInterior(GridBrush{gridRgb(208, 208, 208)}));
}

// Stores the interior and nothing else, so a cell disabled by setStyleBackground stays disabled.
void ScheduleData::setStyleData(int r, int c) {
  storeCell(r, c, GridStyle().setInterior(GridBrush{gridSysColor(GridSysWindow)}));
}

// Gives the same interior as setStyleData; a row counts as a header by getNumHeaderRows, not by
// this look.
void ScheduleData::setStyleHeader(int r, int c) {
  storeCell(r, c, GridStyle().setInterior(GridBrush{gridSysColor(GridSysWindow)}));
}
