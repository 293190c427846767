#include "shell/application/ShellLayer.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasJournalLink.h"
#include "canvas/Editor.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellJournal.h"
#include "shell/document/ShellUndoHooks.h"
#include "shell/view/CView.h"
#include "shell/view/InCanvasControls.h"
#include "shell/view/ShellViewCanvasLink.h"

void registerShellLayer() {
  registerShellViewCanvasLink();
  registerShellUndoHooks();
  setActiveCanvasSource(&getActiveMFCViewCanvas);
  setCommandPoster(&postCommand);
  registerInCanvasControls();
  registerShellJournal();
  // A mouse event is a top-level event: its scope stays open for the values its handling
  // asks for.
  setCanvasMouseRecorder([](int kind, unsigned flags, int x, int y) {
    if (auto event = JournalMouse::record(kind, flags, x, y)) {
      int depth = ++journalEventDepth;
      event->begin(depth);
      event->end(depth);
      --journalEventDepth;
    }
  });
}
