/// \file InCanvasControls.h
/// The headless edit boxes, combo boxes and push buttons that in-canvas editors open over a
/// graphic view window, and the keyboard and clicks that reach them as a user's would.
#pragma once

#include "canvas/CanvasControls.h"

#include <vector>

class Canvas;
class MFCView;

/// What the three kinds of control share: the view window they lie over (null once it has
/// closed), their rectangle in its client pixels and whether they show.
class ShellControl {
public:
  virtual ~ShellControl();
  ShellControl() = default;
  ShellControl(const ShellControl&) = delete;
  ShellControl& operator=(const ShellControl&) = delete;

  MFCView* getWindow() const { return m_pWindow; }
  bool isVisible() const { return m_visible; }
  void getRect(int* left, int* top, int* right, int* bottom) const;

protected:
  /// Joins the window of the canvas; false when the canvas is no graphic view's.
  bool attach(CanvasInterface* canvas);
  void setRect(int left, int top, int width, int height);
  void setVisible(bool visible) { m_visible = visible; }

private:
  friend void detachInCanvasControls(MFCView* window);
  MFCView* m_pWindow = nullptr;
  int m_rect[4] = {0, 0, 0, 0};
  bool m_visible = false;
};

/// An edit box's window: its text, and the model place it keeps over the view.
class ShellEditBox : public ShellControl {
public:
  const AString& getText() const { return m_text; }
  void setText(const AString& text) { m_text = text; }
  bool hasFocus() const;
  void takeFocus();
  /// How often the box was given the focus.
  int getFocusRequests() const { return m_focusRequests; }
  /// A typed character: printable ones are appended, Backspace (8) takes the last away.
  void typeChar(wchar_t ch);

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
  AString m_text;
  AString m_openedText;
  double m_position[3] = {0, 0, 0};
  double m_direction[3] = {0, 0, 0};
  int m_alignment = 0;
  bool m_combo = false;
  int m_focusRequests = 0;
};

class ShellTextControl : public MFCTextControl, public ShellEditBox {
public:
  bool create(CanvasInterface* canvas, const AString& text, const double* position, int alignment,
              const double* direction, bool flag) override;
  AString getWindowText() const override { return getText(); }
  void setWindowText(const AString& text) override { setText(text); }
  void setFocus() override { takeFocus(); }
  void getWindowRect(int* left, int* top, int* right, int* bottom) const override {
    getRect(left, top, right, bottom);
  }
  int onViewChanged(CanvasInterface* canvas) override;
};

class ShellComboControl : public MFCComboControl, public ShellEditBox {
public:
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
};

class ShellButtonControl : public MFCButtonControl, public ShellControl {
public:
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
};

/// Installs the maker of these controls for the in-canvas editors.
void registerInCanvasControls();

/// The controls over the window, in the order they were opened.
std::vector<ShellControl*> getInCanvasControls(const MFCView* window);
/// The edit or combo box of the window that has the focus, or null.
ShellEditBox* getFocusedEditBox(const MFCView* window);
/// Types the keys in the window as a user would: while an edit box of the window has the
/// focus it takes printable characters and Backspace; Enter, Escape and every key typed
/// with no box focused go to the window's editors.
void typeIntoView(MFCView* window, const AString& keys);
/// A command of a control over the window: the running document tool gets it. False when
/// no tool took it.
bool sendControlCommand(MFCView* window, int commandId);
/// The window is closing: its controls stay with their editors but lie over nothing.
void detachInCanvasControls(MFCView* window);
