// Control events: a user's actions on a dialog's controls are recorded through the window's
// core and replayed, with nobody answering, into the same final state; the descriptors and
// the list and check texts; what is not recorded; and bad journal lines stopping playback.

#include "DialogJournalKit.h"

#include "dialogs/ADialog.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/JournalControls.h"
#include "frame/Controls.h"
#include "shell/journaling/MFCDialogCore.h"

#include <gtest/gtest.h>

namespace {

// Records a scripted user's actions on dialog controls as journal text, replays that text with
// nobody answering, and compares the state both runs leave. The fixture's command opens an
// EventsDialog, whose OnOK copies the controls into an Outcome, and each run is appended to
// m_runs, the recording first. Some tests edit the journal text before replaying it, to show what
// stops playback or what an older journal needs. Other tests work on descriptors and window
// classes alone, and the last uses its own dialog with two lists to check the conversion of old
// view names.
constexpr unsigned kTemplate = 60101;
constexpr int kName = 1000, kCheck = 1001, kRadioA = 1002, kRadioB = 1003, kMulti = 1004,
              kCombo = 1005, kChecks = 1006, kSingle = 1007, kGroup = 1008;

// Registered during static initialisation, so the template exists before a test constructs an
// EventsDialog.
const bool templateRegistered = [] {
  using K = DialogControlTemplate;
  // The radio buttons form one group, bounded by WS_GROUP on the first of them and on the list
  // that follows. The group box is there for a click that the journal has no kind for.
  registerDialogTemplate(
      DialogTemplate{kTemplate,
                     {
                         {kName, K::Edit, L""},
                         {kCheck, K::CheckBox, L"&Visible", WS_GROUP},
                         {kRadioA, K::RadioButton, L"&Metric", WS_GROUP},
                         {kRadioB, K::RadioButton, L"&Imperial"},
                         {kMulti, K::ListBox, L"", WS_GROUP | LBS_EXTENDEDSEL},
                         {kCombo, K::ComboBox, L"", WS_GROUP},
                         {kChecks, K::CheckListBox, L"", WS_GROUP | LBS_EXTENDEDSEL},
                         {kSingle, K::ListBox, L"", WS_GROUP},
                         {kGroup, K::GroupBox, L"Frame", WS_GROUP},
                         {IDOK, K::Button, L"OK", WS_GROUP},
                         {IDCANCEL, K::Button, L"Cancel"},
                     }});
  return true;
}();

// The state a run leaves, compared between the user's run and its replay.
struct Outcome {
  // The defaults differ from what the controls report: a check state is not negative, and a list
  // without a selection gives -1, not -2. A cancelled run, which never reaches OnOK, therefore
  // cannot look like a run that read its controls.
  int result = 0;
  AString name;
  int check = -1, radioA = -1, radioB = -1;
  std::vector<int> multi;
  AString combo;
  std::vector<int> checks;
  int single = -2;
  // The defaulted comparison covers every member, so a field added here is compared between
  // recording and replay without further code, though PrintTo has to be extended by hand.
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by its name and argument types and uses it to print an Outcome when a
// comparison fails.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "{" << o.result << " '" << o.name.astr() << "' " << o.check << o.radioA << o.radioB
      << " [";
  for (int v : o.multi) *os << v;
  *os << "] '" << o.combo.astr() << "' [";
  for (int v : o.checks) *os << v << ",";
  *os << "] " << o.single << "}";
}

// Rows a test adds to the multiple-selection list after its own three.
std::vector<const wchar_t*> s_moreMultiRows;

// A dialog with fixed rows that reports its final control state through the Outcome it is given.
// It does not own the Outcome, which has to outlive the call to doModal.
class EventsDialog : public ADialog {
public:
  explicit EventsDialog(Outcome* out) : ADialog(kTemplate, nullptr), m_pOut(out) {}
  bool OnInitDialog() override {
    for (const wchar_t* t : {L"Level 1", L"Level 2", L"Level 3"}) list(kMulti)->AddString(t);
    // Extra rows go after the three fixed ones, so the row numbers 0 to 2 mean the same in every
    // test.
    for (const wchar_t* t : s_moreMultiRows) list(kMulti)->AddString(t);
    // "Wall 10" stands before "Wall 1", so selecting "Wall 1" succeeds only with an exact match.
    for (const wchar_t* t : {L"Wall 10", L"Wall 1"}) list(kCombo)->AddString(t);
    for (const wchar_t* t : {L"a", L"b"}) list(kChecks)->AddString(t);
    for (const wchar_t* t : {L"North", L"South"}) list(kSingle)->AddString(t);
    // Metric starts checked, so a click on Imperial, live or replayed, has to uncheck it to give
    // the same state.
    static_cast<CButton*>(getControl(kRadioA))->SetCheck(1);
    return ADialog::OnInitDialog();
  }
  // Reads all controls before the base class ends the dialog. A Cancel does not come through here,
  // so the Outcome then keeps its defaults apart from the result.
  void OnOK() override {
    Outcome& o = *m_pOut;
    o.name = getControlText(kName);
    o.check = static_cast<CButton*>(getControl(kCheck))->GetCheck();
    o.radioA = static_cast<CButton*>(getControl(kRadioA))->GetCheck();
    o.radioB = static_cast<CButton*>(getControl(kRadioB))->GetCheck();
    for (int i = 0; i < list(kMulti)->GetCount(); ++i) o.multi.push_back(list(kMulti)->GetSel(i));
    o.combo = getControlText(kCombo);
    auto* checks = static_cast<CCheckListBox*>(list(kChecks));
    // Packs two states into one number, the check in the tens and the selection in the units. A
    // row both checked and selected gives 11, a row only selected gives 1.
    for (int i = 0; i < checks->GetCount(); ++i)
      o.checks.push_back(checks->GetCheck(i) * 10 + checks->GetSel(i));
    o.single = list(kSingle)->GetCurSel();
    ADialog::OnOK();
  }
  CListBox* list(int id) const { return static_cast<CListBox*>(getControl(id)); }
  Outcome* m_pOut;
};

class ControlEvents : public ::testing::Test {
protected:
  ControlEvents() {
    // The handler is called for the recording and again for the replay, so it starts from a fresh
    // Outcome each time. OnOK fills the fields while doModal runs, and the result is added after
    // it returns.
    m_open = m_kit.command([this] {
      m_out = Outcome();
      EventsDialog d(&m_out);
      m_out.result = d.doModal();
      m_runs.push_back(m_out);
    });
  }
  // Opens the dialog once with the given user and returns the journal text. The run itself lands
  // in m_runs.
  std::string recordRun(ScriptedAnswerSource& user) {
    return DialogJournalKit::record(user, [&] { DialogJournalKit::give(m_open); });
  }

  DialogJournalKit m_kit;
  unsigned m_open = 0;
  Outcome m_out;
  // One entry per opening of the dialog that returned, in order: with one recording and one
  // replay, index 0 is the user's run and index 1 the replayed one.
  std::vector<Outcome> m_runs;
};

TEST_F(ControlEvents, AUsersRunReplaysWithNobodyAnsweringIntoTheSameState) {
  ScriptedAnswerSource user;
  // The quotes inside the text are deliberate: the journal has to double them, and the replay has
  // to undo the doubling.
  user.type(kName, L"Level \"A\"").check(kCheck, 1).click(kRadioB);
  user.selectItems(kMulti, {AString(L"Level 1"), AString(L"Level 3")}).select(kCombo, L"Wall 1");
  // Selecting both rows and checking one sets the two states of the check list independently. Row
  // a ends as 11 and row b as 1, and each state gets its own journal line.
  user.selectItems(kChecks, {AString(L"a"), AString(L"b")}).checkItem(kChecks, L"a", 1);
  user.select(kSingle, L"South").push(IDOK);
  const std::string journal = recordRun(user);
  ASSERT_TRUE(user.failures().empty());
  ASSERT_EQ(m_runs.size(), 1u);
  EXPECT_EQ(m_runs[0].result, IDOK);
  // The descriptors: a title-less dialog by kind, id and symbol; a button by its text first;
  // the boxes and lists by id alone (an id without a symbol in decimal).
  for (const char* line :
       {"QelJrn.Edit \"Modal , 60101 , 60101\" _\r\n",
        ", \"1000 , 1000\" , \"Select\" , \"Level \"\"A\"\"\"\r\n",
        "QelJrn.CheckBox \"Modal , 60101 , 60101\" _\r\n", ", \"&Visible, 1001 , 1001\" _\r\n",
        ", True\r\n", "QelJrn.RadioButton \"Modal , 60101 , 60101\" _\r\n",
        ", \"&Imperial, 1003 , 1003\"\r\n",
        ", \"1004 , 1004\" , \"Select\" , \"Level 1 && Level 3\"\r\n",
        ", \"Select\" , \"Wall 1\"\r\n", ", \"Select\" , \"a && b\"\r\n",
        ", \"Check\" , \"[X] a && [ ] b\"\r\n", ", \"Select\" , \"South\"\r\n",
        "QelJrn.PushButton \"Modal , 60101 , 60101\" _\r\n", ", \"OK, 1 , IDOK\"\r\n"})
    EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;

  std::string again;
  // No answer source takes part here, so every action, including the final OK, has to come from
  // the journal.
  JournalPlaybackResult r = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  ASSERT_EQ(m_runs.size(), 2u);
  // Compares the whole state, from the edit text to the single selection, and not only the lines
  // written.
  EXPECT_EQ(m_runs[1], m_runs[0]);
  EXPECT_EQ(m_runs[1].radioA, 0) << "a replayed radio click unchecks its group";
}

TEST_F(ControlEvents, WhatChangesNothingRecordsNothing) {
  ScriptedAnswerSource user;
  // Into the edit box and out again without typing; a check box set to what it was; a
  // click on a group box (no kind the journal knows).
  user.click(kGroup).push(IDCANCEL);
  const std::string journal = recordRun(user);
  EXPECT_EQ(journal.find("QelJrn.Edit"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("QelJrn.PushButton \"Modal , 60101 , 60101\" _\r\n         , \"Frame"),
            std::string::npos);
  // The Cancel is still recorded, which shows that recording was on and that the edit box is
  // missing from the journal for having no change.
  EXPECT_NE(journal.find("\"Cancel, 2 , IDCANCEL\""), std::string::npos) << journal;
}

TEST_F(ControlEvents, AMultipleSelectionWithNothingSelectedRecordsTheEmptyText) {
  ScriptedAnswerSource user;
  // Selecting a row first makes the empty selection a change; without it there would be nothing to
  // record.
  user.selectItems(kMulti, {AString(L"Level 2")}).selectItems(kMulti, {}).push(IDOK);
  const std::string journal = recordRun(user);
  // Clearing the selection is written as an empty item text, which the replay has to take as no
  // items and not as a row with an empty name.
  EXPECT_NE(journal.find(", \"Select\" , \"\"\r\n"), std::string::npos) << journal;
  JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr();
  ASSERT_EQ(m_runs.size(), 2u);
  EXPECT_EQ(m_runs[1].multi, (std::vector<int>{0, 0, 0}));
}

// A multiple selection of rows whose texts repeat: each item's occurrence is recorded and
// replayed, and the line as an older recorder wrote it, without them, stops.
TEST_F(ControlEvents, AMultipleSelectionOfRepeatedTextsReplaysOntoTheUsersRows) {
  // Has to be set before the dialog opens, as OnInitDialog reads it. The list is then Level 1,
  // Level 2, Level 3, Level 1, Level 3 in rows 0 to 4.
  s_moreMultiRows = {L"Level 1", L"Level 3"};
  struct Reset {
    // The rows are shared by all dialogs of this class, so they are cleared on every way out,
    // including an ASSERT that returns early.
    ~Reset() { s_moreMultiRows.clear(); }
  } reset;
  ScriptedAnswerSource user;
  user.push(IDOK);
  // Acts on the open dialog just before the OK is given. Rows are chosen by number because the
  // text "Level 1" alone could mean row 0 or row 3.
  user.m_onQuestion = [](const DialogQuestion& q) {
    auto* list = static_cast<CListBox*>(q.window->GetDlgItem(kMulti));
    ASSERT_TRUE(list->selectRows({1, 3, 4}));
  };
  const std::string journal = recordRun(user);
  ASSERT_EQ(m_runs.size(), 1u);
  EXPECT_EQ(m_runs[0].multi, (std::vector<int>{0, 1, 0, 1, 1}));
  // The second list gives the occurrence of each text counted from 1. Row 1 is the first "Level
  // 2", row 3 the second "Level 1" and row 4 the second "Level 3", hence 1, 2, 2.
  const std::string line = ", \"Select\" , \"Level 2 && Level 1 && Level 3\" , \"1 && 2 && 2\"\r\n";
  EXPECT_NE(journal.find(line), std::string::npos) << journal;

  JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  ASSERT_EQ(m_runs.size(), 2u);
  // Equal vectors show that the second occurrences were selected, and not the first rows with the
  // same texts.
  EXPECT_EQ(m_runs[1].multi, m_runs[0].multi);

  std::string older = journal;
  // Removes only the occurrence list and leaves the item texts, which no longer tell the repeated
  // rows apart.
  older.replace(older.find(line), line.size(),
                ", \"Select\" , \"Level 2 && Level 1 && Level 3\"\r\n");
  r = DialogJournalKit::replay(older);
  EXPECT_FALSE(r.finished);
  // "Level 2" is unique and passes; "Level 1" is the first text with two matches, so the report
  // names it.
  EXPECT_NE(r.message.astr().find("string \"Level 1\" names 2 items of the list box"),
            std::string::npos)
      << r.message.astr();
  EXPECT_GT(r.line, 0);
}

TEST(ControlDescriptors, ReadBackToOneLocatorWithOrWithoutATitle) {
  struct Row {
    const wchar_t* descriptor;
    JournalDialog::DialogType type;
    unsigned id;
  };
  // The title between the kind and the number is optional and may contain commas itself, so the
  // number cannot be found by counting fields from the left.
  for (Row r : {Row{L"Modal , 233 , 233", JournalDialog::Modal, 233},
                Row{L"Modal , Zolmo , 233 , 233", JournalDialog::Modal, 233},
                Row{L"ToolBar , A title, with commas , 188 , 188", JournalDialog::ToolBar, 188},
                Row{L"View , 100003 , 100003", JournalDialog::View, 100003},
                Row{L"Page , 229 , 229", JournalDialog::Page, 229}}) {
    std::unique_ptr<JournalDialogLocator> l =
        JournalDialogLocator::fromDescriptor(AString(r.descriptor));
    EXPECT_EQ(l->getType(), r.type) << AString(r.descriptor).astr();
    EXPECT_EQ(l->getDialogId(), r.id);
  }
  // A kind that is not known throws, whether it is read from text or passed as a type, instead of
  // giving a null locator.
  EXPECT_THROW(JournalDialogLocator::fromDescriptor(AString(L"Sheet , 1 , 1")), UnknownDialogType);
  EXPECT_THROW(JournalDialogLocator::create(JournalDialog::Invalid, 1), UnknownDialogType);
  std::unique_ptr<JournalDialogLocator> titled =
      JournalDialogLocator::create(JournalDialog::Modeless, 60101);
  titled->setTitle(AString(L"Name"));
  // The title goes between the kind and the number. The number is repeated as the last part
  // because this dialog has no symbol.
  EXPECT_EQ(titled->descriptor(), AString(L"Modeless , Name , 60101 , 60101"));
  EXPECT_THROW(
      JournalDialogControl::create(JournalDialogControl::InvalidControl, nullptr, nullptr, 1),
      UnknownControlType);
}

// Dialog 237 shares its number with a string, control 293 with a dialog: each line names its
// item by a symbol of the item's kind, and lines that named them otherwise still read back.
TEST(ControlDescriptors, NameDialogsAndControlsBySymbolsOfTheirKind) {
  std::unique_ptr<JournalDialogLocator> colors =
      JournalDialogLocator::create(JournalDialog::Modal, 237);
  colors->setTitle(AString(L"Colors"));
  // The symbol has to come from the dialog names, although the number 237 also belongs to a
  // string.
  EXPECT_EQ(colors->descriptor(), AString(L"Modal , Colors , 237 , IDD_COLORS"));
  EXPECT_EQ(JournalDialogLocator::create(JournalDialog::Modal, 293)->descriptor(),
            AString(L"Modal , 293 , IDD_CATEGORY_VISIBILITY"));
  struct Row {
    unsigned id;
    const wchar_t* descriptor;
  };
  // Reading goes by the number and ignores the symbol, so these lines with a symbol of the wrong
  // kind still lead to the right dialog.
  for (Row old : {Row{237, L"Modal , Colors , 237 , IDS_SAMPLE_DRAWN_BY"},
                  Row{293, L"Modal , 293 , IDC_CIRCLE"}})
    EXPECT_EQ(JournalDialogLocator::fromDescriptor(AString(old.descriptor))->getDialogId(), old.id);
  // The same numbers as above, now for controls: 293 gets its control symbol, while 237 has none
  // and repeats the number.
  for (Row r : {Row{293, L"293 , IDC_CIRCLE"}, Row{237, L"237 , 237"}, Row{1, L"1 , IDOK"}}) {
    std::unique_ptr<JournalDialogControl> c =
        JournalDialogControl::create(JournalDialogControl::Edit, nullptr,
                                     JournalDialogLocator::create(JournalDialog::Modal, 237), r.id);
    EXPECT_EQ(c->descriptor(), AString(r.descriptor));
    int id = 0;
    // Returns whether an id could be read and puts it in the second argument, so both are checked.
    EXPECT_TRUE(JournalItem::idOfDescriptor(c->descriptor(), id));
    EXPECT_EQ(id, static_cast<int>(r.id));
  }
}

TEST(ControlDescriptors, ClassesAndButtonStylesGiveTheKind) {
  struct Row {
    const wchar_t* cls;
    unsigned style;
    JournalDialogControl::ControlType kind;
  };
  using C = JournalDialogControl;
  // The mixed spellings "combobox" and "EDIT" show that the case of a class name does not matter.
  // For a button the class is not enough, and the style decides.
  std::vector<Row> rows = {{L"combobox", 0, C::ComboBox},
                           {L"ListBox", 0, C::ListBox},
                           {L"EDIT", 0, C::Edit},
                           {L"GXWND", 0, C::Grid},
                           {L"Button", 7, C::InvalidControl},
                           {L"Button", 10, C::InvalidControl},
                           {L"Button", 12, C::InvalidControl}};
  // Styles 5 and 6 count as push buttons here; only 2 and 3 give a check box.
  for (unsigned s : {0u, 1u, 5u, 6u, 8u, 11u}) rows.push_back({L"Button", s, C::PushButton});
  for (unsigned s : {2u, 3u}) rows.push_back({L"Button", s, C::CheckBox});
  for (unsigned s : {4u, 9u}) rows.push_back({L"Button", s, C::RadioButton});
  for (const Row& r : rows) {
    CWnd w;
    // A plain window with just the class name and style is enough, since classify looks at no
    // dialog or parent.
    w.Create(r.cls, L"");
    w.SetStyle(r.style);
    EXPECT_EQ(C::classify(w), r.kind) << AString(r.cls).astr() << " " << r.style;
  }
}

} // namespace

namespace {

// Replaces the first occurrence only, and returns the text unchanged when there is none. Callers
// rely on both: one compares the result with its input, and another calls twice to change two
// lines.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(ControlEvents, ABadLineStopsPlaybackWithAReportNamingIt) {
  ScriptedAnswerSource user;
  // One action each on a list, a check box and a button gives every row below a line to spoil.
  user.select(kSingle, L"South").check(kCheck, 1).push(IDOK);
  const std::string journal = recordRun(user);
  struct Row {
    std::string from, to, report;
  };
  // Each row spoils one part of a line: the item, the notification, the control id, the dialog id
  // or the dialog kind. The last two both end in a report that the dialog window is not present.
  for (const Row& r : std::vector<Row>{
           {"\"South\"", "\"West\"", "string \"West\" not found in list box"},
           {"\"Select\" , \"South\"", "\"Pick\" , \"South\"", "unknown notification \"Pick\""},
           {"\"1007 , IDC_TYPE\"", "\"1099 , 1099\"", "control 1099 , "},
           {"QelJrn.CheckBox \"Modal , 60101 , 60101", "QelJrn.CheckBox \"Modeless , 60109 , 60109",
            "Dialog window not present for resource: 60109 60109"},
           {"QelJrn.ListBox \"Modal", "QelJrn.ListBox \"Page",
            "Dialog window not present for resource: 60101"},
       }) {
    const std::string bad = replaced(journal, r.from, r.to);
    // Guards against a row whose text no longer occurs in the journal, which would replay the good
    // journal unnoticed.
    ASSERT_NE(bad, journal) << r.from;
    // Taken before the replay, so that a run added by the stopped playback can be told from the
    // earlier ones.
    const size_t runs = m_runs.size();
    JournalPlaybackResult result = DialogJournalKit::replay(bad);
    EXPECT_TRUE(result.outOfSequence) << r.from;
    EXPECT_NE(result.message.astr().find(r.report), std::string::npos) << result.message.astr();
    EXPECT_GT(result.line, 0) << "the report names the line";
    // The stopped playback leaves the dialog unanswered: it never took its values.
    EXPECT_TRUE(m_runs.size() == runs || m_runs.back().result == IDCANCEL) << r.from;
    // Stopping in the middle of a dialog has to unwind it completely. A leftover entry here or a
    // dialog still found by its template would disturb the next row, which opens the same
    // template.
    EXPECT_EQ(MFCDialogCore::s_pModalTop, nullptr);
    EXPECT_EQ(ADialog::findDialog(kTemplate), nullptr) << "no dialog is left behind";
  }
}

TEST_F(ControlEvents, ACheckBoxAlreadyInTheRecordedStateReplaysNoClick) {
  ScriptedAnswerSource user;
  // The box is switched on and off again, so the journal holds a line with True followed by one
  // with False.
  user.check(kCheck, 1).check(kCheck, 0).push(IDOK);
  const std::string journal = recordRun(user);
  ASSERT_NE(journal.find(", False"), std::string::npos) << journal;
  // The second line asks for the state the first left unchanged: replayed as it stands,
  // it clicks once, then nothing (an extra click would toggle it back on).
  const std::string once = replaced(journal, ", False", ", True");
  // The journal now asks for True twice. The first line clicks the box on, and the second finds it
  // on already and must leave it alone.
  JournalPlaybackResult r = DialogJournalKit::replay(once);
  EXPECT_TRUE(r.finished) << r.message.astr();
  // A second click would have left 0.
  EXPECT_EQ(m_runs.back().check, 1);
}

// The views list (1070) of a journal older than "1.020" names views as they were then
// titled; its items are converted before they are looked for, newer journals' are not.
constexpr unsigned kViewsTemplate = 60102;
constexpr int kViewsList = 1070;

// Registers the second template in the same way, before a test opens it.
const bool viewsTemplateRegistered = [] {
  using K = DialogControlTemplate;
  // The second list holds the same rows under a different id, which makes it the control for a
  // conversion meant only for the views list.
  registerDialogTemplate(DialogTemplate{kViewsTemplate,
                                        {
                                            {kViewsList, K::ListBox, L"", WS_GROUP},
                                            {kSingle, K::ListBox, L"", WS_GROUP},
                                            {IDOK, K::Button, L"OK", WS_GROUP},
                                            {IDCANCEL, K::Button, L"Cancel"},
                                        }});
  return true;
}();

// Fills both lists alike and, on OK, appends the chosen text of each to the caller's vector, the
// views list first. The vector is not owned and has to outlive the dialog.
class ViewsListDialog : public ADialog {
public:
  explicit ViewsListDialog(std::vector<AString>* chosen)
      : ADialog(kViewsTemplate, nullptr), m_pChosen(chosen) {}
  bool OnInitDialog() override {
    // "Section: A" and "Section A" are both present, so an old "Section A" finds a row with or
    // without conversion, and the row chosen tells which took place.
    for (const wchar_t* t : {L"Section: A", L"Elevation: North", L"Floor: Level 1", L"Section A"}) {
      list(kViewsList)->AddString(t);
      list(kSingle)->AddString(t);
    }
    return ADialog::OnInitDialog();
  }
  void OnOK() override {
    for (int id : {kViewsList, kSingle}) {
      const int row = list(id)->GetCurSel();
      // GetCurSel gives a negative row when nothing is selected, which is reported as an empty
      // text instead of being passed to GetText.
      m_pChosen->push_back(row < 0 ? AString() : list(id)->GetText(row));
    }
    ADialog::OnOK();
  }
  CListBox* list(int id) const { return static_cast<CListBox*>(getControl(id)); }
  std::vector<AString>* m_pChosen;
};

TEST(ViewsList, AnOldJournalsViewNamesAreConvertedInTheViewsListOnly) {
  DialogJournalKit kit;
  std::vector<AString> chosen;
  const unsigned open = kit.command([&] {
    ViewsListDialog d(&chosen);
    d.doModal();
  });
  ScriptedAnswerSource user;
  // The same choice in both lists writes the same quoted text on two lines, which the rows below
  // replace with an old name.
  user.select(kViewsList, L"Floor: Level 1").select(kSingle, L"Floor: Level 1").push(IDOK);
  const std::string journal = DialogJournalKit::record(user, [&] { DialogJournalKit::give(open); });
  // The data version that the recording carries. Putting "1.010" in its place makes the journal
  // count as older than "1.020".
  const std::string version = "\"1.082\"";
  ASSERT_NE(journal.find(version), std::string::npos) << journal;
  struct Row {
    const char* oldName;
    const char* dataVersion;
    const char* viewsList; // the views list's choice; the other list looks the name up as it is
  };
  // In version "1.010" the name "North Elevation" becomes "Elevation: North", and "Floor : Level
  // 1" loses the space before its colon. The last row keeps "1.082", so its "Section A" must not
  // be converted.
  const Row rows[] = {
      {"Section A", "1.010", "Section: A"},
      {"North Elevation", "1.010", "Elevation: North"},
      {"Floor : Level 1", "1.010", "Floor: Level 1"},
      {"Section A", "1.082", "Section A"},
  };
  for (const Row& r : rows) {
    std::string text = replaced(journal, version, std::string("\"") + r.dataVersion + "\"");
    // Both lists' lines name the old title; the second list's has it only where it is an item.
    text = replaced(text, "\"Floor: Level 1\"", std::string("\"") + r.oldName + "\"");
    // Each call changes one occurrence, so the second call reaches the line of the second list.
    // The old names never match the searched text, not even "Floor : Level 1" with its extra
    // space.
    text = replaced(text, "\"Floor: Level 1\"", std::string("\"") + r.oldName + "\"");
    // Drops the choices of the recording or of the previous row, so that indexes 0 and 1 belong to
    // this replay.
    chosen.clear();
    const JournalPlaybackResult result = DialogJournalKit::replay(text);
    // Only this old name is also a row of the second list, so only these replays can run to the
    // end.
    if (std::string(r.oldName) == "Section A") {
      EXPECT_TRUE(result.finished) << r.dataVersion << ": " << result.message.astr();
      ASSERT_EQ(chosen.size(), 2u) << r.dataVersion;
      EXPECT_EQ(chosen[0].astr(), r.viewsList) << r.dataVersion;
      EXPECT_EQ(chosen[1].astr(), "Section A") << "another list takes the name unchanged";
    } else {
      // The second list has no such item: the playback stops there, after the views list
      // took its converted name.
      EXPECT_TRUE(result.outOfSequence) << r.oldName;
      // The report quotes the old name as it was written, which shows that the second list looked
      // it up unconverted.
      EXPECT_NE(result.message.astr().find(std::string("string \"") + r.oldName + "\" not found"),
                std::string::npos)
          << result.message.astr();
    }
  }
}

} // namespace
