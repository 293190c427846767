// Headless controls and their notifications.

#include "frame/Controls.h"

namespace {
void notifyTree(CWnd& control, int code) {
  if (!control.GetParent()) return;
  NMHDR header{control.GetSafeHwnd(), control.GetDlgCtrlID(), code};
  control.GetParent()->SendMessage(WM_NOTIFY, control.GetDlgCtrlID(),
                                   reinterpret_cast<LPARAM>(&header));
}
} // namespace

bool CButton::click() {
  if (m_kind == GroupBox || !IsWindowEnabled() || !IsWindowVisible()) return false;
  if (m_kind == CheckBox) m_check = m_check ? 0 : 1;
  if (m_kind == RadioButton) m_check = 1;
  notifyParent(BN_CLICKED);
  return true;
}

void CEdit::type(const AString& text) {
  if (m_readOnly || !IsWindowEnabled()) return;
  SetWindowText(text);
  notifyParent(EN_CHANGE);
}

int CListBox::AddString(const AString& text) {
  m_items.push_back(text);
  return static_cast<int>(m_items.size()) - 1;
}

AString CListBox::GetText(int index) const {
  return index >= 0 && index < GetCount() ? m_items[index] : AString();
}

void CListBox::SetCurSel(int index) { m_selection = index >= 0 && index < GetCount() ? index : -1; }

void CListBox::ResetContent() {
  m_items.clear();
  m_selection = -1;
}

bool CListBox::select(int index) {
  if (index < 0 || index >= GetCount() || !IsWindowEnabled()) return false;
  m_selection = index;
  notifyParent(selectionChangeCode());
  return true;
}

int CCheckListBox::GetCheck(int index) const {
  return index >= 0 && index < static_cast<int>(m_checks.size()) ? m_checks[index] : 0;
}

void CCheckListBox::SetCheck(int index, int check) {
  if (index < 0 || index >= GetCount()) return;
  if (m_checks.size() < m_items.size()) m_checks.resize(m_items.size(), 0);
  m_checks[index] = check;
}

bool CCheckListBox::toggleCheck(int index) {
  if (index < 0 || index >= GetCount() || !IsWindowEnabled()) return false;
  SetCheck(index, GetCheck(index) ? 0 : 1);
  notifyParent(CLBN_CHKCHANGE);
  return true;
}

void CComboBox::typeText(const AString& text) {
  if (!IsWindowEnabled()) return;
  SetWindowText(text);
  m_selection = -1;
  notifyParent(CBN_EDITCHANGE);
}

int CTabCtrl::InsertItem(const AString& label) {
  m_labels.push_back(label);
  if (m_selection < 0) m_selection = 0;
  return static_cast<int>(m_labels.size()) - 1;
}

bool CTabCtrl::selectTab(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  m_selection = index;
  notifyTree(*this, TCN_SELCHANGE);
  return true;
}

int CTreeCtrl::InsertItem(const AString& label, int parent) {
  m_items.push_back(Item{label, parent >= 0 && parent < static_cast<int>(m_items.size()) ? parent : -1});
  return static_cast<int>(m_items.size()) - 1;
}

AString CTreeCtrl::GetItemText(int item) const {
  return item >= 0 && item < static_cast<int>(m_items.size()) ? m_items[item].label : AString();
}

int CTreeCtrl::GetParentItem(int item) const {
  return item >= 0 && item < static_cast<int>(m_items.size()) ? m_items[item].parent : -1;
}

std::vector<int> CTreeCtrl::GetChildren(int item) const {
  std::vector<int> children;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].parent == item) children.push_back(static_cast<int>(i));
  return children;
}

bool CTreeCtrl::selectItem(int item) {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return false;
  m_selection = item;
  notifyTree(*this, TVN_SELCHANGED);
  return true;
}
