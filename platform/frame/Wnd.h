/// \file Wnd.h
/// Headless windows: a handle, a parent and children in Z order, a class name, text, an id,
/// shown and enabled states, and a window procedure; plus the focus and the mouse capture.
#pragma once

#include "frame/CmdTarget.h"
#include "frame/FrameMessages.h"
#include "tarnel/AString.h"

#include <vector>

/// A rectangle in pixels.
struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const CRect&) const = default;
};

/// `a` less `b` where what is left is still a rectangle: `b` spans `a` wholly in one
/// direction and cuts off one side in the other (or covers it all, leaving it empty);
/// otherwise `a` as it is. Returns whether anything is left.
bool SubtractRect(CRect* out, const CRect& a, const CRect& b);

/// A window. It lives from Create to DestroyWindow (or its destructor); its handle finds
/// it while it lives and finds nothing after, so that a message for a closed window is
/// skipped. Children are destroyed with their parent; the first child is the top of the Z
/// order. WM_COMMAND reaches OnCommand, which routes the id through OnCmdMsg.
class CWnd : public CCmdTarget {
public:
  CWnd() = default;
  ~CWnd() override;

  /// Makes the window: false when it exists already or the parent is not a live window.
  bool Create(const AString& className, const AString& text, CWnd* parent = nullptr,
              unsigned id = 0, bool visible = true);
  /// Destroys the children (top first), then the window; OnDestroy runs once, while the
  /// handle still finds it. Nothing happens for a window that is not live.
  void DestroyWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  bool IsWindow() const { return m_hWnd != 0; }
  /// The live window of a handle, or null.
  static CWnd* FromHandle(HWND hwnd);
  /// The number of live windows.
  static int liveWindowCount();

  CWnd* GetParent() const { return m_pParent; }
  /// The children, top of the Z order first.
  const std::vector<CWnd*>& getChildren() const { return m_children; }
  /// Moves the window to the top of its siblings' Z order.
  void BringWindowToTop();
  /// The child with the control id, or null.
  CWnd* GetDlgItem(unsigned id) const;
  unsigned GetDlgCtrlID() const { return m_id; }

  const AString& GetClassName() const { return m_className; }
  const AString& GetWindowText() const { return m_text; }
  virtual void SetWindowText(const AString& text) { m_text = text; }

  bool IsWindowVisible() const { return m_visible; }
  /// Shows or hides the window; a maximising command makes it zoomed and a normal, restoring
  /// or minimising one ends that, while a plain show or hide keeps it.
  void ShowWindow(int command);
  int getLastShowCommand() const { return m_lastShow; }
  /// Maximised (zoomed) and minimised (iconic).
  bool IsZoomed() const { return m_zoomed; }
  bool IsIconic() const { return m_iconic; }
  bool IsWindowEnabled() const { return m_enabled; }
  void EnableWindow(bool on) { m_enabled = on; }

  /// The style bits (WS_, and the control's own in the low word); the shown and enabled
  /// states are kept apart, as above.
  unsigned GetStyle() const { return m_style; }
  /// The window's place in its parent, in pixels.
  const CRect& GetWindowRect() const { return m_rect; }
  void MoveWindow(const CRect& rect) { m_rect = rect; }
  /// The weight of the window's font (400 normal, 700 bold).
  int getFontWeight() const { return m_fontWeight; }
  void setFontWeight(int weight) { m_fontWeight = weight; }
  void SetStyle(unsigned style) { m_style = style; }
  void ModifyStyle(unsigned remove, unsigned add) { m_style = (m_style & ~remove) | add; }

  // --- dialog navigation -------------------------------------------------------------------
  /// The children in tab order: the order they were made in.
  std::vector<CWnd*> getChildrenInTabOrder() const;
  /// The next (or, with `previous`, the preceding) control of `control`'s group, wrapping
  /// inside the group; a group starts at a control with WS_GROUP and runs to the next one.
  /// `control` itself when it is alone; null when it is no child of this window.
  CWnd* GetNextDlgGroupItem(CWnd* control, bool previous = false) const;
  /// The controls of `control`'s group in tab order (empty when it is no child).
  std::vector<CWnd*> getDlgGroup(CWnd* control) const;

  // --- focus and capture -------------------------------------------------------------------
  static CWnd* GetFocus();
  /// Gives the window the keyboard focus; returns the window that had it.
  CWnd* SetFocus();
  static CWnd* GetCapture();
  CWnd* SetCapture();
  static void ReleaseCapture();

  /// Sends a message to this window at once (its window procedure).
  LRESULT SendMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
  /// Posts a message to this window's queue; false when the window is not live.
  bool PostMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

  /// The window procedure: WM_COMMAND goes to OnCommand, WM_NOTIFY to OnNotify, WM_CLOSE
  /// destroys the window, anything else to DefWindowProc.
  virtual LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
  /// A command (low word of wParam: the id; high word: 0 menu, 1 accelerator, else a
  /// control's notification code; lParam: the control's handle). Routes the id through
  /// OnCmdMsg with update-before-execute; control notifications go to the map as they are.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void OnDestroy() {}
  /// The keyboard focus moves to (`OnSetFocus`) or away from (`OnKillFocus`) the window; the
  /// other window may be null.
  virtual void OnSetFocus(CWnd* /*previous*/) {}
  virtual void OnKillFocus(CWnd* /*next*/) {}

  /// Sends WM_COMMAND with the control's id and a notification code to the parent.
  void notifyParent(unsigned code);

private:
  HWND m_hWnd = 0;
  CWnd* m_pParent = nullptr;
  std::vector<CWnd*> m_children;
  AString m_className;
  AString m_text;
  unsigned m_id = 0;
  unsigned m_style = 0;
  CRect m_rect;
  int m_fontWeight = 400;
  bool m_visible = false;
  bool m_enabled = true;
  bool m_zoomed = false;
  bool m_iconic = false;
  int m_lastShow = SW_HIDE;
};
