/// \file Controls.h
/// The framework's controls, headless: each keeps its state and tells its parent what the
/// user changed with the notification a real control sends (WM_COMMAND with the code in the
/// high word, or WM_NOTIFY for tabs and trees). The user's actions are the methods named
/// after them (click, type, select); setting state from the program sends nothing.
#pragma once

#include "frame/Wnd.h"

#include <cstdint>
#include <functional>

#include <string>
#include <unordered_map>
#include <vector>

// Notification codes.
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned EN_SETFOCUS = 0x0100;
constexpr unsigned EN_KILLFOCUS = 0x0200;
constexpr unsigned EN_CHANGE = 0x0300;
constexpr unsigned CBN_SELCHANGE = 1;
constexpr unsigned CBN_DBLCLK = 2;
constexpr unsigned CBN_EDITCHANGE = 5;
constexpr unsigned LBN_SELCHANGE = 1;
constexpr unsigned LBN_DBLCLK = 2;
constexpr unsigned CLBN_CHKCHANGE = 40;
constexpr int TCN_SELCHANGE = -551;
constexpr int TVN_SELCHANGED = -402;
constexpr int TVN_ITEMEXPANDING = -405;
/// Returned by the list searches when nothing matches.
constexpr int LB_ERR = -1;

/// A push button, check box, radio button or group box; the kind follows the button style
/// (the low four bits of the window style).
class CButton : public CWnd {
public:
  enum Kind { PushButton, CheckBox, RadioButton, GroupBox };
  /// The automatic style of the kind: BS_PUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON,
  /// BS_GROUPBOX.
  explicit CButton(Kind kind = PushButton);
  Kind getKind() const;
  void SetButtonStyle(unsigned style) { ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK); }
  unsigned GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
  /// 0 unchecked, 1 checked, 2 indeterminate (three-state boxes).
  int GetCheck() const { return m_check; }
  void SetCheck(int check) { m_check = check; }
  /// The user clicks: an automatic check box toggles (a three-state one goes 0, 1, 2, 0),
  /// an automatic radio button is checked and the other radio buttons of its group are
  /// unchecked; a group box takes no click. Disabled or hidden buttons take none either.
  /// True when the click was taken.
  bool click();

private:
  int m_check = 0;
};

class CEdit : public CWnd {
public:
  /// The user replaces the text: EN_CHANGE.
  void type(const AString& text);
  /// The selection, in characters; (0, -1) selects everything.
  void SetSel(int start, int end);
  /// Replaces the selection with the text, as typing does: EN_CHANGE.
  void ReplaceSel(const AString& text);
  bool isReadOnly() const { return m_readOnly || (GetStyle() & ES_READONLY) != 0; }
  /// Losing the focus tells the parent: EN_KILLFOCUS.
  void OnKillFocus(CWnd* next) override;
  bool m_readOnly = false;

private:
  int m_selStart = 0;
  int m_selEnd = 0;
};

class CStatic : public CWnd {};

/// A list of strings. Single selection keeps one current row (-1 none); LBS_MULTIPLESEL
/// and LBS_EXTENDEDSEL keep a selected flag per row; LBS_NOSEL selects nothing, only the
/// caret moves.
class CListBox : public CWnd {
public:
  /// Appends the text, or with LBS_SORT inserts it before the first row that sorts after
  /// it (without regard to case); the row's index.
  int AddString(const AString& text);
  int GetCount() const { return static_cast<int>(m_items.size()); }
  AString GetText(int index) const;
  int GetCurSel() const { return m_selection; }
  void SetCurSel(int index);
  void ResetContent();
  uintptr_t GetItemData(int index) const;
  void SetItemData(int index, uintptr_t data);

  bool isMultipleSelection() const {
    return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  }
  /// Whether the row is selected (> 0), 0 when not, LB_ERR for no such row.
  int GetSel(int index) const;
  /// Selects or deselects a row of a multiple-selection list; -1 is every row.
  void SetSel(int index, bool select);
  int GetSelCount() const;
  int GetCaretIndex() const { return m_caret; }
  void SetCaretIndex(int index) { m_caret = index >= 0 && index < GetCount() ? index : -1; }

  /// The first row after `start` (-1: from the top), wrapping, whose text equals `text`
  /// without regard to case; LB_ERR when none.
  int FindStringExact(int start, const AString& text) const;
  /// Every row whose text equals `text` without regard to case, top down; answered from an
  /// index, so that naming one of many equal rows costs no walk of the list.
  const std::vector<int>& findStringExactAll(const AString& text) const;
  /// The same for the first row whose text begins with `text`.
  int FindString(int start, const AString& text) const;
  /// Selects the row of the text and returns it: a row that equals the text wins over an
  /// earlier one that only begins with it; LB_ERR (nothing changes) when none matches.
  int SelectString(int start, const AString& text);

  /// The user clicks a row: a single-selection list selects it, a multiple-selection one
  /// toggles it, an extended one selects it alone; LBN_SELCHANGE (CBN_SELCHANGE for a
  /// combo box).
  bool select(int index);
  /// The user selects exactly these rows of a multiple-selection list (clicks with the
  /// control key): one LBN_SELCHANGE. False when a row does not exist.
  bool selectRows(const std::vector<int>& rows);
  /// The user double-clicks a row: it is selected, then LBN_DBLCLK (CBN_DBLCLK).
  bool doubleClick(int index);

protected:
  virtual unsigned selectionChangeCode() const { return LBN_SELCHANGE; }
  virtual unsigned doubleClickCode() const { return LBN_DBLCLK; }
  /// A row of the text was added, removed or changed: the lookup index is stale.
  void itemsChanged() { m_indexValid = false; }
  std::vector<AString> m_items;
  std::vector<uintptr_t> m_data;
  std::vector<char> m_selected;
  int m_selection = -1;
  int m_caret = -1;

private:
  /// The rows of each text, folded to lower case, top down: exact lookups from the top of a
  /// long list are answered without walking it.
  mutable std::unordered_map<std::wstring, std::vector<int>> m_index;
  mutable bool m_indexValid = false;
};

/// A list with a check box per row: 0 unchecked, 1 checked, 2 indeterminate (with the
/// three-state check style).
class CCheckListBox : public CListBox {
public:
  int GetCheck(int index) const;
  void SetCheck(int index, int check);
  /// BS_AUTOCHECKBOX (the default) or BS_AUTO3STATE.
  void SetCheckStyle(unsigned style) { m_checkStyle = style; }
  /// The user toggles a row's check (0, 1, 0; or 0, 1, 2, 0 with three states):
  /// CLBN_CHKCHANGE. A disabled row cannot be toggled.
  bool toggleCheck(int index);
  /// A row's enabling (rows start enabled); a disabled row shows greyed and keeps its check.
  void Enable(int index, bool enabled);
  bool IsEnabled(int index) const;
  /// The width the list scrolls to horizontally, in pixels.
  void SetHorizontalExtent(int width) { m_horizontalExtent = width; }
  int GetHorizontalExtent() const { return m_horizontalExtent; }

private:
  std::vector<int> m_checks;
  std::vector<char> m_disabled;
  int m_horizontalExtent = 0;
  unsigned m_checkStyle = BS_AUTOCHECKBOX;
};

/// A combo box: the list and an edit field (the window text).
class CComboBox : public CListBox {
public:
  AString GetLBText(int index) const { return GetText(index); }
  /// Selects the row (its text goes into the edit field); the list's rule for exact rows.
  int SelectString(int start, const AString& text);
  void SetEditSel(int start, int end) {
    m_editStart = start;
    m_editEnd = end;
  }
  /// The user types into the edit field: CBN_EDITCHANGE. The item the text names exactly
  /// becomes the selection (one of equal case first, else the one item equal without
  /// case); a text naming no item, or several alike, leaves none selected.
  void typeText(const AString& text);

protected:
  unsigned selectionChangeCode() const override { return CBN_SELCHANGE; }
  unsigned doubleClickCode() const override { return CBN_DBLCLK; }
  void selectionChanged();

private:
  int m_editStart = 0;
  int m_editEnd = 0;
  friend class CListBox;
};

/// An up-down control: a position inside a range, shown in its buddy's text.
class CSpinButtonCtrl : public CWnd {
public:
  void SetRange32(int lower, int upper);
  int getLower() const { return m_lower; }
  int getUpper() const { return m_upper; }
  /// Clamped into the range; the buddy shows the new position.
  void SetPos32(int pos);
  /// The position; a buddy whose text reads as a number inside the range gives it first.
  int GetPos32();
  void SetBuddy(CWnd* buddy) { m_pBuddy = buddy; }
  CWnd* GetBuddy() const { return m_pBuddy; }

private:
  int m_lower = 0;
  int m_upper = 100;
  int m_pos = 0;
  CWnd* m_pBuddy = nullptr;
};

/// A progress bar: a position inside a range (0 to 100 unless set).
class CProgressCtrl : public CWnd {
public:
  void SetRange32(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
  }
  int getLower() const { return m_lower; }
  int getUpper() const { return m_upper; }
  /// Clamped into the range; the previous position.
  int SetPos(int pos) {
    const int previous = m_pos;
    m_pos = pos < m_lower ? m_lower : pos > m_upper ? m_upper : pos;
    return previous;
  }
  int GetPos() const { return m_pos; }

private:
  int m_lower = 0;
  int m_upper = 100;
  int m_pos = 0;
};

class CTabCtrl : public CWnd {
public:
  int InsertItem(const AString& label);
  int GetCurSel() const { return m_selection; }
  int GetItemCount() const { return static_cast<int>(m_labels.size()); }
  AString GetItemText(int index) const;
  /// Selects the tab from the program: no notification.
  void SetCurSel(int index);
  /// The user selects a tab: WM_NOTIFY TCN_SELCHANGE.
  bool selectTab(int index);

private:
  std::vector<AString> m_labels;
  int m_selection = -1;
};

/// A tree of labelled items; an item is its index, the root's parent is -1.
class CTreeCtrl : public CWnd {
public:
  int InsertItem(const AString& label, int parent = -1);
  AString GetItemText(int item) const;
  int GetParentItem(int item) const;
  std::vector<int> GetChildren(int item) const;
  int GetSelectedItem() const { return m_selection; }
  /// The user selects an item: WM_NOTIFY TVN_SELCHANGED.
  bool selectItem(int item);
  uintptr_t GetItemData(int item) const;
  void SetItemData(int item, uintptr_t data);
  /// The user opens an item: WM_NOTIFY TVN_ITEMEXPANDING with the item (NMTREEVIEW).
  bool expandItem(int item);
  /// Orders the item's children by `less` over their item data.
  void SortChildren(int item, const std::function<bool(uintptr_t, uintptr_t)>& less);

private:
  struct Item {
    AString label;
    int parent;
    uintptr_t data = 0;
    int order = 0;
  };
  std::vector<Item> m_items;
  int m_selection = -1;
};

/// The tree's notification of an item being opened.
struct NMTREEVIEW {
  NMHDR hdr;
  int item = -1;
  uintptr_t itemData = 0;
};
