// The journaling core of a window: which messages give control events, the pending handlers,
// the modal stack (also when a playback stops inside a dialog), idle playback and the
// delivery of replayed messages.

#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "frame/Wnd.h"
#include "journal/JournalOutput.h"
#include "journal/XJournal.h"
#include "shell/journaling/JournalControl.h"
#include "shell/journaling/MFCDialogCore.h"
#include "support/JournalTestKit.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr unsigned kChangeCode = 0x300; // a notification the double does not record

// A control event that records every notification but kChangeCode, and counts how many
// events were made and destroyed.
class TestControl : public JournalControl {
public:
  // The two counters check ownership: when they are equal at the end, each handler made has been
  // destroyed, and a handler deleted twice would make the second one larger.
  TestControl(JournalFile* file, unsigned id) : JournalControl(file, id) { ++s_made; }
  ~TestControl() override { ++s_destroyed; }
  // Returning null means there is nothing to record yet, and the core then keeps the handler as
  // pending. Returning this hands the handler over to the caller as the event.
  JournalControl* fieldCommand(MFCDialogCore*, unsigned code, HWND) override {
    m_code = code;
    return code == kChangeCode ? nullptr : this;
  }
  // Only character 13, the Enter key, completes an event; any other leaves the handler with the
  // core.
  JournalControl* fieldChar(MFCDialogCore*, unsigned ch, unsigned, unsigned) override {
    m_code = ch;
    return ch == 13 ? this : nullptr;
  }
  // Control 10 with code 0 gives the line "QelJrn.TestControl 10 , 0", which a later test looks
  // for in the recording.
  void write(JournalOutput& out) override {
    out.printf(L"QelJrn.TestControl %d , %d\n", getControlId(), m_code);
  }
  static int s_made, s_destroyed;
  unsigned m_code = 0;
};
int TestControl::s_made = 0;
int TestControl::s_destroyed = 0;

// Makes a handler only if the dialog has a child with this id. The handler is tied to the file
// being recorded at this moment, which is why one left from an earlier recording cannot serve the
// next.
JournalControl* makeTestControl(MFCDialogCore* core, unsigned id) {
  if (!core->dialogWindow() || !core->dialogWindow()->GetDlgItem(id)) return nullptr;
  return new TestControl(JournalMgr::recordingFile(), id);
}

// A dialog window with two controls (ids 10 and 11) whose messages go through its core.
class TestDialog : public CWnd {
public:
  // The core receives the window's pointer before the window is created. The controls are created
  // last, as children of this window, so that GetDlgItem finds them by the ids 10 and 11.
  explicit TestDialog(JournalDialog::DialogType type = JournalDialog::Modeless, unsigned id = 500)
      : m_core(this, id, true, type, MFCDialogCore::NotModal) {
    Create(AString(L"#32770"), AString(), nullptr, id);
    m_a.Create(AString(L"Button"), AString(L"A"), this, 10);
    m_b.Create(AString(L"Edit"), AString(), this, 11);
  }
  // Each message goes to the core first, with the window's own handling passed in as a function.
  // That lets the core open an event before the handling and close it afterwards, and m_messages
  // lists only what reached the window itself.
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    return m_core.windowMessage(message, wParam, lParam, [&]() -> LRESULT {
      m_messages.push_back(message);
      if (m_onMessage) return m_onMessage(message, wParam, lParam);
      // The dialog has no idle work of its own, so it answers 0; the playback in the idle turns is
      // the core's part.
      return message == WM_KICKIDLE ? 0 : CWnd::WindowProc(message, wParam, lParam);
    });
  }
  /// A control's notification as the control sends it.
  LRESULT notify(CWnd& control, unsigned code) {
    // The control's handle in lParam marks this as a control's notification; a menu or accelerator
    // command has 0 there. The id goes in the low word of wParam and the code in the high word.
    return SendMessage(WM_COMMAND, MAKEWPARAM(control.GetDlgCtrlID(), code),
                       static_cast<LPARAM>(control.GetSafeHwnd()));
  }
  MFCDialogCore m_core;
  CWnd m_a, m_b;
  std::vector<unsigned> m_messages;
  std::function<LRESULT(unsigned, WPARAM, LPARAM)> m_onMessage;
};

class DialogCore : public ::testing::Test {
protected:
  // The factory, the counters and the message queue are shared by the whole process, so each test
  // starts by setting all three to a known state.
  DialogCore() {
    m_previousFactory = JournalControl::setDialogItemFactory(makeTestControl);
    TestControl::s_made = TestControl::s_destroyed = 0;
    resetMessageQueue();
  }
  // Puts the previous factory back and drops messages still queued, so nothing from this test
  // reaches the next one.
  ~DialogCore() override {
    JournalControl::setDialogItemFactory(m_previousFactory);
    resetMessageQueue();
  }
  ScopedJournalMgr m_journal;
  JournalControl::DialogItemFactory m_previousFactory;
};

// The messages are given straight to the core's test for control events, so no window handles
// them. Each returned event is destroyed at the end of its turn of the loop.
TEST_F(DialogCore, OnlyACommandFromAControlWindowIsAControlEvent) {
  m_journal.startRecording();
  TestDialog dialog;
  const LPARAM control = static_cast<LPARAM>(dialog.m_a.GetSafeHwnd());
  struct Case {
    const char* what;
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    bool event;
  };
  const Case cases[] = {
      {"menu or accelerator command", WM_COMMAND, MAKEWPARAM(10, 0), 0, false},
      {"control id 0", WM_COMMAND, MAKEWPARAM(0, 0), control, false},
      {"another message", WM_NOTIFY, MAKEWPARAM(10, 0), control, false},
      {"an id with no child", WM_COMMAND, MAKEWPARAM(99, 0), control, false},
      {"a click of a control", WM_COMMAND, MAKEWPARAM(10, 0), control, true},
  };
  for (const Case& c : cases) {
    auto event = dialog.m_core.fyiDialogMessage(c.message, c.wParam, c.lParam);
    EXPECT_EQ(event != nullptr, c.event) << c.what;
  }
  // The counter shows handlers made, not calls: for id 99 the factory returns null and would leave
  // it unchanged.
  EXPECT_EQ(TestControl::s_made, 1) << "the factory is asked only for a control's command";
  EXPECT_EQ(dialog.m_core.pendingHandlerCount(), 0);
}

// Follows the handlers of two controls. A change notification leaves one pending for each, and a
// later notification that is recorded hands the pending one over instead of making another.
TEST_F(DialogCore, ANotificationNotRecordedLeavesTheHandlerPendingAndReusedUntilTheCoreGoes) {
  m_journal.startRecording();
  {
    TestDialog dialog;
    const HWND edit = dialog.m_b.GetSafeHwnd();
    EXPECT_EQ(dialog.m_core.fieldCommandMessage(11, kChangeCode, edit), nullptr);
    int index = -1;
    // Asking for control 11 again finds the handler that the change left behind, at index 0
    // because it is the first pending one.
    JournalControl* pending = dialog.m_core.accessControlHandler(11, index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(dialog.m_core.fieldCommandMessage(11, kChangeCode, edit), nullptr);
    EXPECT_EQ(dialog.m_core.fieldCommandMessage(10, kChangeCode, dialog.m_a.GetSafeHwnd()),
              nullptr);
    EXPECT_EQ(dialog.m_core.pendingHandlerCount(), 2) << "one per control, in order of creation";
    auto event = dialog.m_core.fieldCommandMessage(11, 0x200, edit);
    EXPECT_EQ(event.get(), pending) << "the same handler records the later notification";
    EXPECT_EQ(TestControl::s_made, 2);
    EXPECT_EQ(dialog.m_core.pendingHandlerCount(), 1) << "handed over, it leaves the core";
    // The Enter key takes control 10's handler out of the core, so the change after it needs a new
    // one. That one is still pending when the dialog goes out of scope.
    auto typed = dialog.m_core.fieldCharMessage(10, 13, 1, 0);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getControlId(), 10u);
    EXPECT_EQ(dialog.m_core.fieldCommandMessage(10, kChangeCode, dialog.m_a.GetSafeHwnd()),
              nullptr);
  }
  // Checked after the block, when the two events handed over and the handler still pending have
  // all been destroyed.
  EXPECT_EQ(TestControl::s_destroyed, TestControl::s_made) << "pending handlers go with the core";
}

TEST_F(DialogCore, NothingIsPendingWhileNothingRecordsOrJournalingIsOff) {
  TestDialog dialog;
  // Starts at a value that is no valid result, so the check for -1 proves that the call sets the
  // index even when it finds no handler.
  int index = 7;
  EXPECT_EQ(dialog.m_core.accessControlHandler(10, index), nullptr);
  EXPECT_EQ(index, -1);
  m_journal.startRecording();
  // This core has journaling switched off by its third argument. It shares the dialog's window,
  // and code 0 is one that would otherwise be recorded, so the flag alone accounts for the null
  // result.
  MFCDialogCore quiet(&dialog, 500, false, JournalDialog::Modeless, MFCDialogCore::NotModal);
  EXPECT_EQ(quiet.fieldCommandMessage(10, 0, dialog.m_a.GetSafeHwnd()), nullptr);
  EXPECT_EQ(TestControl::s_made, 0);
  // A handler made for an earlier recording is not written into the next one.
  EXPECT_EQ(dialog.m_core.fieldCommandMessage(10, kChangeCode, dialog.m_a.GetSafeHwnd()), nullptr);
  m_journal.stopRecording();
  m_journal.startRecording();
  // The handler pending for control 10 belongs to the first recording's file. The core must
  // replace it, so a second handler is made and the event carries the new file.
  auto event = dialog.m_core.fieldCommandMessage(10, 0, dialog.m_a.GetSafeHwnd());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->getFile(), JournalMgr::recordingFile());
  EXPECT_EQ(TestControl::s_made, 2);
}

// While a recording runs, the depth is 1 between events. It is 2 while the dialog handles the
// click, so anything recorded in there is nested under the click's event.
TEST_F(DialogCore, ARecordedControlEventIsOpenOneLevelDeeperWhileTheWindowHandlesIt) {
  m_journal.startRecording();
  TestDialog dialog;
  int depthInside = 0;
  dialog.m_onMessage = [&](unsigned, WPARAM, LPARAM) -> LRESULT {
    depthInside = journalEventDepth;
    return 5;
  };
  EXPECT_EQ(dialog.notify(dialog.m_a, 0), 5);
  EXPECT_EQ(depthInside, 2);
  EXPECT_EQ(journalEventDepth, 1);
  // A handler that throws still closes the event and gives the depth back.
  dialog.m_onMessage = [&](unsigned, WPARAM, LPARAM) -> LRESULT { throw JournalAbortPlayback(); };
  // The exception passes through the core to the caller, but the depth must be back at 1;
  // otherwise all later events would be recorded one level too deep.
  EXPECT_THROW(dialog.notify(dialog.m_a, 0), JournalAbortPlayback);
  EXPECT_EQ(journalEventDepth, 1);
  EXPECT_EQ(TestControl::s_destroyed, 2) << "one owner disposes of each event";
  const std::string text = m_journal.stopRecording();
  // The control writes a plain "\n", while the finished recording has "\r\n" line ends.
  EXPECT_NE(text.find("QelJrn.TestControl 10 , 0\r\n"), std::string::npos) << text;
}

// A ModalScope pushes its core when it is made and pops it when it is destroyed, so the nested
// blocks set the order. The inner dialog was built Modeless and counts as Modal only while it
// runs.
TEST_F(DialogCore, NestedModalWindowsPushAndPopInOrder) {
  TestDialog outer, inner;
  {
    MFCDialogCore::ModalScope outerRun(outer.m_core);
    EXPECT_EQ(MFCDialogCore::s_pModalTop, &outer.m_core);
    {
      MFCDialogCore::ModalScope innerRun(inner.m_core);
      EXPECT_EQ(MFCDialogCore::s_pModalTop, &inner.m_core);
      EXPECT_EQ(inner.m_core.modalParent(), &outer.m_core);
      EXPECT_EQ(inner.m_core.windowType(), JournalDialog::Modal);
      EXPECT_EQ(inner.m_core.modality(), MFCDialogCore::InModal);
    }
    EXPECT_EQ(MFCDialogCore::s_pModalTop, &outer.m_core);
    EXPECT_EQ(inner.m_core.modalParent(), nullptr);
  }
  EXPECT_EQ(MFCDialogCore::s_pModalTop, nullptr);
  // A property sheet starts Modal and is Modeless after its first run.
  MFCDialogCore sheet(nullptr, 0, true, JournalDialog::Modal, MFCDialogCore::NotModal);
  { MFCDialogCore::ModalScope run(sheet); }
  EXPECT_EQ(sheet.windowType(), JournalDialog::Modeless);
  EXPECT_EQ(sheet.modality(), MFCDialogCore::NotModal);
}

TEST_F(DialogCore, BrokenStackInvariantsStop) {
  // Turns a failed debug check into an exception, so the test can expect the stop instead of
  // ending with it.
  ScopedThrowingCrashHandler crash;
  TestDialog a, b;
  MFCDialogCore::ModalScope run(a.m_core);
  EXPECT_THROW(a.m_core.fyiBeginModal(), DbgCrashException) << "pushed twice";
  // Marks b as running although it was never pushed, so a is still on top when b tries to end.
  b.m_core.setModality(MFCDialogCore::InModal);
  EXPECT_THROW(b.m_core.fyiEndModal(), DbgCrashException) << "not the top";
  // The failed calls must leave the stack alone, because the scope of a still has to pop it at the
  // end of the test.
  EXPECT_EQ(MFCDialogCore::s_pModalTop, &a.m_core);
}

// A sent message is handled before replayMessage returns, and a posted one waits in the queue. The
// modal case is really put on the stack, while the page is posted without that, by its type alone.
TEST_F(DialogCore, AReplayedMessageIsPostedToAModalWindowOrAPageAndSentToAnyOther) {
  struct Case {
    JournalDialog::DialogType type;
    bool modal;
    bool posted;
  };
  const Case cases[] = {{JournalDialog::Modeless, false, false},
                        {JournalDialog::ToolBar, false, false},
                        {JournalDialog::View, false, false},
                        {JournalDialog::Page, false, true},
                        {JournalDialog::Modal, true, true}};
  for (const Case& c : cases) {
    TestDialog dialog(c.type);
    // The 42 can only come from this handler, so it shows that the message was sent and its answer
    // passed back; a posted message gives 1.
    dialog.m_onMessage = [](unsigned, WPARAM, LPARAM) -> LRESULT { return 42; };
    if (c.modal) dialog.m_core.fyiBeginModal();
    const LRESULT result = dialog.m_core.replayMessage(WM_COMMAND, MAKEWPARAM(10, 0), 0);
    EXPECT_EQ(dialog.m_messages.empty(), c.posted) << c.type;
    EXPECT_EQ(pendingMessageCount(), c.posted ? 1u : 0u) << c.type;
    EXPECT_EQ(result, c.posted ? 1 : 42) << c.type;
    PumpMessages();
    // After pumping, the window has seen exactly one message in either case, so a message that was
    // sent is not queued as well.
    EXPECT_EQ(dialog.m_messages.size(), 1u) << c.type;
    if (c.modal) dialog.m_core.fyiEndModal();
  }
  MFCDialogCore windowless(nullptr, 1, true, JournalDialog::Modeless, MFCDialogCore::NotModal);
  // Without a window there is nothing to deliver to, and the answer is 0.
  EXPECT_EQ(windowless.replayMessage(WM_COMMAND, 0, 0), 0);
}

// Playback: event 1 opens the dialog's modal loop; what was recorded inside it plays from the
// loop's idle turns.
class ModalPlayback : public DialogCore {
protected:
  const std::string kVersion = "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"";
  std::vector<int> m_order;
  MFCDialogCore* m_topInside = nullptr;
  int m_result = 0;

  // Sets what the test events do: 1 runs the dialog's modal loop, any other notes the top of the
  // modal stack, and 3 also ends the loop with IDOK. The handler runs later, during play, so top
  // is captured by value, while the dialog is the caller's object and must outlive the playback.
  void runDialogOnEvent(TestDialog& dialog, MFCDialogCore* top = nullptr) {
    m_journal.onTestEvent([&, top](int which) {
      m_order.push_back(which);
      if (which == 1) {
        if (top) {
          // An outer dialog is already open: this one runs inside it.
          MFCDialogCore::ModalScope outer(*top);
          MFCDialogCore::ModalScope run(dialog.m_core);
          m_result = RunModalLoop(dialog);
        } else {
          MFCDialogCore::ModalScope run(dialog.m_core);
          m_result = RunModalLoop(dialog);
        }
      } else {
        m_topInside = MFCDialogCore::s_pModalTop;
        if (which == 3) EndModalLoop(dialog, IDOK);
      }
    });
  }
};

// Event 1 does not return until the loop ends, so 2 and 3 can only play from inside it. Event 3
// ends the loop, after which event 1 finishes and the playback goes on to its last lines.
TEST_F(ModalPlayback, EventsRecordedInsideADialogPlayFromItsIdleTurns) {
  TestDialog dialog;
  runDialogOnEvent(dialog);
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1", "    QelJrn.TestEvent 2",
                           "    QelJrn.Return", "    QelJrn.TestEvent 3", "    QelJrn.Return",
                           "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_TRUE(r.finished) << r.message.astr();
  EXPECT_EQ(m_order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m_topInside, &dialog.m_core);
  EXPECT_EQ(m_result, IDOK);
  EXPECT_EQ(MFCDialogCore::s_pModalTop, nullptr);
  EXPECT_EQ(modalLoopDepth(), 0);
}

// After event 2 the journal goes straight on to the Return that closes event 1, while the inner
// loop is still running. That is the mismatch the message reports.
TEST_F(ModalPlayback, APlaybackStoppedInsideNestedDialogsLeavesNoWindowOnTheStack) {
  TestDialog outer, inner;
  runDialogOnEvent(inner, &outer.m_core);
  // The journal never ends the inner dialog: the report stops the playback inside both.
  auto r = m_journal.play({kVersion, "  QelJrn.TestEvent 1", "    QelJrn.TestEvent 2",
                           "    QelJrn.Return", "  QelJrn.Return", "QelJrn.Return"});
  EXPECT_FALSE(r.finished);
  EXPECT_TRUE(r.outOfSequence);
  EXPECT_NE(r.message.astr().find("command stream does not complete current modal dialog"),
            std::string::npos)
      << r.message.astr();
  EXPECT_EQ(m_order, (std::vector<int>{1, 2}));
  EXPECT_EQ(m_topInside, &inner.m_core);
  // Stopping must leave both scopes on the way out, or the stack would keep pointing to dialogs
  // that are destroyed with this test.
  EXPECT_EQ(MFCDialogCore::s_pModalTop, nullptr);
  EXPECT_EQ(outer.m_core.modalParent(), nullptr);
  EXPECT_EQ(inner.m_core.modalParent(), nullptr);
  EXPECT_EQ(modalLoopDepth(), 0);
  // The depth is back at its value outside any event, although the playback stopped with event 1
  // still open.
  EXPECT_EQ(journalEventDepth, 1);
}

} // namespace
