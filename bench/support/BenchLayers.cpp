// Benchmarks run with every layer registered, as the program runs.

#include "app/Layers.h"

namespace {
const bool registered = [] {
  registerLayers();
  return true;
}();
} // namespace
