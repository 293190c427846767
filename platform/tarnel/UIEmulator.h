/// \file UIEmulator.h
/// The user-interface emulator of training playback, which would move the mouse to what a
/// lesson's next event uses and show it. No emulator exists here: this one records what it
/// is asked to show, answers that it was shown, and makes no input of its own. A lesson
/// may be paused and resumed; the playback waits between events while it is paused.
#pragma once

#include "tarnel/AString.h"

#include <cstdint>
#include <functional>
#include <vector>

/// What the emulator shows before an event acts: the menu command, control or point the
/// event is about to use.
struct UIEmulatorItem {
  enum Kind {
    MenuBar,     ///< the menu-bar item of a command
    ContextMenu, ///< the context-menu item of a command on a document window
    MouseMove,   ///< the mouse moving to a point of a window
    OpenMenu,    ///< the menu open at the moment (its handle, window and popup index)
    CheckBox,
    EditBox,
    ListBox,
    PushButton,
    RadioButton
  };
  Kind kind = MenuBar;
  /// The window the item belongs to (the control, the view, the frame).
  uintptr_t window = 0;
  /// The open menu's handle.
  uintptr_t menu = 0;
  /// The command id, the control id, or the open menu's position in its parent.
  unsigned id = 0;
  /// The text an edit or list item shows, or the open menu's title.
  AString text;
  int x = 0;
  int y = 0;
  /// The mouse event's system flags, or the open menu's kind.
  unsigned flags = 0;

  /// A line naming the item ("menu 33037", "edit 1001 \"4\"", ...), as the emulator notes it.
  AString describe() const;
};

class UIEmulator {
public:
  /// The emulator of the process, given the command that pauses a playback (its parameter
  /// record's value).
  static UIEmulator* getInstance(int pauseCommand);

  int pauseCommand() const { return m_pauseCommand; }
  /// Records the item and answers that it was shown.
  bool animate(const AString& item);
  /// Records the item; a command's menu-bar item then has the menus opened down to it
  /// (by the menu opener), and its context-menu item the window's context menu opened at
  /// it (by the context-menu opener), each closed again without a choice, since the event
  /// runs the command itself.
  bool animate(const UIEmulatorItem& item);

  /// What opens the menus down to a command on the program's main window: set by the
  /// window that owns them; none by default.
  using MenuOpener = std::function<void(unsigned command)>;
  void setMenuOpener(MenuOpener opener) { m_menuOpener = std::move(opener); }
  /// What opens the context menu of a document window (the item's window) and points at a
  /// command in it: set by the program's windows; none by default.
  using ContextMenuOpener = std::function<void(uintptr_t window, unsigned command)>;
  void setContextMenuOpener(ContextMenuOpener opener) { m_contextMenuOpener = std::move(opener); }
  const std::vector<AString>& animated() const { return m_animated; }
  void clear() { m_animated.clear(); }
  /// Whether a mouse message is the emulator's own input: never, it makes none.
  bool isOwnInput(uintptr_t /*extraInfo*/) const { return false; }

  /// A paused lesson shows nothing more until it is resumed.
  void pause() { m_paused = true; }
  void resume() { m_paused = false; }
  bool isPaused() const { return m_paused; }

private:
  int m_pauseCommand = 0;
  bool m_paused = false;
  std::vector<AString> m_animated;
  MenuOpener m_menuOpener;
  ContextMenuOpener m_contextMenuOpener;
};
