// The headless in-canvas controls. Each control joins the graphic view window of the
// canvas it is opened over, as a child window of the view's framework window; the view
// lists its controls (a control leaves the list when it is deleted, and the list goes when
// the window closes) and knows which edit box has the focus, which is where typed
// characters go.

#include "shell/view/InCanvasControls.h"

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "frame/MessageQueue.h"
#include "journal/JournalMgr.h"
#include "shell/journaling/JournalControl.h"
#include "shell/journaling/MFCDialogCore.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "vospin/ADC.h"
#include "vospin/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace {

struct WindowControls {
  std::vector<ShellControl*> controls;
  ShellEditBox* focused = nullptr;
};

std::map<const MFCView*, WindowControls>& registry() {
  static std::map<const MFCView*, WindowControls> windows;
  return windows;
}

// The smallest box, in pixels, whatever its text.
constexpr int kMinWidth = 86;
constexpr int kMinHeight = 26;
// A combo box is measured at least with this text, and gets its button and list besides.
constexpr std::wstring_view kComboPlaceholder = L"Hack Hack";
constexpr int kComboButtonWidth = 20;
constexpr int kComboListHeight = 100;
// The text layout's kind for a box around one line.
constexpr int kOneLineBox = 6;

class ShellControlMaker : public CanvasControlMaker {
public:
  Owner<MFCTextControl> newTextControl() override {
    return Owner<MFCTextControl>(new ShellTextControl);
  }
  Owner<MFCComboControl> newComboControl() override {
    return Owner<MFCComboControl>(new ShellComboControl);
  }
  Owner<MFCButtonControl> newButtonControl() override {
    return Owner<MFCButtonControl>(new ShellButtonControl);
  }
};

} // namespace

// --- ShellControl ------------------------------------------------------------------------------

ShellControl::~ShellControl() {
  if (!m_pWindow) return;
  auto it = registry().find(m_pWindow);
  if (it == registry().end()) return;
  auto& list = it->second.controls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (static_cast<ShellControl*>(it->second.focused) == this) it->second.focused = nullptr;
}

void ShellControl::getRect(int* left, int* top, int* right, int* bottom) const {
  const CRect& rect = controlWnd().GetWindowRect();
  *left = rect.left;
  *top = rect.top;
  *right = rect.right;
  *bottom = rect.bottom;
}

bool ShellControl::attach(CanvasInterface* canvasInterface, const wchar_t* className, unsigned id) {
  Canvas* canvas = dynamic_cast<Canvas*>(canvasInterface);
  MFCView* window = canvas ? getMFCView(canvas) : nullptr;
  if (!window || m_pWindow) return false;
  if (!controlWnd().Create(AString(className), AString(), window->getViewWnd(), id, true))
    return false;
  controlWnd().ModifyStyle(0, WS_CHILD | WS_VISIBLE);
  m_pWindow = window;
  registry()[window].controls.push_back(this);
  return true;
}

void ShellControl::setRect(int left, int top, int width, int height) {
  controlWnd().MoveWindow(CRect{left, top, left + width, top + height});
}

// --- ShellEditBox ------------------------------------------------------------------------------

bool ShellEditBox::hasFocus() const {
  auto it = registry().find(getWindow());
  return it != registry().end() && it->second.focused == this;
}

void ShellEditBox::takeFocus() {
  ++m_focusRequests;
  if (!getWindow()) return;
  registry()[getWindow()].focused = this;
  controlWnd().SetFocus();
}

void ShellEditBox::pressKey(wchar_t ch) {
  // One press, as the keyboard sends it: the key, then its character (scan code of
  // Enter's kind, repeat count 1). The key may end the edit and delete the box: the
  // character goes by the handle, which then finds nothing.
  const HWND hwnd = controlWnd().GetSafeHwnd();
  if (hwnd == 0) return;
  constexpr LPARAM kKeyData = 0x1C0001;
  ::SendMessage(hwnd, WM_KEYDOWN, static_cast<WPARAM>(ch), kKeyData);
  ::SendMessage(hwnd, WM_CHAR, static_cast<WPARAM>(ch), kKeyData);
}

void ShellEditBox::typeChar(wchar_t ch) {
  std::wstring text = getText().wstr();
  if (ch == L'\b') {
    if (text.empty()) return;
    text.pop_back();
  } else if (ch >= L' ' && ch != 127) {
    text.push_back(ch);
  } else {
    return;
  }
  setText(AString(text));
  controlWnd().notifyParent(m_combo ? CBN_EDITCHANGE : EN_CHANGE);
}

// Enter ends the edit with the box's text, so it is what the journal keeps, changed or not.
// Escape is recorded too, with the key, so that the field's replay cancels the box where
// the user cancelled it.
void ShellEditBox::forwardEnterOrEscape(unsigned ch, unsigned repeatCount, unsigned flags) {
  MFCView* view = getWindow();
  if (!view) {
    dbgWarn(__LINE__, __FILE__, "expected MFCView");
    return;
  }
  std::unique_ptr<JournalControl> event;
  if ((ch == 13 || ch == 27) && view->getDialogCore())
    event = view->getDialogCore()->fieldCharMessage(controlWnd().GetDlgCtrlID(), ch, repeatCount,
                                                    flags);
  WindowEventScope scope(std::move(event));
  // The view's editors may close the box: nothing of it is used after.
  view->getViewWnd()->SendMessage(WM_CHAR, ch, repeatCount);
}

bool ShellEditBox::handleKeyMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN && message != WM_CHAR) return false;
  const unsigned ch = static_cast<unsigned>(wParam);
  const bool enterOrEscape = ch == 13 || ch == 27;
  if (message == WM_KEYDOWN) {
    // While recording or running free, the key-down forwards; a playing journal sends
    // characters only.
    if (!enterOrEscape || JournalMgr::isNowPlaying()) return false;
  } else if (!enterOrEscape) {
    typeChar(static_cast<wchar_t>(ch));
    return true;
  } else if (!JournalMgr::isNowPlaying()) {
    return false;
  }
  forwardEnterOrEscape(ch, static_cast<unsigned>(lParam & 0xFFFF),
                       static_cast<unsigned>(lParam >> 16));
  return true;
}

template <class Control>
LRESULT ShellBoxWnd<Control>::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (m_pBox->handleKeyMessage(message, wParam, lParam)) return 0;
  return Control::WindowProc(message, wParam, lParam);
}
template class ShellBoxWnd<CEdit>;
template class ShellBoxWnd<CComboBox>;

bool ShellEditBox::open(CanvasInterface* canvas, const AString& text, const double* position,
                        int alignment, const double* direction, bool combo) {
  if (!attach(canvas, combo ? L"COMBOBOX" : L"EDIT", kInCanvasBoxId)) return false;
  setText(text);
  m_openedText = text;
  for (int i = 0; i < 3; ++i) {
    m_position[i] = position ? position[i] : 0.0;
    m_direction[i] = direction ? direction[i] : 0.0;
  }
  m_alignment = alignment;
  m_combo = combo;
  int left = 0, top = 0, right = 0, bottom = 0;
  if (computeControlRect(static_cast<Canvas*>(canvas), layoutText(), &left, &top, &right,
                         &bottom)) {
    // A combo box has its drop-down button on the right and its list below.
    if (combo) {
      right += kComboButtonWidth;
      bottom += kComboListHeight;
    }
    setRect(left, top, right - left, bottom - top);
  }
  takeFocus();
  return true;
}

AString ShellEditBox::layoutText() const {
  if (m_combo && m_openedText.wstr().size() < kComboPlaceholder.size())
    return AString(kComboPlaceholder);
  return m_openedText;
}

bool ShellEditBox::computeControlRect(Canvas* canvas, const AString& text, int* left, int* top,
                                      int* right, int* bottom) const {
  MFCView* window = getWindow();
  if (!canvas || !window || getMFCView(canvas) != window) return false;
  ADC dc;
  window->OnPrepareDC(&dc);
  int w = 0, h = 0;
  dc.GetTextExtent(text.wstr(), &w, &h);
  w = std::max(w, kMinWidth);
  h = std::max(h, kMinHeight);
  const int descent = ADC::kLineHeight - ADC::kAscent;
  // The box's size in the model as the view shows it now, laid out as the text would be.
  const double scale = canvas->modelToPageScale();
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  double layout[3][3];
  if (!computeLayout(canvas->getGView(), m_alignment, kOneLineBox, m_position, m_direction, nullptr,
                     true, w / scale, h / scale, descent / scale, layout))
    return false;
  double anchor[3], page[3];
  for (int i = 0; i < 3; ++i) anchor[i] = layout[0][i] - layout[2][i] / 2;
  canvas->modelToPage(anchor, page);
  if (!std::isfinite(page[0]) || !std::isfinite(page[1])) return false;
  const int pageLeft = static_cast<int>(page[0] - w / 2);
  const int pageTop = static_cast<int>(page[1] + h / 2) - 3;
  double corners[2][2] = {{double(pageLeft), double(pageTop)},
                          {double(pageLeft + w), double(pageTop - h)}};
  for (auto& corner : corners) dc.LPtoDP(&corner[0], &corner[1]);
  *left = static_cast<int>(std::lround(corners[0][0])) - 2;
  *top = static_cast<int>(std::lround(corners[0][1])) - 1;
  *right = static_cast<int>(std::lround(corners[1][0])) + 2;
  *bottom = static_cast<int>(std::lround(corners[1][1])) + 1;
  return true;
}

// Only the top-left corner follows the view: the box keeps the size it opened with.
void ShellEditBox::follow(Canvas* canvas) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!computeControlRect(canvas, layoutText(), &left, &top, &right, &bottom)) return;
  int oldLeft = 0, oldTop = 0, oldRight = 0, oldBottom = 0;
  getRect(&oldLeft, &oldTop, &oldRight, &oldBottom);
  setRect(left, top, oldRight - oldLeft, oldBottom - oldTop);
}

// --- the three controls ------------------------------------------------------------------------

bool ShellTextControl::create(CanvasInterface* canvas, const AString& text, const double* position,
                              int alignment, const double* direction, bool) {
  return open(canvas, text, position, alignment, direction, false);
}

int ShellTextControl::onViewChanged(CanvasInterface* canvas) {
  follow(dynamic_cast<Canvas*>(canvas));
  return 0;
}

bool ShellComboControl::create(CanvasInterface* canvas, const AString& text,
                               const Arr<AString>& choices, const double* position, int alignment,
                               const double* direction, bool) {
  if (!open(canvas, text, position, alignment, direction, true)) return false;
  m_choices = choices;
  for (const AString& choice : choices) m_combo.AddString(choice);
  setText(text);
  return true;
}

int ShellComboControl::onViewChanged(CanvasInterface* canvas) {
  follow(dynamic_cast<Canvas*>(canvas));
  return 0;
}

bool ShellComboControl::selectChoice(int index) {
  if (index < 0 || index >= m_choices.size()) return false;
  // The user's pick in the list: the list tells the view window.
  return m_combo.select(index);
}

bool ShellButtonControl::create(CanvasInterface* canvas, const AString& caption, int commandId,
                                int x, int y, int width, int height) {
  if (!attach(canvas, L"BUTTON", static_cast<unsigned>(commandId))) return false;
  m_caption = caption;
  m_commandId = commandId;
  m_button.SetWindowText(caption);
  setRect(x, y, width, height);
  return true;
}

bool ShellButtonControl::click() {
  MFCView* window = getWindow();
  if (!window || !isVisible()) return false;
  // The click's notification, as the button sends it to its parent; the command may end
  // the edit and delete this button: nothing of it is read after.
  return window->getViewWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(m_commandId, BN_CLICKED),
                                           m_button.GetSafeHwnd()) != 0;
}

// --- the window's side -------------------------------------------------------------------------

void registerInCanvasControls() {
  static ShellControlMaker maker;
  CanvasControlMaker::set(&maker);
}

std::vector<ShellControl*> getInCanvasControls(const MFCView* window) {
  auto it = registry().find(window);
  return it == registry().end() ? std::vector<ShellControl*>() : it->second.controls;
}

ShellEditBox* getFocusedEditBox(const MFCView* window) {
  auto it = registry().find(window);
  return it == registry().end() ? nullptr : it->second.focused;
}

void typeIntoView(MFCView* window, const AString& keys) {
  for (wchar_t ch : keys.wstr()) {
    ShellEditBox* box = getFocusedEditBox(window);
    if (box && box->isVisible())
      box->pressKey(ch);
    else
      window->processChar(static_cast<unsigned>(ch), false, false);
  }
}

bool sendControlCommand(MFCView* window, int commandId) {
  if (!window) return false;
  Editor* tail = getDocTailEditor();
  return tail && tail->processCommand(commandId);
}

void detachInCanvasControls(MFCView* window) {
  auto it = registry().find(window);
  if (it == registry().end()) return;
  for (ShellControl* control : it->second.controls) {
    control->controlWnd().DestroyWindow();
    control->m_pWindow = nullptr;
  }
  registry().erase(it);
}
