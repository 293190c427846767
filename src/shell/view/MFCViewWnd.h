/// \file MFCViewWnd.h
/// The framework window of a graphic view window: the parent of the edit boxes, combo boxes
/// and buttons that in-canvas editors open over the view. Its journaling core records their
/// notifications as field commands of control ids, as a dialog's do, so that a playing
/// journal finds the controls again by id.
#pragma once

#include "frame/Wnd.h"

class MFCView;

class MFCViewWnd : public CWnd {
public:
  explicit MFCViewWnd(MFCView* view) : m_pView(view) {}
  MFCView* getView() const { return m_pView; }

  /// A command notification of a child control is recorded by the view's core around its
  /// handling: a button's click goes to the running tool as its command. A character goes
  /// to the view's editors.
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;

private:
  MFCView* m_pView;
};
