#include "dialogs/RenderWaitDialog.h"

#include "views/DBView.h"

#include <algorithm>
#include <string>

RenderWaitDialog::RenderWaitDialog(DBView* view, CWnd* parent) : ADialog(kTemplateId, parent), m_pView(view) {}

RenderWaitDialog::~RenderWaitDialog() = default;

bool RenderWaitDialog::OnInitDialog() {
  setControlText(kProgressBar, AString(std::to_string(m_percent) + "%"));
  // Closed before its window opened (the raytrace was over at once): the run ends now.
  if (m_closed) EndDialog(IDCANCEL);
  return true;
}

void RenderWaitDialog::setPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == m_percent) return;
  m_percent = percent;
  ++m_repaints;
  setControlText(kProgressBar, AString(std::to_string(m_percent) + "%"));
}

void RenderWaitDialog::close() {
  m_closed = true;
  if (isInModalRun()) EndDialog(IDCANCEL);
}

void RenderWaitDialog::onCommand(int id) {
  if (id == kStopButton || id == IDCANCEL) {
    if (m_pView) m_pView->shutdownAnyRaytracing();
    EndDialog(IDCANCEL);
    return;
  }
  ADialog::onCommand(id);
}
