/// \file Controls.h
/// The framework's controls, headless: each keeps its state and tells its parent what the
/// user changed with the notification a real control sends (WM_COMMAND with the code in the
/// high word, or WM_NOTIFY for tabs and trees). The user's actions are the methods named
/// after them (click, type, select); setting state from the program sends nothing.
#pragma once

#include "frame/Wnd.h"

#include <vector>

// Notification codes.
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned EN_CHANGE = 0x0300;
constexpr unsigned CBN_SELCHANGE = 1;
constexpr unsigned CBN_EDITCHANGE = 5;
constexpr unsigned LBN_SELCHANGE = 1;
constexpr unsigned CLBN_CHKCHANGE = 40;
constexpr int TCN_SELCHANGE = -551;
constexpr int TVN_SELCHANGED = -402;

/// A push button, check box, radio button or group box.
class CButton : public CWnd {
public:
  enum Kind { PushButton, CheckBox, RadioButton, GroupBox };
  explicit CButton(Kind kind = PushButton) : m_kind(kind) {}
  Kind getKind() const { return m_kind; }
  int GetCheck() const { return m_check; }
  void SetCheck(int check) { m_check = check; }
  /// The user clicks: a check box toggles, a radio button is checked; a group box takes no
  /// click. Disabled or hidden buttons take none either. True when the click was taken.
  bool click();

private:
  Kind m_kind;
  int m_check = 0;
};

class CEdit : public CWnd {
public:
  /// The user replaces the text: EN_CHANGE.
  void type(const AString& text);
  bool m_readOnly = false;
};

class CStatic : public CWnd {};

/// A list of strings with one selection (-1 none).
class CListBox : public CWnd {
public:
  int AddString(const AString& text);
  int GetCount() const { return static_cast<int>(m_items.size()); }
  AString GetText(int index) const;
  int GetCurSel() const { return m_selection; }
  void SetCurSel(int index);
  void ResetContent();
  /// The user selects a row: LBN_SELCHANGE (and CBN_SELCHANGE for a combo box).
  bool select(int index);

protected:
  virtual unsigned selectionChangeCode() const { return LBN_SELCHANGE; }
  std::vector<AString> m_items;
  int m_selection = -1;
};

/// A list with a check box per row.
class CCheckListBox : public CListBox {
public:
  int GetCheck(int index) const;
  void SetCheck(int index, int check);
  /// The user toggles a row's check: CLBN_CHKCHANGE.
  bool toggleCheck(int index);

private:
  std::vector<int> m_checks;
};

/// A combo box: the list and an edit field.
class CComboBox : public CListBox {
public:
  /// The user types into the edit field: CBN_EDITCHANGE.
  void typeText(const AString& text);

protected:
  unsigned selectionChangeCode() const override { return CBN_SELCHANGE; }
};

class CTabCtrl : public CWnd {
public:
  int InsertItem(const AString& label);
  int GetCurSel() const { return m_selection; }
  int GetItemCount() const { return static_cast<int>(m_labels.size()); }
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

private:
  struct Item {
    AString label;
    int parent;
  };
  std::vector<Item> m_items;
  int m_selection = -1;
};
