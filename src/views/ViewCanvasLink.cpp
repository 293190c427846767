/*
 * Keeps the current link in a static pointer that is never null.
 */
#include "views/ViewCanvasLink.h"

namespace {
ViewCanvasLink s_headless;
ViewCanvasLink* s_link = &s_headless;
} // namespace

void ViewCanvasLink::getCanvases(const ADocument*, Arr<CanvasBase*>& out) const { out.clear(); }

ViewCanvasLink& viewCanvasLink() { return *s_link; }

ViewCanvasLink* setViewCanvasLink(ViewCanvasLink* link) {
  // The headless link is reported as null, which restores it when passed back.
  ViewCanvasLink* previous = s_link == &s_headless ? nullptr : s_link;
  s_link = link ? link : &s_headless;
  return previous;
}
