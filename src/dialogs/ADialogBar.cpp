// Dialog bars: made from their template, docked beside the bars of the top row, hidden and
// shown where they floated; element bars follow the document's selection.

#include "dialogs/ADialogBar.h"

#include "canvas/Canvas.h"
#include "canvas/ModScope.h"
#include "canvas/OptionBars.h"
#include "dialogs/DialogTemplate.h"
#include "frame/Docking.h"
#include "frame/WinApp.h"
#include "model/ADocument.h"
#include "shell/journaling/MFCDialogCore.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"

namespace {
// The extrusion sketch bar ("Finish", "Quit", "Suspend") takes no share of a row.
constexpr unsigned kExtrusionSketchBar = 188;
constexpr unsigned kBarStyle = 0x50002830;

// createBar falls back on this when it is given no frame. The cast yields null when the main
// window is of another class, and the assertion reports that case.
CFrameWnd* mainFrame() {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  DBG_ASSERT_MSG(frame != nullptr, "the main window must be a frame window");
  return frame;
}
} // namespace

// A bar enters this list as the last step of a successful createBar and leaves it in its
// destructor, so a bar whose creation failed is not listed.
Arr<ADialogBar*> ADialogBar::m_dialogBars;

ADialogBar::ADialogBar(unsigned templateId, unsigned titleId)
    : m_templateId(templateId), m_titleId(titleId) {}

// The bar leaves the list first, so a walk over the live bars no longer meets it while it is taken
// apart. The core goes last, because WindowProc still routes messages through it while the window
// is being destroyed.
ADialogBar::~ADialogBar() {
  int index = m_dialogBars.find(this);
  if (index >= 0) m_dialogBars.removeAt(index);
  if (IsWindow()) {
    EnableWindow(false);
    ShowWindow(SW_HIDE);
    if (m_pFrame) {
      DockSite::of(m_pFrame).remove(this);
      // The space the bar took is given back.
      DockSite::of(m_pFrame).recalcLayout();
    }
    // The qualified call skips the bar's own DestroyWindow, whose disabling step has already been
    // done above.
    CWnd::DestroyWindow();
  }
  m_controls.clear();
  m_pCore.reset();
}

// DestroyWindow closes the window but leaves the bar listed until it is deleted, hence the window
// test beside the template id.
ADialogBar* ADialogBar::findBar(unsigned templateId) {
  for (ADialogBar* bar : m_dialogBars)
    if (bar->m_templateId == templateId && bar->IsWindow()) return bar;
  return nullptr;
}

// The lambda lets the free function runDataExchange reach the protected virtual DoDataExchange, so
// a subclass's exchange is the one that runs.
bool ADialogBar::updateData(bool saveAndValidate) {
  return runDataExchange(this, saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

// The core, the window, the controls and their first values must come in this order before
// docking. Placement then looks at the bars already listed, and the new bar joins the list only at
// the end.
bool ADialogBar::createBar(CFrameWnd* frame) {
  if (!frame) frame = mainFrame();
  DBG_ASSERT_MSG(m_templateId != 0, "a dialog bar needs its template");
  m_pFrame = frame;
  // WindowProc goes through the core as soon as it exists, so it is made before Create and
  // messages during creation take the same path as later ones.
  m_pCore.reset(
      new MFCDialogCore(this, m_templateId, true, JournalDialog::ToolBar, MFCDialogCore::NotModal));

  const DialogTemplate* t = findDialogTemplate(m_templateId);
  // A missing template only warns, here and again below. Creation goes on with a width and height
  // of 0.
  if (!t) dbgWarn(__LINE__, __FILE__, "could not find resource");
  if (!t || !(t->style & WS_DISABLED))
    dbgWarn(__LINE__, __FILE__,
            "Dialog bar not loaded or not marked as disabled in resource editor");

  // On failure the core and frame stay set, but the bar is neither docked nor listed. The
  // destructor skips the window work because no window exists.
  if (!Create(L"SECDialogBar", L"", frame, m_templateId, true)) return false;
  SetStyle(kBarStyle);
  createTemplateControls(*this, m_templateId, m_controls);
  EnableWindow(true);
  // False means fields to controls, so the controls must already exist.
  updateData(false);
  DockSite& site = DockSite::of(frame);
  site.enableDocking(this, CBRS_ALIGN_TOP);
  SetWindowText(AString::loadString(static_cast<int>(m_titleId)));

  const int width = t ? t->width : 0;
  const int height = t ? t->height : 0;
  // The fallback point: just right of the lowest visible bar.
  bool hasFallback = false;
  int fallback[2] = {0, 0};
  CRect lowest;
  // The lowest bar has the greatest top, and among equals the greatest right edge. With bars at
  // top 0, right 300, at top 30, right 120, and at top 30, right 200, the last wins and the
  // fallback point is (201, 30).
  for (ADialogBar* other : m_dialogBars) {
    if (other == this || !other->IsWindowVisible()) continue;
    CRect r = DockSite::of(other->m_pFrame).windowRect(other);
    if (!hasFallback || r.top > lowest.top || (r.top == lowest.top && r.right > lowest.right)) {
      lowest = r;
      hasFallback = true;
    }
  }
  if (hasFallback) {
    fallback[0] = lowest.right + 1;
    fallback[1] = lowest.top;
  }
  m_widthShare = m_templateId == kExtrusionSketchBar ? 0 : width;

  // Whether every visible bar sits in one row of the top dock bar.
  int count = 0, widthSum = 0, rowHeight = 0, commonRow = -1;
  // Visible bars must all be docked at the top in the same row. The first that is not ends the
  // loop with partial sums, which is harmless because the other branch does not use them.
  bool sameRow = true;
  for (ADialogBar* other : m_dialogBars) {
    if (other == this) continue;
    if (other->IsWindowVisible()) {
      int row = 0;
      unsigned dockBar = 0;
      const bool docked = DockSite::of(other->m_pFrame).getDockInfo(other, &row, &dockBar);
      if (!docked || dockBar != AFX_IDW_DOCKBAR_TOP || (commonRow >= 0 && row != commonRow)) {
        sameRow = false;
        break;
      }
      if (commonRow < 0) commonRow = row;
    }
    // Hidden bars skip the row test but still add to the count, the width sum and the row height.
    ++count;
    widthSum += other->m_widthShare;
    const DockPlacement* p = DockSite::of(other->m_pFrame).placement(other);
    if (p) rowHeight = std::max(rowHeight, p->height);
  }
  if (count > 0 && sameRow) {
    widthSum += m_widthShare;
    rowHeight = std::max(rowHeight, height);
    // The share is relative to all the bars including this one. A bar of width 200 beside others
    // totalling 800 gets 200 / 1001, about 0.2. The added 1 keeps the divisor above zero when the
    // shares are all 0, as for a lone extrusion sketch bar.
    const float fraction = static_cast<float>(m_widthShare) / (static_cast<float>(widthSum) + 1.0f);
    // commonRow is still -1 when the other bars are all hidden, and then row 0 is used.
    site.dockAt(this, AFX_IDW_DOCKBAR_TOP, count, commonRow < 0 ? 0 : commonRow, fraction,
                rowHeight, width);
  } else {
    // Reached with no other bar listed, or with the visible bars not in one top row. Without a
    // visible bar there is no fallback point, and null is passed.
    site.dock(this, hasFallback ? fallback : nullptr, width, height);
  }
  m_floatingWhenHidden = false;
  m_dialogBars.append(this);
  return true;
}

// A bar already hidden returns at once, so a second call cannot overwrite the remembered floating
// state and position.
void ADialogBar::hideBar() {
  if (!IsWindowVisible()) return;
  // The focus has to leave the bar's controls before the window is hidden.
  fixRadioButtonProblem();
  DockSite& site = DockSite::of(m_pFrame);
  if (site.isFloating(this)) {
    m_floatingWhenHidden = true;
    CRect r = site.windowRect(this);
    m_rememberedX = r.left;
    m_rememberedY = r.top;
    // Docked back, so that its floating frame goes away with it.
    mainFrame();
    const DockPlacement* p = site.placement(this);
    site.dock(this, nullptr, p ? p->width : 0, p ? p->height : 0);
  } else {
    m_floatingWhenHidden = false;
  }
  ShowWindow(SW_HIDE);
}

// The floating flag is left as it is here, since the next hideBar sets it afresh. A docked bar
// needs the new layout to get its space in the row back.
void ADialogBar::showBar() {
  if (IsWindowVisible()) return;
  ShowWindow(SW_SHOW);
  DockSite& site = DockSite::of(m_pFrame);
  if (m_floatingWhenHidden)
    site.floatAt(this, m_rememberedX, m_rememberedY);
  else
    site.recalcLayout();
}

void ADialogBar::DestroyWindow() {
  EnableWindow(false);
  CWnd::DestroyWindow();
}

// Acts only when the focused window is a direct child of this bar. The focus then goes to the main
// window.
void ADialogBar::fixRadioButtonProblem() {
  CWnd* focus = CWnd::GetFocus();
  if (!focus || focus->GetParent() != this) return;
  CWnd* main = AfxGetMainWnd();
  DBG_ASSERT_MSG(main != nullptr, "the application has a main window");
  main->SetFocus();
}

// Handlers registered for the id come first, and onControl gets what they leave. An id that is no
// control of the bar is reported as unhandled.
bool ADialogBar::OnCmdMsg(unsigned id, int code, void* extra) {
  if (dispatchOwn(id, code, extra)) return true;
  if (code == CN_UPDATE_COMMAND_UI) {
    CWnd* c = GetDlgItem(id);
    // The update repeats the control's present state, so a control that code has disabled is not
    // switched on again by the idle update.
    if (extra) static_cast<CCmdUI*>(extra)->Enable(c ? c->IsWindowEnabled() : false);
    return c != nullptr;
  }
  if (!GetDlgItem(id)) return false;
  // A click reaches onControl as code 0, whatever value CN_COMMAND has. Other notifications keep
  // their own code.
  onControl(static_cast<int>(id), code == CN_COMMAND ? 0u : static_cast<unsigned>(code));
  return true;
}

LRESULT ADialogBar::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  auto handle = [&]() -> LRESULT {
    if (message == WM_HELPHITTEST) return OnHelpHitTest(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  };
  // A bar neither moves the focus to a clicked control nor plays events when idle.
  return m_pCore ? m_pCore->windowMessage(message, wParam, lParam, handle) : handle();
}

ADocument* ADialogBar::getADoc() const {
  Canvas* canvas = getActiveCanvas();
  return canvas ? canvas->getADocument() : nullptr;
}

ViewType ADialogBar::getViewType() const {
  Canvas* canvas = getActiveCanvas();
  return canvas ? canvas->getViewType() : static_cast<ViewType>(0);
}

ElementId ADialogBar::getDBViewId() const {
  Canvas* canvas = getActiveCanvas();
  return canvas ? canvas->getDBViewId() : ElementId();
}

// --- element bars --------------------------------------------------------------------------------

int ElemDialogBar::getTrueModScopeSize() const {
  ADocument* doc = getADoc();
  ModScope* scope = doc ? doc->getModScope() : nullptr;
  return scope ? scope->getSize() : 0;
}

// The type is tested before force, so a kNoScope bar gets null even when forced. For the other
// types force overrides only the selection's own update setting, not a missing document.
ModScope* ElemDialogBar::getBarScope(bool force) const {
  if (m_barType == kNoScope) return nullptr;
  ADocument* doc = getADoc();
  ModScope* scope = doc ? doc->getModScope() : nullptr;
  if (!scope) return nullptr;
  return force || scope->getUpdateDialogBars() ? scope : nullptr;
}

void ElemDialogBar::notifyChangedModScope() {
  // The size is read without regard to whether the selection allows updates, so an emptied
  // selection clears the bar even while updates are off.
  const int size = getTrueModScopeSize();
  switch (m_barType) {
  case kNoScope:
  case kScopeOnly: return;
  case kOneElement: {
    if (size == 0) {
      onClearBar();
      return;
    }
    // The controls are refilled from the fields before the scope is checked, so this happens even
    // when updates are off and onSelectionChanged is not reached.
    updateData(false);
    ModScope* scope = getBarScope(false);
    if (!scope) return;
    ADocument* doc = getADoc();
    Element* first = doc ? doc->getElement(scope->getPick(0)->getElementId()) : nullptr;
    // The first entry's element is gone: there is nothing to show, so the bar is cleared.
    if (!first) {
      onClearBar();
      return;
    }
    onSelectionChanged(first);
    return;
  }
  default: DBG_ASSERT_MSG(false, "Should never get here");
  }
}

// --- the selection's operations ------------------------------------------------------------------

namespace {
class DialogBarOps : public OptionBarOps {
public:
  int getDialogId(const ADialogBar* bar) const override { return bar->getDialogId(); }
  // The null frame makes createBar use the main window. Its result is dropped, so a failure shows
  // only in the bar being absent from the live list.
  void createBar(ADialogBar* bar) override { bar->createBar(nullptr); }
  void showBar(ADialogBar* bar) override { bar->showBar(); }
  void hideBar(ADialogBar* bar) override { bar->hideBar(); }
  // The selection's side gives up the bar here. The destructor undocks and unlists it, which moves
  // later bars down one index, so a loop over liveBar that destroys must allow for that.
  void destroyBar(ADialogBar* bar) override { delete bar; }
  int liveBarCount() const override { return ADialogBar::dialogBars().size(); }
  ADialogBar* liveBar(int index) const override { return ADialogBar::dialogBars()[index]; }
  void notifyChangedModScope(ADialogBar* bar) override { bar->notifyChangedModScope(); }
};
} // namespace

void registerDialogBars() {
  // Being static, the object outlives this call, as the registered pointer requires. A repeated
  // call registers the same object again.
  static DialogBarOps ops;
  OptionBarOps::set(&ops);
}
