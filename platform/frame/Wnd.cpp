// Headless windows, their handles, the focus and the capture.

#include "frame/Wnd.h"

#include "frame/MessageQueue.h"

#include <algorithm>
#include <unordered_map>

namespace {
// Never destroyed: windows held by static objects close after everything else.
std::unordered_map<HWND, CWnd*>& liveWindows() {
  static auto* windows = new std::unordered_map<HWND, CWnd*>;
  return *windows;
}
// Handles count up from 0x100 and are not handed out again, so an old handle cannot find a newer
// window, and 0 stays free to mean "no window". The tab order relies on this increasing order too.
HWND s_nextHandle = 0x100;
CWnd* s_pFocus = nullptr;
CWnd* s_pCapture = nullptr;
} // namespace

// By the time this runs the derived part of the object is gone, so OnDestroy called from here
// reaches CWnd's empty version. A derived class that needs its own OnDestroy must have
// DestroyWindow called before this destructor.
CWnd::~CWnd() { DestroyWindow(); }

bool CWnd::Create(const AString& className, const AString& text, CWnd* parent, unsigned id,
                  bool visible) {
  // A non-zero handle marks a live window. DestroyWindow sets it back to 0, so the same object can
  // be created again later.
  if (m_hWnd != 0) return false;
  if (parent && !parent->IsWindow()) return false;
  m_hWnd = s_nextHandle++;
  liveWindows()[m_hWnd] = this;
  m_className = className;
  m_text = text;
  m_id = id;
  m_visible = visible;
  m_lastShow = visible ? SW_SHOW : SW_HIDE;
  m_pParent = parent;
  // A new child goes to the front, the top of the Z order: children made as A, B, C are listed as
  // C, B, A.
  if (parent) parent->m_children.insert(parent->m_children.begin(), this);
  return true;
}

void CWnd::DestroyWindow() {
  // Makes a second call harmless, such as the destructor's after WM_CLOSE has already destroyed
  // the window.
  if (m_hWnd == 0) return;
  // Children go first, each taking itself out of the list.
  while (!m_children.empty()) m_children.front()->DestroyWindow();
  // The children are gone by now, but the handle, the parent and any focus or capture are still in
  // place for the override to use.
  OnDestroy();
  // The focus is dropped without OnKillFocus; clearing both pointers keeps GetFocus and GetCapture
  // from returning a dead window.
  if (s_pFocus == this) s_pFocus = nullptr;
  if (s_pCapture == this) s_pCapture = nullptr;
  // This removal is what shortens the parent's list, and so what ends the loop above when the
  // parent is the one being destroyed.
  if (m_pParent) {
    auto& siblings = m_pParent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_pParent = nullptr;
  }
  liveWindows().erase(m_hWnd);
  m_hWnd = 0;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  auto it = liveWindows().find(hwnd);
  return it == liveWindows().end() ? nullptr : it->second;
}

int CWnd::liveWindowCount() { return static_cast<int>(liveWindows().size()); }

void CWnd::BringWindowToTop() {
  if (!m_pParent) return;
  auto& siblings = m_pParent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.insert(siblings.begin(), this);
}

// Looks at direct children only. When several share an id, the topmost in the Z order wins.
CWnd* CWnd::GetDlgItem(unsigned id) const {
  for (CWnd* child : m_children)
    if (child->m_id == id) return child;
  return nullptr;
}

std::vector<CWnd*> CWnd::getChildrenInTabOrder() const {
  // Handles are handed out in increasing order, so they give the order of making.
  std::vector<CWnd*> ordered = m_children;
  // Sorts a copy, so the Z order stays as it is, and BringWindowToTop does not disturb the tab
  // order.
  std::sort(ordered.begin(), ordered.end(),
            [](const CWnd* a, const CWnd* b) { return a->m_hWnd < b->m_hWnd; });
  return ordered;
}

// With A and C carrying WS_GROUP in the order A, B, C, D, asking for B steps back to A and forward
// to C, giving A and B. If no earlier control has WS_GROUP, the group begins at the first child.
std::vector<CWnd*> CWnd::getDlgGroup(CWnd* control) const {
  const std::vector<CWnd*> order = getChildrenInTabOrder();
  auto at = std::find(order.begin(), order.end(), control);
  if (at == order.end()) return {};
  // Back to the group's first control, then forward to the next group's first.
  auto first = at;
  while (first != order.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
  // The search starts after the control, so its own WS_GROUP does not end its group.
  auto last = at + 1;
  while (last != order.end() && !((*last)->GetStyle() & WS_GROUP)) ++last;
  return std::vector<CWnd*>(first, last);
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, bool previous) const {
  const std::vector<CWnd*> group = getDlgGroup(control);
  if (group.empty()) return nullptr;
  const size_t n = group.size();
  const size_t i =
      static_cast<size_t>(std::find(group.begin(), group.end(), control) - group.begin());
  // Adding n before subtracting keeps the unsigned index from wrapping below zero: in a group of
  // three, the item before index 0 is (0 + 3 - 1) % 3 = 2.
  return group[previous ? (i + n - 1) % n : (i + 1) % n];
}

void CWnd::ShowWindow(int command) {
  // Only the recorded states change here; no message is sent. A minimised window still counts as
  // visible, since only SW_HIDE clears that.
  m_lastShow = command;
  m_visible = command != SW_HIDE;
  switch (command) {
  case SW_SHOWMAXIMIZED:
    m_zoomed = true;
    m_iconic = false;
    break;
  case SW_SHOWNORMAL:
  case SW_RESTORE:
    m_zoomed = false;
    m_iconic = false;
    break;
  case SW_MINIMIZE:
  case SW_SHOWMINIMIZED:
  case SW_SHOWMINNOACTIVE:
    m_zoomed = false;
    m_iconic = true;
    break;
  default: break;
  }
}

bool SubtractRect(CRect* out, const CRect& a, const CRect& b) {
  // Works on a copy and writes the result last, so out may point to a or b.
  CRect r = a;
  const bool spansX = b.left <= a.left && b.right >= a.right;
  const bool spansY = b.top <= a.top && b.bottom >= a.bottom;
  // The comparisons are strict: rectangles that merely share an edge do not meet, and a stays
  // whole.
  const bool meetsX = b.left < a.right && b.right > a.left;
  const bool meetsY = b.top < a.bottom && b.bottom > a.top;
  if (spansX && spansY) {
    r = CRect{};
  } else if (spansX && meetsY) {
    // With a = (0, 0, 100, 50) and b = (0, 0, 100, 20), the top moves to 20 and (0, 20, 100, 50)
    // is left. A band from 20 to 30 would split a in two, so neither branch applies and a is kept.
    if (b.top <= a.top)
      r.top = b.bottom;
    else if (b.bottom >= a.bottom)
      r.bottom = b.top;
  } else if (spansY && meetsX) {
    if (b.left <= a.left)
      r.left = b.right;
    else if (b.right >= a.right)
      r.right = b.left;
  }
  *out = r;
  return r.Width() > 0 && r.Height() > 0;
}

CWnd* CWnd::GetFocus() { return s_pFocus; }

CWnd* CWnd::SetFocus() {
  CWnd* previous = s_pFocus;
  if (!IsWindow() || previous == this) return previous;
  // Set before either window is told, so GetFocus inside OnKillFocus already returns the new
  // holder.
  s_pFocus = this;
  // The window losing the focus hears of it first (an edit box tells its parent); it may
  // move the focus again meanwhile.
  if (previous) previous->OnKillFocus(this);
  // If OnKillFocus moved the focus elsewhere, that nested call has done its own notifying, and
  // this window must not be told it has a focus it no longer holds.
  if (s_pFocus == this) OnSetFocus(previous);
  return previous;
}

CWnd* CWnd::GetCapture() { return s_pCapture; }

CWnd* CWnd::SetCapture() {
  CWnd* previous = s_pCapture;
  if (IsWindow()) s_pCapture = this;
  return previous;
}

void CWnd::ReleaseCapture() { s_pCapture = nullptr; }

LRESULT CWnd::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  // The leading :: picks the global function, which goes by handle; without it the name would find
  // this member again.
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

bool CWnd::PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND: return OnCommand(wParam, lParam) ? 1 : 0;
  case WM_NOTIFY: {
    LRESULT result = 0;
    // The returned bool is dropped: the sender gets only result, which stays 0 unless an override
    // fills it in.
    OnNotify(wParam, lParam, &result);
    return result;
  }
  case WM_CLOSE: DestroyWindow(); return 0;
  default: return DefWindowProc(message, wParam, lParam);
  }
}

LRESULT CWnd::DefWindowProc(unsigned, WPARAM, LPARAM) { return 0; }

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const unsigned id = LOWORD(wParam);
  const unsigned code = HIWORD(wParam);
  // Menus and accelerators (no control) and a button's click update before they execute;
  // any other notification is a message of the control, not a command with a state.
  if (lParam == 0 || code == 0) return routeCommandWithUpdate(*this, id);
  // The handle travels in the pointer-typed argument as a plain number; it must not be
  // dereferenced.
  return OnCmdMsg(id, static_cast<int>(code), reinterpret_cast<void*>(lParam));
}

bool CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT*) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return false;
  // The whole header goes along as the extra argument, so a handler can read the fields of the
  // notification.
  return OnCmdMsg(header->idFrom, header->code, const_cast<NMHDR*>(header));
}

void CWnd::notifyParent(unsigned code) {
  // Sent rather than posted, so the parent's handler runs before this returns. The non-zero handle
  // in lParam tells the parent's OnCommand that a control is speaking; code 0 then still takes the
  // update-first route.
  if (m_pParent) m_pParent->SendMessage(WM_COMMAND, MAKEWPARAM(m_id, code), m_hWnd);
}
