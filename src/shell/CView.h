/// \file CView.h
/// The view windows of the headless shell: each belongs to one shell document and keeps
/// the canvas that binds it to the model; its frame has a placement like a real window's.
#pragma once

#include "tarnel/Owner.h"
#include "views/WindowState.h"

class Canvas;
class CanvasBase;
class MFCDoc;

/// A view window. The shell document lists its windows; the window owns its canvas, which
/// it makes when it is created (a derived window chooses the kind of canvas).
class CView {
public:
  explicit CView(MFCDoc* doc);
  virtual ~CView();
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  MFCDoc* GetDocument() const { return m_pDocument; }
  CanvasBase* getCanvasBase() const { return m_pCanvas.get(); }

  /// The frame's placement: its show command and outer rectangle in screen coordinates.
  int getShowCommand() const { return m_showCommand; }
  void setShowCommand(int command) { m_showCommand = command; }
  const WindowRect& getFrameRect() const { return m_frameRect; }
  void setFrameRect(const WindowRect& rect) { m_frameRect = rect; }
  /// The rectangle of the main frame's client area that holds the frames.
  static const WindowRect& getClientRect();

  /// The frame updates its title from the canvas (the framework's OnUpdateFrameTitle);
  /// the headless frame counts the updates.
  void OnUpdateFrameTitle(bool addToTitle);
  int getFrameTitleUpdates() const { return m_frameTitleUpdates; }

  /// The visible rectangle in projection coordinates (left-bottom, right-top).
  void getVisibleProjRect(double* leftBottom, double* rightTop) const;
  void setVisibleProjRect(const double* leftBottom, const double* rightTop);

protected:
  /// Takes the canvas and lets it restore the state reserved for the next window.
  void createCanvas(Owner<CanvasBase> canvas);

private:
  MFCDoc* m_pDocument;
  Owner<CanvasBase> m_pCanvas;
  int m_showCommand = ShowCommand::kShowNormal;
  WindowRect m_frameRect;
  double m_projLeftBottom[3] = {0.0, 0.0, 0.0};
  double m_projRightTop[3] = {0.0, 0.0, 0.0};
  int m_frameTitleUpdates = 0;
};

/// The window of a graphic model view, whose canvas is a Canvas. It shows the view the
/// document reserved for the next window.
class MFCView : public CView {
public:
  explicit MFCView(MFCDoc* doc);
  ~MFCView() override;

  Canvas* getCanvas() const;
};

/// The canvas kept by a view window, or null for other windows.
CanvasBase* getCanvasBaseOfView(CView* view);

/// The window of the main frame's active frame, as activating a frame makes it; null when
/// none is. A window that closes stops being the active one.
CView* getActiveCView();
void setActiveCView(CView* view);
/// The active window when it is a graphic view, else null.
MFCView* getActiveMFCView();
