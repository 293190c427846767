/// \file MFCChildFrame.h
/// The frames of a document's windows: the child frame around a view window, as the user
/// activates and closes it, and the dockable frame of the project browser.
#pragma once

#include "frame/WinApp.h"
#include "tarnel/AString.h"
#include "tarnel/Owner.h"

class CView;
class MFCDoc;
class MFCTreeView;

/// The frame of one window of a document: a window under the main frame's client area,
/// holding the document's view window (its owner). A document template makes one before it
/// opens a document; the view window made for it at its initial update takes it.
class MFCChildFrame : public CFrameWnd {
public:
  /// Makes the frame window, shown or not yet.
  MFCChildFrame(MFCDoc* doc, bool visible);
  ~MFCChildFrame() override;

  MFCDoc* getDocument() const { return m_pDocument; }
  /// The view window in the frame, or null before one is made (or while it is replaced).
  CView* getView() const { return m_pView; }
  void setView(CView* view) { m_pView = view; }

  /// The frame the next view window takes as its own instead of making one; a frame nobody
  /// took is handed back by `takeFrameForNextView`.
  static void reserveForNextView(Owner<MFCChildFrame> frame);
  static Owner<MFCChildFrame> takeFrameForNextView();

  /// Shown on top, it becomes the active frame: its view window is activated, or, for a
  /// frame that shows no view, its document takes the commands directly.
  void ActivateFrame(int showCommand = -1) override;

protected:
  /// The view's first update: the frame's title follows its canvas.
  void OnInitialUpdateViews(CCmdTarget* document) override;

private:
  MFCDoc* m_pDocument;
  CView* m_pView = nullptr;
};

/// A document whose frame shows no view becomes the active one: no window is active and
/// the main frame's commands reach the document; the documents are told of the switch.
void activateDocumentWithoutWindow(MFCDoc* doc);
/// After a document closed: the topmost window of a document still open becomes the active
/// one; without one, a document still open that shows no window; else none is active.
void activateNextDocument();

/// The frame of `window` becomes the active one (null: none is), recorded as the view
/// event "Activate" around all it causes: the window left is time-stamped; a graphic view
/// becomes the main frame's active canvas and is activated for the editors (a tool ends or
/// follows as the windows' documents and its command say), and a raytraced image that went
/// stale meanwhile is offered for recalculation.
void activateChildFrame(CView* window);
/// The user closes the frame of `window`, recorded as the view event "Close". The last model
/// window of a document whose project browser is open closes the document (asking to save
/// once) with the browser; otherwise the window goes with its canvas, and when it was the
/// only window of an unnamed view while the document is still open, the view is deleted
/// too (an undo transaction of its own).
void closeChildFrame(CView* window);

/// The project browser's frame, docked beside the model windows. It owns the browser's
/// tree; the main frame knows it while it is open.
class MFCDockableFrame {
public:
  explicit MFCDockableFrame(Owner<MFCTreeView> tree);
  ~MFCDockableFrame();
  MFCDockableFrame(const MFCDockableFrame&) = delete;
  MFCDockableFrame& operator=(const MFCDockableFrame&) = delete;

  MFCTreeView* getTreeView() const { return m_pTree.get(); }
  /// Shown active (its last non-client activation).
  bool isActive() const { return m_active; }
  /// The frame's text becomes its tree's canvas's title (the document's title, " - ", the
  /// browser view's); a tree without canvas leaves it as it is.
  void OnUpdateFrameTitle();
  /// The frame's window text (empty until a title update).
  const AString& getWindowText() const { return m_windowText; }

  /// The frame's non-client activation. A change is recorded ("Activate", "Deactivate")
  /// and then: deactivated, the document's selection is cleared and its dialog-bar update
  /// popped; activated, the document's tool ends (default command), the dialog bars update
  /// and the tree's selection becomes the document's. With no tree (teardown), nothing.
  void OnNcActivate(bool active);
  /// The toolkit's activation and deactivation of the frame (as a replay does).
  void activateFrame() { OnNcActivate(true); }
  void deactivateFrame() { OnNcActivate(false); }
  /// The user closes the browser ("Close"): the main frame forgets it and no longer shows
  /// the browser; the tree rebuilds no more. The document is never asked to save for it.
  void OnClose();
  bool isClosed() const { return m_closed; }

private:
  Owner<MFCTreeView> m_pTree;
  AString m_windowText;
  bool m_active = false;
  bool m_closed = false;
};
