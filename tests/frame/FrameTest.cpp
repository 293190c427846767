/*
 * Exercises the window layer without a real desktop: messages are posted and pumped, commands find
 * their handler, loops end, boxes are answered, and controls report to their parent. The helper
 * classes write what reaches them into strings or lists, so a test can compare the order of events
 * as well as the events. The message queue is shared by the whole process, so the tests that use
 * it start from a fixture that empties it before and after. Many tests walk a table of cases, and
 * the message after a check names the case that failed.
 */
#include "frame/AnswerSource.h"
#include "frame/Controls.h"
#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "frame/WinApp.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A window that logs the messages it is sent.
class LogWnd : public CWnd {
public:
  // The message is logged before the hook runs, so whatever the hook causes comes later in the
  // log. Numbers are decimal: message 0x401 with 1 is logged as "1025:1 ". A test's kick result is
  // asked for after the hook, so it can read counters the hook has just changed, and it then
  // replaces the base class's answer.
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    log += std::to_string(message) + ":" + std::to_string(wParam) + " ";
    if (onMessage) onMessage(message, wParam);
    if (message == WM_KICKIDLE && kickResult) return kickResult();
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::string log;
  std::function<void(unsigned, WPARAM)> onMessage;
  std::function<LRESULT()> kickResult;
};

// A message or quit left behind by one test would otherwise be run by the next one's pump, so the
// queue is emptied on both sides.
struct QueueTest : ::testing::Test {
  QueueTest() { resetMessageQueue(); }
  ~QueueTest() override { resetMessageQueue(); }
};

// The pump runs 1 for the first window, which posts 3 behind the waiting 2, and then runs 2 and 3.
// That makes three messages. The one for the closed window is neither run nor counted.
TEST_F(QueueTest, PostedMessagesRunInOrderAndThoseForAClosedWindowAreSkipped) {
  LogWnd a, b;
  ASSERT_TRUE(a.Create(L"A", L""));
  ASSERT_TRUE(b.Create(L"B", L""));
  a.onMessage = [&](unsigned m, WPARAM w) {
    // Posted while the pump runs: it still runs in this pump.
    if (m == 0x401 && w == 1) a.PostMessage(0x401, 3);
  };
  EXPECT_TRUE(a.PostMessage(0x401, 1));
  EXPECT_TRUE(b.PostMessage(0x401, 2));
  EXPECT_TRUE(a.PostMessage(0x401, 2));
  // The window goes while its message is already queued, so the pump itself has to notice that the
  // target is gone.
  b.DestroyWindow();
  EXPECT_FALSE(b.PostMessage(0x401, 9)) << "a closed window takes no message";
  EXPECT_EQ(PumpMessages(), 3);
  EXPECT_EQ(a.log, "1025:1 1025:2 1025:3 ");
  EXPECT_EQ(b.log, "");
}

TEST_F(QueueTest, ChildrenGoWithTheirParentAndTheHandleFindsNothingAfter) {
  CWnd parent, first, second;
  ASSERT_TRUE(parent.Create(L"P", L""));
  ASSERT_TRUE(first.Create(L"C", L"1", &parent, 1));
  ASSERT_TRUE(second.Create(L"C", L"2", &parent, 2));
  EXPECT_EQ(parent.getChildren().front(), &second) << "a new child is on top";
  first.BringWindowToTop();
  EXPECT_EQ(parent.getChildren().front(), &first);
  // Focus and capture are given to different children, so destroying the parent has to release
  // both and not just those of one window.
  first.SetFocus();
  second.SetCapture();
  // The handle is taken while the window lives, so that the lookup below asks for a handle that
  // once was valid.
  HWND h = first.GetSafeHwnd();
  parent.DestroyWindow();
  EXPECT_FALSE(first.IsWindow());
  EXPECT_FALSE(second.IsWindow());
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);
  EXPECT_EQ(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  CWnd orphan;
  EXPECT_FALSE(orphan.Create(L"C", L"", &first)) << "a dead parent takes no child";
}

// The route of a frame: view, document, frame, application.
struct Target : CCmdTarget {
  // The targets of a test share one log by reference, so the string must outlive them. That is why
  // it is declared first.
  Target(std::string name, std::string& log) : name(std::move(name)), log(log) {}
  std::string name;
  std::string& log;
  // Each target gets a run handler and an update handler for the same command. The second decides
  // whether the first is run.
  void handle(unsigned id, bool enabled) {
    onCommand(
        id, [this](unsigned) { log += name + " "; }, [enabled](CCmdUI& ui) { ui.Enable(enabled); });
  }
};

// Idle passes are counted before a test's own function takes over. A message box prompt is noted
// and then passed to the base class, so the installed answer source still gets to answer it.
struct TestApp : CWinApp {
  bool OnIdle(long count) override {
    ++idles;
    if (onIdle) return onIdle(count);
    return CWinApp::OnIdle(count);
  }
  int DoMessageBox(const AString& prompt, unsigned type, unsigned helpId) override {
    prompts.push_back(prompt.astr());
    return CWinApp::DoMessageBox(prompt, type, helpId);
  }
  int idles = 0;
  std::function<bool(long)> onIdle;
  std::vector<std::string> prompts;
};

// The frame is told its view and document, but nothing ties it to the application: the existence
// of the application object is enough for command 13 to reach it.
TEST_F(QueueTest, CommandsRouteViewDocumentFrameAppAndUpdateBeforeTheyRun) {
  std::string log;
  TestApp app;
  CFrameWnd frame;
  ASSERT_TRUE(frame.Create(L"Frame", L""));
  Target view("view", log), doc("doc", log);
  frame.SetActiveView(&view, &doc);
  view.handle(10, true);
  doc.handle(10, true);
  doc.handle(11, true);
  frame.onCommand(12, [&](unsigned) { log += "frame "; });
  app.onCommand(13, [&](unsigned) { log += "app "; });
  // The view disables command 14 while the document would enable it. The view is asked first and
  // its answer is final, so the document's handler does not run although it is there.
  view.handle(14, false);
  doc.handle(14, true);
  struct {
    unsigned id;
    bool runs;
    std::string log;
  } cases[] = {
      {10, true, "view "},  // the view first
      {11, true, "doc "},   // then the document
      {12, true, "frame "}, // then the frame (no update handler: enabled)
      {13, true, "app "},   // the application last
      {14, false, ""},      // disabled by the first that answers the update
      {40000, false, ""},   // nothing handles it: disabled
  };
  for (const auto& c : cases) {
    log.clear();
    // A result other than zero means the command was run. The same outcome is then asked of the
    // route directly, so sending a command and asking about it must agree.
    EXPECT_EQ(frame.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0) != 0, c.runs) << c.id;
    EXPECT_EQ(log, c.log) << c.id;
    EXPECT_EQ(isCommandEnabledOnRoute(frame, c.id), c.runs) << c.id;
  }
  // A posted disabled command does not run either.
  log.clear();
  frame.PostMessage(WM_COMMAND, MAKEWPARAM(14, 0), 0);
  PumpMessages();
  EXPECT_EQ(log, "");
}

// When the queue is empty and the idle pass asks for no more, Run returns 0 instead of waiting for
// further messages. Here message 1 runs, the first idle pass posts 7, the loop runs that, and at
// least one more idle pass follows.
TEST_F(QueueTest, TheLoopRunsTheIdlePassAndEndsWhenNothingIsLeft) {
  TestApp app;
  LogWnd wnd;
  ASSERT_TRUE(wnd.Create(L"W", L""));
  int posted = 0;
  // The first idle pass posts more work; the loop runs it and idles again.
  app.onIdle = [&](long count) {
    // The work is posted once only. Without the guard each idle pass would feed the queue again
    // and the loop would not end.
    if (posted == 0) {
      ++posted;
      wnd.PostMessage(0x402, 7);
    }
    return count < 1;
  };
  wnd.PostMessage(0x402, 1);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(wnd.log, "1026:1 1026:7 ");
  EXPECT_GE(app.idles, 2);

  wnd.log.clear();
  wnd.PostMessage(0x402, 2);
  // The quit keeps its place in the queue: message 2 was posted before it and still runs, while
  // message 3 comes after it and is not reached.
  PostQuitMessage(5);
  wnd.PostMessage(0x402, 3);
  EXPECT_EQ(app.Run(), 5) << "the quit's code";
  EXPECT_EQ(wnd.log, "1026:2 ") << "nothing after the quit";
}

TEST_F(QueueTest, AModalLoopEndsAtEndModalLoopOrCancelsWithNobodyToAnswer) {
  LogWnd dialog;
  ASSERT_TRUE(dialog.Create(L"Dialog", L""));
  // The dialog's idle processing plays one step on the first kick and asks for another;
  // on the second it answers.
  int kicks = 0;
  // The hook has already raised the counter when this is called. The first kick therefore sees 1
  // and asks for another pass, and the second sees 2 and returns 0.
  dialog.kickResult = [&]() -> LRESULT { return kicks == 1 ? 1 : 0; };
  dialog.onMessage = [&](unsigned m, WPARAM) {
    // The counter is raised for kicks alone, since the right side is not evaluated for other
    // messages. The second kick posts 0x403, and it is the arrival of that message which ends the
    // loop.
    if (m == WM_KICKIDLE && ++kicks == 2) dialog.PostMessage(0x403, 0);
    if (m == 0x403) EndModalLoop(dialog, IDOK);
  };
  dialog.PostMessage(0x404, 0);
  EXPECT_EQ(RunModalLoop(dialog), IDOK);
  EXPECT_EQ(modalLoopDepth(), 0);

  // This dialog has neither a queued message nor an idle step that answers. The loop still kicks
  // it, then gives up with a cancel and one warning instead of running for ever.
  LogWnd silent;
  ASSERT_TRUE(silent.Create(L"Dialog", L""));
  ScopedWarnCapture warnings;
  EXPECT_EQ(RunModalLoop(silent), IDCANCEL);
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("nothing to answer"), std::string::npos);
  EXPECT_NE(silent.log.find(std::to_string(WM_KICKIDLE)), std::string::npos);
}

// Without an answer each style falls back to its own cautious button: No, Cancel or Abort, and OK
// where there is nothing else. An answer the box has no button for, such as OK to a yes/no
// question, counts as none.
TEST(MessageBox, TheAnswerSourceAnswersAndTheSafeAnswerStandsForNobody) {
  struct {
    unsigned style;
    std::optional<int> answer;
    int expected;
  } cases[] = {
      {MB_YESNO, IDYES, IDYES},
      {MB_YESNO, std::nullopt, IDNO},
      {MB_YESNO, IDOK, IDNO},
      {MB_OK, std::nullopt, IDOK},
      {MB_OKCANCEL, std::nullopt, IDCANCEL},
      {MB_YESNOCANCEL, IDNO, IDNO},
      {MB_ABORTRETRYIGNORE, std::nullopt, IDABORT},
  };
  for (const auto& c : cases) {
    ScriptedAnswerSource source;
    if (c.answer) source.push(*c.answer);
    // Installed after the source is made, and so taken out again before the source is destroyed.
    ScopedAnswerSource installed(&source);
    ScopedWarnCapture warnings;
    EXPECT_EQ(AfxMessageBox(AString(L"Question?"), c.style), c.expected) << c.style;
    ASSERT_EQ(source.questions().size(), 1u);
    EXPECT_EQ(source.questions()[0].text, AString(L"Question?"));
  }
  // With no source installed at all the fallback is the same as for a source that has nothing to
  // say.
  ScopedAnswerSource none(nullptr);
  EXPECT_EQ(AfxMessageBox(AString(L"x"), MB_YESNO), IDNO);
}

// Making the application object is enough to route boxes through it. The hook sees the text, and
// the answer still comes from the source.
TEST(MessageBox, EveryBoxPassesThroughTheApplicationsHook) {
  TestApp app;
  ScriptedAnswerSource source{IDOK};
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(AfxMessageBox(AString(L"Hello"), MB_OKCANCEL, 0), IDOK);
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(app.prompts[0], "Hello");
}

// Flags may begin with a slash or a dash and are matched without regard to case. The first plain
// argument is the file and later ones are ignored. Embedding and automation open nothing and turn
// the splash off.
TEST(CommandLine, FrameworkFlagsAndTheFileArgument) {
  struct {
    std::vector<AString> args;
    CCommandLineInfo::ShellCommand command;
    std::string file;
    bool embedded, automated, splash;
  } cases[] = {
      {{}, CCommandLineInfo::FileNew, "", false, false, true},
      {{L"a.zmo"}, CCommandLineInfo::FileOpen, "a.zmo", false, false, true},
      {{L"/Embedding"}, CCommandLineInfo::FileNothing, "", true, false, false},
      {{L"-AUTOMATION"}, CCommandLineInfo::FileNothing, "", false, true, false},
      {{L"/p", L"a.zmo"}, CCommandLineInfo::FilePrint, "a.zmo", false, false, true},
      {{L"/dde"}, CCommandLineInfo::FileDDE, "", false, false, true},
      {{L"a.zmo", L"b.zmo"}, CCommandLineInfo::FileOpen, "a.zmo", false, false, true},
  };
  for (const auto& c : cases) {
    // Each case has its own application and result object, so a flag set by one line cannot carry
    // over into the next.
    CWinApp app;
    CCommandLineInfo info;
    app.ParseCommandLine(info, c.args);
    EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.size();
    EXPECT_EQ(info.m_strFileName.astr(), c.file);
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    EXPECT_EQ(info.m_bRunAutomated, c.automated);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
}

TEST(Controls, UserActionsNotifyTheParentAndDisabledControlsTakeNone) {
  struct Parent : CWnd {
    std::vector<std::pair<unsigned, int>> got;
    // The extra pointer is a CCmdUI for update requests, so it is cast only under that code. Those
    // requests are answered as enabled and kept out of the list, which then holds the controls'
    // notifications alone.
    bool OnCmdMsg(unsigned id, int code, void* extra) override {
      if (code == CN_UPDATE_COMMAND_UI) {
        static_cast<CCmdUI*>(extra)->Enable(true);
        return true;
      }
      got.emplace_back(id, code);
      return true;
    }
  } parent;
  ASSERT_TRUE(parent.Create(L"Dialog", L""));
  CButton check(CButton::CheckBox), group(CButton::GroupBox);
  CComboBox combo;
  CCheckListBox list;
  CTreeCtrl tree;
  check.Create(L"Button", L"Check", &parent, 100);
  group.Create(L"Button", L"Group", &parent, 101);
  combo.Create(L"ComboBox", L"", &parent, 102);
  list.Create(L"ListBox", L"", &parent, 103);
  tree.Create(L"SysTreeView32", L"", &parent, 104);
  EXPECT_TRUE(check.click());
  EXPECT_EQ(check.GetCheck(), 1);
  EXPECT_FALSE(group.click());
  combo.AddString(L"one");
  EXPECT_TRUE(combo.select(0));
  // The box has one row, so row 3 is refused and the parent hears nothing of it.
  EXPECT_FALSE(combo.select(3));
  combo.typeText(L"typed");
  list.AddString(L"row");
  EXPECT_TRUE(list.toggleCheck(0));
  EXPECT_EQ(list.GetCheck(0), 1);
  int root = tree.InsertItem(L"Views");
  tree.InsertItem(L"Level 1", root);
  EXPECT_TRUE(tree.selectItem(1));
  check.EnableWindow(false);
  EXPECT_FALSE(check.click());
  // One entry for each action that was carried out, in order. Adding rows and tree items is the
  // program's doing and is not reported, and neither are the refused clicks on the group box and
  // on the disabled check box.
  std::vector<std::pair<unsigned, int>> expected = {{100, CN_COMMAND},
                                                    {102, static_cast<int>(CBN_SELCHANGE)},
                                                    {102, static_cast<int>(CBN_EDITCHANGE)},
                                                    {103, static_cast<int>(CLBN_CHKCHANGE)},
                                                    {104, TVN_SELCHANGED}};
  EXPECT_EQ(parent.got, expected);
}

// Typed text has to match a whole item: "Gree" is just a beginning, and the space at the end of
// "Greenish " is not cut off. Case is ignored when a single item fits, so "green" selects "Green",
// but "RED" fits two items and selects neither.
TEST(Controls, ATypedComboTextSelectsTheItemItNamesExactly) {
  CWnd parent;
  ASSERT_TRUE(parent.Create(L"Dialog", L""));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(L"ComboBox", L"", &parent, 102));
  for (const wchar_t* item : {L"Red", L"red", L"Green", L"Greenish"}) combo.AddString(item);
  struct Case {
    const wchar_t* typed;
    int selected; // -1: none
  };
  const Case cases[] = {
      {L"red", 1},   {L"Red", 0}, // of two alike, the one of equal case
      {L"RED", -1},               // several alike, none of equal case: none is chosen
      {L"green", 2}, {L"Gree", -1}, {L"Greenish ", -1}, {L"", -1},
  };
  for (const Case& c : cases) {
    // Every case starts with the last row selected, so a result of -1 proves that typing cleared
    // the old selection.
    combo.SetCurSel(3);
    combo.typeText(c.typed);
    EXPECT_EQ(combo.GetCurSel(), c.selected) << AString(c.typed).astr();
    EXPECT_EQ(combo.GetWindowText(), AString(c.typed)) << "the field keeps what was typed";
  }
}

TEST(SystemServices, DroppedPathsAreCutToTheBufferAndHelpIsRecorded) {
  DropFiles drop{{AString(L"/a/b.zmo"), AString(std::wstring(300, L'x'))}};
  // This index asks for the number of dropped files instead of for one of the paths.
  EXPECT_EQ(DragQueryFile(&drop, 0xFFFFFFFFu, nullptr, 0), 2u);
  wchar_t buffer[260];
  EXPECT_EQ(DragQueryFile(&drop, 0, buffer, 260), 8u);
  EXPECT_EQ(std::wstring(buffer), L"/a/b.zmo");
  // The path has 300 characters and the buffer 260 places. One is kept for the terminator, so 259
  // are copied and reported.
  EXPECT_EQ(DragQueryFile(&drop, 1, buffer, 260), 259u);
  EXPECT_EQ(DragQueryFile(&drop, 1, nullptr, 0), 300u) << "the length asked for";
  // The drop has paths 0 and 1, so index 2 is past the end and gives a length of 0.
  EXPECT_EQ(DragQueryFile(&drop, 2, buffer, 260), 0u);
  // The record of system calls is shared between tests and has to be emptied before the calls can
  // be counted.
  clearRecordedSystemCalls();
  EXPECT_EQ(HtmlHelp(0, L"help.chm", HH_DISPLAY_TOPIC, 0), 0u);
  ASSERT_EQ(getRecordedSystemCalls().size(), 1u);
  EXPECT_EQ(getRecordedSystemCalls()[0].astr(), "HtmlHelp help.chm 0 0");
}

} // namespace

// The steps run on one window and each begins in the state the last one left, so their order
// matters. SW_HIDE and SW_SHOW follow the maximising step to show that the window is still
// maximised while hidden and afterwards.
TEST(Wnd, ShowCommandsMaximiseMinimiseAndRestoreWhilePlainShowAndHideKeepTheState) {
  CWnd w;
  ASSERT_TRUE(w.Create(L"F", L""));
  struct Step {
    int command;
    bool zoomed, iconic, visible;
  };
  const Step steps[] = {
      {SW_SHOWMAXIMIZED, true, false, true}, {SW_HIDE, true, false, false},
      {SW_SHOW, true, false, true},          {SW_MINIMIZE, false, true, true},
      {SW_RESTORE, false, false, true},      {SW_SHOWMAXIMIZED, true, false, true},
      {SW_SHOWNORMAL, false, false, true},   {SW_SHOWMINIMIZED, false, true, true},
  };
  for (const Step& s : steps) {
    w.ShowWindow(s.command);
    EXPECT_EQ(w.IsZoomed(), s.zoomed) << s.command;
    EXPECT_EQ(w.IsIconic(), s.iconic) << s.command;
    EXPECT_EQ(w.IsWindowVisible(), s.visible) << s.command;
  }
}

// Something is cut off only if the second rectangle spans the first from side to side and reaches
// one of its edges. Covering down to 30 leaves 30 to 80, but a band from 20 to 30 would leave two
// pieces, so the first rectangle is kept whole. The result is false only when nothing remains.
TEST(Wnd, SubtractRectCutsOffOnlyWhatLeavesARectangle) {
  const CRect a{0, 0, 100, 80};
  struct Case {
    const char* what;
    CRect b, left;
    bool any;
  };
  const Case cases[] = {
      {"covers all", {-5, -5, 120, 90}, {}, false},
      {"the top strip", {-5, -5, 120, 30}, {0, 30, 100, 80}, true},
      {"the bottom strip", {-5, 50, 120, 90}, {0, 0, 100, 50}, true},
      {"the left strip", {-5, -5, 40, 90}, {40, 0, 100, 80}, true},
      {"the right strip", {70, -5, 120, 90}, {0, 0, 70, 80}, true},
      {"a corner: no rectangle", {50, 40, 120, 90}, a, true},
      {"a band through the middle", {-5, 20, 120, 30}, a, true},
      {"apart", {200, 200, 300, 300}, a, true},
      {"only touching", {100, 0, 150, 80}, a, true},
  };
  for (const Case& c : cases) {
    CRect out;
    EXPECT_EQ(SubtractRect(&out, a, c.b), c.any) << c.what;
    EXPECT_EQ(out, c.left) << c.what;
  }
}
