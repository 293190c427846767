// Grid actions in the journal: recording by descriptors, the "QelJrn.Grid" line, and replay
// through the grid kit's driver.

#include "grid/JournalGrid.h"

#include "grid-kit/GridCore.h"
#include "grid-kit/GridDriver.h"
#include "grid/JournalGridControl.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"
#include "journal/XJournal.h"
#include "tarnel/Debug.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

const wchar_t* const kGridColumnPositionVersion = L"1.082";

namespace {

// Indexed by JournalGridAction::Action, so the order must follow the enum. The same texts are
// written to the journal and matched on replay, so changing one makes journals that hold it
// unreadable.
const wchar_t* const kActionNames[] = {L"EditCell",       L"MoveCurrentCell", L"CancelEditing",
                                       L"LButtonDblClk",  L"Button",          L"Selection",
                                       L"ClearSelection", L"ResizeCol"};
// Written in place of a descriptor when the grid cannot name the row or column. playOn compares
// against the same text and skips such an action with a warning.
const wchar_t* const kNoRow = L"(no row descriptor)";
const wchar_t* const kNoCol = L"(no column descriptor)";

// Null until setActiveGridViewCoreSource is called; a view's grid line then stops playback.
JournalGridCore* (*s_activeViewCore)() = nullptr;

bool recording() { return JournalMgr::isNowRecording() && JournalMgr::recordingFile() != nullptr; }

/// A number written by the journal: all of the text must read.
bool readNumber(const AString& text, double* out) {
  // wcstod stops at the first character it cannot use, so "12x" leaves end on the x and is
  // refused, and an empty text leaves end at begin. It also accepts "inf" and "nan", which
  // isfinite turns away. The output is written only on success.
  const wchar_t* begin = text.c_str();
  wchar_t* end = nullptr;
  double value = std::wcstod(begin, &end);
  if (end == begin || *end != L'\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

} // namespace

// --- the action ---

JournalGridAction::JournalGridAction(JournalFile* file, Action action, const AString& row,
                                     const AString& col)
    : JournalEvent(file), m_action(action), m_row(row), m_col(col) {}

JournalGridAction* JournalGridAction::create(JournalFile* file, const AString& name,
                                             const AString& row, const AString& col) {
  // The bounds name the first and last enumerators, so an action added after ResizeCol is not
  // found until the bound moves too. The caller owns the returned object.
  for (int a = EditCell; a <= ResizeCol; ++a)
    if (name == AString(kActionNames[a]))
      return new JournalGridAction(file, static_cast<Action>(a), row, col);
  return nullptr;
}

const wchar_t* JournalGridAction::actionName(Action action) { return kActionNames[action]; }

void JournalGridAction::writeLine(JournalOutput& out, const AString& owner) const {
  AString values;
  // Each value brings its own leading comma, so an action without values ends right after the
  // column descriptor. Quotes inside a value go through vbQuote to keep the line readable as
  // arguments.
  for (const AString& v : m_values) values += AString(L" , \"") + vbQuote(v) + AString(L"\"");
  out.printf(L"QelJrn.Grid \"%ls\" _\n        , \"%ls\" , \"%ls\" , \"%ls\"%ls\n", owner.c_str(),
             actionName(m_action), vbQuote(m_row).c_str(), vbQuote(m_col).c_str(), values.c_str());
}

void JournalGridAction::stop(const AString& message) const {
  // The line reported is the action's own, which the carrying event has to copy in before it calls
  // playOn.
  JournalMgr::reportOutOfSequenceAndStopPlayback(message, getLine());
}

bool JournalGridAction::findRow(JournalGridCore* core, const AString& d, int* row) const {
  *row = -1;
  // The output starts at -1, so a grid that answers false without touching it is reported as
  // finding no row, and only an explicit -2 as naming several.
  if (core->descriptorToRow(d, row)) return true;
  if (*row == kDescriptorNamesSeveralRows)
    stop(AString::format(L"The grid row descriptor \"%ls\" names several rows", d.c_str()));
  else
    stop(AString::format(L"No grid row found for descriptor \"%ls\"", d.c_str()));
  return false;
}

bool JournalGridAction::findCol(JournalGridCore* core, const AString& d, int* col) const {
  *col = -1;
  if (core->descriptorToCol(d, col)) return true;
  if (*col == kDescriptorNamesSeveralColumns)
    stop(AString::format(L"The grid column descriptor \"%ls\" names several columns", d.c_str()));
  else
    stop(AString::format(L"No grid column found for descriptor \"%ls\"", d.c_str()));
  return false;
}

// Resolves the descriptors, checks the number of values, then acts through the driver. Each return
// of false comes before the driver makes a gesture, so a stopped action has not been half
// performed.
bool JournalGridAction::playOn(JournalGridCore* core) {
  GridCore* grid = core ? core->gridCore() : nullptr;
  if (!grid) {
    stop(AString(L"on Grid , there is no grid to play the action on"));
    return false;
  }
  int row = 0, col = 0;
  // ClearSelection names no cell and ResizeCol only a column. Both are recorded with an empty row
  // descriptor, which must not be looked up.
  if (m_action != ClearSelection && m_action != ResizeCol) {
    if (m_row == AString(kNoRow)) {
      dbgWarn(__LINE__, __FILE__,
              "Could not play back grid action because no row descriptor was recorded.");
      // True lets playback go on: an action recorded without a name is passed over, while a name
      // that no longer resolves stops it.
      return true;
    }
    if (!findRow(core, m_row, &row)) return false;
  }
  if (m_action != ClearSelection) {
    if (m_col == AString(kNoCol)) {
      dbgWarn(__LINE__, __FILE__,
              "Could not play back grid action because no column descriptor was recorded.");
      return true;
    }
    if (!findCol(core, m_col, &col)) return false;
  }
  // Counts only the values replay reads. CancelEditing also records the cell's value but needs
  // none here.
  const int needed = m_action == Selection                             ? 2
                     : (m_action == EditCell || m_action == ResizeCol) ? 1
                                                                       : 0;
  if (m_values.size() < needed) {
    stop(AString::format(L"on Grid , the action %ls lacks a value", actionName(m_action)));
    return false;
  }
  GridDriver user(*grid);
  auto r = static_cast<unsigned long>(row);
  auto c = static_cast<unsigned long>(col);
  switch (m_action) {
  case EditCell: {
    unsigned long cr = 0, cc = 0;
    // Clicks only when the target is not already the current cell; cr and cc are compared only
    // after GetCurrentCell has succeeded.
    if (!grid->GetCurrentCell(&cr, &cc) || cr != r || cc != c) user.click(r, c);
    // Setting the cell current again after storing runs what leaving it runs (a schedule
    // view commits there), inside this event as when it was recorded.
    if (user.type(m_values[0]) && user.enter()) grid->RepeatCurrentCell();
    break;
  }
  case MoveCurrentCell: user.click(r, c); break;
  case CancelEditing: user.escape(); break;
  case LButtonDblClk: grid->OnLButtonDblClkRowCol(r, c); break;
  case Button: user.pressButton(r, c); break;
  case Selection: {
    int row2 = 0, col2 = 0;
    // The action's descriptors give the first corner, its two values the row and column of the
    // opposite one.
    if (!findRow(core, m_values[0], &row2) || !findCol(core, m_values[1], &col2)) return false;
    user.selectRange(r, c, static_cast<unsigned long>(row2), static_cast<unsigned long>(col2));
    break;
  }
  case ClearSelection:
    // No driver gesture is used here, so the change callback is called directly after the
    // selection is dropped.
    grid->SetSelection(nullptr);
    grid->OnChangedSelection(nullptr, false);
    break;
  case ResizeCol: {
    double value = 0.0;
    if (!readNumber(m_values[0], &value) || value < 0.0) {
      stop(AString::format(L"on Grid , the width \"%ls\" is no number", m_values[0].c_str()));
      return false;
    }
    // The integer form of the recording, while it is defined; the product above 1000 %.
    int z = core->zoom();
    long long thousandths = static_cast<long long>(value * 1000.0);
    // Width 0.75 at zoom 100 gives 750 / (1000 / 100) = 75 pixels. Above 1000 the integer quotient
    // 1000 / z is 0 and cannot divide, so the plain product serves: 0.75 at zoom 2000 gives 1500.
    long long divisor = z > 0 ? 1000 / z : 0;
    int px = divisor > 0 ? static_cast<int>(thousandths / divisor) : static_cast<int>(value * z);
    user.dragColumn(c, px);
    break;
  }
  }
  return true;
}

// --- scopes ---

JournalEventScope::JournalEventScope(std::unique_ptr<JournalEvent> event)
    : m_pEvent(std::move(event)) {
  if (!m_pEvent) return;
  // The serial is copied now because it is what later tells this journal from another;
  // outlivedItsJournal then needs nothing from the event's file beyond a null check.
  if (JournalFile* file = m_pEvent->getFile()) m_fileSerial = file->getFileSerial();
  // Raised before begin, so from depth 0 an outer event gets 1 and one opened inside it gets 2.
  int depth = ++journalEventDepth;
  m_raised = true;
  m_pEvent->begin(depth);
}

JournalEventScope::~JournalEventScope() { close(); }

bool JournalEventScope::outlivedItsJournal() const {
  if (!m_pEvent || !m_pEvent->getFile()) return false;
  const JournalFile* recording = JournalMgr::recordingFile();
  return !recording || recording->getFileSerial() != m_fileSerial;
}

void JournalEventScope::close() {
  if (!m_pEvent) return;
  // end gets the depth before it is lowered, the same number begin got as long as inner scopes
  // close first.
  if (!outlivedItsJournal()) m_pEvent->end(journalEventDepth);
  // Lowered even when the journal is gone and nothing is written; otherwise later events would be
  // recorded one level too deep.
  if (m_raised) --journalEventDepth;
  // An empty pointer makes a second close return at once, as when the destructor follows an
  // explicit close.
  m_pEvent.reset();
  m_raised = false;
}

// --- the core ---

JournalGridCore::~JournalGridCore() = default;

int JournalGridCore::zoom() {
  GridCore* grid = gridCore();
  return grid ? grid->GetZoom() : 100;
}

AString JournalGridCore::rowName(int row) {
  AString d;
  return rowToDescriptor(row, &d) ? d : AString(kNoRow);
}

AString JournalGridCore::colName(int col) {
  AString d;
  return colToDescriptor(col, &d) ? d : AString(kNoCol);
}

std::unique_ptr<JournalGridAction> JournalGridCore::action(JournalGridAction::Action kind, int row,
                                                           int col) {
  // The common gate of the record calls for a cell: without a recording or a grid there is no
  // action, and the callers pass the null on.
  if (!recording() || !gridCore()) return nullptr;
  return std::make_unique<JournalGridAction>(JournalMgr::recordingFile(), kind, rowName(row),
                                             colName(col));
}

std::unique_ptr<JournalEvent> JournalGridCore::recordMoveCurrentCell(int row, int col) {
  auto a = action(JournalGridAction::MoveCurrentCell, row, col);
  return a ? makeEvent(std::move(a)) : nullptr;
}

std::unique_ptr<JournalEvent> JournalGridCore::recordEditCell(int row, int col) {
  GridCore* grid = gridCore();
  GridControl* control = grid ? grid->GetCurrentCellControl() : nullptr;
  // An untouched editor leaves no event. The value comes from the control, not the cell, so this
  // must be called while the control still holds the user's text.
  if (!control || !control->isModified()) return nullptr;
  auto a = action(JournalGridAction::EditCell, row, col);
  if (!a) return nullptr;
  a->appendValue(control->getText());
  return makeEvent(std::move(a));
}

std::unique_ptr<JournalEvent> JournalGridCore::recordCancelEditing(int row, int col) {
  auto a = action(JournalGridAction::CancelEditing, row, col);
  if (!a) return nullptr;
  a->appendValue(
      gridCore()->GetValueRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(col)));
  return makeEvent(std::move(a));
}

std::unique_ptr<JournalEvent> JournalGridCore::recordLButtonDblClk(int row, int col) {
  auto a = action(JournalGridAction::LButtonDblClk, row, col);
  return a ? makeEvent(std::move(a)) : nullptr;
}

std::unique_ptr<JournalEvent> JournalGridCore::recordButton(int row, int col) {
  auto a = action(JournalGridAction::Button, row, col);
  return a ? makeEvent(std::move(a)) : nullptr;
}

std::unique_ptr<JournalEvent> JournalGridCore::recordSelection(int row1, int col1, int row2,
                                                               int col2) {
  auto a = action(JournalGridAction::Selection, row1, col1);
  if (!a) return nullptr;
  a->appendValue(rowName(row2));
  a->appendValue(colName(col2));
  return makeEvent(std::move(a));
}

std::unique_ptr<JournalEvent> JournalGridCore::recordClearSelection() {
  if (!recording() || !gridCore()) return nullptr;
  return makeEvent(std::make_unique<JournalGridAction>(
      JournalMgr::recordingFile(), JournalGridAction::ClearSelection, AString(), AString()));
}

std::unique_ptr<JournalEvent> JournalGridCore::recordResizeCol(int col, double width) {
  if (!recording() || !gridCore()) return nullptr;
  // Built directly rather than through action(), which would ask the grid to name a row; a width
  // has none.
  auto a = std::make_unique<JournalGridAction>(
      JournalMgr::recordingFile(), JournalGridAction::ResizeCol, AString(), colName(col));
  // Written with six decimals, so 0.75 becomes "0.750000", which readNumber takes back on replay.
  a->appendValue(AString::format(L"%f", width));
  return makeEvent(std::move(a));
}

// --- the view's event and the verb ---

void JournalGridView::write(JournalOutput& out) {
  if (m_pAction) m_pAction->writeLine(out, AString(L"View"));
}

void JournalGridView::play() {
  JournalGridCore* core = s_activeViewCore ? s_activeViewCore() : nullptr;
  if (!core) {
    JournalMgr::reportOutOfSequenceAndStopPlayback(AString(L"on Grid , no schedule view is active"),
                                                   getLine());
    return;
  }
  if (m_pAction) {
    // The journal sets the line on the event, but the action reports errors with its own, so it is
    // copied before playing.
    m_pAction->setLine(getLine());
    m_pAction->playOn(core);
  }
}

void setActiveGridViewCoreSource(JournalGridCore* (*source)()) { s_activeViewCore = source; }

void registerGridJournal() {
  static const bool registered = [] {
    XJournal::addVerb(AString(L"Grid"), [](XJournal& x, const XJournal::Args& args) {
      // The arguments are the owner, the action name, the row and column descriptors, and then the
      // values, in the order writeLine puts them.
      const AString owner = x.textArg(args, 0);
      const AString name = x.textArg(args, 1);
      std::unique_ptr<JournalGridAction> action(
          JournalGridAction::create(&x.file(), name, x.textArg(args, 2), x.textArg(args, 3)));
      // The code below uses the action unchecked, so it relies on fail not returning.
      if (!action) x.fail(AString(L"on Grid , \"") + name + AString(L"\" is no grid action"));
      // Takes at most two values, as many as Selection needs, and stops at the first one missing.
      for (size_t i = 4; i < args.size() && i < 6 && !args[i].isMissing(); ++i)
        action->appendValue(x.textArg(args, i));
      if (owner == AString(L"View")) {
        x.addOpen(new JournalGridView(&x.file(), std::move(action)));
        return JournalValue();
      }
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      if (owner.wstr().rfind(L"Control; ", 0) == 0) {
        AString error;
        std::unique_ptr<JournalGridControl> event =
            JournalGridControl::fromOwner(&x.file(), owner, std::move(action), &error);
        if (!event) x.fail(error);
        event->setLine(x.line());
        // release hands the event over to the journal, so the unique_ptr no longer deletes it.
        x.addOpen(event.release());
        return JournalValue();
      }
      x.fail(AString(L"on Grid , the owner \"") + owner +
             AString(L"\" names no grid that can play"));
    });
    // The old form of a grid edit: the value of a row's "ValueCol" cell in a dialog's grid.
    XJournal::addVerb(AString(L"GridRow"), [](XJournal& x, const XJournal::Args& args) {
      const AString dialog = x.textArg(args, 0);
      const AString control = x.textArg(args, 1);
      const AString verb = x.textArg(args, 2);
      if (verb != AString(L"SetRow"))
        x.fail(AString(L"QelJrn.GridRow \"") + verb +
               AString(L"\" is no grid row action (SetRow)"));
      // Rewrites the old form as a present one: "D", "C", "SetRow", "R", "5" becomes EditCell on
      // row R, column ValueCol, with value 5 and owner "Control; D; C".
      std::unique_ptr<JournalGridAction> action(JournalGridAction::create(
          &x.file(), AString(L"EditCell"), x.textArg(args, 3), AString(L"ValueCol")));
      if (!action) x.fail(AString(L"QelJrn.GridRow: no cell edit"));
      action->appendValue(x.textArg(args, 4));
      AString error;
      std::unique_ptr<JournalGridControl> event = JournalGridControl::fromOwner(
          &x.file(), AString(L"Control; ") + dialog + AString(L"; ") + control, std::move(action),
          &error);
      if (!event) x.fail(error);
      event->setLine(x.line());
      x.addOpen(event.release());
      return JournalValue();
    });
    return true;
  }();
  (void)registered;
}
