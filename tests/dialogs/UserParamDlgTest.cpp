// The Field Properties dialog as a building module uses it: preset fields, a modal run,
// the fields read back.

#include "dialogs/UserParamDlg.h"
#include "frame/Controls.h"
#include "support/JournalTestKit.h"
#include "tarnel/Debug.h"

#include "DialogJournalKit.h"

#include <gtest/gtest.h>

namespace {

// Checks that the public fields of UserParamDlg are both its input and its output: they fill the
// controls when doModal() runs and are written back on OK but not on Cancel. Scripted answers act
// as the user, and readDialog() copies the controls into this struct while the question is open. A
// locked choice still shows its value but refuses a new one, and a preset without a matching item
// ends in a crash report. The last test records a run and replays it.
struct Shown {
  AString name, type;
  bool instance = false, byType = false;
  bool typeEnabled = false, radiosEnabled = false, okEnabled = false;
};

Shown readDialog(const DialogQuestion& q) {
  auto* d = static_cast<const UserParamDlg*>(q.dialog);
  auto* list = static_cast<CComboBox*>(d->getControl(UserParamDlg::kParamType));
  Shown s;
  s.name = d->getControlText(UserParamDlg::kName);
  s.type = list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : AString();
  s.instance = static_cast<CButton*>(d->getControl(UserParamDlg::kRadioElement))->GetCheck() == 1;
  s.byType = static_cast<CButton*>(d->getControl(UserParamDlg::kRadioSymbol))->GetCheck() == 1;
  s.typeEnabled = list->IsWindowEnabled();
  // The pair counts as enabled only when both buttons are, so a half-locked pair reads as locked.
  s.radiosEnabled = d->getControl(UserParamDlg::kRadioElement)->IsWindowEnabled() &&
                    d->getControl(UserParamDlg::kRadioSymbol)->IsWindowEnabled();
  s.okEnabled = d->isControlOffered(IDOK);
  return s;
}

TEST(UserParamDlg, ShowsThePresetFieldsAndLocksWhatTheCallerLocked) {
  struct Row {
    const wchar_t* name;
    int type, storedBy;
    bool typeChoice, storedByChoice;
    const wchar_t* shownType;
  };
  // The first row locks nothing but has no name, so it is the one where OK must be disabled. The
  // other two rows each lock one of the two choices.
  const Row rows[] = {
      {L"", UserParamDlg::kText, UserParamDlg::kByInstance, true, true, L"Text"},
      {L"Width", UserParamDlg::kNumber, UserParamDlg::kByType, true, false, L"Number"},
      {L"Depth", UserParamDlg::kLength, UserParamDlg::kByInstance, false, true, L"Length"},
  };
  for (const Row& r : rows) {
    UserParamDlg dialog;
    dialog.m_name = r.name;
    dialog.m_type = r.type;
    dialog.m_storedBy = r.storedBy;
    dialog.m_typeChoiceEnabled = r.typeChoice;
    dialog.m_storedByChoiceEnabled = r.storedByChoice;
    Shown s;
    ScriptedAnswerSource user;
    user.m_onQuestion = [&](const DialogQuestion& q) { s = readDialog(q); };
    // Cancel can be pressed in all the rows, whereas OK is disabled in the one with the empty
    // name.
    user.push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(s.name, AString(r.name));
    EXPECT_EQ(s.type, AString(r.shownType));
    EXPECT_EQ(s.instance, r.storedBy == UserParamDlg::kByInstance);
    EXPECT_EQ(s.byType, r.storedBy == UserParamDlg::kByType);
    EXPECT_EQ(s.typeEnabled, r.typeChoice);
    EXPECT_EQ(s.radiosEnabled, r.storedByChoice);
    EXPECT_EQ(s.okEnabled, *r.name != 0) << "OK only with a name";
  }
}

TEST(UserParamDlg, OkReadsTheNameAsTypedTheTypeByValueAndTheStorage) {
  UserParamDlg dialog;
  ScriptedAnswerSource user;
  // The edits gather for the next push() and are applied before its button is pressed.
  user.type(UserParamDlg::kName, L" ")
      .select(UserParamDlg::kParamType, L"Length")
      .click(UserParamDlg::kRadioSymbol);
  user.push(IDOK);
  ScopedAnswerSource installed(&user);
  EXPECT_EQ(dialog.doModal(), IDOK);
  // Edits that the dialog refuses are listed in failures(), so an empty list shows that all three
  // took effect.
  EXPECT_TRUE(user.failures().empty());
  EXPECT_EQ(dialog.m_name, AString(L" ")) << "a single space is a name, kept untrimmed";
  EXPECT_EQ(dialog.m_type, UserParamDlg::kLength);
  EXPECT_EQ(dialog.m_storedBy, UserParamDlg::kByType);
}

TEST(UserParamDlg, AnEmptyNameCannotBeConfirmedAndCancelKeepsTheCallersFields) {
  UserParamDlg dialog;
  dialog.m_name = L"Finish";
  dialog.m_type = UserParamDlg::kNumber;
  dialog.m_storedBy = UserParamDlg::kByType;
  ScriptedAnswerSource user;
  // Clearing the name leaves OK disabled: the answer names nothing offered and cancels.
  user.type(UserParamDlg::kName, L"").select(UserParamDlg::kParamType, L"Text").push(IDOK);
  ScopedAnswerSource installed(&user);
  ScopedWarnCapture warnings;
  EXPECT_EQ(dialog.doModal(), IDCANCEL);
  // The script clears the name and picks Text before the dialog is cancelled, so unchanged fields
  // show that Cancel writes nothing back.
  EXPECT_EQ(dialog.m_name, AString(L"Finish"));
  EXPECT_EQ(dialog.m_type, UserParamDlg::kNumber);
  EXPECT_EQ(dialog.m_storedBy, UserParamDlg::kByType);
}

TEST(UserParamDlg, ALockedTypeIsShownAndReadBackUnchanged) {
  UserParamDlg dialog;
  dialog.m_name = L"Depth";
  dialog.m_type = UserParamDlg::kLength;
  dialog.m_typeChoiceEnabled = false;
  ScriptedAnswerSource user;
  // The type list is disabled, so this selection is refused and the OK pushed with it is not
  // carried out.
  user.select(UserParamDlg::kParamType, L"Text");
  user.push(IDOK);
  ScopedAnswerSource installed(&user);
  EXPECT_EQ(dialog.doModal(), IDCANCEL) << "the refused choice leaves the answer out";
  EXPECT_FALSE(user.failures().empty());
  // Runs the same dialog object again with a plain OK. The type is now read back from the disabled
  // list and has to be the preset one.
  ScriptedAnswerSource again{IDOK};
  ScopedAnswerSource second(&again);
  EXPECT_EQ(dialog.doModal(), IDOK);
  EXPECT_EQ(dialog.m_type, UserParamDlg::kLength);
}

TEST(UserParamDlg, APresetWithoutAnItemIsABrokenInvariant) {
  // Turns the crash report into a DbgCrashException, which the test can catch.
  ScopedThrowingCrashHandler crashes;
  // Each pair keeps one value valid at 1 and puts the other just outside its range: 0 and 4 for
  // the type, 0 and 3 for the storage.
  for (auto [type, storedBy] :
       {std::pair{0, 1}, std::pair{4, 1}, std::pair{1, 0}, std::pair{1, 3}}) {
    UserParamDlg dialog;
    dialog.m_type = type;
    dialog.m_storedBy = storedBy;
    ScriptedAnswerSource user{IDCANCEL};
    ScopedAnswerSource installed(&user);
    EXPECT_THROW(dialog.doModal(), DbgCrashException) << type << " " << storedBy;
  }
}

TEST(UserParamDlg, ARecordedRunReplaysToTheSameFields) {
  DialogJournalKit kit;
  // Kept outside the command, because each run builds a new dialog that is gone when the command
  // returns. The results are copied out only after OK.
  int type = 0, storedBy = 0;
  AString name;
  const unsigned command = kit.command([&] {
    UserParamDlg dialog;
    if (dialog.doModal() != IDOK) return;
    name = dialog.m_name;
    type = dialog.m_type;
    storedBy = dialog.m_storedBy;
  });
  ScriptedAnswerSource user;
  user.type(UserParamDlg::kName, L"Fire Rating").select(UserParamDlg::kParamType, L"Number");
  user.click(UserParamDlg::kRadioSymbol).push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  EXPECT_EQ(name, AString(L"Fire Rating"));
  // Cleared, so that the values checked below can only come from the replayed run.
  name = AString();
  type = storedBy = 0;
  const JournalPlaybackResult result = DialogJournalKit::replay(journal);
  EXPECT_TRUE(result.finished) << result.message.astr() << "\n" << journal;
  EXPECT_EQ(name, AString(L"Fire Rating"));
  EXPECT_EQ(type, UserParamDlg::kNumber);
  EXPECT_EQ(storedBy, UserParamDlg::kByType);
}

} // namespace
