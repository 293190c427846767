// The layers this folder's tests run with, registered with the document model before any
// test makes a document, as the program registers them at start-up.

#include "views/ViewsLayer.h"
#include "canvas/CanvasLayer.h"
#include "shell/application/ShellLayer.h"
#include "support/TestMainFrame.h"
#include "journal/JournalLayer.h"
#include "dialogs/DialogsLayer.h"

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
