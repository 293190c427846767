// The context menu of a graphic view window: the running tool's menus, then the view's own
// entries and Cancel, each resource's first submenu appended in turn. The user's choice
// comes from the answer source and goes to the main frame as an ordinary command.

#include "canvas/Editor.h"
#include "frame/AnswerSource.h"
#include "frame/Resources.h"
#include "shell/application/ShellCommands.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"

#include <map>

namespace {

constexpr unsigned kViewContextMenu = 152;
constexpr unsigned kCancelContextMenu = 153;
// The longest entry text a menu takes.
constexpr size_t kMaxMenuText = 128;

MenuItem entry(unsigned id, const wchar_t* text) {
  MenuItem item;
  item.id = id;
  item.text = AString(text);
  return item;
}

MenuItem popupOf(std::vector<MenuItem> items) {
  MenuItem popup;
  popup.text = AString(L"Popup");
  popup.popup = std::move(items);
  return popup;
}

std::map<unsigned, CMenu>& menuResources() {
  static std::map<unsigned, CMenu> menus = [] {
    std::map<unsigned, CMenu> m;
    m[kViewContextMenu] =
        CMenu({popupOf({entry(33185, L"Deactivate &Viewport"), MenuItem(),
                        entry(32912, L"Zoom &In (2x)"), entry(32781, L"Zoom &Out (2x)"),
                        entry(32782, L"Zoom To &Fit"), MenuItem(), entry(32901, L"&Pan to Center"),
                        entry(32932, L"&Previous Pan/Zoom"), entry(33071, L"&Next Pan/Zoom")})});
    m[kCancelContextMenu] = CMenu({popupOf({entry(32793, L"&Cancel")})});
    return m;
  }();
  return menus;
}

// Appends the first submenu of the resource, after a separator when the popup has entries.
void appendFirstSubmenu(std::vector<MenuItem>& popup, unsigned resource) {
  auto found = menuResources().find(resource);
  DBG_ASSERT_MSG(found != menuResources().end(), "Menu load failed!");
  if (found == menuResources().end()) return;
  const std::vector<MenuItem>& items = found->second.items();
  if (items.empty() || !items[0].isPopup()) {
    dbgWarn(__LINE__, __FILE__, "context menu resource not constructed correctly");
    return;
  }
  if (!popup.empty()) popup.push_back(MenuItem());
  for (const MenuItem& item : items[0].popup) {
    if (item.isSeparator()) {
      popup.push_back(MenuItem());
    } else if (!item.isPopup()) {
      MenuItem copy = item;
      if (copy.text.wstr().size() > kMaxMenuText)
        copy.text = AString(copy.text.wstr().substr(0, kMaxMenuText));
      popup.push_back(copy);
    } else {
      DBG_ASSERT_MSG(false, "Unkown menu type");
    }
  }
}

} // namespace

void registerMenuResource(unsigned id, const CMenu& menu) { menuResources()[id] = menu; }

std::vector<MenuItem> MFCView::buildContextMenu() const {
  std::vector<MenuItem> popup;
  if (getDocEditMgr()->getRoot())
    if (Editor* tail = getDocTailEditor()) {
      Arr<int> menus;
      tail->processContextMenu(&menus);
      for (int id : menus) appendFirstSubmenu(popup, static_cast<unsigned>(id));
    }
  appendFirstSubmenu(popup, kViewContextMenu);
  appendFirstSubmenu(popup, kCancelContextMenu);
  return popup;
}

void MFCView::showContextMenu(int x, int y) {
  ++m_contextMenus;
  std::vector<MenuItem> popup = buildContextMenu();
  // The user picks an entry (or none) where the menu opened.
  DialogQuestion question;
  question.kind = DialogQuestion::Dialog;
  question.id = kViewContextMenu;
  question.text = AString(L"Context menu");
  for (const MenuItem& item : popup)
    if (!item.isSeparator())
      question.buttons.append(DialogButton{static_cast<int>(item.id), item.text});
  std::optional<int> chosen;
  if (AnswerSource* source = getAnswerSource()) chosen = source->answer(question);
  if (chosen && question.offers(*chosen)) postCommand(static_cast<unsigned>(*chosen));
  // The pointer is where the menu opened; the click that closes it does not reach the view.
  processMouse(MEK_MouseMove, 0, x, y);
  m_eatActivatingClick = true;
}
