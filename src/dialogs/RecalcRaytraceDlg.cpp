// The Recalculate Raytrace dialog and the rendering dialogs the canvases reach through
// their seam: the progress dialog, and the offer queued by window identity, so that a
// window closed before the queued call runs is simply not found.

#include "dialogs/RecalcRaytraceDlg.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasRender.h"
#include "dialogs/RenderWaitDialog.h"
#include "shell/application/MFCApp.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"

RecalcRaytraceDlg::RecalcRaytraceDlg(Canvas* canvas, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pCanvas(canvas) {}

RecalcRaytraceDlg::~RecalcRaytraceDlg() = default;

bool RecalcRaytraceDlg::OnInitDialog() {
  const bool result = ADialog::OnInitDialog();
  updateRecalculate();
  return result;
}

LRESULT RecalcRaytraceDlg::OnKickIdle(WPARAM wParam, LPARAM lParam) {
  updateRecalculate();
  return ADialog::OnKickIdle(wParam, lParam);
}

// Without the rendering library there is nothing to recalculate with.
void RecalcRaytraceDlg::updateRecalculate() {
  MFCApp* app = MFCApp::get();
  enableControl(kRecalculateButton, app && app->getAccuRenderTk() != nullptr);
}

void RecalcRaytraceDlg::onCommand(int id) {
  if (id == kRecalculateButton) {
    if (!m_pCanvas) dbgCrash(__LINE__, __FILE__, "the stale view has its canvas");
    m_pCanvas->setCanvasClean(true);
    EndDialog(id);
    m_pCanvas->onRender();
    m_pCanvas->invalidate(1);
    return;
  }
  if (id == kIgnoreButton) {
    EndDialog(id);
    return;
  }
  ADialog::onCommand(id);
}

void RecalcRaytraceDlg::runForWindow(uint64_t windowIdentity) {
  Canvas* canvas = CanvasIdentity::find(windowIdentity);
  if (!canvas) return;
  RecalcRaytraceDlg dialog(canvas, nullptr);
  dialog.doModal();
}

namespace {

void runQueuedRecalc(void* identity) {
  RecalcRaytraceDlg::runForWindow(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(identity)));
}

class RenderDialogs : public CanvasRenderDialogs {
public:
  std::unique_ptr<RenderWaitDialogInterface> makeRenderWaitDialog(DBView* view) override {
    return std::make_unique<RenderWaitDialog>(view, nullptr);
  }
  void postRecalcRaytrace(uint64_t windowIdentity) override {
    postQueuedFunction(&runQueuedRecalc,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(windowIdentity)));
  }
};

} // namespace

void registerRenderDialogs() {
  static RenderDialogs dialogs;
  setCanvasRenderDialogs(&dialogs);
}
