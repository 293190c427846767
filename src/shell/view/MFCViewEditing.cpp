// The graphic view window's editing commands: Delete, Cut and Copy of the document's
// selection, Cancel of the running tool, the undo manager's two switches, and the commands
// that open the document's dialogs.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/DocumentExchange.h"
#include "model/Element.h"
#include "model/Register.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/DBViewInfo.h"

#include <string>

namespace {

// Both the begin and the end of the delete transaction pass this id.
constexpr int kDeleteSelectionName = 10047;
// Posted once per deletion, however many of the removed elements were locked.
constexpr unsigned kLockedObjectsDeleted = 10909;
constexpr int kUnnamedTransaction = -2;
// The building module is asked at most this many times for more elements to copy.
constexpr int kLastCopyPass = 10;
constexpr int kLinkCommand = 33279;
constexpr int kAddViewCommand = 33132;
constexpr int kFamilyTypesCommand = 33203;
constexpr int kFamilyDeleteCommand = 33225;
// The building module's family dialogs, given the document.
using FamilyDialogFn = void (*)(ADocument* doc);

// Asks the active view's canvas rather than this window's own getCanvas(), and gives null when
// there is no canvas or it has no view.
DBView* activeViewElement() {
  Canvas* canvas = getActiveMFCViewCanvas();
  return canvas ? canvas->getDBView() : nullptr;
}

// Whether a pick, or the whole element it names, is among the picks.
PickPredicate pickIsAmong(const Arr<Pick*>& picks) {
  // The lambda keeps a reference to the array, so the predicate must not outlive it or be used
  // after the array changes. A whole-element pick of element 7 covers a pick of one part of 7; a
  // part pick covers only picks equal to itself. Null entries are skipped.
  return PickPredicate([&picks](const Pick& p) {
    for (const Pick* q : picks)
      if (q && (q->equalTo(p) || (q->isWholeElement() && q->getElementId() == p.getElementId())))
        return true;
    return false;
  });
}

} // namespace

// Decides whether the menu entries are enabled. A running tool can veto, no tool means no veto,
// and the transaction must be clean because deleteOrCopySelection refuses to work otherwise. Cut
// and Copy ask allPicksDeletable; Delete is content with anyPickDeletable, since the deletion
// drops the elements that refuse.
bool MFCView::canDeleteOrCopy(bool forCopy) const {
  ADocument* doc = GetDocument()->getADocument();
  if (!doc) return false;
  Editor* tail = getDocTailEditor();
  bool ok = tail ? tail->enableDeleteButton() : true;
  ok = ok && doc->getUndoMgr()->isTransactionClean();
  if (!ok) return false;
  ModScope* selection = doc->getModScope();
  if (!selection || selection->getPicksArr().isEmpty()) return false;
  const DBView* view = activeViewElement();
  return forCopy ? allPicksDeletable(view, doc, selection->getPicksArr())
                 : anyPickDeletable(view, doc, selection->getPicksArr());
}

// Grows the request pass by pass until the exchange answers Kept, the only result that returns
// true. The caller must have checked the document, which is used here without a test. The
// transaction opened here is closed on both ways out.
bool MFCView::copySelection(const Arr<ElementId>& ids) {
  ADocument* doc = GetDocument()->getADocument();
  DocumentExchange* exchange = doc->getDocumentExchange();
  Canvas* canvas = getCanvas();
  ElementId viewId = canvas && canvas->getDBView() ? canvas->getDBView()->id() : ElementId();
  doc->beginUndoTransaction(kUnnamedTransaction, ElementId(), false);
  // A set, so an id that is selected and later reported again is requested once.
  qel::Set<ElementId> request;
  for (ElementId id : ids) request.insert(id);
  for (int pass = 0;; ++pass) {
    Arr<ElementId> more;
    DocumentExchange::CopyPass result = exchange ? exchange->copyPass(request, viewId, pass, &more)
                                                 : DocumentExchange::CopyPass::Unavailable;
    if (result == DocumentExchange::CopyPass::Kept) {
      doc->endOrAbortUndoTransaction(EoaType::kEnd, kUnnamedTransaction);
      return true;
    }
    bool stop =
        result != DocumentExchange::CopyPass::Retry && result != DocumentExchange::CopyPass::GiveUp;
    // Stops an exchange that keeps answering Retry. Passes count from 0 and the test follows the
    // call, so passes 0 to 11 can run before the warning.
    if (!stop && pass > kLastCopyPass) {
      dbgWarn(__LINE__, __FILE__, "infinite loop in newCuttingEnvironment");
      stop = true;
    }
    // Only Retry with further ids goes round again; with none, the next pass would repeat the same
    // request. Aborting drops whatever the earlier passes changed in the document.
    if (stop || result == DocumentExchange::CopyPass::GiveUp || more.isEmpty()) {
      if (result == DocumentExchange::CopyPass::Unavailable)
        dbgWarn(__LINE__, __FILE__, "Copying needs document exchange.", "nothing is copied");
      doc->endOrAbortUndoTransaction(EoaType::kAbort, kUnnamedTransaction);
      return false;
    }
    for (ElementId id : more) request.insert(id);
  }
}

// Delete passes (true, false), Cut (true, true) and Copy (false, true). Copying comes first and
// has its own transaction, so a Cut whose copy fails deletes nothing.
void MFCView::deleteOrCopySelection(bool erase, bool copy) {
  ADocument* doc = GetDocument()->getADocument();
  ModScope* selection = doc ? doc->getModScope() : nullptr;
  if (!selection || selection->getPicksArr().isEmpty()) return;
  bool clean = doc->getUndoMgr()->isTransactionClean();
  DBG_ASSERT_MSG(clean, "Delete, Cut or Copy inside an open transaction");
  if (!clean) return;
  Arr<ElementId> ids;
  selection->getSelectedElements(ids);
  deleteDBViewOrViewerFromElems(activeViewElement(), ids);
  if (ids.isEmpty()) return;
  if (copy && !copySelection(ids)) return;
  if (!erase) return;

  // Elements gone meanwhile, or that refuse to go, stay; locked ones go and are reported.
  const Arr<Pick*>& picks = selection->getPicksArr();
  // The predicate reads the live selection through this reference, so the loop below has to finish
  // before clearSelected.
  PickPredicate among = pickIsAmong(picks);
  bool locked = false;
  // Runs backwards because removeAt shifts the later entries down. With ids 4, 9, 12, removing
  // index 1 moves 12 there, and 12 has already been checked.
  for (int i = ids.size() - 1; i >= 0; --i) {
    Element* element = doc->getElement(ids[i]);
    if (!element || !element->canDeletePick(Pick(ids[i]), among)) {
      ids.removeAt(i);
      continue;
    }
    // Noted now, while the element still exists; elements dropped above do not count.
    if (element->isLocked()) locked = true;
  }
  doc->beginUndoTransaction(kDeleteSelectionName, ElementId(), false);
  doc->clearRegenSteps();
  // Cleared before the elements go, so the selection does not keep picks of deleted elements. The
  // ids to delete are already in their own list.
  selection->clearSelected();
  doc->deleteElementsAndChildren(ids);
  if (locked)
    doc->postError(false, false, kLockedObjectsDeleted, qel::Set<ElementId>(), 0, nullptr, nullptr,
                   0);
  // A nonzero result aborts the transaction, so the deletion stands only if the document
  // regenerates.
  bool regenerated = doc->regenerate() == 0;
  doc->updateAllViews(nullptr, 0, nullptr);
  doc->endOrAbortUndoTransaction(regenerated ? EoaType::kEnd : EoaType::kAbort,
                                 kDeleteSelectionName);
}

// Also called before a dropped family is loaded and before a placement tool starts, so that their
// transactions open after the old tool has ended.
void MFCView::cancelEditing() {
  ADocument* doc = GetDocument()->getADocument();
  UndoMgrInterface* undo = doc ? doc->getUndoMgrForWrite() : nullptr;
  // Read before endEditing, which is told -1 for a clean state or no undo manager and -3
  // otherwise. A transaction still open afterwards is aborted.
  bool clean = !undo || undo->isTransactionClean();
  GetDocument()->endEditing(clean ? -1 : -3);
  if (undo && undo->isInATransaction())
    doc->endOrAbortUndoTransaction(EoaType::kAbort, kUnnamedTransaction);
}

void MFCView::registerEditingCommands() {
  m_commands.onCommand(
      32778, [this](unsigned) { deleteOrCopySelection(true, false); },
      [this](CCmdUI& ui) { ui.Enable(canDeleteOrCopy(false)); });
  m_commands.onCommand(
      57635, [this](unsigned) { deleteOrCopySelection(true, true); },
      [this](CCmdUI& ui) { ui.Enable(canDeleteOrCopy(true)); });
  m_commands.onCommand(
      57634, [this](unsigned) { deleteOrCopySelection(false, true); },
      [this](CCmdUI& ui) { ui.Enable(canDeleteOrCopy(true)); });
  // The Cancel entry of the context menu carries this same id, so choosing it there ends up here.
  m_commands.onCommand(32793, [this](unsigned) { cancelEditing(); });
  m_commands.onCommand(
      33042,
      [this](unsigned) {
        ADocument* doc = GetDocument()->getADocument();
        if (!doc) return;
        UndoMgrInterface* undo = doc->getUndoMgrForWrite();
        // The flush comes before the switch in both directions.
        undo->flushUndoManager();
        if (undo->isUndoEnabled())
          undo->disableUndo(false);
        else
          undo->enableUndo(false);
      },
      [this](CCmdUI& ui) {
        ADocument* doc = GetDocument()->getADocument();
        bool on = doc && doc->getUndoMgr()->isUndoEnabled();
        ui.Enable(true);
        // The text names what the next click will do, not the present state. Without a document it
        // reads "Enable Undo" and the command does nothing.
        ui.SetText(AString(on ? L"Disable Undo" : L"Enable Undo"));
      });
  m_commands.onCommand(32960, [this](unsigned) { exportDrawing(); });
  // The import uses this number for its transaction too.
  m_commands.onCommand(32959, [this](unsigned) { importIntoDrawing(); });
  m_commands.onCommand(33226, [this](unsigned) {
    if (ADocument* doc = GetDocument()->getADocument())
      doc->getUndoMgrForWrite()->flushUndoManager();
  });
  registerDocumentDialogCommands();
}

// The document's dialogs that the window opens: the linked drawing files of its drawing,
// a view to add to its sheet, and the family's types or the families to delete, which the
// building module shows.
void MFCView::registerDocumentDialogCommands() {
  // False without a document as well. The handlers below capture this lambda by value, because the
  // local is gone when they run.
  auto isFamily = [this] {
    ADocument* doc = GetDocument()->getADocument();
    return doc && doc->getOwnerFamilyId().isValid();
  };
  m_commands.onCommand(kLinkCommand, [this](unsigned) {
    Canvas* canvas = getCanvas();
    if (!GetDocument()->getADocument() || !canvas) return;
    ShellDialogData data;
    data.document = GetDocument();
    data.element = canvas->getDBDrawingId().asInt();
    runShellDialog(ShellDialog::LinkedFiles, data);
  });
  m_commands.onCommand(
      kAddViewCommand,
      [this](unsigned) {
        Canvas* canvas = getCanvas();
        if (!GetDocument()->getADocument() || !canvas) return;
        ShellDialogData data;
        data.document = GetDocument();
        data.canvas = canvas;
        runShellDialog(ShellDialog::AddView, data);
      },
      [this, isFamily](CCmdUI& ui) {
        // Offered only in a drafting view of a document that is not a family.
        ui.Enable(getCanvas() && getCanvas()->getViewType() == VT_Drafting && !isFamily());
      });
  // The function is looked up by name at each click, so a missing one costs a warning then and
  // does not hinder registration.
  auto moduleDialog = [this](const char* name) {
    ADocument* doc = GetDocument()->getADocument();
    if (!doc) return;
    auto dialog = buildingModules::lookupDllFncAs<FamilyDialogFn>(kBriskoDll, name);
    if (!dialog) {
      dbgWarn(__LINE__, __FILE__, (std::string(name) + " is missing").c_str(),
              "the dialog is not shown");
      return;
    }
    dialog(doc);
  };
  m_commands.onCommand(
      kFamilyTypesCommand, [moduleDialog](unsigned) { moduleDialog("doFamilyTypeDialog"); },
      [isFamily](CCmdUI& ui) { ui.Enable(isFamily()); });
  // Enabled without a document too, since isFamily is false then; moduleDialog returns before the
  // lookup in that case.
  m_commands.onCommand(
      kFamilyDeleteCommand, [moduleDialog](unsigned) { moduleDialog("doFamilyDeleteDialog"); },
      [isFamily](CCmdUI& ui) { ui.Enable(!isFamily()); });
}
