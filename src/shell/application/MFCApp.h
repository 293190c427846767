/// \file MFCApp.h
/// The application object: start-up in its fixed order, the command line and the shell
/// command, the application's commands, the message-box hook that journals every answer,
/// the idle turn that lets the active document restart its tool, and shutdown.
#pragma once

#include "frame/WinApp.h"
#include "settings/SettingsStore.h"
#include "shell/application/AccuRenderTk.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCDocTemplate.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

#include <functional>
#include <string>
#include <vector>

class JournalMgr;
class OptionsStore;
class MFCMainFrame;
class MFCDoc;

/// The command line: the framework's switches and file argument, plus "debugmode NAME",
/// "runhidden", "runmaximized" and "noninteractive" after "/" or "-" in any case.
class MFCCommandLineInfo : public CCommandLineInfo {
public:
  void ParseParam(const AString& param, bool flag, bool last) override;

  /// Where the run's journal is recorded instead of a file (tests, benchmarks); null: files.
  std::string* m_pJournalMemory = nullptr;

  bool m_nonInteractive = false;
  bool m_runHidden = false;
  bool m_runMaximized = false;
  /// One entry per "debugmode": -1 while its name is awaited, then the switch's number.
  Arr<int> m_debugModes;
};

/// The file argument as the file system spells it: a name that exists is kept as given; one
/// that does not is respelt when exactly one entry of its folder matches it without case.
AString respellFileArgument(const AString& name);

class MFCApp : public CWinApp {
public:
  MFCApp();
  ~MFCApp() override;

  /// The application, or null.
  static MFCApp* get();

  /// Start-up with the words of the command line (without the program's name).
  bool InitInstance(const std::vector<AString>& args);
  bool InitInstance() override { return InitInstance({}); }
  /// Ends the running tools of every document first, as closing them would.
  int ExitInstance() override;
  /// Ends the tool running in each document (the road out of every run).
  void endRunningTools();
  /// The active document's idle step, then the framework's.
  bool OnIdle(long count) override;
  /// Every message box: shown (answered by the answer source) unless a journal plays, then
  /// its answer passes through the journal as "MessageBox", whose recorded answer replaces
  /// it at playback.
  int DoMessageBox(const AString& prompt, unsigned type, unsigned helpId) override;

  void showWindow(bool show);
  /// The start-up warnings, once per run.
  void doStartupWarnings();
  /// Whether the probe key could be created new under the classes root.
  static bool isRegistryWritable();
  bool processShellCommand(MFCCommandLineInfo& info);
  /// The print shell command: opens the file, prints its active view to the headless
  /// printer and closes it. False, having said why, when nothing was printed.
  bool printDocumentFile(const AString& path);
  void startJournaling();

  // --- templates -------------------------------------------------------------------------
  MFCDocManager* getDocManager() const { return m_pDocManager.get(); }
  MFCDocTemplate* getBuildingTemplate() const;
  MFCDocTemplate* getFamilyTemplate() const;
  MFCDocTemplate* getBuildingTemplateTemplate() const;
  MFCDocTemplate* getFamilyTemplateTemplate() const;
  /// The template of the window kind: 5 for 1, 6 for 2, 7 for 3, else the document's own.
  MFCDocTemplate* getDocTemplate(MFCDoc* doc, int viewDataType) const;
  /// Opens a file through the document manager (null when it fails).
  MFCDoc* OpenDocumentFile(const AString& path);
  /// A new document of the project template (or, `asTemplate`, the project-template
  /// template) from the template file (empty: none).
  MFCDoc* newFromTemplate(const AString& templateFile, bool asTemplate);
  /// The template file of File New: the options' default template, or, while an old
  /// journal plays, the legacy default template it was recorded with.
  AString newProjectTemplateName() const;
  /// The project a journal given on the command line with `m_playOnNewProject` plays on: a
  /// new project without a template and a window of its first view, made before the run
  /// records, so that neither is in its journal.
  void openPlaybackProject();

  // --- commands ------------------------------------------------------------------------
  void OnFileNew();
  void OnFileNewChooseTemplate();
  void onFileOpen();
  void OnJournalPlayback();
  void OnJournalRecord();
  void OnJournalStop();
  void OnJournalPausePlayback();
  void OnJournalContinuePlauback();
  void onOptions();
  void OnAppAbout();
  void onDebugTestRetrival();
  void onDebugTimerStart();
  void onDebugTimerStop();
  /// File New Family (kind 0), Titleblock (1) or Annotation Symbol (2): a family from the
  /// family template chosen in the journaled file dialog (or none, when asked under debug
  /// switch 16 and refused).
  void doNewFamily(int kind);
  /// The recent file of command `id` (57616 up), through the journal's "MRUFileName";
  /// false when nothing opened.
  bool OnOpenRecentFile(unsigned id);
  /// Fit All: every model view window of every document zooms to fit.
  void onZoomAllAll();
  /// Refresh: every model view window of every document is redrawn at once.
  void onRefresh();
  /// The recent files, newest first (each document opened goes first).
  RecentFileList& recentFiles() { return m_recentFiles; }
  bool dblClkToBrowse() const { return m_dblClkToBrowse; }

  MFCMainFrame* getMainFrame() const;
  JournalMgr* journalMgr();
  /// Puts `mgr` in place of the application's journal manager, deleting the one it had
  /// (whose recording is closed). While a journal plays its manager cannot go: false, and
  /// `mgr` is left with the caller.
  bool replaceJournalMgr(Owner<JournalMgr>&& mgr);

  // --- the executable's server module (the training server) -------------------------------
  bool ATLInit();
  void ATLRegisterObjects();
  void ATLUpdateRegistry();
  void ATLExit();
  /// The training panel's thread (the menu item is always greyed).
  void OnOpenCBTDebug();
  bool m_cbtDebugThreadStarted = false;
  AccuRenderTk* getAccuRenderTk() const { return m_pAccuRenderTk.get(); }
  /// Puts a rendering toolkit in place of the one made at start-up (null: none).
  void setAccuRenderTk(Owner<AccuRenderTk> toolkit) { m_pAccuRenderTk = std::move(toolkit); }
  int getAccuRenderWarning() const { return m_accuRenderWarning; }

  /// The installed folder (the program's own); the settings name its templates and
  /// rendering folders on a fresh run.
  AString m_installedFolder;
  /// A journal given on the command line plays on a new project (zolmo --play).
  bool m_playOnNewProject = false;
  /// Where the run's journal is recorded instead of a file (tests, benchmarks); null: files.
  std::string* m_pJournalMemory = nullptr;

  bool m_nonInteractive = false;
  bool m_dblClkToBrowse = true;
  bool m_startupRectSet = false;
  int m_startupRect[4] = {0, 0, 0, 0};
  bool m_timerRunning = false;
  int64_t m_timerStart = 0;
  bool m_startupWarningsShown = false;
  bool m_registryWritable = false;
  bool m_splashShown = false;
  bool m_runEmbedded = false;
  /// The diagnostic messages the application wrote (the timer's).
  std::vector<std::string> m_diagnostics;

private:
  void addCommands();
  /// Writes a message of the debug timer as it happens.
  void timerMessage(const std::string& text);
  void applyFreshRunSettings();

  Owner<MFCDocManager> m_pDocManager;
  Owner<MFCDocTemplate> m_pHtmlTemplate;
  Owner<MFCDocTemplate> m_pGridTemplate;
  Owner<MFCDocTemplate> m_pBrowserTemplate;
  Owner<MFCMainFrame> m_pMainFrame;
  Owner<JournalMgr> m_pJournalMgr;
  Owner<AccuRenderTk> m_pAccuRenderTk;
  int m_accuRenderWarning = 0;
  OptionsStore* m_pPreviousStore = nullptr;
  Owner<OptionsStore> m_pStore;
  RecentFileList m_recentFiles;
};
