/// \file Resources.h
/// Menus, accelerators and toolbars as data: what a window resource holds, looked up by
/// command id or by key.
#pragma once

#include "tarnel/AString.h"

#include <vector>

/// A menu item, a separator (id 0, no text) or a popup (items of its own).
struct MenuItem {
  unsigned id = 0;
  AString text;
  std::vector<MenuItem> popup;

  bool isSeparator() const { return id == 0 && text.isEmpty() && popup.empty(); }
  bool isPopup() const { return !popup.empty(); }
};

/// A menu bar or a popup menu.
class CMenu {
public:
  CMenu() = default;
  explicit CMenu(std::vector<MenuItem> items) : m_items(std::move(items)) {}

  const std::vector<MenuItem>& items() const { return m_items; }
  /// The item of the command, searched through the popups; null when absent.
  const MenuItem* findCommand(unsigned id) const;
  /// Every command id of the menu, popups included, in menu order.
  std::vector<unsigned> commandIds() const;
  /// The positions leading to the command's first item: one per level, from the top;
  /// empty when the menu has no such command.
  std::vector<int> findPath(unsigned id) const;

private:
  std::vector<MenuItem> m_items;
};

/// Key modifiers of an accelerator.
enum AccelFlags : unsigned { kAccelNone = 0, kAccelShift = 4, kAccelControl = 8, kAccelAlt = 16 };

struct Accelerator {
  unsigned virtualKey = 0;
  unsigned flags = kAccelNone;
  unsigned command = 0;
};

class AcceleratorTable {
public:
  AcceleratorTable() = default;
  explicit AcceleratorTable(std::vector<Accelerator> keys) : m_keys(std::move(keys)) {}
  /// The command of the key with exactly these modifiers, or 0.
  unsigned translate(unsigned virtualKey, unsigned flags) const;
  const std::vector<Accelerator>& keys() const { return m_keys; }

private:
  std::vector<Accelerator> m_keys;
};

/// A toolbar button (id 0 is a separator); a drop-down button shows an arrow.
struct ToolBarButton {
  unsigned id = 0;
  AString label;
  bool dropDown = false;
  /// Held down (while the button's own menu is open).
  bool pressed = false;
};

class CToolBar {
public:
  std::vector<ToolBarButton>& buttons() { return m_buttons; }
  const std::vector<ToolBarButton>& buttons() const { return m_buttons; }
  ToolBarButton* findButton(unsigned id);
  bool m_showText = true;

private:
  std::vector<ToolBarButton> m_buttons;
};
