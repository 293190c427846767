/*
 * The tests run a whole MFCApp in folders of its own and drive its training server the way an
 * outside client would. A test calls start(), which registers the server's class object, and may
 * record a lesson with recordLesson() before it creates a server, because creation replaces the
 * journal manager and ends its recording. The server's play, pause and continue calls only post
 * commands to the main window, so nothing plays until PumpMessages() runs the queue. State changes
 * then come back as event numbers to the listeners that called Advise. The steps played are
 * counted by the fixture's own command handler.
 */
#include "frame/AnswerSource.h"
#include "frame/Environment.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "frame/WinApp.h"
#include "journal/JournalFile.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "settings/KeyValueStore.h"
#include "settings/SettingsFile.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellExtensions.h"
#include "shell/application/ShellJournal.h"
#include "shell/document/MFCDoc.h"
#include "shell/training/CBTPanel.h"
#include "shell/training/CBTServer.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/Hook.h"
#include "tarnel/Options.h"
#include "tarnel/UIEmulator.h"

#include "support/InstalledRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The events a client hears.
struct EventLog : ICBTServerEvents {
  HRESULT Invoke(int dispid) override {
    // The number is stored before the callback runs, so a callback that looks at the log finds the
    // current event last.
    events.push_back(dispid);
    if (onEvent) onEvent(dispid);
    return S_OK;
  }
  std::vector<int> events;
  std::function<void(int)> onEvent;
};

// The diagnostic messages of the program.
struct Diagnostics : Hook {
  int handleDiagnosticMessage(const AString& message) override {
    messages.push_back(message.astr());
    return 0;
  }
  // A part of the message is enough to match, so tests quote only the words that matter.
  bool saw(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> messages;
};

// A run of the application in folders of its own, with the program's journal host, and a
// lesson journal recorded from a command of the test's.
class TrainingServerTest : public ::testing::Test {
public:
  static constexpr unsigned kLessonStep = 35991;

  // The key store, the installed journal host and the message queue are shared by the whole
  // process, so what an earlier test left there has to go before start() is called.
  TrainingServerTest() {
    KeyValueStore::instance().clearRegistrations();
    JournalHost::install(&m_host);
    resetMessageQueue();
  }
  // The application goes first, while the host, the journal text and the folders it was given
  // still exist; uninstalling the host earlier would leave a living application without it. The
  // rest puts process-wide state back, including the emulator of the pause command 33366, which a
  // lesson test may have used.
  ~TrainingServerTest() override {
    m_app.reset();
    JournalHost::install(nullptr);
    DebugModeTable::clearAll();
    FrameEnvironment::reset();
    resetMessageQueue();
    UIEmulator::getInstance(33366)->clear();
  }

  MFCApp& start() {
    // The old application must be gone before the journal text is cleared, since it holds a
    // pointer to that text, and before the next one is constructed, so that two never exist
    // together.
    m_app.reset();
    m_journal.clear();
    m_app.reset(new MFCApp);
    // The folder and the journal's memory target are set before InitInstance, so that they are in
    // place when the run starts up and begins its journal.
    m_app->m_installedFolder = AString((m_root / "install").string());
    m_app->m_pJournalMemory = &m_journal;
    EXPECT_TRUE(m_app->InitInstance({}));
    // The handler serves both recording and playback. It passes on the count after adding to it,
    // so the first step arrives as 1.
    m_app->onCommand(kLessonStep, [this](unsigned) {
      ++m_steps;
      if (m_onStep) m_onStep(m_steps);
    });
    return *m_app;
  }
  // SendMessage returns only after the command has run, so a recorded step is complete when this
  // returns. The high word stays 0, as for a choice from a menu.
  void send(unsigned id) { m_app->getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  /// A lesson of `steps` of the test's command, recorded by this run and written to a file.
  std::string recordLesson(int steps) {
    // Set m_onStep only after this call: the recording runs the same command and would trigger it.
    // Recording three steps raises m_steps to 3, and it is set back to 0 below so that later
    // counts are of playback alone.
    for (int i = 0; i < steps; ++i) send(kLessonStep);
    m_app->OnJournalStop();
    const fs::path lesson = m_root / "lesson.txt";
    // Binary mode keeps the journal's line ends as recorded, and the temporary stream closes the
    // file at the end of the statement, before anybody plays it.
    std::ofstream(lesson, std::ios::binary) << m_journal;
    m_steps = 0;
    return lesson.string();
  }

  InstalledRun m_run{"zolmo-cbt-"};
  // The order of these members matters: this reference needs m_run, m_installed needs the address
  // of m_answers, and m_journal has to outlive the application that writes to it.
  const fs::path& m_root = m_run.root();
  ShellJournalHost m_host;
  ScriptedAnswerSource m_answers;
  ScopedAnswerSource m_installed{&m_answers};
  std::string m_journal;
  std::unique_ptr<MFCApp> m_app;
  int m_steps = 0;
  std::function<void(int)> m_onStep;
};

TEST_F(TrainingServerTest, TheServerTakesOverTheManagerUnlessAJournalPlays) {
  // No class object before the application registers it.
  std::shared_ptr<CBTServer> server;
  EXPECT_EQ(CBTServerModule::instance().createInstance(&server), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(server, nullptr);

  MFCApp& app = start();
  // One recorded command gives the journal a line with 35991, which the end of the test looks for
  // after the takeover.
  send(kLessonStep);
  ASSERT_TRUE(JournalMgr::isNowRecording());
  JournalMgr* recording = app.journalMgr();

  // While the manager plays it stays: the server is refused and nothing changes.
  recording->setPlayingState(JournalMgr::Playing);
  EXPECT_EQ(CBTServerModule::instance().createInstance(&server), E_FAIL);
  EXPECT_EQ(server, nullptr);
  EXPECT_EQ(app.journalMgr(), recording);
  EXPECT_TRUE(JournalMgr::isNowRecording());
  // The refusal depends on the playing state alone, so once it is Off the same request succeeds
  // although a recording is still open.
  recording->setPlayingState(JournalMgr::Off);

  // Otherwise a fresh training manager that records nothing replaces it, and the journal
  // being recorded is closed with its last Return, not lost.
  ASSERT_EQ(CBTServerModule::instance().createInstance(&server), S_OK);
  auto* training = dynamic_cast<CBTJournalMgr*>(app.journalMgr());
  ASSERT_NE(training, nullptr);
  EXPECT_EQ(JournalMgr::appJournalMgr(), training);
  EXPECT_EQ(training->getServer(), server.get());
  EXPECT_FALSE(JournalMgr::isNowRecording());
  EXPECT_NE(m_journal.find(" , 35991 , "), std::string::npos) << m_journal;
  // "QelJrn.Return" has 13 characters and the line end 2, so the last 15 characters are the whole
  // closing line.
  EXPECT_EQ(m_journal.substr(m_journal.size() - 15), "QelJrn.Return\r\n");
}

TEST_F(TrainingServerTest, ServersAndManagersThatOutliveEachOtherActOnNothing) {
  MFCApp& app = start();
  std::shared_ptr<CBTServer> first, second;
  ASSERT_EQ(CBTServerModule::instance().createInstance(&first), S_OK);
  EventLog firstEvents;
  unsigned cookie = 0;
  ASSERT_EQ(first->Advise(&firstEvents, &cookie), S_OK);

  // A second server replaces the first one's manager: the first plays nothing and posts
  // nothing, instead of reaching a deleted manager.
  ASSERT_EQ(CBTServerModule::instance().createInstance(&second), S_OK);
  EXPECT_EQ(first->getJournalMgr(), nullptr);
  // The queue is emptied here so that the count below covers the two refused calls and nothing
  // posted by creating the servers.
  resetMessageQueue();
  EXPECT_EQ(first->PlayJournal(AString(L"/none.txt")), E_FAIL);
  EXPECT_EQ(first->PlayDebugJournal(), E_FAIL);
  EXPECT_EQ(pendingMessageCount(), 0u);

  // The manager stays in the application after its server has gone, and tells nobody.
  CBTJournalMgr* mgr = second->getJournalMgr();
  second.reset();
  ASSERT_EQ(app.journalMgr(), mgr);
  EXPECT_EQ(mgr->getServer(), nullptr);
  // Going to Playing and back to Off would normally raise events. Here the manager has no server
  // to pass them to, and the listener belongs to the first server, which lost its manager earlier.
  mgr->setPlayingState(JournalMgr::Playing);
  mgr->setPlayingState(JournalMgr::Off);
  EXPECT_TRUE(firstEvents.events.empty());

  // After the application's exit a server still held posts nothing.
  app.ExitInstance();
  EXPECT_EQ(first->PausePlayback(), E_FAIL);
  EXPECT_EQ(first->getApp(), nullptr);
  EXPECT_EQ(CBTServerModule::instance().createInstance(&second), REGDB_E_CLASSNOTREG);
}

TEST_F(TrainingServerTest, TheInterfacePostsItsCommandsAndShowsTheWindowOnChange) {
  MFCApp& app = start();
  std::shared_ptr<CBTServer> server;
  ASSERT_EQ(CBTServerModule::instance().createInstance(&server), S_OK);
  CBTJournalMgr* mgr = server->getJournalMgr();
  resetMessageQueue();

  // Each method posts its command to the main window; none runs before the loop gets to it.
  Options::instance().setString("TrainingDebugJournal", AString(L"/lessons/debug.txt"));
  EXPECT_EQ(server->PlayDebugJournal(), S_OK);
  EXPECT_EQ(mgr->isAutoPlay(), true);
  EXPECT_EQ(server->PausePlayback(), S_OK);
  EXPECT_EQ(server->ContinuePlayback(), S_OK);
  EXPECT_EQ(server->StopPlayback(), E_NOTIMPL);
  EXPECT_EQ(server->PlayJournalRange(1, 2), E_NOTIMPL);
  std::vector<unsigned> posted;
  for (const QueuedMessage& m : pendingMessages()) {
    EXPECT_EQ(m.hwnd, app.getMainFrame()->GetSafeHwnd());
    posted.push_back(LOWORD(m.wParam));
  }
  // The three numbers are play debug journal, pause and continue, in the order of the calls. The
  // two calls that return E_NOTIMPL have posted nothing between them.
  EXPECT_EQ(posted, (std::vector<unsigned>{33037, 33366, 33367}));
  resetMessageQueue();

  // Setting the same visibility twice shows or hides the window once.
  int visible = -1;
  EXPECT_EQ(server->get_AppVisible(&visible), S_OK);
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(server->get_AppVisible(nullptr), E_POINTER);
  ASSERT_TRUE(app.getMainFrame()->IsWindowVisible());
  // The server compares with the value it stored, not with the window. It starts at 0 while the
  // window is visible, so putting 0 leaves the window alone. Putting 1 stores 1; the window is
  // then hidden directly, and a second 1 equals the stored value and does not show it again.
  server->put_AppVisible(0);
  EXPECT_TRUE(app.getMainFrame()->IsWindowVisible()) << "unchanged value: nothing done";
  server->put_AppVisible(1);
  app.getMainFrame()->ShowWindow(SW_HIDE);
  server->put_AppVisible(1);
  EXPECT_FALSE(app.getMainFrame()->IsWindowVisible()) << "shown once only";
  server->put_AppVisible(0);
  server->get_AppVisible(&visible);
  EXPECT_EQ(visible, 0);

  // Pausing or continuing a plain run does nothing and tells nobody.
  EventLog log;
  unsigned cookie = 0;
  server->Advise(&log, &cookie);
  mgr->pausePlayback();
  mgr->resumePlayback();
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(server->Unadvise(cookie), S_OK);
  // A cookie is good for one Unadvise; the second use finds no connection.
  EXPECT_EQ(server->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

TEST_F(TrainingServerTest, TheRegistryScriptsWriteTheServersKeys) {
  start();
  KeyValueStore& store = KeyValueStore::instance();
  const std::string root = "HKEY_CLASSES_ROOT";
  const std::string clsid = std::string("CLSID\\") + CBTServerModule::kClsid;
  const std::string module = (m_root / "install" / "zolmo").string();
  // Each key is relative to HKEY_CLASSES_ROOT, and the name "@" stands for the key's default
  // value. The module path comes from the folder given in start(), so the bitmap entry is that
  // path followed by ", 103".
  struct {
    std::string key;
    std::string name;
    std::string value;
  } cases[] = {
      {std::string("AppID\\") + CBTServerModule::kAppId, "@", "Zolmo"},
      {"AppID\\Zolmo.EXE", "AppID", CBTServerModule::kAppId},
      {"Zolmo.CBTServer.1\\CLSID", "@", CBTServerModule::kClsid},
      {"Zolmo.CBTServer", "@", "CBTServer Class"},
      {"Zolmo.CBTServer\\CurVer", "@", "Zolmo.CBTServer.1"},
      {clsid, "@", "CBTServer Class"},
      {clsid, "AppID", CBTServerModule::kAppId},
      {clsid + "\\ProgID", "@", "Zolmo.CBTServer.1"},
      {clsid + "\\VersionIndependentProgID", "@", "Zolmo.CBTServer"},
      {clsid + "\\LocalServer32", "@", module},
      {clsid + "\\ToolboxBitmap32", "@", module + ", 103"},
      {clsid + "\\MiscStatus", "@", "0"},
      {clsid + "\\MiscStatus\\1", "@", "132497"},
      {clsid + "\\TypeLib", "@", CBTServerModule::kTypeLibId},
      {clsid + "\\Version", "@", "1.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store.getValue(root, c.key, c.name).astr(), c.value) << c.key;
  for (const char* empty : {"Programmable", "Control", "Insertable"})
    EXPECT_TRUE(store.keyExists(root, clsid + "\\" + empty)) << empty;
}

TEST_F(TrainingServerTest, WithoutAWritableRegistryThePanelCannotOpen) {
  // The probe's key there already: the registry counts as not writable.
  KeyValueStore::instance().createKey("HKEY_CLASSES_ROOT", "Zolmo Writable Key");
  MFCApp& app = start();
  ASSERT_FALSE(app.m_registryWritable);
  app.OnOpenCBTDebug();
  EXPECT_TRUE(app.m_cbtDebugThreadStarted) << "the thread starts and ends at once";
  EXPECT_EQ(CCBTDebugThread::runningPanel(), nullptr);
  EXPECT_TRUE(app.getMainFrame()->IsWindowEnabled());
  EXPECT_FALSE(isCommandEnabledOnRoute(*app.getMainFrame(), 33363))
      << "the menu item is always greyed";
}

TEST_F(TrainingServerTest, APanelPlaysALessonPausesAndContinuesIt) {
  MFCApp& app = start();
  const std::string lesson = recordLesson(3);

  app.OnOpenCBTDebug();
  CBTPanelDlg* panel = CCBTDebugThread::runningPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetWindowText().astr(), "CBT Panel");
  EXPECT_EQ(panel->m_statusText.astr(), "Ready.");
  EXPECT_FALSE(app.getMainFrame()->IsWindowEnabled()) << "Application Enabled starts unchecked";
  EXPECT_FALSE(panel->button(CBTPanelDlg::IDC_BUTTON_PLAY).IsWindowEnabled()) << "no journal named";
  panel->appEnabledBox().click();
  EXPECT_TRUE(app.getMainFrame()->IsWindowEnabled());
  panel->journalFileBox().typeText(AString(lesson));
  EXPECT_TRUE(panel->button(CBTPanelDlg::IDC_BUTTON_PLAY).IsWindowEnabled());
  EXPECT_FALSE(panel->button(CBTPanelDlg::IDC_BUTTON_PAUSE).IsWindowEnabled());

  EventLog client;
  unsigned cookie = 0;
  // The client listens to the panel's own server, next to the panel's sink. The texts expected
  // below hold only if the panel has already handled an event when the client hears it.
  ASSERT_EQ(panel->getSink()->getServer()->Advise(&client, &cookie), S_OK);
  std::vector<std::string> states;
  client.onEvent = [&](int) { states.push_back(panel->m_statusText.astr()); };

  // The first step pauses the lesson from the panel; while it is paused the panel offers
  // Continue under the cursor and refuses to close; Stop changes nothing; Continue goes on.
  m_onStep = [&](int step) {
    // Without this test each of the three steps would pause the lesson again.
    if (step != 1) return;
    CButton& pause = panel->button(CBTPanelDlg::IDC_BUTTON_PAUSE);
    ASSERT_TRUE(pause.click());
    // The pause is only posted by the click, so these checks are queued behind it and run once the
    // lesson is really paused. The queue takes a plain function and a pointer, hence the lambda
    // without captures, turned into a function pointer by the plus sign, and the fixture passed as
    // its argument.
    postQueuedFunction(
        +[](void* p) {
          auto* t = static_cast<TrainingServerTest*>(p);
          CBTPanelDlg* panel = CCBTDebugThread::runningPanel();
          EXPECT_EQ(panel->getState(), CBTPanelDlg::Paused);
          EXPECT_EQ(t->m_steps, 1) << "nothing plays while paused";
          CButton& pause = panel->button(CBTPanelDlg::IDC_BUTTON_PAUSE);
          EXPECT_EQ(pause.GetWindowText().astr(), "Continue");
          const CRect& r = pause.GetWindowRect();
          // The button's rectangle is relative to the panel, so its middle is added to the panel's
          // left edge: a button from 10 to 60 puts the cursor 35 to the right of that edge.
          EXPECT_EQ(FrameEnvironment::cursorX(),
                    panel->GetWindowRect().left + (r.left + r.right) / 2);
          EXPECT_EQ(CWnd::GetFocus(), &pause);
          panel->SendMessage(WM_CLOSE);
          panel->button(CBTPanelDlg::IDOK_CLOSE).click();
          EXPECT_TRUE(panel->IsWindow()) << "no close while paused";
          panel->button(CBTPanelDlg::IDC_BUTTON_STOP).click();
          EXPECT_EQ(panel->getState(), CBTPanelDlg::Paused);
          // The same button now carries Continue, so this click resumes the lesson; without it the
          // pause would not be ended by the panel.
          pause.click();
        },
        this);
  };
  ASSERT_TRUE(panel->button(CBTPanelDlg::IDC_BUTTON_PLAY).click());
  EXPECT_EQ(m_steps, 0) << "Play is posted, asking for no file";
  PumpMessages();

  const JournalPlaybackResult& result = app.journalMgr()->lastPlaybackResult();
  EXPECT_TRUE(result.finished) << result.message.astr();
  EXPECT_EQ(m_steps, 3);
  // Read with the texts below, 2 is playing, 3 is paused and 4 is ready again.
  EXPECT_EQ(client.events, (std::vector<int>{2, 3, 2, 4}));
  EXPECT_EQ(states, (std::vector<std::string>{"Playing...", "Paused", "Playing...", "Ready"}));
  EXPECT_FALSE(panel->button(CBTPanelDlg::IDC_BUTTON_PAUSE).IsWindowEnabled());

  // Ready again, the panel closes and gives the application its window back.
  app.getMainFrame()->EnableWindow(false);
  panel->button(CBTPanelDlg::IDOK_CLOSE).click();
  EXPECT_EQ(CCBTDebugThread::runningPanel(), nullptr);
  EXPECT_TRUE(app.getMainFrame()->IsWindowEnabled()) << "33364 reached the application";
}

// Paused, the lesson waits in a modal loop until the user continues it; nothing plays
// meanwhile, and the lesson goes on when Continue reaches the main window.
TEST_F(TrainingServerTest, APausedLessonWaitsInAModalLoopForTheUsersContinue) {
  MFCApp& app = start();
  const std::string lesson = recordLesson(2);
  std::shared_ptr<CBTServer> server;
  ASSERT_EQ(CBTServerModule::instance().createInstance(&server), S_OK);
  EventLog client;
  unsigned cookie = 0;
  server->Advise(&client, &cookie);
  Diagnostics diagnostics;
  m_onStep = [&](int step) {
    if (step == 1) server->PausePlayback();
  };
  int depthAsked = -1, stepsAsked = -1;
  // The question with the id of the continue command is asked while the lesson is paused, so this
  // is the moment to note the loop depth and the step count. The -1 values would remain if it were
  // never asked.
  m_answers.m_onQuestion = [&](const DialogQuestion& q) {
    if (q.id != 33367) return;
    depthAsked = modalLoopDepth();
    stepsAsked = m_steps;
  };
  // This single scripted answer plays the part of the user who chooses Continue.
  m_answers.push(33367);
  ASSERT_EQ(server->PlayJournal(AString(lesson)), S_OK);
  PumpMessages();
  // The callback refers to local variables of this test, while m_answers lives on in the fixture.
  m_answers.m_onQuestion = nullptr;
  EXPECT_TRUE(app.journalMgr()->lastPlaybackResult().finished);
  EXPECT_EQ(m_steps, 2);
  EXPECT_EQ(depthAsked, 1) << "the pause waits in a modal loop";
  EXPECT_EQ(stepsAsked, 1) << "nothing played while paused";
  EXPECT_EQ(client.events, (std::vector<int>{2, 3, 2, 4}));
  EXPECT_FALSE(diagnostics.saw("paused with nothing to continue it")) << "the user continued it";
  EXPECT_EQ(modalLoopDepth(), 0);
}

TEST_F(TrainingServerTest, APausedLessonWithNothingToContinueItGoesOn) {
  MFCApp& app = start();
  const std::string lesson = recordLesson(2);
  std::shared_ptr<CBTServer> server;
  ASSERT_EQ(CBTServerModule::instance().createInstance(&server), S_OK);
  EventLog client;
  unsigned cookie = 0;
  server->Advise(&client, &cookie);
  Diagnostics diagnostics;
  // This is the same pause as in the test before, but no answer is pushed. The playback then
  // reports that nothing can continue it and resumes by itself, with the same four events for the
  // client.
  m_onStep = [&](int step) {
    if (step == 1) server->PausePlayback();
  };
  ASSERT_EQ(server->PlayJournal(AString(lesson)), S_OK);
  PumpMessages();
  EXPECT_TRUE(app.journalMgr()->lastPlaybackResult().finished);
  EXPECT_EQ(m_steps, 2);
  EXPECT_EQ(client.events, (std::vector<int>{2, 3, 2, 4}));
  EXPECT_TRUE(diagnostics.saw("paused with nothing to continue it")) << "said so";
  EXPECT_FALSE(UIEmulator::getInstance(33366)->isPaused());
}

} // namespace
