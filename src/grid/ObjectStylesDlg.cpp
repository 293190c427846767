// The Object Styles dialog and its grid. Category rows stay sorted by name without regard
// to case, each followed by its subcategory rows sorted the same way; a subcategory row's
// name cell begins with four spaces. The rows of categories are indexed, so that finding a
// row's sorted place halves its way through them and filling n rows costs n log n.

#include "grid/ObjectStylesDlg.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/NamingDialogs.h"
#include "dialogs/NewSubcategoryDlg.h"
#include "dialogs/StdMessage.h"
#include "grid/GridExchange.h"
#include "grid/JournalGrid.h"
#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/LineStyleTable.h"
#include "vospin/MaterialTable.h"
#include "vospin/StyleSettings.h"

#include <algorithm>
#include <array>

namespace {

// The highest pen number. The choice list runs from 0 to 16, and -1 stands for a style without a
// pen, shown as an empty cell.
constexpr int kPenCount = 16;
// String id of the solid line style's name. That name comes from the string resources and not from
// the line style table, so filling and reading both treat it apart.
constexpr int kSolid = 10269;
constexpr unsigned kDeleteSubcategory = 10232;
constexpr unsigned kDeleteCategory = 10231;
constexpr unsigned kHelpHitTestBase = 0x10000;
const wchar_t kIndent[] = L"    ";
// Joins a category and its subcategory in a row's descriptor, as in "Doors -> Glass";
// descriptorToRow splits at the first one.
const wchar_t kSeparator[] = L" -> ";
const wchar_t kHeaderRow[] = L"HeaderRow";
const wchar_t kDisabledLastRow[] = L"DisabledLastRow";

// The header shown is loaded by its string id, while the descriptor is a fixed text, so column
// descriptors do not change with the loaded strings.
struct ColumnKind {
  int headerId;
  const wchar_t* descriptor;
};
// Indexed by ObjectStyleColumn: the entries must stand in the order of that enum.
constexpr std::array<ColumnKind, ObjectStyleColumnCount> kColumns = {{
    {10219, L"Category"},
    {10221, L"Pen Number"},
    {10222, L"Pen Color"},
    {10961, L"Line Style"},
    {10223, L"Material"},
}};

// The choice lists, rebuilt at every fill.
AString s_penChoices;
AString s_colorChoices;
AString s_lineStyleChoices;
AString s_materialChoices;

// Puts a newline between the names and none at the ends, the form in which choice lists are handed
// to the cells. An empty array gives an empty text.
AString joined(const Arr<AString>& names) {
  AString out;
  for (int i = 0; i < names.size(); ++i) {
    if (i) out += AString(L"\n");
    out += names[i];
  }
  return out;
}

// Has to run before rows are added, since addRow gives these texts to its cells. The pens read
// "0", "1" and so on to "16".
void buildChoiceLists(const StyleSettings& styles) {
  s_penChoices.clear();
  for (int pen = 0; pen <= kPenCount; ++pen) {
    if (pen) s_penChoices += AString(L"\n");
    s_penChoices += AString::format(L"%d", pen);
  }
  s_colorChoices = joined(styles.getColorTable().getAllColors());
  // Solid goes first; each table name then brings its own leading newline, so an empty table
  // leaves just the one entry.
  s_lineStyleChoices = AString::loadString(kSolid);
  for (const AString& name : styles.getLineStyleTable().getAllLineStyles())
    s_lineStyleChoices += AString(L"\n") + name;
  s_materialChoices = joined(styles.getMaterialTable().getAllMaterials());
}

// The initializer registers the template during static initialization; the constant itself carries
// no information.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(
      DialogTemplate{ObjectStylesDlg::kTemplateId,
                     {{ObjectStylesDlg::kGrid, K::Custom, L"", WS_GROUP, L"GXWND"},
                      {ObjectStylesDlg::kNewSubcategory, K::Button, L"&New Subcategory", WS_GROUP},
                      {ObjectStylesDlg::kRename, K::Button, L"&Rename"},
                      {ObjectStylesDlg::kDelete, K::Button, L"&Delete Subcategory"},
                      {IDOK, K::Button, L"OK", WS_GROUP},
                      {IDCANCEL, K::Button, L"Cancel"}},
                     L"Object Styles"});
  return true;
}();

const CategoryTableInterface& categoryTable(const ADocument* doc) {
  const CategoryTableInterface* table = doc->getStyleSettings().getCategoryTable();
  DBG_ASSERT_MSG(table, "the document has its category table");
  return *table;
}

} // namespace

// --- row data ------------------------------------------------------------------------------------

ObjectStyleRowData::ObjectStyleRowData(ElementId id, const Category& category)
    : id(id), allowRename(category.getAllowRename()), allowDelete(category.getAllowDelete()),
      categoryVisible(category.isCategoryVisible()),
      otherFlags(category.getFlags() &
                 ~(CF_NoRename | CF_NoDelete | CF_Hidden | CF_NotShownToUsers)) {}

// --- the grid ------------------------------------------------------------------------------------

ObjectStylesGrid::ObjectStylesGrid(ADocument* doc, CategoryType type,
                                   const qel::Set<ElementId>& included,
                                   const qel::Set<ElementId>& excluded, int hiddenColumns)
    : m_pDoc(doc), m_type(type), m_included(included), m_excluded(excluded),
      m_hiddenColumns(hiddenColumns) {
  // Column 0 holds the names, the indent that marks subcategories and the row data, which all row
  // lookups read.
  DBG_ASSERT_MSG(!(hiddenColumns & (1 << CategoryCol)), "the category column is never hidden");
}

ObjectStylesGrid::~ObjectStylesGrid() = default;

// A visible kind's column is its enum value and a hidden one gives -1. Hiding a kind therefore
// leaves a gap and moves no other: with Line Style hidden, Material is still column 4.
int ObjectStylesGrid::colIndex(ObjectStyleColumn kind) const {
  if (kind < 0 || kind >= ObjectStyleColumnCount) return -1;
  return (m_hiddenColumns & (1 << kind)) ? -1 : static_cast<int>(kind);
}

// Counts the category column too, so the result is at least 1. It selects the slot in
// ObjectStylesDlg::savedWidths.
int ObjectStylesGrid::visibleColCount() const {
  int count = 0;
  for (int k = 0; k < ObjectStyleColumnCount; ++k)
    if (colIndex(static_cast<ObjectStyleColumn>(k)) >= 0) ++count;
  return count;
}

void ObjectStylesGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  RegisterControl(kChoiceControl, std::make_unique<GridComboControl>(this, kChoiceControl));
  // Since hidden kinds keep their place, the column count is the highest visible kind, not the
  // number of visible ones: with Material alone beside the names it is 4.
  int last = 0;
  for (int k = 1; k < ObjectStyleColumnCount; ++k)
    if (colIndex(static_cast<ObjectStyleColumn>(k)) >= 0) last = k;
  // The category names are the row headers, column 0.
  setColCount(last, 2);
  for (int k = 0; k < ObjectStyleColumnCount; ++k)
    if (const int col = colIndex(static_cast<ObjectStyleColumn>(k)); col >= 0)
      setColumnHeader(col, AString::loadString(kColumns[static_cast<size_t>(k)].headerId));
}

// The name cell's raw text, indent included. The header row, a row out of range and a cell without
// a value all give the same empty text, so callers need no bounds check. The reference may point
// into the cell's stored style: do not hold it across a change of rows.
const AString& ObjectStylesGrid::nameText(int row) {
  static const AString none;
  if (row < 1 || static_cast<unsigned long>(row) > GetRowCount()) return none;
  const GridStyle* style = GetParam()->getData()->getStyle(static_cast<unsigned long>(row), 0);
  return style && style->hasValue() ? style->getValue() : none;
}

// Null for a row out of range or one that carries no such attribute. Callers read null as a row
// without an element id and without restrictions on renaming or deleting.
ObjectStyleRowData* ObjectStylesGrid::rowData(int row) {
  if (row < 1 || static_cast<unsigned long>(row) > GetRowCount()) return nullptr;
  const GridStyle* style = GetParam()->getData()->getStyle(static_cast<unsigned long>(row), 0);
  if (!style) return nullptr;
  return const_cast<ObjectStyleRowData*>(
      dynamic_cast<const ObjectStyleRowData*>(style->getUserAttributeObject(kRowAttribute)));
}

// The leading space is the sole mark of a subcategory, so a category's own name must not begin
// with one. A row with an empty name, such as one just inserted, does not count as a subcategory.
bool ObjectStylesGrid::isSubcategoryRow(int row) {
  const AString& name = nameText(row);
  return !name.isEmpty() && name[0] == L' ';
}

// --- the index of category rows ---

const std::vector<int>& ObjectStylesGrid::categoryRows() {
  // The recorded row count catches rows that came or went without passing through InsertRows or
  // RemoveRows; a different count forces a rebuild. The vector returned is the live index, so its
  // iterators do not survive a row change.
  if (!m_categoryRowsValid || m_indexedRowCount != GetRowCount()) {
    m_categoryRows.clear();
    const int rows = getRowCount();
    for (int r = 1; r <= rows; ++r)
      if (!isSubcategoryRow(r)) m_categoryRows.push_back(r);
    m_categoryRowsValid = true;
    m_indexedRowCount = GetRowCount();
  }
  return m_categoryRows;
}

// Adds a new category to the sorted index. With categories at 1 and 4, inserting a row at 4 shifts
// the index to 1 and 5, and noting row 4 makes it 1, 4, 5. If the call to categoryRows() has just
// rebuilt the index, the row is already there and is not entered twice.
void ObjectStylesGrid::noteCategoryRow(int row) {
  categoryRows();
  auto at = std::lower_bound(m_categoryRows.begin(), m_categoryRows.end(), row);
  if (at == m_categoryRows.end() || *at != row) m_categoryRows.insert(at, row);
}

bool ObjectStylesGrid::InsertRows(unsigned long row, unsigned long count) {
  // Must be asked before the base class changes the row count, or the index would look stale after
  // each insertion.
  const bool indexed = m_categoryRowsValid && m_indexedRowCount == GetRowCount();
  if (!AGrid::InsertRows(row, count)) return false;
  if (!indexed) return true;
  // The new rows are empty: the one that becomes a category is noted once it has its name.
  for (auto at =
           std::lower_bound(m_categoryRows.begin(), m_categoryRows.end(), static_cast<int>(row));
       at != m_categoryRows.end(); ++at)
    *at += static_cast<int>(count);
  // Recording the new count keeps the shifted index in use; without it the next lookup would scan
  // all the rows again.
  m_indexedRowCount = GetRowCount();
  return true;
}

// Both ends are included. With categories at 1, 4 and 9, removing rows 4 to 8 drops the 4 from the
// index and lowers the 9 by five, which leaves 1 and 4.
bool ObjectStylesGrid::RemoveRows(unsigned long from, unsigned long to) {
  const bool indexed = m_categoryRowsValid && m_indexedRowCount == GetRowCount();
  if (!AGrid::RemoveRows(from, to)) return false;
  if (!indexed) return true;
  const int first = static_cast<int>(from), last = static_cast<int>(to);
  auto begin = std::lower_bound(m_categoryRows.begin(), m_categoryRows.end(), first);
  auto end = std::upper_bound(begin, m_categoryRows.end(), last);
  begin = m_categoryRows.erase(begin, end);
  for (auto at = begin; at != m_categoryRows.end(); ++at) *at -= last - first + 1;
  m_indexedRowCount = GetRowCount();
  return true;
}

// --- finding rows ---

int ObjectStylesGrid::findCategoryRow(const AString& name, bool* found) {
  // Gives the row where the name stands or, with `found` false, where it has to be inserted. With
  // "Doors" at row 1 and "Walls" at row 5, "Roofs" gives 5. The search relies on the category rows
  // being sorted by the same compareNoCase.
  const std::vector<int>& rows = categoryRows();
  auto at = std::lower_bound(rows.begin(), rows.end(), name, [this](int row, const AString& n) {
    return nameText(row).compareNoCase(n) < 0;
  });
  // A name after all the others goes below the last row, and so below the last category's
  // subcategories as well.
  if (at == rows.end()) {
    if (found) *found = false;
    return getRowCount() + 1;
  }
  if (found) *found = nameText(*at).compareNoCase(name) == 0;
  return *at;
}

int ObjectStylesGrid::findSubcategoryRow(const AString& name, int parentRow, bool* found) {
  // The parent's block runs to the next category row, or past the last row.
  const std::vector<int>& rows = categoryRows();
  // The first category row beyond the parent ends its block. With the parent at 4 and the next
  // category at 9, rows 5 to 8 are searched; a name that sorts after them gives 9, and an
  // insertion there pushes the next category down.
  auto next = std::upper_bound(rows.begin(), rows.end(), parentRow);
  const int end = next == rows.end() ? getRowCount() + 1 : *next;
  int low = parentRow + 1, high = end;
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (nameText(mid).trimmed().compareNoCase(name) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  // At `end` the row belongs to the next category or lies past the last one, so its name must not
  // be compared.
  if (found) *found = low < end && nameText(low).trimmed().compareNoCase(name) == 0;
  return low;
}

// A category row is its own answer, with a warning; a row with no category above it gives row 1.
int ObjectStylesGrid::findParentRow(int row) {
  if (!isSubcategoryRow(row) && row >= 1 && row <= getRowCount()) {
    dbgWarn(__LINE__, __FILE__, "Trying to find parent of a category (not a subcategory)");
    return row;
  }
  const std::vector<int>& rows = categoryRows();
  // The parent is the nearest category row above. With categories at 1, 4 and 9, row 6 finds 9
  // here, and the entry before it is 4.
  auto after = std::upper_bound(rows.begin(), rows.end(), row);
  if (after == rows.begin()) {
    dbgWarn(__LINE__, __FILE__, "Subcategory with no parent category");
    return 1;
  }
  return *std::prev(after);
}

// --- rows ---

void ObjectStylesGrid::setChoiceCell(int row, ObjectStyleColumn kind, const AString& choices,
                                     int id, bool hasValue, const AString& text) {
  // A hidden column has no cell, so nothing is stored for it.
  const int col = colIndex(kind);
  if (col < 0) return;
  GridStyle cell;
  cell.setControl(kChoiceControl).setChoiceList(choices);
  if (hasValue) cell.setValue(text);
  // Keeps the id beside the text that was shown for it, which lets readStyleCell return that id
  // for as long as the text is unchanged. A pen number needs no such record, since its text is the
  // number itself.
  if (kind != PenNumberCol)
    cell.setUserAttributePtr(kCellAttribute, std::make_unique<ObjectStyleCellData>(id, text));
  StoreStyleRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(col), cell,
                   GridStyle::Override);
}

// Inserts a row at its sorted place and returns it. A negative `parentRow` adds a category; any
// other value adds a subcategory in the block of that row, which must be a category row.
int ObjectStylesGrid::addRow(ElementId id, const Category& category, const GStyle& style,
                             int parentRow) {
  const bool subcategory = parentRow >= 0;
  const AString& name = category.getName();
  bool found = false;
  const int row =
      subcategory ? findSubcategoryRow(name, parentRow, &found) : findCategoryRow(name, &found);
  // The new row goes before the one of the same name.
  if (found) dbgWarn(__LINE__, __FILE__, "Duplicate name", name.astr().c_str());
  GridUnlock unlock(this, true);
  InsertRows(static_cast<unsigned long>(row), 1);

  GridStyle nameCell;
  nameCell.setValue(subcategory ? AString(kIndent) + name : name)
      .setUserAttributePtr(kRowAttribute, std::make_unique<ObjectStyleRowData>(id, category));
  StoreStyleRowCol(static_cast<unsigned long>(row), 0, nameCell, GridStyle::Override);
  // The index has to know the new category before its subcategories are added, because
  // findSubcategoryRow takes the end of a block from it.
  if (!subcategory) noteCategoryRow(row);

  int pen = style.getPenNumber();
  // Accepts -1 and 0 to 16. A pen of 17 is reported and shown as 0, while -1 leaves the cell
  // without a value.
  if (pen < -1 || pen > kPenCount) {
    dbgWarn(__LINE__, __FILE__, "invalid pen number");
    pen = 0;
  }
  setChoiceCell(row, PenNumberCol, s_penChoices, pen, pen != -1, AString::format(L"%d", pen));

  const StyleSettings& styles = m_pDoc->getStyleSettings();
  AString text;
  const ColorId color = style.getColorId();
  if (color.isValid()) styles.getColorTable().getColorName(color, &text);
  setChoiceCell(row, PenColorCol, s_colorChoices, color.asInt(), color.isValid(), text);

  text.clear();
  const LineStyleId lineStyle = style.getLineStyleId();
  // Tested ahead of the table lookup, because the solid style's name is a string resource.
  if (lineStyle.asInt() == kSolidLineStyle)
    text = AString::loadString(kSolid);
  else if (lineStyle.isValid())
    styles.getLineStyleTable().getName(lineStyle, &text);
  setChoiceCell(row, LineStyleCol, s_lineStyleChoices, lineStyle.asInt(), lineStyle.isValid(),
                text);

  text.clear();
  const MaterialId material = style.getMaterialId();
  if (material.isValid()) styles.getMaterialTable().getName(material, &text);
  setChoiceCell(row, MaterialCol, s_materialChoices, material.asInt(), material.isValid(), text);
  return row;
}

// Turns a cell's text into an id. Empty text is valid and means no value, with the id -1; any
// other text must name an entry, and false with an id of -1 says that it names none.
bool ObjectStylesGrid::readChoice(ObjectStyleColumn kind, const AString& text, int* id) {
  *id = -1;
  if (text.isEmpty()) return true;
  const StyleSettings& styles = m_pDoc->getStyleSettings();
  switch (kind) {
  case PenNumberCol: {
    // Only the list's own texts: "09" or "+9" name no entry.
    int pen = -1;
    // Formatting the number again and comparing it with the text is what turns away other
    // spellings of a number in range.
    if (!text.toInt(pen) || pen < 0 || pen > kPenCount || AString::format(L"%d", pen) != text)
      return false;
    *id = pen;
    return true;
  }
  case PenColorCol: *id = styles.getColorTable().getColorIdx(text).asInt(); break;
  case LineStyleCol:
    *id = text.compareNoCase(AString::loadString(kSolid)) == 0
              ? kSolidLineStyle
              : styles.getLineStyleTable().getIndex(text).asInt();
    break;
  case MaterialCol: *id = styles.getMaterialTable().getIdx(text).asInt(); break;
  default: return false;
  }
  // An id of -1 from a table lookup is taken as "no such name".
  return *id != -1;
}

// Reads a cell in three steps: a hidden column gives -1 and succeeds, a text still equal to the
// one filled in gives the id stored with it, and a changed text is looked up by readChoice.
bool ObjectStylesGrid::readStyleCell(int row, ObjectStyleColumn kind, int* id) {
  *id = -1;
  const int col = colIndex(kind);
  if (col < 0) return true;
  const AString text = getCellString(row, col);
  const GridStyle* own = GetParam()->getData()->getStyle(static_cast<unsigned long>(row),
                                                         static_cast<unsigned long>(col));
  const auto* filled =
      own ? dynamic_cast<const ObjectStyleCellData*>(own->getUserAttributeObject(kCellAttribute))
          : nullptr;
  // The stored id comes before a lookup by name, so an untouched cell keeps its very entry even if
  // the name would lead to another one or to none.
  if (filled && filled->text == text) {
    *id = filled->id;
    return true;
  }
  if (readChoice(kind, text, id)) return true;
  // Never another entry in its place: the one the cell was filled with stays.
  *id = filled ? filled->id : -1;
  return false;
}

// Checks the text in the current cell's control by the same rule as the later reading. The name
// column, hidden columns and columns past the last kind have no list to check against and pass.
bool ObjectStylesGrid::OnValidateCell(unsigned long row, unsigned long col) {
  if (!AGrid::OnValidateCell(row, col)) return false;
  GridControl* control = GetCurrentCellControl();
  if (!control || col < 1 || col >= static_cast<unsigned long>(ObjectStyleColumnCount) ||
      colIndex(static_cast<ObjectStyleColumn>(col)) < 0)
    return true;
  int id = -1;
  // The column number can serve as the kind because colIndex never shifts a visible column.
  if (readChoice(static_cast<ObjectStyleColumn>(col), control->getText(), &id)) return true;
  SetWarningText(AString::loadString(msg::kInvalidInput));
  return false;
}

// Reports the first bad cell, going down the rows and from left to right in each. The outputs are
// set just when it returns true.
bool ObjectStylesGrid::findUnreadableCell(int* row, int* col) {
  for (int r = 1; r <= getRowCount(); ++r)
    for (int k = PenNumberCol; k < ObjectStyleColumnCount; ++k) {
      int id = -1;
      // Hidden columns always read well, so the column reported below is never -1.
      if (readStyleCell(r, static_cast<ObjectStyleColumn>(k), &id)) continue;
      *row = r;
      *col = colIndex(static_cast<ObjectStyleColumn>(k));
      return true;
    }
  return false;
}

// Any of the output pointers may be null. A row without a name returns false and leaves the
// outputs alone; a cell that cannot be read merely warns, and the row is returned with the id the
// cell was filled with, or -1.
bool ObjectStylesGrid::readRow(int row, ElementId* id, Category* category, GStyle* style,
                               bool* isSubcategory) {
  const AString text = nameText(row);
  if (text.isEmpty()) {
    dbgWarn(__LINE__, __FILE__, "no string for row");
    return false;
  }
  const bool subcategory = text[0] == L' ';
  const AString name = text.trimmed();

  int pen = -1, color = -1, lineStyle = -1, material = -1;
  if (!readStyleCell(row, PenNumberCol, &pen)) dbgWarn(__LINE__, __FILE__, "unexpected pen number");
  if (!readStyleCell(row, PenColorCol, &color)) dbgWarn(__LINE__, __FILE__, "invalid pen color");
  if (!readStyleCell(row, LineStyleCol, &lineStyle))
    dbgWarn(__LINE__, __FILE__, "invalid line style");
  if (!readStyleCell(row, MaterialCol, &material)) dbgWarn(__LINE__, __FILE__, "invalid material");

  const ObjectStyleRowData* data = rowData(row);
  if (id) *id = data ? data->id : ElementId();
  if (category) {
    // The record gets no id and no parent, and its type is the grid's own. The flags for renaming,
    // deleting and visibility were masked out of `otherFlags`, so the setters below put them back;
    // a row without data gets the permissive values.
    Category record(ElementId(), name, m_type, data ? data->otherFlags : 0);
    record.setAllowDelete(data ? data->allowDelete : true);
    record.setAllowRename(data ? data->allowRename : true);
    record.setCategoryVisible(data ? data->categoryVisible : true);
    record.setVisibleToUser(true);
    *category = record;
  }
  if (style) *style = GStyle(pen, ColorId(color), LineStyleId(lineStyle), MaterialId(material));
  if (isSubcategory) *isSubcategory = subcategory;
  return true;
}

// Removing a category takes its subcategories along: with the category at 4 and its subcategories
// at 5 to 8, rows 4 to 8 go in one call. A row out of range is ignored.
void ObjectStylesGrid::removeRow(int row) {
  if (row < 1 || row > getRowCount()) return;
  int last = row;
  if (!isSubcategoryRow(row))
    while (last < getRowCount() && isSubcategoryRow(last + 1)) ++last;
  GridUnlock unlock(this, true);
  RemoveRows(static_cast<unsigned long>(row), static_cast<unsigned long>(last));
}

// A new name can change the sorted place, so the row is read, removed and added again instead of
// having its cell rewritten. The id, flags and style travel in the records read here.
void ObjectStylesGrid::renameRow(int row, const AString& newName) {
  struct Read {
    ElementId id;
    Category category;
    GStyle style;
  };
  std::vector<Read> rows;
  bool subcategory = false;
  {
    Read first;
    if (!readRow(row, &first.id, &first.category, &first.style, &subcategory)) return;
    first.category.setName(newName);
    rows.push_back(std::move(first));
  }
  // The subcategories must be read before removeRow, which deletes them together with their
  // category.
  if (!subcategory)
    for (int r = row + 1; r <= getRowCount() && isSubcategoryRow(r); ++r) {
      Read sub;
      if (readRow(r, &sub.id, &sub.category, &sub.style, nullptr)) rows.push_back(std::move(sub));
    }
  if (subcategory) {
    // Looked up while the row still exists. The parent stands above it, so its row number still
    // holds after the removal.
    const int parent = findParentRow(row);
    removeRow(row);
    addRow(rows[0].id, rows[0].category, rows[0].style, parent);
    return;
  }
  removeRow(row);
  // The category goes in first, because its new row is the parent for the others. They are
  // inserted below it, so `at` stays right through the loop.
  const int at = addRow(rows[0].id, rows[0].category, rows[0].style, -1);
  for (size_t i = 1; i < rows.size(); ++i) addRow(rows[i].id, rows[i].category, rows[i].style, at);
}

// Category rows cannot be renamed here. A subcategory without a valid id has not been stored in
// the document yet, so just its own rename flag counts.
bool ObjectStylesGrid::canRename(int row) {
  if (row < 1 || row > getRowCount() || !isSubcategoryRow(row)) return false;
  const ObjectStyleRowData* data = rowData(row);
  const ElementId id = data ? data->id : ElementId();
  return (!id.isValid() || isCategoryElemId(id)) && (!data || data->allowRename);
}

// Follows the same rule as canRename but with the delete flag; a category row passes only while
// the debug setting is on.
bool ObjectStylesGrid::canDelete(int row) {
  if (row < 1 || row > getRowCount()) return false;
  if (!isSubcategoryRow(row) && !DebugModeTable::isSet(ObjectStylesDlg::kDebugDeleteCategories))
    return false;
  const ObjectStyleRowData* data = rowData(row);
  const ElementId id = data ? data->id : ElementId();
  return (!id.isValid() || isCategoryElemId(id)) && (!data || data->allowDelete);
}

// The names come in the order of the rows, sorted without regard to case.
void ObjectStylesGrid::getCategoryNames(Arr<AString>* names) {
  names->clear();
  for (int row : categoryRows()) names->append(nameText(row).trimmed());
}

// --- the document ---

bool ObjectStylesGrid::isListedCategory(ElementId id) const {
  // An empty inclusion set means no restriction, and exclusion wins over inclusion.
  return (m_included.isEmpty() || m_included.contains(id)) && !m_excluded.contains(id);
}

// Must choose ids by the same tests as fillGrid: applyToDocument deletes what is collected here
// and has no row, so an id that fillGrid left out would be taken for a deleted one. The inclusion
// set is tested for categories alone; a subcategory is left out just by the exclusion set.
void ObjectStylesGrid::collectListedIds(qel::Set<ElementId>* ids) {
  const CategoryTableInterface& table = categoryTable(m_pDoc);
  Arr<ElementId> categories;
  table.getCategoryIds(m_type, true, &categories);
  for (ElementId id : categories) {
    if (!isListedCategory(id)) continue;
    ids->insert(id);
    Arr<ElementId> subcategories;
    table.getSubcategoryIds(id, true, &subcategories);
    for (ElementId sub : subcategories)
      if (!m_excluded.contains(sub)) ids->insert(sub);
  }
}

void ObjectStylesGrid::fillGrid() {
  buildChoiceLists(m_pDoc->getStyleSettings());
  GridUnlock unlock(this, true);
  // Dropped before the rows are reset, so that the first addRow builds the index anew for the
  // emptied grid.
  m_categoryRowsValid = false;
  setRowCount(0, 2);
  addDisabledLastRow();
  const CategoryTableInterface& table = categoryTable(m_pDoc);
  // A category without a style of its own is drawn with the default one.
  auto styleOf = [&](ElementId id) -> const GStyle& {
    const GStyle* style = table.getGStyle(id);
    return style ? *style : *table.getDefGStyle();
  };
  Arr<ElementId> categories;
  table.getCategoryIds(m_type, true, &categories);
  for (ElementId id : categories) {
    if (!isListedCategory(id)) continue;
    const Category* category = table.getCategory(id);
    if (!category) continue;
    // The subcategories go in below this row, so its number remains valid for the whole inner loop
    // even though rows are inserted.
    const int row = addRow(id, *category, styleOf(id), -1);
    Arr<ElementId> subcategories;
    table.getSubcategoryIds(id, true, &subcategories);
    for (ElementId sub : subcategories) {
      if (m_excluded.contains(sub)) continue;
      if (const Category* record = table.getCategory(sub)) addRow(sub, *record, styleOf(sub), row);
    }
  }
}

// Starts from all the ids the grid listed and strikes off each one that still has a row; the ids
// left over were removed by the user. On the way, rows without an id are added to the document and
// the others are written back where they differ.
Err ObjectStylesGrid::applyToDocument() {
  const CategoryTableInterface& table = categoryTable(m_pDoc);
  qel::Set<ElementId> deleted;
  collectListedIds(&deleted);

  // The id of the latest category row read. Subcategory rows follow their category, so it is the
  // parent of those met next.
  ElementId parent;
  for (int r = 1; r <= getRowCount(); ++r) {
    // A row that cannot be read still shows its category, which must not be deleted.
    if (const ObjectStyleRowData* data = rowData(r); data && data->id.isValid())
      deleted.erase(data->id);
    ElementId id;
    Category read;
    GStyle style;
    bool subcategory = false;
    if (!readRow(r, &id, &read, &style, &subcategory)) continue;
    // readRow leaves the parent empty, so a subcategory's record is built again with it. This also
    // keeps the comparison with the stored record from seeing a false difference.
    const Category category =
        subcategory ? Category(parent, read.getName(), read.getCategoryType(), read.getFlags())
                    : read;
    // No id means the row was added in the dialog. Both new objects pass to the table through
    // their Owner wrappers.
    if (!id.isValid()) {
      if (subcategory && !parent.isValid()) {
        dbgWarn(__LINE__, __FILE__, "Subcategory with no parent category");
        continue;
      }
      const ElementId added =
          m_pDoc->getStyleSettingsForWrite()->getCategoryTableForWrite()->addCategory(
              Owner<Category>(new Category(category)), Owner<GStyle>(new GStyle(style)),
              ElementId());
      if (!subcategory) parent = added;
      continue;
    }
    // The record of a built-in category is never rewritten; changes to its row reach the document
    // just through its style.
    if (!table.isBuiltIn(id)) {
      const Category* stored = table.getCategory(id);
      if (stored && !(*stored == category))
        if (Category* record = table.getCategoryForWrite(id)) *record = category;
    }
    const GStyle* stored = table.getGStyle(id);
    // The objects are fetched for writing only when something differs, so a row left as it was
    // does not touch them.
    if (stored && !(*stored == style)) {
      if (GStyle* record = table.getGStyleForWrite(id)) *record = style;
    } else if (!stored && table.isBuiltIn(id) && !(style == *table.getDefGStyle())) {
      // A built-in category shown with the default style gets a style of its own.
      table.addBuiltInCategory(id, Owner<GStyle>(new GStyle(style)));
    }
    if (!subcategory) parent = id;
  }

  // Deletion waits until all the rows have been seen, since a row further down may still strike an
  // id off the set.
  for (ElementId id : deleted) {
    // Removing a category removed its subcategories with it.
    if (!table.getCategory(id)) continue;
    DBG_ASSERT_MSG(!table.isBuiltIn(id), "a built-in category is never deleted from the dialog");
    table.removeCategory(id);
  }

  // The views are refreshed after a successful regeneration; on a failure its error is returned at
  // once.
  const Err err = m_pDoc->regenerate();
  if (err != ErrSuccess) return err;
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  return ErrSuccess;
}

// --- journal names ---

AString ObjectStylesGrid::rowName(int row) {
  return isSubcategoryRow(row) ? nameText(row).trimmed() : nameText(row);
}

// All the siblings whose name equals `name` without regard to case, from top to bottom. A negative
// `parentRow` searches the categories, any other the subcategories of that row.
std::vector<int> ObjectStylesGrid::rowsNamedNoCase(const AString& name, int parentRow) {
  std::vector<int> rows;
  if (parentRow < 0) {
    // The category rows are sorted by name without case: equal names stand together.
    const std::vector<int>& categories = categoryRows();
    // Two lambdas are needed because lower_bound passes the element first and upper_bound passes
    // the value first.
    auto less = [this](int row, const AString& n) { return nameText(row).compareNoCase(n) < 0; };
    auto greater = [this](const AString& n, int row) { return n.compareNoCase(nameText(row)) < 0; };
    auto first = std::lower_bound(categories.begin(), categories.end(), name, less);
    rows.assign(first, std::upper_bound(first, categories.end(), name, greater));
    return rows;
  }
  bool found = false;
  // Starts at the first match and walks down while the names stay equal; the next category row
  // ends the walk.
  for (int r = findSubcategoryRow(name, parentRow, &found);
       found && r <= getRowCount() && isSubcategoryRow(r) &&
       nameText(r).trimmed().compareNoCase(name) == 0;
       ++r)
    rows.push_back(r);
  return rows;
}

// The plain name serves unless several siblings have exactly the same one. Two rows "Glass" become
// "Glass #1" and "Glass #2", while "Glass" and "glass" keep their plain names, because
// findJournalName tells them apart by case.
AString ObjectStylesGrid::journalName(int row, int parentRow) {
  const AString name = rowName(row);
  const std::vector<int> same = rowsNamedNoCase(name, parentRow);
  std::vector<int> exact;
  for (int r : same)
    if (rowName(r) == name) exact.push_back(r);
  if (same.size() < 2 || exact.size() < 2) return name;
  const auto at = std::find(exact.begin(), exact.end(), row);
  if (at == exact.end()) return name;
  const std::wstring number = std::to_wstring(at - exact.begin() + 1);
  std::wstring marks = L"#";
  // Adds marks until no sibling has the result as its real name: with a row actually called "Glass
  // #1", the first of two "Glass" rows becomes "Glass ##1".
  while (!rowsNamedNoCase(AString(name.wstr() + L" " + marks + number), parentRow).empty())
    marks += L"#";
  return AString(name.wstr() + L" " + marks + number);
}

// The reverse of journalName. A name that matches as it stands goes before any reading of a
// number. When the match is ambiguous, `row` gets kDescriptorNamesSeveralRows; in the other
// failures it is left untouched, so the caller sets it beforehand.
bool ObjectStylesGrid::findJournalName(const AString& name, int parentRow, int* row) {
  const std::vector<int> same = rowsNamedNoCase(name, parentRow);
  // A single match is accepted even if its case differs from the name asked for.
  if (same.size() == 1) {
    *row = same.front();
    return true;
  }
  std::vector<int> exact;
  for (int r : same)
    if (rowName(r) == name) exact.push_back(r);
  if (!same.empty()) {
    // Siblings whose names differ only in case: the name's own case tells which.
    if (exact.size() == 1) {
      *row = exact.front();
      return true;
    }
    *row = kDescriptorNamesSeveralRows;
    return false;
  }
  // "name #n" (or "name ##n", and so on): the n-th sibling of that very name.
  std::wstring stemText;
  const int n = descriptorOccurrence(name.wstr(), &stemText);
  if (n < 1) return false;
  const AString stem(stemText);
  exact.clear();
  for (int r : rowsNamedNoCase(stem, parentRow))
    if (rowName(r) == stem) exact.push_back(r);
  // A number is accepted only where at least two siblings share the exact name, just as
  // journalName gives numbers only then. With two "Glass" rows, "Glass #3" fails.
  if (exact.size() < 2 || static_cast<size_t>(n) > exact.size()) return false;
  *row = exact[static_cast<size_t>(n - 1)];
  return true;
}

// Row 0 is the header and the row equal to GetRowCount() is the disabled last one; both have fixed
// texts. A subcategory is named after its parent, and each part is made unique among its own
// siblings.
bool ObjectStylesGrid::rowToDescriptor(int row, AString* out) {
  if (row == 0) {
    *out = AString(kHeaderRow);
  } else if (static_cast<unsigned long>(row) == GetRowCount()) {
    *out = AString(kDisabledLastRow);
  } else if (isSubcategoryRow(row)) {
    const int parent = findParentRow(row);
    *out = journalName(parent, -1) + AString(kSeparator) + journalName(row, parent);
  } else {
    *out = journalName(row, -1);
  }
  return true;
}

// On failure `row` holds -1 for an unknown name, or kDescriptorNamesSeveralRows for one that fits
// several rows.
bool ObjectStylesGrid::descriptorToRow(const AString& desc, int* row) {
  if (desc == AString(kHeaderRow)) {
    *row = 0;
    return true;
  }
  if (desc == AString(kDisabledLastRow)) {
    *row = static_cast<int>(GetRowCount());
    return true;
  }
  // In "Doors -> Glass" the separator is found at 5: the first five characters name the category,
  // and the subcategory starts at 5 + 4 = 9.
  const size_t split = desc.wstr().find(kSeparator);
  const AString categoryName =
      split == std::wstring::npos ? desc : AString(desc.wstr().substr(0, split));
  int at = -1;
  if (!findJournalName(categoryName, -1, &at)) {
    *row = at;
    return false;
  }
  if (split != std::wstring::npos) {
    const AString subcategoryName(
        desc.wstr().substr(split + std::char_traits<wchar_t>::length(kSeparator)));
    // The category's row limits the second search to its own block, so equal subcategory names
    // under other categories do not interfere.
    const int parent = at;
    at = -1;
    if (!findJournalName(subcategoryName, parent, &at)) {
      *row = at;
      return false;
    }
  }
  *row = at;
  return true;
}

// The test for `col >= 0` matters: a hidden kind has the index -1, and a column of -1 would
// otherwise match it.
bool ObjectStylesGrid::colToDescriptor(int col, AString* out) {
  for (int k = 0; k < ObjectStyleColumnCount; ++k)
    if (col >= 0 && colIndex(static_cast<ObjectStyleColumn>(k)) == col) {
      *out = AString(kColumns[static_cast<size_t>(k)].descriptor);
      return true;
    }
  return false;
}

bool ObjectStylesGrid::descriptorToCol(const AString& desc, int* col) {
  for (int k = 0; k < ObjectStyleColumnCount; ++k)
    if (desc == AString(kColumns[static_cast<size_t>(k)].descriptor)) {
      const int at = colIndex(static_cast<ObjectStyleColumn>(k));
      // The descriptor of a hidden column is known but leads to no column, so it fails like an
      // unknown one.
      if (at < 0) return false;
      *col = at;
      return true;
    }
  return false;
}

// --- the dialog ----------------------------------------------------------------------------------

Arr<int>& ObjectStylesDlg::savedWidths(int visibleColumns) {
  // Shared by all these dialogs while the program runs, with one slot for each number of visible
  // columns, so that widths saved for five columns are not applied to three. Five visible columns
  // use slot 4, and the clamp keeps any number within 0 to 4.
  static std::array<Arr<int>, ObjectStyleColumnCount> s_widths;
  const int index = std::clamp(visibleColumns - 1, 0, ObjectStyleColumnCount - 1);
  return s_widths[static_cast<size_t>(index)];
}

ObjectStylesDlg::ObjectStylesDlg(ADocument* doc, CategoryType type,
                                 const qel::Set<ElementId>& included,
                                 const qel::Set<ElementId>& excluded, unsigned helpCommandId,
                                 int hiddenColumns, unsigned captionId, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pDoc(doc),
      m_grid(doc, type, included, excluded, hiddenColumns), m_helpCommandId(helpCommandId),
      m_captionId(captionId) {
  CCmdTarget::onCommand(kNewSubcategory, [this](unsigned) { OnNewSubcategory(); });
  // The update handlers ask the grid about the current row. With no row active that row is 0,
  // which canRename and canDelete both refuse, so the buttons are disabled.
  CCmdTarget::onCommand(
      kRename, [this](unsigned) { OnRename(); },
      [this](CCmdUI& ui) { ui.Enable(m_grid.canRename(currentRow())); });
  CCmdTarget::onCommand(
      kDelete, [this](unsigned) { OnDelete(); },
      [this](CCmdUI& ui) { ui.Enable(m_grid.canDelete(currentRow())); });
}

ObjectStylesDlg::~ObjectStylesDlg() = default;

bool ObjectStylesDlg::OnInitDialog() {
  // The grid is tied to its control before the base class initializes the dialog, because
  // DoDataExchange needs a working grid to fill.
  m_grid.setDialogCore(dialogCore());
  m_grid.initToUserControl(kGrid, this);
  const bool result = ADialog::OnInitDialog();
  // A caption id of 0 keeps the template's own title.
  if (m_captionId) SetWindowText(AString::loadString(static_cast<int>(m_captionId)));
  m_grid.setColsOrSizeEvenly(savedWidths(m_grid.visibleColCount()), 0, -1);
  return result;
}

// Fills the grid on the way in and writes it to the document on the way out.
void ObjectStylesDlg::DoDataExchange(CDataExchange* dx) {
  DDV_AGridWnd(dx, m_grid);
  if (!dx->m_bSaveAndValidate) {
    m_grid.fillGrid();
    return;
  }
  // A text no entry answers is not stored as some other entry: the dialog stays open on it.
  int row = 0, col = 0;
  // The whole grid is checked before anything is written, so one bad cell leaves the document as
  // it was. As in MFC, Fail() throws, and the lines after it are not reached.
  if (m_grid.findUnreadableCell(&row, &col)) {
    m_grid.setActiveCell(row, col);
    stdMessageBox(static_cast<unsigned>(msg::kInvalidInput));
    dx->Fail();
  }
  m_grid.applyToDocument();
  m_pDoc->onStylesChanged();
}

void ObjectStylesDlg::OnDestroy() {
  // On OK and Cancel alike.
  if (m_grid.isInitialized()) m_grid.getColWidths(&savedWidths(m_grid.visibleColCount()));
  ADialog::OnDestroy();
}

LRESULT ObjectStylesDlg::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  // The same answer for every point of the dialog: the command id plus 0x10000, the base MFC uses
  // for the help contexts of commands.
  if (message == WM_HELPHITTEST) return static_cast<LRESULT>(m_helpCommandId + kHelpHitTestBase);
  return ADialog::WindowProc(message, wParam, lParam);
}

// Returns 0 both without an active cell and on the header row, so callers need just one test.
int ObjectStylesDlg::currentRow() {
  int row = 0;
  if (!m_grid.getActiveCell(&row, nullptr) || row < 1) return 0;
  return row;
}

void ObjectStylesDlg::OnNewSubcategory() {
  Arr<AString> names;
  m_grid.getCategoryNames(&names);
  AString parentName;
  const int row = currentRow();
  if (row > 0 && row <= m_grid.getRowCount()) {
    // The dialog starts with the category of the active row: the row itself or, for a subcategory,
    // its parent.
    const int categoryRow = m_grid.isSubcategoryRow(row) ? m_grid.findParentRow(row) : row;
    Category category;
    if (m_grid.readRow(categoryRow, nullptr, &category, nullptr, nullptr))
      parentName = category.getName();
  }
  NewSubcategoryDlg dialog(&names, row > 0 ? &parentName : nullptr, this);
  if (dialog.doModal() != IDOK) return;
  bool found = false;
  // The dialog hands back a name, so the parent's row is looked up by it again.
  const int parent = m_grid.findCategoryRow(dialog.m_parent, &found);
  // With no category listed there is no parent to choose: nothing is added.
  if (!found) {
    dbgWarn(__LINE__, __FILE__, "the chosen parent is no category of the grid",
            dialog.m_parent.astr().c_str());
    return;
  }
  // The empty id marks the row as new, and applyToDocument then creates the category. The type
  // passed here has no effect on that: the row data does not keep it, and readRow puts in the
  // grid's own.
  const int added = m_grid.addRow(ElementId(), Category(ElementId(), dialog.m_name, CT_Model, 0),
                                  GStyle(), parent);
  m_grid.setActiveCell(added, 1);
}

void ObjectStylesDlg::OnRename() {
  const int row = currentRow();
  // Tested here as well, so the command does not depend on the state of its button.
  if (row <= 0 || !m_grid.canRename(row)) return;
  Category category;
  if (!m_grid.readRow(row, nullptr, &category, nullptr, nullptr)) return;
  RenameDlg rename(this);
  rename.m_oldName = category.getName();
  rename.m_newName = category.getName();
  if (rename.doModal() != IDOK) return;
  m_grid.renameRow(row, rename.m_newName);
}

void ObjectStylesDlg::OnDelete() {
  const int row = currentRow();
  if (row <= 0 || !m_grid.canDelete(row)) return;
  Category category;
  bool subcategory = false;
  if (!m_grid.readRow(row, nullptr, &category, nullptr, &subcategory)) return;
  // The question depends on the kind of row, since deleting a category also removes its
  // subcategories.
  if (stdMessageBox(subcategory ? kDeleteSubcategory : kDeleteCategory, category.getName(),
                    MB_YESNO) == IDNO)
    return;
  // This takes the row out of the grid only; the document keeps the category until applyToDocument
  // runs, so Cancel leaves it in place.
  m_grid.removeRow(row);
}
