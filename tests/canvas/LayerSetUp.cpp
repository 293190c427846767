// The layers this folder's tests run with, registered with the document model before any
// test makes a document, as the program registers them at start-up. The canvas tests stand
// on the layers below the shell alone: their windows are the fakes of CanvasTestKit.h.

#include "canvas/CanvasLayer.h"
#include "journal/JournalLayer.h"
#include "views/ViewsLayer.h"

namespace {
const bool registered = [] {
  registerJournalLayer();
  registerViewsLayer();
  registerCanvasLayer();
  return true;
}();
} // namespace
