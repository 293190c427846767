// The menu loop: the owner told each step of a walk through its menu, the choice after.

#include "frame/MenuLoop.h"

#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "frame/Wnd.h"

namespace {

// A menu the running loop shows: a copy of its item, so that an owner replacing its menu
// while the loop runs leaves the loop nothing stale; the state its owner gave each item.
struct OpenMenu {
  HMENU handle = 0;
  MenuItem item;
  std::vector<bool> enabled;
  std::vector<int> checks;
};

bool s_running = false;
std::vector<OpenMenu> s_open;
HMENU s_lastHandle = 0x100;

OpenMenu* findOpen(HMENU menu) {
  if (menu == 0) return nullptr;
  for (OpenMenu& open : s_open)
    if (open.handle == menu) return &open;
  return nullptr;
}

HMENU openMenu(const MenuItem& item) {
  OpenMenu open;
  open.handle = ++s_lastHandle;
  open.item = item;
  for (const MenuItem& entry : item.popup) open.enabled.push_back(!entry.isSeparator());
  open.checks.assign(item.popup.size(), 0);
  s_open.push_back(std::move(open));
  return s_open.back().handle;
}

MenuItem systemMenuItem() { return MenuItem{0, AString(), systemMenu().items()}; }

} // namespace

const CMenu& systemMenu() {
  static const CMenu menu({
      MenuItem{SC_RESTORE, AString(L"&Restore"), {}},
      MenuItem{SC_MOVE, AString(L"&Move"), {}},
      MenuItem{SC_SIZE, AString(L"&Size"), {}},
      MenuItem{SC_MINIMIZE, AString(L"Mi&nimize"), {}},
      MenuItem{SC_MAXIMIZE, AString(L"Ma&ximize"), {}},
      MenuItem{},
      MenuItem{SC_CLOSE, AString(L"&Close\tAlt+F4"), {}},
  });
  return menu;
}

bool isMenuLoopRunning() { return s_running; }

const MenuItem* openMenuOfHandle(HMENU menu) {
  const OpenMenu* open = findOpen(menu);
  return open ? &open->item : nullptr;
}

void setMenuItemState(HMENU menu, int position, bool enabled, int check) {
  OpenMenu* open = findOpen(menu);
  if (!open || position < 0 || static_cast<size_t>(position) >= open->enabled.size()) return;
  open->enabled[position] = enabled;
  open->checks[position] = check;
}

bool isMenuItemEnabled(HMENU menu, int position) {
  const OpenMenu* open = findOpen(menu);
  return open && position >= 0 && static_cast<size_t>(position) < open->enabled.size() &&
         open->enabled[position];
}

void updateMenuFromRoute(HMENU menu, CCmdTarget& target) {
  const OpenMenu* open = findOpen(menu);
  if (!open) return;
  // The items are copied: an update handler may look at the menus, never change this one.
  const std::vector<MenuItem> items = open->item.popup;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].isPopup() || items[i].id == 0) continue;
    CCmdUI ui(items[i].id);
    const bool enabled = isCommandEnabledOnRoute(target, items[i].id, &ui);
    setMenuItemState(menu, static_cast<int>(i), enabled, ui.m_nCheck);
  }
}

unsigned trackMenu(CWnd& owner, const CMenu& menu, const MenuWalk& walk) {
  if (s_running || !owner.IsWindow()) return 0;
  const HWND hwnd = owner.GetSafeHwnd();
  s_running = true;
  struct Running {
    ~Running() {
      s_open.clear();
      s_running = false;
    }
  } running;

  // Whatever the owner does when it is told, it may close itself: the loop then ends at
  // once, telling it nothing more.
  auto alive = [hwnd] { return CWnd::FromHandle(hwnd) != nullptr; };
  auto send = [&](unsigned message, WPARAM wParam, LPARAM lParam) {
    if (!alive()) return false;
    SendMessage(hwnd, message, wParam, lParam);
    return alive();
  };
  auto wait = [&] {
    if (!send(WM_ENTERIDLE, MSGF_MENU, static_cast<LPARAM>(hwnd))) return false;
    if (walk.waiting) walk.waiting();
    return alive();
  };
  auto openPopup = [&](const MenuItem& item, int position, bool system) -> HMENU {
    const HMENU handle = openMenu(item);
    return send(WM_INITMENUPOPUP, handle,
                MAKELPARAM(static_cast<unsigned>(position), system ? 1 : 0))
               ? handle
               : 0;
  };

  const bool tracked = walk.source == MenuWalk::Popup;
  bool going = send(WM_ENTERMENULOOP, tracked ? 1 : 0, 0);
  HMENU root = 0;
  if (going) {
    switch (walk.source) {
    case MenuWalk::MenuBar: root = openMenu(MenuItem{0, AString(), menu.items()}); break;
    case MenuWalk::SystemMenu:
      root = openPopup(systemMenuItem(), 0, true);
      going = root && wait();
      break;
    case MenuWalk::Popup:
      root = openPopup(MenuItem{0, AString(), menu.items()}, 0, false);
      going = root && wait();
      break;
    }
  }

  unsigned chosen = 0;
  bool chosenFromSystemMenu = false;
  for (size_t p = 0; going && p < walk.paths.size(); ++p) {
    const std::vector<int>& path = walk.paths[p];
    // A new path starts from the top again: the popups the last one opened close.
    while (s_open.size() > 1) s_open.pop_back();
    HMENU current = root;
    bool system = walk.source == MenuWalk::SystemMenu;
    for (size_t level = 0; going && level < path.size(); ++level) {
      const int position = path[level];
      const OpenMenu* open = findOpen(current);
      MenuItem item;
      bool enabled = true;
      int check = 0;
      if (walk.source == MenuWalk::MenuBar && level == 0 && position == kSystemMenuPosition) {
        item = systemMenuItem();
        system = true;
      } else if (open && position >= 0 && static_cast<size_t>(position) < open->item.popup.size()) {
        item = open->item.popup[position];
        enabled = open->enabled[position];
        check = open->checks[position];
      } else {
        going = false; // beyond the menu's end: the menu closes
        break;
      }
      if (item.isSeparator()) {
        going = false;
        break;
      }
      const unsigned flags = MF_HILITE | (item.isPopup() ? MF_POPUP : 0) |
                             (system ? MF_SYSMENU : 0) | (enabled ? 0 : MF_GRAYED) |
                             (check ? MF_CHECKED : 0);
      const unsigned shown =
          item.isPopup() ? static_cast<unsigned>(position < 0 ? 0 : position) : item.id;
      going = send(WM_MENUSELECT, MAKEWPARAM(shown, flags), static_cast<LPARAM>(current));
      if (going && item.isPopup()) {
        current = openPopup(item, position < 0 ? 0 : position, position == kSystemMenuPosition);
        going = current != 0;
      }
      going = going && wait();
      // A command item opens nothing to go further into: the menu closes there.
      if (going && !item.isPopup() && level + 1 < path.size()) going = false;
      const bool last = p + 1 == walk.paths.size() && level + 1 == path.size();
      if (going && last && walk.choose && !item.isPopup() && enabled) {
        chosen = item.id;
        chosenFromSystemMenu = system;
      }
    }
  }
  // A walk cut short (an item that is not there, a separator) chooses nothing.
  if (!going) chosen = 0;

  send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  send(WM_EXITMENULOOP, tracked ? 1 : 0, 0);
  s_open.clear();
  s_running = false;
  if (chosen == 0 || !alive()) return 0;
  if (chosenFromSystemMenu)
    SendMessage(hwnd, WM_SYSCOMMAND, chosen, 0);
  else
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen;
}
