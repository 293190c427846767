/// \file CanvasControls.h
/// The edit box, combo box and push button windows that in-canvas editors open over a
/// graphic view window. The window framework makes them (the shell registers its maker);
/// the editors own them and see them only through these classes.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

class CanvasInterface;

/// What edit and combo boxes share: their window text, focus and rectangle, and following
/// the view when it changes.
class InCanvasControl {
public:
  virtual ~InCanvasControl();

  virtual AString getWindowText() const = 0;
  virtual void setWindowText(const AString& text) = 0;
  virtual void setFocus() = 0;
  /// The window rectangle in client pixels of the view window.
  virtual void getWindowRect(int* left, int* top, int* right, int* bottom) const = 0;
  /// The view moved: the control is placed again at its model position.
  virtual int onViewChanged(CanvasInterface* canvas) = 0;
};

/// An edit box over a canvas.
class MFCTextControl : public InCanvasControl {
public:
  /// Opens the box with `text` at the model `position` with the model `extent` (a vector
  /// whose view-plane size is the box's), aligned as a text is (`alignment`'s horizontal
  /// bits 0 left, 2 right, 6 centre; vertical 0 top, 8 bottom). `flag` is the edit box's own
  /// (the in-canvas editors pass true). False when there is no window to open it in.
  virtual bool create(CanvasInterface* canvas, const AString& text, const double* position,
                      int alignment, const double* extent, bool flag) = 0;
  /// A new edit box from the registered maker; null without one.
  static Owner<MFCTextControl> make();
};

/// A combo box over a canvas: an edit box with a list of choices.
class MFCComboControl : public InCanvasControl {
public:
  virtual bool create(CanvasInterface* canvas, const AString& text, const Arr<AString>& choices,
                      const double* position, int alignment, const double* extent, bool flag) = 0;
  static Owner<MFCComboControl> make();
};

/// A push button over a canvas; a click sends its command id to the view window.
class MFCButtonControl {
public:
  virtual ~MFCButtonControl();
  /// In client pixels of the canvas's view window.
  virtual bool create(CanvasInterface* canvas, const AString& caption, int commandId, int x, int y,
                      int width, int height) = 0;
  virtual void setWindowPos(int x, int y, int width, int height) = 0;
  virtual void hide() = 0;
  static Owner<MFCButtonControl> make();
};

/// Makes the controls; the window framework registers one at start-up.
class CanvasControlMaker {
public:
  virtual ~CanvasControlMaker();
  virtual Owner<MFCTextControl> newTextControl() = 0;
  virtual Owner<MFCComboControl> newComboControl() = 0;
  virtual Owner<MFCButtonControl> newButtonControl() = 0;

  /// The registered maker, or null: no control can be opened then.
  static CanvasControlMaker* get();
  /// Not owned; null removes it.
  static void set(CanvasControlMaker* maker);
};
