// The view window's framework window. A child control's notification passes through the
// view's journaling core, which opens the control's event around the handling when the
// notification is worth a line (a click, an edit's text), so that what the handling does
// is not recorded again.

#include "shell/view/MFCViewWnd.h"

#include "frame/Controls.h"
#include "shell/journaling/MFCDialogCore.h"
#include "shell/view/CView.h"
#include "shell/view/InCanvasControls.h"

LRESULT MFCViewWnd::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) {
    m_pView->processChar(static_cast<unsigned>(wParam), false, false);
    return 0;
  }
  if (message != WM_COMMAND || lParam == 0 || LOWORD(wParam) == 0)
    return CWnd::WindowProc(message, wParam, lParam);
  MFCDialogCore* core = m_pView->getDialogCore();
  auto handle = [&]() -> LRESULT {
    if (HIWORD(wParam) == BN_CLICKED &&
        dynamic_cast<CButton*>(CWnd::FromHandle(static_cast<HWND>(lParam))))
      return sendControlCommand(m_pView, LOWORD(wParam)) ? 1 : 0;
    return CWnd::WindowProc(message, wParam, lParam);
  };
  return core ? core->windowMessage(message, wParam, lParam, handle) : handle();
}
