/// \file InCanvasControls.h
/// The headless edit boxes, combo boxes and push buttons that in-canvas editors open over a
/// graphic view window, and the keyboard and clicks that reach them as a user's would.
#pragma once

#include "canvas/CanvasControls.h"
#include "frame/Controls.h"

#include <vector>

class Canvas;
class MFCView;
class ShellEditBox;

/// The child id of every in-canvas edit and combo box: the journal names them by it.
constexpr unsigned kInCanvasBoxId = 2000;

/// The framework windows of the boxes. Enter and Escape go to the view window, Enter
/// recorded as a field character of the box; other characters edit the text, which tells
/// the view window as a typed edit does. While a journal plays the character message
/// forwards the two keys, else the key-down message does.
template <class Control> class ShellBoxWnd : public Control {
public:
  explicit ShellBoxWnd(ShellEditBox* box) : m_pBox(box) {}
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
  ShellEditBox* m_pBox;
};
using ShellEditWnd = ShellBoxWnd<CEdit>;
using ShellComboWnd = ShellBoxWnd<CComboBox>;
extern template class ShellBoxWnd<CEdit>;
extern template class ShellBoxWnd<CComboBox>;

/// What the three kinds of control share: the view window they lie over (null once it has
/// closed), their rectangle in its client pixels and whether they show.
class ShellControl {
public:
  virtual ~ShellControl();
  ShellControl() = default;
  ShellControl(const ShellControl&) = delete;
  ShellControl& operator=(const ShellControl&) = delete;

  MFCView* getWindow() const { return m_pWindow; }
  /// The control's framework window, a child of the view's (dead once that has closed).
  virtual CWnd& controlWnd() = 0;
  const CWnd& controlWnd() const { return const_cast<ShellControl*>(this)->controlWnd(); }
  bool isVisible() const { return controlWnd().IsWindow() && controlWnd().IsWindowVisible(); }
  void getRect(int* left, int* top, int* right, int* bottom) const;

protected:
  /// Joins the window of the canvas and makes the control's window there with the class
  /// name and child id; false when the canvas is no graphic view's.
  bool attach(CanvasInterface* canvas, const wchar_t* className, unsigned id);
  void setRect(int left, int top, int width, int height);
  void setVisible(bool visible) { controlWnd().ShowWindow(visible ? SW_SHOW : SW_HIDE); }

private:
  friend void detachInCanvasControls(MFCView* window);
  MFCView* m_pWindow = nullptr;
};

/// An edit box's window: its text, and the model place it keeps over the view.
class ShellEditBox : public ShellControl {
public:
  const AString& getText() const { return controlWnd().GetWindowText(); }
  /// The program sets the text: no notification.
  void setText(const AString& text) { controlWnd().SetWindowText(text); }
  bool hasFocus() const;
  void takeFocus();
  /// How often the box was given the focus.
  int getFocusRequests() const { return m_focusRequests; }
  /// The user presses a key in the box: its key-down, then its character message.
  void pressKey(wchar_t ch);
  /// A character the box itself takes: printable ones are appended, Backspace (8) takes
  /// the last away; the view window hears of the change.
  void typeChar(wchar_t ch);
  /// Enter or Escape, from the box's key-down or character handler: Enter is recorded as
  /// a field character of the box, then either key goes to the view window's editors.
  void forwardEnterOrEscape(unsigned ch, unsigned repeatCount, unsigned flags);
  /// The box's handling of a key message; false for what goes to the default handling.
  bool handleKeyMessage(unsigned message, WPARAM wParam, LPARAM lParam);

  /// The box's rectangle in client pixels for a text placed at the box's model position
  /// as the canvas shows it now: the text's extent, at least 86 by 26 pixels, centred on
  /// the text layout's box and enlarged by 2 pixels left and right and 1 above and below.
  /// False when the canvas is not the box's window's.
  bool computeControlRect(Canvas* canvas, const AString& text, int* left, int* top, int* right,
                          int* bottom) const;

protected:
  /// Opens the box for `text` at the model `position` along the model `direction`, aligned
  /// as a text is; a combo box measures at least its placeholder and adds its button and
  /// its list to the rectangle.
  bool open(CanvasInterface* canvas, const AString& text, const double* position, int alignment,
            const double* direction, bool combo);
  /// The view changed: the box moves to its model position and keeps its size.
  void follow(Canvas* canvas);

private:
  /// The text the box is measured with: the text it opened with, for a combo box at least
  /// the placeholder's nine characters.
  AString layoutText() const;
  AString m_openedText;
  double m_position[3] = {0, 0, 0};
  double m_direction[3] = {0, 0, 0};
  int m_alignment = 0;
  bool m_combo = false;
  int m_focusRequests = 0;
};

class ShellTextControl : public MFCTextControl, public ShellEditBox {
public:
  CWnd& controlWnd() override { return m_edit; }
  bool create(CanvasInterface* canvas, const AString& text, const double* position, int alignment,
              const double* direction, bool flag) override;
  AString getWindowText() const override { return getText(); }
  void setWindowText(const AString& text) override { setText(text); }
  void setFocus() override { takeFocus(); }
  void getWindowRect(int* left, int* top, int* right, int* bottom) const override {
    getRect(left, top, right, bottom);
  }
  int onViewChanged(CanvasInterface* canvas) override;

private:
  ShellEditWnd m_edit{this};
};

class ShellComboControl : public MFCComboControl, public ShellEditBox {
public:
  CWnd& controlWnd() override { return m_combo; }
  bool create(CanvasInterface* canvas, const AString& text, const Arr<AString>& choices,
              const double* position, int alignment, const double* extent, bool flag) override;
  AString getWindowText() const override { return getText(); }
  void setWindowText(const AString& text) override { setText(text); }
  void setFocus() override { takeFocus(); }
  void getWindowRect(int* left, int* top, int* right, int* bottom) const override {
    getRect(left, top, right, bottom);
  }
  int onViewChanged(CanvasInterface* canvas) override;

  const Arr<AString>& getChoices() const { return m_choices; }
  /// Picks a choice of the list into the box; false for an index outside it.
  bool selectChoice(int index);

private:
  Arr<AString> m_choices;
  ShellComboWnd m_combo{this};
};

class ShellButtonControl : public MFCButtonControl, public ShellControl {
public:
  CWnd& controlWnd() override { return m_button; }
  bool create(CanvasInterface* canvas, const AString& caption, int commandId, int x, int y,
              int width, int height) override;
  void setWindowPos(int x, int y, int width, int height) override { setRect(x, y, width, height); }
  void hide() override { setVisible(false); }

  const AString& getCaption() const { return m_caption; }
  int getCommandId() const { return m_commandId; }
  /// A click on a shown button sends its command to the window; false when nothing took it.
  /// The button may be gone when this returns.
  bool click();

private:
  AString m_caption;
  int m_commandId = 0;
  CButton m_button;
};

/// Installs the maker of these controls for the in-canvas editors.
void registerInCanvasControls();

/// The controls over the window, in the order they were opened.
std::vector<ShellControl*> getInCanvasControls(const MFCView* window);
/// The edit or combo box of the window that has the focus, or null.
ShellEditBox* getFocusedEditBox(const MFCView* window);
/// Types the keys in the window as a user would: while an edit box of the window has the
/// focus the keys are pressed in it (it keeps printable characters and Backspace and hands
/// Enter and Escape to the window); with no box focused they go to the window's editors.
void typeIntoView(MFCView* window, const AString& keys);
/// A command of a control over the window: the running document tool gets it. False when
/// no tool took it.
bool sendControlCommand(MFCView* window, int commandId);
/// The window is closing: its controls stay with their editors but lie over nothing.
void detachInCanvasControls(MFCView* window);
