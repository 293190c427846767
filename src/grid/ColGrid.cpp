// The named-list editor: a two-column grid (name, value) over a table's source, kept in
// name order, and its dialog with New, Edit, Delete and Rename.

#include "grid/ColGrid.h"

#include "dialogs/NamingDialogs.h"
#include "dialogs/StdMessage.h"
#include "grid/GridExchange.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <memory>

namespace {

// Edits a table of named entries through a working copy held in the grid itself. Loading the
// dialog calls fill, which sorts the source's entries by name and stores each entry object as a
// user attribute of its value cell. New, Edit, Delete and Rename change only those rows, working
// on clones and putting a finished clone in place of the old row. Saving calls apply, which
// empties the table and writes it again from the rows. The rows must stay in name order, since
// lookups and insertions depend on it.
constexpr unsigned kNameInUse = 10010;
constexpr unsigned kDeleteRow = 10229;

// The initialiser runs for its side effect: the dialog template is registered during static
// initialisation, and the bool's value carries no information.
const bool s_template = [] {
  DialogTemplate t{ColGridDlg::kTemplateId, namedListControls(ColGridDlg::kGrid, L"E&xport"), L""};
  t.controls.append({0, DialogControlTemplate::Static, L"Name:"});
  t.controls.append({ColGridDlg::kLabel, DialogControlTemplate::Static, L""});
  registerDialogTemplate(t);
  return true;
}();

} // namespace

ColGridRow::~ColGridRow() = default;
ColGridRowIterator::~ColGridRowIterator() = default;
ColGridSource::~ColGridSource() = default;

// Copying the attribute clones its row as well, so a copied style does not share the entry object
// with the cell it came from. An attribute without a row gives a copy without one.
std::unique_ptr<GridUserAttribute> ColGridRowAttribute::clone() const {
  return std::make_unique<ColGridRowAttribute>(m_row ? m_row->clone() : nullptr);
}

// --- the grid -----------------------------------------------------------------------------------

ColGrid::ColGrid(ColGridSource* source) : m_pSource(source) {}

// The result belongs to the style's attribute, so a caller clones it before the style goes out of
// scope.
ColGridRow* ColGrid::rowFromStyle(const GridStyle& style) {
  const auto* attribute =
      dynamic_cast<const ColGridRowAttribute*>(style.getUserAttributeObject(kRowAttribute));
  DBG_ASSERT_MSG(attribute && attribute->row(), "a value cell holds its row");
  return attribute->row();
}

void ColGrid::getRowName(int row, AString* name) { *name = getCellString(row, 1); }

// Returns the first row whose name is not lower than the given one, ignoring case, or one past the
// last row. With Alpha, Beta, Delta, the name "Carbon" gives 3, "beta" gives 2 and sets duplicate,
// and "Gamma" gives 4. The early return is right only while the rows are sorted. A row being
// edited is passed as skip so that it does not clash with itself; -1 skips none.
int ColGrid::findRowPosition(const AString& name, bool* duplicate, int skip) {
  if (duplicate) *duplicate = false;
  const int rows = getRowCount();
  for (int r = 1; r <= rows; ++r) {
    if (r == skip) continue;
    const int c = getCellString(r, 1).compareNoCase(name);
    if (c >= 0) {
      if (duplicate) *duplicate = c == 0;
      return r;
    }
  }
  return rows + 1;
}

void ColGrid::selectRow(int row) {
  const GridRange whole(static_cast<unsigned long>(row), 0, static_cast<unsigned long>(row),
                        GetColCount());
  SetSelection(&whole);
}

// Takes over the row: the attribute in column 2 holds it from here on. The position must come from
// findRowPosition to keep the name order.
void ColGrid::insertRowAt(int position, ColGridRow* row) {
  GridUnlock unlock(this, true);
  InsertRows(static_cast<unsigned long>(position), 1);
  StoreStyleRowCol(static_cast<unsigned long>(position), 1,
                   GridStyle().setValue(row->getName()).setReadOnly(true), GridStyle::Override);
  GridStyle value;
  row->fillValueStyle(m_pSource->getDocument(), value);
  value.setUserAttributePtr(kRowAttribute, std::make_unique<ColGridRowAttribute>(row));
  StoreStyleRowCol(static_cast<unsigned long>(position), 2, value, GridStyle::Override);
}

int ColGrid::addRow(ColGridRow* row) {
  // The row is owned from the start, so a refused duplicate is deleted on return and the caller
  // must not use it after -1.
  std::unique_ptr<ColGridRow> owned(row);
  bool duplicate = false;
  const int position = findRowPosition(row->getName(), &duplicate, -1);
  if (duplicate) return -1;
  insertRowAt(position, owned.release());
  setActiveCell(position, 1);
  selectRow(position);
  return position;
}

void ColGrid::removeRow(int row) {
  {
    GridUnlock unlock(this, true);
    RemoveRows(static_cast<unsigned long>(row), static_cast<unsigned long>(row));
  }
  // The entry after the removed one has moved up to the same number and becomes active. Removing
  // row 3 of 3 falls back to row 2; removing the only row gives 0 and clears the selection.
  if (row > getRowCount()) row = getRowCount();
  if (row < 1) {
    SetSelection(nullptr);
    return;
  }
  setActiveCell(row, 1);
  selectRow(row);
}

// The replacement is sorted in afresh, so the returned position can differ from the old row.
// Callers check the name first, because the old row is already gone when addRow refuses a
// duplicate.
int ColGrid::replaceRow(int row, ColGridRow* replacement) {
  removeRow(row);
  return addRow(replacement);
}

ColGridRow* ColGrid::cloneRowAt(int row) {
  DBG_ASSERT_MSG(row != 0, "a row of the table is cloned");
  GridStyle style;
  ComposeStyleRowCol(static_cast<unsigned long>(row), 2, style);
  return rowFromStyle(style)->clone();
}

void ColGrid::editRow(int row) {
  std::unique_ptr<ColGridRow> copy(cloneRowAt(row));
  if (!copy->canEdit()) return;
  ADocument* doc = m_pSource->getDocument();
  // Editing works on the clone, so cancelling leaves the grid as it was. After a name clash the
  // editor opens again on the same clone, with the user's input kept.
  while (copy->edit(doc)) {
    bool duplicate = false;
    findRowPosition(copy->getName(), &duplicate, row);
    if (!duplicate) {
      replaceRow(row, copy.release());
      return;
    }
    stdMessageBox(kNameInUse, copy->getName(), MB_OK);
  }
}

// Appends to the rows present without emptying the grid, so it expects a grid that holds no
// entries yet.
void ColGrid::fill() {
  ColGridRowIterator* made = nullptr;
  m_pSource->createRowIterator(&made);
  std::unique_ptr<ColGridRowIterator> it(made);
  // The entries are sorted once and appended in order: a sorted insertion per entry
  // would compare against every row before it.
  std::vector<std::unique_ptr<ColGridRow>> rows;
  // Each object returned by current() is owned by the vector, and a source that makes no iterator
  // gives an empty list.
  for (; it && !it->atEnd(); it->next()) rows.emplace_back(it->current());
  // The comparison must match the one in findRowPosition. Being stable, the sort leaves names that
  // differ only in case in the source's order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a->getName().compareNoCase(b->getName()) < 0;
  });
  // Every entry the table holds is kept, also one whose name differs from another's only
  // in case: OK writes the table back from these rows.
  const bool hadLastRow = hasDisabledLastRow();
  // The disabled row is taken out and added again afterwards, so that the entries come before it.
  if (hadLastRow) removeDisabledLastRow();
  {
    GridUnlock unlock(this, true);
    const int first = getRowCount() + 1;
    InsertRows(static_cast<unsigned long>(first), static_cast<unsigned long>(rows.size()));
    int r = first;
    for (auto& row : rows) {
      StoreStyleRowCol(static_cast<unsigned long>(r), 1,
                       GridStyle().setValue(row->getName()).setReadOnly(true), GridStyle::Override);
      GridStyle value;
      row->fillValueStyle(m_pSource->getDocument(), value);
      // Release comes last, after the name and value style have been read through the pointer.
      value.setUserAttributePtr(kRowAttribute,
                                std::make_unique<ColGridRowAttribute>(row.release()));
      StoreStyleRowCol(static_cast<unsigned long>(r), 2, value, GridStyle::Override);
      ++r;
    }
  }
  addDisabledLastRow();
  // The vector still has its full size here, though its pointers were released, so this tells
  // whether entries were added.
  if (!rows.empty()) {
    setActiveCell(1, 1);
    selectRow(1);
  }
}

void ColGrid::apply() {
  ADocument* doc = m_pSource->getDocument();
  doc->clearRegenSteps();
  // From here until the loop ends the grid rows are the only source for the table's contents.
  // Clones are applied, so the grid keeps its own objects, and the document is regenerated once
  // after the last entry.
  m_pSource->clearTable();
  for (int r = 1; r <= getRowCount(); ++r) {
    std::unique_ptr<ColGridRow> copy(cloneRowAt(r));
    copy->applyToDocument(doc);
  }
  doc->regenerate();
  doc->updateAllViews(nullptr, 0, nullptr);
}

bool ColGrid::hasSelectedRow() { return !GetSelectedRanges().empty() || HasCurrentCell(); }

void ColGrid::registerControl(unsigned id, std::unique_ptr<GridControl> control) {
  RegisterControl(id, std::move(control));
}

// These two functions are inverses and must use the same names. A column other than 1 or 2 returns
// false and leaves the output untouched.
bool ColGrid::colToDescriptor(int col, AString* out) {
  if (col == 1)
    *out = AString(L"NameCol");
  else if (col == 2)
    *out = AString(L"ValueCol");
  else
    return false;
  return true;
}

bool ColGrid::descriptorToCol(const AString& desc, int* col) {
  if (desc == AString(L"ValueCol"))
    *col = 2;
  else if (desc == AString(L"NameCol"))
    *col = 1;
  else
    return false;
  return true;
}

void ColGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  m_pSource->registerCellControls(*this);
  disableRowHeaders();
  disableColumnHeaders();
  setColCount(2, 2);
}

void ColGrid::setRowHeight() {
  const double factor = m_pSource->getRowHeightFactor();
  DBG_ASSERT_MSG(factor > 0, "the row height factor is positive");
  GridData* data = GetParam()->getData();
  // Read once before the loop, which also changes row 1. The product is cut to a whole number: a
  // height of 17 with factor 1.5 gives 25.
  const int height = static_cast<int>(data->getRowHeight(1) * factor);
  for (unsigned long r = 1; r <= GetRowCount(); ++r) data->setRowHeight(r, height);
}

void ColGrid::OnMovedCurrentCell(unsigned long row, unsigned long col) {
  AGrid::OnMovedCurrentCell(row, col);
  selectRow(static_cast<int>(row));
}

bool ColGrid::CanChangeSelection(GridRange& range, bool dragging) {
  int active = 0;
  // A selection reaching below the last entry is replaced by the active row. With 5 entries and
  // row 2 active, dragging over rows 4 to 6 selects row 2 alone.
  if (range.bottom > static_cast<unsigned long>(getRowCount()) && getActiveCell(&active, nullptr)) {
    range.top = range.bottom = static_cast<unsigned long>(active);
  }
  return AGrid::CanChangeSelection(range, dragging);
}

bool ColGrid::onLButtonDblClkRowCol(unsigned long row, unsigned long col) {
  int active = 0;
  // Only a double click on the active row opens the editor, and only if that row is an entry; the
  // bounds leave out row 0 and the rows after the last entry.
  if (getActiveCell(&active, nullptr) && active == static_cast<int>(row) && active >= 1 &&
      active <= getRowCount())
    editRow(active);
  return true;
}

// --- the dialog ---------------------------------------------------------------------------------

ColGridDlg::ColGridDlg(ColGridSource* source, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pSource(source), m_grid(source) {
  DBG_ASSERT_MSG(source, "the named-list editor has its source");
  CCmdTarget::onCommand(kNew, [this](unsigned) { onNew(); });
  // The enabling conditions use the same activeRow test as the handlers, so button and action
  // agree. Delete depends on canDelete, Edit and Rename on canEdit.
  CCmdTarget::onCommand(
      kDelete, [this](unsigned) { onDelete(); },
      [this](CCmdUI& ui) { ui.Enable(activeRow(true) != 0); });
  CCmdTarget::onCommand(
      kEdit, [this](unsigned) { onEdit(); },
      [this](CCmdUI& ui) { ui.Enable(activeRow(false) != 0); });
  CCmdTarget::onCommand(
      kRename, [this](unsigned) { onRename(); },
      [this](CCmdUI& ui) { ui.Enable(activeRow(false) != 0); });
}

ColGridDlg::~ColGridDlg() = default;

bool ColGridDlg::OnInitDialog() {
  // The grid and label text are prepared before the base class call because the data exchange
  // needs both. Row heights follow it, when the rows are there to be sized.
  m_grid.setDialogCore(dialogCore());
  m_grid.initToUserControl(kGrid, this);
  m_label = AString::loadString(m_pSource->getLabelId());
  const bool result = ADialog::OnInitDialog();
  m_grid.sizeColsEvenly(1, -1);
  m_grid.setRowHeight();
  SetWindowText(AString::loadString(m_pSource->getCaptionId()));
  showControl(kRename, m_pSource->showRenameButton());
  return result;
}

void ColGridDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kLabel, m_label);
  // The grid check precedes apply, which starts by emptying the table.
  DDV_AGridWnd(dx, m_grid);
  if (dx->m_bSaveAndValidate)
    m_grid.apply();
  else
    m_grid.fill();
}

// Returns 0 when no entry row is active or the entry does not permit the action; rows count from
// 1, so 0 is free to mean none.
int ColGridDlg::activeRow(bool forDelete) {
  int row = 0;
  if (!m_grid.getActiveCell(&row, nullptr) || row < 1 || row > m_grid.getRowCount() ||
      !m_grid.hasSelectedRow())
    return 0;
  std::unique_ptr<ColGridRow> copy(m_grid.cloneRowAt(row));
  return (forDelete ? copy->canDelete() : copy->canEdit()) ? row : 0;
}

void ColGridDlg::onNew() {
  std::unique_ptr<ColGridRow> row(m_pSource->createNewRow());
  // A name in use is not added: the user is told and the entry's editor opens again on
  // what was entered, until the name is free or the editor is cancelled.
  while (row) {
    bool duplicate = false;
    m_grid.findRowPosition(row->getName(), &duplicate, -1);
    if (!duplicate) {
      m_grid.addRow(row.release());
      return;
    }
    stdMessageBox(kNameInUse, row->getName(), MB_OK);
    // An entry that cannot be edited is dropped after the message, since its name could never
    // change and the loop would not end.
    if (!row->canEdit() || !row->edit(m_pSource->getDocument())) return;
  }
}

void ColGridDlg::onDelete() {
  const int row = activeRow(true);
  if (!row) return;
  AString name;
  m_grid.getRowName(row, &name);
  // Any answer except No removes the row from the grid; the table itself changes only in apply.
  if (stdMessageBox(kDeleteRow, name, MB_YESNO) != IDNO) m_grid.removeRow(row);
}

void ColGridDlg::onEdit() {
  if (const int row = activeRow(false)) m_grid.editRow(row);
}

void ColGridDlg::onRename() {
  const int row = activeRow(false);
  if (!row) return;
  std::unique_ptr<ColGridRow> copy(m_grid.cloneRowAt(row));
  AString name;
  m_grid.getRowName(row, &name);
  AString proposed = name;
  while (true) {
    // Each pass shows the original name as the old one and offers the refused name again for
    // correction.
    RenameDlg rename(this);
    rename.m_oldName = name;
    rename.m_newName = proposed;
    if (rename.doModal() != IDOK) return;
    bool duplicate = false;
    // Skipping the row itself lets a rename change only the case, as from "beam" to "Beam".
    m_grid.findRowPosition(rename.m_newName, &duplicate, row);
    if (!duplicate) {
      copy->setName(rename.m_newName);
      m_grid.replaceRow(row, copy.release());
      return;
    }
    stdMessageBox(kNameInUse, rename.m_newName, MB_OK);
    proposed = rename.m_newName;
  }
}
