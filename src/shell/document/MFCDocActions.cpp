// The shell document's commands beyond undo and redo: the view commands (new views, the
// default 3D view, view properties, the project browser).
#include "shell/document/MFCDoc.h"

#include "canvas/Canvas.h"
#include "journal/JournalData.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Register.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/ViewKindTests.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

namespace {

constexpr int kUnnamedViewName = 10682;
constexpr int kModifyTypeAttributes = 10208;
constexpr int kDefault3dView = 33169;
constexpr int kNewSchedule = 33296;
constexpr int kNewSheet = 32958;
constexpr int kOpenView = 32982;
constexpr int kViewProperties = 33090;
constexpr int kProjectBrowser = 32957;
constexpr int kIdOk = 1;

using DocumentFn = void (*)(ADocument* doc);
using DocumentBoolFn = bool (*)(ADocument* doc);
using ElemAttribDlgFn = int (*)(ADocument* doc, ElementId view, ElementId element);

// The browser's state when the command ran, journaled so that a replayed toggle never
// inverts a state the recording did not have.
class JournalDataBrowserStateFlag : public JournalDataNamed<JournalDataBool> {
public:
  JournalDataBrowserStateFlag() : JournalDataNamed(L"BrowserStateFlag", L"1.035") {}
};

bool isProject(const ADocument* doc) { return doc && !doc->getOwnerFamilyId().isValid(); }

// One transaction of the document named by a command, ended on success and aborted
// otherwise (also when the work throws).
class CommandTransaction {
public:
  CommandTransaction(ADocument* doc, int name) : m_pDoc(doc), m_name(name) {
    m_pDoc->beginUndoTransaction(name, ElementId(), false);
  }
  ~CommandTransaction() {
    if (!m_done) m_pDoc->endOrAbortUndoTransaction(EoaType::kAbort, m_name);
  }
  CommandTransaction(const CommandTransaction&) = delete;
  CommandTransaction& operator=(const CommandTransaction&) = delete;
  void finish(bool ok) {
    m_done = true;
    m_pDoc->endOrAbortUndoTransaction(ok ? EoaType::kEnd : EoaType::kAbort, m_name);
  }

private:
  ADocument* m_pDoc;
  int m_name;
  bool m_done = false;
};

// The active canvas's view when it shows one of `doc`.
DBView* activeViewOf(const ADocument* doc) {
  Canvas* canvas = getActiveCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  return view && canvas->getADocument() == doc ? view : nullptr;
}

} // namespace

void registerShellDocumentJournalValues() {
  JournalDataClass::add(AString(L"BrowserStateFlag"), false, AString(L"1.035"));
}

void MFCDoc::registerDocumentCommands() {
  // Saving.
  onCommand(57603, [this](unsigned) { onFileSave(); });
  onCommand(57604, [this](unsigned) { onFileSaveAs(); });
  onCommand(
      cmd::kMerge, [this](unsigned) { onMerge(); },
      [this](CCmdUI& ui) { ui.Enable(m_pADoc && !m_pADoc->inSketchMode() && !isInMerge()); });

  // New views.
  onCommand(
      kNewSchedule,
      [this](unsigned) {
        auto make = buildingModules::lookupDllFncAs<DocumentBoolFn>(kMauvelDll, "newSchedule");
        if (!m_pADoc || !make) return;
        CommandTransaction t(m_pADoc, kNewSchedule);
        t.finish(make(m_pADoc));
        updateAllViews(nullptr, 0, nullptr);
      },
      [this](CCmdUI& ui) { ui.Enable(isProject(m_pADoc)); });
  onCommand(
      kNewSheet,
      [this](unsigned) {
        if (auto make =
                buildingModules::lookupDllFncAs<DocumentFn>(kMauvelDll, "createDrawingSheet"))
          if (m_pADoc) make(m_pADoc);
      },
      [this](CCmdUI& ui) { ui.Enable(isProject(m_pADoc) && !m_pADoc->inSketchMode()); });
  onCommand(
      kDefault3dView, [this](unsigned) { onDefault3dView(); },
      [](CCmdUI& ui) { ui.Enable(!inDraftingView()); });
  onCommand(
      kOpenView,
      [this](unsigned) {
        ShellDialogData data;
        data.document = this;
        runShellDialog(ShellDialog::OpenView, data);
      },
      [this](CCmdUI& ui) {
        ui.Enable(m_pADoc &&
                  !(m_pADoc->getOwnerFamilyId().isValid() && inAnnotationFamilyDocument()));
      });
  onCommand(
      kViewProperties, [this](unsigned) { onViewProperties(); },
      // Only with a view to show the properties of: a schedule's or the browser's window has
      // no canvas.
      [this](CCmdUI& ui) { ui.Enable(activeViewOf(m_pADoc) != nullptr); });
  onCommand(
      kProjectBrowser, [this](unsigned) { onProjectBrowser(); },
      [](CCmdUI& ui) {
        MFCMainFrame* frame = MFCMainFrame::get();
        ui.Enable(true);
        ui.SetCheck(frame && frame->m_browserShown ? 1 : 0);
      });
}

void MFCDoc::onDefault3dView() {
  if (!m_pADoc) return;
  const AString unnamed = AString::loadString(kUnnamedViewName);
  for (ElementId id : m_pADoc->getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(m_pADoc->getElement(id));
    if (view && view->getViewType() == VT_ThreeD && view->getName() == unnamed) {
      m_pADoc->gotoDBView(id, false, false);
      return;
    }
  }
  auto create = buildingModules::lookupDllFncAs<DocumentFn>(kMauvelDll, "createDefaultView3d");
  if (!create) {
    dbgWarn(__LINE__, __FILE__, "createDefaultView3d is missing", "no 3D view is made");
    return;
  }
  CommandTransaction t(m_pADoc, kDefault3dView);
  create(m_pADoc);
  t.finish(m_pADoc->regenerate() == ErrSuccess);
  updateAllViews(nullptr, 0, nullptr);
}

void MFCDoc::onViewProperties() {
  // Without a canvas and its view (a schedule is active) there is nothing to show.
  DBView* view = activeViewOf(m_pADoc);
  if (!view) return;
  auto dialog = buildingModules::lookupDllFncAs<ElemAttribDlgFn>(kBriskoDll, "invokeElemAttribDlg");
  if (!dialog) {
    dbgWarn(__LINE__, __FILE__, "invokeElemAttribDlg is missing",
            "the view's properties are not shown");
    return;
  }
  const ElementId id = view->id();
  CommandTransaction t(m_pADoc, kModifyTypeAttributes);
  t.finish(dialog(m_pADoc, id, id) == kIdOk);
}

void MFCDoc::onProjectBrowser() {
  MFCMainFrame* frame = MFCMainFrame::get();
  if (!frame) return;
  JournalDataBrowserStateFlag state;
  state.m_value = frame->m_browserShown;
  state.lookAhead(JournalData::MC_Replace);
  // A replayed toggle of the other state does nothing.
  if (state.m_value != frame->m_browserShown) return;
  // The browser's frame decides: one the user closed by itself leaves the shown flag set,
  // and the toggle then opens it again rather than hiding what is not there.
  if (frame->getProjectBrowserFrame()) {
    frame->m_browserShown = false;
    closeBrowserWindows();
  } else {
    frame->m_browserShown = true;
    showBrowserView();
  }
}

void MFCDoc::closeBrowserWindows() {
  // The browser's frame goes, whichever document it shows.
  if (MFCMainFrame* frame = MFCMainFrame::get()) frame->closeProjectBrowser();
  // The browser's window: the one that shows the model's browser view.
  for (int i = getViewCount() - 1; i >= 0; --i) {
    CanvasBase* canvas = getCanvasBaseOfView(getView(i));
    DBView* view = canvas ? canvas->getDBView() : nullptr;
    if (view && static_cast<int>(view->getViewType()) == 7) removeView(getView(i));
  }
}
