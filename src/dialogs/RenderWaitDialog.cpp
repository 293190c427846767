// The raytrace's progress dialog. Reports may come from the rendering library's thread,
// so they never touch the window: the target and the state are atomics, and the bar moves
// and the dialog ends when the posted messages reach the window on its own thread.

#include "dialogs/RenderWaitDialog.h"

#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "frame/MessageQueue.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"

#include <algorithm>
#include <cstdio>

namespace {
// The progress bar of the template is the framework's progress control.
const bool s_factory = [] {
  registerDialogControlFactory(L"msctls_progress32",
                               [] { return std::make_unique<CProgressCtrl>(); });
  return true;
}();
} // namespace

RenderWaitDialog::RenderWaitDialog(DBView* view, CWnd* parent)
    : ADialog(kTemplateId, parent, false), m_pView(view) {
  if (!view) dbgCrash(__LINE__, __FILE__, "the progress dialog has its view");
}

RenderWaitDialog::~RenderWaitDialog() {
  m_state = Destroyed;
  m_hwnd = 0;
  char line[64];
  std::snprintf(line, sizeof line, "RenderWaitDialog destructor state %d\n", m_state.load());
  canvasRenderTrace().push_back(line);
}

bool RenderWaitDialog::OnInitDialog() {
  m_state = Initialising;
  ADialog::OnInitDialog();
  if (auto* bar = dynamic_cast<CProgressCtrl*>(getControl(kProgressBar))) bar->SetRange32(0, 100);
  m_hwnd = GetSafeHwnd();
  // Closed before its window opened (the raytrace was over at once): the run ends now.
  if (m_closeRequested) {
    EndDialog(0);
    return true;
  }
  int initialising = Initialising;
  m_state.compare_exchange_strong(initialising, Showing);
  // A report that came while the window was being made is shown now.
  if (m_target.load() != m_shown.load()) post(kPaintMessage);
  return true;
}

void RenderWaitDialog::post(unsigned message) {
  const HWND hwnd = m_hwnd.load();
  if (hwnd) PostMessageFromAnyThread(hwnd, message, static_cast<WPARAM>(kPrivateCommand), 0);
}

void RenderWaitDialog::setPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  m_target = percent;
  // Read here only to spare a paint that would change nothing.
  if (percent != m_shown.load()) post(kPaintMessage);
}

void RenderWaitDialog::close() {
  m_closeRequested = true;
  int showing = Showing;
  m_state.compare_exchange_strong(showing, Closing);
  post(WM_COMMAND);
}

LRESULT RenderWaitDialog::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == kPaintMessage) {
    const int target = m_target.load();
    // Only a dialog showing progress moves its bar: before its initialisation ends and
    // once it is closing, a paint changes nothing.
    if (target != m_shown.load() && m_state.load() == Showing) {
      if (auto* bar = dynamic_cast<CProgressCtrl*>(getControl(kProgressBar))) bar->SetPos(target);
      m_shown = target;
      ++m_repaints;
    }
    return 0;
  }
  return ADialog::WindowProc(message, wParam, lParam);
}

void RenderWaitDialog::onCommand(int id) {
  if (id == kPrivateCommand) {
    EndDialog(0);
    return;
  }
  // Escape stops as Stop does: a dialog cancelled without its raytrace stopped would leave
  // the raytrace running with nothing to show it.
  if (id == kStopButton || id == IDCANCEL) {
    m_pView->shutdownAnyRaytracing();
    close();
    return;
  }
  ADialog::onCommand(id);
}
