// The full redraw of a graphic canvas: every viewport of its drawing, with OpenGL where a
// view asks for it and through the device context always, each element drawn with its
// highlighting, faint levels and underlay look; and the options that change how every
// canvas draws.

#include "canvas/Canvas.h"

#include "canvas/CanvasCamera.h"
#include "canvas/CanvasWindow.h"
#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "canvas/Selection.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "tarnel/Debug.h"
#include "tarnel/DrawingImproperMeter.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/GraphicsMgr.h"
#include "views/Viewer.h"
#include "views/Viewport.h"
#include "vospin/ADC.h"
#include "vospin/CameraBase.h"
#include "vospin/DisplayInfo.h"
#include "vospin/Drawer.h"
#include "vospin/DrawerDC.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"
#include "vospin/Pick.h"
#include "vospin/ViewDisplayMgr.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// The built-in view parameter that, at 0, culls back faces.
constexpr int kBackFaceParam = -1005113;
// The object types handed to the drawer. The device context loop runs the model pass first, so
// annotation lands on top of it.
constexpr int kModelPass = 3;
constexpr int kAnnotationPass = 2;

// Whether no view tool was running at the last building of the editors' graphics.
bool s_noViewToolRan = true;

// Callers use the view and its display settings without checking them, so each viewport of a
// drawing must lead to a view that has both.
DBView* viewOfViewport(ADocument* doc, Viewport* viewport) {
  DBG_ASSERT_MSG(viewport, "a drawing's viewport is missing");
  auto* view = dynamic_cast<DBView*>(doc->getElement(viewport->getDBViewId()));
  DBG_ASSERT_MSG(view, "a viewport without view");
  DBG_ASSERT_MSG(view->getViewDisplayMgr(), "a view without display settings");
  return view;
}

// Adds the three low bytes and ignores the top one. The sum runs from 0 to 765, and the comparison
// is strict: 0x808080 gives 384 and is not light, while 0x818181 gives 387 and is.
bool isLightColour(uint32_t colour) {
  int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return r + g + b > 384;
}

// The building module may draw elements faint while a sketch is edited.
bool faintWhileEditingSketch(ADocument* doc, ElementId id) {
  using FaintFn = bool (*)(ADocument*, ElementId);
  auto fn = buildingModules::lookupDllFncAs<FaintFn>("Mauvel.dll", "faintWhileEditingSketch");
  return fn && fn(doc, id);
}

} // namespace

// The flags say that an option changed, not its new value, so each canvas flips what it has. One
// call must stand for one real change: a second call with the same flag would flip every live
// canvas back.
void Canvas::optionsChanged(bool monochromeChanged, bool invertChanged) {
  if (!monochromeChanged && !invertChanged) return;
  for (Canvas* canvas : CanvasIdentity::liveCanvases()) {
    if (monochromeChanged) canvas->m_blackOnWhite = !canvas->m_blackOnWhite;
    if (invertChanged) canvas->m_bkColor = ~canvas->m_bkColor;
    canvas->clearCachedCanvasPens();
    canvas->invalidate(1);
  }
}

void Canvas::setDrawVectorHLR(bool on) {
  if (on == m_drawVectorHLR) return;
  m_drawVectorHLR = on;
  // Only marks the picture stale, which makes changedSinceLastFullRedraw() answer true; no redraw
  // is requested here.
  m_canvasClean = false;
}

CanvasCamera* Canvas::getOpenGLCamera() const {
  DBG_ASSERT_MSG(m_pWindow, "the OpenGL camera of a canvas without window");
  return m_pWindow->getOpenGLCamera();
}

namespace {
template <class Flag> bool anyViewOfDrawing(const Canvas& canvas, Flag flag) {
  ADocument* doc = canvas.getADocument();
  DBG_ASSERT_MSG(doc, "a canvas without document");
  DBDrawing* drawing = canvas.getDBDrawing();
  DBG_ASSERT_MSG(drawing, "a canvas without drawing");
  for (int i = 0; i < drawing->getViewports().size(); ++i)
    if (flag(*viewOfViewport(doc, drawing->getViewport(i))->getViewDisplayMgr())) return true;
  return false;
}
} // namespace

// One such view is enough for true, so drawDrawList() still checks each viewport's own setting
// before drawing it with OpenGL.
bool Canvas::getUseOpenGL() const {
  return anyViewOfDrawing(*this, [](const ViewDisplayMgr& d) { return d.getUseOpenGL(); });
}

bool Canvas::getUseGDI() const {
  return anyViewOfDrawing(*this, [](const ViewDisplayMgr& d) { return d.getUseGDI(); });
}

DBView* Canvas::getCurrentDBView() const {
  // While drawDrawList() works on a viewport, that viewport's view answers, so drawGReps() and
  // drawOneElement() take style overrides and visibility from the view being drawn. Otherwise the
  // active viewport decides.
  if (m_pCurrentView) return m_pCurrentView;
  Viewport* viewport = getViewport();
  DBG_ASSERT_MSG(viewport, "a canvas without its active viewport");
  return dynamic_cast<DBView*>(getADocument()->getElement(viewport->getDBViewId()));
}

void Canvas::onDraw(int mode, ADC* dc) {
  DBG_ASSERT_MSG(mode == 2, "a full redraw in another mode");
  // Leaving here keeps the redraw requests pending, because they are cleared only below.
  if (mode != 2 || isDrawingImproper()) return;
  DBG_ASSERT_MSG(dc, "a full redraw without device context");
  m_redrawRequest = 0;
  m_fullRedrawRequest = false;
  dc->setBkColor(m_bkColor);
  drawDrawList(2, dc);
  // Drawn after all viewports, so the pre-highlight lies over the finished picture.
  if (Selection* pre = getSelection(2)) {
    qel::Set<ElementId> ids;
    pre->getAllElemIds(ids);
    prehiliteElements(dc, ids, pre);
  }
  saveCurrentSelections();
  // A full picture leaves nothing for a dynamic redraw to add or take off, so both of its lists
  // are emptied.
  m_auxDrawList.clear();
  emptyUndrawList();
  // Cleared a second time to drop requests raised during the drawing itself, which the new picture
  // already covers.
  m_redrawRequest = 0;
  m_canvasClean = true;
}

// Appends the graphics of the running tools, the view tool's before the document tool's. In mode 2
// the document tool is always asked; in another mode only if the previous build found no view
// tool. The flag is tested before it is updated, so the first dynamic build after a view tool ends
// still leaves the document tool out and the next one includes it. An inactive canvas returns
// before touching the flag, which all canvases share.
void Canvas::buildEditorDrawList(int mode, Arr<GRep*>& list) const {
  if (!isActiveCanvas()) return;
  bool noViewTool = true;
  if (Editor* viewTool = getViewTailEditor()) {
    viewTool->getGRepsToDraw(list);
    noViewTool = false;
  }
  if (Editor* docTool = getDocTailEditor())
    if (mode == 2 || s_noViewToolRan) docTool->getGRepsToDraw(list);
  s_noViewToolRan = noViewTool;
}

void Canvas::drawDrawList(int mode, ADC* dc) {
  DBG_ASSERT_MSG(mode == 2 && dc && m_pWindow,
                 "drawing the viewports needs mode 2, a context and a window");
  // OpenGL draws only where the window has a rendering context; elsewhere (no OpenGL on
  // the machine, a window without camera) the device context draws everything instead of
  // nothing.
  CanvasCamera* glCamera = getOpenGLCamera();
  bool openGL = getUseOpenGL() && glCamera && glCamera->getCameraBase()->hasDisplayContext();
  DBDrawing* drawing = getDBDrawing();
  DBG_ASSERT_MSG(drawing, "a canvas without drawing");
  int active = getActiveViewportIndex();
  int count = drawing->getViewports().size();
  ADocument* doc = getADocument();
  bool activeCanvas = isActiveCanvas();
  bool hlr = m_drawVectorHLR;

  if (openGL) {
    CanvasCamera* camera = glCamera;
    CameraBase* base = camera->getCameraBase();
    int tilesX = dc->isPrinting() ? base->getTilesX() : 1;
    int tilesY = dc->isPrinting() ? base->getTilesY() : 1;
    // Each tile repeats the whole viewport loop: printing with 3 by 2 tiles draws every OpenGL
    // viewport 6 times, while the screen makes a single pass.
    for (int ty = 0; ty < tilesY; ++ty) {
      for (int tx = 0; tx < tilesX; ++tx) {
        camera->preDrawCanvas(this, dc);
        for (int i = 0; i < count; ++i) {
          Viewport* viewport = drawing->getViewport(i);
          DBView* view = viewOfViewport(doc, viewport);
          const ViewDisplayMgr* display = view->getViewDisplayMgr();
          if (!display->getUseOpenGL()) continue;
          // Must be set before drawGReps(), which asks getCurrentDBView() for the style overrider
          // and would otherwise get the active viewport's view.
          m_pCurrentView = view;
          camera->setDisplaySettings(display->getPolygonMode(), display->getUseGDI(),
                                     display->getUseOpenGL(), hlr);
          GView local;
          initGView(&local, viewport);
          Arr<GRep*> list;
          view->getGRepsToDraw(&list, nullptr, nullptr, hlr);
          if (i == active) buildEditorDrawList(2, list);
          camera->preDrawViewport(this, dc, viewport, view, &local, i == active, tx, ty);
          // Declared before the drawer because the drawer keeps a pointer to it; it must outlive
          // the drawer, and changes made to it after createDrawer() still take effect.
          DrawerDCState state;
          Owner<Drawer> drawer =
              createDrawer(&local, view, dc, GraphicsAPI::kOpenGL, kModelPass, hlr, &state);
          // Nothing is faint while viewport 0 is active. With viewport 2 of 4 active, viewports 0,
          // 1 and 3 get the two extra levels.
          if (active != 0 && i != active) state.viewportFaint += 2;
          drawGReps(dc, list, drawer.get(), getSelection(1), 1, true);
          camera->postDrawViewport();
          m_pCurrentView = nullptr;
        }
        camera->postDrawCanvas(this, dc, tx, ty);
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    Viewport* viewport = drawing->getViewport(i);
    DBView* view = viewOfViewport(doc, viewport);
    const ViewDisplayMgr* display = view->getViewDisplayMgr();
    m_pCurrentView = view;
    // The model graphics of a view drawn with OpenGL alone came from OpenGL.
    bool modelPass = !(openGL && display->getUseOpenGL() && !display->getUseGDI());
    GView local;
    initGView(&local, viewport);
    Arr<GRep*> changed, others;
    if (activeCanvas) {
      // Elements changed by the running transaction are split off, so none is drawn twice: with
      // 100 visible and 3 of them changed, 97 go to one list and 3 to the other. When nothing
      // changed, null is passed and no element is left out.
      const qel::Set<ElementId>& ids = doc->getGraphicsMgr()->getChangedElements();
      if (!ids.isEmpty()) view->getGRepsToDraw(&changed, &ids, nullptr, hlr);
      view->getGRepsToDraw(&others, nullptr, ids.isEmpty() ? nullptr : &ids, hlr);
    } else {
      view->getGRepsToDraw(&others, nullptr, nullptr, hlr);
    }
    // Built once, outside the pass loop, because each build also updates the view tool flag; both
    // passes then draw the same list.
    if (i == active) buildEditorDrawList(2, others);
    for (int pass : {kModelPass, kAnnotationPass}) {
      if (pass == kModelPass && !modelPass) continue;
      if (pass == kModelPass) clipToCrop(dc, view, local);
      DrawerDCState state;
      Owner<Drawer> drawer = createDrawer(&local, view, dc, GraphicsAPI::kDC, pass, hlr, &state);
      if (active != 0 && i != active) state.viewportFaint += 2;
      bool rubber = dc->getRubberBand();
      // The unchanged elements are drawn with the flag off whatever the caller had set; it is put
      // back after the changed ones.
      if (rubber) dc->setRubberBand(false);
      drawGReps(dc, others, drawer.get(), getSelection(1), 1, true);
      // What the running transaction changes is drawn so that a dynamic redraw can take it
      // off again.
      if (activeCanvas && !changed.isEmpty()) {
        dc->setRubberBand(true);
        drawGReps(dc, changed, drawer.get(), getSelection(1), 1, true);
        dc->setRubberBand(false);
      }
      if (rubber) dc->setRubberBand(true);
      // Lifts the crop before the annotation pass, which is drawn unclipped, and before the next
      // viewport.
      if (pass == kModelPass) dc->selectClipRgn(nullptr);
    }
  }
  // Left set, it would make getCurrentDBView() go on answering with the last viewport drawn
  // instead of the active one.
  m_pCurrentView = nullptr;
}

// Starts from the whole page or window and replaces one edge for each clip plane the view has: in
// the order tested, right, left, top, bottom. A side without a plane stays at the outer edge. In
// print, y runs downwards into negative values, so a device of 2000 by 3000 starts as (0, 0) to
// (2000, -3000).
void Canvas::clipToCrop(ADC* dc, DBView* view, const GView& g) const {
  double x0, y0, x1, y1;
  if (dc->isPrinting()) {
    x0 = 0;
    y0 = 0;
    x1 = dc->getDeviceCaps(ADC::kHorzRes);
    y1 = -dc->getDeviceCaps(ADC::kVertRes);
  } else {
    int w = 0, h = 0;
    getScreenRect(&w, &h);
    double top[3], bottom[3];
    m_pWindow->clientToPage(0, 0, top);
    m_pWindow->clientToPage(w, h, bottom);
    x0 = top[0];
    y0 = top[1];
    x1 = bottom[0];
    y1 = bottom[1];
  }
  Viewer* camera = view->getViewer();
  DBG_ASSERT_MSG(camera, "clipping a view without camera");
  const Trf& toPage = g.getModelToPageTrf();
  Vec3 point, normal;
  if (camera->getClipPlane(0, 0, &point, &normal)) x1 = toPage.transformPoint(point).x;
  if (camera->getClipPlane(0, 1, &point, &normal)) x0 = toPage.transformPoint(point).x;
  if (camera->getClipPlane(1, 0, &point, &normal)) y0 = toPage.transformPoint(point).y;
  if (camera->getClipPlane(1, 1, &point, &normal)) y1 = toPage.transformPoint(point).y;
  dc->clipRectangle(x0, y0, x1, y1);
}

// Fills the caller's state and ties the new drawer to it, so the caller must keep the state alive
// as long as the drawer.
Owner<Drawer> Canvas::createDrawer(GView* g, DBView* view, ADC* dc, int api, int objectType,
                                   bool vectorHLR, DrawerDCState* state) const {
  int cull = 0;
  // A failed read counts as 0, and 0 is the value that culls, so a view without the parameter has
  // its back faces culled.
  if (view->getParamInt(ElementId(kBackFaceParam), &cull) != ErrSuccess) cull = 0;
  double direction[3];
  view->getViewFrameInfo(nullptr, nullptr, direction, nullptr, nullptr);
  Vec3 dir{direction[0], direction[1], direction[2]};
  Owner<Drawer> drawer(new Drawer(g, static_cast<int32_t>(view->getViewType()), &dir, objectType));
  state->dc = dc;
  CanvasCamera* camera = m_pWindow ? m_pWindow->getOpenGLCamera() : nullptr;
  state->camera = camera ? camera->getCameraBase() : nullptr;
  state->apiType = api;
  state->vectorHLR = vectorHLR;
  state->cullBackFaces = cull == 0;
  state->bkColor = m_bkColor;
  state->blackOnWhite = m_blackOnWhite;
  state->excludedCategories =
      view->getExclusionMgr() ? &view->getExclusionMgr()->getSet() : nullptr;
  state->styles = &getADocument()->getStyleSettings();
  // Lighting, normals and hidden lines are copied for OpenGL only; a device context drawer keeps
  // the state's initial values.
  if (const ViewDisplayMgr* display =
          api == GraphicsAPI::kOpenGL ? view->getViewDisplayMgr() : nullptr) {
    state->lighting = display->getLighting();
    state->showNormals = display->getShowNormals();
    state->hiddenLineRemoval = display->getHiddenLineRemoval();
  }
  // The camera belongs to the window and is shared by all viewports, so it holds the setting of
  // the drawer made last. Drawing must therefore follow createDrawer() before another drawer is
  // made.
  if (camera) camera->setCullBackFaces(state->cullBackFaces);
  drawer->setDCState(state);
  return drawer;
}

void Canvas::drawGReps(ADC* dc, const Arr<GRep*>& list, Drawer* drawer, const Selection* sel,
                       int hiliteType, bool drawAll) {
  GView* g = drawer->getView();
  DBG_ASSERT_MSG(g, "a drawer without graphics view");
  // Elements outside the window are skipped only on screen and for projection type 1; a printout
  // draws the whole list.
  bool cull = !dc->isPrinting() && m_pWindow && g->getProjectionMethodType() == 1;
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  if (cull) {
    double lb[3], rt[3], plb[3], prt[3];
    getPageRect(lb, rt);
    Trf toProj = g->getProjToPageTrf().inverse();
    Vec3 a = toProj.transformPoint({lb[0], lb[1], lb[2]});
    Vec3 b = toProj.transformPoint({rt[0], rt[1], rt[2]});
    plb[0] = a.x, plb[1] = a.y, prt[0] = b.x, prt[1] = b.y;
    // The transform back from the page can swap the corners, so they are put in order before the
    // test: y values 40 and -10 become low -10 and high 40.
    lo[0] = std::min(plb[0], prt[0]);
    lo[1] = std::min(plb[1], prt[1]);
    hi[0] = std::max(plb[0], prt[0]);
    hi[1] = std::max(plb[1], prt[1]);
  }
  DBView* view = getCurrentDBView();
  DBG_ASSERT_MSG(view, "drawing without a current view");
  // Looked up once for the whole list; drawOneElement() relies on it being set for the current
  // view.
  m_pCurrentStyleOverrider = view->getStyleOverrider();
  for (GRep* rep : list) {
    if (!rep) continue;
    // Graphics without a bounding box cannot be tested against the window, so they are always
    // drawn.
    if (cull && rep->hasBBox() && !boxMeetsProjRect(rep->getBBox(), g->getModelToProjTrf(), lo, hi))
      continue;
    drawOneElement(dc, rep, drawer, sel, hiliteType, drawAll);
  }
}

void Canvas::drawOneElement(ADC* dc, GRep* g, Drawer* drawer, const Selection* sel, int hiliteType,
                            bool drawAll) {
  DBG_ASSERT_MSG(!dynamic_cast<GSymbol*>(g), "a symbol's graphics drawn as an element");
  DrawerDCState* state = drawer->getDCState();
  DBG_ASSERT_MSG(state, "a drawer without its context state");
  ElementId id = g->getElementId();
  Arr<Pick*> picks;
  if (sel) const_cast<Selection*>(sel)->getPicksForElement(id, &picks);
  // One state serves the whole list, so everything set per element is reset here; otherwise
  // faintness or an override colour would carry over to the next element. The viewport's faint
  // levels are left alone, as they hold for the full list.
  state->drawPicks = sel != nullptr;
  state->hiliteType = hiliteType;
  state->hasPicks = !picks.isEmpty();
  state->drawAll = drawAll;
  state->elementFaint = 0;
  state->styleOverridden = false;
  state->overrideColour = ElementId();
  state->overrideLineStyle = ElementId();
  state->overridePerView = 0;
  state->showSecretNodes = false;
  DBView* view = getCurrentDBView();
  DBG_ASSERT_MSG(view, "drawing an element without a current view");
  bool rubber = dc->getRubberBand();
  bool underlay = false;
  ADocument* doc = getADocument();
  // Graphics without an element id get no overrides, sketch faintness or underlay look.
  if (id.isValid()) {
    state->styleOverridden = m_pCurrentStyleOverrider != nullptr;
    if (m_pCurrentStyleOverrider) {
      // The overrider (the merge's colours) answers for every element drawn; the flag of a
      // pre-highlight lets it mark the element under the cursor.
      std::unique_ptr<StyleOverridingInfo> info(m_pCurrentStyleOverrider->getOverridingInfo(
          view, id, state->getPrehiliting() && state->hasPicks));
      if (info) {
        state->overrideColour = info->m_colorId;
        state->overrideLineStyle = info->m_lineStyleId;
        state->overridePerView = info->m_perView;
      }
    }
    if (ModScope* scope = doc->getModScope()) state->showSecretNodes = scope->showSecretNodes(id);
    if (doc->inSketchMode() && faintWhileEditingSketch(doc, id)) state->elementFaint += 2;
    if (!rubber && view->getElementVisibility(id) == 3 && isLightColour(m_bkColor)) {
      dc->setUnderlayDraw(true);
      underlay = true;
    }
  }
  // With drawAll false, only elements picked in the given selection are drawn; without a selection
  // there are no picks, and nothing is drawn.
  bool skip = !drawAll && picks.isEmpty();
  if (!skip) {
    // A single pick with an empty tag path on graphics that ask for it is marked by a rectangle
    // instead of being drawn. The two opposite box corners are taken to the page and cut to whole
    // numbers, and four lines close the outline. Without a bounding box nothing is drawn.
    if (hiliteType == 2 && g->getBoxPrehilite() && picks.size() == 1 &&
        picks[0]->getTagPath().isEmpty() && picks[0]->getElementId().isValid()) {
      if (g->hasBBox()) {
        const Trf& toPage = getGView()->getModelToPageTrf();
        Vec3 a = toPage.transformPoint(g->getBBox().getMin());
        Vec3 b = toPage.transformPoint(g->getBBox().getMax());
        int x0 = static_cast<int>(a.x), y0 = static_cast<int>(a.y);
        int x1 = static_cast<int>(b.x), y1 = static_cast<int>(b.y);
        dc->MoveTo(x0, y0);
        dc->LineTo(x1, y0);
        dc->LineTo(x1, y1);
        dc->LineTo(x0, y1);
        dc->LineTo(x0, y0);
      }
    } else {
      g->draw(*drawer);
    }
  }
  // Setting the rubber-band flag back ends the underlay drawing.
  if (underlay) dc->setRubberBand(rubber);
}

void Canvas::prehiliteElements(ADC* dc, const qel::Set<ElementId>& ids, const Selection* sel) {
  DBView* view = getCurrentDBView();
  DBG_ASSERT_MSG(view, "pre-highlighting without a view");
  DrawerDCState state;
  Owner<Drawer> drawer = createDrawer(getGView(), view, dc, GraphicsAPI::kDC, 1, false, &state);
  Arr<GRep*> list;
  view->getGRepsToDraw(&list, &ids, nullptr, false);
  bool rubber = dc->getRubberBand();
  // The mark is drawn in rubber-band mode so that a later dynamic redraw can take it off again;
  // the caller's setting is restored afterwards.
  dc->setRubberBand(true);
  drawGReps(dc, list, drawer.get(), sel, 2, false);
  dc->setRubberBand(rubber);
}

void Canvas::drawDynamic(ADC* dc) {
  if (isDrawingImproper()) return;
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "a dynamic redraw without view");
  dc->setBkColor(m_bkColor);
  Arr<GRep*> list;
  for (ElementId id : m_auxDrawList)
    if (GRep* g = view->getGRep(id, true)) list.append(g);
  buildEditorDrawList(1, list);
  bool rubber = dc->getRubberBand();

  // What the undraw list holds is drawn in undraw mode, as it was highlighted.
  if (!m_undraw.empty()) {
    DrawerDCState state;
    Owner<Drawer> drawer = createDrawer(getGView(), view, dc, GraphicsAPI::kDC, 1, false, &state);
    // Groups the entries by element and settles ties by address. std::less is needed there because
    // the built-in comparison of unrelated pointers has no guaranteed order.
    std::sort(m_undraw.begin(), m_undraw.end(), [](const UndrawEntry& a, const UndrawEntry& b) {
      return a.elementId != b.elementId ? a.elementId < b.elementId
                                        : std::less<const GRep*>()(a.rep.get(), b.rep.get());
    });
    Arr<GRep*> undraw;
    for (auto& entry : m_undraw) undraw.append(entry.rep.get());
    int mode = getGView()->setDrawMode(1);
    dc->setRubberBand(true);
    // Uses the selection as it was last drawn, not the current one, so that the undrawing matches
    // what is on the screen.
    drawGReps(dc, undraw, drawer.get(), m_pHiliteDrawn.get(), 1, true);
    dc->setRubberBand(rubber);
    getGView()->setDrawMode(mode);
  }
  if (!list.isEmpty()) {
    DrawerDCState state;
    Owner<Drawer> drawer = createDrawer(getGView(), view, dc, GraphicsAPI::kDC, 1, false, &state);
    dc->setRubberBand(true);
    drawGReps(dc, list, drawer.get(), getSelection(1), 1, true);
    dc->setRubberBand(rubber);
  }

  // The elements whose highlighting changed, less those just drawn.
  qel::Set<ElementId> pre, hilite;
  getElementsChangingHiliting(2, &pre, &m_auxDrawList);
  getElementsChangingHiliting(1, &hilite, &m_auxDrawList);
  // This pass takes off the old mark and the last step of the method draws the new one, both over
  // the same set. If it holds element 5, marked before, and element 8, marked now, this pass draws
  // only 5 and the last only 8, since elements without a pick in the given selection are skipped.
  if (!pre.isEmpty()) prehiliteElements(dc, pre, m_pPreHiliteDrawn.get());
  if (!hilite.isEmpty()) {
    Arr<GRep*> changed;
    view->getGRepsToDraw(&changed, &hilite, nullptr, m_drawVectorHLR);
    DrawerDCState state;
    Owner<Drawer> drawer = createDrawer(getGView(), view, dc, GraphicsAPI::kDC, 1, false, &state);
    // The same graphics are drawn twice: first in undraw mode with the old highlighting, then in
    // mode 0 with the current one. The other order would undraw parts of the new picture.
    int mode = getGView()->setDrawMode(1);
    drawGReps(dc, changed, drawer.get(), m_pHiliteDrawn.get(), 1, true);
    getGView()->setDrawMode(0);
    drawGReps(dc, changed, drawer.get(), getSelection(1), 1, true);
    getGView()->setDrawMode(mode);
  }
  if (!pre.isEmpty()) prehiliteElements(dc, pre, getSelection(2));
}

// Moves the graphics out of the infos into the undraw list, which owns them from then on; infos
// without graphics are passed over.
void Canvas::relinquishToUndrawList(Arr<DisplayInfo>& infos) {
  for (DisplayInfo& info : infos) {
    DBG_ASSERT_MSG(info.getElementId().isValid(), "a view handed over graphics of no element");
    if (!info.getGRep()) continue;
    // Each graphics has one owner, so no entry can come twice.
    m_undraw.push_back(UndrawEntry{info.getElementId().asInt(), info.takeGRep()});
  }
}

bool Canvas::changedSinceLastFullRedraw() const {
  if (!m_canvasClean) return true;
  DBDrawing* drawing = getDBDrawing();
  DBG_ASSERT_MSG(drawing, "a canvas without drawing");
  ADocument* doc = getADocument();
  Arr<DBView*> views;
  for (int i = 0; i < drawing->getViewports().size(); ++i) {
    DBView* view = viewOfViewport(doc, drawing->getViewport(i));
    // Cleaning a view can mark this canvas stale, which is why the flag is tested again after the
    // loop.
    view->cleanDBView();
    views.append(view);
  }
  if (!m_canvasClean) return true;
  qel::Set<ElementId> changed;
  // Only selection highlighting counts here, and only for elements visible in one of the
  // viewports; a moved pre-highlight alone asks for no full redraw.
  getElementsChangingHiliting(1, &changed, nullptr);
  for (ElementId id : changed)
    for (DBView* view : views)
      if (view->isElementVisible(id)) return true;
  return false;
}
