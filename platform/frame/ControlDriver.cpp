// The user's actions on controls, done through the controls' own user methods so that
// every notification goes out as it would from a real click or key.

#include "frame/ControlDriver.h"

#include "frame/Controls.h"

namespace {
AString refused(unsigned id, const wchar_t* why) {
  return AString::format(L"control %u %ls", id, why);
}

// A child of that id, or else one among the shown descendants (the controls of a tabbed
// dialog's active page stand inside the page's window).
CWnd* findControl(const CWnd& window, unsigned id) {
  // A direct child wins even when it is hidden, so that `reach` can report it as hidden instead of
  // missing. The search below goes only through visible children, which keeps the controls of a
  // tab's inactive, hidden page from being picked.
  if (CWnd* child = window.GetDlgItem(id)) return child;
  for (CWnd* child : window.getChildrenInTabOrder())
    if (child->IsWindowVisible())
      if (CWnd* found = findControl(*child, id)) return found;
  return nullptr;
}

// The control, live, shown and enabled, given the focus; or why not.
template <class T> T* reach(CWnd& window, unsigned id, AString& error) {
  // The checks run from existence to kind to state, and the first one that fails sets the text.
  // The focus moves only after all of them pass, so a control refused here leaves the focus where
  // it was.
  CWnd* child = findControl(window, id);
  if (!child || !child->IsWindow()) {
    error = refused(id, L"is not in the window");
    return nullptr;
  }
  T* control = dynamic_cast<T*>(child);
  if (!control) {
    error = refused(id, L"is not of that kind");
    return nullptr;
  }
  if (!control->IsWindowVisible() || !control->IsWindowEnabled()) {
    error = refused(id, L"is hidden or disabled");
    return nullptr;
  }
  control->SetFocus();
  return control;
}
} // namespace

AString ControlDriver::focus(CWnd& window, unsigned id) {
  AString error;
  // `CWnd` as the kind accepts every control. The returned pointer is not needed, because `error`
  // stays empty exactly when the focus was given.
  reach<CWnd>(window, id, error);
  return error;
}

AString ControlDriver::click(CWnd& window, unsigned id) {
  AString error;
  CButton* button = reach<CButton>(window, id, error);
  if (!button) return error;
  return button->click() ? AString() : refused(id, L"takes no click");
}

AString ControlDriver::type(CWnd& window, unsigned id, const AString& text) {
  AString error;
  // This first lookup only picks the branch. A missing control gives a null `combo` and falls
  // through to the edit branch, where `reach` words the refusal.
  CWnd* child = findControl(window, id);
  if (auto* combo = dynamic_cast<CComboBox*>(child)) {
    if (!reach<CComboBox>(window, id, error)) return error;
    combo->typeText(text);
    return AString();
  }
  CEdit* edit = reach<CEdit>(window, id, error);
  if (!edit) return error;
  if (edit->isReadOnly()) return refused(id, L"is read-only");
  // Selecting everything first makes `ReplaceSel` drop the whole old text, and the parent hears a
  // single EN_CHANGE.
  edit->SetSel(0, -1);
  edit->ReplaceSel(text);
  return AString();
}

AString ControlDriver::select(CWnd& window, unsigned id, const AString& item) {
  AString error;
  CListBox* list = reach<CListBox>(window, id, error);
  if (!list) return error;
  // The start -1 searches from the top, so the first of several equal rows is taken. Combo boxes
  // pass here too, since they derive from the list box.
  const int row = list->FindStringExact(-1, item);
  if (row == LB_ERR) return AString::format(L"control %u has no item \"%ls\"", id, item.c_str());
  // `CListBox::select` would toggle the row in an LBS_MULTIPLESEL list and so deselect one that
  // was already selected. `selectRows` with one row leaves exactly that row selected.
  if (list->isMultipleSelection())
    return list->selectRows({row}) ? AString() : refused(id, L"takes no selection");
  return list->select(row) ? AString() : refused(id, L"takes no selection");
}

AString ControlDriver::selectItems(CWnd& window, unsigned id, const std::vector<AString>& items) {
  AString error;
  CListBox* list = reach<CListBox>(window, id, error);
  if (!list) return error;
  if (!list->isMultipleSelection()) return refused(id, L"is no multiple-selection list");
  // All names are resolved before anything is selected, so one unknown item leaves the old
  // selection whole.
  std::vector<int> rows;
  for (const AString& item : items) {
    const int row = list->FindStringExact(-1, item);
    if (row == LB_ERR) return AString::format(L"control %u has no item \"%ls\"", id, item.c_str());
    rows.push_back(row);
  }
  return list->selectRows(rows) ? AString() : refused(id, L"takes no selection");
}

AString ControlDriver::doubleClick(CWnd& window, unsigned id, const AString& item) {
  AString error;
  CListBox* list = reach<CListBox>(window, id, error);
  if (!list) return error;
  const int row = list->FindStringExact(-1, item);
  if (row == LB_ERR) return AString::format(L"control %u has no item \"%ls\"", id, item.c_str());
  return list->doubleClick(row) ? AString() : refused(id, L"takes no double click");
}

AString ControlDriver::check(CWnd& window, unsigned id, int state) {
  AString error;
  CButton* button = reach<CButton>(window, id, error);
  if (!button) return error;
  // The kind must be checked first, since `click` also succeeds on push buttons, where it never
  // changes the check and would only send BN_CLICKED.
  if (button->getKind() != CButton::CheckBox) return refused(id, L"is no check box");
  // At most one turn through the three states.
  for (int clicks = 0; button->GetCheck() != state; ++clicks)
    if (clicks == 3 || !button->click()) return refused(id, L"cannot take that state");
  return AString();
}

AString ControlDriver::checkItem(CWnd& window, unsigned id, const AString& item, int state) {
  AString error;
  CCheckListBox* list = reach<CCheckListBox>(window, id, error);
  if (!list) return error;
  const int row = list->FindStringExact(-1, item);
  if (row == LB_ERR) return AString::format(L"control %u has no item \"%ls\"", id, item.c_str());
  // Each toggle notifies the parent. A three-state row at 2 that should be 1 passes through 0,
  // which makes two notifications. A disabled row fails at its first toggle, but one already in
  // the wanted state is accepted as it is.
  for (int clicks = 0; list->GetCheck(row) != state; ++clicks)
    if (clicks == 3 || !list->toggleCheck(row)) return refused(id, L"cannot take that state");
  return AString();
}

AString ControlDriver::selectTab(CWnd& window, unsigned id, int index) {
  AString error;
  CTabCtrl* tabs = reach<CTabCtrl>(window, id, error);
  if (!tabs) return error;
  // Naming the tab that is already current still succeeds and notifies the parent again.
  return tabs->selectTab(index) ? AString() : refused(id, L"has no such tab");
}
