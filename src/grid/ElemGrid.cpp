// The element property grid: the common parameters of elements, their values in the
// document's units, rows disabled by what the user types, button actions, and writing the
// changed rows back.

#include "grid/ElemGrid.h"

#include "dialogs/StdMessage.h"
#include "grid/GridControls.h"
#include "grid/ParamDefRef.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/ElementIdUtils.h"
#include "params/ParamId.h"
#include "params/ParamStorage.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <algorithm>

namespace {

// Lists the parameters that a set of elements has in common, lets the user edit their values as
// text, and writes the changed ones to every element. Loading puts a reference to the parameter
// definition into each value cell; validation, disabling, button clicks and saving all find the
// definition again through that reference. After filling, loading takes a snapshot of the texts,
// and saving relies on it to skip untouched rows. A value cell without a value stands for elements
// that disagree or give no value. Edits stay in the grid until saving, but a button click changes
// the document at once in its own transaction.
constexpr int kNameCol = 1, kValueCol = 2;
constexpr unsigned kCaptionParameter = 10035, kCaptionValue = 10037;
constexpr int kModifyElementAttributes = 10207, kModifyTypeAttributes = 10208;
constexpr unsigned kInvalidInput = 10034;
constexpr unsigned kNameProhibited = 10911, kNameEmpty = 10849, kNameInUse = 10103;
constexpr unsigned kSheetNumberEmpty = 10939, kSheetNumberInUse = 10940;
constexpr int32_t kNameParam = -1005112, kSheetNumberParam = -1007401, kSheetNameParam = -1007400;
constexpr int32_t kJudgedNameParam = -1008000;

const wchar_t* const kNameColDescriptor = L"NameCol";
const wchar_t* const kValueColDescriptor = L"ValueCol";

// Characters a name may not hold, besides the non-printable ones.
const std::wstring kProhibitedInName = L"\\:{}[]|;<>?`~";

/// Whether the name holds characters it may not; the printable ones, each followed by a
/// blank, in `listed`.
bool prohibitedCharacters(const AString& name, AString* listed) {
  std::wstring found;
  bool any = false;
  for (wchar_t c : kProhibitedInName)
    if (name.wstr().find(c) != std::wstring::npos) {
      found += std::wstring(1, c) + L" ";
      any = true;
    }
  // Control characters make the name prohibited but are not listed, so the result can be true with
  // an empty list. Listed characters appear once each, in the order of the constant: "A?B:C?"
  // gives ": ? ".
  for (wchar_t c : name.wstr())
    if (c < 0x20 || c == 0x7f) any = true;
  *listed = AString(found);
  return any;
}

// The parameter judged by validateElementNewNameString is not among these; the element itself
// decides about that name.
bool isNameLike(ElementId id) {
  const int32_t v = id.asInt();
  return v == kNameParam || v == kSheetNumberParam || v == kSheetNameParam;
}

/// The value of one element, as the definition stores it; false when it gives none.
bool valueOf(Element* e, const ParamDef& def, ParamStorage* out) {
  // The storage behind `out` must have been created with this definition's storage type, because
  // the pointer is cast to that type without a check.
  const ElementId id = def.getParamId();
  switch (def.getStorageType()) {
  case StorageTypeInt:
    return e->getParamInt(id, static_cast<int*>(out->getVoidPtr())) == ErrSuccess;
  case StorageTypeDouble:
    return e->getParamDouble(id, static_cast<double*>(out->getVoidPtr())) == ErrSuccess;
  case StorageTypeString:
    return e->getParamAString(id, static_cast<AString*>(out->getVoidPtr())) == ErrSuccess;
  default: return false;
  }
}

bool sameValue(StorageTypeEnum type, const ParamStorage& a, const ParamStorage& b) {
  // Both storages must be of `type`. The casts only give access to the pointers; nothing is
  // written through them.
  auto* pa = const_cast<ParamStorage&>(a).getVoidPtr();
  auto* pb = const_cast<ParamStorage&>(b).getVoidPtr();
  switch (type) {
  case StorageTypeInt: return *static_cast<int*>(pa) == *static_cast<int*>(pb);
  // Exactly equal: values a last bit apart are no common value.
  case StorageTypeDouble: return *static_cast<double*>(pa) == *static_cast<double*>(pb);
  case StorageTypeString:
    return static_cast<AString*>(pa)->compare(*static_cast<AString*>(pb)) == 0;
  default: return false;
  }
}

bool contains(const Arr<ElementId>& ids, ElementId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

ElemGrid::ElemGrid(ADocument* doc) : m_pDoc(doc) {}
ElemGrid::~ElemGrid() = default;

void ElemGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  setColCount(2);
  disableRowHeaders();
  setColumnHeader(kNameCol, AString::loadString(kCaptionParameter));
  setColumnHeader(kValueCol, AString::loadString(kCaptionValue));
  const ControlledDocAccess access(m_pDoc);
  // prepareCell stores the definition's control type as the cell's control number, so a control
  // has to be registered under the number its definitions use.
  RegisterControl(kCtrlEdit, std::make_unique<EditControl>(this, kCtrlEdit, access));
  RegisterControl(kCtrlSpin, std::make_unique<SpinControl>(this, kCtrlSpin, access));
  RegisterControl(kCtrlCombo, std::make_unique<ComboControl>(this));
  RegisterControl(kCtrlText, std::make_unique<EditTextButtonControl>(this));
  RegisterControl(kCtrlButton, std::make_unique<ParamButtonControl>(this));
}

// --- cells ---

void ElemGrid::prepareCell(int row, int valueCol, int nameCol, const ParamDefRef& ref) {
  const ParamDef* def = ref.getParamDef(); // warns "could not find paramdef" itself
  if (!def) return;
  GridUnlock unlock(this, true);
  // A name column of -1 means that the caller shows no caption.
  if (nameCol != -1) setCellString(row, nameCol, def->getCaption());
  GridStyle style;
  style.setControl(static_cast<unsigned>(def->getCtrlType()));
  ref.updateStyleChoiceList(style);
  // The stored reference is what getCell and the callbacks use later to find the parameter. No
  // value is set here, so the cell stays without one until setCell fills it.
  setStyleParamDefRef(style, ref);
  StoreStyleRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(valueCol), style,
                   GridStyle::Override);
}

// `value` must point to the type the definition stores; formatString turns it into the text shown
// in the document's units.
void ElemGrid::setCell(int row, int col, const ParamDef* def, const void* value) {
  if (!def) return;
  AString text;
  def->formatString(ControlledConstDocAccess(m_pDoc), value, &text);
  setCellCtrl(row, col, text);
}

void ElemGrid::setCellCtrl(int row, int col, const AString& text) {
  GridUnlock unlock(this, true);
  GridStyle value;
  value.setValue(text);
  StoreStyleRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(col), value,
                   GridStyle::Override);
}

// Without a value the text is emptied and null returned. With a value but no reference both
// outputs stay as the caller set them, so the caller has to start with `hasValue` false, as
// saveGridToElemArr does.
const ParamDef* ElemGrid::getCell(int row, int col, bool* hasValue, AString* text) {
  GridStyle style;
  ComposeStyleRowCol(static_cast<unsigned long>(row), static_cast<unsigned long>(col), style);
  if (!style.hasValue()) {
    *hasValue = false;
    text->clear();
    return nullptr;
  }
  const ParamDefRef* ref = getStyleParamDefRef(style);
  if (!ref) {
    dbgWarn(__LINE__, __FILE__, "could not find paramdef");
    return nullptr;
  }
  *text = style.getValue();
  *hasValue = true;
  return ref->getParamDef();
}

// --- disabled parameters ---

void ElemGrid::getDisabledParams(Arr<ElementId>* out) {
  out->clear();
  const ControlledConstDocAccess access(m_pDoc);
  unsigned long currentRow = 0, currentCol = 0;
  const bool hasCurrent = GetCurrentCell(&currentRow, &currentCol);
  for (int r = 1; r <= getRowCount(); ++r)
    for (int c = 1; c <= getColCount(); ++c) {
      GridStyle style;
      ComposeStyleRowCol(static_cast<unsigned long>(r), static_cast<unsigned long>(c), style);
      if (!getStyleParamDefRef(style)) continue;
      const ParamDef* def = getStyleParamDef(style);
      if (!def || def->getStorageType() == StorageTypeNone) continue;
      AString text = style.getValue();
      // While a cell is being edited its style still holds the old text, so the text is taken from
      // the control. This lets rows follow the user's typing before the cell is validated.
      if (hasCurrent && currentRow == static_cast<unsigned long>(r) &&
          currentCol == static_cast<unsigned long>(c) && IsActiveCurrentCell())
        if (GridControl* control = GetCurrentCellControl()) text = control->getText();
      ParamStorage value(def->getStorageType());
      // A readable value disables only what that value rules out. Text that cannot be read, such
      // as a half-typed number, disables everything the parameter is able to disable.
      if (def->scanString(access, text, value.getVoidPtr(), nullptr))
        def->getDisabledParamIds(value.getVoidPtr(), out);
      else
        def->getAllDisabledParamIds(out);
      // A read-only parameter puts its own id on the list, which disables its own row.
      if (def->isReadOnly()) out->append(def->getParamId());
    }
}

void ElemGrid::disableParams(const Arr<ElementId>& disabled) {
  for (int r = 1; r <= getRowCount(); ++r)
    for (int c = 1; c <= getColCount(); ++c) {
      GridStyle style;
      ComposeStyleRowCol(static_cast<unsigned long>(r), static_cast<unsigned long>(c), style);
      const ParamDefRef* ref = getStyleParamDefRef(style);
      if (!ref) continue;
      const ElementId id = ref->getParamDefId();
      // Cells are enabled as well as disabled, so a row comes back once nothing rules it out. Ids
      // in m_permDisabled stay disabled whatever the other rows hold.
      enableCell(r, c, !(contains(disabled, id) || contains(m_permDisabled, id)), true);
    }
}

// Collecting is finished before any cell is changed, because a value in one row can disable
// parameters in rows above or below it.
void ElemGrid::updateDisable() {
  Arr<ElementId> disabled;
  getDisabledParams(&disabled);
  disableParams(disabled);
}

void ElemGrid::setFirstEnabledCellActive(int col) {
  for (int r = 1; r <= getRowCount(); ++r)
    if (isCellEnabled(r, col)) {
      setActiveCell(r, col);
      return;
    }
  // With no enabled cell in the column there is nothing to activate, so any editing under way is
  // ended.
  CancelEditing();
}

// --- what the user changed ---

void ElemGrid::noteLoadedRows() {
  // Has to run after the rows are filled and before the user can edit, since everything that
  // differs from this snapshot counts as changed. The extra slot lets a row number serve as the
  // index.
  m_validatedRows.clear();
  m_loaded.assign(static_cast<size_t>(std::max(getRowCount(), 0)) + 1, Loaded());
  for (int r = 1; r <= getRowCount(); ++r) {
    GridStyle style;
    ComposeStyleRowCol(static_cast<unsigned long>(r), kValueCol, style);
    m_loaded[static_cast<size_t>(r)] = Loaded{style.hasValue(), style.getValue()};
  }
}

// A row that passed validation counts as changed even if its text is back to the original. A row
// outside the snapshot also counts as changed, so its value is written, not lost.
bool ElemGrid::isRowChanged(int row) {
  if (m_validatedRows.count(row)) return true;
  if (row < 1 || static_cast<size_t>(row) >= m_loaded.size()) return true;
  GridStyle style;
  ComposeStyleRowCol(static_cast<unsigned long>(row), kValueCol, style);
  const Loaded& was = m_loaded[static_cast<size_t>(row)];
  return style.hasValue() != was.hasValue || style.getValue() != was.text;
}

// --- callbacks ---

bool ElemGrid::OnValidateCell(unsigned long row, unsigned long col) {
  if (!AGrid::OnValidateCell(row, col)) return false;
  GridControl* control = GetCurrentCellControl();
  if (!control) return true;
  GridStyle style;
  ComposeStyleRowCol(row, col, style);
  // The same text again is taken without reading it.
  if (control->getText() == style.getValue()) return true;
  const ParamDef* def = getStyleParamDef(style);
  if (!def) {
    if (!getStyleParamDefRef(style)) dbgWarn(__LINE__, __FILE__, "could not find paramdef");
    return false;
  }
  ParamStorage value(def->getStorageType());
  // A parameter without storage has nowhere to put a value, so scanString gets null and only
  // judges the text.
  void* slot = def->getStorageType() == StorageTypeNone ? nullptr : value.getVoidPtr();
  AString message;
  if (!def->scanString(ControlledConstDocAccess(m_pDoc), control->getText(), slot, &message)) {
    SetWarningText(message);
    return false;
  }
  // The mark is never taken back by a later edit: going from "10" to "12" and back to "10" leaves
  // the row marked, and 10 is written as typed, not kept as the unrounded original.
  m_validatedRows.insert(static_cast<int>(row));
  updateDisable();
  return true;
}

void ElemGrid::OnModifyCell(unsigned long row, unsigned long col) {
  AGrid::OnModifyCell(row, col);
  // Runs on each modification, before validation, which is why getDisabledParams reads the
  // control's text.
  updateDisable();
}

bool ElemGrid::OnClickedButtonRowCol(unsigned long row, unsigned long col) {
  GridStyle style;
  if (ComposeStyleRowCol(row, col, style)) {
    const ParamDef* def = getStyleParamDef(style);
    if (!def) {
      if (!getStyleParamDefRef(style)) dbgWarn(__LINE__, __FILE__, "could not find paramdef");
      return false;
    }
    // The action is kept only if the handler reports success and the document then regenerates;
    // otherwise the transaction is aborted and the views are not updated. All elements are
    // registered before the handler can touch them.
    m_pDoc->beginUndoTransaction(kModifyElementAttributes, ElementId(), false);
    for (ElementId id : m_elemIds) m_pDoc->registerElementForUserChange(id);
    // The handler works on a copy, so the grid's own list of elements stays as it is.
    Arr<ElementId> elements = m_elemIds;
    bool end = false;
    if (def->onClickedButton(m_pDoc, elements) && m_pDoc->regenerate() == ErrSuccess) {
      m_pDoc->updateAllViews(nullptr, 0, nullptr);
      end = true;
    }
    m_pDoc->endOrAbortUndoTransaction(end ? EoaType::kEnd : EoaType::kAbort, kModifyTypeAttributes);
  }
  bool result = AGrid::OnClickedButtonRowCol(row, col);
  updateDisable();
  return result;
}

// --- journal names ---

bool ElemGrid::colToDescriptor(int col, AString* out) {
  if (col == kNameCol)
    *out = AString(kNameColDescriptor);
  else if (col == kValueCol)
    *out = AString(kValueColDescriptor);
  else
    return false;
  return true;
}

bool ElemGrid::descriptorToCol(const AString& desc, int* col) {
  if (desc == AString(kNameColDescriptor))
    *col = kNameCol;
  else if (desc == AString(kValueColDescriptor))
    *col = kValueCol;
  else
    return false;
  return true;
}

// --- filling and writing back ---

void loadGridFromElemArr(ElemGrid* grid, const Arr<ElementId>& elements) {
  ADocument* doc = grid->getADoc();
  // The previous lock state is restored at the end, so a caller that had already locked the grid
  // keeps its lock.
  const bool wasLocked = grid->lockUpdate(true);
  grid->setElemIdArr(elements);

  // The parameters every element has, in the order of the last one.
  Arr<ElementId> common;
  // Each pass keeps the ids of the current element that were also in the list so far. If the first
  // element lists 1, 2, 3 and the second 3, 1, 4, the result is 3, 1. No elements give no rows.
  for (int i = 0; i < elements.size(); ++i) {
    Element* e = doc->getElement(elements[i]);
    DBG_ASSERT_MSG(e, "the grid shows an element the document does not have");
    Arr<ElementId> own;
    e->listParams(&own);
    if (i == 0) {
      common = own;
      continue;
    }
    Arr<ElementId> kept;
    for (ElementId id : own)
      if (contains(common, id)) kept.append(id);
    common = kept;
  }

  grid->clear();
  grid->setRowCount(common.size());
  grid->addDisabledLastRow();

  for (int i = 0; i < common.size(); ++i) {
    const ParamDefRef ref(doc, common[i], elements);
    const ParamDef* def = ref.getParamDef();
    // The row stays in place but empty, so row i + 1 goes on matching common[i].
    if (!def) continue;
    const StorageTypeEnum type = def->getStorageType();
    const bool typed =
        type == StorageTypeInt || type == StorageTypeDouble || type == StorageTypeString;
    ParamStorage first(type);
    bool agreed = typed && elements.size() > 0;
    // The first element supplies the value and the others are compared with it. The loop stops at
    // the first difference or at an element that gives no value.
    for (int k = 0; agreed && k < elements.size(); ++k) {
      Element* e = doc->getElement(elements[k]);
      if (k == 0) {
        agreed = valueOf(e, *def, &first);
        continue;
      }
      ParamStorage other(type);
      agreed = valueOf(e, *def, &other) && sameValue(type, first, other);
    }
    // The cell is prepared even when the elements disagree: it then shows no value, and whatever
    // the user types there is written to all of them.
    grid->prepareCell(i + 1, kValueCol, kNameCol, ref);
    if (agreed) grid->setCell(i + 1, kValueCol, def, first.getVoidPtr());
  }
  if (common.size() > 0) grid->setActiveCell(1, kValueCol);
  // The snapshot and the cleared modified flag come after all filling, so that loading does not
  // look like a change by the user.
  grid->noteLoadedRows();
  grid->setModified(false);
  grid->lockUpdate(wasLocked);
}

void loadGridFromElem(ElemGrid* grid, ElementId element) {
  Arr<ElementId> one;
  one.append(element);
  loadGridFromElemArr(grid, one);
}

// Neither registers the elements nor makes them consistent; saveGridToElem does both around this
// call. A refusal returns at once with earlier rows already written, and undoing them is left to
// the caller's transaction.
Err saveGridToElemArr(ElemGrid* grid, const Arr<ElementId>& elements) {
  ADocument* doc = grid->getADoc();
  const ControlledConstDocAccess access(doc);
  for (int r = 1; r <= grid->getRowCount(); ++r) {
    if (!grid->isCellEnabled(r, kValueCol)) continue;
    bool hasValue = false;
    AString text;
    const ParamDef* def = grid->getCell(r, kValueCol, &hasValue, &text);
    // Elements that disagreed keep their separate values unless the user entered a common one.
    if (!hasValue) continue;
    // A row the user left alone keeps the exact value the elements hold, rather than the
    // value its display text rounds to.
    if (!grid->isRowChanged(r)) continue;
    DBG_ASSERT_MSG(def, "a value cell without its parameter");
    const StorageTypeEnum type = def->getStorageType();
    ParamStorage value(type);
    if (type == StorageTypeNone) continue;
    if (!def->scanString(access, text, value.getVoidPtr(), nullptr)) {
      // A validated text always reads; one that does not is left unwritten.
      dbgWarn(__LINE__, __FILE__, "unexpected scanString failure");
      continue;
    }
    const ElementId param = def->getParamId();
    for (ElementId id : elements) {
      Element* e = doc->getElement(id);
      DBG_ASSERT_MSG(e, "writing to an element the document does not have");
      Err err = ErrSuccess;
      switch (type) {
      case StorageTypeInt:
        err = e->setParamInt(param, *static_cast<int*>(value.getVoidPtr()));
        break;
      case StorageTypeDouble:
        err = e->setParamDouble(param, *static_cast<double*>(value.getVoidPtr()));
        break;
      case StorageTypeString: {
        // Every string value is trimmed, not only names, so the checks below judge exactly the
        // text that is stored.
        const AString name = static_cast<AString*>(value.getVoidPtr())->trimmed();
        AString listed;
        if (isNameLike(param) && prohibitedCharacters(name, &listed)) {
          stdMessageBox(kNameProhibited, listed, 0, 0);
          return ErrFailure;
        }
        if (param.asInt() == kJudgedNameParam) {
          StdMessage message(kInvalidInput);
          if (!e->validateElementNewNameString(doc, name, message)) {
            message.messageBox(0, 0);
            return ErrFailure;
          }
        }
        err = e->setParamAString(param, name);
        if (err == ErrSuccess) break;
        // Only an empty or used name or sheet number stops the saving with a message. Other
        // errors, here and for numbers, give a warning, and the loop goes on to the next element.
        if (param.asInt() == kNameParam && (err == ErrEmptyName || err == ErrNameInUse)) {
          stdMessageBox(err == ErrEmptyName ? kNameEmpty : kNameInUse, 0, 0);
          return ErrFailure;
        }
        if (param.asInt() == kSheetNumberParam && (err == ErrEmptyName || err == ErrNameInUse)) {
          stdMessageBox(err == ErrEmptyName ? kSheetNumberEmpty : kSheetNumberInUse, 0, 0);
          return ErrFailure;
        }
        break;
      }
      default: break;
      }
      if (err != ErrSuccess) dbgWarn(__LINE__, __FILE__, "Parameter cannot be set.");
    }
  }
  return ErrSuccess;
}

Err saveGridToElem(ElemGrid* grid, ElementId element) {
  ADocument* doc = grid->getADoc();
  // Registered before the first value is set, so the change belongs to the user's transaction from
  // the start.
  doc->registerElementForUserChange(element);
  Arr<ElementId> one;
  one.append(element);
  const Err err = saveGridToElemArr(grid, one);
  // After a refusal the caller aborts its transaction: nothing to make consistent.
  if (err == ErrSuccess) makeElementsConsistent(doc, one);
  return err;
}
