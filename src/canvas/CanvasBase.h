/// \file CanvasBase.h
/// The canvas of a view window: it binds the window to its document, to the drawing whose
/// viewports the window shows, to the active viewport and through it to the model view.
#pragma once

#include "canvas/CanvasInterface.h"
#include "tarnel/Owner.h"
#include "undo/UndoMgrInterface.h"

#include <ctime>

class AString;
class ViewFrame;
class Viewport;
class WindowState;

/// The canvas of the non-graphic windows and the base of the graphic one. The window owns
/// it. Class-wide, at most one window state is reserved for the next window opened.
class CanvasBase : public CanvasInterface, public UndoWindow {
public:
  /// Binds a new window: it shows the view the document reserved for the next window (there
  /// must be one), through the drawing whose base viewport shows it (made when missing), and
  /// takes the reservation. `frame` is the window, as the canvas sees it: its placement and
  /// document.
  CanvasBase(ADocument* doc, ViewFrame* frame);
  ~CanvasBase() override;

  /// The window of the canvas, as the canvas sees it.
  ViewFrame* getViewFrame() const { return m_pFrame; }
  int getActiveViewportIndex() const { return m_activeViewport; }
  std::time_t getLastActiveTime() const { return m_lastActivation; }
  void setTimeStamp() { m_lastActivation = std::time(nullptr); }

  // --- CanvasInterface -----------------------------------------------------------------------
  /// The document of the window's shell document (both must exist).
  ADocument* getADocument() const override;
  DBView* getDBView() const override;
  ElementId getDBViewId() const override;
  DBDrawing* getDBDrawing() const override;
  ElementId getDBDrawingId() const override { return m_drawingId; }
  /// The view's kind (the view must exist).
  ViewType getViewType() const override;
  ViewDataType getViewDataType() const override;

  Viewport* getViewport() const;
  Viewport* getBaseViewport() const;
  ElementId getBaseDBViewId() const;
  DBView* getBaseDBView() const;
  ViewType getBaseViewType() const;

  // --- window states ---------------------------------------------------------------------------
  /// A new state of this window, owned by the caller.
  WindowState* getWindowState() const;
  /// Takes ownership of the state for the next window opened (deleting one still reserved).
  static void setWindowStateForNextWindow(WindowState* state);
  /// The state reserved for the next window, or null.
  static const WindowState* getWindowStateForNextWindow();
  /// Takes the reserved state and applies it to the window; deletes it in every case.
  /// False when none was reserved or the state holds nothing beyond the default placement.
  bool restoreWindowState(ViewFrame* frame);

  // --- titles and closing (CanvasBaseTitle.cpp) -------------------------------------------------
  /// The base view's formatted title; `out` is left as it is without a base view.
  void getTitle(AString* out) const;
  /// The title, then ": N" when the base view shows in more than one window (N this
  /// window's position among them).
  AString getCanvasPieceOfTitle() const;
  /// The shell document's title, " - ", and the piece of title: the window's text.
  AString getCanvasTitleForUI() const;
  /// The view this window shows when it is the document's only window of an unnamed view
  /// while the document has other windows; else the invalid id. Closing such a window
  /// deletes the view.
  ElementId isSingleNamelessView() const;
  /// Deletes the view and its children in an undo transaction of its own and updates all
  /// views; nothing without a document or with the invalid id.
  static void deleteDBView(ADocument* doc, ElementId view);

  /// Restores an iconic frame and brings it to the top.
  virtual void activateCanvas();
  /// Destroys the frame of the canvas's window, which destroys the window and the canvas.
  static void destroyCanvasBase(CanvasBase* canvas);

protected:
  virtual bool implementRestoreWindowState(ViewFrame* frame, const WindowState* state);
  void setActiveViewportIndex(int index) { m_activeViewport = index; }

private:
  /// Hands the reserved state over and clears the reservation.
  static Owner<WindowState> useWindowStateForNextWindow();
  void setDBDrawingId(ElementId id) { m_drawingId = id; }

  ViewFrame* m_pFrame;
  ElementId m_drawingId;
  int m_activeViewport = 0;
  std::time_t m_lastActivation = 0;
};
