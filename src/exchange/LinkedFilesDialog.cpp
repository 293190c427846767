// The Linked DXF/DWG Files dialog. Row r of its grid is link r-1 of the document's record
// throughout: every button changes both together, inside its own transaction, and the
// dialog's transaction block makes all of them one step (or none, on Cancel).

#include "exchange/LinkedFilesDialog.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/StdMessage.h"
#include "exchange/ImportSymbol.h"
#include "exchange/LinkedFileInfo.h"
#include "frame/DataExchange.h"
#include "grid/GridExchange.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/BuildingModules.h"
#include "model/Register.h"
#include "tarnel/Debug.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

// Each of these names an undo transaction, and the same one is passed when it begins and when it
// ends or aborts.
constexpr int kAddName = 38645, kRemoveName = 38646, kReloadName = 38648, kUnloadName = 38649;
// "Import Linked File" (38647 is the dropped-file message here).
constexpr int kImportName = 38658;
constexpr int kDirectoryName = 38654;
constexpr unsigned kLoaded = 38651, kUnloaded = 38652, kImported = 38653;
constexpr unsigned kFileNotFound = 38781;
constexpr unsigned kCouldNotReload = 38733, kCouldNotUnlink = 38734, kCouldNotImport = 38735;
// Link cells start at column 1 and row 1, so row 0 and column 0 never hold link data.
constexpr int kNameCol = 1, kStatusCol = 2, kSizeCol = 3, kPathCol = 4;

using ReloadOrImportFn = void (*)(ADocument* doc, ElementId symbol, bool reload);

// The constant exists for its initializer, which registers the template during static
// initialization, before a dialog can ask for it by kTemplateId.
const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = linkedfilesdialog;
  registerDialogTemplate(
      DialogTemplate{D::kTemplateId,
                     {{D::kGrid, K::Custom, L"", WS_GROUP, L"GXWND", CRect{0, 0, 480, 200}},
                      {D::kAddLink, K::Button, L"&Add Link...", WS_GROUP},
                      {D::kRemove, K::Button, L"R&emove"},
                      {D::kReload, K::Button, L"&Reload"},
                      {D::kUnload, K::Button, L"&Unload"},
                      {D::kImport, K::Button, L"&Import"},
                      {0, K::Static, L"Project Path:"},
                      {D::kPath, K::Edit, L"", WS_GROUP},
                      {D::kBrowse, K::Button, L"&Browse..."},
                      {IDOK, K::Button, L"OK", WS_GROUP},
                      {IDCANCEL, K::Button, L"Cancel"}},
                     L"Linked DXF/DWG Files"});
  return true;
}();

// Accepts both kinds of slash: "C:\plans\a.dwg" gives "a.dwg". A path without a slash comes back
// whole, and one that ends in a slash gives an empty name.
AString nameOnly(const AString& path) {
  const std::wstring& full = path.wstr();
  const size_t slash = full.find_last_of(L"/\\");
  return AString(slash == std::wstring::npos ? full : full.substr(slash + 1));
}

} // namespace

// --- the grid ---

void LinkedFilesGrid::OnGridInitialUpdate() {
  AGrid::OnGridInitialUpdate();
  setColCount(4);
  setColumnHeader(kNameCol, AString(L"Linked File"));
  setColumnHeader(kStatusCol, AString(L"Status"));
  setColumnHeader(kSizeCol, AString(L"Size"));
  setColumnHeader(kPathCol, AString(L"Saved Path"));
  SetScrollBarMode(true, ScrollBarAlways);
}

void LinkedFilesGrid::showText(int row, int col, const AString& text) {
  // Shown, not edited; the cells still take the current cell and selections.
  setCellString(row, col, text);
  enableCell(row, col, true, false);
}

// The size is 64 bits wide here, although the record stores 32, so a freshly added link can show
// its true size.
void LinkedFilesGrid::showLink(int row, const AString& fileNameOnly, int status, int64_t size,
                               const AString& fullName) {
  showText(row, kNameCol, fileNameOnly);
  setStatusText(row, status);
  showText(row, kSizeCol, linkedfilesdialog::sizeText(size));
  showText(row, kPathCol, fullName);
}

void LinkedFilesGrid::setStatusText(int row, int status) {
  showText(row, kStatusCol, linkedfilesdialog::statusText(status));
}

// Returns the rows a button works on, ascending and without duplicates, because the set merges
// overlapping ranges. Ranges are clipped to the link rows: with five rows, selections 0 to 2 and 2
// to 9 give 1, 2, 3, 4, 5. onRemove and onReloadOrImport rely on the ascending order when they
// walk the rows backwards.
Arr<int> LinkedFilesGrid::actedOnRows() {
  std::set<int> rows;
  const int count = getRowCount();
  for (const GridRange& range : GetSelectedRanges())
    for (unsigned long r = std::max(range.top, 1ul);
         r <= range.bottom && static_cast<int>(r) <= count; ++r)
      rows.insert(static_cast<int>(r));
  // With no link row selected, the row of the active cell stands in for a selection. If that is
  // not a link row either, the result is empty and the button's loop does nothing.
  int row = 0, col = 0;
  if (rows.empty() && getActiveCell(&row, &col) && row > 0 && row <= count) rows.insert(row);
  Arr<int> out;
  for (int r : rows) out.append(r);
  return out;
}

// Decides whether the row buttons are enabled, from the active cell alone and not from the
// selected ranges. The corner cell, row 0 and column 0, counts as long as the grid has rows.
bool LinkedFilesGrid::hasRowSelection() {
  int row = 0, col = 0;
  if (!getActiveCell(&row, &col)) return false;
  if (row > 0) return true;
  return col == 0 && getRowCount() > 0;
}

// --- the dialog ---

linkedfilesdialog::linkedfilesdialog(ADocument* doc, ElementId drawing, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pDoc(doc), m_drawingId(drawing) {
  // Adding a link needs a document that is not in sketch mode; the null test comes first because
  // the handler may run without one.
  onCommand(kAddLink, {}, [this](CCmdUI& ui) { ui.Enable(m_pDoc && !m_pDoc->inSketchMode()); });
  auto rowsSelected = [this](CCmdUI& ui) { ui.Enable(m_grid.hasRowSelection()); };
  for (int id : {kRemove, kReload, kUnload, kImport})
    onCommand(static_cast<unsigned>(id), {}, rowsSelected);
}

// m_blockOpen is true from the end of OnInitDialog until OnOK or OnCancel closes the block, so
// this abort runs only when neither of them did.
linkedfilesdialog::~linkedfilesdialog() {
  // However the dialog ends, nothing it did stays half open.
  if (m_blockOpen && m_pDoc)
    m_pDoc->getUndoMgrForWrite()->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
}

// Units step at powers of 1024, and bytes are shown without a unit: 1023 gives "1023", 1536 gives
// "1.5 KB" and 1572864 gives "1.50 MB". The cast to int loses nothing for file sizes, as that
// branch only sees values below 1024.
AString linkedfilesdialog::sizeText(int64_t bytes) {
  constexpr int64_t kKB = 1024, kMB = 1024 * 1024, kGB = 1024 * 1024 * 1024;
  if (bytes < kKB) return AString::format(L"%d", static_cast<int>(bytes));
  if (bytes < kMB) return AString::format(L"%.1lf KB", static_cast<double>(bytes) / kKB);
  if (bytes < kGB) return AString::format(L"%.2lf MB", static_cast<double>(bytes) / kMB);
  return AString::format(L"%.2lf GB", static_cast<double>(bytes) / kGB);
}

AString linkedfilesdialog::statusText(int status) {
  return AString::loadString(status == LFS_Loaded     ? kLoaded
                             : status == LFS_Unloaded ? kUnloaded
                                                      : kImported);
}

LinkedFileInfo* linkedfilesdialog::links() const {
  return getOrCreateAppInfo<LinkedFileInfo>(m_pDoc, AIT_LinkedFileInfo);
}

bool linkedfilesdialog::OnInitDialog() {
  const bool result = ADialog::OnInitDialog();
  m_grid.setDialogCore(journalCore());
  m_grid.initToUserControl(kGrid, this);
  LinkedFileInfo* record = links();
  AString path;
  record->usePathName(&path);
  setControlText(kPath, path);
  // The rows must exist before showLink writes into them; link i goes to row i + 1.
  m_grid.setRowCount(record->getNumLinks());
  for (int i = 0; i < record->getNumLinks(); ++i)
    m_grid.showLink(i + 1, record->getFileNameOnly(i), record->getStatus(i), record->getSize(i),
                    record->getFullName(i));
  // Opened after the grid is filled and before a button can act, so the transactions of all the
  // buttons fall inside the block that Cancel aborts.
  m_pDoc->getUndoMgrForWrite()->beginUndoTransactionBlock();
  m_blockOpen = true;
  updateDialogControls();
  return result;
}

void linkedfilesdialog::DoDataExchange(CDataExchange* dx) { DDV_AGridWnd(dx, m_grid); }

void linkedfilesdialog::onCommand(int id) {
  switch (id) {
  case kAddLink: onAddLink(); break;
  case kRemove: onRemove(); break;
  case kReload: onReloadOrImport(true); break;
  case kImport: onReloadOrImport(false); break;
  case kUnload: onUnload(); break;
  case kBrowse: onBrowse(); break;
  default: ADialog::onCommand(id); return;
  }
  // A command may have added or removed rows or moved the active cell, so the enabled states are
  // worked out again. Commands passed to the base class return before this.
  updateDialogControls();
}

void linkedfilesdialog::end(int name) { m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, name); }
void linkedfilesdialog::abort(int name) {
  m_pDoc->endOrAbortUndoTransaction(EoaType::kAbort, name);
}

// Closes the transaction that the calling button opened, so it must be called exactly once, as the
// last step. On ErrFailure the error is posted and that one transaction is aborted, while the
// dialog's block stays open and earlier buttons keep their work. Other results count as success.
void linkedfilesdialog::regenerateAndEnd(int name, unsigned failure) {
  if (m_pDoc->regenerate() == ErrFailure) {
    m_pDoc->postError(false, false, failure, qel::Set<ElementId>(), 0, nullptr, nullptr, 0);
    abort(name);
    return;
  }
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  end(name);
}

// Removes the import category of the link's symbol. It goes from index to symbol to category, so
// call it while the record still has the link and the symbol still exists. A missing symbol or one
// of another type yields an invalid category, which is worth a warning only if the link claims to
// be loaded.
void linkedfilesdialog::dropCategory(int index) {
  LinkedFileInfo* record = links();
  auto* symbol = dynamic_cast<ImportSymbol*>(m_pDoc->getElement(record->getSymbolId(index)));
  const ElementId category = symbol ? symbol->getCategoryId() : ElementId();
  if (category.isValid())
    m_pDoc->getStyleSettingsForWrite()->getCategoryTableForWrite()->removeCategory(category);
  else if (record->getStatus(index) == LFS_Loaded)
    dbgWarn(__LINE__, __FILE__, "Linked Import Symbol is loaded and it has no category!");
}

// The link is built up in one transaction, and each failure aborts it and returns before the grid
// is touched. The grid and the record are extended together at the end, once the import, the
// regeneration and the file check have all passed.
void linkedfilesdialog::onAddLink() {
  const int row = m_grid.getRowCount() + 1;
  m_pDoc->beginUndoTransaction(kAddName, ElementId(), false);
  const AString path = getControlText(kPath);
  // The flag is on only while the import runs and is switched off below after success. On the
  // failure path the abort takes it back along with the path.
  links()->setUsePathName(true, path);
  auto* drawing = dynamic_cast<DBDrawing*>(m_pDoc->getElement(m_drawingId));
  ImportFileData* data = nullptr;
  ElementId symbolId;
  // A missing drawing is treated like a failed import.
  const Err imported = drawing ? drawing->import(&data, true, &symbolId) : ErrFailure;
  // Takes ownership of what the import handed out, so the description is freed on every return
  // path. It must outlive the uses of its names below.
  const Owner<ImportFileData> description(data);
  if (imported != ErrSuccess || !description || m_pDoc->regenerate() == ErrFailure) {
    // A cancelled or failed import leaves nothing, the link directory included.
    abort(kAddName);
    return;
  }
  links()->setUsePathName(false, path);
  auto* master = dynamic_cast<MasterImportSymbol*>(m_pDoc->getElement(symbolId));
  const AString fullName = description->getFullName();
  std::error_code error;
  // The error_code overload reports a missing file through error instead of throwing. The size
  // means nothing until error has been tested.
  const auto size = std::filesystem::file_size(std::filesystem::path(fullName.wstr()), error);
  if (!master || error) {
    // The file just read is gone (or is no file): the link is not made.
    stdMessageBox(kFileNotFound);
    abort(kAddName);
    return;
  }
  master->linkSymbol();
  // An import that gives no short name gets one cut from the full path.
  const AString fileName = description->getFileNameOnly().isEmpty()
                               ? nameOnly(fullName)
                               : description->getFileNameOnly();
  // The record holds 32 bits, so larger sizes are capped at 2147483647. A 3 GB file shows as "3.00
  // GB" now and as "2.00 GB" when the dialog is next filled from the record.
  const int32_t bytes = size > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(size);
  m_grid.setRowCount(row);
  m_grid.showLink(row, fileName, LFS_Loaded, static_cast<int64_t>(size), fullName);
  // Appending gives the link index row - 1, which keeps it in step with the grid row just shown.
  links()->addLinkData(symbolId, fileName, LFS_Loaded, bytes, fullName);
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  end(kAddName);
}

void linkedfilesdialog::onRemove() {
  m_pDoc->beginUndoTransaction(kRemoveName, ElementId(), false);
  const Arr<int> rows = m_grid.actedOnRows();
  // Works from the bottom up so that the rows still to be handled keep their numbers. With rows 2
  // and 4 chosen, 4 goes first and 2 still names the same link; the other way round, the old row 4
  // would have become 3.
  for (int i = rows.size() - 1; i >= 0; --i) {
    const int r = rows[i];
    LinkedFileInfo* record = links();
    if (r - 1 >= record->getNumLinks()) continue;
    const ElementId symbol = record->getSymbolId(r - 1);
    // Must come before the symbol is deleted, because the category is read from it.
    dropCategory(r - 1);
    // The symbol may already be gone, for instance when an earlier row named the same one; the
    // link and its row are removed all the same.
    if (m_pDoc->getElement(symbol)) m_pDoc->deleteElementAndChildren(symbol);
    links()->removeLinkData(r - 1, r - 1);
    m_grid.RemoveRows(static_cast<unsigned long>(r), static_cast<unsigned long>(r));
  }
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  end(kRemoveName);
}

void linkedfilesdialog::onReloadOrImport(bool reload) {
  const int name = reload ? kReloadName : kImportName;
  m_pDoc->beginUndoTransaction(name, ElementId(), false);
  // The function is found by its name at run time, so the compiler cannot check it:
  // ReloadOrImportFn has to match the signature the module really exports.
  auto fn =
      buildingModules::lookupDllFncAs<ReloadOrImportFn>(kMauvelDll, "reloadOrImportLinkedInstance");
  if (!fn) {
    // A module without the function cannot do it: said, and nothing changes.
    dbgWarn(__LINE__, __FILE__, "the building module lacks reloadOrImportLinkedInstance");
    stdMessageBox(reload ? kCouldNotReload : kCouldNotImport);
    abort(name);
    return;
  }
  const Arr<int> rows = m_grid.actedOnRows();
  for (int k = 0; k < rows.size(); ++k) {
    // Reload from the first row on; Import from the last, since each imported row goes.
    const int r = reload ? rows[k] : rows[rows.size() - 1 - k];
    if (r - 1 >= links()->getNumLinks()) continue;
    // Copied out first, because on Import the link that holds it is removed further down.
    const ElementId symbol = links()->getSymbolId(r - 1);
    dropCategory(r - 1);
    fn(m_pDoc, symbol, reload);
    if (reload) {
      // The function returns nothing, so the outcome is read from the link's status. A row that is
      // not loaded afterwards brings up a message, and the loop goes on with the next one.
      if (links()->getStatus(r - 1) == LFS_Loaded)
        m_grid.setStatusText(r, LFS_Loaded);
      else
        stdMessageBox(kFileNotFound);
    } else {
      // An imported drawing is no longer a link, so its entry and its grid row go together. The
      // symbol itself is not deleted here, unlike in onRemove.
      links()->removeLinkData(r - 1, r - 1);
      m_grid.RemoveRows(static_cast<unsigned long>(r), static_cast<unsigned long>(r));
    }
  }
  // One regeneration covers all the rows, so a failure takes back the whole pass and not just one
  // row.
  regenerateAndEnd(name, reload ? kCouldNotReload : kCouldNotImport);
}

// Empties the symbol but keeps it and its link, so the row stays in the grid and can be reloaded
// later.
void linkedfilesdialog::onUnload() {
  m_pDoc->beginUndoTransaction(kUnloadName, ElementId(), false);
  for (int r : m_grid.actedOnRows()) {
    LinkedFileInfo* record = links();
    if (r - 1 >= record->getNumLinks()) continue;
    const ElementId symbol = record->getSymbolId(r - 1);
    // Read before setStatus overwrites it; the warning below would otherwise test the new status
    // and never appear.
    const bool wasLoaded = record->getStatus(r - 1) == LFS_Loaded;
    m_pDoc->registerElementForUserChange(symbol);
    auto* master = dynamic_cast<MasterImportSymbol*>(m_pDoc->getElement(symbol));
    // Fetched before resetMaster, so the id does not depend on what the reset leaves in the
    // symbol.
    const ElementId category = master ? master->getCategoryId() : ElementId();
    if (master) {
      master->resetMaster(m_pDoc);
      master->postImportTouch(nullptr);
    }
    m_grid.setStatusText(r, LFS_Unloaded);
    record->setStatus(r - 1, LFS_Unloaded);
    // The same rule as in dropCategory, applied to the category and status saved above, since the
    // reset and the status change have already happened by now.
    if (category.isValid())
      m_pDoc->getStyleSettingsForWrite()->getCategoryTableForWrite()->removeCategory(category);
    else if (wasLoaded)
      dbgWarn(__LINE__, __FILE__, "Linked Import Symbol is loaded and it has no category!");
  }
  regenerateAndEnd(kUnloadName, kCouldNotUnlink);
}

// The chosen folder goes only into the edit control. The record receives it on OK, or earlier when
// Add Link reads the control.
void linkedfilesdialog::onBrowse() {
  ADirSelectDlg folder(true, AString(), getControlText(kPath), this, 0);
  if (folder.doModal() == IDOK) setControlText(kPath, folder.getPath());
}

void linkedfilesdialog::OnOK() {
  // A failed exchange leaves the dialog and its undo block open, so the user can go on or cancel.
  if (!UpdateData(true)) return;
  // The directory is stored in a transaction of its own, which has to end before the block around
  // it is closed.
  m_pDoc->beginUndoTransaction(kDirectoryName, ElementId(), false);
  links()->setUsePathName(false, getControlText(kPath));
  end(kDirectoryName);
  m_pDoc->getUndoMgrForWrite()->endOrAbortUndoTransactionBlock(EoaType::kEnd, false);
  // Tells the destructor that the block is closed; otherwise it would try to abort it.
  m_blockOpen = false;
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  EndDialog(IDOK);
}

void linkedfilesdialog::OnCancel() {
  // Everything done in the dialog is taken back.
  m_pDoc->getUndoMgrForWrite()->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
  // The block is already aborted, so the destructor must not do it again.
  m_blockOpen = false;
  m_pDoc->updateAllViews(nullptr, 0, nullptr);
  EndDialog(IDCANCEL);
}
