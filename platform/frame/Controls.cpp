// Headless controls and their notifications.

#include "frame/Controls.h"

#include <algorithm>
#include <cwctype>

namespace {
// The header lives on this stack frame, so a handler of the message must not keep the pointer. A
// control without a parent changes its state silently.
void notifyTree(CWnd& control, int code) {
  if (!control.GetParent()) return;
  NMHDR header{control.GetSafeHwnd(), control.GetDlgCtrlID(), code};
  control.GetParent()->SendMessage(WM_NOTIFY, control.GetDlgCtrlID(),
                                   reinterpret_cast<LPARAM>(&header));
}

// Lowers one character at a time by the current C locale. The keys of the list's index and the
// texts looked up in it must both pass through here, or equal rows would not meet.
std::wstring folded(const AString& text) {
  std::wstring s = text.wstr();
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

unsigned styleOfKind(CButton::Kind kind) {
  switch (kind) {
  case CButton::CheckBox: return BS_AUTOCHECKBOX;
  case CButton::RadioButton: return BS_AUTORADIOBUTTON;
  case CButton::GroupBox: return BS_GROUPBOX;
  default: return BS_PUSHBUTTON;
  }
}

// The mask drops the other window style bits, so callers can pass the full style. Manual and
// automatic radio buttons both count.
bool isRadioStyle(unsigned style) {
  style &= BS_TYPEMASK;
  return style == BS_RADIOBUTTON || style == BS_AUTORADIOBUTTON;
}
} // namespace

// --- buttons ------------------------------------------------------------------------------------

CButton::CButton(Kind kind) { SetStyle(styleOfKind(kind)); }

// The style is the only place the kind is kept, so `SetButtonStyle` changes the kind at once. A
// style not named here counts as a push button.
CButton::Kind CButton::getKind() const {
  switch (GetButtonStyle()) {
  case BS_CHECKBOX:
  case BS_AUTOCHECKBOX:
  case BS_3STATE:
  case BS_AUTO3STATE: return CheckBox;
  case BS_RADIOBUTTON:
  case BS_AUTORADIOBUTTON: return RadioButton;
  case BS_GROUPBOX: return GroupBox;
  default: return PushButton;
  }
}

// The check changes before BN_CLICKED goes out, so a handler that reads `GetCheck` sees the new
// state.
bool CButton::click() {
  if (getKind() == GroupBox || !IsWindowEnabled() || !IsWindowVisible()) return false;
  switch (GetButtonStyle()) {
  case BS_AUTOCHECKBOX: m_check = m_check ? 0 : 1; break;
  case BS_AUTO3STATE: m_check = (m_check + 1) % 3; break;
  // The group can hold other windows, hence the cast and the style test. The other radio buttons
  // are cleared through `SetCheck`, which sends nothing, so the parent hears one BN_CLICKED, from
  // the clicked button.
  case BS_AUTORADIOBUTTON:
    m_check = 1;
    if (CWnd* parent = GetParent())
      for (CWnd* other : parent->getDlgGroup(this))
        if (auto* radio = dynamic_cast<CButton*>(other);
            radio && radio != this && isRadioStyle(radio->GetStyle()))
          radio->SetCheck(0);
    break;
  // Push buttons and the manual check and radio styles keep their check; the parent may set it
  // when it hears of the click.
  default: break;
  }
  notifyParent(BN_CLICKED);
  return true;
}

// --- edit boxes ---------------------------------------------------------------------------------

void CEdit::type(const AString& text) {
  if (isReadOnly() || !IsWindowEnabled()) return;
  SetWindowText(text);
  notifyParent(EN_CHANGE);
}

// The bounds are stored unchecked and resolved only in `ReplaceSel`, against the length the text
// has then. An end of -1 therefore still means the end after the text has changed.
void CEdit::SetSel(int start, int end) {
  m_selStart = start;
  m_selEnd = end;
}

void CEdit::ReplaceSel(const AString& text) {
  const std::wstring& old = GetWindowText().wstr();
  const int length = static_cast<int>(old.size());
  // A negative start means the end of the text, and the end is never left of the start. With
  // "hello" and a selection of (1, 3), replacing by "X" gives "hXlo"; with (4, 2) the end becomes
  // 4 and the text is inserted there.
  int start = std::clamp(m_selStart < 0 ? length : m_selStart, 0, length);
  int end = m_selEnd < 0 ? length : std::clamp(m_selEnd, start, length);
  SetWindowText(AString(old.substr(0, static_cast<size_t>(start)) + text.wstr() +
                        old.substr(static_cast<size_t>(end))));
  // The selection collapses behind the new text, at 2 in "hXlo", so a second call inserts after
  // the first instead of overwriting it.
  m_selStart = m_selEnd = start + static_cast<int>(text.wstr().size());
  notifyParent(EN_CHANGE);
}

void CEdit::OnKillFocus(CWnd*) { notifyParent(EN_KILLFOCUS); }

// --- list boxes ---------------------------------------------------------------------------------

int CListBox::AddString(const AString& text) {
  size_t at = m_items.size();
  if (GetStyle() & LBS_SORT) {
    // After the last row that does not sort after the text, found by halving: filling a
    // sorted list of n rows costs n log n comparisons, not n squared.
    const auto after = std::upper_bound(
        m_items.begin(), m_items.end(), text,
        [](const AString& t, const AString& row) { return row.compareNoCase(t) > 0; });
    at = static_cast<size_t>(after - m_items.begin());
  }
  // Item, data and selected flag share one index, so the three vectors must grow at the same
  // place.
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), text);
  m_data.insert(m_data.begin() + static_cast<std::ptrdiff_t>(at), 0);
  m_selected.insert(m_selected.begin() + static_cast<std::ptrdiff_t>(at), 0);
  const int index = static_cast<int>(at);
  // A row inserted in the middle pushes later rows down, and selection and caret follow their
  // rows. If row 1 is selected and a row is inserted at 1, the selection becomes 2. A value of -1
  // is below every index and stays.
  if (index < static_cast<int>(m_items.size()) - 1) {
    if (m_selection >= index) ++m_selection;
    if (m_caret >= index) ++m_caret;
  }
  itemsChanged();
  return index;
}

AString CListBox::GetText(int index) const {
  return index >= 0 && index < GetCount() ? m_items[index] : AString();
}

void CListBox::SetCurSel(int index) {
  // An index outside the list clears the selection but leaves the caret where it was.
  m_selection = index >= 0 && index < GetCount() ? index : -1;
  if (m_selection >= 0) m_caret = m_selection;
}

void CListBox::ResetContent() {
  m_items.clear();
  m_data.clear();
  m_selected.clear();
  m_selection = -1;
  m_caret = -1;
  itemsChanged();
}

uintptr_t CListBox::GetItemData(int index) const {
  return index >= 0 && index < GetCount() ? m_data[index] : 0;
}

void CListBox::SetItemData(int index, uintptr_t data) {
  if (index >= 0 && index < GetCount()) m_data[index] = data;
}

int CListBox::GetSel(int index) const {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  return isMultipleSelection() ? m_selected[index] : (index == m_selection ? 1 : 0);
}

void CListBox::SetSel(int index, bool select) {
  if (!isMultipleSelection()) return;
  if (index == -1) {
    std::fill(m_selected.begin(), m_selected.end(), select ? 1 : 0);
    return;
  }
  if (index < 0 || index >= GetCount()) return;
  m_selected[index] = select ? 1 : 0;
  m_caret = index;
}

int CListBox::GetSelCount() const {
  if (!isMultipleSelection()) return m_selection >= 0 ? 1 : 0;
  // Counts flags equal to 1, so code that writes `m_selected` must store exactly 0 or 1.
  return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), 1));
}

int CListBox::FindStringExact(int start, const AString& text) const {
  const int n = GetCount();
  if (n == 0) return LB_ERR;
  const std::wstring key = folded(text);
  // A start outside the list means a search from the top, where the first row in the index is the
  // answer. Other starts need the walk below, which ends on the start row itself: with 4 rows and
  // start 2 it tries 3, 0, 1, 2.
  if (start < 0 || start >= n) {
    const std::vector<int>& rows = findStringExactAll(text);
    return rows.empty() ? LB_ERR : rows.front();
  }
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (folded(m_items[i]) == key) return i;
  }
  return LB_ERR;
}

// The index is rebuilt on the first lookup after `itemsChanged`, so any code that alters `m_items`
// must call that. Rows are added in ascending order, which makes the front entry the topmost. The
// returned reference points into the index, or to a static empty vector, and must not be used
// after the items change.
const std::vector<int>& CListBox::findStringExactAll(const AString& text) const {
  static const std::vector<int> kNone;
  if (!m_indexValid) {
    m_index.clear();
    for (int i = 0; i < GetCount(); ++i) m_index[folded(m_items[i])].push_back(i);
    m_indexValid = true;
  }
  auto it = m_index.find(folded(text));
  return it == m_index.end() ? kNone : it->second;
}

int CListBox::FindString(int start, const AString& text) const {
  const int n = GetCount();
  const std::wstring key = folded(text);
  // With -1 the first row tried is (-1 + 1) % n = 0. An empty list never enters the loop, so there
  // is no division by zero.
  const int from = start < 0 || start >= n ? -1 : start;
  for (int k = 1; k <= n; ++k) {
    int i = (from + k) % n;
    // `compare` cuts the range at the row's end, so a row shorter than the key cannot match.
    if (folded(m_items[i]).compare(0, key.size(), key) == 0) return i;
  }
  return LB_ERR;
}

// Works as a program's call, so no notification is sent. In a multiple-selection list the found
// row is added to those already selected.
int CListBox::SelectString(int start, const AString& text) {
  int found = FindStringExact(start, text);
  if (found == LB_ERR) found = FindString(start, text);
  if (found == LB_ERR) return LB_ERR;
  if (isMultipleSelection())
    SetSel(found, true);
  else
    SetCurSel(found);
  // `selectionChanged` is not virtual, so the base class casts to reach it and bring the edit
  // field in line with the new row.
  if (auto* combo = dynamic_cast<CComboBox*>(this)) combo->selectionChanged();
  return found;
}

// The styles are tested in order, so LBS_NOSEL wins over the others and LBS_MULTIPLESEL over
// LBS_EXTENDEDSEL. Selection and a combo box's edit text are updated before the parent is told, so
// its handler reads the new values.
bool CListBox::select(int index) {
  if (index < 0 || index >= GetCount() || !IsWindowEnabled()) return false;
  if (GetStyle() & LBS_NOSEL) {
    m_caret = index;
  } else if (GetStyle() & LBS_MULTIPLESEL) {
    m_selected[index] = m_selected[index] ? 0 : 1;
    m_caret = index;
  } else if (GetStyle() & LBS_EXTENDEDSEL) {
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_selected[index] = 1;
    m_caret = index;
  } else {
    SetCurSel(index);
    if (auto* combo = dynamic_cast<CComboBox*>(this)) combo->selectionChanged();
  }
  notifyParent(selectionChangeCode());
  return true;
}

bool CListBox::selectRows(const std::vector<int>& rows) {
  if (!isMultipleSelection() || !IsWindowEnabled()) return false;
  // Every row is checked before the old flags are cleared, so a bad row changes nothing. A row
  // named twice is simply set twice.
  for (int r : rows)
    if (r < 0 || r >= GetCount()) return false;
  std::fill(m_selected.begin(), m_selected.end(), 0);
  for (int r : rows) m_selected[r] = 1;
  if (!rows.empty()) m_caret = rows.back();
  notifyParent(selectionChangeCode());
  return true;
}

bool CListBox::doubleClick(int index) {
  if (index < 0 || index >= GetCount() || !IsWindowEnabled()) return false;
  if (isMultipleSelection())
    m_selected[index] = 1;
  else
    SetCurSel(index);
  if (auto* combo = dynamic_cast<CComboBox*>(this)) combo->selectionChanged();
  // Only the double-click code is sent, with no selection change before it. A parent that follows
  // the selection must handle this code too.
  notifyParent(doubleClickCode());
  return true;
}

int CCheckListBox::GetCheck(int index) const {
  // `m_checks` grows only when a check is set, so it can be shorter than the list; rows beyond its
  // end read as unchecked.
  return index >= 0 && index < static_cast<int>(m_checks.size()) ? m_checks[index] : 0;
}

void CCheckListBox::SetCheck(int index, int check) {
  if (index < 0 || index >= GetCount()) return;
  if (m_checks.size() < m_items.size()) m_checks.resize(m_items.size(), 0);
  m_checks[index] = check;
}

void CCheckListBox::Enable(int index, bool enabled) {
  if (index < 0 || index >= GetCount()) return;
  if (m_disabled.size() < m_items.size()) m_disabled.resize(m_items.size(), 0);
  m_disabled[index] = enabled ? 0 : 1;
}

bool CCheckListBox::IsEnabled(int index) const {
  if (index < 0 || index >= GetCount()) return false;
  // `m_disabled` also grows on demand, and a row it does not reach yet is enabled.
  return index >= static_cast<int>(m_disabled.size()) || !m_disabled[index];
}

bool CCheckListBox::toggleCheck(int index) {
  if (index < 0 || index >= GetCount() || !IsWindowEnabled() || !IsEnabled(index)) return false;
  // A click on a row's box makes the row the current one too, as the list shows it.
  if (!isMultipleSelection() && !(GetStyle() & LBS_NOSEL))
    SetCurSel(index);
  else
    SetCaretIndex(index);
  // With two states the check goes 0, 1, 0; with three 0, 1, 2, 0. A row set to 2 by the program
  // in a two-state list goes to (2 + 1) % 2 = 1.
  const int states = m_checkStyle == BS_AUTO3STATE ? 3 : 2;
  SetCheck(index, (GetCheck(index) + 1) % states);
  notifyParent(CLBN_CHKCHANGE);
  return true;
}

// --- combo boxes --------------------------------------------------------------------------------

void CComboBox::selectionChanged() {
  // With no row selected the edit field keeps its text.
  if (m_selection >= 0) SetWindowText(m_items[m_selection]);
}

int CComboBox::SelectString(int start, const AString& text) {
  return CListBox::SelectString(start, text);
}

void CComboBox::typeText(const AString& text) {
  if (!IsWindowEnabled()) return;
  SetWindowText(text);
  // The old selection is dropped first, so a text that names no item leaves none. With the items
  // "Red" and "RED", typing "RED" selects the second, while "red" equals both only without case
  // and selects neither. With "Red" alone, "red" selects it.
  m_selection = -1;
  const std::vector<int>& alike = findStringExactAll(text);
  for (int row : alike)
    if (m_items[static_cast<size_t>(row)] == text) {
      m_selection = row;
      break;
    }
  if (m_selection < 0 && alike.size() == 1) m_selection = alike.front();
  notifyParent(CBN_EDITCHANGE);
}

// --- spin controls ------------------------------------------------------------------------------

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  // Setting the position again clamps it to the new range and rewrites the buddy: position 50
  // becomes 10 when the range becomes 0 to 10.
  SetPos32(m_pos);
}

void CSpinButtonCtrl::SetPos32(int pos) {
  // The range may be given upside down, but `std::clamp` requires the lower bound first.
  const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
  m_pos = std::clamp(pos, lo, hi);
  if (m_pBuddy && m_pBuddy->IsWindow()) m_pBuddy->SetWindowText(AString::format(L"%d", m_pos));
}

// Not const, because a valid number in the buddy becomes the stored position. Requiring the whole
// text to be used rejects "12abc", where `stol` stops after 2 characters. Empty or oversized text
// throws and is caught, and a number outside the range is ignored, not clamped.
int CSpinButtonCtrl::GetPos32() {
  if (m_pBuddy && m_pBuddy->IsWindow()) {
    const std::wstring& text = m_pBuddy->GetWindowText().wstr();
    try {
      size_t used = 0;
      const long value = std::stol(text, &used);
      const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
      if (used == text.size() && value >= lo && value <= hi) m_pos = static_cast<int>(value);
    } catch (...) {
      // Text that is no number leaves the position as it was.
    }
  }
  return m_pos;
}

// --- tabs and trees -----------------------------------------------------------------------------

int CTabCtrl::InsertItem(const AString& label) {
  m_labels.push_back(label);
  // The first tab becomes current by itself, without a notification.
  if (m_selection < 0) m_selection = 0;
  return static_cast<int>(m_labels.size()) - 1;
}

AString CTabCtrl::GetItemText(int index) const {
  return index >= 0 && index < GetItemCount() ? m_labels[static_cast<size_t>(index)] : AString();
}

void CTabCtrl::SetCurSel(int index) {
  // A bad index is ignored here, while `CListBox::SetCurSel` clears the selection for one.
  if (index >= 0 && index < GetItemCount()) m_selection = index;
}

bool CTabCtrl::selectTab(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  m_selection = index;
  notifyTree(*this, TCN_SELCHANGE);
  return true;
}

// An unknown parent makes the item a root. A parent must already exist, so its index is lower than
// its children's and no cycle can form. Items are never moved or removed, so an index stays valid
// as the item's handle.
int CTreeCtrl::InsertItem(const AString& label, int parent) {
  const int order = static_cast<int>(m_items.size());
  m_items.push_back(Item{
      label, parent >= 0 && parent < static_cast<int>(m_items.size()) ? parent : -1, 0, order});
  return static_cast<int>(m_items.size()) - 1;
}

AString CTreeCtrl::GetItemText(int item) const {
  return item >= 0 && item < static_cast<int>(m_items.size()) ? m_items[item].label : AString();
}

int CTreeCtrl::GetParentItem(int item) const {
  return item >= 0 && item < static_cast<int>(m_items.size()) ? m_items[item].parent : -1;
}

// Walks all items, and -1 yields the roots. The result follows `order`, which matches insertion
// until `SortChildren` changes it.
std::vector<int> CTreeCtrl::GetChildren(int item) const {
  std::vector<int> children;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].parent == item) children.push_back(static_cast<int>(i));
  std::stable_sort(children.begin(), children.end(),
                   [&](int a, int b) { return m_items[a].order < m_items[b].order; });
  return children;
}

bool CTreeCtrl::selectItem(int item) {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return false;
  m_selection = item;
  notifyTree(*this, TVN_SELCHANGED);
  return true;
}

uintptr_t CTreeCtrl::GetItemData(int item) const {
  return item >= 0 && item < static_cast<int>(m_items.size()) ? m_items[item].data : 0;
}

void CTreeCtrl::SetItemData(int item, uintptr_t data) {
  if (item >= 0 && item < static_cast<int>(m_items.size())) m_items[item].data = data;
}

bool CTreeCtrl::expandItem(int item) {
  // Without a parent nobody could fill the item, so this fails, whereas `selectItem` still
  // succeeds.
  if (item < 0 || item >= static_cast<int>(m_items.size()) || !GetParent()) return false;
  NMTREEVIEW notify;
  notify.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), TVN_ITEMEXPANDING};
  notify.item = item;
  // Item and data are copied into the message, so it stays valid when the handler inserts children
  // and `m_items` reallocates.
  notify.itemData = m_items[item].data;
  GetParent()->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&notify));
  return true;
}

// The children trade the order values they already hold, and no item moves in `m_items`. If they
// hold 2, 5 and 7 and the last should come first, it gets 2 and the others 5 and 7. Children that
// `less` finds equal keep their sequence.
void CTreeCtrl::SortChildren(int item, const std::function<bool(uintptr_t, uintptr_t)>& less) {
  std::vector<int> children = GetChildren(item);
  std::vector<int> orders;
  for (int c : children) orders.push_back(m_items[c].order);
  std::stable_sort(children.begin(), children.end(),
                   [&](int a, int b) { return less(m_items[a].data, m_items[b].data); });
  for (size_t i = 0; i < children.size(); ++i) m_items[children[i]].order = orders[i];
}
