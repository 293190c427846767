// The canvas of a graphic view window. What stands here of its transforms is the zoom and
// pan of the projection-to-page transform and the history of saved views; the model and
// projection transforms and drawing come with the canvas's own subsystem.

#include "canvas/Canvas.h"

#include "shell/CView.h"
#include "tarnel/Debug.h"
#include "tarnel/VecMath.h"
#include "views/DBDrawing.h"

Canvas::Canvas(ADocument* doc, MFCView* view) : CanvasBase(doc, view) {}

Canvas::~Canvas() = default;

MFCView* Canvas::getMFCView() const { return static_cast<MFCView*>(getCView()); }

void Canvas::setProjToPageScale(double scale) {
  DBG_ASSERT_MSG(scale > 0.0, "a zoom factor must be positive");
  if (scale < 1e-5 || scale > 1e12) {
    dbgWarn(__LINE__, __FILE__, "zoom factor out of range");
    return;
  }
  m_projToPageScale = scale;
}

void Canvas::getProjToPageOrigin(double* origin) const {
  for (int i = 0; i < 3; ++i) origin[i] = m_projToPageOrigin[i];
}

void Canvas::setProjToPageOrigin(const double* origin) {
  for (int i = 0; i < 3; ++i) m_projToPageOrigin[i] = origin[i];
}

void Canvas::setActiveViewport(int index) {
  DBDrawing* drawing = getDBDrawing();
  DBG_ASSERT_MSG(drawing && drawing->getViewport(index), "the active viewport must exist");
  setActiveViewportIndex(index);
}

void Canvas::pushPrevView() {
  PanZoomState state;
  state.scale = m_projToPageScale;
  getProjToPageOrigin(state.origin);
  if (!m_prevViews.isEmpty()) {
    const PanZoomState& last = m_prevViews.last();
    Vec3 a{last.origin[0], last.origin[1], last.origin[2]};
    Vec3 b{state.origin[0], state.origin[1], state.origin[2]};
    if (almostEqual(last.scale, state.scale) && almostEqual(vecDist(a, b), 0.0)) return;
  }
  m_prevViews.append(state);
  m_nextViews.clear();
}

Canvas* getActiveCanvas() {
  MFCView* view = getActiveMFCView();
  return view ? view->getCanvas() : nullptr;
}
