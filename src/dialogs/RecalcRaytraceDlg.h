/// \file RecalcRaytraceDlg.h
/// "Recalculate Raytrace": offered when a raytraced 3D view went stale; its first button
/// renders the view again (offered only while the rendering library runs), "Ignore"
/// leaves the image as it is.
#pragma once

#include "dialogs/ADialog.h"

#include <cstdint>

class Canvas;

class RecalcRaytraceDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 434;
  static constexpr int kRecalculateButton = IDOK;
  static constexpr int kIgnoreButton = IDCANCEL;

  RecalcRaytraceDlg(Canvas* canvas, CWnd* parent);
  ~RecalcRaytraceDlg() override;

  void onCommand(int id) override;

  /// Runs the dialog for the canvas of `windowIdentity`, when that window is still open.
  static void runForWindow(uint64_t windowIdentity);

protected:
  bool OnInitDialog() override;
  LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam) override;

private:
  void updateRecalculate();
  Canvas* m_pCanvas;
};

/// The rendering dialogs serve the canvases from now on.
void registerRenderDialogs();
