// The application object: start-up, the shell command, the commands and shutdown.

#include "shell/application/MFCApp.h"

#include "canvas/Canvas.h"
#include "frame/AnswerSource.h"
#include "frame/Environment.h"
#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "journal/LegacyDefaultTemplates.h"
#include "model/ADocument.h"
#include "params/ProcessTables.h"
#include "regen/DelayedWaitCursor.h"
#include "settings/KeyValueStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/SaveLoadReport.h"
#include "shell/application/ShellExtensions.h"
#include "shell/application/ShellJournal.h"
#include "shell/application/ShellRecording.h"
#include "shell/document/MFCDoc.h"
#include "shell/training/CBTPanel.h"
#include "shell/training/CBTServer.h"
#include "shell/view/CView.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/FileName.h"
#include "tarnel/Hook.h"
#include "tarnel/ObjectMemoryUsageProfile.h"
#include "tarnel/Options.h"

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
MFCApp* s_pApp = nullptr;

constexpr unsigned kFileNew = 57600;
constexpr unsigned kFileOpen = 57601;
constexpr unsigned kJournalPlayback = 33037;
constexpr unsigned kRegenAll = 33282;
constexpr int kNoSplash = 35;
constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";
constexpr const char* kProbeKey = "Zolmo Writable Key";
constexpr unsigned kFirstRecentFile = 57616;
constexpr unsigned kLastRecentFile = 57631;
constexpr int kLoadTemplateQuestion = 10657;
constexpr int kAskForFamilyTemplate = 16;
constexpr unsigned kNewTitle = 38580;
constexpr unsigned kNothingToPrint = 10968;

// The folder the family templates of a kind are looked for in: families in the templates
// path, titleblocks and annotation symbols in their own folders under it.
AString familyTemplatesFolder(int kind) {
  const std::string root = Options::instance().getTemplatePath().astr();
  switch (kind) {
  case 1: return AString(root + "/Titleblocks");
  case 2: return AString(root + "/Annotation Symbols");
  default: return AString(root);
  }
}

// Every model view window of every document the templates hold.
template <typename F> void forEachModelWindow(MFCDocManager* manager, F&& f) {
  if (!manager) return;
  for (int t = 0; t < manager->templateCount(); ++t)
    for (MFCDoc* doc : manager->getTemplate(t)->documents())
      for (int v = 0; v < doc->getViewCount(); ++v)
        if (auto* view = dynamic_cast<MFCView*>(doc->getView(v))) f(view);
}

bool equalsNoCase(const AString& a, const wchar_t* b) {
  const std::wstring& s = a.wstr();
  if (s.size() != wcslen(b)) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::towlower(s[i]) != std::towlower(b[i])) return false;
  return true;
}

} // namespace

// The file name as the file system spells it, when only its case differs. A name that
// exists as given is used as given, without reading its folder; otherwise it is respelt
// only when exactly one entry of the folder matches it without case (with two or more, the
// name stays as given and the open reports it).
AString respellFileArgument(const AString& name) {
  const std::string path = fileNameBytes(name);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return name;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(fs::path(path), ec))) return name;
  const fs::path folder(path.substr(0, slash));
  const std::wstring wanted = fileNameFromBytes(path.substr(slash + 1)).wstr();
  std::string match;
  int matches = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string found = entry.path().filename().string();
    if (!equalsNoCase(fileNameFromBytes(found), wanted.c_str())) continue;
    if (++matches > 1) return name;
    match = found;
  }
  return matches == 1 ? fileNameFromBytes(path.substr(0, slash + 1) + match) : name;
}

void MFCCommandLineInfo::ParseParam(const AString& param, bool flag, bool last) {
  if (flag) {
    if (equalsNoCase(param, L"debugmode"))
      m_debugModes.append(-1);
    else if (equalsNoCase(param, L"runhidden"))
      m_runHidden = true;
    else if (equalsNoCase(param, L"runmaximized"))
      m_runMaximized = true;
    else if (equalsNoCase(param, L"noninteractive"))
      m_nonInteractive = true;
  } else if (!m_debugModes.isEmpty() && m_debugModes[m_debugModes.size() - 1] == -1) {
    const int mode = DebugModeTable::getModeFromString(param);
    if (mode != -1) {
      m_debugModes[m_debugModes.size() - 1] = mode;
      DebugModeTable::setMode(mode, true);
      ParseLast(last);
      return;
    }
    // An unknown name is no switch: it goes on as an ordinary parameter.
    m_debugModes.removeAt(m_debugModes.size() - 1);
  }
  CCommandLineInfo::ParseParam(param, flag, last);
}

MFCApp::MFCApp() {
  if (!s_pApp) s_pApp = this;
  addCommands();
}

MFCApp::~MFCApp() {
  // The training panel and the servers its clients hold go before what they reach.
  CCBTDebugThread::reclaim();
  if (s_pApp == this) CBTServerModule::instance().exit();
  endRunningTools();
  if (m_pMainFrame && m_pMainFrame->IsWindow()) m_pMainFrame->DestroyWindow();
  m_pAccuRenderTk.reset();
  if (m_pJournalMgr && m_pJournalMgr->isRecording())
    m_pJournalMgr->setRecordingState(JournalMgr::Off);
  if (m_pJournalMgr && JournalMgr::appJournalMgr() == m_pJournalMgr.get())
    JournalMgr::setAppJournalMgr(nullptr);
  m_pJournalMgr.reset();
  if (m_pStore) Options::setStore(m_pPreviousStore);
  if (s_pApp == this) s_pApp = nullptr;
}

void MFCApp::endRunningTools() {
  // As closing a document ends its tool: a tool a journal or the user left running ends
  // with the application, whichever road the run takes out.
  if (!m_pDocManager) return;
  for (int t = 0; t < m_pDocManager->templateCount(); ++t)
    for (MFCDoc* doc : m_pDocManager->getTemplate(t)->documents()) doc->endEditing(-3);
}

MFCApp* MFCApp::get() { return s_pApp; }

MFCMainFrame* MFCApp::getMainFrame() const { return m_pMainFrame.get(); }

JournalMgr* MFCApp::journalMgr() {
  if (!m_pJournalMgr) {
    m_pJournalMgr.reset(new JournalMgr);
    if (m_pJournalMemory) m_pJournalMgr->recordInto(m_pJournalMemory);
    JournalMgr::setAppJournalMgr(m_pJournalMgr.get());
  }
  return m_pJournalMgr.get();
}

bool MFCApp::replaceJournalMgr(Owner<JournalMgr>&& mgr) {
  // The manager playing is inside its own run (the Play command's handler): deleting it
  // would pull the playback from under itself.
  if (m_pJournalMgr && m_pJournalMgr->isPlaying()) return false;
  if (m_pJournalMgr && JournalMgr::appJournalMgr() == m_pJournalMgr.get())
    JournalMgr::setAppJournalMgr(nullptr);
  m_pJournalMgr.reset();
  m_pJournalMgr.take(mgr);
  JournalMgr::setAppJournalMgr(m_pJournalMgr.get());
  return true;
}

bool MFCApp::ATLInit() { return CBTServerModule::instance().init(); }

void MFCApp::ATLRegisterObjects() { CBTServerModule::instance().registerClassObjects(); }

void MFCApp::ATLUpdateRegistry() {
  CBTServerModule::instance().updateRegistry(AString(m_installedFolder.astr() + "/zolmo"));
}

void MFCApp::ATLExit() { CBTServerModule::instance().exit(); }

void MFCApp::OnOpenCBTDebug() { m_cbtDebugThreadStarted = startCBTDebugThread(); }

void MFCApp::applyFreshRunSettings() {
  Options& options = Options::instance();
  const std::string installed = m_installedFolder.astr();
  if (!options.contains("DefaultTemplate"))
    options.setString("DefaultTemplate", AString(installed + "/templates/Metric.zte"));
  if (!options.contains("TemplatePath"))
    options.setString("TemplatePath", AString(installed + "/templates"));
  if (!options.contains("AccuRenderRoot"))
    options.setString("AccuRenderRoot", AString(installed + "/render"));
}

bool MFCApp::InitInstance(const std::vector<AString>& args) {
  // 1 and 2: the command line, the file argument spelt as the file system has it.
  MFCCommandLineInfo info;
  ParseCommandLine(info, args);
  if (!info.m_strFileName.isEmpty()) info.m_strFileName = respellFileArgument(info.m_strFileName);
  m_runEmbedded = info.m_bRunEmbedded || info.m_bRunAutomated;

  // 3: the splash window, unless embedded, automated or switched off. It goes on every
  // way out of start-up, and at once after the shell command when start-up succeeds.
  struct SplashGuard {
    bool& shown;
    void end() {
      if (!shown) return;
      shown = false;
      ShellDialogData none;
      runShellDialog(ShellDialog::SplashEnd, none);
    }
    ~SplashGuard() { end(); }
  } splashGuard{m_splashShown};
  ShellDialogData splash;
  if (info.m_bShowSplash && !DebugModeTable::isSet(kNoSplash)) {
    m_splashShown = true;
    runShellDialog(ShellDialog::Splash, splash);
  }
  // 4 and 5: the process-wide tables, once.
  initProcessTables();
  m_dblClkToBrowse = true;
  // 6 to 8: object embedding and the executable's server module are recorded entry points.
  recordSystemCall(AString(L"AfxOleInit"));
  ATLInit();

  // 9 and 10: the installed folder in the registry, the recent files and the options.
  if (!SettingsRoot::get().empty()) {
    KeyValueStore::instance().setValue("HKEY_CURRENT_USER", "Software\\Zolmo\\RunSettings",
                                       "ExecutablePath", m_installedFolder);
    m_pStore.reset(new SettingsFileStore(SettingsFile::defaultPath()));
    m_pPreviousStore = Options::setStore(m_pStore.get());
    Options::instance().loadOptions();
    m_recentFiles.load(SettingsFile::defaultPath());
  }
  applyFreshRunSettings();

  // 11 and 12: the document manager and the seven templates.
  m_pDocManager.reset(new MFCDocManager);
  m_pDocManager->AddDocTemplate(Owner<MFCDocTemplate>(new MFCDocTemplate(126, 126, false)));
  m_pDocManager->AddDocTemplate(Owner<MFCDocTemplate>(new MFCFamDocTemplate(126, 127, false)));
  m_pDocManager->AddDocTemplate(Owner<MFCDocTemplate>(new MFCDocTemplate(126, 128, true)));
  m_pDocManager->AddDocTemplate(Owner<MFCDocTemplate>(new MFCFamDocTemplate(126, 129, true)));
  m_pHtmlTemplate.reset(new MFCDocTemplate(126, 126, false, 1));
  m_pGridTemplate.reset(new MFCDocTemplate(126, 126, false, 2));
  m_pBrowserTemplate.reset(new MFCDocTemplate(126, 126, false, 3));

  // 13: the registry probe.
  m_registryWritable = isRegistryWritable();
  if (m_registryWritable) {
    KeyValueStore::instance().recordRegistration(AString(L"COleObjectFactory::RegisterAll"));
    ATLRegisterObjects();
  }

  // 14 and 15: the main frame, 95 % of the screen, taking dropped files.
  m_pMainFrame.reset(new MFCMainFrame(125));
  if (!m_pMainFrame->create(true)) return false;
  m_pMainWnd = m_pMainFrame.get();
  m_pMainFrame->m_installedFolder = m_installedFolder;
  m_pMainFrame->m_openDocument = [this](const AString& path) { OpenDocumentFile(path); };

  // 16: the grid kit's cell-control factory.
  if (ShellExtensions* extensions = ShellExtensions::get()) extensions->cellControlFactory();
  // 17: shell open; the file types when the registry may be written.
  if (m_registryWritable) m_pDocManager->registerShellFileTypes();
  // 18 and 19.
  m_nonInteractive = info.m_nonInteractive;
  m_pszHelpFilePath =
      AString(m_installedFolder.astr() + "/help/" + AString::loadString(57344).astr() + ".chm");
  // 20: the design bar shows the project pane set.
  m_pMainFrame->m_currentPaneSet = 415;
  // 21: the rendering library.
  m_pAccuRenderTk.reset(createAccuRenderTk(&m_accuRenderWarning));

  // 22: embedded or automated: no registry update, shell command, journal, window or warning.
  if (m_runEmbedded) return true;
  // 23.
  if (m_registryWritable) {
    KeyValueStore::instance().recordRegistration(AString(L"UpdateRegistry OAT_DOC_OBJECT_SERVER"));
    ATLUpdateRegistry();
    KeyValueStore::instance().recordRegistration(AString(L"COleObjectFactory::UpdateRegistryAll"));
  }
  // 24 to 29.
  if (!processShellCommand(info)) return false;
  splashGuard.end();
  if (m_startupRectSet) {
    m_pMainFrame->placeAt(
        CRect{m_startupRect[0], m_startupRect[1], m_startupRect[2], m_startupRect[3]});
    m_pMainFrame->ShowWindow(SW_SHOWNORMAL);
  }
  showWindow(true);
  if (info.m_nShellCommand != CCommandLineInfo::FileDDE) doStartupWarnings();
  return true;
}

int MFCApp::ExitInstance() {
  endRunningTools();
  ATLExit();
  if (m_pStore) m_recentFiles.save(SettingsFile::defaultPath());
  return CWinApp::ExitInstance();
}

bool MFCApp::OnIdle(long count) {
  if (MFCView* view = getActiveMFCView())
    if (MFCDoc* doc = view->GetDocument()) doc->onIdle();
  return CWinApp::OnIdle(count);
}

int MFCApp::DoMessageBox(const AString& prompt, unsigned type, unsigned) {
  // While a journal plays no box is shown: the recorded answer decides.
  return journaledMessageBox(prompt, type);
}

void MFCApp::showWindow(bool show) {
  if (!m_pMainFrame) return;
  m_pMainFrame->ShowWindow(show ? m_nCmdShow : SW_HIDE);
}

bool MFCApp::isRegistryWritable() {
  KeyValueStore& store = KeyValueStore::instance();
  const KeyValueStore::CreateResult made = store.createKey(kClassesRoot, kProbeKey);
  if (made == KeyValueStore::CreateResult::Failed) return false;
  store.deleteKey(kClassesRoot, kProbeKey);
  return made == KeyValueStore::CreateResult::CreatedNew;
}

void MFCApp::doStartupWarnings() {
  if (m_startupWarningsShown) return;
  m_startupWarningsShown = true;
  Options& options = Options::instance();
  if (!Options::validDefaultTemplate(options.getDefaultTemplate())) AfxMessageBox(10923u, MB_OK);
  if (!Options::validTemplatePath(options.getTemplatePath())) AfxMessageBox(10924u, MB_OK);
  if (m_accuRenderWarning != 0 && !options.getSuppressAccuRenderWarning()) {
    ShellDialogData data;
    data.text = AString::loadString(m_accuRenderWarning);
    runShellDialog(ShellDialog::DontShowAgain, data);
    options.setSuppressAccuRenderWarning(data.checked);
  }
}

void MFCApp::startJournaling() {
  std::error_code ec;
  journalMgr()->setRecordingFolder(AString(fs::current_path(ec).string()));
  OnJournalRecord();
}

bool MFCApp::processShellCommand(MFCCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
  case CCommandLineInfo::FileNew: {
    startJournaling();
    if (!Options::validDefaultTemplate(Options::instance().getDefaultTemplate())) return true;
    RecordingBracket bracket = RecordingBracket::command(kFileNew);
    return newFromTemplate(Options::instance().getDefaultTemplate(), false) != nullptr;
  }
  case CCommandLineInfo::FileOpen:
    if (JournalMgr::isJournalFile(info.m_strFileName)) {
      // The run's journal goes beside the played one.
      const fs::path folder = fs::absolute(fs::path(info.m_strFileName.astr())).parent_path();
      journalMgr()->setRecordingFolder(AString(folder.string()));
      if (m_playOnNewProject) openPlaybackProject();
      OnJournalRecord();
      journalMgr()->setAutoPlay(true);
      journalMgr()->setPlaybackFileName(info.m_strFileName);
      m_pMainFrame->PostMessage(WM_COMMAND, MAKEWPARAM(kJournalPlayback, 0), 0);
      if (info.m_runHidden) {
        m_startupRectSet = true;
        m_startupRect[0] = 3000, m_startupRect[1] = 0, m_startupRect[2] = 3500,
        m_startupRect[3] = 400;
      }
      if (info.m_runMaximized) {
        m_nCmdShow = SW_SHOWMAXIMIZED;
        journalMgr()->setPlayMaximized(true);
      }
      return true;
    } else {
      startJournaling();
      RecordingBracket bracket = RecordingBracket::command(kFileOpen);
      JournalDataFileNameAnswer value;
      value.answer(IDOK);
      value.m_path = info.m_strFileName;
      value.lookAhead(JournalData::MC_Replace);
      return OpenDocumentFile(value.m_path) != nullptr;
    }
  case CCommandLineInfo::FilePrint:
  case CCommandLineInfo::FilePrintTo:
    startJournaling();
    return printDocumentFile(info.m_strFileName);
  case CCommandLineInfo::FileNothing: return true;
  default: startJournaling(); return true;
  }
}

bool MFCApp::printDocumentFile(const AString& path) {
  // Open, print the active view as the Print command does (onto the headless printer, with
  // the run's print settings), close.
  MFCDoc* doc = OpenDocumentFile(path);
  if (!doc) return false;
  MFCView* printable = nullptr;
  auto canPrint = [doc](MFCView* view) {
    Canvas* canvas = view ? view->getCanvas() : nullptr;
    return view && view->GetDocument() == doc && canvas && canvas->getDBView() &&
           canvas->getDBDrawing();
  };
  if (canPrint(getActiveMFCView())) printable = getActiveMFCView();
  for (int i = 0; !printable && i < doc->getViewCount(); ++i)
    if (auto* view = dynamic_cast<MFCView*>(doc->getView(i)); canPrint(view)) printable = view;
  AString page;
  if (!printable) {
    MessageBoxIdScope named(kNothingToPrint);
    AfxMessageBox(AString::format(AString::loadString(kNothingToPrint).c_str(), path.c_str()),
                  MB_OK);
  } else {
    page = printable->onFilePrint();
  }
  doc->closeDocument();
  if (page.isEmpty()) return false;
  std::printf("zolmo: printed %s to %s\n", path.astr().c_str(), page.astr().c_str());
  return true;
}

MFCDocTemplate* MFCApp::getBuildingTemplate() const {
  return m_pDocManager && m_pDocManager->templateCount() > 0 ? m_pDocManager->getTemplate(0)
                                                             : nullptr;
}
MFCDocTemplate* MFCApp::getFamilyTemplate() const {
  return m_pDocManager && m_pDocManager->templateCount() > 1 ? m_pDocManager->getTemplate(1)
                                                             : nullptr;
}
MFCDocTemplate* MFCApp::getBuildingTemplateTemplate() const {
  return m_pDocManager && m_pDocManager->templateCount() > 2 ? m_pDocManager->getTemplate(2)
                                                             : nullptr;
}
MFCDocTemplate* MFCApp::getFamilyTemplateTemplate() const {
  return m_pDocManager && m_pDocManager->templateCount() > 3 ? m_pDocManager->getTemplate(3)
                                                             : nullptr;
}

MFCDocTemplate* MFCApp::getDocTemplate(MFCDoc* doc, int viewDataType) const {
  switch (viewDataType) {
  case 1: return m_pHtmlTemplate.get();
  case 2: return m_pGridTemplate.get();
  case 3: return m_pBrowserTemplate.get();
  default: return doc ? doc->getDocTemplate() : nullptr;
  }
}

MFCDoc* MFCApp::OpenDocumentFile(const AString& path) {
  if (!m_pDocManager) return nullptr;
  // A failed open has been reported by the document manager.
  MFCDoc* doc = m_pDocManager->OpenDocumentFile(path);
  if (doc && !doc->GetPathName().isEmpty()) m_recentFiles.add(doc->GetPathName());
  return doc;
}

MFCDoc* MFCApp::newFromTemplate(const AString& templateFile, bool asTemplate) {
  MFCDocTemplate* t = asTemplate ? getBuildingTemplateTemplate() : getBuildingTemplate();
  DBG_ASSERT_MSG(t != nullptr, "the project templates exist");
  t->assignTemplateFileName(templateFile);
  return t->OpenDocumentFile(AString());
}

AString MFCApp::newProjectTemplateName() const {
  AString legacy;
  if (!findLegacyDefaultTemplate(&legacy)) return Options::instance().getDefaultTemplate();
  // An old journal was recorded on a default template of its time, which the installation
  // keeps beside the installed folder.
  MFCDocTemplate* templates = getBuildingTemplateTemplate();
  AString extension = templates ? templates->getDocString(MFCDocTemplate::FilterExt) : AString();
  if (extension.isEmpty()) extension = AString(L".zte");
  const fs::path folder =
      fs::path(m_installedFolder.astr()) / ".." / "Legacy Data" / "Imperial" / "Templates";
  return AString((folder / (legacy.astr() + extension.astr())).string());
}

void MFCApp::openPlaybackProject() {
  MFCDoc* doc = newFromTemplate(AString(), false);
  if (!doc || !doc->getADocument() || doc->getViewCount() > 0) return;
  const qel::Set<ElementId>& views = doc->getADocument()->getAllDBViews();
  if (views.isEmpty()) return;
  if (auto* window = dynamic_cast<MFCView*>(doc->openViewWindow(*views.begin(), ViewDataType(0))))
    window->setClientSize(800, 600);
}

void MFCApp::OnFileNew() { newFromTemplate(newProjectTemplateName(), false); }

void MFCApp::OnFileNewChooseTemplate() {
  ShellDialogData data;
  data.templateFile = Options::instance().getDefaultTemplate();
  data.useTemplate = !data.templateFile.isEmpty();
  data.createProjectTemplate = false;
  if (runShellDialog(ShellDialog::NewProject, data) != IDOK) return;
  newFromTemplate(data.useTemplate ? data.templateFile : AString(), data.createProjectTemplate);
}

void MFCApp::doNewFamily(int kind) {
  AString templateFile;
  bool chooseFile = true;
  if (DebugModeTable::isSet(kAskForFamilyTemplate)) {
    MessageBoxIdScope named(kLoadTemplateQuestion);
    chooseFile = AfxMessageBox(static_cast<unsigned>(kLoadTemplateQuestion), MB_YESNO) == IDYES;
  }
  if (chooseFile) {
    MFCDocTemplate* templates = getFamilyTemplateTemplate();
    const AString extension =
        templates ? templates->getDocString(MFCDocTemplate::FilterExt) : AString();
    const AString filterName =
        templates ? templates->getDocString(MFCDocTemplate::FilterName) : AString();
    if (extension.isEmpty() || filterName.isEmpty()) return;
    // The journaled file dialog: the chosen path is a "File Name" value, replaced by the
    // recorded one while a journal plays.
    JournalDataFileNameAnswer value;
    value.answer(IDCANCEL);
    if (!shellJournalIsPlaying()) {
      DialogQuestion question;
      question.kind = DialogQuestion::FileChooser;
      question.id = kNewTitle;
      question.text = AString(familyTemplatesFolder(kind).wstr() + L"/*" + extension.wstr() +
                              L"\n" + filterName.wstr() + L"|*" + extension.wstr() + L"||");
      AnswerSource* source = getAnswerSource();
      std::optional<AString> chosen = source ? source->answerValue(question) : std::nullopt;
      if (chosen && !chosen->isEmpty()) {
        value.answer(IDOK);
        value.m_path = *chosen;
      }
    }
    value.lookAhead(JournalData::MC_Replace);
    if (value.answer() != IDOK || value.m_path.isEmpty()) return;
    templateFile = value.m_path;
  }
  MFCDocTemplate* family = getFamilyTemplate();
  DBG_ASSERT_MSG(family != nullptr, "the family template exists");
  if (!family) return;
  family->assignTemplateFileName(templateFile);
  family->OpenDocumentFile(AString());
}

bool MFCApp::OnOpenRecentFile(unsigned id) {
  const int index = static_cast<int>(id) - static_cast<int>(kFirstRecentFile);
  JournalDataMRUFileName value;
  if (index >= 0 && index < m_recentFiles.size()) value.m_path = m_recentFiles[index];
  value.lookAhead(JournalData::MC_Replace);
  if (shellJournalIsPlaying()) {
    // The recorded file must be there: a journal naming a file that has gone stops.
    if (value.m_path.isEmpty() || !AutoName::fileExists(value.m_path)) {
      JournalMgr::reportOutOfSequenceAndStopPlayback(AString(L"the recent file \"") + value.m_path +
                                                     AString(L"\" does not exist"));
      return false;
    }
    return OpenDocumentFile(value.m_path) != nullptr;
  }
  if (value.m_path.isEmpty()) return false;
  if (!AutoName::fileExists(value.m_path)) {
    // The framework's handling of a recent file that has gone: say so, forget it.
    AfxMessageBox(AString(L"Cannot open the file ") + value.m_path + AString(L"."), MB_OK);
    m_recentFiles.remove(index);
    return false;
  }
  return OpenDocumentFile(value.m_path) != nullptr;
}

void MFCApp::onZoomAllAll() {
  forEachModelWindow(m_pDocManager.get(), [](MFCView* view) { view->zoomFit(); });
}

void MFCApp::onRefresh() {
  forEachModelWindow(m_pDocManager.get(), [](MFCView* view) {
    view->invalidate(true);
    view->updateWindow();
  });
}

void MFCApp::onFileOpen() {
  // The dialog starts in the project folder, and the folder the file was chosen in is the
  // project folder afterwards.
  const AString projectFolder = Options::instance().getProjectPath();
  if (!projectFolder.isEmpty()) AutoName::setCurrentDirectory(projectFolder);
  AString path;
  const bool chosen =
      m_pDocManager && m_pDocManager->DoPromptFileName(path, 61440, 0, true, nullptr);
  if (chosen) AutoName::currentDirectoryFromFile(path);
  Options::instance().setProjectPath(AutoName::currentDirectory());
  if (chosen) OpenDocumentFile(path);
}

void MFCApp::OnJournalPlayback() {
  JournalMgr* mgr = journalMgr();
  // Given from the menu the user picks the journal; a cancel plays nothing.
  if (!mgr->isAutoPlay() && !mgr->selectFileToPlay()) return;
  resetUnansweredSaveLoadReports();
  try {
    mgr->setPlayingState(JournalMgr::Playing);
  } catch (const InvalidJournalingOperation&) {
  }
  mgr->setPlayingState(JournalMgr::Off);
  mgr->setAutoPlay(false);
  const JournalPlaybackResult& result = mgr->lastPlaybackResult();
  if (result.finished) std::printf("zolmo: played the journal to its end\n");
  if (!result.finished) {
    std::fprintf(stderr, "zolmo: the journal stopped: %s\n", result.message.astr().c_str());
    // Alike for both ways of playing: 103 when the program no longer did what the journal
    // recorded, 1 when it could not be played.
    m_exitCode = result.outOfSequence ? 103 : 1;
  } else if (unansweredSaveLoadReports() > 0) {
    // A save or open failed and the journal never answered its report: the run did not do
    // what the journal asked.
    std::fprintf(stderr,
                 "zolmo: the journal did not answer the report of a failed save or open: %s\n",
                 lastUnansweredSaveLoadReport().astr().c_str());
    m_exitCode = 1;
  }
}

void MFCApp::OnJournalRecord() {
  if (!JournalMgr::isNowRecording()) journalMgr()->setRecordingState(JournalMgr::Recording);
}

void MFCApp::OnJournalStop() {
  if (m_pJournalMgr) m_pJournalMgr->setRecordingState(JournalMgr::Off);
}

// Pause and Continue act on a manager's training playback; without a manager (or a plain
// run, which has nothing to pause) they do nothing.
void MFCApp::OnJournalPausePlayback() {
  if (m_pJournalMgr) m_pJournalMgr->pausePlayback();
}
void MFCApp::OnJournalContinuePlauback() {
  if (m_pJournalMgr) m_pJournalMgr->resumePlayback();
}

void MFCApp::onOptions() {
  ShellDialogData data;
  if (runShellDialog(ShellDialog::Options, data) == IDCANCEL) return;
  if (m_pAccuRenderTk) {
    if (data.accuRenderChanged) AfxMessageBox(38688u, MB_OK);
    return;
  }
  m_pAccuRenderTk.reset(createAccuRenderTk(&m_accuRenderWarning));
  if (m_accuRenderWarning != 0 && !Options::instance().getSuppressAccuRenderWarning()) {
    ShellDialogData warning;
    warning.text = AString::loadString(m_accuRenderWarning);
    runShellDialog(ShellDialog::DontShowAgain, warning);
    Options::instance().setSuppressAccuRenderWarning(warning.checked);
  }
}

void MFCApp::OnAppAbout() {
  const bool all = FrameEnvironment::isKeyDown(0x11) && FrameEnvironment::isKeyDown(0x12) &&
                   FrameEnvironment::isKeyDown(0x10);
  if (!all) {
    ShellDialogData data;
    runShellDialog(ShellDialog::About, data);
    return;
  }
  // The sample journal shipped with the program.
  const fs::path sample = fs::path(m_installedFolder.astr()) / "resources" / "sample-journal.txt";
  std::error_code ec;
  if (!fs::is_regular_file(sample, ec) || fs::file_size(sample, ec) == 0) return;
  journalMgr()->setPlaybackFileName(AString(sample.string()));
  journalMgr()->setAutoPlay(true);
  if (m_pMainFrame) m_pMainFrame->PostMessage(WM_COMMAND, MAKEWPARAM(kJournalPlayback, 0), 0);
}

void MFCApp::onDebugTestRetrival() {
  AString path;
  // OFN_FILEMUSTEXIST; the dialog adds OFN_HIDEREADONLY itself.
  constexpr unsigned kFileMustExist = 0x1000;
  if (!m_pDocManager ||
      !m_pDocManager->DoPromptFileName(path, 61440, kFileMustExist, true, getBuildingTemplate()))
    return;
  // A file that does not open has been reported by the open: the command ends there.
  MFCDoc* doc = OpenDocumentFile(path);
  if (!doc) return;
  // The file read back is regenerated in full, as Regen All does (a clean run clears the
  // corrupt mark), and every one of its views gets a window.
  DelayedWaitCursor wait;
  doc->OnCmdMsg(kRegenAll, CN_COMMAND, nullptr);
  doc->openAllViews();
}

void MFCApp::onDebugTimerStart() {
  m_timerRunning = true;
  m_timerStart = FrameEnvironment::currentTime();
  timerMessage("Timer has been started");
}

void MFCApp::timerMessage(const std::string& text) {
  // A diagnostic: the journal being recorded keeps it as a comment line where it happened.
  m_diagnostics.push_back(text);
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  Hook::logDiagnosticMessage(AString(text));
}

void MFCApp::onDebugTimerStop() {
  m_timerRunning = false;
  int64_t s = FrameEnvironment::currentTime() - m_timerStart;
  const int64_t days = s / 86400, hours = s / 3600 % 24, mins = s / 60 % 60, secs = s % 60;
  timerMessage("Timer has been stopped. Elapsed time = Total days: " + std::to_string(days) +
               ", hours: " + std::to_string(hours) + ", mins: " + std::to_string(mins) +
               ", secs: " + std::to_string(secs));
}

void MFCApp::addCommands() {
  auto playing = [](CCmdUI& ui) { ui.Enable(JournalMgr::isNowPlaying()); };
  onCommand(57600, [this](unsigned) { OnFileNew(); });
  onCommand(33179, [this](unsigned) { OnFileNewChooseTemplate(); });
  onCommand(57601, [this](unsigned) { onFileOpen(); });
  onCommand(32983, [this](unsigned) { doNewFamily(0); });
  onCommand(33140, [this](unsigned) { doNewFamily(1); });
  onCommand(33339, [this](unsigned) { doNewFamily(2); });
  for (unsigned id = kFirstRecentFile; id <= kLastRecentFile; ++id)
    onCommand(
        id, [this](unsigned command) { OnOpenRecentFile(command); },
        [this, id](CCmdUI& ui) {
          // A replayed pick names its file by the journal's value, whatever this
          // run's list holds.
          ui.Enable(JournalMgr::isNowPlaying() ||
                    static_cast<int>(id - kFirstRecentFile) < m_recentFiles.size());
        });
  onCommand(
      33151, [this](unsigned) { onZoomAllAll(); },
      [this](CCmdUI& ui) { ui.Enable(m_pDocManager && m_pDocManager->templateCount() > 0); });
  onCommand(33087, [this](unsigned) { onRefresh(); });
  onCommand(57664, [this](unsigned) { OnAppAbout(); });
  // The framework's print setup: the print dialog showing the printer's setup only.
  onCommand(57606, [](unsigned) {
    ShellDialogData data;
    data.printSetupOnly = true;
    runShellDialog(ShellDialog::Print, data);
  });
  onCommand(
      33010, [this](unsigned) { m_dblClkToBrowse = !m_dblClkToBrowse; },
      [this](CCmdUI& ui) { ui.SetCheck(m_dblClkToBrowse ? 1 : 0); });
  onCommand(
      kJournalPlayback, [this](unsigned) { OnJournalPlayback(); },
      [](CCmdUI& ui) { ui.Enable(!JournalMgr::isNowPlaying()); });
  onCommand(
      33035, [this](unsigned) { OnJournalRecord(); },
      [](CCmdUI& ui) { ui.Enable(!JournalMgr::isNowRecording()); });
  onCommand(
      33036, [this](unsigned) { OnJournalStop(); },
      [](CCmdUI& ui) { ui.Enable(JournalMgr::isNowRecording()); });
  onCommand(33038, {}, playing);
  onCommand(
      33366, [this](unsigned) { OnJournalPausePlayback(); }, playing);
  onCommand(
      33367, [this](unsigned) { OnJournalContinuePlauback(); }, playing);
  onCommand(
      33363, [this](unsigned) { OnOpenCBTDebug(); }, [](CCmdUI& ui) { ui.Enable(false); });
  onCommand(33364, [this](unsigned) {
    if (m_pMainFrame) {
      m_pMainFrame->EnableWindow(true);
      m_pMainFrame->BringWindowToTop();
    }
  });
  onCommand(33195, [this](unsigned) { onOptions(); });
  onCommand(33019, [](unsigned) {
    ShellDialogData data;
    runShellDialog(ShellDialog::DebugMode, data);
  });
  onCommand(33150, [](unsigned) {
    ShellDialogData data;
    runShellDialog(ShellDialog::CheckFileSize, data);
  });
  // Mem Usage: the process's figures, then the profile of the active view's document.
  onCommand(33223, [](unsigned) {
    debugMemUsage();
    MFCView* view = getActiveMFCView();
    MFCDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !doc->getADocument()) return;
    ShellDialogData data;
    data.document = doc;
    runShellDialog(ShellDialog::MemoryUsage, data);
  });
  onCommand(33306, [this](unsigned) { onDebugTestRetrival(); });
  onCommand(
      33307, [this](unsigned) { onDebugTimerStart(); },
      [this](CCmdUI& ui) { ui.Enable(!m_timerRunning); });
  onCommand(
      33308, [this](unsigned) { onDebugTimerStop(); },
      [this](CCmdUI& ui) { ui.Enable(m_timerRunning); });
  onCommand(57665, [](unsigned) { PostQuitMessage(0); });
}
