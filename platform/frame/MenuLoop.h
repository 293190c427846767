/// \file MenuLoop.h
/// The menu loop: a menu bar, a window's system menu or a popup opened by a track call,
/// walked as the user walks it. The menu's owner hears each step as a message:
///
/// - WM_ENTERMENULOOP when the loop starts (wParam 1 for a popup opened by a track call);
/// - WM_MENUSELECT each time an item is highlighted (wParam: low word the command id, or the
///   position of a popup; high word the MF_ flags, MF_POPUP, MF_HILITE, MF_GRAYED,
///   MF_CHECKED, MF_SYSMENU; lParam the handle of the menu holding it), and once with
///   the high word 0xFFFF and no menu when the menu closes;
/// - WM_INITMENUPOPUP before a popup opens (wParam its handle; lParam low word its position
///   in its parent, high word 1 for the system menu); a frame's own handling asks the
///   command route for the state of every item, and a greyed item cannot be chosen;
/// - WM_ENTERIDLE (MSGF_MENU, the owner's handle) each time the loop waits for the user's
///   next step;
/// - WM_EXITMENULOOP when it ends (wParam as at the start).
///
/// The item chosen arrives after the loop has ended: a command as WM_COMMAND from a menu
/// (high word 0, no control), an item of the system menu as WM_SYSCOMMAND.
#pragma once

#include "frame/FrameMessages.h"
#include "frame/Resources.h"

#include <cstdint>
#include <functional>
#include <vector>

class CCmdTarget;
class CWnd;

/// A menu's handle while the loop shows it: a number handed out when the menu opens and
/// never reused; 0 is no menu.
using HMENU = uint32_t;

/// A window's system menu: Restore, Move, Size, Minimize, Maximize, a separator, Close.
const CMenu& systemMenu();

/// The position that stands for the system menu at the top of a menu-bar walk.
constexpr int kSystemMenuPosition = -1;

/// A walk through a menu, as the user makes it.
struct MenuWalk {
  enum Source {
    MenuBar,    ///< the owner's menu bar (a top-level kSystemMenuPosition opens the system menu)
    SystemMenu, ///< the owner's system menu, opened at once
    Popup,      ///< a popup menu opened by a track call, opened at once
  };
  Source source = MenuBar;
  /// The paths the user goes along in turn, each a position per level from the top; each
  /// new path closes what the last one opened. The last path's last item is the one chosen.
  std::vector<std::vector<int>> paths;
  /// Whether the last item is chosen (clicked); otherwise the menu is closed without a choice.
  bool choose = true;
  /// Called each time the loop waits for the user's next step, after the owner has been
  /// told (WM_ENTERIDLE): where the user looks at the open menu.
  std::function<void()> waiting;
};

/// Runs the walk on `owner` over `menu` (its bar, or the popup's items for a track call) and
/// answers the command chosen, sent to the owner after the loop. 0 when nothing was chosen:
/// the walk ends on a popup or is not to choose; an item is a separator, greyed, or beyond
/// the menu's end (the loop closes there); the owner went during the loop; or a menu loop
/// runs already (only one at a time, and nothing is sent then).
unsigned trackMenu(CWnd& owner, const CMenu& menu, const MenuWalk& walk);

/// Whether a menu loop runs.
bool isMenuLoopRunning();
/// The open menu of a handle (a popup item: its text and its items; the bar and a track
/// call's popup have no text), or null when no open menu has it.
const MenuItem* openMenuOfHandle(HMENU menu);
/// Greys or checks an item of an open menu (a frame's WM_INITMENUPOPUP does so for every
/// item from the command route); nothing for a handle or position that is not open.
void setMenuItemState(HMENU menu, int position, bool enabled, int check);
/// Whether an open menu's item may be chosen: false when it was greyed, or is not there.
bool isMenuItemEnabled(HMENU menu, int position);
/// Asks the route of `target` for the state of every command item of the open menu and
/// greys the ones nothing enables (the framework's WM_INITMENUPOPUP).
void updateMenuFromRoute(HMENU menu, CCmdTarget& target);
