/*
 * Gives a document its exchange services through one object that answers two interfaces, the
 * model's DocumentExchange and the shell's ShellPaste. registerExchangeLayer installs the maker
 * functions, and makeExchange then builds the object for a given document. Copying goes through
 * copyPass, which clips the request and lets the building module attach an environment to the
 * cutting. The paste methods work on that stored cutting and environment, so the paste editor and
 * aligned pasting need a copy pass that ended in Kept.
 */
#include "exchange/ExchangeLayer.h"

#include "exchange/ADocumentMerge.h"
#include "exchange/Clipboard.h"
#include "exchange/DocumentUpgrade.h"
#include "exchange/DrawingExport.h"
#include "exchange/DrawingImport.h"
#include "exchange/LinkedFileInfo.h"
#include "exchange/LinkedFilesDialog.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/BuildingModules.h"
#include "model/DocumentExchange.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "shell/document/ShellPaste.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"

namespace {

class ExchangeOfDocument : public DocumentExchange, public ShellPaste {
public:
  explicit ExchangeOfDocument(ADocument* doc) : m_pDoc(doc), m_clipboard(new Clipboard(doc)) {}

  Clipboard* getClipboard() override { return m_clipboard.get(); }
  void addNewProjectRecords() override {
    getOrCreateAppInfo<LinkedFileInfo>(m_pDoc, AIT_LinkedFileInfo);
  }
  // The member hides the free function of the same name inside the class, so the leading :: is
  // what reaches the one that takes the document.
  void upgradeDocument(int32_t storedVersion) override { ::upgradeDocument(m_pDoc, storedVersion); }
  Err importDrawing(Element* drawing, ImportFileData** data, bool link,
                    ElementId* symbol) override {
    return ::importDrawing(dynamic_cast<DBDrawing*>(drawing), data, link, symbol);
  }
  void exportDrawing(Element* drawing, CanvasInterface* canvas) override {
    ::exportDrawing(dynamic_cast<DBDrawing*>(drawing), canvas);
  }
  Err copyElementsInPlace(const Arr<ElementId>& ids,
                          qel::Map<ElementId, ElementId>* oldToNew) override {
    // Default options follow copy children but leave optional children out, and name no views or
    // desired references to keep as parents.
    return ::copyElementsInPlace(m_pDoc, ids, oldToNew, ElementCuttingOptions());
  }
  CopyPass copyPass(const qel::Set<ElementId>& ids, ElementId view, int pass,
                    Arr<ElementId>* more) override;
  void continueMerge(bool accepted) override {
    if (ADocumentMerge* merge = m_pDoc->merge()) merge->continueEndOrAbort(accepted);
  }

  // --- paste ---------------------------------------------------------------------------
  Source pasteSource() override {
    const ElementCutting* cutting = current();
    if (!cutting) return Source::NoCutting;
    return cutting->getCuttingEnvironment() ? Source::Ready : Source::NoEnvironment;
  }
  bool canPasteClipboard() override {
    const ElementCutting* cutting = current();
    if (!cutting) return false;
    // Types and retained groups are referred to, not copied, so one deleted since the copy blocks
    // the paste.
    for (ElementId id : cutting->externalSymbolsAndGroups())
      if (!m_pDoc->getElement(id)) return false;
    return true;
  }
  bool canPasteAligned(DBView* view) override {
    CuttingEnvironment* environment = currentEnvironment();
    return environment && view && environment->canPasteAligned(m_pDoc, view);
  }
  Editor* makePasteEditor() override {
    CuttingEnvironment* environment = currentEnvironment();
    return environment ? environment->makePasteEditor(m_pDoc) : nullptr;
  }
  int pasteAligned(DBView* view) override {
    CuttingEnvironment* environment = currentEnvironment();
    // Without an environment or a view the answer is 1, the same value the base environment gives
    // for not pasted; 0 means it was done.
    return environment && view ? environment->pasteAligned(m_pDoc, view) : 1;
  }

private:
  const ElementCutting* current() const {
    // The size is tested first, so the clipboard is asked for its current cutting only when it
    // holds exactly one.
    return m_clipboard->size() == 1 ? &m_clipboard->current() : nullptr;
  }
  CuttingEnvironment* currentEnvironment() const {
    const ElementCutting* cutting = current();
    return cutting ? cutting->getCuttingEnvironment() : nullptr;
  }

  ADocument* m_pDoc;
  Owner<Clipboard> m_clipboard;
};

// One clip of a view's Cut or Copy: the request with its children and optional children,
// the window's view element kept from travelling; the building module decides whether the
// cutting stays (its environment) or wants more elements clipped along.
DocumentExchange::CopyPass ExchangeOfDocument::copyPass(const qel::Set<ElementId>& ids,
                                                        ElementId view, int pass,
                                                        Arr<ElementId>* more) {
  qel::Set<ElementId> views;
  if (view.isValid()) views.insert(view);
  // Children and optional children travel; of the references a paste helper desires, only those
  // among the views stay parents. The options keep just a pointer to `views`, which therefore has
  // to outlive the call.
  if (m_clipboard->clip(ids, ElementCuttingOptions(true, true, &views, false, true)) != 0)
    return CopyPass::ClipFailed;
  auto environmentOf = buildingModules::lookupDllFncAs<buildingModules::NewCuttingEnvironmentFn>(
      kBriskoDll, "newCuttingEnvironment");
  if (!environmentOf)
    dbgWarn(__LINE__, __FILE__, "newCuttingEnvironment is missing", "nothing is copied");
  ElementCutting& cutting = m_clipboard->current();
  void* environment = environmentOf
                          ? environmentOf(m_pDoc, dynamic_cast<DBView*>(m_pDoc->getElement(view)),
                                          &cutting, pass, nullptr, more)
                          : nullptr;
  if (environment) {
    // The module hands back an untyped pointer, so it must really lead to a CuttingEnvironment;
    // the cutting owns it from here on.
    cutting.setCuttingEnvironment(static_cast<CuttingEnvironment*>(environment));
    return CopyPass::Kept;
  }
  // A cutting without an environment is not left on the clipboard. `more` then decides: ids in it
  // ask for another pass, an empty list ends the copy. It is read unconditionally here, so callers
  // must pass a list.
  m_clipboard->deleteCurrent();
  return more->isEmpty() ? CopyPass::GiveUp : CopyPass::Retry;
}

Owner<DocumentExchange> makeExchange(ADocument* doc) {
  return Owner<DocumentExchange>(new ExchangeOfDocument(doc));
}

} // namespace

namespace {

// The view window's Link command: the linked files of the window's drawing.
int runLinkedFilesDialog(ShellDialogData& data) {
  ADocument* doc = data.document ? data.document->getADocument() : nullptr;
  // A missing document or an invalid element ends like a cancelled dialog, before any dialog is
  // built.
  if (!doc || !ElementId(data.element).isValid()) return IDCANCEL;
  linkedfilesdialog dialog(doc, ElementId(data.element), nullptr);
  return dialog.doModal();
}

} // namespace

void registerExchangeLayer() {
  DocumentExchange::setMaker(&makeExchange);
  setShellMergeMaker(&makeDocumentMerge);
  registerShellDialogRunner(ShellDialog::LinkedFiles, &runLinkedFilesDialog);
}
