// The main frame's menu tracking: which menu is open, kept while the menu loop runs and
// shown to a training lesson's emulator at the loop's first wait after a popup opened.

#include "CanvasFixture.h"

#include "frame/MenuLoop.h"
#include "frame/MessageQueue.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "shell/application/ShellJournal.h"
#include "shell/view/CView.h"
#include "support/JournalTestKit.h"
#include "support/TestMainFrame.h"
#include "tarnel/UIEmulator.h"

#include <gtest/gtest.h>

namespace {

// What the frame's state says at one wait of the loop: the open menu's title, its position
// in its parent and its kind.
struct Seen {
  std::string title;
  int index = 0;
  int kind = 0;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{\"" << s.title << "\", " << s.index << ", " << s.kind << "}";
}

class MainFrameMenuTest : public ::testing::Test {
protected:
  MainFrameMenuTest() : m_frame(testMainFrame()) {
    // The frame, the message queue and the emulator are reached through global accessors and
    // outlive a fixture, so what an earlier test left in the queue or the emulator is dropped
    // before this one starts.
    resetMessageQueue();
    emulator().clear();
    JournalHost::install(&m_host);
  }
  ~MainFrameMenuTest() override {
    // The host is a member of this fixture, so it is uninstalled before it is destroyed; otherwise
    // the journal would keep a pointer to a dead object.
    JournalHost::install(nullptr);
    for (unsigned id : m_handled) m_frame.removeCommand(id);
    emulator().clear();
    resetMessageQueue();
  }
  static UIEmulator& emulator() { return *UIEmulator::getInstance(33366); }
  // Registers a handler that logs the id in m_ran. The lambda holds this, so the id is noted in
  // m_handled for the destructor to take the handler off the frame, which lives longer than the
  // fixture.
  void handle(unsigned id) {
    m_frame.onCommand(id, [this](unsigned i) { m_ran.push_back(i); });
    m_handled.push_back(id);
  }
  /// Walks the frame's menu, noting the frame's state at each wait.
  std::vector<Seen> walk(MenuWalk walk, const CMenu* popup = nullptr, unsigned* chosen = nullptr) {
    std::vector<Seen> seen;
    // The walk came by value, so setting the callback leaves the caller's copy alone. It runs
    // inside trackFrameMenu, while the captured seen is still alive.
    walk.waiting = [&] {
      const MenuTrackingState& state = m_frame.getMenuState();
      EXPECT_EQ(state.owner, m_frame.GetSafeHwnd());
      EXPECT_FALSE(MFCMainFrame::isMenuOpen())
          << "the first wait after a popup opened clears the flag";
      // The state holds a menu handle and no title, so the title is looked up. "?" marks a handle
      // that belongs to no open item, which keeps it apart from the empty title expected for the
      // system menu and for a tracked popup.
      const MenuItem* open = openMenuOfHandle(static_cast<HMENU>(state.menu));
      seen.push_back(Seen{open ? open->text.astr() : "?", state.index, state.kind});
    };
    const unsigned result = m_frame.trackFrameMenu(walk, popup);
    if (chosen) *chosen = result;
    EXPECT_EQ(m_frame.getMenuState(), MenuTrackingState{}) << "the loop's end clears the state";
    EXPECT_FALSE(MFCMainFrame::isMenuOpen());
    return seen;
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const AString& a : emulator().animated()) out.push_back(a.astr());
    return out;
  }

  MFCMainFrame& m_frame;
  ShellJournalHost m_host;
  std::vector<unsigned> m_handled;
  std::vector<unsigned> m_ran;
};

TEST_F(MainFrameMenuTest, TheStateFollowsTheOpenMenuAndClearsWithTheLoop) {
  using W = MenuWalk;
  constexpr int Bar = MenuTrackingState::MenuBar, System = MenuTrackingState::SystemMenu,
                Tracked = MenuTrackingState::TrackedPopup;
  const CMenu zoom({MenuItem{33500, AString(L"Zoom &Out (2x)"), {}}});
  struct {
    const char* what;
    W::Source source;
    // Each path lists positions from the outermost menu inwards; several paths are walked one
    // after another in the same loop.
    std::vector<std::vector<int>> paths;
    // One entry per wait. For the path {0, 0, 1}, File opens at 0, New opens at 0 inside it, and
    // moving to item 1 opens nothing further, so New is seen a second time. With {0, 40} position
    // 40 does not exist and the walk stops after File.
    std::vector<Seen> seen;
  } cases[] = {
      {"File", W::MenuBar, {{0}}, {{"&File", 0, Bar}}},
      {"File, New, Family",
       W::MenuBar,
       {{0, 0, 1}},
       {{"&File", 0, Bar}, {"&New", 0, Bar}, {"&New", 0, Bar}}},
      {"Debug, Timer, Start",
       W::MenuBar,
       {{2, 5, 0}},
       {{"Debu&g", 2, Bar}, {"Tim&er", 5, Bar}, {"Tim&er", 5, Bar}}},
      {"View, then across to Help", W::MenuBar, {{1}, {3}}, {{"&View", 1, Bar}, {"&Help", 3, Bar}}},
      // A popup after the system menu in one loop is of the loop's kind again.
      {"the system menu, then File",
       W::MenuBar,
       {{kSystemMenuPosition}, {0}},
       {{"", 0, System}, {"&File", 0, Bar}}},
      {"File, then the system menu",
       W::MenuBar,
       {{0}, {kSystemMenuPosition}},
       {{"&File", 0, Bar}, {"", 0, System}}},
      {"the system menu at once", W::SystemMenu, {}, {{"", 0, System}}},
      {"a tracked popup", W::Popup, {{0}}, {{"", 0, Tracked}, {"", 0, Tracked}}},
      {"a position off the menu", W::MenuBar, {{0, 40}}, {{"&File", 0, Bar}}},
  };
  for (const auto& c : cases) {
    // The false means that the walk chooses nothing at its end, so these cases need no command
    // handler. The zoom popup goes to each walk, but its effect is expected in the W::Popup case
    // alone.
    EXPECT_EQ(walk(MenuWalk{c.source, c.paths, false, {}}, &zoom), c.seen) << c.what;
    EXPECT_TRUE(shown().empty()) << c.what << ": no journal plays";
  }
}

// Sends the menu messages by hand instead of walking the menu: walk() looks at the frame during a
// wait or after the loop, when the flag is already cleared, so it cannot see the flag set.
TEST_F(MainFrameMenuTest, TheFlagLastsFromAPopupToTheLoopsFirstWait) {
  const CMenu popup({MenuItem{33500, AString(L"&Item"), {}}});
  struct {
    const char* what;
    // The wParam of WM_ENTERMENULOOP is 1 for a loop started by TrackPopupMenu and 0 for one from
    // the menu bar, which is where the expected kind comes from. For WM_ENTERIDLE it tells a
    // menu's wait from a dialog's.
    std::vector<std::pair<unsigned, WPARAM>> messages;
    bool open;
    int kind;
  } cases[] = {
      {"a popup opened in a loop",
       {{WM_ENTERMENULOOP, 0}, {WM_INITMENUPOPUP, 7}},
       true,
       MenuTrackingState::MenuBar},
      {"a dialog's wait is no menu's",
       {{WM_ENTERMENULOOP, 1}, {WM_INITMENUPOPUP, 7}, {WM_ENTERIDLE, MSGF_DIALOGBOX}},
       true,
       MenuTrackingState::TrackedPopup},
      {"the menu's wait",
       {{WM_ENTERMENULOOP, 0}, {WM_INITMENUPOPUP, 7}, {WM_ENTERIDLE, MSGF_MENU}},
       false,
       MenuTrackingState::MenuBar},
      {"the loop's end",
       {{WM_ENTERMENULOOP, 0}, {WM_INITMENUPOPUP, 7}, {WM_EXITMENULOOP, 0}},
       false,
       0},
      {"a popup outside any loop", {{WM_INITMENUPOPUP, 7}}, true, MenuTrackingState::None},
  };
  for (const auto& c : cases) {
    // WM_ENTERIDLE carries a window handle in its lParam; the other messages here are sent with 0.
    for (const auto& [message, wParam] : c.messages)
      m_frame.SendMessage(message, wParam,
                          message == WM_ENTERIDLE ? static_cast<LPARAM>(m_frame.GetSafeHwnd()) : 0);
    EXPECT_EQ(MFCMainFrame::isMenuOpen(), c.open) << c.what;
    EXPECT_EQ(m_frame.getMenuState().kind, c.kind) << c.what;
    // Some cases end with the flag still set or the loop still open, so the loop is closed here to
    // let the next case, and later tests on the same frame, start from the cleared state.
    m_frame.SendMessage(WM_EXITMENULOOP, 0, 0);
  }
}

TEST_F(MainFrameMenuTest, AChoiceFromTheMenuIsRecordedAsItsCommandAndAGreyedOneIsNone) {
  // Without a handler the item would be greyed, as Timer, Start is below, and the walk could not
  // choose it.
  handle(33306);
  ScopedJournalMgr journal;
  journal.startRecording();
  unsigned chosen = 0;
  walk(MenuWalk{MenuWalk::MenuBar, {{2, 4}}, true, {}}, nullptr, &chosen);
  EXPECT_EQ(chosen, 33306u);
  // Timer, Start: nothing handles it, so it is greyed and cannot be chosen.
  walk(MenuWalk{MenuWalk::MenuBar, {{2, 5, 0}}, true, {}}, nullptr, &chosen);
  // The variable still held 33306 from the first walk, so 0 shows that this walk reported that
  // nothing was chosen.
  EXPECT_EQ(chosen, 0u);
  const std::string text = journal.stopRecording();
  EXPECT_EQ(m_ran, std::vector<unsigned>{33306});
  // The spaces and commas around the id keep it from matching inside a longer number. The check
  // for 33307 has no such frame, so that id may not turn up anywhere in the text.
  EXPECT_NE(text.find(", 33306 ,"), std::string::npos) << text;
  EXPECT_EQ(text.find("33307"), std::string::npos) << text;
}

TEST_F(MainFrameMenuTest, ALessonShowsACommandsMenusOpenAndRunsTheCommandOnce) {
  handle(33306);
  handle(35992); // on no menu
  std::string journalText;
  {
    // The block ends the recording journal before the playback journals below are made.
    ScopedJournalMgr journal;
    journal.startRecording();
    m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(33306, 0), 0);
    m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(35992, 0), 0);
    journalText = journal.stopRecording();
  }
  ASSERT_EQ(m_ran.size(), 2u);
  const size_t command = journalText.find("QelJrn.Command ");
  ASSERT_NE(command, std::string::npos) << journalText;
  // The position just after the first command's line. Text inserted here becomes data of that
  // command, 33306; the second command, 35992, keeps no origin in any case.
  const size_t lineEnd = journalText.find('\n', command) + 1;
  struct {
    const char* what;
    const char* origin; // the lesson's origin of the first command, or none
    int mode;
    // An open menu is noted with its index and kind, so "open menu 2 kind 1" is the third menu of
    // the menu bar. 35992 has no origin, so a lesson looks for it in the menus, notes it and opens
    // nothing. The shortcut case opens nothing either; ContextMenuLesson below, with an active
    // view, covers the menu opening.
    std::vector<std::string> shown;
  } cases[] = {
      {"a plain replay", nullptr, 0, {}},
      {"a lesson", nullptr, 1, {"menu 33306", "open menu 2 kind 1 \"Debu&g\"", "menu 35992"}},
      {"from the menu bar",
       "MenuBar",
       1,
       {"menu 33306", "open menu 2 kind 1 \"Debu&g\"", "menu 35992"}},
      {"from a toolbar button", "ToolBar", 1, {"menu 35992"}},
      {"from a shortcut", "ShortCut", 1, {"context menu 33306", "menu 35992"}},
  };
  for (const auto& c : cases) {
    std::string lesson = journalText;
    if (c.origin)
      lesson.insert(lineEnd,
                    std::string("    QelJrn.Data \"CommandOrigin\" , \"") + c.origin + "\"\r\n");
    emulator().clear();
    // The recording, or the case before, already ran both handlers; without this the order check
    // below would count those runs too.
    m_ran.clear();
    ScopedJournalMgr journal;
    // Mode 0 replays the journal plainly; mode 1 plays it as a lesson, which drives the emulator.
    journal.mgr().setPlaybackMode(c.mode);
    JournalPlaybackResult result = journal.playText(lesson);
    EXPECT_TRUE(result.finished) << c.what << ": " << result.message.astr() << "\n" << lesson;
    EXPECT_EQ(shown(), c.shown) << c.what;
    EXPECT_EQ(m_ran, (std::vector<unsigned>{33306, 35992})) << c.what << ": shown, not chosen";
    EXPECT_EQ(m_frame.getMenuState(), MenuTrackingState{}) << c.what;
  }
}

// A lesson whose command comes from a shortcut shows it on the active view window's
// context menu: the menu opens as a tracked popup at the command and closes unchosen, so
// the command runs once, as in a plain replay; a command the menu lacks opens nothing.
class ContextMenuLesson : public CanvasFixture {
protected:
  ContextMenuLesson() : m_frame(testMainFrame()) {
    resetMessageQueue();
    emulator().clear();
    JournalHost::install(&m_host);
    // A shortcut's command is shown on the context menu of the active view, so the fixture's
    // window has to be that view before a lesson plays.
    setActiveCView(m_window);
  }
  ~ContextMenuLesson() override {
    JournalHost::install(nullptr);
    emulator().clear();
    resetMessageQueue();
  }
  static UIEmulator& emulator() { return *UIEmulator::getInstance(33366); }

  MFCMainFrame& m_frame;
  ShellJournalHost m_host;
};

TEST_F(ContextMenuLesson, AShortCutOpensTheViewsContextMenuAndRunsTheCommandOnce) {
  ASSERT_EQ(m_frame.GetActiveView(), m_window->getCommandRoute());
  constexpr unsigned kZoomToFit = 32782; // on the view's context menu
  constexpr unsigned kOwn = 35993;       // the frame's, on no menu
  int ownRuns = 0;
  m_frame.onCommand(kOwn, [&](unsigned) { ++ownRuns; });
  // Takes the handler off the frame even when an ASSERT leaves the test early. It is declared
  // after ownRuns, so it is destroyed first and the handler cannot outlive the counter it refers
  // to.
  struct Remove {
    MFCMainFrame& frame;
    ~Remove() { frame.removeCommand(kOwn); }
  } remove{m_frame};
  // A recorded command, given the lesson's origin ShortCut.
  auto lessonOf = [&](unsigned id) {
    ScopedJournalMgr journal;
    journal.startRecording();
    // Recording a command also runs it, so the view changes and ownRuns grow here, before any
    // playback.
    m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    std::string text = journal.stopRecording();
    const size_t command = text.find("QelJrn.Command ");
    EXPECT_NE(command, std::string::npos) << text;
    text.insert(text.find('\n', command) + 1,
                "    QelJrn.Data \"CommandOrigin\" , \"ShortCut\"\r\n");
    return text;
  };
  // Plays the text and returns how many view changes the playback itself made, as the difference
  // of two readings of the window's running counter.
  auto play = [&](const std::string& text, int mode) {
    emulator().clear();
    const int before = m_window->getViewChanges();
    ScopedJournalMgr journal;
    journal.mgr().setPlaybackMode(mode);
    JournalPlaybackResult result = journal.playText(text);
    EXPECT_TRUE(result.finished) << result.message.astr() << "\n" << text;
    EXPECT_EQ(m_frame.getMenuState(), MenuTrackingState{});
    EXPECT_FALSE(isMenuLoopRunning());
    return m_window->getViewChanges() - before;
  };
  const std::string lesson = lessonOf(kZoomToFit);
  const int plain = play(lesson, 0);
  // If the command changed nothing, the comparison of the two playbacks below would be 0 against 0
  // and prove nothing.
  ASSERT_GT(plain, 0) << "the command changes the view";
  EXPECT_TRUE(emulator().animated().empty()) << "a plain replay shows nothing";
  EXPECT_EQ(play(lesson, 1), plain) << "shown, not chosen: the command ran once";
  std::vector<std::string> shown;
  for (const AString& a : emulator().animated()) shown.push_back(a.astr());
  // Kind 3 is a tracked popup; it has no parent menu, so its index is 0, and no title follows.
  EXPECT_EQ(shown, (std::vector<std::string>{"context menu 32782", "open menu 0 kind 3"}));

  // A command the context menu does not hold is noted and nothing opens.
  const std::string other = lessonOf(kOwn);
  // Drops the run made while lessonOf recorded the command, so that the 1 below counts the
  // playback alone.
  ownRuns = 0;
  play(other, 1);
  EXPECT_EQ(ownRuns, 1);
  shown.clear();
  for (const AString& a : emulator().animated()) shown.push_back(a.astr());
  EXPECT_EQ(shown, (std::vector<std::string>{"context menu 35993"}));
}

} // namespace
