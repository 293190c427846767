/// \file TextControlUI.h
/// Sub-editors that let the user type a value at a place in the model: an edit or combo
/// box opens over the graphic view, the typed text is checked when the user confirms and
/// handed to the tool, or dropped when the user cancels.
#pragma once

#include "canvas/CanvasControls.h"
#include "canvas/Editor.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"

class CanvasMessage;

/// The part of the text editors that does not depend on the kind of control.
class TextControlEditorTemplBase : public Editor {
public:
  using Editor::getCanvas;
  /// The graphic canvas behind an interface, or null when it is no graphic canvas.
  static Canvas* getCanvas(CanvasInterface* canvas);
};

/// An editor over one control (an edit box or a combo box). The edit runs from `create`
/// until the text is accepted or left unchanged, or the edit is cancelled or aborted; the
/// editor then finishes at its next event with its current result: the OK result after an
/// accepted change, the cancel result after a cancel, -2 when nothing changed.
template <class C> class TextControlEditorTempl : public TextControlEditorTemplBase {
public:
  ~TextControlEditorTempl() override;

  /// 1 the OK button (commits), 2 the Cancel button (cancels); other commands are not the
  /// editor's.
  bool onCommand(int id) override;
  EditorResult onMouseMove(MouseEvent* e) override;
  /// A click in the canvas outside the control commits the text (journaled as "EditText");
  /// while a journal older than "1.047" plays, it cancels.
  EditorResult onLButtonDown(MouseEvent* e) override;
  /// Enter commits, Escape cancels.
  EditorResult onChar(unsigned ch, bool shift, bool ctrl) override;
  EditorResult onViewChanged() override;
  void onAbortEditor() override;

  /// The results of an accepted change and of a cancel (both 1 unless set).
  virtual void setRetVals(int okResult, int cancelResult);
  /// Whether the text is a value; otherwise `message` names the problem.
  virtual bool validate(AString text, CanvasMessage* message) = 0;
  /// Applies an accepted text; true when that changed something.
  virtual bool textSet(CanvasInterface* canvas, AString text) = 0;
  /// Told of a cancel and of an abort; true when that changed something.
  virtual bool textCancelled() { return false; }
  virtual bool textAborted() { return false; }

  /// The open control, or null once the edit has ended.
  C* getControl() const { return m_pControl.get(); }
  MFCButtonControl* getOKButton() const { return m_pOKButton.get(); }
  MFCButtonControl* getCancelButton() const { return m_pCancelButton.get(); }
  const AString& getInitialText() const { return m_initialText; }
  int getCurrentResult() const { return m_currentResult; }

protected:
  /// Takes a control that `create` opened (null when none could be), keeps the text as the
  /// initial one and, with debug switch 18 set, adds the OK and Cancel buttons beside it.
  /// Without a control the editor finishes without a change at its next event.
  bool takeControl(CanvasInterface* canvas, Owner<C> control, bool created, const AString& text);
  /// Deletes the control and both buttons.
  void cleanup();

private:
  /// The trimmed text of the control; `onClick` is whether a click commits it.
  void commit(AString text, bool onClick);
  void cancel();
  void placeButtons();
  void updateViews();
  /// The editor's canvas once the stack has loaded it, the one the control was opened over
  /// before.
  CanvasInterface* canvasInterface() const;

  Owner<MFCButtonControl> m_pOKButton;
  Owner<MFCButtonControl> m_pCancelButton;
  Owner<C> m_pControl;
  AString m_initialText;
  CanvasInterface* m_pOpenedOver = nullptr;
  int m_okResult = 1;
  int m_cancelResult = 1;
  int m_currentResult = 0;
};

extern template class TextControlEditorTempl<MFCTextControl>;
extern template class TextControlEditorTempl<MFCComboControl>;

/// A text typed into an edit box.
class TextControlEditor : public TextControlEditorTempl<MFCTextControl> {
public:
  /// Opens the edit box with `text` at the model position; false when it could not open.
  bool create(CanvasInterface* canvas, const AString& text, const double* position, int alignment,
              const double* extent);
};

/// A text typed or chosen in a combo box.
class ComboControlEditor : public TextControlEditorTempl<MFCComboControl> {
public:
  bool create(CanvasInterface* canvas, const AString& text, const Arr<AString>& choices,
              const double* position, int alignment, const double* extent);
};

/// A plain number.
class TextDoubleEditor : public TextControlEditor {
public:
  /// The value is shown with two decimals.
  bool create(CanvasInterface* canvas, double value, const double* position, int alignment,
              const double* extent);
  /// The whole text, trimmed, must read as a finite number; else "Invalid Input".
  bool validate(AString text, CanvasMessage* message) override;
  bool textSet(CanvasInterface* canvas, AString text) override;
  /// The building module applies the number; true when that changed something.
  virtual bool valueSet(CanvasInterface* canvas, double value) = 0;
};

/// A length in the document's display units.
class TextLengthEditor : public TextControlEditor {
public:
  explicit TextLengthEditor(bool allowRadiusMark = false, bool allowNegative = false)
      : m_allowRadiusMark(allowRadiusMark), m_allowNegative(allowNegative) {}
  /// `value` is in internal length units, shown in `units` at `accuracy`.
  bool create(CanvasInterface* canvas, double value, DisplayUnitsType units, int accuracy,
              const double* position, int alignment, const double* extent);
  /// The whole text must read as a length (zero allowed, negative and the radius mark as
  /// the editor was made); else the length parser's message.
  bool validate(AString text, CanvasMessage* message) override;
  /// A length that almost equals the initial value changes nothing.
  bool textSet(CanvasInterface* canvas, AString text) override;
  virtual bool valueSet(CanvasInterface* canvas, double value) = 0;

private:
  bool readLength(const AString& text, double* value, int* messageId) const;

  DisplayUnitsType m_displayUnits = DUT_Millimeters;
  int m_accuracy = 2;
  double m_initialValue = 0.0;
  bool m_allowRadiusMark;
  bool m_allowNegative;
};

/// An angle in the document's angle units (radians inside).
class TextAngleEditor : public TextControlEditor {
public:
  bool create(CanvasInterface* canvas, double value, const AUnits& units, const double* position,
              int alignment, const double* extent);
  /// The whole text must read as an angle; else "Invalid Input".
  bool validate(AString text, CanvasMessage* message) override;
  bool textSet(CanvasInterface* canvas, AString text) override;
  virtual bool valueSet(CanvasInterface* canvas, double value) = 0;

private:
  AUnits m_units;
};
