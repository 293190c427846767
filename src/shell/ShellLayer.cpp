#include "shell/ShellLayer.h"

#include "shell/ShellUndoHooks.h"
#include "shell/ShellViewCanvasLink.h"

void registerShellLayer() {
  registerShellViewCanvasLink();
  registerShellUndoHooks();
}
