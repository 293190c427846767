/// \file CView.h
/// The view windows of the headless shell: each belongs to one shell document and keeps
/// the canvas that binds it to the model; its frame has a placement like a real window's.
#pragma once

#include "canvas/Canvas.h"
#include "canvas/CanvasWindow.h"
#include "canvas/ViewFrame.h"
#include "frame/CmdTarget.h"
#include "gl/PixelImage.h"
#include "tarnel/Owner.h"
#include "views/WindowState.h"

#include <vector>

class ADC;
class ActionUI;
class AString;
class Canvas;
class CanvasCamera;
class OpenGLCamera;
class CanvasBase;
class MFCChildFrame;
class MFCDoc;
class MFCView;
class Symbol;
class CMenu;
class CWnd;
struct CRect;
class MFCDialogCore;
class MFCViewWnd;
struct MenuItem;

/// A graphic view window on the main frame's command route: it hands every command and
/// update request to its window's road (MFCView::OnCmdMsg).
class MFCViewCommandRoute : public CCmdTarget {
public:
  explicit MFCViewCommandRoute(MFCView* view) : m_pView(view) {}
  bool OnCmdMsg(unsigned id, int code, void* extra) override;

private:
  MFCView* m_pView;
};

/// A view window. The shell document lists its windows; the window owns its canvas, which
/// it makes when it is created (a derived window chooses the kind of canvas).
class CView : public ViewFrame {
public:
  explicit CView(MFCDoc* doc);
  ~CView() override;
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  MFCDoc* GetDocument() const { return m_pDocument; }
  CanvasBase* getCanvasBase() const { return m_pCanvas.get(); }

  /// The frame's placement: its show command and outer rectangle in screen coordinates.
  int getShowCommand() const override { return m_showCommand; }
  /// Both also place the frame window among its siblings: maximised or not, and its rectangle.
  void setShowCommand(int command) override;
  const WindowRect& getFrameRect() const override { return m_frameRect; }
  void setFrameRect(const WindowRect& rect) override;
  /// The rectangle of the main frame's client area that holds the frames.
  static const WindowRect& getClientRect();
  const WindowRect& getMainClientRect() const override { return getClientRect(); }
  ADocument* getFrameDocument() const override;
  /// The tool runs in this window's document: a result naming a command goes to its restart.
  int startDocumentEditor(Editor* editor, int command) override;

  /// The frame updates its title from the canvas (the framework's OnUpdateFrameTitle):
  /// the window text becomes the canvas's title; the headless frame counts the updates.
  void OnUpdateFrameTitle(bool addToTitle);
  int getFrameTitleUpdates() const { return m_frameTitleUpdates; }
  /// The frame's window text (empty until the first title update).
  const AString& getWindowText() const;
  /// The shell document's title: its file's name, or "Untitled" before it has one.
  AString getFrameDocumentTitle() const override;

  /// The visible rectangle in projection coordinates (left-bottom, right-top).
  void getVisibleProjRect(double* leftBottom, double* rightTop) const override;
  void setVisibleProjRect(const double* leftBottom, const double* rightTop);

  // --- the frame's placement as the framework changes it ---------------------------------------
  void showWindow(int command) override;
  void moveWindow(const WindowRect& rect, bool repaint) override;
  /// Raises the frame window to the top of its siblings' stacking order.
  void bringToTop() override;
  /// Closes the frame: the shell document forgets the window, which goes with its canvas.
  void destroyFrame() override;
  /// The window is about to go.
  virtual void OnDestroy() {}
  /// A document update reaching a window that is no graphic view (a schedule's page or
  /// grid); nothing by default.
  virtual void onDocumentUpdate(CView* /*sender*/, long /*hint*/) {}
  /// That window's first update, once the document opened it for its view.
  virtual void onOpenedByDocument() {}
  /// Another window is being activated in place of this one, or this one closes; called
  /// before the activation or the Close is journaled, so that what the window finishes on
  /// leaving (a schedule cell's pending commit) ends within its own events. Nothing by
  /// default.
  virtual void onDeactivating() {}
  /// What the main frame's command route offers a command first while this window is the
  /// active one; null for a window with no commands of its own.
  virtual CCmdTarget* getCommandRoute() { return nullptr; }
  /// The show commands given to the frame, in order.
  const std::vector<int>& getShowCommands() const { return m_showCommands; }
  int getMoves() const { return m_moves; }
  int getBroughtToTop() const { return m_broughtToTop; }
  /// The frame window: a child of the main frame's client area, stacked among the other
  /// windows' frames (the newest on top).
  CWnd* getFrameWnd() const;
  MFCChildFrame* getChildFrame() const { return m_pFrameWnd.get(); }
  /// The parent of every view window's frame.
  static CWnd* getFrameParent();
  /// The frame goes from this window, which stays without one (a window about to be
  /// replaced in its frame); `adoptFrame` gives one back.
  Owner<MFCChildFrame> releaseFrame();
  void adoptFrame(Owner<MFCChildFrame> frame);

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
  Owner<AString> m_pWindowText;
  std::vector<int> m_showCommands;
  int m_moves = 0;
  int m_broughtToTop = 0;
  Owner<MFCChildFrame> m_pFrameWnd;
};

/// The window of a graphic model view, whose canvas is a Canvas. It shows the view the
/// document reserved for the next window.
class MFCView : public CView, public CanvasWindow {
public:
  explicit MFCView(MFCDoc* doc);
  ~MFCView() override;

  Canvas* getCanvas() const;
  /// Whether the frame window shows enough of the view to draw: not under a maximised
  /// sibling, and not covered by the siblings above it so far that no more than the view's
  /// non-client extra is left in either direction.
  bool isFrameVisible() const;
  /// The same judgement for a frame among its siblings (top first), the view's client
  /// rectangle in screen coordinates and its non-client extra. Siblings that are hidden or
  /// minimised cover nothing; a frame missing from the list warns and counts as visible.
  static bool isFrameVisibleAmong(const CWnd* frame, const std::vector<CWnd*>& siblings,
                                  const CRect& client, int extraWidth, int extraHeight);
  /// The window was opened for a view that is no model view (a schedule, the browser): it
  /// has no canvas, draws nothing, takes no input and handles no command of its own.
  bool isNonGraphic() const { return m_nonGraphic; }
  /// The window's framework window, the parent of its in-canvas controls; live while the
  /// view window is.
  CWnd* getViewWnd() const;
  /// The window's journaling core (a view's: dialog id 100003, journaled), which records
  /// what the user does to the controls over it as field events of their ids.
  MFCDialogCore* getDialogCore() const { return m_pDialogCore.get(); }

  /// The client area's size in pixels (settable: the headless window has no screen).
  void setClientSize(int width, int height);
  /// Activation: the click that activates a window from another (or the process from the
  /// background) is swallowed; the editor stacks take the activated window's canvas.
  void OnActivateView(bool activate, CView* activated, CView* deactivated,
                      bool processHasActiveWindow = true);
  static constexpr int kActivate = 1;
  static constexpr int kActivateAndEat = 2;
  /// The mouse activates the window: swallow the click when activation asked for it.
  int OnMouseActivate();
  void setEatActivatingClick(bool on) { m_eatActivatingClick = on; }
  bool getEatActivatingClick() const { return m_eatActivatingClick; }
  /// The document changed: a full update (hint bit 1) or a change since the last redraw
  /// invalidates the window; a window whose view or sheet is gone closes. False when it
  /// closed.
  bool OnUpdate(CView* sender, long hint);
  /// The window goes: its rendering context, the document's tool when it runs here (ended
  /// with -3), the view's raytracing.
  void OnDestroy() override;

  /// The set-up after the window is made: the screen resolution, the stored window state
  /// or a zoom to fit, the page rectangle; undo is off meanwhile.
  void OnInitialUpdate();
  int getDefaultSizeHandlings() const { return m_defaultSizeHandlings; }
  /// The visible rectangle is the canvas's.
  void getVisibleProjRect(double* leftBottom, double* rightTop) const override;
  /// The wheel: with Shift or Ctrl held nothing happens; else the view is saved and zoomed
  /// about the point under the cursor.
  void onMouseWheel(unsigned keyFlags, int delta, int x, int y);
  /// A scroll by the scroll bars (and its replay): recorded, then the view pans by the
  /// offsets in pixels and the window is invalidated.
  void scroll(int code, int position, int dx, int dy);
  /// The framework's size message (and its replay, which skips the default handling):
  /// recorded, then the client area takes the size (and the camera), the page rectangle
  /// follows; a replay skips the default handling.
  void resize(int sizeType, int cx, int cy, bool replaying = false);

  // --- CanvasWindow ----------------------------------------------------------------------------
  void getClientSize(int* width, int* height) const override;
  /// Page coordinates: one unit a pixel, y up, the origin at the client area's top left.
  void clientToPage(int x, int y, double* page) const override;
  bool zoomAndCenterRect(const double* corner1, const double* corner2) override;
  /// Zooms so that the rectangle fills the visible one (`currentMin`/`currentMax`, or the
  /// window's when null) and centres it; the scroll bars go back to the middle.
  bool zoomAndCenterRect(const double* min, const double* max, const double* currentMin,
                         const double* currentMax);
  void zoomFit() override;
  /// Zooms by `factor` about the visible rectangle's centre (the old view saved first).
  void zoomBy(double factor);
  /// Zooms by `factor` keeping the model point under the client point (x, y) in place.
  void zoomAbout(double factor, int x, int y);
  /// Shows the model at the printed sheet's true size, about the visible centre.
  void zoomToSheetSize();
  /// Pans the last mouse point to the middle of the client area.
  void panToLastPoint();
  /// The visible rectangle in projection coordinates.
  void getProjRect(double* min, double* max) const;
  /// The thumbs to the middle of ranges three client sizes wide.
  void resetScrollBars();
  void enableScrollBars(bool show);
  bool scrollBarsShown() const { return m_scrollBarsShown; }
  /// A scroll-bar message: the horizontal code in the low byte, the vertical one in the
  /// high byte (255: that bar did not move). Always true.
  bool OnScroll(unsigned code, int position, bool doScroll = true);
  /// The horizontal and vertical scroll messages of the window's own scroll bars.
  void onHScroll(int code, int position) {
    OnScroll((static_cast<unsigned>(code) & 0xFF) | 0xFF00, position);
  }
  void onVScroll(int code, int position) {
    OnScroll(0xFF | ((static_cast<unsigned>(code) & 0xFF) << 8), position);
  }
  int getScrollMin(bool vertical) const { return vertical ? -m_clientHeight : -m_clientWidth; }
  int getScrollMax(bool vertical) const {
    return vertical ? 2 * m_clientHeight : 2 * m_clientWidth;
  }
  void invalidate(bool erase) override;
  void updateWindow() override { ++m_updates; }
  void setCapture() override { m_captured = true; }
  void releaseCapture() override { m_captured = false; }
  /// Nothing while a journal plays.
  void setFocus() override;
  void setCursor(long resourceId) override { m_cursor = resourceId; }
  void setStandardCursor(const char* name) override { m_standardCursor = name ? name : ""; }
  void restoreCursor() override { m_cursor = -1; }
  /// Tells the document editor stack, when this is the active view.
  void viewChanged() override;
  /// The window's camera, with its rendering context made on first use.
  CanvasCamera* getOpenGLCamera() override;
  OpenGLCamera* getCamera();
  /// The window's pixels: what its client area shows, of the client area's size.
  PixelImage& getSurface() { return m_surface; }
  /// A client-area context for one redraw: the recording one, emptied each time.
  ADC* getClientDC() override;
  /// Maps a context of the client area as drawing does: page units of one pixel, y up.
  void OnPrepareDC(ADC* dc) const;
  /// What the last redraw through a client-area context drew.
  const ADC* getLastClientDC() const { return m_pClientDC.get(); }

  // --- resolution, page rectangle and printing (MFCViewPrint.cpp) ------------------------------
  /// The screen's height in millimetres and pixels through the "Resolution" value (the
  /// recorded pair while a journal plays), and the canvas's page-to-millimetre scale.
  void setupResolution();
  /// The client rectangle on the page, through the "PageRect" value; the canvas takes it.
  void updatePageRect();
  bool getRecordedPageRect(double* leftBottom, double* rightTop) const override;
  /// The screen the window is on: its size in pixels and its pixels per inch.
  static void setScreen(int width, int height, double dpi);
  /// Prints the view on one page of the printer context, as the framework's print loop
  /// does (begin, print, end). False, with a message, when it cannot be printed now.
  bool printPage(ADC* printer);
  void OnBeginPrinting(ADC* printer);
  bool OnPrint(ADC* printer);
  void OnEndPrinting(ADC* printer);
  /// The page goes to the headless printer, a new numbered PNG file; its path, or empty
  /// when nothing was printed. Print (57607) runs the print dialog first, the print
  /// command without its dialog (57608) does not.
  AString onFilePrint();
  /// Print Preview (57609): the page the print would make, drawn as for the printer and
  /// shown in the preview, whose Print runs Print (57607); Close leaves it.
  void onFilePrintPreview();

  // --- painting and commands -------------------------------------------------------------------
  /// Paints: nothing while the document's graphics manager holds updates back or drawing
  /// is improper; otherwise the canvas's full redraw into `dc`.
  void OnDraw(ADC* dc);
  /// Whether a command ends the running view tool: every command but those of the window
  /// menu and the system menu.
  static bool killViewCommand(int id);
  /// The command road through the window: help goes to the document; the document's mode
  /// may disable the command; a command ends the running view tool (and only ends it when
  /// it is that tool's own command); the running document tool may take it; then the
  /// window's own handlers (ending the document tool first when the command asks for it).
  /// True when handled; the framework routes a declined command on to the document.
  bool OnCmdMsg(unsigned id, int code, void* extra);
  /// The window as a frame's command route takes it (CFrameWnd::SetActiveView).
  CCmdTarget* getCommandRoute() override { return &m_commandRoute; }
  /// A menu command through the road (update first, as the framework does). True when
  /// handled.
  bool onCommand(int id);
  /// A command-UI update, for the document stack's tail editor.
  bool onUpdateCommand(int id, ActionUI* ui);
  /// The status-bar prompt and the cursor from the running tool.
  void refreshPrompt() { refreshPromptAndCursor(); }
  // --- editing (MFCViewEditing.cpp) ------------------------------------------------------------
  /// Whether Delete (`forCopy` false) or Cut and Copy may run: the running tool allows it,
  /// no transaction is open, and the selection holds a pick that may go (Delete) or only
  /// picks that may (Cut, Copy), never the window's own view or its camera.
  bool canDeleteOrCopy(bool forCopy) const;
  /// Delete (true, false), Cut (true, true) and Copy (false, true) of the selection: the
  /// copy goes onto the document's clipboard first, then the elements go in one transaction.
  void deleteOrCopySelection(bool erase, bool copy);
  /// The Cancel command: ends the running tool (the default command next when nothing
  /// changed, else the same command again) and aborts a transaction left open.
  void cancelEditing();
  /// The raytraced image last shown in the window: how often, and its size in pixels.
  int getRaytraceDisplays() const { return m_raytraceDisplays; }
  int getRaytraceShownWidth() const { return m_raytraceShownWidth; }
  int getRaytraceShownHeight() const { return m_raytraceShownHeight; }

  // --- dropped files, drawing exchange and the context menu (MFCViewDrop.cpp, ...ContextMenu) --
  /// Files dropped on the window (the recorded ones while a journal plays): one family file
  /// on a project's view is loaded and its placement tool starts; anything else opens as
  /// documents. Paths that name no regular file, or that the shell would cut, are refused.
  void openDroppedFiles(const Arr<AString>* paths);
  /// Starts the placement tool of the loaded family's category, with its own-master type.
  void placeFamily(ElementId familyId);
  void startPlacementEditor(Symbol* type, ADocument* doc, const char* factory, int command);
  /// The window's drawing sheet exported; a drawing imported into it in one transaction.
  void exportDrawing();
  void importIntoDrawing();
  /// The context menu at a client point: the running tool's menus, the view's own entries
  /// and Cancel. The chosen entry is posted to the main frame.
  void showContextMenu(int x, int y);
  std::vector<MenuItem> buildContextMenu() const;

  // --- input -----------------------------------------------------------------------------------
  /// One of the ten mouse messages (0 move, 1-3 left down, up, double click, 4-6 middle,
  /// 7-9 right) with the window's key-state bits (plus 32 journaled, 64 made up) at a client
  /// point: the event goes to the view stack when it runs a tool, else to the document's.
  void processMouse(int kind, unsigned keyFlags, int x, int y);
  /// A character, with the Shift and Control state.
  void processChar(unsigned ch, bool ctrl, bool shift);
  /// Key-down and key-up of Shift (16) and Control (17).
  void processMetaKey(unsigned key, bool down);
  void onKillFocus();
  /// The status-bar text and the cursor after the last event.
  const AString& getStatusText() const;
  int getContextMenus() const { return m_contextMenus; }

  // What the headless window recorded.
  int getInvalidations() const { return m_invalidations; }
  bool getLastInvalidationErased() const { return m_lastErase; }
  bool hasCapture() const { return m_captured; }
  bool hasFocus() const { return m_focused; }
  long getCursor() const { return m_cursor; }
  const char* getStandardCursor() const { return m_standardCursor; }
  int getViewChanges() const { return m_viewChanges; }
  int getScrollPosX() const { return m_scrollX; }
  int getScrollPosY() const { return m_scrollY; }

private:
  MFCViewCommandRoute m_commandRoute{this};
  /// The window's own command handlers (zoom, display, editing), each with its enabling.
  CCmdTarget m_commands;
  bool m_scrollBarsShown = true;
  void registerZoomCommands();
  void registerDisplayCommands();
  void registerEditingCommands();
  void registerDocumentDialogCommands();
  /// The copy of Cut and Copy in its own transaction; false when nothing was copied.
  bool copySelection(const Arr<ElementId>& ids);
  int m_clientWidth = 800;
  int m_clientHeight = 600;
  int m_invalidations = 0;
  bool m_lastErase = false;
  int m_updates = 0;
  bool m_captured = false;
  bool m_focused = false;
  long m_cursor = -1;
  const char* m_standardCursor = "";
  int m_viewChanges = 0;
  int m_scrollX = 0;
  int m_scrollY = 0;
  int m_contextMenus = 0;
  int m_raytraceDisplays = 0;
  int m_raytraceShownWidth = 0;
  int m_raytraceShownHeight = 0;
  Owner<AString> m_pStatusText;
  Owner<OpenGLCamera> m_pOpenGLCamera;
  Owner<ADC> m_pClientDC;
  PixelImage m_surface;
  Owner<MFCViewWnd> m_pViewWnd;
  Owner<MFCDialogCore> m_pDialogCore;

  bool m_inDraw = false;
  bool m_nonGraphic = false;
  bool m_eatActivatingClick = false;
  int m_defaultSizeHandlings = 0;
  bool m_hasRecordedPageRect = false;
  double m_recordedPageRect[2][3] = {{0, 0, 0}, {0, 0, 0}};
  Owner<Canvas::ViewHistory> m_pPrintHistory;

  void preparePrintScale(ADC* printer);
  void fitPrintScale(ADC* printer);
  void zoomPrintScale(ADC* printer);
  void applyPrintScale(ADC* printer, double scale);
  void getPrintProjRect(ADC* printer, double* leftBottom, double* rightTop) const;
  void refreshPromptAndCursor();
  void handOnResult(int result);
  /// Shows the view's raytraced image (its raytracing view, made on first use); false when
  /// the view has no rendering document.
  bool showRaytracedImage();
  void onRaytrace();
  void onAddDefaultLight();
  void onEnvironment();
  bool onDisplayCommand(int id);
  /// The settings dialogs of the window's view (MFCViewDialogs.cpp), registered with the
  /// window's commands: Projection.
  void registerViewDialogCommands();
  void onProjection();
};

/// The canvases of every window whose title is `title` exactly, in the order the windows
/// were made.
std::vector<CanvasBase*> canvasesOfWindowsTitled(const AString& title);
/// Every window is known while it lives (for the search by title and the update walk).
void registerLiveView(CView* view, bool alive);
/// Updates the document's graphic windows; a window that closes on the way is skipped.
void updateViewWindows(MFCDoc* doc, CView* sender, long hint);

/// Adds or replaces a menu resource (a building module's context menu).
void registerMenuResource(unsigned id, const CMenu& menu);

/// The canvas kept by a view window, or null for other windows.
CanvasBase* getCanvasBaseOfView(CView* view);
/// The title of a shell document in its windows' texts: its file's name, or "Untitled"
/// before it has one (or without a document).
AString documentWindowTitle(const MFCDoc* doc);
/// The window of a canvas (the canvas knows it only as its frame); null for none.
CView* getCView(const CanvasBase* canvas);
/// The graphic view window of a canvas; null for a canvas of another window.
MFCView* getMFCView(const CanvasBase* canvas);

/// The window of the main frame's active frame, as activating a frame makes it; null when
/// none is. A window that closes stops being the active one.
CView* getActiveCView();
void setActiveCView(CView* view);
/// The active window when it is a graphic view, else null.
MFCView* getActiveMFCView();
/// The canvas of the active graphic view window, or null: the canvases' active canvas.
Canvas* getActiveMFCViewCanvas();

class Editor;
/// Starts a tool on the document editor stack; a result naming a command goes to the
/// document's restart.
int startEditor(MFCDoc* doc, Editor* editor, int command);
/// Starts a view tool (zoom region, dynamic view) on the view editor stack.
int startViewEditor(MFCView* view, Editor* editor, int command);
class EditMgr;
/// The stack that receives the view's input: the view stack when it runs a tool, else the
/// document stack when it does; none when the document's mode disables its command.
EditMgr* getInputEditMgr(MFCView* view);
/// The status prompt and the cursor of `view` from the running tool (the stack must exist).
void refreshEditorFeedback(MFCView* view, EditMgr* stack);
/// Makes a view tool with the factory and starts it on the view stack.
int startViewTool(MFCView* view, Editor* (*factory)(), int command);
/// Ends the view stack's tool in the window of the last mouse message.
void endViewTool();
/// Ends the document stack's tool there, and forgets that window.
void endDocTool();
/// The window of the last mouse message or of the last document tool started; null once it
/// is gone.
MFCView* getEditorView();
void forgetEditorView(MFCView* view);
/// Makes the graphic view the active window: a running view tool that asks for it ends; a
/// running document tool ends in a window of another document (default command there),
/// follows the new canvas when its command is enabled there and it does not restart on a
/// view switch, and otherwise ends to start again in the new window; the document's
/// selection refreshes its temporary elements.
void activateGraphicView(MFCView* view);
