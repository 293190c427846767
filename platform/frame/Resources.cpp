// Menus, accelerators and toolbars.

#include "frame/Resources.h"

namespace {
// Finds commands in menus, accelerator tables and toolbars held as plain vectors. Menu searches go
// depth first in menu order, so the first of several items with one id wins, and an item that has
// a popup is searched through but its own id is not compared. The pointers returned lead into
// those vectors and hold only while they stay unchanged.
const MenuItem* findIn(const std::vector<MenuItem>& items, unsigned id) {
  for (const MenuItem& item : items) {
    if (item.isPopup()) {
      if (const MenuItem* found = findIn(item.popup, id)) return found;
    } else if (item.id == id && id != 0) {
      return &item;
    }
  }
  return nullptr;
}
void collect(const std::vector<MenuItem>& items, std::vector<unsigned>& ids) {
  for (const MenuItem& item : items) {
    if (item.isPopup())
      collect(item.popup, ids);
    else if (item.id != 0)
      ids.push_back(item.id);
  }
}
// The path serves as a stack: a position is pushed before its item is tried and popped when that
// fails. For the only item of the second popup, after a first popup of two, it tries 0,0 and 0,1
// and ends as 1,0.
bool pathTo(const std::vector<MenuItem>& items, unsigned id, std::vector<int>& path) {
  for (size_t i = 0; i < items.size(); ++i) {
    path.push_back(static_cast<int>(i));
    const MenuItem& item = items[i];
    if (item.isPopup() ? pathTo(item.popup, id, path) : item.id == id) return true;
    path.pop_back();
  }
  return false;
}
} // namespace

std::vector<int> CMenu::findPath(unsigned id) const {
  std::vector<int> path;
  // Id 0 is refused here because pathTo would match it to the first separator.
  if (id == 0 || !pathTo(m_items, id, path)) path.clear();
  return path;
}

const MenuItem* CMenu::findCommand(unsigned id) const { return findIn(m_items, id); }

std::vector<unsigned> CMenu::commandIds() const {
  std::vector<unsigned> ids;
  collect(m_items, ids);
  return ids;
}

unsigned AcceleratorTable::translate(unsigned virtualKey, unsigned flags) const {
  // The flags are compared whole, so Control with Shift (12) does not match an entry for Control
  // alone (8).
  for (const Accelerator& a : m_keys)
    if (a.virtualKey == virtualKey && a.flags == flags) return a.command;
  return 0;
}

ToolBarButton* CToolBar::findButton(unsigned id) {
  for (ToolBarButton& b : m_buttons)
    if (b.id == id && id != 0) return &b;
  return nullptr;
}
