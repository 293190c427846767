/// \file Canvas.h
/// The canvas of a graphic model view window: the chain of transforms from model to page
/// with the zoom and pan and their history, the active viewport of a drawing, the
/// interactive pan, zoom and rotation of the view tools, redraw requests and the graphics
/// handed over for erasing.
#pragma once

#include "canvas/CanvasBase.h"
#include "canvas/CanvasRender.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/QelSet.h"
#include "tarnel/VecMath.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class ADC;
class CanvasWindow;
class DBView;
class DisplayInfo;
class Drawer;
class CanvasCamera;
class Outline;
class StyleOverrider;
struct DrawerDCState;
class Selection;
class Trf;
class GRep;
class GView;
class Viewport;

/// 1 the trackball, 2 the turntable.
enum ViewRotationTechnique : int32_t { VRT_Trackball = 1, VRT_Turntable = 2 };

/// The zoom factor and the pan origin of a window.
struct PanZoomState {
  double scale = 1.0;
  double origin[3] = {0.0, 0.0, 0.0};
};

class Canvas : public CanvasBase {
public:
  /// `frame` and `window` are the graphic view window, seen as what the canvas asks of it;
  /// `window` may be null for a canvas drawn nowhere.
  Canvas(ADocument* doc, ViewFrame* frame, CanvasWindow* window);
  ~Canvas() override;

  ViewType getViewType() const override;
  void activateCanvas() override;
  virtual bool invalidRect(long, void*, double (*)[2]) { return false; }

  CanvasWindow* getWindow() const { return m_pWindow; }
  void invalidate(int erase);
  void setCapture();
  static void releaseCapture();
  void setFocus();
  void setCursor(long resourceId);
  void setStandardCursor(const char* systemCursorName);
  void restoreCursor();
  /// The window point of the last mouse event a graphic view processed.
  static void getLastEditorPoint(int* x, int* y);
  static void setLastEditorPoint(int x, int y);
  bool isActiveCanvas() const;

  ViewRotationTechnique getViewRotationTechnique() const { return m_rotationTechnique; }
  void setViewRotationTechnique(ViewRotationTechnique t) { m_rotationTechnique = t; }
  uint32_t getBkColor() const { return m_bkColor; }
  void setBkColor(uint32_t colour) { m_bkColor = colour; }
  bool getBlackOnWhite() const { return m_blackOnWhite; }
  void setBlackOnWhite(bool on);
  /// Empties the pen cache; the pens are made again at the next drawing.
  void clearCachedCanvasPens() { ++m_penCacheClears; }
  int getPenCacheClears() const { return m_penCacheClears; }

  // --- scales and transforms -----------------------------------------------------------------
  GView* getBaseGView() const;
  /// The active viewport's GView when one other than the base is active, else the base.
  GView* getGView() const;
  /// The zoom factor from projection to page coordinates.
  double projToPageScale() const;
  double modelToProjScale() const;
  double modelToPageScale() const;
  double modelToSheetScale() const { return modelToProjScale(); }
  double pageToMMScale() const;
  void setPageToMMScale(double scale);
  double getModelPickEps() const;
  /// The zoom at which projection lengths show at their real size on the screen.
  double getTrueSizeZoom() const;
  void copyModelToProjTrf(Trf& out) const;
  void copyProjToPageTrf(Trf& out) const;
  void copyModelToPageTrf(Trf& out) const;
  void modelToPage(const double* in, double* out) const;
  void modelToPageVector(const double* in, double* out) const;
  void pageToModel(const double* in, double* out) const;
  void projToPage(const double* in, double* out) const;
  void pageToProj(const double* in, double* out) const;
  void projToModel(const double* in, double* out) const;
  void projToModelVector(const double* in, double* out) const;
  /// The view's frame directions as the canvas shows them; null pointers are skipped.
  void getViewVectors(double* horizontal, double* vertical, double* projection) const;

  // --- rectangles ----------------------------------------------------------------------------
  void getScreenRect(int* width, int* height) const;
  /// The client rectangle in page coordinates (a recorded one while a journal plays).
  void getPageRect(double* leftBottom, double* rightTop) const;
  void setPageRect();
  /// The client rectangle in projection coordinates.
  void getProjRect(double* leftBottom, double* rightTop) const;
  void getModelRect(double* leftBottom, double* rightTop) const;
  /// A client point mapped into the model (depth 0).
  void getModelPoint(int x, int y, double* out) const;
  /// The base view's outline in projection coordinates, enlarged by 1.1 when asked.
  bool getProjOutline(double* min, double* max, bool inflate) const;

  // --- zoom and pan ----------------------------------------------------------------------------
  /// A factor not finite or not above 0 is refused; one outside [1e-5, 1e12] is refused
  /// with a developer message. The value passes through the journal as "PageScale".
  void setProjToPageScale(double scale);
  /// The pan: the origin of the projection-to-page transform ("PageOrigin").
  void getProjToPageOrigin(double* origin) const;
  void setProjToPageOrigin(const double* origin);
  void panViewByProjCoords(double dx, double dy);
  void panViewBySceenCoords(int fromX, int fromY, int toX, int toY);
  void zoomViewDynamic(int x1, int y1, int x2, int y2);
  void rotateViewDynamic(int x1, int y1, int x2, int y2);
  bool zoomAndCenterRect(const double* corner1, const double* corner2);
  /// The arithmetic of a window's zoom to a rectangle: zooms so that the rectangle of
  /// corners `c1`, `c2` fills the visible one (`currentMin`/`currentMax`, or the canvas's
  /// when null) and centres it. Reversed corners fit as well as ordered ones; a factor that
  /// is not finite and positive (a zero-sized client area or an empty side) keeps the zoom.
  void fitProjRect(const double* c1, const double* c2, const double* currentMin = nullptr,
                   const double* currentMax = nullptr);
  void zoomFit();
  /// The view's frame changed: the canvas takes its transform again.
  void updateModelToProjTransformInfo();

  // --- view history ----------------------------------------------------------------------------
  /// Saves the current zoom and pan for the Previous View command, unless they almost
  /// equal the last one saved; the next views are forgotten.
  void pushPrevView();
  void gotoPrevView();
  void gotoNextView();
  /// The whole view history with the current pan and zoom, to put back as it was found.
  struct ViewHistory {
    PanZoomState current;
    Arr<PanZoomState> prev;
    Arr<PanZoomState> next;
  };
  ViewHistory saveViewHistory() const;
  void restoreViewHistory(const ViewHistory& history);
  bool isPrevViewValid() const { return !m_prevViews.isEmpty(); }
  bool isNextViewValid() const { return !m_nextViews.isEmpty(); }
  int getPrevViewCount() const { return m_prevViews.size(); }

  // --- viewports -------------------------------------------------------------------------------
  /// Makes viewport `index` of the canvas's drawing the active one (it must exist).
  void setActiveViewport(int index);
  /// Builds the GView of a viewport on the base one, moved by the viewport's offset.
  void initGView(GView* g, Viewport* viewport) const;
  /// Places `view` on the sheet this canvas shows: a new viewport, inside an undo
  /// transaction that the building module's placing editor ends or aborts. A view already
  /// on a sheet is refused with a developer message and nothing changes. Without a placing
  /// editor the transaction is aborted (the viewport goes with it) and false is answered.
  bool placeDBView(ElementId view);

  // --- redraw requests and erasing -------------------------------------------------------------
  /// 0 nothing, 1 a dynamic redraw, 2 a full one; other modes are refused.
  bool redrawRequest(int mode);
  int getRedrawRequest() const { return m_redrawRequest; }
  /// Carries out the pending request (a full one invalidates the window).
  void processRedrawRequest();
  bool isCanvasClean() const { return m_canvasClean; }
  void setCanvasClean(bool clean) { m_canvasClean = clean; }
  /// Takes ownership of graphics to erase at the next dynamic redraw.
  void relinquishToUndrawList(Owner<GRep> rep);
  /// Takes the old graphics of changed elements that a view hands over (entries without
  /// graphics have nothing to erase); each entry's element id must be valid.
  void relinquishToUndrawList(Arr<DisplayInfo>& infos);
  int getUndrawListSize() const { return static_cast<int>(m_undraw.size()); }
  /// Deletes what the undraw list holds.
  void emptyUndrawList();

  // --- highlighting and the dynamic redraw ----------------------------------------------------
  /// 1 the highlight (the alarm selection when set, else the running tool's selection), 2 the
  /// pre-highlight (only in the active canvas); null without one.
  Selection* getSelection(int hiliteType) const;
  /// Takes the selection (null allowed) highlighted in place of the tool's.
  void setAlarmHiliting(Selection* selection);
  /// The alarm selection, or null.
  const Selection* getAlarmHiliting() const { return m_pAlarm.get(); }
  /// Hands the alarm selection to the caller; the canvas keeps none.
  Owner<Selection> takeAlarmHiliting();
  /// Elements whose graphics are drawn at the next dynamic redraw.
  void addToAuxDrawList(ElementId id);
  void addToAuxDrawList(const Arr<ElementId>& ids);
  /// The elements whose highlighting (1) or pre-highlighting (2) differs from what the
  /// window shows, less `exclude`.
  void getElementsChangingHiliting(int hiliteType, qel::Set<ElementId>* out,
                                   const qel::Set<ElementId>* exclude) const;
  /// What the last dynamic redraw did: graphics erased, drawn, and elements redrawn for a
  /// change of their highlighting.
  struct DynamicDrawRecord {
    int undrawn = 0;
    int drawn = 0;
    int rehilited = 0;
  };
  /// Erases the undraw list, draws the auxiliary list and the tools' graphics, and redraws
  /// the elements whose highlighting changed; the drawn selections then equal the current.
  void onDynamicDraw();
  const DynamicDrawRecord& getLastDynamicDraw() const { return m_lastDynamicDraw; }
  /// Whether graphics with the box (model coordinates) may show in the window: the box's
  /// eight corners are mapped into projection coordinates and compared with the visible
  /// rectangle.
  bool isBoxVisible(const Outline& box) const;
  /// Whether `box`, mapped by `modelToProj` with all eight corners (under a rotation its own
  /// two corners do not bound it), meets the projection rectangle lo-hi.
  static bool boxMeetsProjRect(const Outline& box, const Trf& modelToProj, const double lo[2],
                               const double hi[2]);

  // --- raytraced rendering (CanvasRender.cpp) -------------------------------------------------
  /// Hands the view's faces, sun and lights to its rendering document and raytraces it.
  void onRender();
  /// Offers, through a queued dialog, to recalculate a raytraced image that went stale.
  void popupRaytraceImageDirtyMBox();
  /// The rendering library's progress callback; `canvas` is the Canvas that started it.
  static int raytraceCallback(int status, float fraction, void* canvas);
  /// The identity of the canvas's window for queued calls.
  uint64_t getWindowIdentity() const { return m_identity.value(); }
  // --- the full redraw ---------------------------------------------------------------------------
  /// Draws every viewport of the drawing into `dc` (mode 2 only): OpenGL first for the
  /// views that ask for it, then the device context, model then annotation graphics, the
  /// model pass clipped to the camera's crop; then the pre-highlight. Marks the canvas clean.
  void onDraw(int mode, ADC* dc);
  /// Whether any view of the drawing's viewports draws with OpenGL, respectively through
  /// the operating system's drawing calls.
  bool getUseOpenGL() const;
  bool getUseGDI() const;
  /// The window's OpenGL set-up (asserts the window).
  CanvasCamera* getOpenGLCamera() const;
  bool getDrawVectorHLR() const { return m_drawVectorHLR; }
  /// A change marks the canvas not clean.
  void setDrawVectorHLR(bool on);
  /// The options dialog changed the monochrome or the invert-background option: every
  /// graphic canvas toggles its black-on-white flag, respectively replaces its background
  /// by its complement, empties its pen cache and invalidates its window.
  static void optionsChanged(bool monochromeChanged, bool invertChanged);
  /// Whether the window no longer shows the current state of its views: not clean, or not
  /// clean once the views are cleaned, or an element whose highlighting changed is visible.
  bool changedSinceLastFullRedraw() const;

protected:
  bool implementRestoreWindowState(ViewFrame* frame, const WindowState* state) override;
  void onRaytraceSettings();
  void onRaytraceRender();

private:
  Canvas* getCanvas() override { return this; }
  void setCombinedTrf();
  void saveCurrentSelections();
  void getPanZoomState(PanZoomState& state) const;
  void setPanZoomState(const PanZoomState& state);
  /// Shows the last state of `from` and moves the current one to `to`: Previous View and
  /// Next View with the two lists swapped.
  void stepViewHistory(Arr<PanZoomState>& from, Arr<PanZoomState>& to);
  void viewChanged();
  void rotateViewDynamicTrackball(int x1, int y1, int x2, int y2, double* origin,
                                  double* horizontal, double* vertical, const double* projection,
                                  const double* target);
  void rotateViewDynamicTurntable(int x1, int y1, int x2, int y2, double* origin,
                                  double* horizontal, double* vertical, const double* target);
  // The full redraw's steps.
  void drawDrawList(int mode, ADC* dc);
  void buildEditorDrawList(int mode, Arr<GRep*>& list) const;
  Owner<Drawer> createDrawer(GView* g, DBView* view, ADC* dc, int api, int objectType,
                             bool vectorHLR, DrawerDCState* state) const;
  void drawGReps(ADC* dc, const Arr<GRep*>& list, Drawer* drawer, const Selection* sel,
                 int hiliteType, bool drawAll);
  void drawOneElement(ADC* dc, GRep* g, Drawer* drawer, const Selection* sel, int hiliteType,
                      bool drawAll);
  void prehiliteElements(ADC* dc, const qel::Set<ElementId>& ids, const Selection* sel);
  void clipToCrop(ADC* dc, DBView* view, const GView& g) const;
  DBView* getCurrentDBView() const;
  /// The dynamic redraw's drawing into the window's context: erase the undraw list, draw
  /// the auxiliary list and the tools' graphics, redraw changed highlighting.
  void drawDynamic(ADC* dc);

  CanvasWindow* m_pWindow;
  /// What the next dynamic redraw erases; the list owns its entries. Kept in arrival order
  /// and put in element-id order (then address) when drawn, so that handing graphics over
  /// allocates nothing once the list has grown to its usual size.
  struct UndrawEntry {
    int64_t elementId;
    Owner<GRep> rep;
  };
  std::vector<UndrawEntry> m_undraw;
  ViewRotationTechnique m_rotationTechnique = VRT_Turntable;
  uint32_t m_bkColor = 0x00FFFFFF;
  bool m_blackOnWhite = false;
  int m_penCacheClears = 0;
  Owner<GView> m_pActiveViewportGView;
  Owner<GView> m_pBaseGView;
  int m_redrawRequest = 0;
  bool m_fullRedrawRequest = true;
  bool m_canvasClean = false;
  Arr<PanZoomState> m_prevViews;
  Arr<PanZoomState> m_nextViews;
  Owner<Selection> m_pHiliteDrawn;
  Owner<Selection> m_pPreHiliteDrawn;
  Owner<Selection> m_pAlarm;
  qel::Set<ElementId> m_auxDrawList;
  DynamicDrawRecord m_lastDynamicDraw;

  RenderWaitDialogInterface* getRenderWaitDialog() const { return m_pRenderWaitDialog; }
  void setRenderWaitDialog(RenderWaitDialogInterface* dialog) { m_pRenderWaitDialog = dialog; }
  /// Set only while the progress dialog of a raytrace is registered; not owned.
  RenderWaitDialogInterface* m_pRenderWaitDialog = nullptr;
  CanvasIdentity m_identity{this};
  bool m_drawVectorHLR = false;
  DBView* m_pCurrentView = nullptr;
  StyleOverrider* m_pCurrentStyleOverrider = nullptr;
};

/// The canvas of the active window when that window is a graphic model view, else null.
Canvas* getActiveCanvas();
/// Where the active canvas comes from: the shell registers the canvas of its active graphic
/// view window. With none registered there is no active canvas.
using ActiveCanvasSource = Canvas* (*)();
void setActiveCanvasSource(ActiveCanvasSource source);

/// The visible projection rectangle's new corners for a wheel turn of `delta` at client
/// point (x, y): the point under the cursor stays, a positive delta zooms in by
/// 1.15^(120/delta).
void wheelZoomRect(const double* leftBottom, const double* rightTop, int width, int height, int x,
                   int y, int delta, double* corner1, double* corner2);
