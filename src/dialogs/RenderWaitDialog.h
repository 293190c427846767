/// \file RenderWaitDialog.h
/// The modal progress dialog of a raytrace ("Rendering in progress..."): its progress bar
/// follows the raytrace, its Stop button stops the raytrace of its view. The rendering
/// library's progress callback may call `setPercent` and `close` from another thread: they
/// only store numbers and post messages, which the window handles on its own thread.
#pragma once

#include "canvas/CanvasRender.h"
#include "dialogs/ADialog.h"

#include <atomic>

class DBView;

class RenderWaitDialog : public ADialog, public RenderWaitDialogInterface {
public:
  static constexpr unsigned kTemplateId = 325;
  static constexpr int kStopButton = 1339;
  static constexpr int kProgressBar = 1340;
  /// The dialog's own command, posted only to itself: it ends the modal run with 0.
  static constexpr int kPrivateCommand = 33217;
  /// The paint message, as posted with the private command id.
  static constexpr unsigned kPaintMessage = 0x000F;

  /// 0 constructed, 1 in initialisation, 2 showing progress, 3 closing, -1 destroyed.
  enum State : int { Constructed = 0, Initialising = 1, Showing = 2, Closing = 3, Destroyed = -1 };

  RenderWaitDialog(DBView* view, CWnd* parent);
  ~RenderWaitDialog() override;

  /// Stores the target (0 to 100; values outside go to the nearer end) and, when it
  /// differs from what the bar shows, posts a paint to the window.
  void setPercent(int percent) override;
  /// The target percentage.
  int getPercent() const { return m_target.load(); }
  /// The percentage the bar shows.
  int getShownPercent() const { return m_shown.load(); }
  /// How many times the bar moved.
  int getRepaints() const { return m_repaints; }
  /// A showing dialog goes to closing; the private command is posted. A close before the
  /// window exists ends the run as soon as it starts.
  void close() override;
  bool isClosed() const { return m_closeRequested.load(); }
  int getState() const { return m_state.load(); }
  int doModal() override { return ADialog::doModal(); }

  void onCommand(int id) override;
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;

protected:
  bool OnInitDialog() override;

private:
  void post(unsigned message);

  DBView* m_pView;
  std::atomic<int> m_state{Constructed};
  std::atomic<int> m_target{0};
  std::atomic<bool> m_closeRequested{false};
  /// The window's handle once it exists (0 before and after), read by other threads.
  std::atomic<HWND> m_hwnd{0};
  /// What the bar shows; written by the window only, read by reports to spare paints.
  std::atomic<int> m_shown{0};
  int m_repaints = 0;
};
