// The dialog base as a window of real controls: the focus follows clicks, the scripted user
// acts on the controls before it answers, and the data exchange refuses what does not read.

#include "dialogs/ADialog.h"
#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "frame/MessageQueue.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

namespace {

// Runs a small dialog of real controls against a scripted answer source and checks focus, data
// exchange and the way it closes. A static initialiser registers the template, and FieldsDialog
// fills its lists when it opens and copies the controls into its fields on OK. Each test that
// opens the dialog installs its answer source first, since the source acts on the controls and
// supplies the button that closes it. Every question shown, including a refusal's message box,
// uses up one scripted answer in order.
constexpr unsigned kTemplate = 60001;
constexpr int kName = 1000, kCheck = 1001, kRadioA = 1002, kRadioB = 1003, kList = 1004,
              kCombo = 1005;

// The initialiser runs for its side effect: the template is registered before a test constructs a
// dialog from it.
const bool templateRegistered = [] {
  using K = DialogControlTemplate;
  // WS_GROUP on the first radio button and on the list after the second bounds the radio group, so
  // DDX_Radio yields 0 for Metric and 1 for Imperial.
  registerDialogTemplate(DialogTemplate{kTemplate,
                                        {
                                            {kName, K::Edit, L""},
                                            {kCheck, K::CheckBox, L"&Visible", WS_GROUP},
                                            {kRadioA, K::RadioButton, L"&Metric", WS_GROUP},
                                            {kRadioB, K::RadioButton, L"&Imperial"},
                                            {kList, K::ListBox, L"", WS_GROUP | LBS_EXTENDEDSEL},
                                            {kCombo, K::ComboBox, L"", WS_GROUP},
                                            {IDOK, K::Button, L"OK", WS_GROUP},
                                            {IDCANCEL, K::Button, L"Cancel"},
                                        },
                                        L"Test"});
  return true;
}();

class FieldsDialog : public ADialog {
public:
  FieldsDialog() : ADialog(kTemplate, nullptr) {}
  bool OnInitDialog() override {
    auto* list = static_cast<CListBox*>(getControl(kList));
    auto* combo = static_cast<CComboBox*>(getControl(kCombo));
    for (const wchar_t* t : {L"Level 1", L"Level 2", L"Level 3"}) list->AddString(t);
    // The longer text comes first on purpose: a search by prefix for "Wall 1" would stop at "Wall
    // 10".
    for (const wchar_t* t : {L"Wall 10", L"Wall 1"}) combo->AddString(t);
    return ADialog::OnInitDialog();
  }
  // Runs in both directions: fields to controls when the dialog opens, controls to fields when it
  // saves. The range check directly follows the exchange of its own field, so a refusal concerns
  // that control.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kName, m_count);
    DDV_MinMaxInt(dx, m_count, 1, 10);
    DDX_Check(dx, kCheck, m_visible);
    DDX_Radio(dx, kRadioA, m_units);
    // The list selection and the combo text are only read back; nothing is written to those
    // controls from the fields.
    if (dx->m_bSaveAndValidate) {
      auto* list = static_cast<CListBox*>(getControl(kList));
      m_selected = list->GetSelCount();
      m_combo = getControlText(kCombo);
    }
  }
  int m_count = 1;
  bool m_visible = false;
  int m_units = 0;
  int m_selected = 0;
  AString m_combo;
};

TEST(ADialogWindow, AClickGivesItsControlTheFocusAMenuOrANotificationDoesNot) {
  // With no answers scripted, the dialog is cancelled once its queued question is run at the end
  // of the test.
  ScriptedAnswerSource nobody;
  ScopedAnswerSource installed(&nobody);
  FieldsDialog dialog;
  ASSERT_EQ(dialog.create(kTemplate, nullptr), 1);
  CWnd* name = dialog.getControl(kName);
  CWnd* check = dialog.getControl(kCheck);
  name->SetFocus();
  // The low word carries the id and the high word the notification code. A zero window handle
  // marks a menu command, even though the id equals that of the combo box.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kCombo, 0), 0);
  EXPECT_EQ(CWnd::GetFocus(), name) << "a menu command has no control";
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kCheck, EN_CHANGE), check->GetSafeHwnd());
  EXPECT_EQ(CWnd::GetFocus(), name) << "a notification is no click";
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(kCheck, BN_CLICKED), check->GetSafeHwnd());
  EXPECT_EQ(CWnd::GetFocus(), check);
  // The question waits in the message queue, so the dialog stays open for the focus checks until
  // the queue is run.
  runQueuedFunctions();
  EXPECT_FALSE(dialog.isWindowOpen()) << "nobody answers: Escape";
}

TEST(ADialogWindow, TheScriptedUserActsOnTheControlsThenClicksOk) {
  ScriptedAnswerSource user;
  // These actions are carried out on the controls when the dialog asks its question, before the
  // pushed OK.
  user.type(kName, L"7")
      .check(kCheck, 1)
      .click(kRadioB)
      .selectItems(kList, {AString(L"Level 1"), AString(L"Level 3")});
  user.select(kCombo, L"Wall 1").push(IDOK);
  ScopedAnswerSource installed(&user);
  FieldsDialog dialog;
  EXPECT_EQ(dialog.doModal(), IDOK);
  EXPECT_TRUE(user.failures().empty());
  EXPECT_EQ(dialog.m_count, 7);
  EXPECT_TRUE(dialog.m_visible);
  EXPECT_EQ(dialog.m_units, 1);
  EXPECT_EQ(dialog.m_selected, 2);
  EXPECT_EQ(dialog.m_combo, AString(L"Wall 1")) << "the exact row, not the earlier prefix";
  EXPECT_FALSE(dialog.isWindowOpen());
}

TEST(ADialogWindow, ARefusedValueKeepsTheDialogOpenOnIt) {
  struct Row {
    const wchar_t* typed;
    const wchar_t* message;
    int field; // a text that reads is taken before its range is checked, as the framework does
  };
  // "x" does not parse, so m_count keeps its initial 1. "11" parses and is stored, and only then
  // fails the range 1 to 10, so the field holds 11 after the Cancel.
  for (Row r : {Row{L"x", L"Please enter an integer.", 1},
                Row{L"11", L"Please enter an integer between 1 and 10.", 11}}) {
    ScriptedAnswerSource user;
    user.type(kName, r.typed).push(IDOK);
    user.push(IDOK); // the refusal's message box
    user.push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    FieldsDialog dialog;
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    // The dialog asks, the refusal asks, and the dialog, still open, asks again.
    ASSERT_EQ(user.questions().size(), 3u);
    EXPECT_EQ(user.questions()[1].text, AString(r.message));
    EXPECT_EQ(dialog.m_count, r.field);
  }
}

TEST(ADialogWindow, OfTwoDialogsOnOneTemplateTheFirstIsFound) {
  // Neither dialog has a window yet, so findDialog sees them from construction on.
  FieldsDialog first, second;
  EXPECT_EQ(ADialog::findDialog(kTemplate), &first);
  EXPECT_EQ(ADialog::findDialog(kTemplate + 1), nullptr);
}

TEST(ADialogWindow, AnAnswerThatIsNoButtonCancels) {
  ScopedWarnCapture warnings;
  // 1000 is the id of the edit box, not of a button, so it cannot close the dialog as an answer.
  ScriptedAnswerSource user{kName};
  ScopedAnswerSource installed(&user);
  FieldsDialog dialog;
  EXPECT_EQ(dialog.doModal(), IDCANCEL);
  EXPECT_EQ(warnings.reports().size(), 1u);
}

} // namespace
