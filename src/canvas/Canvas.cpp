// The canvas of a graphic view window: the base GView holds the zoom and pan (the
// projection-to-page transform) and the view's model-to-projection transform; a second
// GView exists while a viewport other than the base one is active.

#include "canvas/Canvas.h"

#include "canvas/CanvasWindow.h"
#include "canvas/Editor.h"
#include "canvas/Selection.h"
#include "journal/JournalData.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "tarnel/Options.h"
#include "tarnel/Outline.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "views/Viewport.h"
#include "views/WindowState.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

Vec3 toVec(const double* p) { return {p[0], p[1], p[2]}; }
void fromVec(const Vec3& v, double* p) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}
// Maps value linearly from the first range onto the second without clamping, so a value outside
// the first range lands outside the second. The ends from0 and from1 must differ; the callers here
// check that first. From 0..200 onto 1..3, the value 50 gives 1.5.
double linearScale(double from0, double from1, double to0, double to1, double value) {
  return to0 + (value - from0) * (to1 - to0) / (from1 - from0);
}
// Turns p about the line through point along axis. When no rotation can be built from them, p
// comes back unchanged.
Vec3 rotatePtAboutAxis(const Vec3& p, const Vec3& point, const Vec3& axis, double angle) {
  Trf rotation;
  if (!rotation.setToRotationAtPoint(point, axis, angle)) return p;
  return rotation.transformPoint(p);
}

// One pair for the whole process, not one per canvas: a point set from one canvas is what the next
// reader gets.
int s_lastEditorX = 0;
int s_lastEditorY = 0;

} // namespace

// The base GView gets its view type and an identity zoom first, then the view's own transform. A
// window passed in is told of a view change, through updateModelToProjTransformInfo, before this
// constructor has returned.
Canvas::Canvas(ADocument* doc, ViewFrame* frame, CanvasWindow* window)
    : CanvasBase(doc, frame), m_pWindow(window), m_pBaseGView(new GView),
      m_pHiliteDrawn(new Selection), m_pPreHiliteDrawn(new Selection) {
  if (Options::instance().getBool("InvertBackground")) m_bkColor = 0xFF000000;
  m_blackOnWhite = Options::instance().getBool("Monochrome");
  DBView* shown = getDBView();
  m_pBaseGView->setViewType(shown ? static_cast<int32_t>(shown->getViewType()) : 0);
  m_pBaseGView->setProjToPageTrf(Trf());
  if (shown) updateModelToProjTransformInfo();
  // Needed for a canvas without a view, where the call above that also combines the transforms is
  // skipped.
  setCombinedTrf();
}

Canvas::~Canvas() { emptyUndrawList(); }

ViewType Canvas::getViewType() const {
  DBView* view = getDBView();
  return view ? view->getViewType() : ViewType(0);
}

void Canvas::activateCanvas() { CanvasBase::activateCanvas(); }

void Canvas::invalidate(int erase) {
  if (m_pWindow) m_pWindow->invalidate(erase != 0);
}
void Canvas::setCapture() {
  if (m_pWindow) m_pWindow->setCapture();
}
void Canvas::releaseCapture() {
  // The capture is released on the active canvas's window, which need not be this canvas's own.
  if (Canvas* active = getActiveCanvas(); active && active->m_pWindow)
    active->m_pWindow->releaseCapture();
}
void Canvas::setFocus() {
  if (m_pWindow) m_pWindow->setFocus();
}
void Canvas::setCursor(long resourceId) {
  if (m_pWindow) m_pWindow->setCursor(resourceId);
}
void Canvas::setStandardCursor(const char* name) {
  if (m_pWindow) m_pWindow->setStandardCursor(name);
}
void Canvas::restoreCursor() {
  if (m_pWindow) m_pWindow->restoreCursor();
}
void Canvas::getLastEditorPoint(int* x, int* y) {
  *x = s_lastEditorX;
  *y = s_lastEditorY;
}
void Canvas::setLastEditorPoint(int x, int y) {
  s_lastEditorX = x;
  s_lastEditorY = y;
}
bool Canvas::isActiveCanvas() const { return getActiveCanvas() == this; }

void Canvas::setBlackOnWhite(bool on) {
  m_blackOnWhite = on;
  clearCachedCanvasPens();
}

// --- scales and transforms ---------------------------------------------------------------------

GView* Canvas::getBaseGView() const {
  DBG_ASSERT_MSG(m_pBaseGView, "a canvas without its base view");
  return m_pBaseGView.get();
}

GView* Canvas::getGView() const {
  return m_pActiveViewportGView ? m_pActiveViewportGView.get() : getBaseGView();
}

// Zoom is read from the base GView even while a viewport is active; the model-side values come
// from getGView and so follow the active viewport.
double Canvas::projToPageScale() const { return getBaseGView()->getProjToPageScale(); }
double Canvas::modelToProjScale() const { return getGView()->getModelToProjScale(); }
double Canvas::modelToPageScale() const { return getGView()->getModelToPageScale(); }
double Canvas::pageToMMScale() const { return getGView()->getPageToMMScale(); }
void Canvas::setPageToMMScale(double scale) { getGView()->setPageToMMScale(scale); }
double Canvas::getModelPickEps() const { return getGView()->getModelPickEps(); }

double Canvas::getTrueSizeZoom() const {
  // Millimetres in one model unit: 304.8 for a foot, 1000 for a metre. A metric project whose page
  // unit is 0.25 mm gets 1000 / 0.25 = 4000.
  double perUnit = getADocument()->getUnitsType() == UT_Imperial ? 304.8 : 1000.0;
  return perUnit / pageToMMScale();
}

void Canvas::copyModelToProjTrf(Trf& out) const { out = getGView()->getModelToProjTrf(); }
void Canvas::copyProjToPageTrf(Trf& out) const { out = getBaseGView()->getProjToPageTrf(); }
void Canvas::copyModelToPageTrf(Trf& out) const { out = getGView()->getModelToPageTrf(); }

void Canvas::modelToPage(const double* in, double* out) const {
  fromVec(getGView()->getModelToPageTrf().transformPoint(toVec(in)), out);
}
void Canvas::modelToPageVector(const double* in, double* out) const {
  fromVec(getGView()->getModelToPageTrf().transformVector(toVec(in)), out);
}
void Canvas::pageToModel(const double* in, double* out) const {
  fromVec(getGView()->getModelToPageTrf().inverse().transformPoint(toVec(in)), out);
}
void Canvas::projToPage(const double* in, double* out) const {
  fromVec(getBaseGView()->getProjToPageTrf().transformPoint(toVec(in)), out);
}
void Canvas::pageToProj(const double* in, double* out) const {
  fromVec(getBaseGView()->getProjToPageTrf().inverse().transformPoint(toVec(in)), out);
}
void Canvas::projToModel(const double* in, double* out) const {
  fromVec(getGView()->getModelToProjTrf().inverse().transformPoint(toVec(in)), out);
}
void Canvas::projToModelVector(const double* in, double* out) const {
  fromVec(getGView()->getModelToProjTrf().inverse().transformVector(toVec(in)), out);
}

// Each output may be null when the caller has no use for it, but the canvas must have a view.
void Canvas::getViewVectors(double* horizontal, double* vertical, double* projection) const {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "the view vectors of a canvas without view");
  double h[3], v[3], p[3];
  view->getViewFrameInfo(nullptr, nullptr, p, h, v);
  // The frame's directions are the canvas's own: the transform stack holds the identity.
  if (horizontal) fromVec(toVec(h), horizontal);
  if (vertical) fromVec(toVec(v), vertical);
  if (projection) fromVec(toVec(p), projection);
}

// --- rectangles ----------------------------------------------------------------------------------

void Canvas::getScreenRect(int* width, int* height) const {
  *width = 0;
  *height = 0;
  // Without a window the size stays 0 by 0, which the screen pan, the dynamic zoom and the
  // turntable take as a reason to do nothing.
  if (m_pWindow) m_pWindow->getClientSize(width, height);
}

void Canvas::getPageRect(double* leftBottom, double* rightTop) const {
  double lb[3] = {0, 0, 0}, rt[3] = {0, 0, 0};
  // While a journal plays, a recorded page rectangle comes before the window's present size. The
  // client area is measured only when nothing plays or no rectangle was recorded; without a window
  // both corners stay at zero.
  if (m_pWindow && !(JournalMgr::isNowPlaying() && m_pWindow->getRecordedPageRect(lb, rt))) {
    int w = 0, h = 0;
    m_pWindow->getClientSize(&w, &h);
    // Client y runs downwards, so the bottom left corner is (0, h) and the top right one is (w,
    // 0).
    m_pWindow->clientToPage(0, h, lb);
    m_pWindow->clientToPage(w, 0, rt);
  }
  fromVec(toVec(lb), leftBottom);
  fromVec(toVec(rt), rightTop);
}

void Canvas::setPageRect() {
  double lb[3], rt[3];
  getPageRect(lb, rt);
  getBaseGView()->setPageRect(toVec(lb), toVec(rt));
}

void Canvas::getProjRect(double* leftBottom, double* rightTop) const {
  DBG_ASSERT_MSG(m_pWindow, "the projection rectangle of a canvas without window");
  double lb[3], rt[3];
  getPageRect(lb, rt);
  // The corners go back through the present zoom and pan, so a result kept from before either
  // changed is stale. A page 400 wide at scale 2 shows 200 projection units.
  pageToProj(lb, leftBottom);
  pageToProj(rt, rightTop);
}

void Canvas::getModelRect(double* leftBottom, double* rightTop) const {
  Vec3 lb, rt;
  getGView()->getModelRect(&lb, &rt);
  fromVec(lb, leftBottom);
  fromVec(rt, rightTop);
}

void Canvas::getModelPoint(int x, int y, double* out) const {
  // Without a window the pixel itself serves as the page point, with y negated because pixels
  // count downwards.
  double page[3] = {double(x), -double(y), 0.0};
  if (m_pWindow) m_pWindow->clientToPage(x, y, page);
  page[2] = 0.0;
  pageToModel(page, out);
}

bool Canvas::getProjOutline(double* min, double* max, bool inflate) const {
  DBView* view = getBaseDBView();
  DBG_ASSERT_MSG(view, "the outline of a canvas without base view");
  getBaseGView();
  view->cleanDBView();
  Outline outline;
  view->getProjOutline(ObjectType(1), &outline);
  if (outline.isEmpty()) {
    // An empty outline gives two zero corners and still returns true, so the return value does not
    // tell it apart.
    fromVec(Vec3{}, min);
    fromVec(Vec3{}, max);
    return true;
  }
  Vec3 lo = outline.getMin(), hi = outline.getMax();
  if (inflate) {
    // Enlarged by 1.1 about its middle.
    Vec3 mid = vecScale(vecAdd(lo, hi), 0.5);
    // An outline from 0 to 10 has its middle at 5 and becomes -0.5 to 10.5.
    lo = vecAdd(mid, vecScale(vecSub(lo, mid), 1.1));
    hi = vecAdd(mid, vecScale(vecSub(hi, mid), 1.1));
  }
  fromVec(lo, min);
  fromVec(hi, max);
  return true;
}

// --- zoom and pan --------------------------------------------------------------------------------

void Canvas::setProjToPageScale(double scale) {
  // The finite test is needed for NaN, which the comparisons of both checks would let through. The
  // limits 1e-5 and 1e12 are themselves accepted.
  if (!std::isfinite(scale) || scale <= 0.0) {
    dbgWarn(__LINE__, __FILE__, "Zoom scale modification rejected.");
    return;
  }
  if (scale < 1e-5 || scale > 1e12) {
    dbgWarn(__LINE__, __FILE__, "Zoom scale modification rejected.");
    return;
  }
  JournalDataNamed<JournalDataDouble> journaled(L"PageScale", L"0.0");
  journaled.m_value = scale;
  // lookAhead may put another value into m_value, so the scale is read back from there and the
  // argument is not used again.
  const bool played = journaled.lookAhead(JournalData::MC_Replace);
  const double value = journaled.m_value;
  if (played) {
    // A played value is checked like a typed one.
    if (!std::isfinite(value) || value < 1e-5 || value > 1e12) {
      dbgWarn(__LINE__, __FILE__, "Zoom scale modification rejected.");
      return;
    }
  }
  GView* base = getBaseGView();
  // The scale is held twice, as a number and in the axes of the transform, and the two must agree.
  // The origin stays, so the zoom is about the projection origin and not the middle of the window:
  // at scale 2 with origin (10, 0), the point (5, 0) lands on (20, 0). A caller that wants a
  // centred zoom has to pan afterwards, as fitProjRect does.
  base->setProjToPageScale(value);
  Trf& trf = base->getProjToPageTrfForWrite();
  trf = Trf({value, 0, 0}, {0, value, 0}, {0, 0, value}, trf.getOrigin());
  setCombinedTrf();
  clearCachedCanvasPens();
}

void Canvas::getProjToPageOrigin(double* origin) const {
  fromVec(getBaseGView()->getProjToPageTrf().getOrigin(), origin);
}

void Canvas::setProjToPageOrigin(const double* origin) {
  JournalDataNamed<JournalDataPosition> journaled(L"PageOrigin", L"0.0");
  for (int i = 0; i < 3; ++i) journaled.m_xyz[i] = origin[i];
  journaled.lookAhead(JournalData::MC_Replace);
  Trf& trf = getBaseGView()->getProjToPageTrfForWrite();
  // Only the origin is replaced; the axes carry the zoom and must be kept.
  trf = Trf(trf.getXAxis(), trf.getYAxis(), trf.getZAxis(), toVec(journaled.m_xyz));
  setCombinedTrf();
}

void Canvas::setCombinedTrf() {
  GView* base = getBaseGView();
  // The base comes first because initGView reads the base's model-to-page transform to place the
  // viewport.
  base->setCombinedTrf();
  if (m_pActiveViewportGView) initGView(m_pActiveViewportGView.get(), getViewport());
}

void Canvas::panViewByProjCoords(double dx, double dy) {
  double origin[3];
  getProjToPageOrigin(origin);
  // The zoom turns projection distances into page distances: at scale 2, a pan of 3 moves the
  // origin by 6. The origin setter does not tell the window, hence the viewChanged at the end.
  double s = projToPageScale();
  origin[0] += s * dx;
  origin[1] += s * dy;
  setProjToPageOrigin(origin);
  viewChanged();
}

void Canvas::panViewBySceenCoords(int fromX, int fromY, int toX, int toY) {
  int w = 0, h = 0;
  getScreenRect(&w, &h);
  if (w <= 0 || h <= 0) return;
  double lb[3], rt[3];
  getProjRect(lb, rt);
  double x0 = linearScale(0, w, lb[0], rt[0], fromX), x1 = linearScale(0, w, lb[0], rt[0], toX);
  // Both y values are mapped as if pixels counted upwards, and the minus sign in the call below
  // puts that right. With 100 pixels showing 50 units, a drag down from 20 to 40 gives 10 and pans
  // by -10, so the drawing follows the cursor.
  double y0 = linearScale(0, h, lb[1], rt[1], fromY), y1 = linearScale(0, h, lb[1], rt[1], toY);
  panViewByProjCoords(x1 - x0, -(y1 - y0));
}

void Canvas::zoomViewDynamic(int, int y1, int, int y2) {
  int w = 0, h = 0;
  getScreenRect(&w, &h);
  if (h <= 0) return;
  double dy = y1 - y2;
  // Only the vertical drag counts. f is the growth of the visible rectangle in the centred
  // formula: dragging up by half the height gives 2 and zooms out, dragging down as far gives 1/2
  // and zooms in.
  double f = linearScale(0, h, 1.0, 3.0, std::fabs(dy));
  if (dy < 0) f = 1.0 / f;
  double lb[3], rt[3];
  getProjRect(lb, rt);
  Vec3 L = toVec(lb), R = toVec(rt), c1, c2;
  // Playing a journal older than 1.027 takes another formula, whose rectangle is 2f - 1 times the
  // present one: for f = 1.5 it is twice as large, where the centred formula makes it 1.5 times as
  // large.
  if (JournalMgr::filePlayingIsOlderThan(AString(L"1.027"))) {
    c1 = vecSub(R, vecScale(vecSub(R, L), f));
    c2 = vecAdd(L, vecScale(vecSub(R, L), f));
  } else {
    Vec3 C = vecScale(vecAdd(L, R), 0.5);
    c1 = vecSub(C, vecScale(vecSub(R, C), f));
    c2 = vecAdd(C, vecScale(vecSub(R, C), f));
  }
  double a[3], b[3];
  fromVec(c1, a);
  fromVec(c2, b);
  zoomAndCenterRect(a, b);
  viewChanged();
}

void Canvas::rotateViewDynamic(int x1, int y1, int x2, int y2) {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "rotating a canvas without view");
  bool camera = static_cast<int>(view->getViewType()) == 4 && view->getViewer();
  double scale, origin[3], projection[3], horizontal[3], vertical[3], target[3];
  view->getViewFrameInfo(&scale, origin, projection, horizontal, vertical);
  view->getViewTarget(target);
  double before[3] = {origin[0], origin[1], origin[2]};
  // Both techniques change origin, horizontal and vertical in place. When one returns early they
  // are untouched, and the view is handed its own frame again.
  if (m_rotationTechnique == VRT_Trackball)
    rotateViewDynamicTrackball(x1, y1, x2, y2, origin, horizontal, vertical, projection, target);
  else {
    DBG_ASSERT_MSG(m_rotationTechnique == VRT_Turntable, "an unknown rotation technique");
    rotateViewDynamicTurntable(x1, y1, x2, y2, origin, horizontal, vertical, target);
  }
  for (double c : {origin[0], origin[1], origin[2], horizontal[0], horizontal[1], horizontal[2],
                   vertical[0], vertical[1], vertical[2]})
    if (!std::isfinite(c)) return; // no frame of NaNs
  (void)before;
  // Mind the order of the arguments: rotateViewer takes the vertical direction before the
  // horizontal one, setViewFrameInfo the horizontal one first.
  if (camera)
    view->rotateViewer(origin, vertical, horizontal);
  else
    view->setViewFrameInfo(scale, origin, nullptr, horizontal, vertical);
}

void Canvas::rotateViewDynamicTrackball(int x1, int y1, int x2, int y2, double* origin,
                                        double* horizontal, double* vertical,
                                        const double* projection, const double* target) {
  double p1[3] = {double(x1), -double(y1), 0}, p2[3] = {double(x2), -double(y2), 0};
  double m1[3], m2[3];
  pageToModel(p1, m1);
  pageToModel(p2, m2);
  Vec3 d = vecSub(toVec(m2), toVec(m1));
  double length = vecLength(d);
  // Written as a negation so that a NaN length ends here too; the diagonal is tested the same way
  // because it is a divisor.
  if (!(length > 0.0)) return;
  double lb[3], rt[3];
  getProjRect(lb, rt);
  // A drag whose model length equals this diagonal turns the view by 0.1 pi, which is 18 degrees;
  // one half as long turns it by 9.
  double diagonal = vecDist(toVec(lb), toVec(rt));
  if (!(diagonal > 0.0)) return;
  // The angle follows the drag's length, taken before the direction is normalised.
  double angle = linearScale(0, diagonal, 0, 0.1 * std::numbers::pi, length);
  Vec3 unit;
  vecUnit(d, unit);
  // The axis is perpendicular to both the drag and the projection direction. When these two are
  // parallel there is no such axis and nothing turns.
  Vec3 axis = vecCross(toVec(projection), unit);
  if (vecIsZero(axis)) return;
  Vec3 o = toVec(origin), T = toVec(target);
  // The two directions are turned as points, one step away from the origin, and become directions
  // again when the turned origin is subtracted. Turning them alone about the target would mix the
  // target's position into them.
  Vec3 a = rotatePtAboutAxis(o, T, axis, angle);
  Vec3 b = rotatePtAboutAxis(vecAdd(o, toVec(vertical)), T, axis, angle);
  Vec3 c = rotatePtAboutAxis(vecAdd(o, toVec(horizontal)), T, axis, angle);
  fromVec(a, origin);
  fromVec(vecSub(b, a), vertical);
  fromVec(vecSub(c, a), horizontal);
}

void Canvas::rotateViewDynamicTurntable(int x1, int y1, int x2, int y2, double* origin,
                                        double* horizontal, double* vertical,
                                        const double* target) {
  int w = 0, h = 0;
  getScreenRect(&w, &h);
  if (w <= 0 || h <= 0) return;
  double dx = x2 - x1, dy = y2 - y1;
  // The vertical drag is measured against the width, the horizontal one against the height.
  double tilt = linearScale(0, w, 0, std::numbers::pi, dy);
  // A drag as long as the side it is measured against is half a turn. In a window 800 wide and 600
  // high, 200 pixels down tilt by pi / 4 and 300 to the right spin by pi / 2.
  double spin = linearScale(0, h, 0, std::numbers::pi, dx);
  Vec3 o = toVec(origin), T = toVec(target), hAxis = toVec(horizontal);
  Vec3 pts[3] = {o, vecAdd(o, toVec(vertical)), vecAdd(o, hAxis)};
  for (Vec3& p : pts) {
    // The tilt has to come before the spin: hAxis is the horizontal direction from before the
    // drag, and once the points have spun about the vertical z axis it no longer belongs to them.
    p = rotatePtAboutAxis(p, T, hAxis, tilt);
    p = rotatePtAboutAxis(p, T, Vec3{0, 0, 1}, spin);
  }
  fromVec(pts[0], origin);
  fromVec(vecSub(pts[1], pts[0]), vertical);
  fromVec(vecSub(pts[2], pts[0]), horizontal);
}

bool Canvas::zoomAndCenterRect(const double* corner1, const double* corner2) {
  return m_pWindow ? m_pWindow->zoomAndCenterRect(corner1, corner2) : false;
}

// Zooms and pans so that the rectangle from c1 to c2 fits into the view and sits in its middle.
// The corners may come in either order. The present rectangle is measured here unless currentMin
// and currentMax are both given; one alone is ignored.
void Canvas::fitProjRect(const double* c1, const double* c2, const double* currentMin,
                         const double* currentMax) {
  const bool given = currentMin && currentMax;
  double L[3], R[3];
  if (given) {
    for (int i = 0; i < 3; ++i) {
      L[i] = currentMin[i];
      R[i] = currentMax[i];
    }
  } else {
    getProjRect(L, R);
  }
  double nx = std::fabs(c2[0] - c1[0]), ny = std::fabs(c2[1] - c1[1]);
  double vx = std::fabs(R[0] - L[0]), vy = std::fabs(R[1] - L[1]);
  double f = 1.0;
  // A rectangle without width and height gives no scale to zoom to, so only the pan at the end
  // applies.
  if (nx != 0.0 || ny != 0.0) {
    // Takes the smaller of the two ratios so that both sides fit. The test multiplies crosswise,
    // which avoids dividing by a side of zero length. For a view of 100 by 50 and a wanted 20 by
    // 20, 50 * 20 is less than 100 * 20, so f is 50 / 20 = 2.5 and not 5.
    f = vy * nx >= vx * ny ? vx / nx : vy / ny;
    double scale = projToPageScale() * f;
    if (std::isfinite(f) && f > 0.0 && std::isfinite(scale) && scale > 0.0)
      setProjToPageScale(scale);
    else
      f = 1.0;
  }
  if (given) {
    // The given rectangle shrinks about its centre as the scale grows.
    for (int i = 0; i < 2; ++i) {
      // With f = 2.5, a side from 0 to 100 keeps its middle at 50 and becomes 30 to 70.
      double m = (L[i] + R[i]) / 2, h = (R[i] - L[i]) / 2 / f;
      L[i] = m - h;
      R[i] = m + h;
    }
  } else {
    // Measured again because the new scale has moved the visible rectangle as well as resized it.
    getProjRect(L, R);
  }
  // The pan is the present middle less the wanted one: with the view centred on 50 and a wanted
  // middle of 10, the drawing moves by +40 and 10 arrives where 50 was.
  panViewByProjCoords((L[0] + R[0]) / 2 - (c1[0] + c2[0]) / 2,
                      (L[1] + R[1]) / 2 - (c1[1] + c2[1]) / 2);
}

void Canvas::zoomFit() {
  if (m_pWindow) m_pWindow->zoomFit();
}

void Canvas::updateModelToProjTransformInfo() {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "a canvas without view takes no transform");
  // While a viewport is active this is the viewport's GView, and the base keeps its own model
  // transform.
  GView* current = getGView();
  Trf trf;
  view->copyModelToProjTrf(&trf);
  current->setModelToProjTrf(trf);
  current->setModelToProjScale(view->getViewScale());
  setCombinedTrf();
  viewChanged();
}

// --- view history --------------------------------------------------------------------------------

void Canvas::getPanZoomState(PanZoomState& state) const {
  state.scale = projToPageScale();
  getProjToPageOrigin(state.origin);
}

void Canvas::setPanZoomState(const PanZoomState& state) {
  // Both setters below consult the journal; the guard mutes it until this function returns, so a
  // step through the history is not handled as a zoom or pan of its own.
  JournalMuteGuard mute(true);
  setProjToPageScale(state.scale);
  setProjToPageOrigin(state.origin);
}

void Canvas::pushPrevView() {
  PanZoomState state;
  getPanZoomState(state);
  if (!m_prevViews.isEmpty()) {
    const PanZoomState& last = m_prevViews.last();
    // A view equal to the last one stored is not stored twice. The return also comes before the
    // clearing below, so the next views survive in that case.
    if (almostEqual(last.scale, state.scale) &&
        almostEqual(vecDist(toVec(last.origin), toVec(state.origin)), 0.0))
      return;
  }
  m_prevViews.append(state);
  // A newly stored view starts a new branch, and the views that could be stepped forward to no
  // longer follow from it.
  m_nextViews.clear();
}

Canvas::ViewHistory Canvas::saveViewHistory() const {
  ViewHistory history;
  getPanZoomState(history.current);
  history.prev = m_prevViews;
  history.next = m_nextViews;
  return history;
}

void Canvas::restoreViewHistory(const ViewHistory& history) {
  m_prevViews = history.prev;
  m_nextViews = history.next;
  setPanZoomState(history.current);
}

void Canvas::gotoPrevView() {
  DBG_ASSERT_MSG(!m_prevViews.isEmpty(), "no previous view");
  stepViewHistory(m_prevViews, m_nextViews);
}

void Canvas::gotoNextView() {
  DBG_ASSERT_MSG(!m_nextViews.isEmpty(), "no next view");
  stepViewHistory(m_nextViews, m_prevViews);
}

// Moves the canvas to the last view of one list and puts the view it leaves on the other, so the
// opposite step undoes this one. From previous views A, B with C shown, going back shows B and
// leaves A as previous and C as next. The list must not be empty; the two callers assert that.
void Canvas::stepViewHistory(Arr<PanZoomState>& from, Arr<PanZoomState>& to) {
  PanZoomState target = from.last();
  from.removeAt(from.size() - 1);
  PanZoomState current;
  getPanZoomState(current);
  to.append(current);
  setPanZoomState(target);
}

void Canvas::viewChanged() {
  if (m_pWindow) m_pWindow->viewChanged();
}

// --- viewports -----------------------------------------------------------------------------------

void Canvas::initGView(GView* g, Viewport* viewport) const {
  DBG_ASSERT_MSG(g && viewport, "a viewport's view needs the viewport");
  DBView* view = dynamic_cast<DBView*>(getADocument()->getElement(viewport->getDBViewId()));
  DBG_ASSERT_MSG(view, "a viewport without view");
  GView* base = getBaseGView();
  Viewer* camera = view->getViewer();
  // A view without a camera counts as projection method 1, the one value for which isBoxVisible
  // does its test.
  g->setProjectionMethodType(camera ? static_cast<int>(camera->getProjectionMethodType()) : 1);
  g->setViewType(static_cast<int32_t>(view->getViewType()));
  g->setPageToMMScale(base->getPageToMMScale());
  g->setPageRect(base->getPageLeftBottom(), base->getPageRightTop());
  g->setModelToProjScale(view->getViewScale());
  Trf trf;
  view->copyModelToProjTrf(&trf);
  g->setModelToProjTrf(trf);
  double offset[3];
  viewport->getOffset(offset);
  Trf toPage = base->getProjToPageTrf();
  // The offset is carried over as a vector, so the base's translation is not added a second time.
  // The base must have been combined before, since its model-to-page transform is used here.
  Vec3 moved = vecAdd(toPage.getOrigin(), base->getModelToPageTrf().transformVector(toVec(offset)));
  // The axes are the base's, so a viewport shares the zoom of the drawing and differs only in
  // where its origin lies.
  g->setProjToPageTrf(Trf(toPage.getXAxis(), toPage.getYAxis(), toPage.getZAxis(), moved));
  g->setProjToPageScale(base->getProjToPageScale());
  g->setCombinedTrf();
}

void Canvas::setActiveViewport(int index) {
  DBDrawing* drawing = getDBDrawing();
  DBG_ASSERT_MSG(drawing, "a canvas without drawing has no viewports");
  if (index == getActiveViewportIndex()) return;
  DBG_ASSERT_MSG((m_pActiveViewportGView.get() != nullptr) == (getActiveViewportIndex() != 0),
                 "the viewport view exists exactly while a viewport is active");
  // Looked up before the index changes, and for index 0 too: the base viewport must exist even
  // though it needs no GView of its own.
  Viewport* viewport = drawing->getViewport(index);
  DBG_ASSERT_MSG(viewport, "the active viewport must exist");
  setActiveViewportIndex(index);
  if (index != 0) {
    // Switching from one viewport to another makes a new GView, so no setting of the former
    // viewport carries over.
    m_pActiveViewportGView.reset(new GView);
    initGView(m_pActiveViewportGView.get(), viewport);
  } else {
    m_pActiveViewportGView.reset();
  }
  m_canvasClean = false;
}

bool Canvas::implementRestoreWindowState(ViewFrame* frame, const WindowState* state) {
  // The base class restores first; if it refuses, the zoom is left alone.
  if (!CanvasBase::implementRestoreWindowState(frame, state)) return false;
  double lb[3], rt[3];
  state->getProjRect(lb, rt);
  // A minimised window keeps a zero rectangle: there is nothing to zoom to.
  if (lb[0] == rt[0] && lb[1] == rt[1]) return true;
  zoomAndCenterRect(lb, rt);
  return true;
}

// --- redraw requests -----------------------------------------------------------------------------

bool Canvas::redrawRequest(int mode) {
  if (mode < 0 || mode > 2) {
    dbgWarn(__LINE__, __FILE__, "unknown redraw request refused");
    return false;
  }
  // Requests made before the next processing merge into the highest one: 1 after 2 stays 2. A
  // request of 0 is accepted and changes nothing.
  if (mode > m_redrawRequest) m_redrawRequest = mode;
  if (mode == 2) m_fullRedrawRequest = true;
  return true;
}

void Canvas::processRedrawRequest() {
  int mode = m_redrawRequest;
  // Cleared before acting, so that a request made while this one is carried out is kept for the
  // next round.
  m_redrawRequest = 0;
  if (mode == 0) return;
  if (mode == 1)
    onDynamicDraw();
  else
    invalidate(1);
}

Selection* Canvas::getSelection(int hiliteType) const {
  // An alarm selection replaces the editor's highlighting on this canvas, active or not. It has no
  // effect on type 2, the pre-highlighting, which only the active canvas shows.
  if (hiliteType == 1 && m_pAlarm) return m_pAlarm.get();
  Editor* tail = getDocTailEditor();
  if (!tail) return nullptr;
  if (hiliteType == 1) return tail->getSelectionToHilite(isActiveCanvas());
  if (hiliteType == 2 && isActiveCanvas()) return tail->getSelectionToPreHilite();
  return nullptr;
}

void Canvas::setAlarmHiliting(Selection* selection) {
  // The canvas owns the selection from here on. Passing the one already held does nothing, so it
  // is not reset to itself.
  if (selection != m_pAlarm.get()) m_pAlarm.reset(selection);
}

Owner<Selection> Canvas::takeAlarmHiliting() { return std::move(m_pAlarm); }

void Canvas::addToAuxDrawList(ElementId id) { m_auxDrawList.insert(id); }

void Canvas::addToAuxDrawList(const Arr<ElementId>& ids) {
  for (ElementId id : ids) m_auxDrawList.insert(id);
}

void Canvas::getElementsChangingHiliting(int hiliteType, qel::Set<ElementId>* out,
                                         const qel::Set<ElementId>* exclude) const {
  // Compares what was last drawn highlighted with what should be now. With no selection any more,
  // everything drawn highlighted has to change back.
  const Selection* drawn = hiliteType == 1 ? m_pHiliteDrawn.get() : m_pPreHiliteDrawn.get();
  const Selection* current = getSelection(hiliteType);
  if (current)
    drawn->getChangedElemIds(*current, *out);
  else
    drawn->getAllElemIds(*out);
  // This erases from the caller's set whatever it names, including ids that were in the set before
  // the call.
  if (exclude)
    for (ElementId id : *exclude) out->erase(id);
}

// Records the present highlighting as drawn. Call it after drawing: done earlier, the comparison
// in getElementsChangingHiliting would find the new state on both sides.
void Canvas::saveCurrentSelections() {
  for (int t = 1; t <= 2; ++t) {
    Selection* drawn = t == 1 ? m_pHiliteDrawn.get() : m_pPreHiliteDrawn.get();
    if (const Selection* current = getSelection(t))
      drawn->synchronize(*current);
    else
      drawn->clearSelected();
  }
}

void Canvas::onDynamicDraw() {
  m_redrawRequest = 0;
  DynamicDrawRecord record;
  DBView* view = getDBView();
  int drawnGraphics = 0;
  if (view) {
    view->cleanDBView();
    for (ElementId id : m_auxDrawList)
      if (view->getGRep(id, true)) ++drawnGraphics;
  }
  // Editor graphics count on the active canvas only, those of the view's tool and of the
  // document's tool alike.
  if (isActiveCanvas()) {
    Arr<GRep*> tools;
    if (Editor* viewTool = getViewTailEditor()) viewTool->getGRepsToDraw(tools);
    if (Editor* docTool = getDocTailEditor()) docTool->getGRepsToDraw(tools);
    drawnGraphics += tools.size();
  }
  record.undrawn = getUndrawListSize();
  record.drawn = drawnGraphics;
  qel::Set<ElementId> pre, hilite;
  // Elements on the auxiliary list are left out because they are redrawn anyway. An element that
  // changes in both kinds of highlighting is counted twice below.
  getElementsChangingHiliting(2, &pre, &m_auxDrawList);
  getElementsChangingHiliting(1, &hilite, &m_auxDrawList);
  record.rehilited = static_cast<int>(pre.size() + hilite.size());
  m_lastDynamicDraw = record;
  // The record above is complete even when there is no view, window or device context to draw
  // with; only the drawing is skipped.
  if (view && m_pWindow)
    if (ADC* dc = m_pWindow->getClientDC()) drawDynamic(dc);
  // The snapshot and the two lists change only now, since the counts and the drawing above still
  // rely on their old contents.
  saveCurrentSelections();
  m_auxDrawList.clear();
  emptyUndrawList();
  invalidate(0);
}

bool Canvas::isBoxVisible(const Outline& box) const {
  // In doubt the answer is visible: for an empty box, without a window, and for a projection
  // method other than 1, where this flat test does not apply.
  if (box.isEmpty() || !m_pWindow) return true;
  const GView* g = getGView();
  if (g->getProjectionMethodType() != 1) return true;
  double lb[3], rt[3];
  getProjRect(lb, rt);
  double lo[2] = {std::min(lb[0], rt[0]), std::min(lb[1], rt[1])};
  double hi[2] = {std::max(lb[0], rt[0]), std::max(lb[1], rt[1])};
  return boxMeetsProjRect(box, g->getModelToProjTrf(), lo, hi);
}

// Projects the box's eight corners and tests whether the rectangle around them meets the one from
// lo to hi; depth plays no part. A turned box can pass by its surrounding rectangle alone, so true
// means it may be visible.
bool Canvas::boxMeetsProjRect(const Outline& box, const Trf& modelToProj, const double lo[2],
                              const double hi[2]) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (int c = 0; c < 8; ++c) {
    // The three bits of c choose the maximum or minimum on each axis: c = 5, binary 101, takes the
    // maximum x, the minimum y and the maximum z.
    Vec3 corner{(c & 1) ? box.maxAt(0) : box.minAt(0), (c & 2) ? box.maxAt(1) : box.minAt(1),
                (c & 4) ? box.maxAt(2) : box.minAt(2)};
    Vec3 p = modelToProj.transformPoint(corner);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const double tol = 1e-9;
  // Rectangles that merely touch count as meeting, and the tolerance keeps rounding from parting
  // them.
  return minX <= hi[0] + tol && maxX >= lo[0] - tol && minY <= hi[1] + tol && maxY >= lo[1] - tol;
}

void Canvas::relinquishToUndrawList(Owner<GRep> rep) {
  if (!rep) return;
  // Read while rep still holds the object, because the move below empties it. The list then owns
  // the object until emptyUndrawList.
  const int64_t id = rep->getElementId().asInt();
  m_undraw.push_back(UndrawEntry{id, std::move(rep)});
}

void Canvas::emptyUndrawList() {
  m_undraw.clear();
  // The room of an unusually long list (a large move) goes back.
  if (m_undraw.capacity() > 4096) m_undraw.shrink_to_fit();
}

namespace {
ActiveCanvasSource s_activeCanvasSource = nullptr;
} // namespace

void setActiveCanvasSource(ActiveCanvasSource source) { s_activeCanvasSource = source; }

// Null until a source is set, and then isActiveCanvas is false for every canvas.
Canvas* getActiveCanvas() { return s_activeCanvasSource ? s_activeCanvasSource() : nullptr; }

void wheelZoomRect(const double* lb, const double* rt, int width, int height, int x, int y,
                   int delta, double* corner1, double* corner2) {
  double factor = std::pow(1.15, 120.0 / delta);
  double P[2] = {lb[0], lb[1]};
  if (width > 0) P[0] = lb[0] + double(x) / width * (rt[0] - lb[0]);
  // Pixels count from the top and the rectangle from the bottom, hence height - y. A side of zero
  // pixels leaves P on the lb corner and avoids the division.
  if (height > 0) P[1] = lb[1] + double(height - y) / height * (rt[1] - lb[1]);
  for (int i = 0; i < 2; ++i) {
    // Both corners move towards or away from P in the same proportion, so the point under the
    // cursor stays put. From 0 to 100 with P at 25 and a factor of 1.25, the corners become 5 and
    // 85, and P is still a quarter of the way along.
    corner1[i] = P[i] + (lb[i] - P[i]) / factor;
    corner2[i] = P[i] + (rt[i] - P[i]) / factor;
  }
  corner1[2] = lb[2];
  corner2[2] = rt[2];
}
