// The menu loop: what the owner is told at each step of a walk, what it may choose, and how
// the loop ends when the walk goes wrong or the owner goes.

#include "frame/MenuLoop.h"
#include "frame/MessageQueue.h"
#include "frame/WinApp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A handle finds its menu only while that menu is open, so a closed one reads "none". Menus
// without a text of their own, such as the bar, the system menu and a tracked popup, read "top".
std::string menuName(HMENU handle) {
  const MenuItem* menu = openMenuOfHandle(handle);
  if (!menu) return "none";
  return menu->text.isEmpty() ? "top" : menu->text.astr();
}

// A frame that logs the menu loop's messages, naming the menus by their text while they are
// open.
class MenuFrame : public CFrameWnd {
public:
  // The message is logged first, then given to the test's hook, and then to the frame. A hook that
  // destroys the frame therefore still leaves the message that set it off in the log.
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
    case WM_ENTERMENULOOP: log += "enter" + std::string(wParam ? " tracked" : "") + "; "; break;
    case WM_EXITMENULOOP: log += "exit; "; break;
    case WM_ENTERIDLE:
      // The idle message must name both a menu as its reason and this frame as its owner. Anything
      // else is logged as "idle?", which no expected log contains.
      log +=
          wParam == MSGF_MENU && static_cast<HWND>(lParam) == GetSafeHwnd() ? "idle; " : "idle?; ";
      break;
    case WM_INITMENUPOPUP:
      log += "open " + menuName(static_cast<HMENU>(wParam)) + " at " +
             std::to_string(LOWORD(lParam)) + (HIWORD(lParam) ? " system" : "") + "; ";
      break;
    case WM_MENUSELECT: {
      const unsigned flags = HIWORD(wParam);
      // This value marks the closing of the menu. It has to be tested before the single flags,
      // because all of their bits are set in it and it would read as a popup that is greyed,
      // checked and more.
      if (flags == 0xFFFF) {
        log += "close; ";
        break;
      }
      // For a command the low word is its id, for a popup its position in the menu. So "select
      // 101" is a command and "select 0 popup" the first entry of the bar.
      log += "select " + std::to_string(LOWORD(wParam)) + (flags & MF_POPUP ? " popup" : "") +
             (flags & MF_GRAYED ? " grey" : "") + (flags & MF_CHECKED ? " checked" : "") +
             (flags & MF_SYSMENU ? " system" : "") + " in " + menuName(static_cast<HMENU>(lParam)) +
             "; ";
      break;
    }
    case WM_COMMAND: log += "command " + std::to_string(LOWORD(wParam)) + "; "; break;
    // Here the value is logged whole, without splitting it into words: SC_CLOSE reads as 61536.
    case WM_SYSCOMMAND: log += "system command " + std::to_string(wParam) + "; "; break;
    }
    if (onMessage) onMessage(message, wParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::string log;
  std::function<void(unsigned, WPARAM)> onMessage;
};

MenuItem item(unsigned id, const wchar_t* text) { return MenuItem{id, AString(text), {}}; }
// A popup has the id 0 and takes its meaning from its items. An entry with neither id nor items is
// a separator.
MenuItem popup(const wchar_t* text, std::vector<MenuItem> items) {
  return MenuItem{0, AString(text), std::move(items)};
}

// The walks below name items by position, so the order here must not change. Under File, 0 is New,
// 1 Open, 2 the separator, 3 Greyed and 4 Checked; the separator counts as a place.
const CMenu& testMenu() {
  static const CMenu menu({
      popup(L"&File",
            {popup(L"&New", {item(100, L"&Project"), item(101, L"&Family")}), item(102, L"&Open"),
             MenuItem{}, item(103, L"&Greyed"), item(104, L"&Checked")}),
      popup(L"&Help", {item(110, L"&About")}),
  });
  return menu;
}

struct MenuLoopTest : ::testing::Test {
  MenuLoopTest() {
    resetMessageQueue();
    EXPECT_TRUE(frame.Create(L"Frame", L""));
    // Command 121 is left out on purpose: it is in the zoom menu below, and having no handler is
    // what greys it.
    for (unsigned id : {100u, 101u, 102u, 104u, 110u, 120u})
      frame.onCommand(id, [this](unsigned i) { ran.push_back(i); });
    frame.onCommand(
        103, [this](unsigned i) { ran.push_back(i); }, [](CCmdUI& ui) { ui.Enable(false); });
    // 104 has already been registered by the loop above, without an update handler. This
    // registration takes its place, since choosing the item is expected to run it once.
    frame.onCommand(
        104, [this](unsigned i) { ran.push_back(i); }, [](CCmdUI& ui) { ui.SetCheck(1); });
  }
  ~MenuLoopTest() override { resetMessageQueue(); }
  MenuFrame frame;
  std::vector<unsigned> ran;
};

// A path lists positions from the outermost menu inwards, and each path is where the walk goes
// next. {0, 0, 1} opens File, opens New and lands on Family. The owner hears of each selection and
// each opened popup, and gets an idle message whenever the menu would wait for the user.
TEST_F(MenuLoopTest, EachStepOfAWalkIsToldToTheOwnerAndTheChoiceComesAfterTheLoop) {
  using W = MenuWalk;
  // Position 1 is the separator, so the unhandled item is reached at position 2.
  const CMenu zoom({item(120, L"Zoom &In"), MenuItem{}, item(121, L"&Unhandled")});
  struct {
    const char* what;
    W::Source source;
    std::vector<std::vector<int>> paths;
    bool choose;
    unsigned chosen;
    std::string log;
  } cases[] = {
      {"a command two popups down",
       W::MenuBar,
       {{0, 0, 1}},
       true,
       101,
       "enter; select 0 popup in top; open &File at 0; idle; select 0 popup in &File; open &New at "
       "0; idle; "
       "select 101 in &New; idle; close; exit; command 101; "},
      {"across the bar, closed on a popup",
       W::MenuBar,
       {{0}, {1}},
       true,
       0,
       "enter; select 0 popup in top; open &File at 0; idle; select 1 popup in top; open &Help at "
       "1; idle; "
       "close; exit; "},
      {"looked at, not chosen",
       W::MenuBar,
       {{1, 0}},
       false,
       0,
       "enter; select 1 popup in top; open &Help at 1; idle; select 110 in &Help; idle; close; "
       "exit; "},
      {"a greyed item cannot be chosen",
       W::MenuBar,
       {{0, 3}},
       true,
       0,
       "enter; select 0 popup in top; open &File at 0; idle; select 103 grey in &File; idle; "
       "close; exit; "},
      {"a checked item",
       W::MenuBar,
       {{0, 4}},
       true,
       104,
       "enter; select 0 popup in top; open &File at 0; idle; select 104 checked in &File; idle; "
       "close; exit; "
       "command 104; "},
      {"a separator closes the menu",
       W::MenuBar,
       {{0, 2}},
       true,
       0,
       "enter; select 0 popup in top; open &File at 0; idle; close; exit; "},
      {"beyond the end closes the menu",
       W::MenuBar,
       {{0, 9}},
       true,
       0,
       "enter; select 0 popup in top; open &File at 0; idle; close; exit; "},
      {"a step into a command item closes the menu",
       W::MenuBar,
       {{0, 1, 0}},
       true,
       0,
       "enter; select 0 popup in top; open &File at 0; idle; select 102 in &File; idle; close; "
       "exit; "},
      {"the system menu from the bar",
       W::MenuBar,
       {{kSystemMenuPosition, 6}},
       true,
       SC_CLOSE,
       "enter; select 0 popup system in top; open top at 0 system; idle; select 61536 system in "
       "top; idle; "
       "close; exit; system command 61536; "},
      {"the system menu opened at once",
       W::SystemMenu,
       {{1}},
       true,
       SC_MOVE,
       "enter; open top at 0 system; idle; select 61456 system in top; idle; close; exit; system "
       "command 61456; "},
      {"a tracked popup",
       W::Popup,
       {{0}},
       true,
       120,
       "enter tracked; open top at 0; idle; select 120 in top; idle; close; exit; command 120; "},
      {"a tracked popup's unhandled item is greyed",
       W::Popup,
       {{2}},
       true,
       0,
       "enter tracked; open top at 0; idle; select 121 grey in top; idle; close; exit; "},
      {"a tracked popup closed unused",
       W::Popup,
       {},
       true,
       0,
       "enter tracked; open top at 0; idle; close; exit; "},
  };
  for (const auto& c : cases) {
    frame.log.clear();
    ran.clear();
    // A walk of the system menu is also given the test menu, but it opens the frame's own system
    // menu, as the SC_MOVE case shows.
    const unsigned chosen = trackMenu(frame, c.source == W::Popup ? zoom : testMenu(),
                                      MenuWalk{c.source, c.paths, c.choose, {}});
    EXPECT_EQ(chosen, c.chosen) << c.what;
    EXPECT_EQ(frame.log, c.log) << c.what;
    // System commands start at SC_SIZE and go to the owner as another message, so the command
    // handlers do not see them. Command 101 lies below and is expected in the list, SC_CLOSE lies
    // above and leaves it empty.
    EXPECT_EQ(ran, c.chosen && c.chosen < SC_SIZE ? std::vector<unsigned>{c.chosen}
                                                  : std::vector<unsigned>{})
        << c.what;
    // Checked after every case, because a loop left marked as running would have the next walk
    // refused.
    EXPECT_FALSE(isMenuLoopRunning()) << c.what;
  }
}

TEST_F(MenuLoopTest, OneLoopAtATimeAndTheMenusCloseWithIt) {
  HMENU file = 0;
  // It starts at 1 so that the 0 expected below can only come from the refused call.
  unsigned nested = 1;
  // The hook notes the handle of the popup as it opens and then tries to start a second loop at
  // each idle message. The refused loop sends the owner no idle message, so the hook does not call
  // itself again and again.
  frame.onMessage = [&](unsigned message, WPARAM wParam) {
    if (message == WM_INITMENUPOPUP) file = static_cast<HMENU>(wParam);
    if (message == WM_ENTERIDLE)
      nested = trackMenu(frame, testMenu(), MenuWalk{MenuWalk::MenuBar, {{1, 0}}, true, {}});
  };
  int waits = 0;
  // The last member is called each time the menu waits. This walk waits twice, once with File open
  // and once with Open selected, and during both the loop is running and the handle still finds
  // its menu.
  MenuWalk walk{MenuWalk::MenuBar, {{0, 1}}, true, [&] {
                  ++waits;
                  EXPECT_TRUE(isMenuLoopRunning());
                  EXPECT_NE(openMenuOfHandle(file), nullptr);
                  EXPECT_FALSE(isMenuItemEnabled(file, 2)) << "a separator";
                }};
  EXPECT_EQ(trackMenu(frame, testMenu(), walk), 102u);
  EXPECT_EQ(nested, 0u) << "a second loop is refused while one runs";
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(ran, std::vector<unsigned>{102});
  EXPECT_EQ(openMenuOfHandle(file), nullptr) << "a closed menu's handle finds nothing";
  // Item 1 is Open, which could be chosen a moment ago. With its menu closed the handle leads
  // nowhere, so the item counts as disabled.
  EXPECT_FALSE(isMenuItemEnabled(file, 1));

  // The chosen command runs after the loop: it may open a menu of its own.
  frame.onMessage = {};
  unsigned inner = 0;
  // The new handler takes the place of the fixture's for 102. The outer walk chooses 102, its
  // handler walks to About, and the result of 110 shows that the first loop had fully ended by
  // then.
  frame.onCommand(102, [&](unsigned) {
    inner = trackMenu(frame, testMenu(), MenuWalk{MenuWalk::MenuBar, {{1, 0}}, true, {}});
  });
  EXPECT_EQ(trackMenu(frame, testMenu(), MenuWalk{MenuWalk::MenuBar, {{0, 1}}, true, {}}), 102u);
  EXPECT_EQ(inner, 110u);
}

TEST_F(MenuLoopTest, AnOwnerThatGoesDuringTheLoopEndsItAndIsToldNothingMore) {
  // The walk to {0, 0, 1} sends each of these four messages, so the owner is lost once at every
  // stage: before anything opens, on opening, on selecting and while waiting.
  for (unsigned closeAt : {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MENUSELECT, WM_ENTERIDLE}) {
    // The owner is destroyed in every round, so each round needs a frame of its own.
    MenuFrame owner;
    ASSERT_TRUE(owner.Create(L"Frame", L""));
    owner.onCommand(101, [this](unsigned i) { ran.push_back(i); });
    owner.onMessage = [&](unsigned message, WPARAM) {
      // This destroys the window from inside its own message handler. The object lives on until
      // the end of the round, so its log can still be read.
      if (message == closeAt) owner.DestroyWindow();
    };
    ran.clear();
    EXPECT_EQ(trackMenu(owner, testMenu(), MenuWalk{MenuWalk::MenuBar, {{0, 0, 1}}, true, {}}), 0u)
        << closeAt;
    EXPECT_TRUE(ran.empty()) << closeAt;
    // A lost owner is not even told that the loop has ended.
    EXPECT_EQ(owner.log.find("exit"), std::string::npos) << closeAt << ": " << owner.log;
    // The loop must still be marked as over, or later menus would be refused because of a window
    // that no longer exists.
    EXPECT_FALSE(isMenuLoopRunning());
  }
  // A window that is not live opens no menu.
  MenuFrame never;
  // This frame was never created. The walk is a valid one, so the missing window is what makes the
  // result 0, and no message is sent to it.
  EXPECT_EQ(trackMenu(never, testMenu(), MenuWalk{MenuWalk::MenuBar, {{0, 1}}, true, {}}), 0u);
  EXPECT_EQ(never.log, "");
}

// The path is in the same form as the one a walk takes: Family is the second item of New, which is
// the first of File, hence {0, 0, 1}. An empty path means not found. Looking for 0 must also find
// nothing, although separators and popups carry that id.
TEST(MenuPaths, ACommandsPathIsItsFirstItemsPositions) {
  EXPECT_EQ(testMenu().findPath(101), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(testMenu().findPath(110), (std::vector<int>{1, 0}));
  EXPECT_TRUE(testMenu().findPath(999).empty());
  EXPECT_TRUE(testMenu().findPath(0).empty()) << "separators and popups have no command";
}

} // namespace
