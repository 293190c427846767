/// \file TestMainFrame.h
/// The main window of a test program without an application object, as start-up makes it:
/// posted calls and commands go to it and run from its message queue.
#pragma once

#include "frame/WinApp.h"
#include "shell/application/MFCMainFrame.h"

inline MFCMainFrame& testMainFrame() {
  static MFCMainFrame* frame = [] {
    // Left to the end of the process, like the program's own main window.
    auto* made = new MFCMainFrame(125);
    made->create(false);
    AfxSetMainWnd(made);
    return made;
  }();
  return *frame;
}
