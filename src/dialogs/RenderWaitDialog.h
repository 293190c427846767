/// \file RenderWaitDialog.h
/// The modal progress dialog of a raytrace ("Rendering in progress..."): its progress bar
/// follows the raytrace, its Stop button stops the raytrace of its view.
#pragma once

#include "canvas/CanvasRender.h"
#include "dialogs/ADialog.h"

class DBView;

class RenderWaitDialog : public ADialog, public RenderWaitDialogInterface {
public:
  static constexpr unsigned kTemplateId = 325;
  static constexpr int kStopButton = 1000;
  static constexpr int kProgressBar = 1001;

  RenderWaitDialog(DBView* view, CWnd* parent);
  ~RenderWaitDialog() override;

  /// 0 to 100 (values outside are taken to the nearer end); repaints when it changed.
  void setPercent(int percent) override;
  int getPercent() const { return m_percent; }
  int getRepaints() const { return m_repaints; }
  /// Ends the modal run; before it, the run ends as soon as it starts.
  void close() override;
  bool isClosed() const { return m_closed; }
  int doModal() override { return ADialog::doModal(); }

  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;

private:
  DBView* m_pView;
  int m_percent = 0;
  int m_repaints = 0;
  bool m_closed = false;
};
