// Benchmarks run with every layer registered, as the program runs: the registration happens
// in main, after every static of the layers has been set up.

#include "app/Layers.h"
#include "os/ProcessMemory.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  setUpProcessMemory();
  registerLayers();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
