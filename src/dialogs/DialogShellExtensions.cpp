/*
 * Runs the dialogs the shell asks for by kind, with one ShellDialogData carrying input in and
 * answers out. runDialog picks the case; most dialogs run modally, and those that edit names,
 * units or paths copy their fields back only on IDOK, so a cancel leaves the caller's values
 * alone. Cases that need a document, view or canvas return IDCANCEL before making a window when it
 * is absent. Requests about undo lists, open views and in-place families are handed on to other
 * functions, and registerDialogShellExtensions makes the one instance known to the shell.
 */
#include "dialogs/DialogShellExtensions.h"

#include "dialogs/ACommonDialogs.h"
#include "dialogs/ADialogBar.h"
#include "dialogs/CategoryVisibilityDialog.h"
#include "dialogs/FamilyBaseUI.h"
#include "dialogs/InitialUnitsDlg.h"
#include "dialogs/LightMgrDialog.h"
#include "dialogs/NewProjectDlg.h"
#include "dialogs/OpenViewNotificationDlg.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PrintPreviewDlg.h"
#include "dialogs/ProjectionDialog.h"
#include "dialogs/QelPrintDlg.h"
#include "dialogs/SheetTitleDialog.h"
#include "dialogs/SmallDialogs.h"
#include "dialogs/SplashScreen.h"
#include "dialogs/TimeDatePlaceDialog.h"
#include "dialogs/UndoListDlg.h"
#include "dialogs/UnitsDlg.h"
#include "dialogs/VersionInfoDlg.h"
#include "dialogs/viewsdialog.h"
#include "frame/AnswerSource.h"
#include "frame/FrameMessages.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "views/DBView.h"
#include "views/Viewer.h"

#include <memory>

namespace {

/// The splash window of start-up, kept until start-up ends it.
std::unique_ptr<SplashScreen>& splash() {
  // Static because the splash window must outlive the runDialog call that makes it; it is empty
  // before the first Splash request and after SplashEnd.
  static std::unique_ptr<SplashScreen> s_splash;
  return s_splash;
}

int runNewProject(ShellDialogData& data) {
  NewProjectDlg dialog(nullptr);
  dialog.m_templateFileName = data.templateFile;
  dialog.m_useTemplateFile = data.useTemplate ? 1 : 0;
  dialog.m_createProjectTemplate = data.createProjectTemplate;
  const int answer = dialog.doModal();
  // Leaves before the copy back, so the caller's template choice survives any answer other than
  // IDOK.
  if (answer != IDOK) return answer;
  data.templateFile = dialog.m_templateFileName;
  data.useTemplate = dialog.m_useTemplateFile != 0;
  data.createProjectTemplate = dialog.m_createProjectTemplate;
  return answer;
}

int runSheetTitle(ShellDialogData& data) {
  SheetTitleDialog dialog(nullptr);
  dialog.m_name = data.sheetName;
  dialog.m_number = data.sheetNumber;
  const int answer = dialog.doModal();
  if (answer != IDOK) return answer;
  data.sheetName = dialog.m_name;
  data.sheetNumber = dialog.m_number;
  return answer;
}

// The five slots of data.units are, in order, the display units, their accuracy, the angle units,
// their accuracy, and the rise/run or angle choice. Reading and writing must keep the same order,
// as the slots are plain numbers cast to their enumerations.
int runUnits(ShellDialogData& data) {
  ADocument* doc = data.document ? data.document->getADocument() : nullptr;
  // The document supplies only the unit system; without one the dialog runs as metric.
  UnitsDlg dialog(doc ? doc->getAUnits().getUnitsType() : UT_Metric);
  dialog.setDisplayUnitsType(static_cast<DisplayUnitsType>(data.units[0]));
  dialog.setDisplayAccuracy(data.units[1]);
  dialog.setAngleDisplayUnitsType(static_cast<AngleDisplayUnitsType>(data.units[2]));
  dialog.setAngleDisplayAccuracy(data.units[3]);
  dialog.setRiseRunOrAngleType(static_cast<RiseRunOrAngleType>(data.units[4]));
  const int answer = dialog.doModal();
  if (answer != IDOK) return answer;
  data.units[0] = dialog.getDisplayUnitsType();
  data.units[1] = dialog.getDisplayAccuracy();
  data.units[2] = dialog.getAngleDisplayUnitsType();
  data.units[3] = dialog.getAngleDisplayAccuracy();
  data.units[4] = dialog.getRiseRunOrAngleType();
  return answer;
}

int runProjection(ShellDialogData& data) {
  ADocument* doc = data.document ? data.document->getADocument() : nullptr;
  // The element must be a Viewer: an id that names another kind of element fails the cast and
  // cancels, just as a null document does.
  auto* viewer = doc ? dynamic_cast<Viewer*>(doc->getElement(ElementId(data.element))) : nullptr;
  if (!viewer) return IDCANCEL;
  ProjectionDialog dialog(doc, viewer, nullptr);
  return dialog.doModal();
}

} // namespace

// Returns the dialog's own answer, IDOK for the two splash requests, and IDCANCEL for a kind that
// has no case here or whose needed object is absent.
int DialogShellExtensions::runDialog(ShellDialog dialog, ShellDialogData& data) {
  switch (dialog) {
  // Returns at once while the window stays up. A second request replaces the first window.
  case ShellDialog::Splash: splash() = std::make_unique<SplashScreen>(); return IDOK;
  // Harmless when no splash is up, since resetting an empty pointer does nothing.
  case ShellDialog::SplashEnd: splash().reset(); return IDOK;
  case ShellDialog::NewProject: return runNewProject(data);
  case ShellDialog::SheetTitle: return runSheetTitle(data);
  case ShellDialog::Units: return runUnits(data);
  case ShellDialog::Options: {
    OptionsDialog options(nullptr);
    const int answer = options.doModal();
    // Assigned on every answer, so a cancel also clears a true left from an earlier run.
    data.accuRenderChanged = answer == IDOK && options.m_accuRenderChanged;
    return answer;
  }
  case ShellDialog::Projection: return runProjection(data);
  case ShellDialog::Lighting: {
    ADocument* doc = data.document ? data.document->getADocument() : nullptr;
    if (!doc) return IDCANCEL;
    LightMgrDialog lights(nullptr);
    lights.setDocument(doc);
    return lights.doModal();
  }
  case ShellDialog::TimeDatePlace: {
    ADocument* doc = data.document ? data.document->getADocument() : nullptr;
    if (!doc) return IDCANCEL;
    TimeDatePlaceDialog places(doc, nullptr);
    return places.doModal();
  }
  // Both kinds use one dialog, and the mode tells them apart. Only adding to a sheet demands a
  // canvas; opening may pass a null one on.
  case ShellDialog::OpenView:
  case ShellDialog::AddView: {
    ADocument* doc = data.document ? data.document->getADocument() : nullptr;
    if (!doc) return IDCANCEL;
    const bool add = dialog == ShellDialog::AddView;
    // Placing a view needs the sheet's canvas.
    if (add && !data.canvas) return IDCANCEL;
    viewsdialog views(doc, add ? viewsdialog::kAddToSheetMode : viewsdialog::kOpenMode, nullptr);
    views.setCanvas(data.canvas);
    return views.doModal();
  }
  case ShellDialog::CategoryVisibility: {
    ADocument* doc = data.document ? data.document->getADocument() : nullptr;
    auto* view = doc ? dynamic_cast<DBView*>(doc->getElement(ElementId(data.element))) : nullptr;
    if (!view) return IDCANCEL;
    CategoryVisibilityDialog visibility(nullptr);
    // Both members must be set before doModal, because the dialog reads the view's hidden
    // categories while it initializes.
    visibility.m_pDoc = doc;
    visibility.m_pView = view;
    return visibility.doModal();
  }
  case ShellDialog::InitialUnits: {
    InitialUnitsDlg units(nullptr);
    return units.doModal();
  }
  case ShellDialog::VersionInfo: {
    VersionInfoDlg version(data.text, nullptr);
    return version.doModal();
  }
  case ShellDialog::Print: {
    QelPrintDlg d(data.printSetupOnly, data.printSetupOnly ? QelPrintDlg::PD_PRINTSETUP : 0,
                  nullptr);
    const int result = d.doModal();
    // Copied back whatever the answer, unlike the names, units and paths; callers must check the
    // result before they use the range.
    data.printRange = d.getPrintRange();
    return result;
  }
  case ShellDialog::PrintPreview: {
    PrintPreviewDlg d(data.page, nullptr);
    return d.doModal();
  }
  case ShellDialog::DebugMode: {
    DebugModeDlg d(nullptr);
    return d.doModal();
  }
  case ShellDialog::CheckFileSize: {
    CheckFileSizeDlg d(nullptr);
    return d.doModal();
  }
  case ShellDialog::MemoryUsage: {
    ADocument* doc = data.document ? data.document->getADocument() : nullptr;
    if (!doc) return IDCANCEL;
    MemoryUsageDlg d(doc, *doc->GetRuntimeClass());
    return d.doModal();
  }
  case ShellDialog::DontShowAgain: {
    DontShowAgainDlg d(nullptr, true);
    d.m_message = data.text;
    d.m_dontShowAgain = data.checked;
    const int result = d.doModal();
    // The tick counts only with IDOK; otherwise data.checked keeps the value it came in with.
    if (result == IDOK) data.checked = d.m_dontShowAgain;
    return result;
  }
  case ShellDialog::FileName: {
    // The document manager journals the answer as its own "File Name": its dialog is not
    // journaled. Other callers have the dialog journal its answer.
    AFileDialog d(data.file.open ? 1 : 0, data.file.defaultExtension, data.file.path,
                  data.file.flags, data.file.filter, nullptr, data.file.journaled,
                  data.file.titleId);
    const int result = d.doModal();
    if (result == IDOK) {
      // The path field is both the starting path and the answer, so the caller's starting value is
      // overwritten on IDOK.
      data.file.path = d.getPathName();
      data.file.filterIndex = d.getFileListboxIndex();
    }
    return result;
  }
  default: return IDCANCEL;
  }
}

bool DialogShellExtensions::openUndoList(ADocument* doc, bool undo, CToolBar* toolbar,
                                         int buttonIndex, const CRect& buttonOnScreen) {
  // True when a list was opened, which a non-null result shows.
  return UndoListDlg::openUnderButton(doc, undo, toolbar, buttonIndex, buttonOnScreen, nullptr) !=
         nullptr;
}

bool DialogShellExtensions::warnIfManyOpenViews(MFCDoc* document) {
  OpenViewNotificationDlg::warnIfManyOpenViews(document);
  return true;
}

bool DialogShellExtensions::isInPlaceFamilyDocument(ADocument* doc) {
  // The leading :: picks the free function of the same name; without it the method would call
  // itself without end. The next two methods need it for the same reason.
  return ::isInPlaceFamilyDocument(doc);
}

int DialogShellExtensions::suspendInPlaceFamilyForSave(ADocument* doc,
                                                       Owner<PostSaveAction>* resume) {
  return ::suspendInPlaceFamilyForSave(doc, resume);
}

void DialogShellExtensions::quitInPlaceFamily(ADocument* doc) { ::quitInPlaceFamily(doc); }

ShellExtensions::ReplaceOrMerge DialogShellExtensions::askReplaceOrMerge(const AString& text) {
  ReplaceOrMergeDlg dialog = ReplaceOrMergeDlg::withText(text, nullptr);
  // Any result other than the three named buttons, such as closing the window, counts as Cancel,
  // so nothing is replaced or merged without an explicit choice.
  switch (dialog.doModal()) {
  case ReplaceOrMergeDlg::kReplace: return ReplaceOrMerge::Replace;
  case ReplaceOrMergeDlg::kMerge: return ReplaceOrMerge::Merge;
  case ReplaceOrMergeDlg::kSaveAs: return ReplaceOrMerge::SaveAs;
  default: return ReplaceOrMerge::Cancel;
  }
}

void registerDialogShellExtensions() {
  // Static because its address is handed to the shell, which uses it after this function returns.
  static DialogShellExtensions extensions;
  if (!ShellExtensions::get()) ShellExtensions::install(&extensions);
}

bool DialogShellExtensions::routeCommandToDialogBars(unsigned id, int code, void* extra) {
  // A copy: a handler may close a bar.
  const Arr<ADialogBar*> bars = ADialogBar::dialogBars();
  // The first bar that handles the command ends the search, so bars made later do not see it.
  // False tells the caller that no bar took it.
  for (ADialogBar* bar : bars)
    if (bar && bar->OnCmdMsg(id, code, extra)) return true;
  return false;
}
