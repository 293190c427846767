// The layers this folder's tests run with, registered with the document model before any
// test makes a document, as the program registers them at start-up.

#include "views/ViewsLayer.h"
#include "canvas/CanvasLayer.h"
#include "shell/ShellLayer.h"

namespace {
const bool registered = [] {
  registerViewsLayer();
  registerCanvasLayer();
  registerShellLayer();
  return true;
}();
} // namespace
