// The in-canvas text editors: opening the control, the roads that end the edit (Enter,
// a click outside the control, the OK and Cancel buttons, Escape, an abort) and the checks
// of numbers, lengths and angles.
//
// Every road that ends the edit first asks whether the control is still open: once the
// text has been accepted, left unchanged or cancelled, a further key, click or button
// changes nothing and the editor finishes with the result it already has.

#include "canvas/TextControlUI.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasMessage.h"
#include "journal/JournalData.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/DocumentDialogs.h"
#include "model/MessageIds.h"
#include "params/Conversions.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "tarnel/VecMath.h"

namespace {

// The buttons are created with these ids, and onCommand tells their clicks apart by them.
constexpr int kCmdOK = 1;
constexpr int kCmdCancel = 2;
// Character codes as onChar receives them: carriage return and escape.
constexpr unsigned kKeyEnter = 13;
constexpr unsigned kKeyEscape = 27;
constexpr int kStrCancel = 33048;
// The buttons beside the control: this far right of it, this big, one below the other.
constexpr int kButtonGap = 6;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 20;

// Selects the replay rules for old journals; commit and onLButtonDown branch on it.
bool playingOlderThan1047() { return JournalMgr::filePlayingIsOlderThan(AString(L"1.047")); }

} // namespace

// --- the controls' maker ---------------------------------------------------------------------

InCanvasControl::~InCanvasControl() = default;
MFCButtonControl::~MFCButtonControl() = default;
CanvasControlMaker::~CanvasControlMaker() = default;

namespace {
// Not owned: set only stores the pointer, so whoever installs a maker must keep it alive for as
// long as a control may be made.
CanvasControlMaker* s_pControlMaker = nullptr;
} // namespace

CanvasControlMaker* CanvasControlMaker::get() { return s_pControlMaker; }
void CanvasControlMaker::set(CanvasControlMaker* maker) { s_pControlMaker = maker; }

// Without a maker the owner comes back empty. The create methods count that as a failed creation,
// and takeControl turns it into the result -2.
Owner<MFCTextControl> MFCTextControl::make() {
  return s_pControlMaker ? s_pControlMaker->newTextControl() : Owner<MFCTextControl>();
}
Owner<MFCComboControl> MFCComboControl::make() {
  return s_pControlMaker ? s_pControlMaker->newComboControl() : Owner<MFCComboControl>();
}
Owner<MFCButtonControl> MFCButtonControl::make() {
  return s_pControlMaker ? s_pControlMaker->newButtonControl() : Owner<MFCButtonControl>();
}

// --- TextControlEditorTemplBase --------------------------------------------------------------

Canvas* TextControlEditorTemplBase::getCanvas(CanvasInterface* canvas) {
  // Null for a null pointer and for a CanvasInterface that is no Canvas; takeControl then makes no
  // buttons.
  return dynamic_cast<Canvas*>(canvas);
}

// --- TextControlEditorTempl ------------------------------------------------------------------

template <class C> TextControlEditorTempl<C>::~TextControlEditorTempl() { cleanup(); }

// The first result is for a text that was accepted and changed something, the second for a
// cancelled edit. An accepted text without effect ends with -2 instead.
template <class C> void TextControlEditorTempl<C>::setRetVals(int okResult, int cancelResult) {
  m_okResult = okResult;
  m_cancelResult = cancelResult;
}

// The common last step of the create methods. It takes over the control, remembers the text that
// commit compares with, and adds the optional buttons. A control whose creation failed is
// destroyed here along with the parameter.
template <class C>
bool TextControlEditorTempl<C>::takeControl(CanvasInterface* canvas, Owner<C> control, bool created,
                                            const AString& text) {
  m_initialText = text;
  m_pOpenedOver = canvas;
  if (!control || !created) {
    // Nowhere to type: the tool gets its parent's control back at the next event.
    m_currentResult = -2;
    return false;
  }
  // From here on the edit counts as open: the key, click and OK handlers test this pointer before
  // they act.
  m_pControl = std::move(control);
  if (DebugModeTable::isSet(debugMode::kTextControlButtons) && getCanvas(canvas)) {
    int left = 0, top = 0, right = 0, bottom = 0;
    m_pControl->getWindowRect(&left, &top, &right, &bottom);
    Owner<MFCButtonControl> ok = MFCButtonControl::make();
    // Each button stays in a local owner until its creation succeeds, so a failed one is dropped
    // at once. Cancel is attempted only after OK exists, which is why placeButtons can return
    // early when there is no OK button.
    if (ok && ok->create(canvas, AString::loadString(msg::kOk), kCmdOK, right + kButtonGap, top,
                         kButtonWidth, kButtonHeight)) {
      m_pOKButton = std::move(ok);
      Owner<MFCButtonControl> cancel = MFCButtonControl::make();
      if (cancel &&
          cancel->create(canvas, AString::loadString(kStrCancel), kCmdCancel, right + kButtonGap,
                         top + kButtonHeight, kButtonWidth, kButtonHeight))
        m_pCancelButton = std::move(cancel);
    }
  }
  return true;
}

// An empty m_pControl marks the edit as ended. Calling this again is harmless, so the destructor
// can run it after any ending.
template <class C> void TextControlEditorTempl<C>::cleanup() {
  m_pControl.reset();
  m_pOKButton.reset();
  m_pCancelButton.reset();
}

// Prefers the canvas the editor has now and falls back on the one it was opened over, which is not
// owned and may be null.
template <class C> CanvasInterface* TextControlEditorTempl<C>::canvasInterface() const {
  if (Canvas* canvas = getCanvas()) return canvas;
  return m_pOpenedOver;
}

template <class C> void TextControlEditorTempl<C>::updateViews() {
  CanvasInterface* canvas = canvasInterface();
  if (ADocument* doc = canvas ? canvas->getADocument() : nullptr)
    doc->updateAllViews(nullptr, 0, nullptr);
}

template <class C> void TextControlEditorTempl<C>::placeButtons() {
  if (!m_pControl || !m_pOKButton) return;
  int left = 0, top = 0, right = 0, bottom = 0;
  m_pControl->getWindowRect(&left, &top, &right, &bottom);
  // The same layout as in takeControl. For a control with right edge 200 and top 50, OK goes to
  // (206, 50) and Cancel to (206, 70), directly below it.
  m_pOKButton->setWindowPos(right + kButtonGap, top, kButtonWidth, kButtonHeight);
  if (m_pCancelButton)
    m_pCancelButton->setWindowPos(right + kButtonGap, top + kButtonHeight, kButtonWidth,
                                  kButtonHeight);
}

// Accepts the text or leaves the edit open, and records the outcome in m_currentResult: -2 when
// nothing changed, 0 when validate refuses the text, m_okResult when textSet reports a change. The
// text is passed by value, so it outlives the control it was read from.
template <class C> void TextControlEditorTempl<C>::commit(AString text, bool onClick) {
  // A click always treats an unchanged text as no change; Enter does too, except for
  // journals recorded before that rule, which validated and set it again.
  if ((onClick || !playingOlderThan1047()) && text == m_initialText) {
    cleanup();
    m_currentResult = -2;
    return;
  }
  // Starts with the general message; validate may put a more specific id in its place, as the
  // length editor does.
  CanvasMessage message(msg::kInvalidInput);
  if (!validate(text, &message)) {
    message.messageBox(MB_OK, 0);
    // The refused text stays in the control, which gets the focus back so that the user can
    // correct it.
    if (m_pControl) m_pControl->setFocus();
    m_currentResult = 0;
    return;
  }
  // The value is set while the control still exists, but the views are updated only after cleanup,
  // so they redraw without the control.
  bool changed = textSet(canvasInterface(), text);
  cleanup();
  if (changed) {
    updateViews();
    m_currentResult = m_okResult;
  } else {
    m_currentResult = -2;
  }
}

// textCancelled runs before the control goes, and its return value decides whether the views need
// an update.
template <class C> void TextControlEditorTempl<C>::cancel() {
  bool changed = textCancelled();
  cleanup();
  if (changed) updateViews();
  m_currentResult = m_cancelResult;
}

template <class C> bool TextControlEditorTempl<C>::onCommand(int id) {
  if (id == kCmdOK) {
    // Once the control is gone, OK leaves the result as it is, yet the click still counts as
    // handled.
    if (m_pControl) commit(m_pControl->getWindowText().trimmed(), false);
    return true;
  }
  if (id == kCmdCancel) {
    // The Cancel button ends the edit as Escape does; the button itself, whose click this
    // is, only hides and goes with the editor.
    if (m_pControl) {
      bool changed = textCancelled();
      m_pControl.reset();
      m_pOKButton.reset();
      if (changed) updateViews();
    }
    if (m_pCancelButton) m_pCancelButton->hide();
    m_currentResult = m_cancelResult;
    return true;
  }
  return false;
}

// onCommand returns only whether it handled the id, so a result set by a button, or by a failed
// creation, reaches the tool through the next event, often this one.
template <class C> EditorResult TextControlEditorTempl<C>::onMouseMove(MouseEvent*) {
  return m_currentResult;
}

template <class C> EditorResult TextControlEditorTempl<C>::onLButtonDown(MouseEvent*) {
  if (!m_pControl) return m_currentResult;
  // In these older journals a click outside the control cancelled the edit instead of accepting
  // the text, so replay must do the same.
  if (playingOlderThan1047()) {
    cancel();
    return m_currentResult;
  }
  AString text = m_pControl->getWindowText().trimmed();
  JournalDataNamed<JournalDataAttribute> journaled(L"EditText", L"1.063");
  journaled.m_value = text;
  journaled.lookAhead(JournalData::MC_Replace);
  // Commits the value held by the journal object after lookAhead, not the local text, so a value
  // the journal put there is the one that gets set.
  commit(journaled.m_value, true);
  return m_currentResult;
}

// Enter accepts and Escape cancels; other characters only return the current result.
template <class C> EditorResult TextControlEditorTempl<C>::onChar(unsigned ch, bool, bool) {
  if (!m_pControl) return m_currentResult;
  if (ch == kKeyEnter)
    commit(m_pControl->getWindowText().trimmed(), false);
  else if (ch == kKeyEscape)
    cancel();
  return m_currentResult;
}

template <class C> EditorResult TextControlEditorTempl<C>::onViewChanged() {
  if (m_pControl) {
    // The control must move first, because placeButtons reads its new rectangle.
    m_pControl->onViewChanged(canvasInterface());
    placeButtons();
  }
  return m_currentResult;
}

// Calls textAborted rather than textCancelled, so a derived editor can tell the two apart. An
// abort returns no result, so m_currentResult stays untouched.
template <class C> void TextControlEditorTempl<C>::onAbortEditor() {
  bool changed = textAborted();
  cleanup();
  if (changed) updateViews();
}

// The template's members are defined in this source file, so each control type needs an explicit
// instantiation here; a further type without one would fail to link.
template class TextControlEditorTempl<MFCTextControl>;
template class TextControlEditorTempl<MFCComboControl>;

// --- the editors -------------------------------------------------------------------------------

bool TextControlEditor::create(CanvasInterface* canvas, const AString& text, const double* position,
                               int alignment, const double* extent) {
  Owner<MFCTextControl> control = MFCTextControl::make();
  // Evaluated before the move in the next statement, which empties `control`. A null control
  // short-circuits to false.
  bool created = control && control->create(canvas, text, position, alignment, extent, true);
  return takeControl(canvas, std::move(control), created, text);
}

bool ComboControlEditor::create(CanvasInterface* canvas, const AString& text,
                                const Arr<AString>& choices, const double* position, int alignment,
                                const double* extent) {
  Owner<MFCComboControl> control = MFCComboControl::make();
  bool created =
      control && control->create(canvas, text, choices, position, alignment, extent, true);
  return takeControl(canvas, std::move(control), created, text);
}

bool TextDoubleEditor::create(CanvasInterface* canvas, double value, const double* position,
                              int alignment, const double* extent) {
  // The text shows two decimals, so 2.345678 appears as 2.35. If it is left alone, commit finds
  // the same text and does not call valueSet, so the finer value is not overwritten; only the
  // older journals go on to set it.
  return TextControlEditor::create(canvas, AString::format(L"%.2f", value), position, alignment,
                                   extent);
}

// The number must be the whole text: "12abc", "nan" and "inf" are no numbers a user meant.
bool TextDoubleEditor::validate(AString text, CanvasMessage* message) {
  double value = 0.0;
  if (text.trimmed().toDouble(value)) return true;
  message->m_messageId = msg::kInvalidInput;
  return false;
}

// Expects a text that validate has accepted and reads it in the same way. What valueSet returns
// tells commit whether anything changed.
bool TextDoubleEditor::textSet(CanvasInterface* canvas, AString text) {
  double value = 0.0;
  bool read = text.trimmed().toDouble(value);
  DBG_ASSERT_MSG(read, "a number that was accepted reads again");
  return valueSet(canvas, value);
}

bool TextLengthEditor::create(CanvasInterface* canvas, double value, DisplayUnitsType units,
                              int accuracy, const double* position, int alignment,
                              const double* extent) {
  // Units and accuracy are kept because readLength must interpret the typed text by the same
  // settings that formatted it.
  m_displayUnits = units;
  m_accuracy = accuracy;
  m_initialValue = value;
  AString text;
  formatLength(units, accuracy, value, &text, false, false, false, false);
  return TextControlEditor::create(canvas, text, position, alignment, extent);
}

// Shared by validate, which passes no value, and textSet, which passes no message id, so both
// judge a text by the same rules.
bool TextLengthEditor::readLength(const AString& text, double* value, int* messageId) const {
  return isLength(m_displayUnits, m_accuracy, text, value, messageId, true, nullptr,
                  m_allowRadiusMark, m_allowNegative, true);
}

bool TextLengthEditor::validate(AString text, CanvasMessage* message) {
  // Stays in force if readLength fails without giving an id of its own.
  int messageId = msg::kInvalidInput;
  if (readLength(text, nullptr, &messageId)) return true;
  message->m_messageId = static_cast<unsigned>(messageId);
  return false;
}

bool TextLengthEditor::textSet(CanvasInterface* canvas, AString text) {
  double value = 0.0;
  bool read = readLength(text, &value, nullptr);
  DBG_ASSERT_MSG(read, "a length that was accepted reads again");
  // A text can differ and still mean the same length, such as 1.50 typed over 1.5. Returning false
  // makes commit end with -2 and leaves the model alone.
  if (almostEqual(value, m_initialValue)) return false;
  return valueSet(canvas, value);
}

bool TextAngleEditor::create(CanvasInterface* canvas, double value, const AUnits& units,
                             const double* position, int alignment, const double* extent) {
  // Kept for validate and textSet, which read the text back in the units it was formatted with.
  m_units = units;
  AString text;
  formatAngle(units, value, &text);
  return TextControlEditor::create(canvas, text, position, alignment, extent);
}

bool TextAngleEditor::validate(AString text, CanvasMessage* message) {
  double radians = 0.0;
  if (isAngle(m_units, text, &radians, true, nullptr)) return true;
  message->m_messageId = msg::kInvalidInput;
  return false;
}

// Unlike the length editor, this does not compare with the initial value: an equal angle typed
// differently still reaches valueSet, which decides whether it is a change.
bool TextAngleEditor::textSet(CanvasInterface* canvas, AString text) {
  double radians = 0.0;
  bool read = isAngle(m_units, text, &radians, true, nullptr);
  DBG_ASSERT_MSG(read, "an angle that was accepted reads again");
  return valueSet(canvas, radians);
}
