// The document's sketch, debug, family and settings commands. The building modules do the
// work through functions looked up by name; the document opens and closes the undo
// transactions around them (ended on success, aborted otherwise).
#include "shell/document/MFCDoc.h"

#include "canvas/Canvas.h"
#include "family/FamilyBase.h"
#include "frame/MessageBox.h"
#include "model/ADocWarnings.h"
#include "model/ADocument.h"
#include "model/ADocumentFailure.h"
#include "model/AppInfo.h"
#include "model/AppearanceInfo.h"
#include "model/BuildingModules.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/Register.h"
#include "params/SymbolIdMgr.h"
#include "regen/RegenDriver.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/ShellPaste.h"
#include "shell/document/ViewKindTests.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

namespace {

using DocFn = void (*)(ADocument* doc);
using DocIntFn = int (*)(ADocument* doc);
using DocBoolFn = bool (*)(ADocument* doc);
using DocViewTypeFn = int (*)(ADocument* doc, int viewType);
using DocViewFn = int (*)(ADocument* doc, DBView* view);
using BeginFamilyFn = int (*)(ADocument* doc, ElementId category);
using SymbolAttribDlgFn = int (*)(ADocument* doc, ElementId view, ElementId type, ElementId element,
                                  int flags, Element::SymbolTestFunc test, int helpId, int extra);
using UpdateToggleFn = void (*)(ADocument* doc, CCmdUI* ui);

// The attribute and host dialogs end their transaction on this result; whatever else they return
// aborts it.
constexpr int kIdOk = 1;
constexpr int kAutodim = 33075;
constexpr int kRegenAll = 33282;
constexpr int kReviewWarnings = 33352;
constexpr int kLoadFamily = 10340;
constexpr int kFamily = 10012;
constexpr int kFamilyAddHost = 33066;
constexpr int kModifyTypeAttributes = 10208;
constexpr int kAutoClip = 33222;
constexpr int kReallyCrash = 10701;
// The category of command 33118, and the fallback for ids of the range 33261 to 33276 that have no
// category of their own.
constexpr int kGenericModels = -2000003;
// Given by onFinishFamily as the abort's name, in place of kFamily, when the module reports a
// failure.
constexpr int kCurrentCommand = -2;

// Yields 0 when no canvas is active, so the sketch functions that receive it must accept 0 as well
// as real view types.
int activeViewType() {
  Canvas* canvas = getActiveCanvas();
  return canvas ? static_cast<int>(canvas->getViewType()) : 0;
}

// Null also when the active canvas shows another document, so a command never opens a transaction
// on m_pADoc and then works on a foreign view. The canvas is dereferenced only after the view has
// been found, which proves it is not null.
DBView* activeViewOf(const ADocument* doc) {
  Canvas* canvas = getActiveCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  return view && canvas->getADocument() == doc ? view : nullptr;
}

// False for a null document. Update handlers rely on this when they go on to
// m_pADoc->inSketchMode() after an && without a null test of their own.
bool isProject(const ADocument* doc) { return doc && !doc->getOwnerFamilyId().isValid(); }

// A function of a building module whose absence the command cannot do without.
template <class Fn> Fn required(const char* module, const char* name) {
  // Looked up each time a command runs, not when it is registered, so an absent function costs one
  // warning at the moment of use. The result may be null and callers must test it before the call.
  Fn fn = buildingModules::lookupDllFncAs<Fn>(module, name);
  if (!fn)
    dbgWarn(__LINE__, __FILE__, name,
            "is missing in the building module; the command does nothing");
  return fn;
}

// One transaction named by a command: aborted unless it was finished.
class Transaction {
public:
  // The transaction opens on construction and doc is dereferenced at once, so callers test the
  // document, module function and view first. The family commands pass the owner family as the
  // element; the others leave the id invalid.
  Transaction(ADocument* doc, int name, ElementId on = ElementId()) : m_pDoc(doc), m_name(name) {
    m_pDoc->beginUndoTransaction(name, on, false);
  }
  // Covers early returns and exceptions between the start and finish(). After finish() it does
  // nothing, so the transaction is not closed twice.
  ~Transaction() {
    if (!m_done) m_pDoc->endOrAbortUndoTransaction(EoaType::kAbort, m_name);
  }
  // A copy would carry its own m_done and close the same transaction a second time.
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // Call it at most once. m_done is set before the call, so if closing throws, the destructor does
  // not try again. abortName counts only on an abort, and 0 keeps the command's name:
  // finish(false, -2) aborts under -2, while finish(true, -2) still ends under m_name.
  void finish(bool ok, int abortName = 0) {
    m_done = true;
    m_pDoc->endOrAbortUndoTransaction(ok ? EoaType::kEnd : EoaType::kAbort,
                                      ok || !abortName ? m_name : abortName);
  }

private:
  // Not owned: the document must outlive the transaction, because the destructor may still call
  // it.
  ADocument* m_pDoc;
  int m_name;
  bool m_done = false;
};

} // namespace

// The handlers capture this and read m_pADoc when they run, so a document set or cleared after
// registration is respected. An update handler only governs the menu; the command's own handler
// has to repeat the tests it depends on.
void MFCDoc::registerEditingCommands() {
  // The clipboard.
  onCommand(
      cmd::kPaste, [this](unsigned) { onPaste(); },
      [this](CCmdUI& ui) {
        ShellPaste* paste = ShellPaste::of(m_pADoc);
        ui.Enable(paste && paste->canPasteClipboard());
      });
  onCommand(
      cmd::kPasteAligned, [this](unsigned) { onPasteAligned(); },
      [this](CCmdUI& ui) { ui.Enable(canPasteAligned()); });
  onCommand(
      kReviewWarnings, [this](unsigned) { onReviewWarnings(); },
      [this](CCmdUI& ui) {
        // Without a document the collection is null and the entry is greyed, the same outcome as
        // an empty list.
        ADocWarnings* warnings = m_pADoc ? ControlledDocAccess(m_pADoc).getDocWarnings() : nullptr;
        ui.Enable(warnings && warnings->getWarnings().size() > 0);
      });

  // Sketches.
  auto finishSketch = [this](unsigned) { onFinishSketch(); };
  onCommand(1054, finishSketch, [this](CCmdUI& ui) {
    // A plain lookup rather than required(): update handlers run again and again, and an absent
    // function would warn every time. Here it just greys the entry.
    auto can =
        buildingModules::lookupDllFncAs<DocBoolFn>(kMauvelDll, "sketchEditMgrCanWeFinishNow");
    ui.Enable(m_pADoc && can && can(m_pADoc));
  });
  // The same handler with no update test, so onFinishSketch has to check for the module function
  // and the document itself.
  onCommand(33337, finishSketch);
  // Builds a handler for one module function. Only the pointer to the name is kept, so pass string
  // literals: a temporary buffer would be gone by the time the command runs.
  auto otherSketch = [this](const char* name) {
    return [this, name](unsigned) {
      if (auto fn = required<DocViewTypeFn>(kBriskoDll, name)) fn(m_pADoc, activeViewType());
    };
  };
  auto always = [](CCmdUI& ui) { ui.Enable(true); };
  onCommandRange(33302, 33303, otherSketch("finishSweepSketchThenEditOtherSketch"), always);
  onCommandRange(33309, 33310, otherSketch("finishBlendSketchThenEditOtherSketch"), always);
  onCommand(1195, otherSketch("OnSuspendSketch"), always);
  onCommand(
      1055,
      [this](unsigned) {
        if (auto fn = required<DocIntFn>(kBriskoDll, "OnCancelSketch")) fn(m_pADoc);
      },
      always);
  onCommand(
      1083,
      [this](unsigned) {
        if (auto fn = required<DocIntFn>(kBriskoDll, "OnSketchVisibility")) fn(m_pADoc);
      },
      [](CCmdUI& ui) { ui.Enable(activeViewType() != 6); });
  onCommand(
      33074,
      [this](unsigned) {
        DBView* view = activeViewOf(m_pADoc);
        auto fn = required<DocViewFn>(kMauvelDll, "autodimSketch");
        // Tested before the transaction opens, so a command that cannot run leaves no aborted
        // transaction behind.
        if (!fn || !view) return;
        Transaction t(m_pADoc, kAutodim);
        // This function reports success as 0, whereas the dialogs report it as kIdOk, which is 1.
        // Mixing up the two conventions would abort good work and keep failed work.
        t.finish(fn(m_pADoc, view) == 0);
      },
      [this](CCmdUI& ui) { ui.Enable(m_pADoc && m_pADoc->inSketchMode() && !inDraftingView()); });

  // Debug.
  onCommand(
      32911, [](unsigned) {}, always);
  onCommand(
      33253,
      [](unsigned) {
        MessageBoxIdScope named(kReallyCrash);
        if (AfxMessageBox(AString::loadString(kReallyCrash), MB_YESNO) != IDNO)
          dbgCrash(__LINE__, __FILE__, "the user asked for a crash");
      },
      always);
  onCommand(kRegenAll, [this](unsigned) { onRegenAll(); });

  // Families.
  onCommand(
      32984,
      [this](unsigned) {
        if (!m_pADoc) return;
        Transaction t(m_pADoc, kLoadFamily);
        // loadFamily also returns ErrFailure when the file prompt is dismissed, so a cancel is
        // rolled back just like a failed load.
        t.finish(loadFamily(m_pADoc) == ErrSuccess);
      },
      [this](CCmdUI& ui) { ui.Enable(isProject(m_pADoc)); });
  auto inPlaceUpdate = [this](CCmdUI& ui) {
    ui.Enable(isProject(m_pADoc) && !m_pADoc->inSketchMode());
  };
  onCommand(
      33118, [this](unsigned) { beginInPlaceFamily(ElementId(kGenericModels)); }, inPlaceUpdate);
  onCommandRange(
      33261, 33276,
      [this](unsigned id) {
        // 33261, 33262 and 33264 have their own categories; the other ids of the range, 33263 for
        // example, fall through to kGenericModels (-2000003).
        const int category = id == 33261   ? -2000014
                             : id == 33262 ? -2000023
                             : id == 33264 ? -2000100
                                           : kGenericModels;
        beginInPlaceFamily(ElementId(category));
        setRestart(-1, false);
      },
      inPlaceUpdate);
  // A valid owner family is not enough to mean an in-place family: documents flagged
  // m_isFamilyDocument are excluded. An open sketch blocks both finish and quit until it is
  // closed.
  auto inPlaceOpen = [this](CCmdUI& ui) {
    ui.Enable(m_pADoc && !m_isFamilyDocument && m_pADoc->getOwnerFamilyId().isValid() &&
              !m_pADoc->inSketchMode());
  };
  onCommand(
      33119, [this](unsigned) { onFinishFamily(); }, inPlaceOpen);
  onCommand(
      33313,
      [this](unsigned) {
        // Quit throws the in-place family away (asking first when it has changes).
        if (ShellExtensions* extensions = ShellExtensions::get())
          extensions->quitInPlaceFamily(m_pADoc);
        // getToolbarId and GetDefaultMenu choose by the document's owner family, which quitting
        // can change, so the choice is made again here.
        updateToolbarAndMenu();
      },
      inPlaceOpen);
  onCommand(
      10133,
      [this](unsigned) {
        auto dialog = required<DocIntFn>(kBriskoDll, "createFamilyHostDialog");
        if (!dialog || !m_pADoc) return;
        Transaction t(m_pADoc, kFamilyAddHost, m_pADoc->getOwnerFamilyId());
        const bool ok = dialog(m_pADoc) == kIdOk;
        if (ok)
          if (Canvas* canvas = getActiveCanvas()) {
            // The push has to come before the fit; after it, the view pushed would already be the
            // fitted one.
            canvas->pushPrevView();
            canvas->zoomFit();
          }
        t.finish(ok);
      },
      [this](CCmdUI& ui) { ui.Enable(m_pADoc && m_pADoc->getOwnerFamilyId().isValid()); });
  onCommand(
      33344,
      [this](unsigned) {
        if (auto fn = required<DocFn>(kBriskoDll, "toggleFamElevFixed")) fn(m_pADoc);
      },
      [this](CCmdUI& ui) {
        // The module sets the entry's state itself through the CCmdUI. Without the function the
        // entry is greyed, since its command could only warn.
        if (auto fn = buildingModules::lookupDllFncAs<UpdateToggleFn>(kBriskoDll,
                                                                      "updateToggleFamElevFixed"))
          fn(m_pADoc, &ui);
        else
          ui.Enable(false);
      });

  // Settings that are the building modules' dialogs or the document's own switches.
  auto moduleDialog = [this](const char* module, const char* name) {
    // As with otherSketch, the two names must be literals because only their pointers are kept. An
    // absent function is passed over silently here, and no transaction is opened around the call.
    return [this, module, name](unsigned) {
      if (auto fn = buildingModules::lookupDllFncAs<DocIntFn>(module, name)) fn(m_pADoc);
    };
  };
  onCommand(33163, moduleDialog(kMauvelDll, "showFillPatternsDialog"));
  onCommand(33317, moduleDialog(kMauvelDll, "showSurfacePatternsDialog"));
  onCommand(32949, moduleDialog(kMauvelDll, "showSnapDialog"), always);
  onCommand(33100, moduleDialog(kMauvelDll, "showDimSidesDialog"), always);
  onCommand(33340, moduleDialog(kBriskoDll, "showZoningDialog"));
  onCommand(33338, moduleDialog(kMauvelDll, "doTagSelectDlg"),
            [this](CCmdUI& ui) { ui.Enable(isProject(m_pADoc)); });
  // Lighting: the dialog opens its own transactions, one per applied change. The command is
  // always disabled: neither the menu nor a played journal opens the dialog.
  onCommand(
      33197,
      [this](unsigned) {
        ShellDialogData data;
        data.document = this;
        if (m_pADoc) runShellDialog(ShellDialog::Lighting, data);
      },
      [](CCmdUI& ui) { ui.Enable(false); });
  onCommand(
      33222,
      [this](unsigned) {
        auto* look = m_pADoc ? getAppInfoAs<AppearanceInfo>(m_pADoc, AIT_AppearanceInfo) : nullptr;
        if (!look) return;
        Transaction t(m_pADoc, kAutoClip);
        look->setAutoClipElevations(!look->getAutoClipElevations());
        t.finish(true);
        // Sent after finish(), so the views refresh from a change that is already ended and not
        // from one that could still be rolled back.
        m_pADoc->updateAllViews(nullptr, 1, nullptr);
      },
      [this](CCmdUI& ui) {
        // With no appearance settings the entry stays enabled but unchecked, and the command
        // returns without opening a transaction.
        auto* look = m_pADoc ? getAppInfoAs<AppearanceInfo>(m_pADoc, AIT_AppearanceInfo) : nullptr;
        ui.Enable(true);
        ui.SetCheck(look && look->getAutoClipElevations() ? 1 : 0);
      });
  // Leaders and dimensions need a canvas and its view (not a schedule) as well as the
  // default type.
  auto typeAttributes = [this](bool leaders) {
    return [this, leaders](unsigned) { onDefaultTypeAttributes(leaders); };
  };
  auto typeUpdate = [this](bool leaders) {
    return [this, leaders](CCmdUI& ui) {
      const SymbolIdMgr* types = m_pADoc ? getSymbolIdMgr(m_pADoc) : nullptr;
      // No document gives an invalid id, which disables the command below. Otherwise 33349
      // (leaders true) tests the leader style and 33350 (false) the dimension style.
      const ElementId type = !types    ? ElementId()
                             : leaders ? types->getDefLeaderStyleId()
                                       : types->getDefDimStyleId();
      ui.Enable(type.isValid() && activeViewOf(m_pADoc) != nullptr);
    };
  };
  onCommand(33349, typeAttributes(true), typeUpdate(true));
  onCommand(33350, typeAttributes(false), typeUpdate(false));
}

// The module's result is not used. Whether the sketch really ended is read from inSketchMode()
// afterwards, so a sketch that stays open keeps its waiting command. A restart command of 0 or
// below is left alone.
void MFCDoc::onFinishSketch() {
  auto finish = required<DocViewTypeFn>(kBriskoDll, "OnFinishSketch");
  if (!finish || !m_pADoc) return;
  finish(m_pADoc, activeViewType());
  // The tool waiting behind the sketch is not restarted: Modify follows.
  if (!m_pADoc->inSketchMode() && m_restartCommand > 0)
    m_restartCommand = getMainFrameDefaultCommand();
}

void MFCDoc::onRegenAll() {
  if (!m_pADoc) return;
  Transaction t(m_pADoc, kRegenAll);
  // A failure rolls the regeneration back and leaves the corrupt mark as it was; only the success
  // path reaches the line that clears it.
  if (regenEverything(m_pADoc, false, true) != ErrSuccess) {
    t.finish(false);
    return;
  }
  // A clean full regeneration lets a document marked corrupt be saved again.
  m_pADoc->setDocumentCorrupt(false);
  t.finish(true);
}

void MFCDoc::onDefaultTypeAttributes(bool leaders) {
  DBView* view = activeViewOf(m_pADoc);
  const SymbolIdMgr* types = m_pADoc ? getSymbolIdMgr(m_pADoc) : nullptr;
  if (!view || !types) return;
  const ElementId type = leaders ? types->getDefLeaderStyleId() : types->getDefDimStyleId();
  // The default type may be unset or its element gone, so the element is tested below before its
  // test function is asked for.
  Element* typeElement = m_pADoc->getElement(type);
  auto dialog = required<SymbolAttribDlgFn>(kBriskoDll, "invokeSymbolAttribDlg");
  if (!dialog || !typeElement) return;
  Transaction t(m_pADoc, kModifyTypeAttributes);
  const bool ok = dialog(m_pADoc, view->id(), type, ElementId(), 0,
                         typeElement->getSymbolTestFunc(), leaders ? 33349 : 33100, 0) == kIdOk;
  // Called while the transaction is still open, so model changes it makes belong to the same undo
  // step as the dialog's edits.
  if (ok) m_pADoc->onStylesChanged();
  t.finish(ok);
}

// Opens an undo block and, inside it, one transaction for creating the family. A result of 0 from
// the module means success. onFinishFamily closes the block left open here, so the two must stay
// paired.
void MFCDoc::beginInPlaceFamily(ElementId category) {
  auto begin = required<BeginFamilyFn>(kBriskoDll, "beginNewFamily");
  if (!begin || !m_pADoc) return;
  UndoMgrInterface* undo = m_pADoc->getUndoMgrForWrite();
  undo->beginUndoTransactionBlock();
  m_pADoc->beginUndoTransaction(kFamily, ElementId(), false);
  const int failed = begin(m_pADoc, category);
  updateToolbarAndMenu();
  // Ended even when the module failed: taking the work back is left to the abort of the
  // surrounding block below.
  m_pADoc->endOrAbortUndoTransaction(EoaType::kEnd, kFamily);
  // On success the block stays open: the in-place family is edited inside it until it is
  // finished or quit.
  if (failed != 0) undo->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
}

void MFCDoc::onFinishFamily() {
  auto finish = required<DocIntFn>(kBriskoDll, "finishFamily");
  if (!finish || !m_pADoc) return;
  // The owner family is read here, before the module finishes the family and may change the
  // document's owner.
  Transaction t(m_pADoc, kFamily, m_pADoc->getOwnerFamilyId());
  int result;
  {
    // The inner braces limit this setting to the module's work; it is gone before the transaction
    // is ended or aborted.
    UserChangeSetter notByUser(m_pADoc, false);
    result = finish(m_pADoc);
  }
  // On failure the transaction is aborted under kCurrentCommand (-2) instead of kFamily, and the
  // undo block stays open, so the family can still be edited and then finished or quit.
  if (result != 0) {
    t.finish(false, kCurrentCommand);
    return;
  }
  updateToolbarAndMenu();
  // Must precede the end of the block. Left to the destructor, the transaction would be closed
  // only after the block around it, and as an abort.
  t.finish(true);
  // The whole in-place family becomes one undo step.
  m_pADoc->getUndoMgrForWrite()->endOrAbortUndoTransactionBlock(EoaType::kEnd, false);
}

// Runs inside the transaction its command opened on the target, so the file prompt appears while
// that transaction is open. An absent application, family template or document manager gives the
// same ErrFailure as a dismissed prompt.
Err MFCDoc::loadFamily(ADocument* target) {
  MFCApp* app = MFCApp::get();
  MFCDocTemplate* families = app ? app->getFamilyTemplate() : nullptr;
  MFCDocManager* manager = app ? app->getDocManager() : nullptr;
  if (!families || !manager) return ErrFailure;
  AString path;
  if (!manager->DoPromptFileName(path, 61440, 0, true, families)) return ErrFailure;
  // Filled in by the load because the call needs somewhere to put it; the id is not used
  // afterwards.
  ElementId familyId;
  return loadFamilyDocument(target, path, &familyId);
}

void MFCDoc::setModelCorrupt(bool corrupt) {
  if (m_pADoc) m_pADoc->setDocumentCorrupt(corrupt);
}

// --- paste ---------------------------------------------------------------------------------------

namespace {

// What a paste takes: the document's paste when the clipboard holds a cutting that still
// fits the model (every type and group outside it exists). A replayed or restarted command
// comes here without the menu's test, so the test is made again.
ShellPaste* pasteToRun(ADocument* doc) {
  if (!doc) return nullptr;
  // Tested before the clipboard: onPasteAligned opens its own transaction, which must not land
  // inside one that a running tool still holds.
  if (!doc->getUndoMgr()->isTransactionClean()) {
    dbgWarn(__LINE__, __FILE__, "should not happen", "a paste with a tool's transaction open");
    return nullptr;
  }
  ShellPaste* paste = ShellPaste::of(doc);
  // A document without a paste object counts as having no cutting. That is an ordinary state and
  // returns quietly, while the two cases further down leave a warning.
  const ShellPaste::Source source = paste ? paste->pasteSource() : ShellPaste::Source::NoCutting;
  if (source == ShellPaste::Source::NoCutting) return nullptr;
  if (source == ShellPaste::Source::NoEnvironment) {
    dbgWarn(__LINE__, __FILE__, "no CuttingEnvironment");
    return nullptr;
  }
  if (!paste->canPasteClipboard()) {
    dbgWarn(__LINE__, __FILE__,
            "the clipboard's cutting needs a type or group the model no longer has",
            "nothing is pasted");
    return nullptr;
  }
  return paste;
}

} // namespace

void MFCDoc::onPaste() {
  ShellPaste* paste = pasteToRun(m_pADoc);
  if (!paste) return;
  // Unlike onPasteAligned, this opens no transaction: it hands the paste to an editor started
  // under the paste command's id. If no editor is made, nothing starts.
  if (Editor* editor = paste->makePasteEditor()) startEditor(this, editor, cmd::kPaste);
}

// Used for the menu state only. The clipboard test comes before the view's, so the view is asked
// only about a cutting that fits the model.
bool MFCDoc::canPasteAligned() const {
  ShellPaste* paste = ShellPaste::of(m_pADoc);
  DBView* view = activeViewOf(m_pADoc);
  return paste && view && paste->canPasteClipboard() && paste->canPasteAligned(view);
}

void MFCDoc::onPasteAligned() {
  ShellPaste* paste = pasteToRun(m_pADoc);
  DBView* view = activeViewOf(m_pADoc);
  if (!paste || !view) return;
  {
    // The braces close the transaction before onModify below. onModify follows a failed paste too,
    // but not the early return above. As with autodimSketch, 0 means success.
    Transaction t(m_pADoc, cmd::kPasteAligned);
    t.finish(paste->pasteAligned(view) == 0);
  }
  onModify();
}

// --- review warnings -----------------------------------------------------------------------------

void MFCDoc::onReviewWarnings() {
  ADocWarnings* warnings = m_pADoc ? ControlledDocAccess(m_pADoc).getDocWarnings() : nullptr;
  // Given by a journal or a restart without any: nothing to review.
  if (!warnings || warnings->getWarnings().size() == 0) return;
  // The answer to the dialog stores ignored warnings again: post copies, not the stored ones.
  OwnerArr<PostedWarning> copies;
  // Copying and posting are separate loops, so the stored list is read to its end before the first
  // warning is posted. OwnerArr frees the copies when the command returns.
  for (int i = 0; i < warnings->getWarnings().size(); ++i)
    copies.append(warnings->getWarnings()[i]->copy());
  ControlledDocAccess access(m_pADoc);
  for (int i = 0; i < copies.size(); ++i) copies[i]->postWarning(access);
  // Fetched once all copies are posted, so a single display call covers the whole list instead of
  // one call per warning.
  ADocumentFailure* failure = m_pADoc->getDocFailure();
  // With no dialog to show them, nothing posted here may wait for the next transaction.
  if (failure->displayDocWarning() != ErrSuccess) failure->clearDocFailureInfo();
}
