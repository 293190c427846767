// The in-canvas text editors: the checks of numbers, lengths and angles, and the roads
// that end an edit (Enter, Escape, a click, the OK and Cancel buttons, an abort), driven
// by keys typed into the headless edit box over the graphic view.

#include "CanvasFixture.h"

#include "canvas/CanvasMessage.h"
#include "canvas/Editor.h"
#include "canvas/TextControlUI.h"
#include "shell/view/InCanvasControls.h"
#include "tarnel/DebugModeTable.h"

#include <cmath>
#include <functional>
#include <tuple>

namespace {

// Drives the text editors from both ends: the plain tests call validate directly, and the fixture
// tests type, click and press buttons in a headless window. There a host tool opens the editor as
// its child and keeps the code it finishes with, while a probe around the editor counts which
// steps were reached. Counts, last values and shown messages are kept in globals, which have to be
// reset before each case. Every test reads them after the edit, so the path taken is checked as
// well as its result.
struct ShownMessage {
  unsigned id;
  std::wstring text;
  unsigned style;
};
std::vector<ShownMessage> g_messages;

// Stands in for the message box: it stores the message and answers 1 at once, so a rejected text
// does not wait for a user.
int recordMessage(const CanvasMessage& message, unsigned style, unsigned) {
  g_messages.push_back({message.m_messageId, message.getText().wstr(), style});
  return 1;
}

/// The values a click in the view passes, as a journal holds them.
const std::vector<std::string> kClickValues = {
    "QelJrn.Data \"Position\" , 0 , 0 , 0",
    "QelJrn.Data \"Orientation\" , 1 , 0 , 0 , 0 , 1 , 0 , 0 , 0 , 1"};

/// What the building module's side of an editor was asked.
struct Calls {
  int validate = 0;
  int textSet = 0;
  int valueSet = 0;
  int cancelled = 0;
  int aborted = 0;
  // Stays 0.0 until valueSet runs, so the tests compare it only where a call is expected.
  double value = 0.0;
  std::wstring text;
};
Calls g_calls;

/// Counts the calls of the module's side around the editor's own checks.
template <class Base> class Probe : public Base {
public:
  using Base::Base;
  int statusPrompt() override { return -1; }
  // Counts first and then lets the editor's real check decide, so the probe does not change which
  // texts pass.
  bool validate(AString text, CanvasMessage* message) override {
    ++g_calls.validate;
    return Base::validate(text, message);
  }
  // Keeps the text as the editor hands it over, then passes it on. Typing \" 750 \" is expected to
  // give \"750\" here and 0.75 in valueSet.
  bool textSet(CanvasInterface* canvas, AString text) override {
    ++g_calls.textSet;
    g_calls.text = text.wstr();
    return Base::textSet(canvas, text);
  }
  // Does not call the base. Returning true reports a change, and the tests then expect the OK
  // result and one update of the views.
  bool valueSet(CanvasInterface*, double value) override {
    ++g_calls.valueSet;
    g_calls.value = value;
    return true;
  }
  // Returns false, and the edit still finishes with the cancel result given to setRetVals, as the
  // Escape row with its 8 shows.
  bool textCancelled() override {
    ++g_calls.cancelled;
    return false;
  }
  bool textAborted() override {
    ++g_calls.aborted;
    return false;
  }
};
using LengthProbe = Probe<TextLengthEditor>;
using DoubleProbe = Probe<TextDoubleEditor>;
using AngleProbe = Probe<TextAngleEditor>;

/// A combo box whose every text is accepted and changes something.
class ChoiceEditor : public ComboControlEditor {
public:
  int statusPrompt() override { return -1; }
  bool validate(AString, CanvasMessage*) override { return true; }
  bool textSet(CanvasInterface*, AString text) override {
    g_calls.text = text.wstr();
    return true;
  }
};

/// The tool that runs a text editor as its sub-editor and keeps what it finished with.
class HostTool : public Editor {
public:
  // Takes a function instead of a ready editor, because the canvas that create needs is known only
  // once the tool is loaded.
  explicit HostTool(std::function<Editor*(CanvasInterface*)> open) : m_open(std::move(open)) {}
  int statusPrompt() override { return -1; }
  EditorResult onLoadEditor() override {
    linkSubEditor(m_open(getCanvasInterface()));
    return 0;
  }
  // Appends instead of overwriting, so comparing the whole list also catches a child that finishes
  // twice or not at all.
  EditorResult onChildFinished(int code) override {
    finished.push_back(code);
    return 0;
  }
  std::vector<int> finished;

private:
  std::function<Editor*(CanvasInterface*)> m_open;
};

const double kAt[3] = {0.0, 0.0, 0.0};
const double kExtent[3] = {1.0, 0.25, 0.0};

class TextEditorsTest : public CanvasFixture {
protected:
  // The globals outlive a test, so each one starts by clearing them. The message hook is static
  // too and has to be in place before an editor can complain.
  TextEditorsTest() {
    g_calls = Calls();
    g_messages.clear();
    CanvasMessage::setMessageBox(&recordMessage);
  }
  // Tools end first, while the hook still catches any message they show; after that the hook is
  // taken out for the tests that follow.
  ~TextEditorsTest() override {
    getDocEditMgr()->abortEditors(nullptr);
    CanvasMessage::setMessageBox(nullptr);
  }

  /// Starts a tool that opens a length editor on 1.5 m (shown "1500.00" in millimetres).
  LengthProbe* openLength(int okResult = 1, int cancelResult = 1, bool allowNegative = false) {
    LengthProbe* editor = nullptr;
    const AUnits& units = m_doc->getAUnits();
    // The function captures the local editor pointer and the units by reference, so it may run
    // only while openLength is active. That holds because startEditor loads the tool, and with it
    // the child, before it returns.
    m_host = new HostTool([&, okResult, cancelResult, allowNegative](CanvasInterface* canvas) {
      editor = new LengthProbe(false, allowNegative);
      editor->setRetVals(okResult, cancelResult);
      editor->create(canvas, 1.5, units.getDisplayUnitsType(), units.getDisplayAccuracy(), kAt, 0,
                     kExtent);
      return editor;
    });
    startEditor(&m_shell, m_host, 33000);
    return editor;
  }
  // Null once no box has the focus, so tests check it before following it after an edit may have
  // ended.
  ShellEditBox* box() const { return getFocusedEditBox(m_window); }
  void type(const std::wstring& keys) { typeIntoView(m_window, AString(keys)); }
  /// Deletes the box's text with Backspace and types the new one.
  void retype(const std::wstring& text) {
    // Sends one Backspace for each character, so \"1500.00\" takes seven. The box must be open,
    // since its text is read first.
    type(std::wstring(static_cast<size_t>(box()->getText().getLength()), L'\b') + text);
  }
  // The point has to lie outside the box, because the tests use this as the click that leaves the
  // edit.
  void click() { m_window->processMouse(MEK_LButtonDown, 0x1, 10, 10); }
  void move() { m_window->processMouse(MEK_MouseMove, 0, 12, 12); }
  // The window's controls include the edit box as well, so the cast picks out the buttons. The
  // result is null when the buttons are not shown.
  ShellButtonControl* button(int command) const {
    for (ShellControl* c : getInCanvasControls(m_window))
      if (auto* b = dynamic_cast<ShellButtonControl*>(c); b && b->getCommandId() == command)
        return b;
    return nullptr;
  }
  // While an edit is open its editor is the last in the chain; once it has finished, the host tool
  // is last again.
  bool running() const { return getDocTailEditor() != m_host; }

  // A plain pointer to the tool started last. Its results are read before abortEditors ends it.
  HostTool* m_host = nullptr;
};

} // namespace

TEST(TextDoubleEditorCheck, OnlyAWholeFiniteNumberIsAValue) {
  // Spaces around the number are allowed but not inside it, and the whole text must be used up, so
  // \"12abc\" and \"0x10\" fail. \"1e400\" fails because it is beyond the range of a double.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"12.5", true},   {"  3 ", true},   {"-4e2", true},  {"+0", true},   {".5", true},
      {"", false},      {"   ", false},   {"nan", false},  {"inf", false}, {"-inf", false},
      {"12abc", false}, {"1e400", false}, {"0x10", false}, {"1,5", false}, {"1 2", false},
  };
  // No create call is needed here: the check of a plain number depends on the text alone.
  DoubleProbe editor;
  for (const auto& c : cases) {
    CanvasMessage message(0);
    EXPECT_EQ(editor.validate(AString(c.text), &message), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(message.m_messageId, 10034u) << c.text;
    }
  }
}

TEST(TextLengthEditorCheck, ReadsLengthsInTheDocumentsUnits) {
  // The expected id tells the reasons apart: 10034 for text that does not read as a length, 10963
  // for a negative one where none is allowed, 10671 for one that is too large. 2000001 in
  // millimetres is just over 2000 m, and 2001' is about 610 m. The R prefix is accepted only with
  // the radius flag.
  const struct {
    DisplayUnitsType units;
    int accuracy;
    bool radius, negative;
    const char* text;
    unsigned message; // 0: valid
  } cases[] = {
      {DUT_Millimeters, 2, false, false, "1500", 0},
      {DUT_Millimeters, 2, false, false, "0", 0},
      {DUT_Millimeters, 2, false, false, "1 m 50 cm", 0},
      {DUT_Millimeters, 2, false, false, "", 10034},
      {DUT_Millimeters, 2, false, false, "12abc", 10034},
      {DUT_Millimeters, 2, false, false, "-5", 10963},
      {DUT_Millimeters, 2, false, true, "-5", 0},
      {DUT_Millimeters, 2, false, false, "2000001", 10671},
      {DUT_Millimeters, 2, false, false, "R 250", 10034},
      {DUT_Millimeters, 2, true, false, "R 250", 0},
      {DUT_FeetFractionalInches, 5, false, false, "5' 6\"", 0},
      {DUT_FeetFractionalInches, 5, false, false, "-1'", 10963},
      {DUT_FeetFractionalInches, 5, false, false, "2001'", 10671},
      {DUT_FeetFractionalInches, 5, true, false, "R5'", 0},
      {DUT_DecimalFeet, 2, false, false, "nan", 10034},
  };
  for (const auto& c : cases) {
    // A new editor for each row, because the radius and negative flags are fixed by the
    // constructor.
    LengthProbe editor(c.radius, c.negative);
    // Only the units matter for checking: create without a canvas opens no box.
    editor.create(nullptr, 0.0, c.units, c.accuracy, kAt, 0, kExtent);
    CanvasMessage message(0);
    EXPECT_EQ(editor.validate(AString(c.text), &message), c.message == 0) << c.text;
    if (c.message) {
      EXPECT_EQ(message.m_messageId, c.message) << c.text;
    }
  }
}

TEST(TextAngleEditorCheck, ReadsAnglesInTheDocumentsAngleUnits) {
  // The bytes C2 B0 are the degree sign in UTF-8, so an angle may carry its unit. Other trailing
  // text, as in \"45x\", is refused.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"45", true},   {"45\xC2\xB0", true}, {"-30.5", true}, {"", false},
      {"abc", false}, {"45x", false},       {"nan", false},
  };
  AngleProbe editor;
  editor.create(nullptr, 0.0, AUnits(UT_Metric), kAt, 0, kExtent);
  for (const auto& c : cases) {
    CanvasMessage message(0);
    EXPECT_EQ(editor.validate(AString(c.text), &message), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(message.m_messageId, 10034u) << c.text;
    }
  }
}

TEST_F(TextEditorsTest, CreateOpensAFocusedBoxWithTheFormattedValue) {
  openLength();
  ASSERT_NE(box(), nullptr);
  EXPECT_EQ(box()->getText().astr(), "1500.00");
  EXPECT_EQ(box()->getWindow(), m_window);
  EXPECT_TRUE(box()->hasFocus());
  int l, t, r, b;
  box()->getRect(&l, &t, &r, &b);
  EXPECT_GT(r, l);
  EXPECT_GT(b, t);
}

// The result codes separate the ways out: -2 for no change, 7 for OK and 8 for cancel where a row
// sets them. Seven Backspaces clear \"1500.00\", so typing 1200 sets 1.2, while 1500.000 passes
// the check but equals the old 1.5 and sets nothing.
TEST_F(TextEditorsTest, EnterAndEscapeEndTheEditWithTheirResults) {
  const struct {
    const char* what;
    std::wstring keys;
    std::string olderJournal; // empty: no journal plays
    int okResult, cancelResult;
    int finished;
    int validate, valueSet, cancelled;
    double value;
  } cases[] = {
      {"an unchanged text changes nothing", L"\r", "", 1, 1, -2, 0, 0, 0, 0.0},
      {"an old journal checks an unchanged text", L"\r", "1.040", 1, 1, -2, 1, 0, 0, 0.0},
      {"a new length is set", L"\b\b\b\b\b\b\b1200\r", "", 7, 8, 7, 1, 1, 0, 1.2},
      {"a length reading as the old one is none", L"\b\b\b\b\b\b\b1500.000\r", "", 7, 8, -2, 1, 0,
       0, 0.0},
      {"Escape cancels", L"\b\b99\x1b", "", 7, 8, 8, 0, 0, 1, 0.0},
  };
  for (const auto& c : cases) {
    g_calls = Calls();
    // Shared by recording and playback, so both ways go through the same keys and the same checks.
    auto run = [&] {
      openLength(c.okResult, c.cancelResult);
      int updates = m_shell.getUpdateAllViewsCount();
      type(c.keys);
      EXPECT_EQ(m_host->finished, std::vector<int>{c.finished}) << c.what;
      EXPECT_EQ(g_calls.validate, c.validate) << c.what;
      EXPECT_EQ(g_calls.valueSet, c.valueSet) << c.what;
      EXPECT_EQ(g_calls.cancelled, c.cancelled) << c.what;
      if (c.valueSet) {
        EXPECT_NEAR(g_calls.value, c.value, 1e-12) << c.what;
      }
      // The expected number of valueSet calls, 0 or 1, is also the expected number of view
      // updates: an edit that sets no value must not refresh the views.
      EXPECT_EQ(m_shell.getUpdateAllViewsCount() - updates, c.valueSet) << c.what;
      EXPECT_TRUE(getInCanvasControls(m_window).empty()) << c.what;
    };
    ScopedJournalMgr journal;
    if (c.olderJournal.empty()) {
      journal.startRecording();
      run();
      EXPECT_TRUE(ScopedJournalMgr::valueLines(journal.stopRecording(), "EditText").empty())
          << c.what << ": Enter and Escape journal no text";
    } else {
      // Playback is given no values, so the edit has to finish without any journaled text.
      const JournalPlaybackResult played = journal.playEvent(c.olderJournal, {}, run);
      EXPECT_TRUE(played.finished) << c.what << ": " << played.message.astr();
    }
    // The host tool outlives its child, so it is ended before the next row starts another.
    getDocEditMgr()->abortEditors(nullptr);
  }
}

TEST_F(TextEditorsTest, InvalidTextKeepsTheBoxOpenWithTheFocusUntilCorrected) {
  openLength();
  // Opening the box may already have asked for the focus, so only the two requests after the two
  // rejected texts are counted.
  int focusBefore = box()->getFocusRequests();
  const struct {
    std::wstring text;
    const wchar_t* message;
  } bad[] = {{L"", L"Invalid Input"}, {L"-20", L"Please enter a non negative value."}};
  for (const auto& b : bad) {
    retype(b.text);
    type(L"\r");
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().text, b.message);
    EXPECT_TRUE(running());
    ASSERT_NE(box(), nullptr);
  }
  EXPECT_EQ(box()->getFocusRequests(), focusBefore + 2);
  // A rejected text stops at validate and never gets as far as textSet.
  EXPECT_EQ(g_calls.textSet, 0);
  retype(L" 750 ");
  type(L"\r");
  EXPECT_EQ(m_host->finished, std::vector<int>{1});
  EXPECT_EQ(g_calls.text, L"750") << "the text is trimmed before it is checked";
  EXPECT_NEAR(g_calls.value, 0.75, 1e-12);
}

// OK and cancel both give 1 here, so the finished code cannot tell them apart; the valueSet and
// cancelled columns do. With 900 typed, recording sets 0.9, and playback with \"1200\" in the
// journal sets 1.2 instead.
TEST_F(TextEditorsTest, AClickOutsideTheBoxCommitsTheJournaledText) {
  const struct {
    const char* what;
    bool playing;
    std::string older;
    const char* played; // the journal's "EditText", or null
    int finished;
    int valueSet;
    double value;
    int cancelled;
  } cases[] = {
      {"recording writes the typed text", false, "", nullptr, 1, 1, 0.9, 0},
      {"playing replaces it", true, "", "1200", 1, 1, 1.2, 0},
      {"an old journal's click cancels", true, "1.040", nullptr, 1, 0, 0.0, 1},
  };
  for (const auto& c : cases) {
    g_calls = Calls();
    auto run = [&] {
      openLength();
      retype(L"  900 ");
      click();
    };
    ScopedJournalMgr journal;
    std::string recorded;
    if (c.playing) {
      // A copy, since the shared list must not grow from row to row. The text is added after the
      // position and orientation of the click.
      std::vector<std::string> values = kClickValues;
      if (c.played)
        values.push_back(std::string("QelJrn.Data \"EditText\" , \"") + c.played + "\"");
      const JournalPlaybackResult played =
          journal.playEvent(c.older.empty() ? "1.082" : c.older, values, run);
      EXPECT_TRUE(played.finished) << c.what << ": " << played.message.astr();
    } else {
      journal.startRecording();
      run();
      recorded = journal.stopRecording();
    }
    EXPECT_EQ(m_host->finished, std::vector<int>{c.finished}) << c.what;
    EXPECT_EQ(g_calls.valueSet, c.valueSet) << c.what;
    EXPECT_EQ(g_calls.cancelled, c.cancelled) << c.what;
    if (c.valueSet) {
      EXPECT_NEAR(g_calls.value, c.value, 1e-12) << c.what;
    }
    if (!c.playing) {
      // Comparing the whole list makes sure that the text is written exactly once.
      EXPECT_EQ(ScopedJournalMgr::valueLines(recorded, "EditText"),
                std::vector<std::string>{"QelJrn.Data \"EditText\" , \"900\""})
          << c.what << ": the typed text, trimmed";
    }
    getDocEditMgr()->abortEditors(nullptr);
  }
}

TEST_F(TextEditorsTest, AClickOnAnUnchangedTextChangesNothing) {
  openLength();
  click();
  EXPECT_EQ(m_host->finished, std::vector<int>{-2});
  EXPECT_EQ(g_calls.validate, 0);
}

TEST_F(TextEditorsTest, TheDebugButtonsSitBesideTheBoxAndFollowTheView) {
  // Has to be on before the editor opens, because the buttons are looked up right after that; the
  // scope limits the mode to this test.
  DebugModeTable::ScopedMode buttons(18, true);
  openLength();
  ShellButtonControl* ok = button(1);
  ShellButtonControl* cancel = button(2);
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(ok->getCaption().astr(), "OK");
  EXPECT_EQ(cancel->getCaption().astr(), "Cancel");
  // Reads the box's rectangle anew on each call, so the same check holds after the view has
  // changed. OK starts 6 pixels right of the box at its top, and Cancel 20 pixels lower; both
  // measure 60 by 20.
  auto expectBeside = [&](const char* when) {
    int l, t, r, b, bl, bt, br, bb;
    box()->getRect(&l, &t, &r, &b);
    ok->getRect(&bl, &bt, &br, &bb);
    EXPECT_EQ(std::vector<int>({bl, bt, br - bl, bb - bt}), std::vector<int>({r + 6, t, 60, 20}))
        << when;
    cancel->getRect(&bl, &bt, &br, &bb);
    EXPECT_EQ(std::vector<int>({bl, bt, br - bl, bb - bt}),
              std::vector<int>({r + 6, t + 20, 60, 20}))
        << when;
  };
  expectBeside("at creation");
  int l0, t0, r0, b0;
  box()->getRect(&l0, &t0, &r0, &b0);
  m_canvas->setProjToPageScale(m_canvas->projToPageScale() * 2);
  int l1, t1, r1, b1;
  box()->getRect(&l1, &t1, &r1, &b1);
  EXPECT_EQ(r1 - l1, r0 - l0) << "the box keeps its size on a zoom";
  EXPECT_EQ(b1 - t1, b0 - t0) << "the box keeps its size on a zoom";
  expectBeside("after a zoom");
  retype(L"600");
  EXPECT_TRUE(ok->click());
  EXPECT_EQ(m_host->finished, std::vector<int>{}) << "a command's result waits for the next event";
  EXPECT_TRUE(getInCanvasControls(m_window).empty());
  // Any later event would do; the move delivers the pending result without adding a commit of its
  // own.
  move();
  EXPECT_EQ(m_host->finished, std::vector<int>{1});
  EXPECT_NEAR(g_calls.value, 0.6, 1e-12);
}

TEST_F(TextEditorsTest, AfterCancelTheNextEventFinishesAndNothingCommits) {
  DebugModeTable::ScopedMode buttons(18, true);
  const struct {
    const char* what;
    std::function<void()> next;
  } cases[] = {
      {"a mouse move", [this] { move(); }},
      {"a click", [this] { click(); }},
      {"Enter", [this] { type(L"\r"); }},
  };
  for (const auto& c : cases) {
    g_calls = Calls();
    // Different results for OK and cancel, so the 8 expected below can come only from the cancel.
    openLength(7, 8);
    retype(L"600");
    ShellButtonControl* cancel = button(2);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->click());
    EXPECT_EQ(g_calls.cancelled, 1) << c.what << ": Cancel tells the tool as Escape does";
    EXPECT_EQ(box(), nullptr) << c.what;
    // The button is asked after its own click, so it must still exist then: it is hidden at once
    // and not destroyed during its own command.
    EXPECT_FALSE(cancel->isVisible()) << c.what;
    EXPECT_TRUE(m_host->finished.empty()) << c.what;
    c.next();
    EXPECT_EQ(m_host->finished, std::vector<int>{8}) << c.what;
    // Each of the three events, even Enter and the click that would normally commit, must leave
    // the typed 600 unused.
    EXPECT_EQ(g_calls.validate + g_calls.textSet + g_calls.valueSet, 0) << c.what;
    EXPECT_EQ(g_calls.cancelled, 1) << c.what;
    getDocEditMgr()->abortEditors(nullptr);
  }
}

TEST_F(TextEditorsTest, AnAbortTellsTheToolAndClosesTheBox) {
  openLength();
  // An abort is reported through textAborted, and it closes the box without waiting for another
  // event.
  getDocEditMgr()->abortEditors(m_canvas);
  EXPECT_EQ(g_calls.aborted, 1);
  EXPECT_TRUE(getInCanvasControls(m_window).empty());
}

// The angle is typed in degrees and set in radians: 90 gives half of acos(-1), which is pi / 2.
// Its opening text is not compared, hence the null.
TEST_F(TextEditorsTest, NumbersAndAnglesAreSetThroughTheirEditors) {
  const struct {
    const char* what;
    std::function<Editor*(CanvasInterface*)> open;
    const char* initial;
    std::wstring typed;
    double value;
  } cases[] = {
      {"a number",
       [](CanvasInterface* c) {
         auto* e = new DoubleProbe;
         e->create(c, 2.5, kAt, 0, kExtent);
         return e;
       },
       "2.50", L"1e3", 1000.0},
      {"an angle",
       [this](CanvasInterface* c) {
         auto* e = new AngleProbe;
         e->create(c, 0.0, m_doc->getAUnits(), kAt, 0, kExtent);
         return e;
       },
       nullptr, L"90", std::acos(-1.0) / 2},
  };
  for (const auto& c : cases) {
    g_calls = Calls();
    m_host = new HostTool(c.open);
    startEditor(&m_shell, m_host, 33000);
    ASSERT_NE(box(), nullptr) << c.what;
    if (c.initial) {
      EXPECT_EQ(box()->getText().astr(), c.initial) << c.what;
    }
    retype(c.typed);
    type(L"\r");
    EXPECT_EQ(m_host->finished, std::vector<int>{1}) << c.what;
    EXPECT_NEAR(g_calls.value, c.value, 1e-6) << c.what;
    getDocEditMgr()->abortEditors(nullptr);
  }
}

// The combo box is found through the same focused box as a plain edit. Choices are counted from 0,
// so with two of them index 2 is refused and index 1 picks \"Level 2\".
TEST_F(TextEditorsTest, AComboBoxHandsOnTheChosenText) {
  Arr<AString> choices{AString("Level 1"), AString("Level 2")};
  m_host = new HostTool([&](CanvasInterface* c) {
    auto* e = new ChoiceEditor;
    e->create(c, AString("Level 1"), choices, kAt, 6, kExtent);
    return e;
  });
  startEditor(&m_shell, m_host, 33000);
  auto* combo = dynamic_cast<ShellComboControl*>(box());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->getChoices().size(), 2);
  EXPECT_FALSE(combo->selectChoice(2));
  EXPECT_TRUE(combo->selectChoice(1));
  type(L"\r");
  EXPECT_EQ(m_host->finished, std::vector<int>{1});
  EXPECT_EQ(g_calls.text, L"Level 2");
}

// The maker is taken away only while the editor opens and put back before the first check, so a
// failing check cannot leave later tests without controls.
TEST_F(TextEditorsTest, WithoutAWindowToTypeInTheEditorFinishesUnchanged) {
  CanvasControlMaker* maker = CanvasControlMaker::get();
  CanvasControlMaker::set(nullptr);
  LengthProbe* editor = openLength();
  CanvasControlMaker::set(maker);
  // The parent links it while loading; it finishes at its first event.
  EXPECT_EQ(editor->getControl(), nullptr);
  // With no box to take the key, Enter serves only as the first event, and the editor ends as
  // unchanged without checking any text.
  type(L"\r");
  EXPECT_EQ(m_host->finished, std::vector<int>{-2});
  EXPECT_EQ(g_calls.validate + g_calls.textSet, 0);
}

TEST_F(TextEditorsTest, ABoxOutlivingItsWindowLiesOverNothing) {
  openLength();
  ShellEditBox* open = box();
  ASSERT_NE(open, nullptr);
  // Cuts the tie between box and window while the edit is still running. The box itself stays
  // alive, which is why the old pointer can be asked for its window.
  detachInCanvasControls(m_window);
  EXPECT_EQ(open->getWindow(), nullptr);
  EXPECT_TRUE(getInCanvasControls(m_window).empty());
  getDocEditMgr()->abortEditors(nullptr); // deleting the box touches no window
  EXPECT_EQ(g_calls.aborted, 1);
}

TEST_F(TextEditorsTest, BoxesAreSizedByTheirTextAndOnlyMoveWithTheView) {
  // The fixed font is 8 pixels a character and 16 high; a box is at least 86 x 26 and
  // grows by 2 pixels each side and 1 above and below; a combo box measures at least
  // "Hack Hack" and adds 20 for its button and 100 for its list.
  const struct {
    const char* what;
    bool combo;
    const wchar_t* text;
    int width, height;
  } cases[] = {
      {"an empty edit", false, L"", 90, 28},
      {"an edit of 11 characters", false, L"12345678901", 92, 28},
      {"a short combo is as wide as the placeholder's", true, L"abc", 110, 128},
      {"a combo of the placeholder's length", true, L"Hack Hack", 110, 128},
      {"a long combo grows with its text", true, L"A long level name", 160, 128},
  };
  Arr<AString> choices{AString("x")};
  for (const auto& c : cases) {
    m_host = new HostTool([&](CanvasInterface* canvas) -> Editor* {
      if (c.combo) {
        auto* e = new ChoiceEditor;
        e->create(canvas, AString(c.text), choices, kAt, 6, kExtent);
        return e;
      }
      auto* e = new DoubleProbe;
      // Names the base class to get past the number editor's own create, which takes a value; this
      // way any text, even an empty one, can be put in the box.
      e->TextControlEditor::create(canvas, AString(c.text), kAt, 6, kExtent);
      return e;
    });
    startEditor(&m_shell, m_host, 33000);
    ASSERT_NE(box(), nullptr) << c.what;
    int l, t, r, b;
    box()->getRect(&l, &t, &r, &b);
    EXPECT_EQ(r - l, c.width) << c.what;
    EXPECT_EQ(b - t, c.height) << c.what;
    // Centred on the origin, which the fixture's view shows at some client point.
    double page[3];
    m_canvas->modelToPage(kAt, page);
    // The combo's 20 pixels for the button are left out, so it is the text part that is centred.
    // One pixel of tolerance covers whole-pixel rectangles.
    EXPECT_NEAR((l + (c.combo ? r - 20 : r)) / 2.0, page[0], 1.0) << c.what;
    // A zoom moves the box to where the origin is shown now, its size unchanged.
    m_canvas->setProjToPageScale(m_canvas->projToPageScale() * 3);
    int l1, t1, r1, b1;
    box()->getRect(&l1, &t1, &r1, &b1);
    EXPECT_EQ(r1 - l1, c.width) << c.what << " after a zoom";
    EXPECT_EQ(b1 - t1, c.height) << c.what << " after a zoom";
    m_canvas->modelToPage(kAt, page);
    EXPECT_NEAR((l1 + (c.combo ? r1 - 20 : r1)) / 2.0, page[0], 1.0) << c.what << " after a zoom";
    getDocEditMgr()->abortEditors(nullptr);
    // All rows share one canvas, so the zoom is undone; otherwise the scale would triple with each
    // row.
    m_canvas->setProjToPageScale(m_canvas->projToPageScale() / 3);
  }
}
