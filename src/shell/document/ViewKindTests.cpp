/*
 * Compares the working canvas's view type, read anew on each call, with fixed numbers.
 */
#include "shell/document/ViewKindTests.h"

#include "canvas/Canvas.h"
#include "shell/application/MFCMainFrame.h"

Canvas* getWorkingCanvas() {
  if (Canvas* active = getActiveCanvas()) return active;
  MFCMainFrame* frame = MFCMainFrame::get();
  // A kept canvas that is not a Canvas counts as none.
  return frame ? dynamic_cast<Canvas*>(frame->m_pActiveCanvas) : nullptr;
}

namespace {
int workingViewType() {
  Canvas* canvas = getWorkingCanvas();
  // 0 matches none of the tests below, so without a canvas they are all false.
  return canvas ? static_cast<int>(canvas->getViewType()) : 0;
}
} // namespace

bool inPlanView() {
  const int type = workingViewType();
  return type == 1 || type == 2;
}
bool inElevationView() { return workingViewType() == 3; }
bool inDraftingView() { return workingViewType() == 6; }
bool in3dView() { return workingViewType() == 4; }
