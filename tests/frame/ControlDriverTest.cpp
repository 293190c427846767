// The controls as a user drives them: radio groups, list searches, multiple selection,
// check states, and the scripted user acting through the control driver.

#include "frame/ControlDriver.h"
#include "frame/AnswerSource.h"
#include "frame/Controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A dialog-like parent that keeps the notifications it is sent.
class NotifiedWnd : public CWnd {
public:
  std::vector<std::pair<unsigned, unsigned>> got; // id, code
  // A WM_COMMAND carries the control's id in the low word and the notification code in the high
  // word. Nothing is passed on to CWnd, so the list holds exactly what was sent and no default
  // handling follows.
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) got.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return 0;
  }
};

// The controls are declared after the parent, so they are destroyed before it and never outlive
// the window they belong to.
struct ControlsTest : ::testing::Test {
  ControlsTest() { parent.Create(L"#32770", L""); }
  // The style is added after creation, with nothing removed. The returned reference stays good
  // while more controls are made, because a growing vector moves the pointers and not the
  // controls.
  template <class T, class... A> T& make(const wchar_t* cls, unsigned id, unsigned style, A... a) {
    auto c = std::make_unique<T>(a...);
    c->Create(cls, L"", &parent, id);
    c->ModifyStyle(0, style);
    T& ref = *c;
    owned.push_back(std::move(c));
    return ref;
  }
  NotifiedWnd parent;
  std::vector<std::unique_ptr<CWnd>> owned;
};

// WS_GROUP starts a new group and the controls after it belong to it until the next one. So 10, 11
// and 12 form one group and 13 stands in a second.
TEST_F(ControlsTest, ARadioClickUnchecksTheOthersOfItsGroupOnly) {
  CButton& a = make<CButton>(L"Button", 10, WS_GROUP, CButton::RadioButton);
  CButton& b = make<CButton>(L"Button", 11, 0, CButton::RadioButton);
  CButton& c = make<CButton>(L"Button", 12, 0, CButton::RadioButton);
  CButton& other = make<CButton>(L"Button", 13, WS_GROUP, CButton::RadioButton);
  a.SetCheck(1);
  other.SetCheck(1);
  // The driver answers with an empty string when the action was done and with the reason when it
  // was refused.
  EXPECT_EQ(ControlDriver::click(parent, 12), AString());
  EXPECT_EQ(a.GetCheck() + b.GetCheck(), 0);
  EXPECT_EQ(c.GetCheck(), 1);
  EXPECT_EQ(other.GetCheck(), 1) << "another group keeps its choice";
  EXPECT_EQ(parent.GetNextDlgGroupItem(&c), &a) << "the walk wraps inside the group";
  EXPECT_EQ(parent.GetNextDlgGroupItem(&a, true), &c);
}

// The search ignores case and looks for a whole match first: "wall 1" finds row 1, although "Wall
// 10" in row 0 also begins with it.
TEST_F(ControlsTest, SelectStringPrefersAnExactRowToAnEarlierPrefix) {
  CComboBox& combo = make<CComboBox>(L"ComboBox", 20, 0);
  for (const wchar_t* t : {L"Wall 10", L"Wall 1", L"Door"}) combo.AddString(t);
  EXPECT_EQ(combo.SelectString(-1, L"wall 1"), 1);
  EXPECT_EQ(combo.GetWindowText(), AString(L"Wall 1"));
  EXPECT_EQ(combo.SelectString(-1, L"Do"), 2) << "a prefix when no row is exact";
  EXPECT_EQ(combo.SelectString(-1, L"Window"), LB_ERR);
  EXPECT_EQ(combo.GetCurSel(), 2) << "a failed search changes nothing";
}

TEST_F(ControlsTest, MultipleSelectionKeepsAFlagPerRow) {
  CListBox& list = make<CListBox>(L"ListBox", 30, LBS_EXTENDEDSEL);
  for (const wchar_t* t : {L"a", L"b", L"c"}) list.AddString(t);
  EXPECT_EQ(ControlDriver::selectItems(parent, 30, {AString(L"a"), AString(L"c")}), AString());
  EXPECT_EQ(list.GetSelCount(), 2);
  EXPECT_GT(list.GetSel(2), 0);
  EXPECT_EQ(ControlDriver::selectItems(parent, 30, {AString(L"x")}),
            AString(L"control 30 has no item \"x\""));
  EXPECT_EQ(list.GetSelCount(), 2) << "a refused action changes nothing";
  // An empty list of items is a valid action that clears the selection, unlike an unknown item,
  // which is refused.
  EXPECT_EQ(ControlDriver::selectItems(parent, 30, {}), AString());
  EXPECT_EQ(list.GetSelCount(), 0);
  // Two of the three calls were carried out and sent one notification each; the refused one sent
  // none.
  EXPECT_EQ(parent.got.size(), 2u);
}

TEST_F(ControlsTest, TheDriverReachesOnlyLiveShownEnabledControlsOfTheirKind) {
  CButton& check = make<CButton>(L"Button", 40, 0, CButton::CheckBox);
  // The three-state style is what makes the state 2 reachable; the driver gets there by clicking.
  check.SetButtonStyle(BS_AUTO3STATE);
  CEdit& edit = make<CEdit>(L"Edit", 41, 0);
  EXPECT_EQ(ControlDriver::check(parent, 40, 2), AString());
  EXPECT_EQ(check.GetCheck(), 2);
  // The clicks that led to state 2 have already notified the parent. They are dropped so that an
  // empty list can prove the second call did nothing.
  parent.got.clear();
  EXPECT_EQ(ControlDriver::check(parent, 40, 2), AString());
  EXPECT_TRUE(parent.got.empty()) << "already there: no click";
  EXPECT_EQ(ControlDriver::click(parent, 41), AString(L"control 41 is not of that kind"));
  EXPECT_EQ(ControlDriver::click(parent, 99), AString(L"control 99 is not in the window"));
  edit.EnableWindow(false);
  EXPECT_EQ(ControlDriver::type(parent, 41, L"x"), AString(L"control 41 is hidden or disabled"));
  edit.EnableWindow(true);
  // Typing focuses the box; leaving it tells the parent.
  EXPECT_EQ(ControlDriver::type(parent, 41, L"12"), AString());
  EXPECT_EQ(edit.GetWindowText(), AString(L"12"));
  EXPECT_EQ(ControlDriver::focus(parent, 40), AString());
  // The two characters typed give one change notice, and the loss of focus is reported when
  // control 40 takes the focus. The refused calls before left nothing in the list.
  std::vector<std::pair<unsigned, unsigned>> expected = {{41, EN_CHANGE}, {41, EN_KILLFOCUS}};
  EXPECT_EQ(parent.got, expected);
}

TEST_F(ControlsTest, AScriptedUserActsOnTheWindowThenAnswers) {
  CCheckListBox& list = make<CCheckListBox>(L"ListBox", 50, 0);
  list.AddString(L"one");
  list.AddString(L"two");
  // The script is used up in order: each round first acts on the question's window and then gives
  // its answer. The second round names an item the list does not have.
  ScriptedAnswerSource user;
  user.checkItem(50, L"two", 1).push(IDOK);
  user.checkItem(50, L"three", 1).push(IDOK);
  DialogQuestion q;
  q.kind = DialogQuestion::Dialog;
  q.window = &parent;
  EXPECT_EQ(user.answer(q), std::optional<int>(IDOK));
  EXPECT_EQ(list.GetCheck(1), 1);
  EXPECT_EQ(user.answer(q), std::nullopt) << "a refused action gives no answer";
  ASSERT_EQ(user.failures().size(), 1u);
  // One entry is still left after the refused round, and the path added below comes behind it.
  EXPECT_EQ(user.remaining(), 1);
  user.value(L"/tmp/a.zmo");
  DialogQuestion chooser;
  chooser.kind = DialogQuestion::FileChooser;
  // The chooser is not given the path, because the script does not skip ahead to an entry of the
  // fitting kind.
  EXPECT_EQ(user.answerValue(chooser), std::nullopt) << "a button is no value";
}

} // namespace
