/*
 * Turns items into one-line notes and keeps them in the order they came. An item is noted first; a
 * menu-bar or context-menu item then has its command id passed to the opener set for that kind, so
 * the note is already there when the opener runs. A single emulator serves the whole process, and
 * each request for it replaces the pause command.
 */
#include "tarnel/UIEmulator.h"

AString UIEmulatorItem::describe() const {
  switch (kind) {
  case MenuBar: return AString::format(L"menu %u", id);
  case ContextMenu: return AString::format(L"context menu %u", id);
  case MouseMove: return AString::format(L"mouse %d %d 0x%x", x, y, flags);
  case OpenMenu:
    return text.isEmpty()
               ? AString::format(L"open menu %u kind %u", id, flags)
               : AString::format(L"open menu %u kind %u \"%ls\"", id, flags, text.c_str());
  case CheckBox: return AString::format(L"check box %u", id);
  case EditBox: return AString::format(L"edit %u \"%ls\"", id, text.c_str());
  case ListBox: return AString::format(L"list %u \"%ls\"", id, text.c_str());
  case PushButton: return AString::format(L"button %u", id);
  case RadioButton: return AString::format(L"radio button %u", id);
  }
  // Reached only for a value outside the enumeration, since each enumerator returns above.
  return AString();
}

UIEmulator* UIEmulator::getInstance(int pauseCommand) {
  static UIEmulator emulator;
  emulator.m_pauseCommand = pauseCommand;
  return &emulator;
}

bool UIEmulator::animate(const AString& item) {
  m_animated.push_back(item);
  return true;
}

bool UIEmulator::animate(const UIEmulatorItem& item) {
  const bool shown = animate(item.describe());
  if (item.kind == UIEmulatorItem::MenuBar && m_menuOpener) {
    // A copy: the opener may set another one while it runs.
    MenuOpener opener = m_menuOpener;
    opener(item.id);
  } else if (item.kind == UIEmulatorItem::ContextMenu && m_contextMenuOpener) {
    ContextMenuOpener opener = m_contextMenuOpener;
    opener(item.window, item.id);
  }
  return shown;
}
