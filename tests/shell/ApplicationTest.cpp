/*
 * Drives the application from start-up to exit inside the test process and checks the documents,
 * windows, message boxes and journal text it leaves behind. Commands go in as window messages,
 * user answers come from a script pushed beforehand, and dialogs end in a double that notes what
 * was shown. Several tests record a journal, write it to disk, start a fresh application with that
 * file as its argument and compare the two runs. Options, debug modes, the message queue and the
 * installed extensions are process-wide, so the fixture or the test itself has to put them back.
 * The last tests need no application and check command line parsing, path handling and the
 * rendering toolkit directly.
 */
#include "canvas/Editor.h"
#include "frame/AnswerSource.h"
#include "frame/Environment.h"
#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "settings/KeyValueStore.h"
#include "settings/SettingsFile.h"
#include "shell/application/AccuRenderTk.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellExtensions.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/Options.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include "ApplicationRunTest.h"
#include "support/InstalledRun.h"
#include "support/NamedModules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

/// A model view for the application's windows.
class AppTestView : public DBView {
  DECLARE_SERIAL(AppTestView)
public:
  AppTestView() = default;
  // The two empty ids are passed on to the base view; the view is tied to its model through `doc`
  // alone.
  explicit AppTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
// The serial macros let an archive recreate the view by its class name. The retrieval test depends
// on this: it saves two of these views and looks for the same type after reading.
IMPLEMENT_SERIAL(AppTestView, DBView)
ADDTable AppTestView::describe() { return ADDTable(0); }

namespace {

// A tool that stays running until something ends it.
class RunningTool : public Editor {
public:
  int statusPrompt() override { return 0; }
};

// The dialogs of the layers above, as a double: each run is noted and answered.
class DialogDouble : public ShellExtensions {
public:
  // The dialog is noted before anything else, so `shown` keeps the order of the runs. One `answer`
  // serves all dialogs, and a FileName dialog with no `chosenFile` leaves the caller's path as it
  // was, even when the answer is IDOK.
  int runDialog(ShellDialog dialog, ShellDialogData& data) override {
    shown.push_back(dialog);
    if (dialog == ShellDialog::DontShowAgain) data.checked = checkDontShowAgain;
    if (dialog == ShellDialog::FileName) {
      // The folder is taken at this moment because the program may change it again once the dialog
      // has closed.
      askedIn.push_back(AutoName::currentDirectory().astr());
      if (!chosenFile.isEmpty()) data.file.path = chosenFile;
    }
    return answer;
  }
  CView* createViewOfKind(int kind, MFCDoc* doc) override {
    kinds.push_back(kind);
    // The view returned is a member of this double, so the caller gets a pointer it must not
    // delete and which dies with the double.
    return kind == 2 ? &gridView : nullptr;
  }
  std::vector<ShellDialog> shown;
  /// The file dialogs' answer, and the program's current folder as each opened.
  AString chosenFile;
  std::vector<std::string> askedIn;
  std::vector<int> kinds;
  int answer = IDOK;
  // Copied into the data of the DontShowAgain dialog, as if the user had ticked its box.
  bool checkDontShowAgain = false;
  // Declared before `gridView`, which is built on its address; members are destroyed in reverse,
  // so the view goes first.
  MFCDoc gridDoc;
  CView gridView{&gridDoc};
};

// A run's folders: the settings root, and the installed folder with its metric template
// and rendering folder, as the build makes them.
class ApplicationTest : public ApplicationRunTest {
protected:
  // The base has already put the scripted answers in place, and `m_dialogs` is fully built when
  // this body runs, so an application started later finds both. Functions still queued are run
  // here, ahead of the test's own start-up.
  ApplicationTest() : ApplicationRunTest("zolmo-app-") {
    ShellExtensions::install(&m_dialogs);
    runQueuedFunctions();
  }
  ~ApplicationTest() override {
    // The application goes first, while the dialogs are still registered. It belongs to the base
    // class and would otherwise outlive `m_dialogs`, which is destroyed as soon as this body ends.
    m_app.reset();
    // Unregistered before `m_dialogs` is destroyed, so no pointer to a dead double stays behind.
    // The two calls after it clear process-wide state that the next test would inherit.
    ShellExtensions::install(nullptr);
    DebugModeTable::clearAll();
    resetMessageQueue();
  }
  // Returns the application even when it failed to start, so a test checks `m_started` before
  // relying on it. The reference dies at the next `start`, which also empties `m_journal`; a
  // journal needed later must be copied first.
  MFCApp& start(std::vector<AString> args) {
    m_started = startApplication(std::move(args));
    return *m_app;
  }
  // Counts over all the document templates, so families and template files count as well as
  // projects.
  int documents() const {
    int n = 0;
    for (int t = 0; t < m_app->getDocManager()->templateCount(); ++t)
      n += static_cast<int>(m_app->getDocManager()->getTemplate(t)->documents().size());
    return n;
  }
  /// A command of the test's own: a model window for every document that has none (a
  /// headless new project opens none by itself).
  static constexpr unsigned kOpenWindows = 35990;
  // The handler is registered on the current application alone, so a test calls this again after
  // each `start`. Before a replay it must come ahead of `Run`, because the journal holds this
  // command too. Documents that already have a window are passed over, so sending the command
  // twice adds windows just for the new ones.
  void openWindowsCommand() {
    m_app->onCommand(kOpenWindows, [this](unsigned) {
      for (int t = 0; t < m_app->getDocManager()->templateCount(); ++t)
        for (MFCDoc* doc : m_app->getDocManager()->getTemplate(t)->documents())
          if (ADocument* model = doc->getADocument(); model && doc->getViewCount() == 0) {
            // The view is an element of the model and is therefore made inside an undo
            // transaction. The window is opened by the view's id after that transaction has ended.
            model->beginUndoTransaction(1, ElementId(), false);
            auto* view = new AppTestView(model);
            model->endOrAbortUndoTransaction(EoaType::kEnd, 1);
            doc->openViewWindow(view->id(), ViewDataType(0));
          }
    });
  }
  // Pulls the command ids out of the journal, in order. From `QelJrn.Command "Options , 33195 ,
  // ID_OPTIONS"` it takes the text between the first and second " , ", which is "33195". The 3 is
  // the length of that separator.
  std::vector<std::string> recordedCommands() const {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = m_journal.find("QelJrn.Command \"", at)) != std::string::npos) {
      size_t first = m_journal.find(" , ", at);
      size_t second = m_journal.find(" , ", first + 3);
      out.push_back(m_journal.substr(first + 3, second - first - 3));
      // Continuing from the second separator keeps the search moving forward, so the same command
      // is not found twice.
      at = second;
    }
    return out;
  }

  // Registered by the constructor through its address, so it has to stay a member and not be
  // replaced during a test.
  DialogDouble m_dialogs;
  bool m_started = false;
};

// The baseline for the other tests: with no arguments and valid settings, start-up makes one
// project, shows the main window and begins recording. The one command in the journal is 57600,
// the same id that a File New has in the journals below.
TEST_F(ApplicationTest, AFreshRunMakesAProjectFromTheDefaultTemplateWithoutWarnings) {
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  EXPECT_EQ(documents(), 1);
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(app.m_registryWritable);
  EXPECT_NE(app.getAccuRenderTk(), nullptr) << app.getAccuRenderWarning();
  EXPECT_TRUE(JournalMgr::isNowRecording());
  EXPECT_EQ(recordedCommands(), (std::vector<std::string>{"57600"}));
  EXPECT_TRUE(app.getMainFrame()->IsWindowVisible());
  EXPECT_EQ(m_dialogs.shown,
            (std::vector<ShellDialog>{ShellDialog::Splash, ShellDialog::SplashEnd}))
      << "the splash window goes once start-up has run the shell command";
  // Start-up finds out whether the registry can be written by making this key, and the key must
  // not remain afterwards.
  EXPECT_FALSE(KeyValueStore::instance().keyExists("HKEY_CLASSES_ROOT", "Zolmo Writable Key"));
  // The run ends once nothing is left to do.
  EXPECT_EQ(app.Run(), 0);
}

// Both prefixes, "/" and "-", are tried. The default template is deliberately one that does not
// exist: an ordinary start would warn about it, so an empty list of boxes shows that the warnings
// were skipped and not merely unnecessary.
TEST_F(ApplicationTest, EmbeddingOrAutomationStartsNoJournalWindowOrWarning) {
  for (const wchar_t* flag : {L"/Embedding", L"-Automation"}) {
    // Options outlive the application, so each pass starts from cleared ones and sets the bad
    // template again.
    Options::instance().clear();
    Options::instance().setString("DefaultTemplate", L"/nowhere.zte");
    // The double keeps its list across starts; without this, a dialog from the first pass would be
    // blamed on the second.
    m_dialogs.shown.clear();
    MFCApp& app = start({AString(flag)});
    ASSERT_TRUE(m_started);
    EXPECT_EQ(documents(), 0) << flag;
    EXPECT_FALSE(JournalMgr::isNowRecording()) << flag;
    EXPECT_FALSE(app.getMainFrame()->IsWindowVisible()) << flag;
    EXPECT_TRUE(boxes().empty()) << flag;
    EXPECT_TRUE(m_dialogs.shown.empty()) << "no splash " << flag;
  }
}

// "noSplash" after the debug switch turns on mode 35, and the splash dialog is then not run. The
// rest checks the registry probe, which is static and needs no application.
TEST_F(ApplicationTest, DebugSwitchNoSplashAndTheRegistryProbe) {
  start({AString(L"-debugmode"), AString(L"noSplash")});
  EXPECT_TRUE(DebugModeTable::isSet(35));
  EXPECT_TRUE(m_dialogs.shown.empty());
  m_app.reset();

  KeyValueStore& store = KeyValueStore::instance();
  EXPECT_TRUE(MFCApp::isRegistryWritable()) << "a new key";
  // A key that is already there makes the probe answer false, although it could be removed. The
  // probe therefore reports whether it made a new key, and cleans up in both cases.
  store.createKey("HKEY_CLASSES_ROOT", "Zolmo Writable Key");
  EXPECT_FALSE(MFCApp::isRegistryWritable()) << "an existing key";
  EXPECT_FALSE(store.keyExists("HKEY_CLASSES_ROOT", "Zolmo Writable Key"))
      << "removed all the same";
  fs::create_directories(m_root / "settings" / "registry" / "HKEY_CLASSES_ROOT");
  fs::permissions(m_root / "settings" / "registry" / "HKEY_CLASSES_ROOT",
                  fs::perms::owner_read | fs::perms::owner_exec);
  // A process running as root can write despite the permissions, so the expectation is applied
  // just where the folder really refuses writing.
  if (::access((m_root / "settings" / "registry" / "HKEY_CLASSES_ROOT").c_str(), W_OK) != 0) {
    EXPECT_FALSE(MFCApp::isRegistryWritable()) << "a read-only root";
  }
  // Write permission comes back so that the folder's entries can be removed again.
  fs::permissions(m_root / "settings" / "registry" / "HKEY_CLASSES_ROOT", fs::perms::owner_all);
}

// Three settings are wrong at once. Two of them give message boxes, in a fixed order; the third,
// the rendering folder, is reported through the DontShowAgain dialog, so it is found in
// `m_dialogs.shown` and not in `boxes()`.
TEST_F(ApplicationTest, InvalidSettingsGiveTheirWarningsInOrderOnce) {
  Options& options = Options::instance();
  options.setString("DefaultTemplate", L"/nowhere/none.zte");
  options.setString("TemplatePath", L"/nowhere");
  // This folder is never created, so the toolkit cannot be made from it.
  options.setString("AccuRenderRoot", AString((m_root / "norender").string()));
  // The ticked box is what sets the suppress option checked further down.
  m_dialogs.checkDontShowAgain = true;
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  EXPECT_EQ(documents(), 0) << "no document from an invalid template";
  EXPECT_EQ(boxes(), (std::vector<unsigned>{10923, 10924}));
  EXPECT_EQ(m_dialogs.shown.back(), ShellDialog::DontShowAgain);
  EXPECT_EQ(app.getAccuRenderWarning(), 38686);
  EXPECT_TRUE(Options::instance().getSuppressAccuRenderWarning());
  // Calling the warnings again in the same run must add nothing: the count stays at the two boxes
  // from start-up.
  app.doStartupWarnings();
  EXPECT_EQ(boxes().size(), 2u) << "once per run";
}

// The extension is in capitals to show that a journal is recognised whatever its case. Start-up
// only queues the playback; the test looks at the queue and never runs it.
TEST_F(ApplicationTest, AJournalArgumentPostsPlayAndOpensNothing) {
  const fs::path journal = m_root / "run.TXT";
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before the application starts.
  std::ofstream(journal) << "' Build: test\n";
  start({AString(L"/runhidden"), AString(journal.string())});
  ASSERT_TRUE(m_started);
  EXPECT_EQ(documents(), 0);
  EXPECT_TRUE(recordedCommands().empty()) << "no Open is recorded";
  EXPECT_TRUE(m_app->m_startupRectSet);
  // Element 2 is the right edge: 3500 less the left edge of 3000 gives the width of 500 checked
  // below.
  EXPECT_EQ(m_app->m_startupRect[2], 3500);
  // The main window is shown there, 500 by 400 pixels, off an ordinary screen.
  EXPECT_EQ(m_app->getMainFrame()->GetWindowRect(), (CRect{3000, 0, 3500, 400}));
  EXPECT_EQ(m_app->getMainFrame()->getWidth(), 500);
  EXPECT_TRUE(m_app->getMainFrame()->IsWindowVisible());
  EXPECT_TRUE(m_app->journalMgr()->isAutoPlay());
  // Exactly one message is waiting, the Play command 33037, which shows that start-up did not play
  // the journal itself.
  std::vector<QueuedMessage> pending = pendingMessages();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].message, WM_COMMAND);
  EXPECT_EQ(LOWORD(pending[0].wParam), 33037u);
  // The queue is shared, so the waiting Play command would otherwise reach the application started
  // next.
  resetMessageQueue();

  // A project argument opens it and records the Open.
  const fs::path project = m_root / "Model.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", project);
  // The argument says "model.zmo" while the file is "Model.zmo". The document must take the
  // spelling found on disk, or the same file could later look like a different one.
  start({AString((m_root / "model.zmo").string())});
  ASSERT_TRUE(m_started);
  ASSERT_EQ(documents(), 1);
  EXPECT_EQ(m_app->getBuildingTemplate()->documents()[0]->GetPathName().astr(), project.string())
      << "spelt as the file system has it";
  EXPECT_EQ(recordedCommands(), (std::vector<std::string>{"57601"}));
}

TEST(ApplicationCommandLine, SwitchesDebugModesAndTheFileArgument) {
  // The debug switch takes the next argument as its mode if it knows the name: "noSplash" gives
  // 35. With an unknown name it adds no mode, and the name is read as the file, so "a.zmo" after
  // it becomes an extra. With nothing behind it, or another switch, it adds -1, hence {-1, 35} for
  // the doubled switch. Switches ignore case but need a prefix: a bare "runhidden" is a file name.
  struct {
    std::vector<AString> args;
    std::string file;
    std::vector<std::string> extra;
    std::vector<int> modes;
    bool hidden;
  } cases[] = {
      {{L"-debugmode", L"noSplash", L"a.zmo"}, "a.zmo", {}, {35}, false},
      {{L"/DEBUGMODE", L"noSuchSwitch", L"a.zmo"}, "noSuchSwitch", {"a.zmo"}, {}, false},
      {{L"-debugmode", L"-debugmode", L"noSplash"}, "", {}, {-1, 35}, false},
      {{L"/RUNHIDDEN", L"j.txt"}, "j.txt", {}, {}, true},
      {{L"runhidden"}, "runhidden", {}, {}, false},
      {{L"-debugmode"}, "", {}, {-1}, false},
  };
  for (const auto& c : cases) {
    // Parsing sets modes in the process-wide table, so each case starts from an empty one;
    // otherwise 35 would carry over from the first case into the second.
    DebugModeTable::clearAll();
    CWinApp app;
    MFCCommandLineInfo info;
    app.ParseCommandLine(info, c.args);
    EXPECT_EQ(info.m_strFileName.astr(), c.file);
    std::vector<std::string> extra;
    for (const AString& e : info.m_extraParams) extra.push_back(e.astr());
    EXPECT_EQ(extra, c.extra);
    // Copied into a vector so that the order and repetition of the modes are compared too.
    std::vector<int> modes(info.m_debugModes.begin(), info.m_debugModes.end());
    EXPECT_EQ(modes, c.modes);
    EXPECT_EQ(info.m_runHidden, c.hidden);
    EXPECT_EQ(DebugModeTable::isSet(35),
              std::find(c.modes.begin(), c.modes.end(), 35) != c.modes.end());
  }
  DebugModeTable::clearAll();
}

// Each quotation mark in the prompt is doubled twice, so one becomes four: `Say "yes"?` is written
// as `Say """"yes""""?` between the outer quotes.
TEST_F(ApplicationTest, MessageBoxesAreJournaledWithThePromptQuotedTwice) {
  start({});
  m_answers.push(IDYES);
  EXPECT_EQ(AfxMessageBox(AString(L"Say \"yes\"?"), MB_YESNO), IDYES);
  EXPECT_NE(m_journal.find("\"IDYES\", \"Say \"\"\"\"yes\"\"\"\"?\""), std::string::npos)
      << m_journal;
}

// Commands are called directly in states where they have nothing to work on, and must return
// without throwing or opening anything.
TEST_F(ApplicationTest, CommandsWithoutWhatTheyNeedEndQuietly) {
  MFCApp& app = start({});
  // Pause and Continue without a journal manager do nothing.
  MFCApp bare;
  // `bare` was constructed but never initialised, so these calls run without the set-up that
  // `InitInstance` does.
  bare.OnJournalPausePlayback();
  bare.OnJournalContinuePlauback();
  // Test Retrieval of a file that does not open ends after the open's report.
  m_answers.push(IDOK);
  // The double answers IDOK but `chosenFile` is empty, so the command goes on with no usable path.
  // The IDOK pushed above is for the message box reporting that.
  EXPECT_NO_THROW(app.onDebugTestRetrival());
  // The timer reports its time.
  FrameEnvironment::setCurrentTime(1000);
  app.onDebugTimerStart();
  // 90061 seconds are 86400 + 3600 + 60 + 1, one of each unit, so a mistake in any of the four
  // divisions shows in the text.
  FrameEnvironment::setCurrentTime(1000 + 90061);
  app.onDebugTimerStop();
  // The fixed clock is process-wide and has to be released before other code reads the time.
  FrameEnvironment::reset();
  ASSERT_EQ(app.m_diagnostics.size(), 2u);
  EXPECT_EQ(app.m_diagnostics[1],
            "Timer has been stopped. Elapsed time = Total days: 1, hours: 1, mins: 1, secs: 1");
  // Exit and the update state of the journal commands through the route.
  EXPECT_FALSE(isCommandEnabledOnRoute(*app.getMainFrame(), 33035)) << "already recording";
  EXPECT_TRUE(isCommandEnabledOnRoute(*app.getMainFrame(), 33036));
  EXPECT_FALSE(isCommandEnabledOnRoute(*app.getMainFrame(), 33363)) << "the panel item stays grey";
  EXPECT_FALSE(isCommandEnabledOnRoute(*app.getMainFrame(), 33366))
      << "pause needs a playing journal";
}

// Open from the menu starts in the project folder; the folder of the file chosen becomes
// the project folder. A cancelled Open keeps the project folder.
TEST_F(ApplicationTest, OpenStartsInTheProjectFolderAndKeepsTheFolderOfTheChosenFile) {
  const fs::path projects = m_root / "projects", elsewhere = m_root / "elsewhere";
  fs::create_directories(projects);
  fs::create_directories(elsewhere);
  const fs::path project = elsewhere / "Other.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", project);
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  // Open changes the process's current folder, so it is kept here and put back at the end for the
  // tests that follow.
  const AString previousCurrent = AutoName::currentDirectory();
  Options::instance().setProjectPath(AString(projects.string()));
  auto send = [&app](unsigned id) {
    app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  };

  // The cancel comes first: it must leave the project folder alone, and the second dialog then
  // shows that by opening in the same place.
  m_dialogs.answer = IDCANCEL;
  send(57601);
  EXPECT_EQ(Options::instance().getProjectPath().astr(), projects.string());
  m_dialogs.answer = IDOK;
  m_dialogs.chosenFile = AString(project.string());
  send(57601);
  // Both dialogs opened in `projects`. The folder of the chosen file takes effect after the second
  // one, which the next line checks.
  EXPECT_EQ(m_dialogs.askedIn, (std::vector<std::string>{projects.string(), projects.string()}));
  EXPECT_EQ(Options::instance().getProjectPath().astr(), elsewhere.string());
  // The project made at start-up and the one just opened.
  ASSERT_EQ(documents(), 2);
  EXPECT_EQ(app.getBuildingTemplate()->documents().back()->GetPathName().astr(), project.string());
  AutoName::setCurrentDirectory(previousCurrent);
}

// Test Retrieval reads a project back, regenerates it in full in one Regen All step and
// opens a window for each of its views.
TEST_F(ApplicationTest, TestRetrievalRegeneratesTheFileReadAndOpensEveryView) {
  const fs::path stored = m_root / "Stored.zmo";
  {
    MFCApp& app = start({});
    ASSERT_TRUE(m_started);
    MFCDoc* doc = app.getBuildingTemplate()->documents().front();
    ADocument* model = doc->getADocument();
    model->beginUndoTransaction(1, ElementId(), false);
    // The pointers are not kept: each view is handed to the model by its constructor and found
    // again later among the model's elements.
    new AppTestView(model);
    new AppTestView(model);
    model->endOrAbortUndoTransaction(EoaType::kEnd, 1);
    ASSERT_TRUE(doc->OnSaveDocument(AString(stored.string()))) << doc->getLastError();
  }
  // A second application replaces the first, so the project can come back just from the file and
  // not from a document still open.
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  m_dialogs.chosenFile = AString(stored.string());
  app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(33306, 0), 0);
  // The windows open from the main window's queue.
  PumpMessages();
  ASSERT_EQ(documents(), 2);
  MFCDoc* read = app.getBuildingTemplate()->documents().back();
  ASSERT_EQ(read->GetPathName().astr(), stored.string());
  int views = 0;
  // The template may hold views of its own, so the test counts its own type here. For the same
  // reason the number of windows below is a lower bound.
  for (ElementId id : read->getADocument()->getAllDBViews())
    if (dynamic_cast<AppTestView*>(read->getADocument()->getElement(id))) ++views;
  EXPECT_EQ(views, 2);
  EXPECT_GE(read->getViewCount(), 2) << "a window for every view";
  const UndoMgrInterface* undo = read->getADocument()->getUndoMgr();
  // Checked before item 0 is read, since an empty undo list has no such item.
  ASSERT_GT(undo->getNumUndoItems(), 0);
  EXPECT_EQ(undo->getUndoTransactionNameId(0), 33282) << "one Regen All step";
}

// Play from the menu asks for the journal; a cancel plays nothing.
TEST_F(ApplicationTest, PlayFromTheMenuPlaysTheJournalTheUserPicks) {
  const fs::path journal = m_root / "options.txt";
  // Written in binary so that the CR LF line ends reach the file as they stand. The script holds
  // one command, 33195, whose effect is easy to see: it runs the Options dialog.
  std::ofstream(journal, std::ios::binary)
      << "' Build: test\r\nDim QelJrn\r\nSet QelJrn = QelJournalScript\r\n"
         "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\r\n"
         "  QelJrn.Command \"Options , 33195 , ID_OPTIONS\"\r\n"
         "  QelJrn.Return\r\nQelJrn.Return\r\n";
  // The host has to be installed while the journal plays. It is a local, so it is uninstalled at
  // the end of the test, before the fixture destroys the application.
  ShellHostScope host;
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  // Counting this dialog tells whether the journal's command really ran, which the playback result
  // alone would not prove.
  auto optionsShown = [this] {
    return std::count(m_dialogs.shown.begin(), m_dialogs.shown.end(), ShellDialog::Options);
  };
  m_answers.value(AString());
  app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(33037, 0), 0);
  EXPECT_EQ(optionsShown(), 0) << "cancelled";
  m_answers.value(AString(journal.string()));
  // Play runs the whole journal inside this call, so the result can be read on the next line
  // without running the message loop.
  app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(33037, 0), 0);
  EXPECT_TRUE(app.journalMgr()->lastPlaybackResult().finished)
      << app.journalMgr()->lastPlaybackResult().message.astr();
  EXPECT_EQ(optionsShown(), 1);
  EXPECT_FALSE(JournalMgr::isNowPlaying());
}

// The application's own commands in one recorded run: Fit All and Refresh over every
// document, New Window, a recent file, a new family refused its template, a drop on the main
// window. Replayed from the journal on a fresh run (whose recent list is empty) they give the
// same documents and windows and record the same journal again.
TEST_F(ApplicationTest, TheApplicationsCommandsReplayIntoTheSameRunAndJournal) {
  const fs::path recent = m_root / "Recent.zmo";
  const fs::path dropped = m_root / "Dropped.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", recent);
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", dropped);
  // One number per document, template by template. It reads `m_app` anew at each call, so the same
  // lambda serves the recorded run and the replayed one.
  auto windows = [this] {
    std::vector<int> counts;
    for (int t = 0; t < m_app->getDocManager()->templateCount(); ++t)
      for (MFCDoc* doc : m_app->getDocManager()->getTemplate(t)->documents())
        counts.push_back(doc->getViewCount());
    return counts;
  };
  // Adds up how often each window was marked for redrawing. The counters only matter as a
  // difference, so the total is taken before and after the commands.
  auto redraws = [this] {
    int n = 0;
    for (int t = 0; t < m_app->getDocManager()->templateCount(); ++t)
      for (MFCDoc* doc : m_app->getDocManager()->getTemplate(t)->documents())
        for (int v = 0; v < doc->getViewCount(); ++v)
          if (auto* view = dynamic_cast<MFCView*>(doc->getView(v))) n += view->getInvalidations();
    return n;
  };
  auto send = [this](unsigned id) {
    m_app->getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  };
  ShellHostScope host;
  // The stand-in modules make no families: the building module's maker is the test's.
  NamedModules modules;
  // The plus sign turns the lambda into a plain function pointer. The function does nothing but
  // report success, which is enough for a family document to be made.
  modules.offer(
      "createNewFamily", +[](ADocument*, const AString&) { return true; });

  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  openWindowsCommand();
  send(kOpenWindows);
  // The entry is put into the list by hand. The fresh application of the replay lacks it, so the
  // journal must carry the file's name itself.
  app.recentFiles().add(AString(recent.string()));
  send(57616);
  ASSERT_EQ(documents(), 2);
  // The first document already has a window, so this opens one for the recent file alone.
  send(kOpenWindows);
  const int before = redraws();
  send(33151);
  send(33087);
  // Fit All and Refresh each go to all documents; two more redraws are the least that two windows
  // can show.
  EXPECT_GE(redraws(), before + 2) << "both documents' windows";
  ASSERT_NE(getActiveMFCView(), nullptr);
  const int views = getActiveMFCView()->GetDocument()->getViewCount();
  send(57648);
  EXPECT_EQ(getActiveMFCView()->GetDocument()->getViewCount(), views + 1);
  // Under debug switch 16 (for the replay too) a new family asks whether to load a template.
  DebugModeTable::setMode(16, true);
  // Answers the question whether to load a template. No answer is pushed for the replay, which has
  // to take it from the journal.
  m_answers.push(IDNO);
  send(32983);
  EXPECT_EQ(m_app->getFamilyTemplate()->documents().size(), 1u)
      << "a family without a template file";
  dropFilesOnWindow(app.getMainFrame()->GetSafeHwnd(), {AString(dropped.string())});
  // The start-up project, the recent file, the new family and the dropped file.
  ASSERT_EQ(documents(), 4);
  const std::vector<int> recordedWindows = windows();
  app.OnJournalStop();
  // Copied now, because the next `start` empties `m_journal` and records the replay into it.
  const std::string first = m_journal;
  for (const char* line : {"QelJrn.Data \"MRUFileName\"", " , 33151 , ID_ZOOM_ALL_ALL",
                           " , 33087 , ID_REFRESH", " , 57648 , ", " , 32983 , ",
                           "QelJrn.DropFiles MainWnd , \"\"\r\n", "\"Dropped File Name\""})
    EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;

  const fs::path journal = m_root / "commands.txt";
  std::ofstream(journal, std::ios::binary) << first;
  start({AString(journal.string())});
  ASSERT_TRUE(m_started);
  // The journal contains the test's own window command, so the handler must exist before `Run`
  // starts playing.
  openWindowsCommand();
  // Start-up queued the playback; this loop carries it out and returns when the queue is empty.
  EXPECT_EQ(m_app->Run(), 0);
  EXPECT_TRUE(m_app->journalMgr()->lastPlaybackResult().finished)
      << m_app->journalMgr()->lastPlaybackResult().message.astr();
  EXPECT_EQ(windows(), recordedWindows);
  // The new application's list started without the first run's entry, so both names, the recent
  // file and the dropped one, come from the replay.
  EXPECT_EQ(m_app->recentFiles().size(), 2) << "the replayed opens are recent files too";
  m_app->OnJournalStop();
  // The same statements, line for line; the comments (the playback's notes) aside.
  auto statements = [](const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      // The last line may lack a line feed; it then runs to the end of the text, and the next
      // position lies beyond it and ends the loop.
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      const size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos && line[first] != '\'') lines.push_back(line);
      at = end + 1;
    }
    return lines;
  };
  EXPECT_EQ(statements(m_journal), statements(first));
}

// Each document a command makes or opens gets its variable after that command's Return (the
// active document's by ActiveDocument, another by its path); the windows of a document with
// a path are then named by it, and the replay of the run
// finds them through the variable's value on a fresh start.
TEST_F(ApplicationTest, ARecordedRunNamesItsDocumentsByVariablesAfterTheCommandsThatMadeThem) {
  const fs::path other = m_root / "Other.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", other);
  auto send = [this](unsigned id) {
    m_app->getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  };
  // A document without a window keeps its place as a null pointer, so index 1 is always the second
  // document.
  auto firstWindows = [this] {
    std::vector<CView*> windows;
    for (MFCDoc* doc : m_app->getBuildingTemplate()->documents())
      windows.push_back(doc->getViewCount() > 0 ? doc->getView(0) : nullptr);
    return windows;
  };
  ShellHostScope host;
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  openWindowsCommand();
  send(kOpenWindows);
  app.recentFiles().add(AString(other.string()));
  send(57616);
  send(kOpenWindows);
  std::vector<CView*> windows = firstWindows();
  ASSERT_EQ(windows.size(), 2u);
  ASSERT_TRUE(windows[0] && windows[1]);
  // Both windows are activated in turn so that the journal gets an Activate line for each way of
  // naming a document. The second stays active, and the replay must end the same way.
  activateChildFrame(windows[0]);
  activateChildFrame(windows[1]);
  app.OnJournalStop();
  const std::string first = m_journal;
  const size_t made = first.find(" , 57600 , ");
  // The search text begins with the command's Return, so the variable must follow it directly. A
  // variable written before the Return, or after other lines, would not match.
  const size_t firstVariable = first.find(
      "  QelJrn.Return\r\n  Dim QelDoc0000\r\n  QelDoc0000 = QelJrn.ActiveDocument\r\n", made);
  const size_t opened = first.find(" , 57616 , ");
  const size_t secondVariable = first.find(
      "  QelJrn.Return\r\n  Dim QelDoc0001\r\n  QelDoc0001 = \"" + other.string() + "\"\r\n",
      opened);
  ASSERT_NE(made, std::string::npos) << first;
  EXPECT_NE(firstVariable, std::string::npos) << first;
  // Without this, the search could have been satisfied by text after the second command.
  EXPECT_LT(firstVariable, opened) << first;
  EXPECT_NE(secondVariable, std::string::npos) << first;
  EXPECT_EQ(first.find("Dim QelDoc0002"), std::string::npos) << "one variable per document\n"
                                                             << first;
  EXPECT_NE(first.find("QelJrn.Activate QelDoc0001 , "), std::string::npos) << first;
  // The start-up project has never been saved and has no path, so it is named by its window title
  // even though it has a variable.
  EXPECT_NE(first.find("QelJrn.Activate \"Untitled\" , "), std::string::npos)
      << "an untitled one by its title\n"
      << first;

  const fs::path journal = m_root / "two.txt";
  std::ofstream(journal, std::ios::binary) << first;
  start({AString(journal.string())});
  ASSERT_TRUE(m_started);
  openWindowsCommand();
  EXPECT_EQ(m_app->Run(), 0);
  EXPECT_TRUE(m_app->journalMgr()->lastPlaybackResult().finished)
      << m_app->journalMgr()->lastPlaybackResult().message.astr();
  ASSERT_EQ(firstWindows().size(), 2u);
  // Each application makes new window objects, so the active one is compared with the second
  // document's window in the new run.
  EXPECT_EQ(getActiveCView(), firstWindows()[1])
      << "the opened document's window, found through its variable";
  m_app->OnJournalStop();
  EXPECT_NE(m_journal.find("QelJrn.Activate QelDoc0001 , "), std::string::npos) << m_journal;
  EXPECT_NE(m_journal.find("Dim QelDoc0001"), std::string::npos) << m_journal;
}

// The debug timer's messages are diagnostics: the journal being recorded holds each as a
// comment line where it happened, between the commands around it.
TEST_F(ApplicationTest, TheDebugTimersMessagesAreJournalCommentsWhereTheyHappen) {
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  auto send = [this](unsigned id) {
    m_app->getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  };
  send(33307);
  send(33308);
  app.OnJournalStop();
  // Four positions are looked up separately and then compared, which proves the order: start
  // command, its message, stop command, its message. They are checked against npos first, because
  // npos would pass a less-than comparison on its right side.
  const size_t start = m_journal.find(" , 33307 , ");
  const size_t started = m_journal.find("' Timer has been started\r\n");
  const size_t stop = m_journal.find(" , 33308 , ");
  const size_t stopped = m_journal.find("' Timer has been stopped. Elapsed time = Total days: 0");
  ASSERT_NE(start, std::string::npos) << m_journal;
  ASSERT_NE(started, std::string::npos) << m_journal;
  ASSERT_NE(stop, std::string::npos) << m_journal;
  ASSERT_NE(stopped, std::string::npos) << m_journal;
  EXPECT_LT(start, started);
  EXPECT_LT(started, stop);
  EXPECT_LT(stop, stopped);
}

// An old journal's File New starts from the default template it was recorded with, kept
// in the legacy folder beside the installed one; a current journal's from the options'.
TEST_F(ApplicationTest, AnOldJournalsFileNewStartsFromItsLegacyTemplate) {
  const fs::path legacy = m_root / "Legacy Data" / "Imperial" / "Templates";
  fs::create_directories(legacy);
  {
    // The template is made by saving an imperial document. The block closes that document before
    // any application starts.
    MFCDoc imperial;
    ASSERT_TRUE(imperial.OnNewDocument(UT_Imperial));
    ASSERT_TRUE(imperial.OnSaveDocument(AString((legacy / "default19991105.zte").string())));
  }
  ShellHostScope host;
  struct Case {
    const char* version;
    UnitsType units;
  };
  // The two passes differ in the version line alone, 1.016 against 1.082, so the different units
  // can come just from how the version selects the template.
  for (const Case& c : {Case{"1.016", UT_Imperial}, Case{"1.082", UT_Metric}}) {
    const fs::path journal = m_root / "new.txt";
    // Opening the stream empties the file, so the second pass does not see the first one's text.
    std::ofstream(journal, std::ios::binary)
        << "' journal\r\nDim QelJrn\r\nSet QelJrn = QelJournalScript\r\nQelJrn.Version \"0.500 "
           "(alpha)\" , \""
        << c.version
        << "\"\r\n  QelJrn.Command \"Create a new project , 57600 , ID_FILE_NEW\"\r\n  "
           "QelJrn.Return\r\n"
        << "QelJrn.Return\r\n";
    start({AString(journal.string())});
    ASSERT_TRUE(m_started);
    m_app->Run();
    EXPECT_TRUE(m_app->journalMgr()->lastPlaybackResult().finished)
        << c.version << ": " << m_app->journalMgr()->lastPlaybackResult().message.astr();
    const auto& docs = m_app->getBuildingTemplate()->documents();
    // A journal argument opens no project by itself, so the one document is the one made by the
    // replayed File New.
    ASSERT_EQ(docs.size(), 1u) << c.version;
    EXPECT_EQ(docs[0]->getADocument()->getAUnits().getUnitsType(), c.units) << c.version;
    m_app->OnJournalStop();
  }
}

// A recent file that has gone: a replay stops naming it; a run says so and forgets it.
TEST_F(ApplicationTest, ARecentFileThatHasGoneStopsAReplayAndLeavesTheList) {
  ShellHostScope host;
  MFCApp& app = start({});
  const fs::path gone = m_root / "Gone.zmo";
  app.recentFiles().add(AString(gone.string()));
  m_answers.push(IDOK);
  // 57616 stands for the first entry of the list. The file was never created, so the open fails,
  // one box reports it and the entry goes.
  EXPECT_FALSE(app.OnOpenRecentFile(57616));
  EXPECT_EQ(app.recentFiles().size(), 0);
  EXPECT_EQ(boxes().size(), 1u);
  // The list is empty by now, so the second entry's id finds nothing.
  EXPECT_FALSE(app.OnOpenRecentFile(57617)) << "no such entry";

  const fs::path journal = m_root / "gone.txt";
  std::ofstream(journal) << "' a recent file that has gone\n"
                            "Set QelJrn = QelJournalScript\n"
                            "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n"
                            "  QelJrn.Command \"Recent , 57616 , 57616\"\n"
                            "    QelJrn.Data \"MRUFileName\" , \""
                         << gone.string()
                         << "\"\n"
                            "  QelJrn.Return\n"
                            "QelJrn.Return\n";
  // A new application with an empty list: the file's name can come just from the journal's
  // MRUFileName line.
  start({AString(journal.string())});
  m_app->Run();
  // A reference into the current application's journal manager, so it must not be used after
  // another `start`.
  const JournalPlaybackResult& result = m_app->journalMgr()->lastPlaybackResult();
  EXPECT_FALSE(result.finished);
  EXPECT_NE(result.message.astr().find("Gone.zmo"), std::string::npos) << result.message.astr();
  EXPECT_EQ(documents(), 0);
}

// The Undo and Redo buttons' drop-downs reach the undo list through the seam; other buttons
// and a run without an active document open nothing.
TEST_F(ApplicationTest, TheUndoButtonsDropDownsOpenTheUndoList) {
  struct UndoLists : DialogDouble {
    // Notes what identifies the call: undo or redo, the button's index and its left edge, where
    // the list is to drop.
    bool openUndoList(ADocument* doc, bool undo, CToolBar* bar, int index,
                      const CRect& button) override {
      opened.push_back({undo, index, button.left});
      return true;
    }
    std::vector<std::tuple<bool, int, int>> opened;
  } lists;
  // Takes the place of the fixture's double before the application starts.
  ShellExtensions::install(&lists);
  MFCApp& app = start({});
  openWindowsCommand();
  app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kOpenWindows, 0), 0);
  ASSERT_NE(getActiveMFCView(), nullptr);
  EXPECT_TRUE(app.getMainFrame()->onToolbarDropDown(33032));
  EXPECT_TRUE(app.getMainFrame()->onToolbarDropDown(33031));
  EXPECT_FALSE(app.getMainFrame()->onToolbarDropDown(57600));
  // Undo is button 11 and Redo button 12. Both left edges fit 24 pixels per button: 11 × 24 = 264
  // and 12 × 24 = 288.
  EXPECT_EQ(lists.opened,
            (std::vector<std::tuple<bool, int, int>>{{true, 11, 264}, {false, 12, 288}}));
  // `lists` dies at the end of this test, before the fixture destroys the application, so the
  // fixture's double has to be back by then.
  ShellExtensions::install(&m_dialogs);
}

TEST_F(ApplicationTest, TemplatesOpenTheirOwnKindsOnly) {
  MFCApp& app = start({AString(L"/Embedding")});
  const fs::path zte = m_root / "install" / "templates" / "Metric.zte";
  const fs::path zft = m_root / "fam.zft";
  // The same bytes under another extension, so the different treatment below depends on the file's
  // name.
  fs::copy_file(zte, zft);
  MFCDocTemplate* project = app.getBuildingTemplate();
  EXPECT_EQ(project->MatchDocType(AString(zte.string()), nullptr), MatchConfidence::NoAttempt);
  EXPECT_EQ(app.getBuildingTemplateTemplate()->MatchDocType(AString(zte.string()), nullptr),
            MatchConfidence::YesAttemptNative);
  EXPECT_NE(app.OpenDocumentFile(AString(zte.string())), nullptr);
  EXPECT_EQ(app.getBuildingTemplateTemplate()->documents().size(), 1u);
  // The second open must give the very same document object, not a second copy of the file.
  EXPECT_EQ(app.OpenDocumentFile(AString(zte.string())),
            app.getBuildingTemplateTemplate()->documents()[0])
      << "an open, unchanged document is returned without a question";
  EXPECT_TRUE(boxes().empty());

  EXPECT_EQ(app.OpenDocumentFile(AString(zft.string())), nullptr) << "family templates are hidden";
  {
    // The mode holds for this block alone; the scope puts the former value back.
    DebugModeTable::ScopedMode visible(16, true);
    EXPECT_NE(app.OpenDocumentFile(AString(zft.string())), nullptr);
  }
  // The window kinds: 2 is the grid schedule, made by the layer above.
  EXPECT_EQ(app.getDocTemplate(nullptr, 2)->getViewKind(), 2);
  EXPECT_EQ(createShellViewOfKind(2, nullptr), &m_dialogs.gridView);
  EXPECT_EQ(createShellViewOfKind(1, nullptr), nullptr);
  // From here no layer above is registered. Windows of such kinds are then refused and dialogs
  // count as cancelled, so callers need no check of their own.
  ShellExtensions::install(nullptr);
  EXPECT_EQ(createShellViewOfKind(2, nullptr), nullptr) << "refused with nothing registered";
  ShellDialogData data;
  EXPECT_EQ(runShellDialog(ShellDialog::About, data), IDCANCEL);
}

TEST_F(ApplicationTest, FileDialogFiltersAndTheRevertQuestion) {
  MFCApp& app = start({AString(L"/Embedding")});
  MFCDocManager& manager = *app.getDocManager();
  auto texts = [](const std::vector<AString>& v) {
    std::vector<std::string> out;
    for (const AString& s : v) out.push_back(s.astr());
    return out;
  };
  // With a template given, the list holds its own files, project templates and all files. Without
  // one, as in the next check, it also holds family files.
  EXPECT_EQ(texts(manager.fileDialogFilters(61441, app.getBuildingTemplate())),
            (std::vector<std::string>{"Zolmo Files (*.zmo)|*.zmo", "Zolmo Templates (*.zte)|*.zte",
                                      "All Files (*.*)|*.*"}));
  EXPECT_EQ(texts(manager.fileDialogFilters(61440, nullptr)),
            (std::vector<std::string>{"Zolmo Files (*.zmo)|*.zmo", "Family Files (*.zfa)|*.zfa",
                                      "Zolmo Templates (*.zte)|*.zte", "All Files (*.*)|*.*"}));
  {
    DebugModeTable::ScopedMode visible(16, true);
    // Debug switch 16 adds one filter to the four above.
    EXPECT_EQ(manager.fileDialogFilters(61440, nullptr).size(), 5u);
  }
  const fs::path project = m_root / "p.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", project);
  MFCDoc* doc = app.OpenDocumentFile(AString(project.string()));
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(MFCDocManager::queryUserToRevert(doc)) << "unchanged: no question";
  // Opening a file that is already open asks about reverting if the document has changes. On IDYES
  // the same document object is kept and its content read again, which clears the flag.
  doc->SetModifiedFlag(true);
  m_answers.push(IDYES);
  EXPECT_EQ(app.OpenDocumentFile(AString(project.string())), doc);
  EXPECT_EQ(boxes(), (std::vector<unsigned>{10663}));
  EXPECT_FALSE(doc->IsModified()) << "reverted";
}

// The application's end ends the tools running in its documents, as closing a document
// does, whatever ended the run: no editor is left for the process's end to find.
TEST_F(ApplicationTest, ExitingTheApplicationEndsTheToolsStillRunning) {
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  openWindowsCommand();
  app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kOpenWindows, 0), 0);
  MFCView* view = getActiveMFCView();
  ASSERT_NE(view, nullptr);
  // The tool never finishes by itself, so it is still running when the application ends.
  startEditor(view->GetDocument(), new RunningTool, 33000);
  ASSERT_NE(getDocEditMgr()->getRoot(), nullptr);
  // Called directly and not through a normal exit, to show that this step alone ends the tools in
  // both edit managers.
  app.ExitInstance();
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(getViewEditMgr()->getRoot(), nullptr);
}

// An unchanged open project whose file a second copy saved since (an episode the open
// project lacks) is offered its revert; once reverted, or with the file as the project
// left it, opening it again asks nothing.
TEST_F(ApplicationTest, AnOpenProjectWhoseFileChangedElsewhereIsOfferedItsRevert) {
  MFCApp& app = start({AString(L"/Embedding")});
  const fs::path project = m_root / "p.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", project);
  const AString path(project.string());
  MFCDoc* doc = app.OpenDocumentFile(path);
  ASSERT_NE(doc, nullptr);
  {
    // A document made on its own, outside the application's templates, so the application knows
    // nothing of it and its save looks like another program's.
    MFCDoc elsewhere;
    ASSERT_TRUE(elsewhere.OnOpenDocument(path)) << elsewhere.getLastError();
    // The second copy's work: an episode of its own, which its save closes.
    elsewhere.getADocument()->getHistoryForWrite().markCurrentEpisodeUsed();
    ASSERT_TRUE(elsewhere.OnSaveDocument(path)) << elsewhere.getLastError();
  }
  ASSERT_FALSE(doc->IsModified());
  ASSERT_TRUE(doc->compareHistoryWithFile(path).changedElsewhere);
  // Kept for comparing addresses only: the revert replaces the model, so it must not be followed
  // afterwards.
  ADocument* const stale = doc->getADocument();
  m_answers.push(IDYES);
  EXPECT_EQ(app.OpenDocumentFile(path), doc);
  EXPECT_EQ(boxes(), (std::vector<unsigned>{10663}));
  EXPECT_NE(doc->getADocument(), stale) << "reverted to the file";
  EXPECT_FALSE(doc->compareHistoryWithFile(path).changedElsewhere);
  // After the revert the histories agree, so this open asks nothing. No answer is pushed for it,
  // and the count of boxes stays at one.
  EXPECT_EQ(app.OpenDocumentFile(path), doc);
  EXPECT_EQ(boxes().size(), 1u) << "the file holds nothing newer now";
}

// Reverting to a file that fails to read keeps the document whole: the same model, its
// window, its path and its modified flag; the user is told why, and a later revert to a
// readable file still works.
TEST_F(ApplicationTest, RevertingToAFileThatFailsToReadKeepsTheDocument) {
  MFCApp& app = start({AString(L"/Embedding")});
  openWindowsCommand();
  const fs::path project = m_root / "p.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", project);
  MFCDoc* doc = app.OpenDocumentFile(AString(project.string()));
  ASSERT_NE(doc, nullptr);
  app.getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(kOpenWindows, 0), 0);
  ASSERT_EQ(doc->getViewCount(), 1);
  ADocument* const model = doc->getADocument();
  const AString path = doc->GetPathName();

  // A readable document stream, stored flat, damaged in three ways.
  std::string contents;
  {
    MFCDoc source;
    ASSERT_TRUE(source.OnNewDocument(UT_Metric));
    // Serialised straight into memory, which gives the plain bytes to cut and alter.
    CArchive ar(CArchive::store);
    source.Serialize(ar);
    contents = ar.getBuffer();
  }
  std::string flipped = contents;
  // Exclusive-or with a value other than zero always changes the byte, so this copy is sure to
  // differ, while its length stays the same.
  flipped[flipped.size() / 2] ^= 0x5a;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a document", "not a document"},
      {"truncated", contents.substr(0, contents.size() / 2)},
      {"a damaged byte", flipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(project, std::ios::binary | std::ios::trunc) << c.bytes;
    // Set in each round, so that the revert question is asked and the test can see that a failed
    // read leaves the flag alone.
    doc->SetModifiedFlag(true);
    // The list of questions grows over the whole test, so each round is measured from its length
    // at this point.
    const size_t asked = m_answers.questions().size();
    m_answers.push(IDYES);
    EXPECT_EQ(app.OpenDocumentFile(AString(project.string())), doc);
    ASSERT_EQ(m_answers.questions().size(), asked + 2) << "the revert question, then why it failed";
    EXPECT_EQ(m_answers.questions()[asked].id, 10663u);
    EXPECT_NE(m_answers.questions().back().text.astr().find("Failed to revert to p.zmo"),
              std::string::npos)
        << m_answers.questions().back().text.astr();
    // The same address proves that the old model was not given up until the new one had been read.
    EXPECT_EQ(doc->getADocument(), model);
    EXPECT_EQ(doc->getViewCount(), 1);
    EXPECT_TRUE(doc->IsModified()) << "the unsaved work is still there";
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(doc->getLastError().empty());
  }

  std::ofstream(project, std::ios::binary | std::ios::trunc) << contents;
  doc->SetModifiedFlag(true);
  const size_t asked = m_answers.questions().size();
  m_answers.push(IDYES);
  EXPECT_EQ(app.OpenDocumentFile(AString(project.string())), doc);
  ASSERT_EQ(m_answers.questions().size(), asked + 1) << "only the revert question";
  EXPECT_NE(doc->getADocument(), nullptr);
  // The readable file gives a new model, where the failed attempts kept the old one.
  EXPECT_NE(doc->getADocument(), model) << "read again";
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), path);
}

// A link to a project names the project itself: opened through the link, the document
// has the project's path, and opening the project again finds it open.
TEST_F(ApplicationTest, ALinkToAProjectOpensTheProjectItself) {
  const fs::path project = m_root / "Linked.zmo", link = m_root / "link.zmo",
                 dangling = m_root / "gone.zmo";
  fs::copy_file(m_root / "install" / "templates" / "Metric.zte", project);
  // The link is resolved to the project's path. The second link points to a file that does not
  // exist, and it keeps its own path.
  fs::create_symlink(project, link);
  fs::create_symlink(m_root / "nothing.zmo", dangling);
  EXPECT_EQ(MFCDocManager::expandPathName(AString(link.string())).astr(), project.string());
  EXPECT_EQ(MFCDocManager::expandPathName(AString(dangling.string())).astr(), dangling.string());
  EXPECT_EQ(MFCDocManager::expandPathName(AString(project.string())).astr(), project.string());
  MFCApp& app = start({});
  ASSERT_TRUE(m_started);
  // The start-up project is already open, so the test counts from here; link and project together
  // may add just one document.
  const int before = documents();
  MFCDoc* doc = app.OpenDocumentFile(AString(link.string()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPathName().astr(), project.string());
  EXPECT_EQ(app.OpenDocumentFile(AString(project.string())), doc) << "one document for the file";
  EXPECT_EQ(documents(), before + 1);
}

TEST(DocManager, DdeOpenCommandsAndPathsTooLong) {
  // The command must be `open` in square brackets with a path that is not empty. Quotes are
  // optional but are removed just as a pair, so in `[open("a.zmo)]` the single leading quote stays
  // part of the path.
  struct {
    const wchar_t* command;
    const char* path;
  } cases[] = {
      {L"[open(\"/p/a.zmo\")]", "/p/a.zmo"},
      {L"[open(/p/a.zmo)]", "/p/a.zmo"},
      {L"[open()]", nullptr},
      {L"[open(\"\")]", nullptr},
      {L"[print(\"/p/a.zmo\")]", nullptr},
      {L"open(a)", nullptr},
      {L"[open(\"a.zmo)]", "\"a.zmo"},
      {L"[open", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<AString> path = MFCDocManager::parseDdeOpen(AString(c.command));
    EXPECT_EQ(path.has_value(), c.path != nullptr) << AString(c.command).astr();
    if (path && c.path) {
      EXPECT_EQ(path->astr(), c.path);
    }
  }
  EXPECT_EQ(MFCDocManager::expandPathName(AString(L"\"/p/a b.zmo\"")).astr(), "/p/a b.zmo");
  // The slash and 259 letters make 260 characters, which is too long and gives an empty path. The
  // next case, 201 characters, comes back whole.
  EXPECT_TRUE(MFCDocManager::expandPathName(AString("/" + std::string(259, 'x'))).isEmpty());
  EXPECT_EQ(MFCDocManager::expandPathName(AString("/" + std::string(200, 'x'))).astr().size(),
            201u);
}

TEST(RenderingToolkit, TheLayoutsOfTheRenderingFolder) {
  const fs::path root = fs::temp_directory_path() / ("zolmo-render-" + std::to_string(getpid()));
  fs::remove_all(root);
  // Builds one layout under `root` and returns its path. With `uniAsFile`, "uni" exists but is a
  // file, so a check for mere existence would not be enough.
  auto make = [&](const char* name, std::vector<const char*> folders, bool uniAsFile = false) {
    fs::path r = root / name;
    for (const char* f : folders) fs::create_directories(r / f);
    if (uniAsFile) std::ofstream(r / "uni") << "x";
    return r.string();
  };
  // A folder is accepted with "support", "bin" and "uni" in it, or with "support" and "bin" under
  // "common", where "uni" is not needed. Slashes at the end do no harm.
  struct {
    std::string folder;
    int warning;
  } cases[] = {
      {"", kAccuRenderNoFolder},
      {make("plain", {"support", "bin", "uni"}), 0},
      {make("trailing", {"support", "bin", "uni"}) + "//", 0},
      {make("common", {"common/support", "common/bin"}), 0},
      {make("nouni", {"support", "bin"}), kAccuRenderBadFolder},
      {make("unifile", {"support", "bin"}, true), kAccuRenderBadFolder},
  };
  for (const auto& c : cases) {
    Options::instance().setString("AccuRenderRoot", AString(c.folder));
    // Starts at -1, a value no case expects, so a call that leaves it unset is noticed even where
    // 0 is right.
    int warning = -1;
    std::unique_ptr<AccuRenderTk> tk(createAccuRenderTk(&warning));
    EXPECT_EQ(warning, c.warning) << c.folder;
    EXPECT_EQ(tk != nullptr, c.warning == 0) << c.folder;
  }
  const std::string locked = make("locked", {"support", "bin", "uni"});
  fs::permissions(fs::path(locked) / "uni", fs::perms::none);
  // As root the folder stays readable in spite of its permissions, so the failure is expected just
  // where access is really denied.
  if (::access((fs::path(locked) / "uni").c_str(), R_OK) != 0) {
    Options::instance().setString("AccuRenderRoot", AString(locked));
    int warning = -1;
    EXPECT_EQ(createAccuRenderTk(&warning), nullptr);
    EXPECT_EQ(warning, kAccuRenderInitFailed);
  }
  // The permissions return before `remove_all`, which has to read the folder to delete it.
  fs::permissions(fs::path(locked) / "uni", fs::perms::owner_all);
  // These tests have no fixture to tidy up, so the rendering folder is taken out of the shared
  // options here.
  Options::instance().clear();
  fs::remove_all(root);
}

TEST(RenderingToolkit, ShowMessageCutsToItsBufferAndAddsALineFeedWhereItFits) {
  // At most 255 characters are written, so 300 are cut to 255. The line feed is added up to a
  // length of 253, giving 254; texts of 254 or 255 are written whole but without one.
  struct {
    size_t length;
    size_t written;
  } cases[] = {{10, 11}, {253, 254}, {254, 254}, {255, 255}, {300, 255}};
  for (const auto& c : cases) {
    // The output list is shared by all toolkits, so it is emptied for each case to leave exactly
    // one entry to measure.
    AccuRenderTk::clearDebugOutput();
    AccuRenderTk tk;
    EXPECT_EQ(tk.showMessage(std::wstring(c.length, L'm').c_str()), 1);
    ASSERT_EQ(AccuRenderTk::debugOutput().size(), 1u);
    EXPECT_EQ(AccuRenderTk::debugOutput()[0].size(), c.written) << c.length;
  }
  AccuRenderTk::clearDebugOutput();
}

} // namespace
