// The layers this folder's tests run with, registered with the document model before any
// test makes a document, as the program registers them at start-up.

#include "canvas/CanvasLayer.h"
#include "dialogs/DialogsLayer.h"
#include "journal/JournalLayer.h"
#include "shell/application/ShellLayer.h"
#include "support/TestMainFrame.h"
#include "views/ViewsLayer.h"

namespace {
const bool registered = [] {
  registerJournalLayer();
  registerViewsLayer();
  registerCanvasLayer();
  registerShellLayer();
  testMainFrame();
  registerDialogsLayer();
  return true;
}();
} // namespace
