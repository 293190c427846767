// Control events: what a user did to one control of a journaled window, recorded from the
// window's core and replayed into the live window that the event's locator finds again.

#include "dialogs/JournalControls.h"

#include "dialogs/ADialog.h"
#include "dialogs/ADialogBar.h"
#include "dialogs/APropertySheet.h"
#include "frame/Controls.h"
#include "frame/MessageQueue.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"
#include "journal/XJournal.h"
#include "shell/journaling/MFCDialogCore.h"
#include "shell/journaling/WindowJournal.h"
#include "tarnel/Debug.h"
#include "tarnel/UIEmulator.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Indexed by JournalDialog::DialogType. The names are written into journals and compared exactly
// when read back, so a changed spelling would stop existing journals from playing. Entry 0 also
// serves for values out of range.
constexpr const wchar_t* kTypeNames[6] = {L"Invalid",  L"ToolBar", L"Modal",
                                          L"Modeless", L"View",    L"Page"};
// Indexed by ControlType and written into journals. The names from CheckBox to RadioButton are
// also the script verbs that registerControlEvents adds.
constexpr const wchar_t* kKindNames[8] = {L"InvalidControl", L"CheckBox", L"ComboBox",
                                          L"Edit",           L"ListBox",  L"PushButton",
                                          L"RadioButton",    L"Grid"};
// Indexed by NotificationType; setNotificationByName turns the written name back into its index.
constexpr const wchar_t* kNotificationNames[6] = {
    L"InvalidNotificationType", L"Select", L"Change", L"SetRow", L"DblClick", L"Check"};
// Joins the selected items of a multiple-selection list, and their occurrence numbers in the same
// order.
constexpr const wchar_t* kItemSeparator = L" && ";
// The notification code of a changed check mark in a check list: recorded as Check and sent again
// on replay.
constexpr unsigned kCheckChange = 40;
// The views list of the views dialogs, whose items are view titles.
constexpr unsigned kViewsList = 1070;
// The lParam of a WM_CHAR for Enter: repeat count 1 in the low word, scan code 0x1C in the bits
// above it.
constexpr LPARAM kEnterKeyData = 0x1C0001;
constexpr unsigned kEscapeKey = 27;
// The same layout for Escape: repeat count 1, scan code 1.
constexpr LPARAM kEscapeKeyData = 0x010001;

// Null until setActiveViewCoreFinder is called. Until then a view event finds no window, and its
// playback stops with a message.
ActiveViewCoreFinder s_viewCoreFinder = nullptr;
// Null until setGridFactory is called; create() throws UnknownControlType for a grid while it is.
JournalDialogControl::GridFactory s_gridFactory = nullptr;

// Ignores case but needs equal lengths. Used for window class names and for page titles.
bool equalNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// The journal's recording file; a broken invariant when nothing records.
JournalFile* recording() {
  DBG_ASSERT_MSG(JournalMgr::isNowRecording(),
                 "control events are made only while a journal records");
  return JournalMgr::recordingFile();
}

// Each prefix is four characters long, blank included, and playback cuts off exactly four. A state
// other than 0, 1 or 2 is written as "[!] ", which stateOfPrefix does not accept.
AString checkPrefix(int state) {
  switch (state) {
  case 0: return AString(L"[ ] ");
  case 1: return AString(L"[X] ");
  case 2: return AString(L"[?] ");
  default: return AString(L"[!] ");
  }
}

// The check state of a prefix, or -1 for none of the three.
int stateOfPrefix(const std::wstring& prefix) {
  if (prefix == L"[ ] ") return 0;
  if (prefix == L"[X] ") return 1;
  if (prefix == L"[?] ") return 2;
  return -1;
}

// "A && B" gives "A" and "B". An empty text gives one empty piece rather than none, so callers
// test for an empty text before they split.
std::vector<std::wstring> splitItems(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  const std::wstring sep = kItemSeparator;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    if (at == std::wstring::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
}

// Stops playback at the given journal line. The methods that replay an event return after calling
// it, so an event that could not be matched sends no notification to the dialog.
void stop(const AString& message, int line) {
  JournalMgr::reportOutOfSequenceAndStopPlayback(message, line);
}

} // namespace

void setActiveViewCoreFinder(ActiveViewCoreFinder finder) { s_viewCoreFinder = finder; }

// --- locators ------------------------------------------------------------------------------------

namespace {

// The locators hold a type and a dialog id, not a window. liveCore() looks the window up whenever
// it is asked, so an event can be built before its window exists.
class ToolBarLocator : public JournalDialogLocator {
public:
  using JournalDialogLocator::JournalDialogLocator;
  MFCDialogCore* liveCore() const override {
    ADialogBar* bar = ADialogBar::findBar(getDialogId());
    return bar ? bar->journalCore() : nullptr;
  }
};

class WindowLocator : public JournalDialogLocator {
public:
  using JournalDialogLocator::JournalDialogLocator;
  MFCDialogCore* liveCore() const override {
    // A modal event goes to the topmost modal dialog, whatever id the journal names. A modeless
    // dialog is found by its id and must be open.
    if (getType() == JournalDialog::Modal) return MFCDialogCore::s_pModalTop;
    ADialog* dialog = ADialog::findDialog(getDialogId());
    return dialog && dialog->isWindowOpen() ? dialog->journalCore() : nullptr;
  }
};

class ViewLocator : public JournalDialogLocator {
public:
  using JournalDialogLocator::JournalDialogLocator;
  MFCDialogCore* liveCore() const override {
    // The recorded id plays no part here; the finder alone decides which core stands for the view.
    return s_viewCoreFinder ? s_viewCoreFinder() : nullptr;
  }
};

class PageLocator : public JournalDialogLocator {
public:
  using JournalDialogLocator::JournalDialogLocator;
  MFCDialogCore* liveCore() const override {
    // Finds the page that is active now in the topmost modal property sheet. An event on another
    // page therefore needs a PropPageActivate event played before it.
    APropertySheet* sheet = APropertySheet::ofCore(MFCDialogCore::s_pModalTop);
    APropertyPage* page = sheet ? sheet->getActivePage() : nullptr;
    return page ? page->dialogCore() : nullptr;
  }
};

} // namespace

const wchar_t* JournalDialogLocator::typeName(JournalDialog::DialogType type) {
  return type >= 0 && type <= 5 ? kTypeNames[type] : kTypeNames[0];
}

JournalDialog::DialogType JournalDialogLocator::typeOfName(const AString& name) {
  // Starts at 1, so the text "Invalid" and an unknown name both come out as Invalid.
  for (int i = 1; i <= 5; ++i)
    if (name.wstr() == kTypeNames[i]) return static_cast<JournalDialog::DialogType>(i);
  return JournalDialog::Invalid;
}

// Throws UnknownDialogType for Invalid and for any value without a case, so a returned locator is
// never null.
std::unique_ptr<JournalDialogLocator> JournalDialogLocator::create(JournalDialog::DialogType type,
                                                                   unsigned dialogId) {
  switch (type) {
  case JournalDialog::ToolBar: return std::make_unique<ToolBarLocator>(type, dialogId);
  case JournalDialog::Modal:
  case JournalDialog::Modeless: return std::make_unique<WindowLocator>(type, dialogId);
  case JournalDialog::View: return std::make_unique<ViewLocator>(type, dialogId);
  case JournalDialog::Page: return std::make_unique<PageLocator>(type, dialogId);
  default: throw UnknownDialogType();
  }
}

// Reads back what descriptor() wrote. From "Modal , Go To View , 338 , ..." the text before the
// first blank gives the type, and idOfDescriptor supplies the id. The title is not restored, so a
// locator built here describes itself without one.
std::unique_ptr<JournalDialogLocator>
JournalDialogLocator::fromDescriptor(const AString& descriptor) {
  const std::wstring& d = descriptor.wstr();
  const size_t firstBlank = d.find(L' ');
  const JournalDialog::DialogType type = typeOfName(AString(d.substr(0, firstBlank)));
  int id = 0;
  if (type == JournalDialog::Invalid || !JournalItem::idOfDescriptor(descriptor, id))
    throw UnknownDialogType();
  return create(type, static_cast<unsigned>(id));
}

AString JournalDialogLocator::descriptor() const {
  // Written as a signed number, so an id of 0xFFFFFFFF appears as -1; fromDescriptor casts it back
  // to unsigned.
  const int id = static_cast<int>(m_dialogId);
  if (m_title.isEmpty())
    return AString::format(L"%s , %d , %s", typeName(m_type), id,
                           symbolOfId(id, ResourceKind::Dialog).c_str());
  return AString::format(L"%s , %s , %d , %s", typeName(m_type), m_title.c_str(), id,
                         symbolOfId(id, ResourceKind::Dialog).c_str());
}

// Null means that playback has already been stopped with a message, so the caller just returns. A
// core whose window is gone counts as missing, like no core at all.
MFCDialogCore* JournalDialogLocator::findDialogCore(int line) const {
  MFCDialogCore* core = liveCore();
  if (!core || !core->dialogWindow() || !core->dialogWindow()->IsWindow()) {
    const int id = static_cast<int>(m_dialogId);
    stop(AString::format(L"Dialog window not present for resource: %d %s", id,
                         symbolOfId(id, ResourceKind::Dialog).c_str()),
         line);
    return nullptr;
  }
  return core;
}

// --- the control event ---------------------------------------------------------------------------

JournalDialogControl::JournalDialogControl(ControlType kind, JournalFile* file,
                                           std::unique_ptr<JournalDialogLocator> locator,
                                           unsigned controlId)
    : JournalControl(file, controlId), m_kind(kind) {
  setLocator(std::move(locator));
}

JournalDialogControl::~JournalDialogControl() = default;

// The modal scope is derived from the locator, so the two are set together here. This matters for
// events built by the script verbs, which are created without a locator and get one afterwards.
void JournalDialogControl::setLocator(std::unique_ptr<JournalDialogLocator> locator) {
  m_pLocator = std::move(locator);
  setInModalScope(m_pLocator && m_pLocator->getType() == JournalDialog::Modal);
}

const wchar_t* JournalDialogControl::kindName(ControlType kind) {
  return kind >= 0 && kind <= 7 ? kKindNames[kind] : kKindNames[0];
}

JournalDialogControl::ControlType JournalDialogControl::kindOfName(const AString& name) {
  for (int i = 1; i <= 7; ++i)
    if (name.wstr() == kKindNames[i]) return static_cast<ControlType>(i);
  return InvalidControl;
}

const wchar_t* JournalDialogControl::notificationName(NotificationType n) {
  return n >= 0 && n <= 5 ? kNotificationNames[n] : kNotificationNames[0];
}

// Returns false for an unknown name and leaves the notification unchanged.
bool JournalDialogControl::setNotificationByName(const AString& name) {
  for (int i = 1; i <= 5; ++i)
    if (name.wstr() == kNotificationNames[i]) {
      m_notification = static_cast<NotificationType>(i);
      return true;
    }
  return false;
}

void JournalDialogControl::setGridFactory(GridFactory factory) { s_gridFactory = factory; }

// Takes ownership of the locator. Throws UnknownControlType for a kind without a class here, and
// for a grid while no factory is set.
std::unique_ptr<JournalDialogControl>
JournalDialogControl::create(ControlType kind, JournalFile* file,
                             std::unique_ptr<JournalDialogLocator> locator, unsigned id) {
  switch (kind) {
  case CheckBox: return std::make_unique<JournalCheckBox>(file, std::move(locator), id);
  case ComboBox: return std::make_unique<JournalComboBox>(file, std::move(locator), id);
  case Edit: return std::make_unique<JournalEdit>(file, std::move(locator), id);
  case ListBox: return std::make_unique<JournalListBox>(file, std::move(locator), id);
  case PushButton: return std::make_unique<JournalPushButton>(file, std::move(locator), id);
  case RadioButton: return std::make_unique<JournalRadioButton>(file, std::move(locator), id);
  case Grid:
    if (s_gridFactory)
      return std::unique_ptr<JournalDialogControl>(s_gridFactory(file, std::move(locator), id));
    throw UnknownControlType();
  default: throw UnknownControlType();
  }
}

// The window class decides first. A control of another class is judged by its button style, so a
// class that needs its own kind must be tested before the switch.
JournalDialogControl::ControlType JournalDialogControl::classify(const CWnd& control) {
  const std::wstring& cls = control.GetClassName().wstr();
  if (equalNoCase(cls, L"ComboBox")) return ComboBox;
  if (equalNoCase(cls, L"ListBox")) return ListBox;
  if (equalNoCase(cls, L"Edit")) return Edit;
  if (equalNoCase(cls, L"GXWND")) return Grid;
  // The low four bits of a Windows button's style hold its type: 2 and 3 are the plain and
  // automatic check box, 4 and 9 the plain and automatic radio button. Type 7, the group box, has
  // no case and gives InvalidControl, which create() rejects.
  switch (control.GetStyle() & 0xF) {
  case 0:
  case 1:
  case 5:
  case 6:
  case 8:
  case 11: return PushButton;
  case 2:
  case 3: return CheckBox;
  case 4:
  case 9: return RadioButton;
  default: return InvalidControl;
  }
}

// Makes the event for a control the user acts on; registered as the journal's dialog item factory.
// The caller owns the returned event. Null means that nothing is recorded for this control.
JournalControl* JournalDialogControl::recordForDialogItem(MFCDialogCore* core, unsigned controlId) {
  JournalFile* file = recording();
  if (!core || !file) return nullptr;
  std::unique_ptr<JournalDialogLocator> locator =
      JournalDialogLocator::create(core->windowType(), core->dialogId());
  CWnd* window = core->dialogWindow();
  CWnd* control = window ? window->GetDlgItem(controlId) : nullptr;
  if (!control) return nullptr;
  // The title is taken now, while the window is open, since the descriptor is written from the
  // stored copy.
  locator->setTitle(window->GetWindowText());
  try {
    return create(classify(*control), file, std::move(locator), controlId).release();
  } catch (const UnknownControlType&) {
    // A control the journal has no kind for (a group box): the user's click is not recorded.
    return nullptr;
  }
}

AString JournalDialogControl::controlText() const { return m_controlText; }

// A control with a text gives "Open View, 1071 , " and the id's symbol; one without starts at the
// id. The text is there for the reader: playback finds the control by its id.
AString JournalDialogControl::descriptor() const {
  const AString text = controlText();
  const int id = static_cast<int>(getControlId());
  if (!text.isEmpty())
    return AString::format(L"%s, %d , %s", text.c_str(), id,
                           symbolOfId(id, ResourceKind::Control).c_str());
  return AString::format(L"%d , %s", id, symbolOfId(id, ResourceKind::Control).c_str());
}

JournalDialogControl* JournalDialogControl::recordNotification(MFCDialogCore*, NotificationType) {
  return nullptr;
}

void JournalDialogControl::play() {
  DBG_ASSERT_MSG(false, "every kind of control event plays itself");
}

// Starts the script line of every kind here: the verb, the window and the control, with a script
// line continuation between the two descriptors. An example is QelJrn.PushButton "Modal , Go To
// View , 338 , ..." followed by "Open View, 1071 , ...". The quotes inside are doubled by vbQuote
// so that each descriptor stays one literal; write() adds the kind's own arguments.
AString JournalDialogControl::linePrefix() const {
  return AString::format(L"QelJrn.%s \"%s\" _\n         , \"%s\"", kindName(m_kind),
                         vbQuote(m_pLocator ? m_pLocator->descriptor() : AString()).c_str(),
                         vbQuote(descriptor()).c_str());
}

// Finds both the live window and the control. A non-null result guarantees that `control` is set
// too; on null the caller returns without acting.
MFCDialogCore* JournalDialogControl::playCore(CWnd** control) const {
  *control = nullptr;
  if (!m_pLocator) return nullptr;
  MFCDialogCore* core = m_pLocator->findDialogCore(m_line);
  if (!core) return nullptr;
  *control = core->dialogWindow()->GetDlgItem(getControlId());
  if (!*control) {
    // The journal names a control the live window does not have: it no longer matches.
    stop(AString::format(L"control %s not present in dialog %s", descriptor().c_str(),
                         m_pLocator->descriptor().c_str()),
         m_line);
    return nullptr;
  }
  return core;
}

// Sends the WM_COMMAND the control's parent would get: the control id in the low word, the code in
// the high word and the control's handle as lParam. In Windows, calls such as SetCheck and
// SetCurSel send no notification themselves, so without this the dialog would not learn of the
// replayed change.
void JournalDialogControl::replayNotification(MFCDialogCore* core, CWnd* control,
                                              unsigned code) const {
  core->replayMessage(WM_COMMAND, MAKEWPARAM(getControlId(), code),
                      static_cast<LPARAM>(control->GetSafeHwnd()));
}

namespace {
// A training lesson shows the control an event is about to act on, once per event, before
// it acts; a plain playback shows nothing.
void showInLesson(JournalEvent& event, UIEmulatorItem::Kind kind, CWnd* control,
                  const AString& text = AString()) {
  JournalFile* file = JournalMgr::playingFile();
  // Mode 1 is a training lesson. An item already attached means that this event has been shown.
  if (!file || file->getMode() != 1 || event.uiItem()) return;
  auto item = std::make_unique<UIEmulatorItem>();
  item->kind = kind;
  item->window = control->GetSafeHwnd();
  item->id = control->GetDlgCtrlID();
  item->text = text;
  event.setUIItem(std::move(item));
  control->SetFocus();
  event.animate();
}

// The text a button shows, taken when the event records (the descriptor names it).
AString buttonText(MFCDialogCore* core, unsigned id) {
  // Gives an empty text when the window or the control is missing, and the descriptor then starts
  // at the id.
  CWnd* window = core ? core->dialogWindow() : nullptr;
  CWnd* control = window ? window->GetDlgItem(id) : nullptr;
  return control ? control->GetWindowText() : AString();
}
} // namespace

// Escape alone is written. A line without a key therefore stands for Enter when it is played in an
// in-canvas box.
AString JournalDialogControl::endingKeySuffix() const {
  return m_endingKey == kEscapeKey ? AString::format(L" , %u", kEscapeKey) : AString();
}

// Sends Escape when that was recorded, else Enter. A field that takes Enter as a line break gets
// none, because the key would add a line to its text instead of ending it.
void JournalDialogControl::sendEndingKey(CWnd& field, bool wantsReturn) const {
  if (m_endingKey == kEscapeKey)
    field.SendMessage(WM_CHAR, kEscapeKey, kEscapeKeyData);
  else if (!wantsReturn)
    field.SendMessage(WM_CHAR, 13, kEnterKeyData);
}

// --- check boxes ---------------------------------------------------------------------------------

JournalControl* JournalCheckBox::fieldCommand(MFCDialogCore* core, unsigned, HWND) {
  return recordNotification(core, Select);
}

JournalDialogControl* JournalCheckBox::recordNotification(MFCDialogCore* core, NotificationType n) {
  m_notification = n;
  m_controlText = buttonText(core, getControlId());
  auto* button = dynamic_cast<CButton*>(core->dialogWindow()->GetDlgItem(getControlId()));
  // Any nonzero check state is recorded as checked.
  m_checked = button && button->GetCheck() != 0;
  return this;
}

// Adds True or False as the third argument, which the CheckBox verb reads back into m_checked.
void JournalCheckBox::write(JournalOutput& out) {
  out << (linePrefix() + AString(L" _\n         , ") + AString(m_checked ? L"True" : L"False") +
          AString(L"\n"));
}

void JournalCheckBox::play() {
  CWnd* control = nullptr;
  MFCDialogCore* core = playCore(&control);
  if (!core) return;
  showInLesson(*this, UIEmulatorItem::CheckBox, control);
  control->SetFocus();
  auto* button = dynamic_cast<CButton*>(control);
  // A box already in the recorded state gets no click, so the dialog's handler does not run for a
  // change that did not happen.
  if (!button || (button->GetCheck() != 0) == m_checked) return;
  // The state is set before the notification, because a handler for BN_CLICKED reads the box to
  // learn its new state.
  button->SetCheck(m_checked ? 1 : 0);
  replayNotification(core, control, BN_CLICKED);
}

// --- combo boxes ---------------------------------------------------------------------------------

JournalControl* JournalComboBox::fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND) {
  if (notifyCode == CBN_SELCHANGE) return recordNotification(core, Select);
  if (notifyCode == CBN_DBLCLK) return recordNotification(core, DblClick);
  // A text typed into a dialog's combo box may name an item: the replay types it again.
  // (An in-canvas box records its text with the key that ends it, below.)
  if (notifyCode == CBN_EDITCHANGE && core->windowType() != JournalDialog::View) {
    m_endingKey = 0;
    return recordNotification(core, Change);
  }
  return nullptr;
}

JournalControl* JournalComboBox::fieldChar(MFCDialogCore* core, unsigned character, unsigned,
                                           unsigned) {
  // Any key but Escape is kept as 0, which sendEndingKey replays as Enter.
  m_endingKey = character == kEscapeKey ? kEscapeKey : 0;
  return recordNotification(core, Change);
}

JournalDialogControl* JournalComboBox::recordNotification(MFCDialogCore* core, NotificationType n) {
  auto* combo = dynamic_cast<CComboBox*>(core->dialogWindow()->GetDlgItem(getControlId()));
  if (!combo) return nullptr;
  m_notification = n;
  // For Change the text of the box itself counts, whether or not it names an item.
  if (n == Change) {
    m_text = combo->GetWindowText();
    return this;
  }
  // The text comes from the selected item and not from the edit field: in Windows the field can
  // still show the old text while CBN_SELCHANGE is handled. With nothing selected there is no
  // event.
  const int selected = combo->GetCurSel();
  if (selected < 0) return nullptr;
  m_text = combo->GetLBText(selected);
  return this;
}

// The notification name and the text are the third and fourth arguments; the number of an Escape
// key may follow as a fifth.
void JournalComboBox::write(JournalOutput& out) {
  out << (linePrefix() + AString(L" , \"") + AString(notificationName(m_notification)) +
          AString(L"\" , \"") + vbQuote(m_text) + AString(L"\"") + endingKeySuffix() +
          AString(L"\n"));
}

void JournalComboBox::play() {
  CWnd* control = nullptr;
  MFCDialogCore* core = playCore(&control);
  if (!core) return;
  auto* combo = dynamic_cast<CComboBox*>(control);
  if (!combo) return;
  combo->SetFocus();
  if (m_notification == Change) {
    // Selects the whole field, so that the text typed next replaces what is there.
    combo->SetEditSel(0, -1);
    combo->SetFocus();
    if (core->windowType() == JournalDialog::View) {
      combo->SetWindowText(m_text);
      sendEndingKey(*combo, false);
    } else {
      // As typed: the item the text names becomes the selection.
      combo->typeText(m_text);
    }
    return;
  }
  // The item is selected before the dialog is notified, since its handler reads the selection. A
  // text that matches no item stops playback.
  if (combo->SelectString(-1, m_text) == LB_ERR) {
    stop(AString::format(L"string \"%s\" not found in combo box", m_text.c_str()), m_line);
    return;
  }
  replayNotification(core, control, m_notification == DblClick ? CBN_DBLCLK : CBN_SELCHANGE);
}

// --- edit boxes ----------------------------------------------------------------------------------

JournalControl* JournalEdit::fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND) {
  // Typing only marks the box as changed; the event is made when the box loses the focus, so a run
  // of keystrokes gives one journal line. The mark lives in this object, which must therefore
  // receive both notifications. In a view, losing the focus records nothing, and the ending key
  // does it through fieldChar.
  if (notifyCode == EN_CHANGE) {
    m_changed = true;
    return nullptr;
  }
  if (notifyCode == EN_KILLFOCUS && m_changed && core->windowType() != JournalDialog::View)
    return recordNotification(core, Select);
  return nullptr;
}

JournalControl* JournalEdit::fieldChar(MFCDialogCore* core, unsigned character, unsigned,
                                       unsigned) {
  // Enter and Escape end the box whether or not its text changed: the replay must end it
  // too, or the box stays open and takes what the user did next.
  m_endingKey = character == kEscapeKey ? kEscapeKey : 0;
  return recordNotification(core, Select);
}

// Stores the whole text of the box as it is now, not the single edits that led to it.
JournalDialogControl* JournalEdit::recordNotification(MFCDialogCore* core, NotificationType n) {
  CWnd* control = core->dialogWindow()->GetDlgItem(getControlId());
  if (!control) return nullptr;
  m_notification = n;
  m_text = control->GetWindowText();
  return this;
}

void JournalEdit::write(JournalOutput& out) {
  out << (linePrefix() + AString(L" , \"") + AString(notificationName(m_notification)) +
          AString(L"\" , \"") + vbQuote(m_text) + AString(L"\"") + endingKeySuffix() +
          AString(L"\n"));
}

void JournalEdit::play() {
  CWnd* control = nullptr;
  MFCDialogCore* core = playCore(&control);
  if (!core) return;
  auto* edit = dynamic_cast<CEdit*>(control);
  if (!edit) return;
  showInLesson(*this, UIEmulatorItem::EditBox, control, m_text);
  // With everything selected, ReplaceSel puts the recorded text in place of the old one instead of
  // inserting it.
  edit->SetSel(0, -1);
  edit->SetFocus();
  edit->ReplaceSel(m_text);
  sendEndingKey(*edit, (edit->GetStyle() & ES_WANTRETURN) != 0);
  // Lets the window run its idle update, so that controls enabled according to this text are up to
  // date before the next event plays.
  core->replayMessage(WM_KICKIDLE, 0, 0);
}

// --- list boxes ----------------------------------------------------------------------------------

JournalControl* JournalListBox::fieldCommand(MFCDialogCore* core, unsigned notifyCode, HWND) {
  // A code that is not listed gives no event. play() maps the three notifications back to the same
  // codes.
  if (notifyCode == LBN_SELCHANGE) return recordNotification(core, Select);
  if (notifyCode == LBN_DBLCLK) return recordNotification(core, DblClick);
  if (notifyCode == kCheckChange) return recordNotification(core, Check);
  return nullptr;
}

JournalDialogControl* JournalListBox::recordNotification(MFCDialogCore* core, NotificationType n) {
  auto* list = dynamic_cast<CListBox*>(core->dialogWindow()->GetDlgItem(getControlId()));
  if (!list) return nullptr;
  m_notification = n;
  // Set for a Check event alone. Other events on a check list record their rows without a prefix,
  // and play() expects the prefix under the same condition.
  auto* checks = n == Check ? dynamic_cast<CCheckListBox*>(list) : nullptr;
  auto itemText = [&](int i) {
    return checks ? checkPrefix(checks->GetCheck(i)) + list->GetText(i) : list->GetText(i);
  };
  // Rows may share a text (the same subcategory under two categories): each item's
  // occurrence among the rows of its text is kept, and written when any text repeats.
  bool repeated = false;
  auto occurrenceOf = [&](int i) {
    // If rows 2 and 7 share a text, row 7 gets occurrence 2. findItem() reverses this: it takes
    // entry 2 - 1 = 1 of the same list and arrives at row 7.
    const std::vector<int>& same = list->findStringExactAll(list->GetText(i));
    repeated = repeated || same.size() > 1;
    return std::to_wstring(std::find(same.begin(), same.end(), i) - same.begin() + 1);
  };
  std::wstring text, occurrences;
  if (list->isMultipleSelection()) {
    bool first = true;
    for (int i = 0; i < list->GetCount(); ++i)
      if (list->GetSel(i) > 0) {
        if (!first) {
          text += kItemSeparator;
          occurrences += kItemSeparator;
        }
        text += itemText(i).wstr();
        occurrences += occurrenceOf(i);
        first = false;
      }
  } else {
    // A list with LBS_NOSEL has no selected row, so the row with the caret is the one the user
    // acted on.
    const int index = (list->GetStyle() & LBS_NOSEL) ? list->GetCaretIndex() : list->GetCurSel();
    // Without a row both texts stay empty, and playback then clears the selection.
    if (index >= 0) {
      text = itemText(index).wstr();
      occurrences = occurrenceOf(index);
    }
  }
  m_text = AString(text);
  // As soon as one item repeats, the numbers of all items are kept, those of unique ones too: "1
  // && 2" belongs to two items in order. Leaving some out would shift the rest against their
  // items.
  m_occurrences = repeated ? AString(occurrences) : AString();
  return this;
}

void JournalListBox::write(JournalOutput& out) {
  AString line = linePrefix() + AString(L" , \"") + AString(notificationName(m_notification)) +
                 AString(L"\" , \"") + vbQuote(m_text) + AString(L"\"");
  // The fifth argument is written only when a text repeats, so other lists keep the four-argument
  // form.
  if (!m_occurrences.isEmpty()) line += AString(L" , \"") + vbQuote(m_occurrences) + AString(L"\"");
  out << (line + AString(L"\n"));
}

// Finds the row for a recorded text. A positive occurrence picks among rows of equal text; 0 means
// none was recorded, and the text must then name exactly one row. LB_ERR means that playback has
// been stopped already.
int JournalListBox::findItem(CListBox& list, const std::wstring& item, int occurrence,
                             bool prefixAllowed) {
  const std::vector<int>& same = list.findStringExactAll(AString(item));
  if (occurrence > 0) {
    // An occurrence beyond the rows that now have this text falls through to the "not found"
    // message instead of taking another row.
    if (static_cast<size_t>(occurrence) <= same.size())
      return same[static_cast<size_t>(occurrence - 1)];
  } else if (same.size() == 1) {
    return same.front();
  } else if (same.size() > 1) {
    stop(AString::format(L"string \"%s\" names %d items of the list box", item.c_str(),
                         static_cast<int>(same.size())),
         m_line);
    return LB_ERR;
  } else if (prefixAllowed) {
    // An older journal may name a row by the start of its text; only a row alone answers.
    const int first = list.FindString(-1, AString(item));
    // FindString searches from the row after the given one and wraps round at the end. Getting the
    // same row again proves that no other row begins with this text.
    if (first != LB_ERR && list.FindString(first, AString(item)) == first) return first;
    if (first != LB_ERR) {
      stop(AString::format(L"string \"%s\" begins several items of the list box", item.c_str()),
           m_line);
      return LB_ERR;
    }
  }
  stop(AString::format(L"string \"%s\" not found in list box", item.c_str()), m_line);
  return LB_ERR;
}

void JournalListBox::play() {
  CWnd* control = nullptr;
  MFCDialogCore* core = playCore(&control);
  if (!core) return;
  auto* list = dynamic_cast<CListBox*>(control);
  if (!list) return;
  showInLesson(*this, UIEmulatorItem::ListBox, control, m_text);
  list->SetFocus();
  auto* checks = dynamic_cast<CCheckListBox*>(list);
  // Splits a check prefix off an item; false (playback stopped) for an unknown prefix.
  auto takePrefix = [&](std::wstring& item, int& state) {
    state = -1;
    if (m_notification != Check) return true;
    // The check prefix is four characters wide: "[X] Walls" gives state 1 and leaves "Walls".
    state = stateOfPrefix(item.substr(0, 4));
    if (state < 0) {
      stop(AString::format(L"unknown list box setting \"%s\"", item.c_str()), m_line);
      return false;
    }
    item = item.substr(4);
    return true;
  };
  // The recorded occurrences, one per item; none (0) when the journal names each row alone.
  std::vector<int> occurrences;
  if (!m_occurrences.isEmpty())
    for (const std::wstring& piece : splitItems(m_occurrences.wstr())) {
      int n = 0;
      // Occurrences count from 1. A 0 is refused because findItem() takes it to mean that none was
      // recorded.
      if (!AString(piece).toInt(n) || n < 1) {
        stop(AString::format(L"unknown list box occurrence \"%s\"", m_occurrences.c_str()), m_line);
        return;
      }
      occurrences.push_back(n);
    }
  auto occurrence = [&](size_t i) { return i < occurrences.size() ? occurrences[i] : 0; };
  if (!list->isMultipleSelection()) {
    std::wstring item = m_text.wstr();
    int state = -1;
    // The prefix must go before the look-up and before a view name is converted, since both need
    // the bare row text.
    if (!takePrefix(item, state)) return;
    // The views list shows today's view titles; an older journal named views otherwise.
    if (list->GetDlgCtrlID() == kViewsList) {
      AString converted;
      JournalView::convertOldViewName(AString(item), converted);
      item = converted.wstr();
    }
    // A Check event is exempt: its prefix shows that a row was recorded, so an empty text there
    // names a row without text.
    if (item.empty() && m_notification != Check) {
      // Nothing was selected when it was recorded: nothing is now (an empty text would
      // otherwise take the first row as a prefix).
      list->SetCurSel(-1);
    } else {
      const int row = findItem(*list, item, occurrence(0), true);
      if (row == LB_ERR) return;
      list->SetCurSel(row);
      // The state is set directly and before the notification, so the dialog's handler sees the
      // row as it was recorded.
      if (checks && state >= 0) checks->SetCheck(row, state);
    }
  } else {
    // Row -1 stands for all rows in a multiple-selection list. Starting with none selected makes
    // the result exactly the recorded set, whatever was selected before.
    list->SetSel(-1, false);
    // The test is needed because splitting an empty text gives one empty item, which would then be
    // looked up as a row.
    if (!m_text.isEmpty()) {
      size_t index = 0;
      for (std::wstring item : splitItems(m_text.wstr())) {
        int state = -1;
        if (!takePrefix(item, state)) return;
        // The index advances with the items, so that each one meets its own occurrence. The start
        // of a text is not accepted here; an item must match a row in full.
        const int row = findItem(*list, item, occurrence(index++), false);
        if (row == LB_ERR) return;
        list->SetSel(row, true);
        if (checks && state >= 0) checks->SetCheck(row, state);
      }
    }
  }
  // The reverse of fieldCommand. One notification goes out after the rows are set, however many
  // rows the event selects.
  const unsigned code = m_notification == DblClick ? LBN_DBLCLK
                        : m_notification == Check  ? kCheckChange
                                                   : LBN_SELCHANGE;
  replayNotification(core, control, code);
}

// --- push and radio buttons ----------------------------------------------------------------------

JournalControl* JournalPushButton::fieldCommand(MFCDialogCore* core, unsigned, HWND) {
  // The notification code is not looked at: whatever command reaches the event is recorded as
  // Select.
  return recordNotification(core, Select);
}

JournalDialogControl* JournalPushButton::recordNotification(MFCDialogCore* core,
                                                            NotificationType n) {
  m_notification = n;
  // The caption is read while the window is still open, since the button may close it. It goes
  // into the descriptor and is not used to find the button.
  m_controlText = buttonText(core, getControlId());
  return this;
}

// The two descriptors say everything about a click, so there are no further arguments.
void JournalPushButton::write(JournalOutput& out) { out << (linePrefix() + AString(L"\n")); }

void JournalPushButton::play() {
  CWnd* control = nullptr;
  MFCDialogCore* core = playCore(&control);
  if (!core) return;
  // Moving the focus makes the field that had it handle its loss before the click arrives, as with
  // a real click. A dialog that takes over a field's value at that point has it in time.
  control->SetFocus();
  showInLesson(*this, UIEmulatorItem::PushButton, control);
  // Comes last because the handler may close the dialog; the control is not used after it.
  replayNotification(core, control, BN_CLICKED);
}

JournalControl* JournalRadioButton::fieldCommand(MFCDialogCore* core, unsigned, HWND) {
  return recordNotification(core, Select);
}

// No state is stored: the event itself means that this button was chosen, and play() sets it.
JournalDialogControl* JournalRadioButton::recordNotification(MFCDialogCore* core,
                                                             NotificationType n) {
  m_notification = n;
  m_controlText = buttonText(core, getControlId());
  return this;
}

void JournalRadioButton::write(JournalOutput& out) { out << (linePrefix() + AString(L"\n")); }

void JournalRadioButton::play() {
  CWnd* control = nullptr;
  MFCDialogCore* core = playCore(&control);
  if (!core) return;
  auto* radio = dynamic_cast<CButton*>(control);
  if (!radio) return;
  showInLesson(*this, UIEmulatorItem::RadioButton, control);
  // In Windows, SetCheck does not clear the other buttons of the group, as a real click on an
  // automatic radio button does. The loop below does that by hand before the dialog is notified.
  radio->SetCheck(1);
  for (CWnd* other : core->dialogWindow()->getDlgGroup(control)) {
    auto* button = dynamic_cast<CButton*>(other);
    // The group may hold other controls. Only the two radio button types, 4 and 9, are cleared, so
    // a check box in the same group keeps its state.
    const unsigned style = other->GetStyle() & 0xF;
    if (button && button != radio && equalNoCase(other->GetClassName().wstr(), L"Button") &&
        (style == 4 || style == 9))
      button->SetCheck(0);
  }
  replayNotification(core, control, BN_CLICKED);
}

// --- property pages ------------------------------------------------------------------------------

std::unique_ptr<JournalPropPage> JournalPropPage::record(APropertyPage* page) {
  // Null when no journal is recording, or when the page has no core or has journaling turned off;
  // a caller must expect that. The page is stored by title, not by index.
  if (!JournalMgr::isNowRecording() || !page || !page->dialogCore() ||
      !page->dialogCore()->journalingEnabled())
    return nullptr;
  return std::make_unique<JournalPropPage>(JournalMgr::recordingFile(), page->GetWindowText());
}

void JournalPropPage::write(JournalOutput& out) {
  // Quoted for the script, so that a title with a quote in it stays one literal.
  out << (AString(L"QelJrn.PropPageActivate \"") + vbQuote(m_title) + AString(L"\"\n"));
}

void JournalPropPage::play() {
  // A page can be activated only in the sheet that is the topmost modal window. If another dialog
  // lies above it, playback stops here.
  APropertySheet* sheet = APropertySheet::ofCore(MFCDialogCore::s_pModalTop);
  if (!sheet) {
    stop(AString::format(L"No property sheet open for the page \"%s\"", m_title.c_str()), m_line);
    return;
  }
  // The tabs read at most 99 characters of a title, while the journal holds it whole: a
  // long title is compared as far as the tab reads it.
  const std::wstring recorded = m_title.wstr().substr(0, 99);
  for (int i = 0; i < sheet->getPageCount(); ++i) {
    AString title;
    sheet->getPageTitle(i, &title);
    // Case does not matter, and the first page with the title wins.
    if (equalNoCase(title.wstr(), recorded)) {
      // Asks the sheet to change pages by index, through its journaling core. Later events on that
      // page depend on this, since PageLocator looks at the active page.
      MFCDialogCore::s_pModalTop->replayMessage(PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  stop(AString::format(L"No property page found with the title \"%s\"", m_title.c_str()), m_line);
}

// --- the verbs -----------------------------------------------------------------------------------

void registerControlEvents() {
  // A static local, so that repeated calls add the factory and the verbs just once.
  static const bool registered = [] {
    JournalControl::setDialogItemFactory(&JournalDialogControl::recordForDialogItem);
    // Covers the kinds from CheckBox to RadioButton; a verb for the grid is not added here.
    for (int k = JournalDialogControl::CheckBox; k <= JournalDialogControl::RadioButton; ++k) {
      const auto kind = static_cast<JournalDialogControl::ControlType>(k);
      // One handler serves these kinds, with the kind captured by value. Arguments 0 and 1 are the
      // window and control descriptors. Argument 2 is the check state or the notification name, 3
      // the text, and 4 an ending key or, for a list, the occurrences. This order must match what
      // the write() methods put out.
      XJournal::addVerb(
          AString(JournalDialogControl::kindName(kind)),
          [kind](XJournal& x, const XJournal::Args& args) {
            const AString dialog = x.textArg(args, 0);
            const AString control = x.textArg(args, 1);
            int id = 0;
            if (!JournalItem::idOfDescriptor(control, id))
              x.fail(AString::format(L"no control id in \"%s\"", control.c_str()));
            std::unique_ptr<JournalDialogLocator> locator;
            try {
              locator = JournalDialogLocator::fromDescriptor(dialog);
            } catch (const UnknownDialogType&) {
              x.fail(AString::format(L"unknown window in \"%s\"", dialog.c_str()));
            }
            std::unique_ptr<JournalDialogControl> event =
                JournalDialogControl::create(kind, &x.file(), nullptr, static_cast<unsigned>(id));
            // Set through setLocator and not through create(), which was given null; this call
            // also marks the event as modal when its window is.
            event->setLocator(std::move(locator));
            // The messages that stop playback name this journal line.
            event->setLine(x.line());
            if (kind == JournalDialogControl::CheckBox) {
              static_cast<JournalCheckBox*>(event.get())->setChecked(x.boolArg(args, 2));
            } else if (kind == JournalDialogControl::ComboBox ||
                       kind == JournalDialogControl::Edit ||
                       kind == JournalDialogControl::ListBox) {
              const AString notification = x.textArg(args, 2);
              if (!event->setNotificationByName(notification))
                stop(AString::format(L"unknown notification \"%s\"", notification.c_str()),
                     x.line());
              event->setText(x.textArg(args, 3));
              // A field of an in-canvas box that Escape ended names the key after its text.
              if (kind != JournalDialogControl::ListBox && args.size() > 4) {
                const int key = x.intArg(args, 4);
                if (key != static_cast<int>(kEscapeKey))
                  stop(AString::format(L"unknown key %d ending the field", key), x.line());
                event->setEndingKey(static_cast<unsigned>(key));
              }
              // A list whose rows share texts also names which of them each item is.
              if (kind == JournalDialogControl::ListBox && args.size() > 4)
                static_cast<JournalListBox*>(event.get())->setOccurrences(x.textArg(args, 4));
            }
            // The handler builds the event and does not play it. Ownership passes to the journal
            // reader with release().
            x.addOpen(event.release());
            return JournalValue();
          });
    }
    // Reads the line that JournalPropPage::write puts out. Its one argument is the page title,
    // which play() compares with the tabs.
    XJournal::addVerb(AString(L"PropPageActivate"), [](XJournal& x, const XJournal::Args& args) {
      auto* event = new JournalPropPage(&x.file(), x.textArg(args, 0));
      event->setLine(x.line());
      x.addOpen(event);
      return JournalValue();
    });
    return true;
  }();
  (void)registered;
}
