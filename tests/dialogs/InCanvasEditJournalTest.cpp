// Enter in an in-canvas edit or combo box, end to end: the user's text and Enter are
// recorded as the box's field event in the view window's journaling core, and the journal
// replayed on a fresh edit gives the tool the same text through the same Enter. In a
// user's run with the view zoomed meanwhile, the replay gives the same document and view.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "canvas/TextControlUI.h"
#include "dialogs/JournalControls.h"
#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "journal/JournalHost.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/TestElements.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/MFCDialogCore.h"
#include "shell/view/CView.h"
#include "shell/view/InCanvasControls.h"
#include "support/JournalTestKit.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <gtest/gtest.h>

#include <functional>

// Types into edit and combo boxes that a tool opens on a view's canvas while a journal records,
// then plays the journal on a newly opened box and compares the two runs. The fixture makes a
// document with one view and its window; startEditor then loads a HostTool, which links the
// number, combo or width editor as its child. What the editors were given is left in g_outcome or
// WidthEditor::s_placed, which are reset before each run. The box must be open before playback
// starts, since the journal only types into it.
class EditJournalView : public DBView {
  DECLARE_SERIAL(EditJournalView)
public:
  // The serial macros need a default constructor, as they create the object empty before reading
  // it.
  EditJournalView() = default;
  explicit EditJournalView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(EditJournalView, DBView)
ADDTable EditJournalView::describe() { return ADDTable(1); }

namespace {

const double kAt[3] = {0.0, 0.0, 0.0};
const double kExtent[3] = {1.0, 0.25, 0.0};

// What the tool was handed: the texts set and how its edits finished.
struct Outcome {
  std::vector<std::wstring> texts;
  std::vector<int> finished;
  bool operator==(const Outcome&) const = default;
};
// A global, because the editors are handed over to the editor manager and the tests read the
// results after the edit has ended. It outlives a test, so it has to be reset for each run.
Outcome g_outcome;

class NumberEditor : public TextDoubleEditor {
public:
  int statusPrompt() override { return -1; }
  // Notes the text before the base class handles it, so a text is on record even if the base turns
  // it down.
  bool textSet(CanvasInterface* canvas, AString text) override {
    g_outcome.texts.push_back(text.wstr());
    return TextDoubleEditor::textSet(canvas, text);
  }
  // Accepts any number and leaves the document alone; these tests compare texts and finish codes
  // only.
  bool valueSet(CanvasInterface*, double) override { return true; }
};

class ChoiceEditor : public ComboControlEditor {
public:
  int statusPrompt() override { return -1; }
  // Every text passes, so validation is never what keeps the box open or stops a text from
  // arriving.
  bool validate(AString, CanvasMessage*) override { return true; }
  bool textSet(CanvasInterface*, AString text) override {
    g_outcome.texts.push_back(text.wstr());
    return true;
  }
};

class HostTool : public Editor {
public:
  explicit HostTool(std::function<Editor*(CanvasInterface*)> open) : m_open(std::move(open)) {}
  int statusPrompt() override { return -1; }
  // The stored function runs here and not in the constructor, because creating the child needs the
  // tool's canvas interface.
  EditorResult onLoadEditor() override {
    linkSubEditor(m_open(getCanvasInterface()));
    return 0;
  }
  // Notes how the child ended. Enter on a changed text gives code 1.
  EditorResult onChildFinished(int code) override {
    g_outcome.finished.push_back(code);
    return 0;
  }

private:
  std::function<Editor*(CanvasInterface*)> m_open;
};

class InCanvasEditJournal : public ::testing::Test {
protected:
  InCanvasEditJournal() {
    // The journal host goes in first, so it is in place when the document and the view window are
    // made.
    JournalHost::install(&m_host);
    m_shell.OnNewDocument(UT_Metric);
    ADocument* doc = m_shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new EditJournalView(doc);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    // The next window made takes the view with this id, so the id must be set before addView, and
    // the view must already be in the document.
    doc->setDBViewIdForNextWindow(view->id());
    // Ownership passes to the document shell with the Owner; m_window only borrows the view and is
    // good for as long as m_shell lives.
    m_window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    m_window->setClientSize(400, 300);
    setActiveCView(m_window);
    // Clears what an earlier test left in the global.
    g_outcome = Outcome();
  }
  // The body runs before the members go, so the editors are aborted while their window still
  // exists. After that the active view and the host are unset, leaving no global pointer to an
  // object about to be destroyed.
  ~InCanvasEditJournal() override {
    getDocEditMgr()->abortEditors(nullptr);
    setActiveCView(nullptr);
    JournalHost::install(nullptr);
  }
  void open(bool combo) {
    // Ends whatever tool or box the last case left, so each call starts with exactly one new box
    // showing its first text.
    getDocEditMgr()->abortEditors(nullptr);
    startEditor(&m_shell, new HostTool([combo](CanvasInterface* canvas) -> Editor* {
      if (combo) {
        auto* e = new ChoiceEditor;
        e->create(canvas, AString("Level 1"), Arr<AString>{AString("Level 1"), AString("Level 2")},
                  kAt, 6, kExtent);
        return e;
      }
      auto* e = new NumberEditor;
      e->create(canvas, 2.5, kAt, 0, kExtent);
      return e;
    }),
                33000);
  }
  // Null when no box is open, which is how the tests tell that an edit has ended.
  ShellEditBox* box() const { return getFocusedEditBox(m_window); }

  TestFrameHost m_host;
  MFCDoc m_shell;
  MFCView* m_window = nullptr;
};

} // namespace

TEST_F(InCanvasEditJournal, TheBoxesAreControlsOfTheViewWindowWithTheirIds) {
  // The mode is on for this test's scope only; the OK button looked up below is expected with it.
  DebugModeTable::ScopedMode buttons(18, true);
  open(false);
  CWnd* viewWnd = m_window->getViewWnd();
  ASSERT_TRUE(viewWnd && viewWnd->IsWindow());
  ASSERT_NE(box(), nullptr);
  // Compares addresses: the window must hand back the box's own control object, not another one
  // with the same id.
  EXPECT_EQ(viewWnd->GetDlgItem(2000), &box()->controlWnd());
  EXPECT_EQ(box()->controlWnd().GetClassName().wstr(), L"EDIT");
  ASSERT_NE(viewWnd->GetDlgItem(1), nullptr) << "the OK button by its command id";
  EXPECT_EQ(viewWnd->GetDlgItem(1)->GetWindowText().wstr(), L"OK");
  EXPECT_EQ(m_window->getDialogCore()->dialogId(), MFCDialogCore::kViewDialogId);
  EXPECT_EQ(m_window->getDialogCore()->windowType(), JournalDialog::View);
  getDocEditMgr()->abortEditors(nullptr);
  EXPECT_EQ(viewWnd->GetDlgItem(2000), nullptr) << "a closed edit leaves no control behind";
}

TEST_F(InCanvasEditJournal, EnterRecordsTheFieldAndReplaysIntoTheSameText) {
  // The value 2.5 is shown as "2.50", so four backspaces empty the box before 7.25 is typed, and
  // \r is Enter. In the combo box one backspace turns "Level 1" into "Level " and the 2 makes it
  // "Level 2".
  const struct {
    const char* what;
    bool combo;
    std::wstring keys;
    const char* head; // the event's two lines in the journal
    const char* tail;
    std::wstring text;
  } cases[] = {
      {"an edit box", false, L"\b\b\b\b7.25\r", "QelJrn.Edit \"View , 100003 , 100003\" _",
       ", \"2000 , 2000\" , \"Select\" , \"7.25\"", L"7.25"},
      {"a combo box", true, L"\b2\r", "QelJrn.ComboBox \"View , 100003 , 100003\" _",
       ", \"2000 , 2000\" , \"Change\" , \"Level 2\"", L"Level 2"},
  };
  for (const auto& c : cases) {
    g_outcome = Outcome();
    std::string recorded;
    {
      // The scope ends the recording manager before the replay makes its own. The text is taken by
      // stopRecording while the manager still exists.
      ScopedJournalMgr journal;
      journal.startRecording();
      open(c.combo);
      typeIntoView(m_window, AString(c.keys));
      recorded = journal.stopRecording();
    }
    const Outcome user = g_outcome;
    EXPECT_EQ(user.texts, std::vector<std::wstring>{c.text}) << c.what;
    EXPECT_EQ(user.finished, std::vector<int>{1}) << c.what;
    const size_t head = recorded.find(c.head);
    ASSERT_NE(head, std::string::npos) << c.what << "\n" << recorded;
    // The search starts at the event's first line, so a matching second line of some earlier event
    // does not count.
    EXPECT_NE(recorded.find(c.tail, head), std::string::npos) << c.what << "\n" << recorded;
    // Nothing that typing set off may still be waiting in the window's journaling core when the
    // recording is over.
    EXPECT_EQ(m_window->getDialogCore()->pendingHandlerCount(), 0) << c.what;

    // The replay opens the same edit with its first text; the journal types and enters.
    g_outcome = Outcome();
    // Opening the box is not part of the journal, so the test does it again before playing.
    open(c.combo);
    JournalPlaybackResult replayed;
    {
      ScopedJournalMgr journal;
      replayed = journal.playText(recorded);
    }
    EXPECT_TRUE(replayed.finished) << c.what << ": " << replayed.message.astr();
    // Compares texts and finish codes together, so a replay that gave the right text but ended the
    // edit differently would fail.
    EXPECT_EQ(g_outcome, user) << c.what;
    EXPECT_EQ(box(), nullptr) << c.what;
  }
}

// Enter on the text the box first showed ends the box without a change. It is recorded
// with that text all the same, and the replay ends the box too: left open, the box would
// take what the user did next (a click commits or cancels it).
TEST_F(InCanvasEditJournal, EnterOnTheFirstTextIsRecordedAndTheReplayEndsTheBox) {
  const struct {
    const char* what;
    std::wstring keys;
  } cases[] = {
      {"Enter on the first text", L"\r"},
  };
  for (const auto& c : cases) {
    g_outcome = Outcome();
    std::string recorded;
    {
      ScopedJournalMgr journal;
      journal.startRecording();
      open(false);
      typeIntoView(m_window, AString(c.keys));
      recorded = journal.stopRecording();
    }
    const Outcome user = g_outcome;
    EXPECT_EQ(box(), nullptr) << c.what << ": the key ended the edit";
    // The text equals the one first shown, so Enter finishes the edit without calling textSet.
    EXPECT_TRUE(user.texts.empty()) << c.what << ": nothing was changed";
    // The line break is part of the search: the event must end right after its text, without the
    // extra field 27 that Escape adds.
    EXPECT_NE(recorded.find(", \"2000 , 2000\" , \"Select\" , \"2.50\"\r\n"), std::string::npos)
        << c.what << "\n"
        << recorded;

    g_outcome = Outcome();
    open(false);
    JournalPlaybackResult replayed;
    {
      ScopedJournalMgr journal;
      replayed = journal.playText(recorded);
    }
    EXPECT_TRUE(replayed.finished) << c.what << ": " << replayed.message.astr();
    EXPECT_EQ(g_outcome, user) << c.what;
    EXPECT_EQ(box(), nullptr) << c.what << ": the replay ended the box";
  }
}

// Escape cancels the box: it is recorded after the field's text, typed or not, and the
// replay cancels where the user cancelled instead of committing with Enter.
TEST_F(InCanvasEditJournal, EscapeIsRecordedAndTheReplayCancelsTheBox) {
  // On "2.50" a backspace and a 9 give "2.59". \x1b is Escape, character code 27, which is the
  // last field of the recorded event.
  const struct {
    const char* what;
    bool combo;
    std::wstring keys;
    const char* tail;
  } cases[] = {
      {"an edit box after typing", false, L"\b9\x1b",
       ", \"2000 , 2000\" , \"Select\" , \"2.59\" , 27"},
      {"an untouched edit box", false, L"\x1b", ", \"2000 , 2000\" , \"Select\" , \"2.50\" , 27"},
      {"a combo box after typing", true, L"\b2\x1b",
       ", \"2000 , 2000\" , \"Change\" , \"Level 2\" , 27"},
  };
  for (const auto& c : cases) {
    g_outcome = Outcome();
    std::string recorded;
    {
      ScopedJournalMgr journal;
      journal.startRecording();
      open(c.combo);
      typeIntoView(m_window, AString(c.keys));
      recorded = journal.stopRecording();
    }
    const Outcome user = g_outcome;
    EXPECT_EQ(box(), nullptr) << c.what << ": Escape ended the edit";
    // The typed text appears in the journal but must not reach the tool.
    EXPECT_TRUE(user.texts.empty()) << c.what << ": nothing was committed";
    EXPECT_NE(recorded.find(c.tail), std::string::npos) << c.what << "\n" << recorded;

    g_outcome = Outcome();
    open(c.combo);
    JournalPlaybackResult replayed;
    std::string again;
    {
      ScopedJournalMgr journal;
      // Recording runs during playback, so the second journal shows whether played keys take the
      // same recording path as the user's.
      journal.startRecording();
      replayed = journal.playText(recorded);
      again = journal.stopRecording();
    }
    EXPECT_TRUE(replayed.finished) << c.what << ": " << replayed.message.astr();
    EXPECT_EQ(g_outcome, user) << c.what;
    EXPECT_EQ(box(), nullptr) << c.what << ": the replay cancelled the box";
    EXPECT_NE(again.find(c.tail), std::string::npos)
        << c.what << ": the replay records the Escape again\n"
        << again;
  }
}

namespace {

constexpr int kPlaceName = 33041;

/// The tool's edit places an element of the width typed, in a transaction of its own.
class WidthEditor : public TextDoubleEditor {
public:
  int statusPrompt() override { return -1; }
  bool valueSet(CanvasInterface*, double value) override {
    ADocument* doc = getADocument();
    doc->beginUndoTransaction(kPlaceName, ElementId(), false);
    // The element is made and given its width inside the transaction, before it is added, so one
    // undo step takes back the whole placing.
    auto* element = new TestElem(ControlledDocAccess(doc));
    element->m_width = value;
    doc->addElement(element);
    // Static, and an id instead of a pointer, because the test asks for the element after the edit
    // has ended and again after undo has removed it.
    s_placed = element->id();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kPlaceName);
    return true;
  }
  static inline ElementId s_placed;
};

/// What the replay must give again: the elements and the width of the one placed, the
/// visible rectangle, the undo list by names, whether the tool's edit is still open.
struct RunOutcome {
  int elements;
  double width;
  double lb[3], rt[3];
  std::vector<int> undo;
  bool boxOpen;
};

} // namespace

TEST_F(InCanvasEditJournal, AWheelTurnThenEnterInTheEditReplaysToTheSameDocumentAndView) {
  ADocument* doc = m_shell.getADocument();
  UndoMgrInterface* undo = doc->getUndoMgrForWrite();
  // Empties the undo list first. The fixture's own transaction has the same name number, 33041, so
  // without this the list would show two equal entries and the check for exactly one placing would
  // fail.
  undo->flushUndoManager();
  Canvas* canvas = m_window->getCanvas();
  const Canvas::ViewHistory found = canvas->saveViewHistory();
  auto openTool = [&] {
    getDocEditMgr()->abortEditors(nullptr);
    // Forgets the element of the run before, so a replay that places nothing cannot be credited
    // with the user's element.
    WidthEditor::s_placed = ElementId();
    startEditor(&m_shell, new HostTool([](CanvasInterface* c) -> Editor* {
      auto* e = new WidthEditor;
      e->create(c, 2.5, kAt, 0, kExtent);
      return e;
    }),
                33000);
  };
  auto outcome = [&] {
    RunOutcome o{};
    o.elements = doc->getElemTable().getRecordCount();
    // With nothing placed the id is the default one and the lookup gives no TestElem; the width is
    // then -1, which no typed width here equals.
    auto* placed = dynamic_cast<TestElem*>(doc->getElement(WidthEditor::s_placed));
    o.width = placed ? placed->m_width : -1.0;
    canvas->getProjRect(o.lb, o.rt);
    for (int i = 0; i < undo->getNumUndoItems(); ++i)
      o.undo.push_back(undo->getUndoTransactionNameId(i));
    o.boxOpen = box() != nullptr;
    return o;
  };
  const int foundElements = doc->getElemTable().getRecordCount();
  const RunOutcome first = outcome();

  std::string recorded;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    openTool();
    // A wheel delta of 120 is one notch forward, and (200, 150) is the middle of the 400 by 300
    // client area. It comes while the box is open, so the keys that follow must still reach the
    // box after the zoom.
    m_window->onMouseWheel(0, 120, 200, 150);
    typeIntoView(m_window, AString(L"\b\b\b\b7.25\r"));
    recorded = journal.stopRecording();
  }
  const RunOutcome user = outcome();
  EXPECT_EQ(user.elements, foundElements + 1);
  EXPECT_EQ(user.width, 7.25);
  EXPECT_EQ(user.undo, std::vector<int>{kPlaceName});
  EXPECT_FALSE(user.boxOpen);
  // One notch divides the visible width by 1.15: a view 23 wide becomes 20 wide.
  EXPECT_NEAR(user.rt[0] - user.lb[0], (first.rt[0] - first.lb[0]) / 1.15, 1e-9)
      << "the wheel zoomed in";
  EXPECT_NE(recorded.find("QelJrn.Wheel"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\"Select\" , \"7.25\""), std::string::npos) << recorded;

  // The window as the user found it: nothing placed, no undo history, the first view, the
  // tool with its edit open.
  undo->undoTransactions(undo->getNumUndoItems());
  // Must come after the undo. Flushing first would leave the placed element with no step to take
  // it back; flushing now drops what the undo left to redo.
  undo->flushUndoManager();
  // The zoom has to be put back separately, because the undo list held only the placing and
  // undoing it does not move the view.
  canvas->restoreViewHistory(found);
  openTool();
  ASSERT_EQ(doc->getElemTable().getRecordCount(), foundElements);
  JournalPlaybackResult replayed;
  {
    ScopedJournalMgr journal;
    replayed = journal.playText(recorded);
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr() << "\n" << recorded;
  const RunOutcome again = outcome();
  EXPECT_EQ(again.elements, user.elements);
  EXPECT_EQ(again.width, user.width);
  for (int i = 0; i < 2; ++i) {
    // The zoom is computed anew in the replay, so corners are compared with a tolerance.
    EXPECT_NEAR(again.lb[i], user.lb[i], 1e-9) << i;
    EXPECT_NEAR(again.rt[i], user.rt[i], 1e-9) << i;
  }
  EXPECT_EQ(again.undo, user.undo);
  EXPECT_EQ(again.boxOpen, user.boxOpen);
}
