// The headless in-canvas controls. Each control joins the graphic view window of the
// canvas it is opened over; the window lists its controls (a control leaves the list when
// it is deleted, and the list goes when the window closes) and knows which edit box has the
// focus, which is where typed characters go.

#include "shell/InCanvasControls.h"

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "shell/CView.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Keeps, for each canvas window, the list of controls opened over it and the edit box that takes
// typed characters. A control's create call attaches it to the window's entry in one shared map;
// an edit box then computes its pixel rectangle from its model position and takes the focus. Typed
// keys go to the focused box or to the window, and a clicked button passes its command id to the
// tail document editor. The map holds bare pointers, so a control's destructor removes it, and
// detachInCanvasControls has to run when the window closes.
struct WindowControls {
  std::vector<ShellControl*> controls;
  ShellEditBox* focused = nullptr;
};

std::map<const MFCView*, WindowControls>& registry() {
  static std::map<const MFCView*, WindowControls> windows;
  return windows;
}

// GDI's text alignment bits, which the editors pass.
constexpr int kAlignHorizontal = 6;
constexpr int kAlignRight = 2;
// Centre contains the bit of right, so the masked value has to be compared whole: an alignment of
// 14 masked with 6 gives 6, which is centre, and its bit 8 adds bottom.
constexpr int kAlignCentre = 6;
constexpr int kAlignBottom = 8;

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
  *left = m_rect[0];
  *top = m_rect[1];
  *right = m_rect[2];
  *bottom = m_rect[3];
}

bool ShellControl::attach(CanvasInterface* canvasInterface) {
  Canvas* canvas = dynamic_cast<Canvas*>(canvasInterface);
  MFCView* window = canvas ? getMFCView(canvas) : nullptr;
  // One window per control: a second attach is refused, so a control never stands in two lists.
  if (!window || m_pWindow) return false;
  m_pWindow = window;
  registry()[window].controls.push_back(this);
  m_visible = true;
  return true;
}

void ShellControl::setRect(int left, int top, int width, int height) {
  m_rect[0] = left;
  m_rect[1] = top;
  m_rect[2] = left + width;
  m_rect[3] = top + height;
}

// --- ShellEditBox ------------------------------------------------------------------------------

bool ShellEditBox::hasFocus() const {
  // A null window is never a key of the map, so a detached box has no focus.
  auto it = registry().find(getWindow());
  return it != registry().end() && it->second.focused == this;
}

void ShellEditBox::takeFocus() {
  ++m_focusRequests;
  if (getWindow()) registry()[getWindow()].focused = this;
}

void ShellEditBox::typeChar(wchar_t ch) {
  std::wstring text = m_text.wstr();
  // Other control characters and Delete (127) leave the text as it is, and so does Backspace on an
  // empty text.
  if (ch == L'\b') {
    if (!text.empty()) text.pop_back();
  } else if (ch >= L' ' && ch != 127) {
    text.push_back(ch);
  }
  m_text = AString(text);
}

bool ShellEditBox::open(CanvasInterface* canvas, const AString& text, const double* position,
                        int alignment, const double* extent) {
  // attach comes first: its success proves that the canvas is a Canvas, which the static_cast
  // below relies on, and it gives place its window.
  if (!attach(canvas)) return false;
  m_text = text;
  for (int i = 0; i < 3; ++i) {
    m_position[i] = position ? position[i] : 0.0;
    m_extent[i] = extent ? extent[i] : 0.0;
  }
  m_alignment = alignment;
  place(static_cast<Canvas*>(canvas));
  takeFocus();
  return true;
}

// The window maps client pixels to page units; its inverse is read off the mapping of the
// client origin and one pixel along each axis.
void ShellEditBox::place(Canvas* canvas) {
  MFCView* window = getWindow();
  if (!canvas || !window) return;
  double origin[3], alongX[3], alongY[3];
  window->clientToPage(0, 0, origin);
  window->clientToPage(1, 0, alongX);
  window->clientToPage(0, 1, alongY);
  // The steps keep their sign, so an axis that runs the other way still maps back: with the origin
  // at page y 10 and a step of -0.01, page y 7 gives pixel (7 - 10) / -0.01 = 300. Sizes drop the
  // sign.
  double unitX = alongX[0] - origin[0], unitY = alongY[1] - origin[1];
  // A zero step would be a divisor below; the old rectangle stays instead.
  if (unitX == 0.0 || unitY == 0.0) return;
  double page[3], size[3];
  canvas->modelToPage(m_position, page);
  canvas->modelToPageVector(m_extent, size);
  double x = (page[0] - origin[0]) / unitX, y = (page[1] - origin[1]) / unitY;
  double width = std::max(1.0, std::fabs(size[0] / unitX));
  double height = std::max(1.0, std::fabs(size[1] / unitY));
  int horizontal = m_alignment & kAlignHorizontal;
  // The position is the aligned point, not always the top left: at x 200 with a width of 50, a
  // centred box starts at 175 and a right-aligned one at 150.
  if (horizontal == kAlignCentre)
    x -= width / 2;
  else if (horizontal == kAlignRight)
    x -= width;
  if (m_alignment & kAlignBottom) y -= height;
  setRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
          static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

// --- the three controls ------------------------------------------------------------------------

bool ShellTextControl::create(CanvasInterface* canvas, const AString& text, const double* position,
                              int alignment, const double* extent, bool) {
  return open(canvas, text, position, alignment, extent);
}

int ShellTextControl::onViewChanged(CanvasInterface* canvas) {
  // The rectangle is worked out again from the stored model position and extent; when the cast
  // gives null, place changes nothing.
  place(dynamic_cast<Canvas*>(canvas));
  return 0;
}

bool ShellComboControl::create(CanvasInterface* canvas, const AString& text,
                               const Arr<AString>& choices, const double* position, int alignment,
                               const double* extent, bool) {
  if (!open(canvas, text, position, alignment, extent)) return false;
  m_choices = choices;
  return true;
}

int ShellComboControl::onViewChanged(CanvasInterface* canvas) {
  place(dynamic_cast<Canvas*>(canvas));
  return 0;
}

bool ShellComboControl::selectChoice(int index) {
  if (index < 0 || index >= m_choices.size()) return false;
  setText(m_choices[index]);
  return true;
}

bool ShellButtonControl::create(CanvasInterface* canvas, const AString& caption, int commandId,
                                int x, int y, int width, int height) {
  if (!attach(canvas)) return false;
  m_caption = caption;
  m_commandId = commandId;
  setRect(x, y, width, height);
  return true;
}

bool ShellButtonControl::click() {
  MFCView* window = getWindow();
  if (!window || !isVisible()) return false;
  // The command may end the edit and delete this button: nothing of it is read after.
  return sendControlCommand(window, m_commandId);
}

// --- the window's side -------------------------------------------------------------------------

void registerInCanvasControls() {
  // Static because the maker is handed over by address and has to outlive this call.
  static ShellControlMaker maker;
  CanvasControlMaker::set(&maker);
}

std::vector<ShellControl*> getInCanvasControls(const MFCView* window) {
  auto it = registry().find(window);
  // The caller gets a copy, which does not follow later changes: a control deleted afterwards
  // leaves a dangling pointer in it.
  return it == registry().end() ? std::vector<ShellControl*>() : it->second.controls;
}

ShellEditBox* getFocusedEditBox(const MFCView* window) {
  auto it = registry().find(window);
  return it == registry().end() ? nullptr : it->second.focused;
}

void typeIntoView(MFCView* window, const AString& keys) {
  for (wchar_t ch : keys.wstr()) {
    // Looked up again for every key, since a key handed to the window may close the box or move
    // the focus: with "12" and then Enter, a visible focused box gets the digits and the window
    // gets Enter.
    ShellEditBox* box = getFocusedEditBox(window);
    bool forTheBox = box && box->isVisible() && ch != L'\r' && ch != 27;
    if (forTheBox)
      box->typeChar(ch);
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
  // Cleared before the entry goes, so that a control deleted later returns early from its
  // destructor and does not search for a window that has closed.
  for (ShellControl* control : it->second.controls) control->m_pWindow = nullptr;
  registry().erase(it);
}
