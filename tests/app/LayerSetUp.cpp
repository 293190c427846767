// The program's start-up before any test: the process-wide tables, then every layer through
// the composition root, as the application's run does.

#include "app/Layers.h"
#include "params/ProcessTables.h"

namespace {
const bool registered = [] {
  initProcessTables();
  registerLayers();
  return true;
}();
} // namespace
