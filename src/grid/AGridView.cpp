// The schedule view: the grid over the building module's table, its edits, widths,
// selections, header groups, undo and redo, and the names it gives rows and columns in the
// journal.

#include "grid/AGridView.h"

#include "canvas/CanvasBase.h"
#include "grid/GridControls.h"
#include "grid/GridViewDialogBar.h"
#include "grid/ParamDefRef.h"
#include "grid/ScheduleData.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ControlledDocAccess.h"
#include "model/Register.h"
#include "params/ParamStorage.h"
#include "params/Params.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <algorithm>
#include <cmath>

namespace {
// Command ids of three print commands, which onUpdateCommand keeps greyed out while this view is
// asked about them.
constexpr unsigned kPrint = 57607, kPrintDirect = 57608, kPrintPreview = 57609;
constexpr unsigned kUndoButton = 33032, kRedoButton = 33031, kExport = 32960;
// String resource ids: canUndo and canRedo load these texts as format strings and fill in the name
// of the transaction.
constexpr int kUndoText = 33039, kRedoText = 33040;
constexpr int kIndentWidth = 8;
// Sizes in pixels at any zoom: neither GetRowHeight nor the header column branch of GetColWidth
// scales them.
constexpr int kKitRowHeight = 20, kKitColWidth = 64;
// The prefixes descriptorToRow and descriptorToCol look for. rowToDescriptor and colToDescriptor
// spell the same words out in their format strings, so a change here has to be made there too, or
// recorded names are no longer found. The closing space belongs to the prefix, as what follows it
// must read as a number.
const wchar_t* const kHeaderRow = L"Header row ";
const wchar_t* const kColumnByPosition = L"Column ";
} // namespace

// --- the journaling core ---

std::unique_ptr<JournalEvent>
JournalGridCoreView::makeEvent(std::unique_ptr<JournalGridAction> action) {
  // The file is fetched while `action` still owns its object; the next statement gives that
  // ownership away.
  JournalFile* file = action->getFile();
  return std::make_unique<JournalGridView>(file, std::move(action));
}

// --- the view ---

AGridView::AGridView(MFCDoc* doc)
    : CView(doc), m_pJournal(std::make_unique<JournalGridCoreView>(this, true)) {}

AGridView::~AGridView() {
  // A commit still pending is not carried out.
  m_pEvent.reset();
  // The window is destroyed while the bar object still exists, and only then is the object freed.
  if (m_pDialogBar) m_pDialogBar->DestroyWindow();
  m_pDialogBar.reset();
}

// For callers that use the result unchecked. Code that may run without a document, such as
// isEnabled, calls GetDocument and tests for null instead.
MFCDoc* AGridView::getMFCDoc() const {
  MFCDoc* doc = GetDocument();
  DBG_ASSERT_MSG(doc, "a schedule view without its project document");
  return doc;
}

DBView* AGridView::viewElement() const {
  return getCanvasBase() ? getCanvasBase()->getDBView() : nullptr;
}

// Null until OnInitialUpdate has made the canvas and looked up the module's function, and again
// when the canvas has no view element. The table is asked for on every call and not kept, so
// callers test it each time and hold it no longer than their own run.
const ScheduleData* AGridView::getScheduleData() const {
  DBView* view = viewElement();
  return m_getScheduleData && view ? m_getScheduleData(view) : nullptr;
}

GridParam* AGridView::getGridParam() const {
  const ScheduleData* table = getScheduleData();
  return table ? table->getCGXGridParam() : nullptr;
}

GridData* AGridView::getCGXData() const {
  const ScheduleData* table = getScheduleData();
  return table ? table->getCGXData() : nullptr;
}

AGridView* AGridView::getActiveAGridView() { return dynamic_cast<AGridView*>(getActiveCView()); }

// `Fn` must be the type of the export called `name`, as the name alone picks the function. The
// result is null when the export is missing, so each use tests it before the call.
template <class Fn> Fn AGridView::moduleFn(const char* name) const {
  Fn fn = buildingModules::lookupDllFncAs<Fn>(kMauvelDll, name);
  // The module must export all seven; one that lacks a function refuses what it would do.
  if (!fn)
    dbgWarn(__LINE__, __FILE__, "a schedule function of the building module is missing", name);
  return fn;
}

// The one test for whether the schedule may be edited now. Read-only state, disabled cell styles,
// column dragging, starting a selection and header grouping all hang on it; a missing document
// counts as not editable.
bool AGridView::isEnabled() const {
  MFCDoc* shell = GetDocument();
  ADocument* doc = shell ? shell->getADocument() : nullptr;
  return doc && !shell->isInMerge() && !doc->isInFailureMode() && !doc->inSketchMode();
}

// The order matters: getScheduleData needs both the canvas and the module function, so both are in
// place before Initialize lets the kit ask for counts and styles. Undo is switched off for the
// whole setup, and the closing enableUndo must match the disableUndo at the top.
void AGridView::OnInitialUpdate() {
  ADocument* doc = getMFCDoc()->getADocument();
  doc->getUndoMgrForWrite()->disableUndo(false);
  createCanvas(Owner<CanvasBase>(new CanvasBase(doc, this)));
  m_getScheduleData = moduleFn<scheduleFns::GetScheduleData>("getScheduleData");
  Initialize();
  GetParam()->setColor(0, gridRgb(208, 208, 208));
  if (DBView* view = viewElement()) view->cleanDBView();
  doc->getUndoMgrForWrite()->enableUndo(false);
  warnIfManyOpenViews(getMFCDoc());
}

void AGridView::OnGridInitialUpdate() {
  GetParam()->setColTracking(1);
  GetParam()->setRowTracking(0);
  // The view's own controls: free text, spin and combo cells edit parameters.
  ADocument* doc = GetDocument() ? GetDocument()->getADocument() : nullptr;
  RegisterControl(kCtrlEdit,
                  std::make_unique<EditControl>(this, kCtrlEdit, ControlledDocAccess(doc)));
  RegisterControl(kCtrlSpin,
                  std::make_unique<SpinControl>(this, kCtrlSpin, ControlledDocAccess(doc)));
  RegisterControl(kCtrlCombo, std::make_unique<ComboControl>(this));
}

void AGridView::OnUpdate() {
  CanvasBase* canvas = getCanvasBase();
  if (!canvas || !canvas->getDBView() || !canvas->getDBDrawing()) {
    // The schedule view went: so does its window (and this object with it).
    destroyFrame();
    return;
  }
  // Text being typed must outlive the refresh. init loads the control anew from the cell, so the
  // text and the modified flag are read first and put back afterwards. An unmodified control
  // simply takes the cell's new value.
  unsigned long row = 0, col = 0;
  if (IsActiveCurrentCell() && GetCurrentCell(&row, &col))
    if (GridControl* control = GetCurrentCellControl()) {
      bool modified = control->isModified();
      AString text = control->getText();
      control->init(row, col);
      if (modified) {
        control->setText(text);
        control->setModified(true);
      }
    }
  canvas->getDBView()->cleanDBView();
  // The top row is the first one that scrolls, so it has to lie below the frozen ones: with 3
  // frozen rows, hidden ones included, a top row of 3 or less becomes 4.
  if (GetTopRow() <= GetFrozenRows()) SetTopRow(GetFrozenRows() + 1);
  Redraw();
}

void AGridView::onDocumentUpdate(CView*, long) { OnUpdate(); }

void AGridView::onOpenedByDocument() { OnInitialUpdate(); }

// --- shape and metrics ---

unsigned long AGridView::GetRowCount() {
  const ScheduleData* t = getScheduleData();
  return t ? t->getCGXData()->getRowCount() : 0;
}

unsigned long AGridView::GetColCount() {
  const ScheduleData* t = getScheduleData();
  return t ? t->getCGXData()->getColCount() : 0;
}

// Kit rows and table rows differ by hidden() + 1 throughout this class: with hidden() at 1, kit
// rows 0 and 1 have no height and kit row 2 is table row 0. Columns follow the same scheme with
// hiddenCols().
unsigned long AGridView::GetHeaderRows() { return static_cast<unsigned long>(hidden()); }

unsigned long AGridView::GetHeaderCols() {
  const ScheduleData* t = getScheduleData();
  return static_cast<unsigned long>(hiddenCols() + (t ? t->getNumHeaderCols() : 0));
}

unsigned long AGridView::GetFrozenRows() {
  const ScheduleData* t = getScheduleData();
  return static_cast<unsigned long>(hidden() + (t ? t->getNumFrozenRows() : 0));
}

unsigned long AGridView::GetFrozenCols() {
  const ScheduleData* t = getScheduleData();
  return static_cast<unsigned long>(hiddenCols() + (t ? t->getNumFrozenCols() : 0));
}

int AGridView::GetRowHeight(unsigned long row) {
  return row <= static_cast<unsigned long>(hidden()) ? 0 : kKitRowHeight;
}

// Three kinds of column follow the hidden ones: header columns with a fixed width, narrow indent
// columns, and fields whose width the table keeps and the zoom scales. getNumIndentCols counts
// from table column 0 and so takes in the header columns, which is why they are tested first.
int AGridView::GetColWidth(unsigned long col) {
  const ScheduleData* t = getScheduleData();
  if (!t || col <= static_cast<unsigned long>(hiddenCols())) return 0;
  int c = static_cast<int>(col) - hiddenCols() - 1;
  if (c < t->getNumHeaderCols()) return kKitColWidth;
  if (c < t->getNumIndentCols()) return kIndentWidth;
  double w = t->getColWidth(c);
  // At zoom 100 a stored width of 0.5 gives 500 / (1000 / 100) = 50 pixels. The quotient 1000 / z
  // is a whole number, 3 at zoom 300, so 0.5 gives 166 there. SetColWidth uses the same quotient
  // to turn pixels back into a stored width; change both together.
  int z = GetZoom();
  // The integer form while 1000 / z is at least 1; above 1000 % it would divide by zero.
  if (z <= 1000) return static_cast<int>(static_cast<long long>(w * 1000.0) / (1000 / z));
  return static_cast<int>(w * z);
}

bool AGridView::SetColWidth(unsigned long first, unsigned long last, int width, const int* widths,
                            unsigned, int) {
  // An edit waiting for its commit goes to the model first, so that its journal event has ended
  // before the resize event opens.
  commitPending();
  // Only one column at a time is resized, and only a field. Ranges, width arrays and hidden,
  // header or indent columns are answered with true and change nothing.
  const ScheduleData* t = getScheduleData();
  if (!t || first != last || widths || first <= static_cast<unsigned long>(hiddenCols()))
    return true;
  int c = static_cast<int>(first) - hiddenCols() - 1;
  if (c < t->getNumIndentCols() || c >= t->getColCount()) return true;
  if (width < 0) {
    // Fit to the contents, covered cells included; that comes back here with the width.
    ResizeColWidthsToFit(first);
    return true;
  }
  int z = GetZoom();
  // The reverse of GetColWidth: 50 pixels at zoom 100 give 10 * 50 * 0.001 = 0.5.
  double w = z <= 1000 ? (1000 / z) * width * 0.001 : static_cast<double>(width) / z;
  // The journal gets the kit's column number, the module the table's. The scope stays open across
  // the store, so whatever that records falls within the resize event.
  JournalEventScope scope(m_pJournal->recordResizeCol(static_cast<int>(first), w));
  if (auto store = moduleFn<scheduleFns::StoreWidth>("scheduleStoreWidth"))
    store(viewElement(), c, w);
  return true;
}

bool AGridView::OnTrackColWidth(unsigned long col) {
  const ScheduleData* t = getScheduleData();
  if (!t || !isEnabled() || col <= static_cast<unsigned long>(hiddenCols())) return false;
  // Indent columns lie between the header columns and the fields and cannot be dragged.
  int c = static_cast<int>(col) - hiddenCols() - 1;
  return c < t->getNumHeaderCols() || (c >= t->getNumIndentCols() && c < t->getColCount());
}

bool AGridView::OnStartTracking(unsigned long col) { return GridCore::OnStartTracking(col); }

bool AGridView::IsReadOnly() { return !isEnabled(); }

// --- styles ---

bool AGridView::GetStyleRowCol(unsigned long row, unsigned long col, GridStyle& style) {
  const ScheduleData* t = getScheduleData();
  // The bounds are inclusive because row and column 0 exist beside the counted ones: a row count
  // of 10 allows rows 0 to 10.
  if (!t || row > t->getCGXData()->getRowCount() || col > t->getCGXData()->getColCount())
    return false;
  composeFrom(*t->getCGXData(), t->getCGXGridParam()->getStandardStyle(), row, col, style);
  // Applied after composing, so that it overrules whatever the cell's own styles say about being
  // enabled.
  if (!isEnabled()) style.setEnabled(false);
  return true;
}

bool AGridView::StoreStyleRowCol(unsigned long row, unsigned long col, const GridStyle& style,
                                 GridStyle::Mode mode) {
  GridData* data = getCGXData();
  if (!data) return false;
  bool stored = data->storeStyle(row, col, style, mode);
  // Only a value stored after OnValidateCell found a changed text counts as the user's edit. Other
  // stores, such as formatting or the program's own values, find m_valueChanged false and queue no
  // commit.
  if (stored && style.hasValue() && m_valueChanged) {
    m_valueChanged = false;
    if (m_pendingCommit) {
      // A second change before the first reached the model: the first is committed now,
      // rather than lost.
      dbgWarn(__LINE__, __FILE__, "A previous change was not committed.");
      if (auto commit = moduleFn<scheduleFns::Commit>("scheduleCommit"))
        commit(viewElement(), static_cast<int>(m_pendingRow) - hidden() - 1,
               static_cast<int>(m_pendingCol) - hiddenCols() - 1);
    }
    // Only the position is queued; the text already lies in the grid data. It is set after the
    // early commit above, which still needs the old position.
    m_pendingCommit = true;
    m_pendingRow = row;
    m_pendingCol = col;
  }
  return stored;
}

// --- editing ---

bool AGridView::OnStartEditing(unsigned long row, unsigned long col) {
  // The cell edited again without leaving it: the edit before reaches the model first,
  // within its own journal event, as leaving the cell would have done.
  commitPending();
  GridParam* param = getGridParam();
  return GridCore::OnStartEditing(row, col) && param && !param->isReadOnly();
}

// Opens the edit's journal event and decides what becomes of the typed text. True lets the edit go
// on, with m_valueChanged telling StoreStyleRowCol whether a commit is due; a refused edit also
// returns true, its text already put back. False means the text was rejected, by the kit or
// because it does not parse.
bool AGridView::OnValidateCell(unsigned long row, unsigned long col) {
  // The old event is ended before the new one is made. A plain assignment would build the new
  // event first, and the two would overlap in the journal.
  m_pEvent.reset();
  m_pEvent = std::make_unique<JournalEventScope>(
      m_pJournal->recordEditCell(static_cast<int>(row), static_cast<int>(col)));
  if (!GridCore::OnValidateCell(row, col)) return false;
  GridControl* control = GetCurrentCellControl();
  const ScheduleData* t = getScheduleData();
  if (!control || !t) return false;
  GridStyle style;
  ComposeStyleRowCol(row, col, style);
  const AString stored = style.getValue();
  const int r = static_cast<int>(row) - hidden() - 1, c = static_cast<int>(col) - hiddenCols() - 1;
  auto editOk = moduleFn<scheduleFns::EditOk>("scheduleEditOk");
  if (!editOk || !editOk(viewElement(), r, c)) {
    // Refused: the edit is reverted, nothing changes.
    control->setText(stored);
    control->setModified(false);
    return true;
  }
  // Typing the same text again sets no flag, so nothing is committed and OnEndEditing closes the
  // event.
  if (control->getText() != stored) {
    m_valueChanged = true;
    // For a cell tied to a parameter the text is parsed into a scratch value, only to learn
    // whether it can be read; the value itself is dropped. A definition without storage has
    // nowhere to put a result and passes null.
    if (const ParamDef* def = getStyleParamDef(style)) {
      ParamStorage value(def->getStorageType());
      void* slot = def->getStorageType() == StorageTypeNone ? nullptr : value.getVoidPtr();
      AString message;
      if (!def->scanString(ControlledConstDocAccess(getMFCDoc()->getADocument()),
                           control->getText(), slot, &message)) {
        // The flag is taken back, or the next value stored would be queued as though this text had
        // been accepted.
        m_valueChanged = false;
        SetWarningText(message);
        return false;
      }
    }
  }
  return true;
}

// Sends the queued edit to the model. Callers may call it freely: with nothing pending it returns
// at once and leaves the journal event alone.
void AGridView::commitPending() {
  if (!m_pendingCommit) return;
  // Cleared before the commit runs, so that a call coming back here from within it finds nothing
  // pending and does not commit twice.
  m_pendingCommit = false;
  // An edit made while an earlier journal recorded commits without writing its values
  // into today's journal, where no event of theirs is open.
  JournalMuteGuard mute(m_pEvent && m_pEvent->outlivedItsJournal());
  // Kit positions become table positions: with hidden() at 1, kit row 5 is table row 3. When the
  // module lacks the function, the pending edit is dropped and only the warning remains.
  if (auto commit = moduleFn<scheduleFns::Commit>("scheduleCommit"))
    commit(viewElement(), static_cast<int>(m_pendingRow) - hidden() - 1,
           static_cast<int>(m_pendingCol) - hiddenCols() - 1);
  // The commit belongs to the edit's journal event, which ends here.
  m_pEvent.reset();
}

bool AGridView::OnLeftCell(unsigned long row, unsigned long col, unsigned long newRow,
                           unsigned long newCol) {
  // The edit reaches the model before the kit carries on with the move, so whatever follows sees
  // the new values.
  commitPending();
  return GridCore::OnLeftCell(row, col, newRow, newCol);
}

void AGridView::OnActivateGrid(bool active) {
  GridCore::OnActivateGrid(active);
  if (active) {
    // The bar lives while the grid is active: each activation makes a new one.
    if (!m_pDialogBar) {
      m_pDialogBar = std::make_unique<GridViewDialogBar>(this);
      // A bar that could not be created is dropped at once, so the next activation finds none and
      // tries again.
      if (!m_pDialogBar->createBar(nullptr)) m_pDialogBar.reset();
    }
    return;
  }
  // Losing the activation ends an edit just as leaving the cell does.
  commitPending();
  if (m_pDialogBar) {
    m_pDialogBar->DestroyWindow();
    m_pDialogBar.reset();
  }
}

// The later steps catch whatever ActivateGrid leaves behind; commitPending does nothing if the
// edit has already gone through.
void AGridView::onDeactivating() {
  ActivateGrid(false);
  commitPending();
  m_pEvent.reset();
}

bool AGridView::OnEndEditing(unsigned long row, unsigned long col) {
  // The kit goes first, as the test below needs to know whether this edit has queued a commit.
  const bool result = GridCore::OnEndEditing(row, col);
  // An edit that left nothing to commit (the text unchanged, or refused) ends its journal
  // event here; one with a commit keeps it open until the commit.
  if (!m_pendingCommit) m_pEvent.reset();
  return result;
}

bool AGridView::OnCanceledEditing(unsigned long row, unsigned long col) {
  // The edit's event ends before the cancel is recorded, so the cancel stands beside it in the
  // journal and not inside it.
  m_pEvent.reset();
  JournalEventScope scope(
      m_pJournal->recordCancelEditing(static_cast<int>(row), static_cast<int>(col)));
  return GridCore::OnCanceledEditing(row, col);
}

void AGridView::OnMovedCurrentCell(unsigned long row, unsigned long col) {
  // An edit event still open is closed first, so that the move is not recorded within it.
  m_pEvent.reset();
  JournalEventScope scope(
      m_pJournal->recordMoveCurrentCell(static_cast<int>(row), static_cast<int>(col)));
  GridCore::OnMovedCurrentCell(row, col);
}

// --- selections and covered cells ---

bool AGridView::blockOf(unsigned long row, unsigned long col, GridRange* out) const {
  // Finds the block of merged cells around a kit cell, in kit coordinates. On false `out` is left
  // as it was; selectedHeaderBlock relies on that, setting the single cell beforehand.
  const ScheduleData* t = getScheduleData();
  if (!t || row <= static_cast<unsigned long>(hidden()) ||
      col <= static_cast<unsigned long>(hiddenCols()))
    return false;
  int top, left, bottom, right;
  const int r = static_cast<int>(row) - hidden() - 1, c = static_cast<int>(col) - hiddenCols() - 1;
  if (!t->getCoveredCellRowCol(r, c, &top, &left, &bottom, &right)) return false;
  // Table to kit, the reverse of the line that makes r and c: with hidden() at 1, table row 0
  // becomes kit row 2.
  auto R = [this](int v) { return static_cast<unsigned long>(v + hidden() + 1); };
  auto C = [this](int v) { return static_cast<unsigned long>(v + hiddenCols() + 1); };
  *out = GridRange(R(top), C(left), R(bottom), C(right));
  return true;
}

GridRange* AGridView::GetCoveredCellsRowCol(unsigned long row, unsigned long col,
                                            GridRange& range) {
  return blockOf(row, col, &range) ? &range : nullptr;
}

bool AGridView::MergeCoveredCells(GridRange& area) {
  // The loops read the area's bounds afresh at each step, so rows and columns added below or to
  // the right are visited in the same pass. Those added above or to the left are not; the true
  // result tells the caller that the area has changed.
  bool grew = false;
  for (unsigned long r = area.top; r <= area.bottom; ++r)
    for (unsigned long c = area.left; c <= area.right; ++c) {
      GridRange block;
      if (!blockOf(r, c, &block)) continue;
      GridRange before = area;
      area.unite(block);
      grew = grew || !(before == area);
    }
  return grew;
}

bool AGridView::OnStartSelection(unsigned long row, unsigned long col) {
  // Remembered even when the selection is refused. CanChangeSelection measures from this cell, so
  // it must be set before any range is tested.
  m_selRow = row;
  m_selCol = col;
  if (!isEnabled()) return false;
  GridStyle style;
  ComposeStyleRowCol(row, col, style);
  return style.getEnabled() && GridCore::OnStartSelection(row, col);
}

// Adjusts the range in place: first trimmed so that it does not run past a disabled cell, then
// widened to whole merged blocks, and only then handed to the kit.
bool AGridView::CanChangeSelection(GridRange& range, bool dragging) {
  auto disabled = [this](unsigned long r, unsigned long c) {
    GridStyle style;
    ComposeStyleRowCol(r, c, style);
    return !style.getEnabled();
  };
  const unsigned long R0 = m_selRow, C0 = m_selCol;
  // The loops walk the bounds as asked for, while the range itself shrinks under them.
  const unsigned long top0 = range.top, bottom0 = range.bottom, left0 = range.left,
                      right0 = range.right;
  // Rows: stop short of a disabled cell in the start column.
  for (unsigned long r = top0; r <= bottom0; ++r) {
    // With the start in row 5, a range of 2 to 9 and rows 3 and 7 disabled, the top becomes 4 and
    // the bottom 6. Comparing with the current bounds keeps the nearest obstacle: a disabled row 8
    // changes nothing once the bottom is 6. The start row itself is not trimmed.
    if (!disabled(r, C0)) continue;
    if (r < R0 && r >= range.top) range.top = r + 1;
    if (r > R0 && r <= range.bottom) range.bottom = r - 1;
  }
  // Columns: the same within the rows left.
  for (unsigned long r = range.top; r <= range.bottom; ++r)
    for (unsigned long c = left0; c <= right0; ++c) {
      // The tightest limit over all remaining rows wins. With the start in column 4, a cell
      // disabled at column 6 in one row and at 5 in another leaves column 4 as the right edge.
      if (!disabled(r, c)) continue;
      if (c < C0 && c >= range.left) range.left = c + 1;
      if (c > C0 && c <= range.right) range.right = c - 1;
    }
  // Whole blocks: grow until no block sticks out of a side.
  for (bool moved = true; moved;) {
    // One side moves per pass and then all four are checked again, since a wider range may cut
    // another block. If the top right cell belongs to a block of columns 3 to 5, a right edge of 3
    // becomes 5 and the cells at column 5 are looked at next. The range only grows here, so the
    // loop ends once no edge cuts a block.
    moved = false;
    GridRange block;
    for (unsigned long c = range.left; c <= range.right && !moved; ++c) {
      if (blockOf(range.top, c, &block) && block.top < range.top)
        range.top = block.top, moved = true;
      else if (blockOf(range.bottom, c, &block) && block.bottom > range.bottom)
        range.bottom = block.bottom, moved = true;
    }
    for (unsigned long r = range.top; r <= range.bottom && !moved; ++r) {
      if (blockOf(r, range.left, &block) && block.left < range.left)
        range.left = block.left, moved = true;
      else if (blockOf(r, range.right, &block) && block.right > range.right)
        range.right = block.right, moved = true;
    }
  }
  return GridCore::CanChangeSelection(range, dragging);
}

void AGridView::OnChangedSelection(const GridRange* range, bool dragging) {
  std::unique_ptr<JournalEvent> event;
  // Only a finished selection of exactly one range is recorded, or its clearing, which arrives as
  // a null range. While dragging, or with several ranges, `event` stays null.
  if (!dragging && range && GetSelectedRanges().size() == 1)
    event = m_pJournal->recordSelection(static_cast<int>(range->top), static_cast<int>(range->left),
                                        static_cast<int>(range->bottom),
                                        static_cast<int>(range->right));
  else if (!range)
    event = m_pJournal->recordClearSelection();
  JournalEventScope scope(std::move(event));
  GridCore::OnChangedSelection(range, dragging);
}

bool AGridView::getSelectedRange(GridRange* out) {
  // One selected range clear of the hidden rows and columns is taken as it is. Otherwise, also
  // with several ranges, the current cell answers, widened to its merged block if it has one.
  const GridRangeList& selection = GetSelectedRanges();
  if (selection.size() == 1 && selection[0].top > static_cast<unsigned long>(hidden()) &&
      selection[0].left > static_cast<unsigned long>(hiddenCols())) {
    *out = selection[0];
    return true;
  }
  unsigned long row = 0, col = 0;
  if (GetCurrentCell(&row, &col) && row > static_cast<unsigned long>(hidden()) &&
      col > static_cast<unsigned long>(hiddenCols())) {
    if (!blockOf(row, col, out)) *out = GridRange(row, col, row, col);
    return true;
  }
  return false;
}

// --- header grouping ---

bool AGridView::selectedHeaderBlock(GridRange* range, GridRange* block, unsigned long* headerEnd) {
  // The shared test behind canGroup and canUngroup. With hidden() at 1 and 3 header rows, those
  // are kit rows 2 to 4: headerEnd is 4, and a selection must start at row 3 or lower and end by
  // row 4.
  const ScheduleData* t = getScheduleData();
  if (!t || !isEnabled() || !getSelectedRange(range)) return false;
  *headerEnd = static_cast<unsigned long>(hidden() + t->getNumHeaderRows());
  // Only header rows below the title row group.
  if (range->bottom > *headerEnd || range->top <= static_cast<unsigned long>(hidden() + 1))
    return false;
  *block = GridRange(range->top, range->left, range->top, range->left);
  // The result is not needed: for a cell outside any block, the single cell set just before stands
  // as its own block.
  blockOf(range->top, range->left, block);
  return true;
}

namespace {
// Each output may be null; the update handlers ask only for the yes or no.
void reportRange(const GridRange& range, int* row, int* firstCol, int* lastCol) {
  if (row) *row = static_cast<int>(range.top);
  if (firstCol) *firstCol = static_cast<int>(range.left);
  if (lastCol) *lastCol = static_cast<int>(range.right);
}
} // namespace

bool AGridView::canGroup(int* row, int* firstCol, int* lastCol) {
  GridRange range, block;
  unsigned long headerEnd = 0;
  // A selection ending where its first block ends holds nothing more to join; a lone cell is
  // refused for the same reason.
  if (!selectedHeaderBlock(&range, &block, &headerEnd) || range.right == block.right) return false;
  reportRange(range, row, firstCol, lastCol);
  return true;
}

bool AGridView::canUngroup(int* row, int* firstCol, int* lastCol) {
  GridRange range, block;
  unsigned long headerEnd = 0;
  if (!selectedHeaderBlock(&range, &block, &headerEnd)) return false;
  // The selection must end exactly where its first block ends, and a header row must still lie
  // below: with headerEnd at 4, a block ending in row 3 qualifies and one ending in row 4 does
  // not.
  if (range.right != block.right || range.bottom != block.bottom || block.bottom >= headerEnd)
    return false;
  reportRange(range, row, firstCol, lastCol);
  return true;
}

void AGridView::onGroup() {
  int row, first, last;
  // Tested again here, not left to the button state, and this call also supplies the positions.
  // They are kit numbers and are turned into table numbers for the module.
  if (!canGroup(&row, &first, &last)) return;
  if (auto group = moduleFn<scheduleFns::GroupHeaders>("scheduleGroupHeaders"))
    group(viewElement(), row - hidden() - 1, first - hiddenCols() - 1, last - hiddenCols() - 1);
}

void AGridView::onUngroup() {
  int row, first, last;
  if (!canUngroup(&row, &first, &last)) return;
  if (auto ungroup = moduleFn<scheduleFns::GroupHeaders>("scheduleUngroupHeaders"))
    ungroup(viewElement(), row - hidden() - 1, first - hiddenCols() - 1, last - hiddenCols() - 1);
}

void AGridView::onUpdateGroup(CCmdUI* ui) { ui->Enable(canGroup(nullptr, nullptr, nullptr)); }
void AGridView::onUpdateUngroup(CCmdUI* ui) { ui->Enable(canUngroup(nullptr, nullptr, nullptr)); }

// --- undo, redo and the commands ---

bool AGridView::Undo() {
  UndoMgrInterface* undo = getMFCDoc()->getADocument()->getUndoMgrForWrite();
  // With nothing to undo the document is left alone and false is returned.
  if (!undo->isUndoValid()) return false;
  undo->undoTransactions(1);
  return true;
}

bool AGridView::Redo() {
  UndoMgrInterface* undo = getMFCDoc()->getADocument()->getUndoMgrForWrite();
  if (!undo->isRedoValid()) return false;
  undo->redoTransactions(1);
  return true;
}

bool AGridView::CanUndo() { return getMFCDoc()->getADocument()->getUndoMgr()->isUndoValid(); }
bool AGridView::CanRedo() { return getMFCDoc()->getADocument()->getUndoMgr()->isRedoValid(); }

namespace {
// True while the current cell's control holds typed text the grid has not yet taken. canUndo and
// canRedo grey their buttons then, so that a transaction is not undone or redone underneath an
// unfinished edit.
bool unsavedChange(AGridView* view) {
  GridControl* control = view->IsActiveCurrentCell() ? view->GetCurrentCellControl() : nullptr;
  return control && control->isModified();
}
} // namespace

bool AGridView::canUndo(CCmdUI* ui) {
  const UndoMgrInterface* undo = getMFCDoc()->getADocument()->getUndoMgr();
  bool valid = undo->isUndoValid();
  ui->SetText(AString::format(AString::loadString(kUndoText).c_str(),
                              undo->getUndoTransactionName(0).c_str()));
  // The return value tells only whether a transaction exists; a button greyed because of an
  // unfinished edit can still go with true.
  ui->Enable(valid && !unsavedChange(this));
  return valid;
}

bool AGridView::canRedo(CCmdUI* ui) {
  const UndoMgrInterface* undo = getMFCDoc()->getADocument()->getUndoMgr();
  bool valid = undo->isRedoValid();
  ui->SetText(AString::format(AString::loadString(kRedoText).c_str(),
                              undo->getRedoTransactionName(0).c_str()));
  ui->Enable(valid && !unsavedChange(this));
  return valid;
}

bool AGridView::CommandRoute::OnCmdMsg(unsigned id, int code, void* extra) {
  // True means the message was handled here. Other codes, unknown ids and an update without its
  // CCmdUI give false.
  if (code == CN_UPDATE_COMMAND_UI)
    return extra && m_pView->onUpdateCommand(id, static_cast<CCmdUI*>(extra));
  return code == CN_COMMAND && m_pView->onCommand(id);
}

bool AGridView::onCommand(unsigned id) {
  switch (id) {
  case kExport:
    if (auto exportSchedule = moduleFn<scheduleFns::Export>("onExportSchedule"))
      exportSchedule(viewElement());
    return true;
  // Counts as handled even when there was nothing to undo, hence the ignored result.
  case kUndoButton: Undo(); return true;
  case kRedoButton: Redo(); return true;
  default: return false;
  }
}

bool AGridView::onUpdateCommand(unsigned id, CCmdUI* ui) {
  switch (id) {
  case kPrint:
  case kPrintDirect:
  // Disabled and yet answered with true: the command is claimed, so no later handler gets to
  // enable it.
  case kPrintPreview: ui->Enable(false); return true;
  case kExport: ui->Enable(true); return true;
  case kUndoButton: canUndo(ui); return true;
  case kRedoButton: canRedo(ui); return true;
  default: return false;
  }
}

// --- journal names ---

bool AGridView::rowToDescriptor(int row, AString* out) const {
  const ScheduleData* t = getScheduleData();
  if (!t) return false;
  // A data row is named by its unique id, a header row by its table number, so the first visible
  // row is "Header row 0". Hidden rows have no name and give false.
  const int r = row - hidden() - 1;
  if (t->isDataRow(r)) {
    t->getRowUniqueId(r, out);
    return true;
  }
  if (r >= 0 && r < t->getNumHeaderRows()) {
    *out = AString::format(L"Header row %d", r);
    return true;
  }
  return false;
}

// Joins the column's header texts from the top down, leaving out table row 0. A column "Width"
// under a merged "Size" becomes "Size->Width". Indent columns have no name and give false.
bool AGridView::builtColDescriptor(int col, AString* out) const {
  const ScheduleData* t = getScheduleData();
  const int c = col - hiddenCols() - 1;
  if (!t || c < t->getNumIndentCols() || c >= t->getColCount()) return false;
  AString d;
  for (int r = 1; r < t->getNumHeaderRows(); ++r) {
    int top, left, bottom, right;
    // A merged header shows the text of its top left cell, so that cell is read for every column
    // the block covers.
    bool block = t->getCoveredCellRowCol(r, c, &top, &left, &bottom, &right);
    AString text = block ? t->getCellValue(top, left) : t->getCellValue(r, c);
    if (!d.isEmpty()) d += AString(L"->");
    d += text;
    // A block reaching over several rows ends the name, or its text would come once per row:
    // "Mark" over two rows gives "Mark", not "Mark->Mark".
    if (block && bottom > top) break;
  }
  *out = d;
  return true;
}

bool AGridView::colToDescriptor(int col, AString* out) const {
  AString built;
  if (!builtColDescriptor(col, &built)) return false;
  // A column whose name is empty or shared with another is named by its position, so that
  // playback finds this one and not the first of them.
  bool shared = built.isEmpty();
  // GetColCount is not const, though it only reads the table; hence the cast.
  const int first = hiddenCols() + 1,
            last = static_cast<int>(const_cast<AGridView*>(this)->GetColCount());
  // Compared with every other column, stopping at the first equal name. If table columns 3 and 5
  // are both "Width", neither gets that name: they become "Column 3" and "Column 5".
  for (int other = first; other <= last && !shared; ++other) {
    AString d;
    shared = other != col && builtColDescriptor(other, &d) && d == built;
  }
  if (shared) {
    *out = AString::format(L"Column %d", col - hiddenCols() - 1);
    return true;
  }
  *out = built;
  return true;
}

// Tries the header form, then the unique id, then the first field's text. False with `row` set to
// kDescriptorNamesSeveralRows means the name fits several rows; on a plain false `row` is left
// untouched.
bool AGridView::descriptorToRow(const AString& d, int* row) const {
  const ScheduleData* t = getScheduleData();
  if (!t) return false;
  const AString prefix(kHeaderRow);
  if (d.left(prefix.getLength()) == prefix) {
    int n = 0;
    // A name with the header prefix is settled here: a bad or outlying number fails and is not
    // tried as an id or a field text.
    if (!d.mid(prefix.getLength()).toInt(n) || n < 0 || n >= t->getNumHeaderRows()) return false;
    *row = hidden() + 1 + n;
    return true;
  }
  // A row's unique id names it; two rows of one id are no answer.
  int found = -1;
  for (int r : t->rowsWithUniqueId(d)) {
    if (!t->isDataRow(r)) continue;
    if (found >= 0) {
      *row = kDescriptorNamesSeveralRows;
      return false;
    }
    found = r;
  }
  // Older journals named a row by the text of its first field, which rows may share.
  const int firstField = t->getNumIndentCols();
  // Skipped when an id has matched, and left once a row is found. The inner search starts after r
  // because the rows before it have already failed to match.
  for (int r = 0; found < 0 && r < t->getRowCount(); ++r) {
    if (!t->isDataRow(r) || t->getCellValue(r, firstField) != d) continue;
    for (int other = r + 1; other < t->getRowCount(); ++other)
      if (t->isDataRow(other) && t->getCellValue(other, firstField) == d) {
        *row = kDescriptorNamesSeveralRows;
        return false;
      }
    found = r;
  }
  if (found < 0) return false;
  *row = found + hidden() + 1;
  return true;
}

bool AGridView::descriptorToCol(const AString& d, int* col) const {
  const ScheduleData* t = getScheduleData();
  if (!t) return false;
  // Journals of this version on name a column without a name of its own by its position;
  // older ones by the built name alone, found at its first column.
  const bool older = JournalMgr::filePlayingIsOlderThan(AString(kGridColumnPositionVersion));
  const AString prefix(kColumnByPosition);
  // A number that cannot be read or names no field falls through to the search by name, since a
  // header text may itself begin with "Column ".
  if (!older && d.left(prefix.getLength()) == prefix) {
    int c = 0;
    if (d.mid(prefix.getLength()).toInt(c) && c >= t->getNumIndentCols() && c < t->getColCount()) {
      *col = c + hiddenCols() + 1;
      return true;
    }
  }
  const int last = hiddenCols() + t->getColCount();
  for (int C = hiddenCols() + 1; C <= last; ++C) {
    AString name;
    // For newer journals each column is compared by the name colToDescriptor gives it now. A bare
    // text that two columns share therefore matches neither, as both answer with their positions;
    // in an older journal it finds the first of them.
    bool ok = older ? builtColDescriptor(C, &name) : colToDescriptor(C, &name);
    if (ok && name == d) {
      *col = C;
      return true;
    }
  }
  return false;
}
