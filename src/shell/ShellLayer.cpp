/*
 * Connects the shell to the canvas, undo and journal code by handing each its callbacks or hooks,
 * so that they can reach the shell's windows.
 */
#include "shell/ShellLayer.h"

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "shell/CView.h"
#include "shell/InCanvasControls.h"
#include "shell/ShellCommands.h"
#include "shell/ShellJournal.h"
#include "shell/ShellUndoHooks.h"
#include "shell/ShellViewCanvasLink.h"

void registerShellLayer() {
  registerShellViewCanvasLink();
  registerShellUndoHooks();
  setActiveCanvasSource(&getActiveMFCViewCanvas);
  setCommandPoster(&postCommand);
  registerInCanvasControls();
  registerShellJournal();
}
