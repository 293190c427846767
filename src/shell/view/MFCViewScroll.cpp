// The view window's zoom and pan arithmetic, its scroll bars (which pan the view) and the
// commands that use them, and the size entry point where the framework's size messages
// arrive and where their journal events replay.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "canvas/ViewEditors.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"

#include <cmath>

namespace {

// The thumb's new place for one scroll code: a line is 1/25 and a page 1/3 of the range.
int scrolledPosition(unsigned code, int position, int thumb, int min, int max) {
  const int range = max - min;
  const int line = range / 25, page = range / 3;
  switch (code) {
  case 0: return position - line;
  case 1: return position + line;
  case 2: return position - page;
  case 3: return position + page;
  case 5: return thumb;
  case 6: return min;
  case 7: return max;
  default: return position;
  }
}

} // namespace

void MFCView::getProjRect(double* min, double* max) const {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "a graphic view without canvas");
  canvas->getProjRect(min, max);
}

void MFCView::zoomBy(double factor) {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "a graphic view without canvas");
  canvas->pushPrevView();
  double lo[3], hi[3], a[3], b[3];
  getProjRect(lo, hi);
  for (int i = 0; i < 3; ++i) {
    double m = (lo[i] + hi[i]) / 2, h = (hi[i] - m) / factor;
    a[i] = m - h;
    b[i] = m + h;
  }
  zoomAndCenterRect(a, b);
  invalidate(true);
}

void MFCView::zoomAbout(double factor, int x, int y) {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "a graphic view without canvas");
  canvas->pushPrevView();
  double lo[3], hi[3];
  getProjRect(lo, hi);
  double p[3] = {lo[0], lo[1], lo[2]};
  if (m_clientWidth > 0) p[0] += double(x) / m_clientWidth * (hi[0] - lo[0]);
  if (m_clientHeight > 0) p[1] += double(m_clientHeight - y) / m_clientHeight * (hi[1] - lo[1]);
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p[i] + (lo[i] - p[i]) / factor;
    b[i] = p[i] + (hi[i] - p[i]) / factor;
  }
  zoomAndCenterRect(a, b);
  invalidate(true);
}

void MFCView::zoomToSheetSize() {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "a graphic view without canvas");
  double lo[3], hi[3];
  getProjRect(lo, hi);
  const double r = canvas->projToPageScale() / canvas->getTrueSizeZoom();
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = (1 + r) / 2 * lo[i] + (1 - r) / 2 * hi[i];
    b[i] = (1 - r) / 2 * lo[i] + (1 + r) / 2 * hi[i];
  }
  zoomAndCenterRect(a, b);
  invalidate(true);
}

void MFCView::panToLastPoint() {
  Canvas* canvas = getCanvas();
  DBG_ASSERT_MSG(canvas, "a graphic view without canvas");
  int x = 0, y = 0;
  Canvas::getLastEditorPoint(&x, &y);
  canvas->panViewBySceenCoords(x, y, m_clientWidth / 2, m_clientHeight / 2);
  invalidate(true);
}

void MFCView::resetScrollBars() {
  m_scrollX = m_clientWidth / 2;
  m_scrollY = m_clientHeight / 2;
}

void MFCView::enableScrollBars(bool show) {
  m_scrollBarsShown = show;
  if (show) resetScrollBars();
}

bool MFCView::OnScroll(unsigned code, int position, bool) {
  Canvas* canvas = getCanvas();
  // The scroll bars of a window without canvas pan nothing.
  if (!canvas) {
    DBG_ASSERT_MSG(m_nonGraphic, "a graphic view without canvas");
    return true;
  }
  // Hidden bars have no scroll information: their position counts as 0.
  int x = 0, y = 0;
  if (m_scrollBarsShown) {
    x = scrolledPosition(code & 0xFF, m_scrollX, position, getScrollMin(false),
                         getScrollMax(false));
    y = scrolledPosition((code >> 8) & 0xFF, m_scrollY, position, getScrollMin(true),
                         getScrollMax(true));
  }
  const int dx = m_scrollX - x, dy = m_scrollY - y;
  m_scrollX = x;
  m_scrollY = y;
  scroll(static_cast<int>(code), position, dx, dy);
  return true;
}

void MFCView::scroll(int code, int position, int dx, int dy) {
  WindowEventScope event(JournalView::recordScroll(getCanvasBase(), code, position, dx, dy));
  // The view before the scroll is a previous view, the replayed scroll's too.
  if (Canvas* canvas = getCanvas()) {
    canvas->pushPrevView();
    canvas->panViewBySceenCoords(0, 0, dx, dy);
  }
  invalidate(true);
}

void MFCView::resize(int sizeType, int cx, int cy, bool replaying) {
  if (!getCanvas()) {
    // Nothing of a window without canvas depends on its size, nor is replayed.
    if (!replaying) ++m_defaultSizeHandlings;
    setClientSize(cx, cy);
    return;
  }
  WindowEventScope event(JournalView::recordSize(getCanvasBase(), sizeType, cx, cy));
  // Headless there is no framework to size the window: the client area is what the size
  // message says, replayed or not; only the default handling is skipped on a replay.
  if (!replaying) ++m_defaultSizeHandlings;
  setClientSize(cx, cy);
  updatePageRect();
}

void MFCView::registerZoomCommands() {
  auto canvas = [this] { return getCanvas(); };
  auto pushed = [this, canvas](void (MFCView::*then)()) {
    return [this, canvas, then](unsigned) {
      if (Canvas* c = canvas()) c->pushPrevView();
      (this->*then)();
    };
  };
  m_commands.onCommand(32782, pushed(&MFCView::zoomFit));
  m_commands.onCommand(32912, [this](unsigned) {
    panToLastPoint();
    zoomBy(2.0);
  });
  m_commands.onCommand(32781, [this](unsigned) { zoomBy(0.5); });
  m_commands.onCommand(32783, pushed(&MFCView::zoomToSheetSize));
  m_commands.onCommand(32901, pushed(&MFCView::panToLastPoint));
  // Previous and next are enabled only with a state to go to; a replayed command that
  // finds none changes nothing.
  m_commands.onCommand(
      32932,
      [this, canvas](unsigned) {
        if (Canvas* c = canvas(); c && c->isPrevViewValid()) c->gotoPrevView();
        invalidate(true);
      },
      [canvas](CCmdUI& ui) { ui.Enable(canvas() && canvas()->isPrevViewValid()); });
  m_commands.onCommand(
      33071,
      [this, canvas](unsigned) {
        if (Canvas* c = canvas(); c && c->isNextViewValid()) c->gotoNextView();
        invalidate(true);
      },
      [canvas](CCmdUI& ui) { ui.Enable(canvas() && canvas()->isNextViewValid()); });
  auto viewTool = [this](int id, Editor* (*factory)()) {
    m_commands.onCommand(
        static_cast<unsigned>(id),
        [this, factory, id](unsigned) { startViewTool(this, factory, id); },
        [id](CCmdUI& ui) {
          ui.Enable(true);
          ui.SetCheck(getViewEditMgr()->getRestartCommand() == id ? 1 : 0);
        });
  };
  viewTool(32780, &newZoomRegionEditor);
  viewTool(32962, &newDynamicViewEditor);
  auto technique = [this, canvas](int id, ViewRotationTechnique t) {
    m_commands.onCommand(
        static_cast<unsigned>(id),
        [canvas, t](unsigned) {
          if (Canvas* c = canvas()) c->setViewRotationTechnique(t);
        },
        [canvas, t](CCmdUI& ui) {
          ui.Enable(true);
          ui.SetCheck(canvas() && canvas()->getViewRotationTechnique() == t ? 1 : 0);
        });
  };
  technique(33023, VRT_Turntable);
  technique(33024, VRT_Trackball);
}
