// The shell document's command routing: the disable test of the document's modes, the
// merge's first look at every command, the document's own message map, the mode toolbar
// and menu, and what the document does when its frame is activated.
#include "shell/document/MFCDoc.h"

#include "canvas/Canvas.h"
#include "family/FamilyBase.h"
#include "frame/CmdTarget.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ControlledDocAccess.h"
#include "model/Register.h"
#include "shell/application/CommandClassification.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "vospin/ViewDisplayMgr.h"

namespace {

constexpr unsigned kHelpCommand = 57670;
constexpr int kMergeToolbar = 373;
constexpr int kProjectToolbar = 415;
constexpr int kAnnotationFamilyToolbar = 286;
constexpr int kFamilyToolbar = 191;
constexpr int kProjectMenu = 126;
constexpr int kFamilyMenu = 193;
constexpr int kAnnotationFamilyMenu = 289;
// Debug mode 31: every document shows the project's menu and toolbar.
constexpr int kDebugProjectMenus = 31;

bool isProject(const ADocument* doc) { return !doc->getOwnerFamilyId().isValid(); }

// The active canvas's view shown in perspective.
bool isActiveViewPerspective() {
  Canvas* canvas = getActiveCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  Viewer* viewer = view ? view->getViewer() : nullptr;
  return viewer && viewer->getProjectionMethodType() == PMT_Perspective;
}

using ActivateDocFn = void (*)(ADocument* doc, ADocument* other);
using SketchToolbarFn = int (*)(ADocument* doc);

} // namespace

bool isActiveViewRaytraced() {
  // A canvas whose view or display settings are gone (the view was deleted under its
  // window) is shown drawn: it is not raytraced.
  Canvas* canvas = getActiveCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  const ViewDisplayMgr* display = view ? view->getViewDisplayMgr() : nullptr;
  return display && display->getViewDisplayRenderType() == VDRT_Raytraced;
}

bool MFCDoc::isInFailureMode() const { return m_pADoc && m_pADoc->isInFailureMode(); }

bool MFCDoc::isCommandDisabled(int id) const {
  if (isWindowMenuCommand(id) || isSystemMenuCommand(id) || isHelpCommand(id)) return false;
  bool disabled = false;
  if (isInFailureMode()) disabled = isFailureModeDisabledCommand(id);
  if (isInMerge()) disabled = disabled || isMergeDisabledCommand(id);
  if (isActiveViewRaytraced()) disabled = disabled || isRaytraceDisabledCommand(id);
  if (isActiveViewPerspective()) disabled = disabled || isPerspectiveDisabledCommand(id);
  return disabled;
}

bool MFCDoc::disableCommandIfNeeded(unsigned id, int code, void* extra) {
  if (!isCommandDisabled(static_cast<int>(id))) return false;
  return disableCommand(id, code, extra);
}

ShellMerge* MFCDoc::getMerge() const {
  if (!m_pMergePartner) return m_pMerge.get();
  return m_pMerge ? m_pMerge.get() : m_pMergePartner->m_pMerge.get();
}

bool MFCDoc::OnCmdMsg(unsigned id, int code, void* extra) {
  if (id == kHelpCommand) return CCmdTarget::OnCmdMsg(id, code, extra);
  if (disableCommandIfNeeded(id, code, extra)) return true;
  if (code == CN_COMMAND && getActiveMFCView() && killDocCommand(static_cast<int>(id)))
    endEditing(-3);
  if (isInMerge()) {
    if (ShellMerge* running = getMerge()) {
      if (code == CN_COMMAND && running->onCmdMsg(id)) return true;
      if (code == CN_UPDATE_COMMAND_UI && running->onCmdUI(id, static_cast<CCmdUI*>(extra)))
        return true;
    }
  }
  return CCmdTarget::OnCmdMsg(id, code, extra);
}

int MFCDoc::getToolbarId() const {
  if (isInMerge()) return kMergeToolbar;
  // Asked of the building module without the model's assertion: every activation of a
  // window asks, and without the module there is no sketch.
  if (m_pADoc && buildingModules::sketchEditMgrInSketchMode(m_pADoc).value_or(false)) {
    static const SketchToolbarFn sketchToolbar =
        buildingModules::lookupDllFncAs<SketchToolbarFn>(kMauvelDll, "sketchEditMgrGetToolbarId");
    DBG_ASSERT_MSG(sketchToolbar, "sketchEditMgrGetToolbarId is missing");
    return sketchToolbar(m_pADoc);
  }
  if (!m_pADoc || isProject(m_pADoc) || DebugModeTable::isSet(kDebugProjectMenus))
    return kProjectToolbar;
  return inAnnotationFamily(*m_pADoc) ? kAnnotationFamilyToolbar : kFamilyToolbar;
}

int MFCDoc::GetDefaultMenu() const {
  if (!m_pADoc || isProject(m_pADoc) || DebugModeTable::isSet(kDebugProjectMenus))
    return kProjectMenu;
  return inAnnotationFamily(*m_pADoc) ? kAnnotationFamilyMenu : kFamilyMenu;
}

void MFCDoc::updateToolbarAndMenu() {
  ++m_toolbarUpdates;
  m_shownToolbarId = getToolbarId();
  // Headless runs without a main window keep only the answer.
  MFCMainFrame* frame = MFCMainFrame::get();
  if (!frame) return;
  frame->followActiveDocument();
  frame->selectDesignBarPane(static_cast<unsigned>(m_shownToolbarId));
}

void MFCDoc::onActivateDoc(MFCDoc* other) {
  if (!m_pADoc) return;
  UndoMgrInterface* undo = m_pADoc->getUndoMgrForWrite();
  undo->disableUndo(false);
  if (auto activate = buildingModules::lookupDllFncAs<ActivateDocFn>(
          kBriskoDll, "FinishSketchDialogBarOnActivateDoc"))
    activate(m_pADoc, other ? other->getADocument() : nullptr);
  showBrowserView();
  undo->enableUndo(false);
}

void MFCDoc::onDeactivateDoc(MFCDoc* other) {
  if (!m_pADoc) return;
  if (auto deactivate = buildingModules::lookupDllFncAs<ActivateDocFn>(
          kBriskoDll, "FinishSketchDialogBarOnDeactivateDoc"))
    deactivate(m_pADoc, other ? other->getADocument() : nullptr);
}

// The document's message map: the commands of the document and their update handlers.
void MFCDoc::registerCommands() {
  // Undo and redo (the menu entries and the toolbar's buttons).
  auto undo = [this](unsigned) { OnEditUndo(); };
  auto redo = [this](unsigned) { OnEditRedo(); };
  auto undoValid = [this](CCmdUI& ui) {
    ui.Enable(m_pADoc && m_pADoc->getUndoMgr()->isUndoValid());
  };
  auto redoValid = [this](CCmdUI& ui) {
    ui.Enable(m_pADoc && m_pADoc->getUndoMgr()->isRedoValid());
  };
  onCommand(57643, undo, [this, undoValid](CCmdUI& ui) {
    undoValid(ui);
    ui.SetText(getUndoMenuText());
  });
  onCommand(33032, undo, undoValid);
  onCommand(57644, redo, [this, redoValid](CCmdUI& ui) {
    redoValid(ui);
    ui.SetText(getRedoMenuText());
  });
  onCommand(33031, redo, redoValid);
  onCommand(33153, [this](unsigned) { OnSimulateMultiUndo(); });
  onCommand(33154, [this](unsigned) { OnSimulateMultiRedo(); });
  registerDocumentCommands();
  registerToolCommands();
  registerEditingCommands();
  registerSettingsCommands();
}

bool MFCDoc::inAnnotationFamilyDocument() const { return m_pADoc && inAnnotationFamily(*m_pADoc); }
