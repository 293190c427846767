// The view window's scroll and size entry points, where the scroll bars' and the
// framework's size messages arrive and where their journal events replay.

#include "canvas/Canvas.h"
#include "shell/CView.h"
#include "shell/WindowJournal.h"

void MFCView::scroll(int code, int position, int dx, int dy) {
  WindowEventScope event(JournalView::recordScroll(getCanvasBase(), code, position, dx, dy));
  if (Canvas* canvas = getCanvas()) canvas->panViewBySceenCoords(0, 0, dx, dy);
  invalidate(true);
}

void MFCView::resize(int sizeType, int cx, int cy, bool replaying) {
  WindowEventScope event(JournalView::recordSize(getCanvasBase(), sizeType, cx, cy));
  // Headless there is no framework to size the window: the client area is what the size
  // message says, replayed or not; only the default handling is skipped on a replay.
  if (!replaying) ++m_defaultSizeHandlings;
  setClientSize(cx, cy);
  updatePageRect();
}
