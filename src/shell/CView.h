/// \file CView.h
/// The view windows of the headless shell: each belongs to one shell document and keeps
/// the canvas that binds it to the model; its frame has a placement like a real window's.
#pragma once

#include "canvas/Canvas.h"
#include "canvas/CanvasWindow.h"
#include "canvas/ViewFrame.h"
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
class MFCDoc;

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
  void setShowCommand(int command) override { m_showCommand = command; }
  const WindowRect& getFrameRect() const override { return m_frameRect; }
  void setFrameRect(const WindowRect& rect) override { m_frameRect = rect; }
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
  void bringToTop() override { ++m_broughtToTop; }
  /// Closes the frame: the shell document forgets the window, which goes with its canvas.
  void destroyFrame() override;
  /// The window is about to go.
  virtual void OnDestroy() {}
  /// The show commands given to the frame, in order.
  const std::vector<int>& getShowCommands() const { return m_showCommands; }
  int getMoves() const { return m_moves; }
  int getBroughtToTop() const { return m_broughtToTop; }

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
};

/// The window of a graphic model view, whose canvas is a Canvas. It shows the view the
/// document reserved for the next window.
class MFCView : public CView, public CanvasWindow {
public:
  explicit MFCView(MFCDoc* doc);
  ~MFCView() override;

  Canvas* getCanvas() const;

  /// The client area's size in pixels (settable: the headless window has no screen).
  void setClientSize(int width, int height);
  /// Activation: the click that activates a window from another (or the process from the
  /// background) is swallowed; the editor stacks take the activated window's canvas.
  void OnActivateView(bool activate, CView* activated, CView* deactivated, bool processHasActiveWindow = true);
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
  void zoomFit() override;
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
  /// The print commands (57607, 57608): the page goes to the headless printer, a new
  /// numbered PNG file; its path, or empty when nothing was printed.
  AString onFilePrint();

  // --- painting and commands -------------------------------------------------------------------
  /// Paints: nothing while the document's graphics manager holds updates back or drawing
  /// is improper; otherwise the canvas's full redraw into `dc`.
  void OnDraw(ADC* dc);
  /// Whether a command ends the running view tool: every command but those of the window
  /// menu and the system menu.
  static bool killViewCommand(int id);
  /// A menu command: it ends the running view tool (handled when it was the tool's own
  /// command), then goes to the document stack's tail editor. True when handled.
  bool onCommand(int id);
  /// A command-UI update, for the document stack's tail editor.
  bool onUpdateCommand(int id, ActionUI* ui);
  /// The status-bar prompt and the cursor from the running tool.
  void refreshPrompt() { refreshPromptAndCursor(); }
  /// The window's own commands (MFCViewCommands.cpp), after the running tool declined the
  /// command: raytracing, the default light and the view's display settings. True when
  /// handled.
  bool onViewCommand(int id);
  /// The raytraced image last shown in the window: how often, and its size in pixels.
  int getRaytraceDisplays() const { return m_raytraceDisplays; }
  int getRaytraceShownWidth() const { return m_raytraceShownWidth; }
  int getRaytraceShownHeight() const { return m_raytraceShownHeight; }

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

  bool m_inDraw = false;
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
  bool onDisplayCommand(int id);
};

/// The canvas of the first window whose title is the document's name, " - " and the view's
/// name exactly; null when none is.
CanvasBase* findCanvasByTitle(const AString& documentName, const AString& viewName);
/// Every window is known while it lives (for the search by title and the update walk).
void registerLiveView(CView* view, bool alive);
/// Updates the document's graphic windows; a window that closes on the way is skipped.
void updateViewWindows(MFCDoc* doc, CView* sender, long hint);

/// The canvas kept by a view window, or null for other windows.
CanvasBase* getCanvasBaseOfView(CView* view);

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
/// Makes the graphic view the active window: a running view tool that asks for it ends; a
/// running document tool ends in a window of another document (default command there),
/// follows the new canvas when its command is enabled there and it does not restart on a
/// view switch, and otherwise ends to start again in the new window; the document's
/// selection refreshes its temporary elements.
void activateGraphicView(MFCView* view);
