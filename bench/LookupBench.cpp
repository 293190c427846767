// The late-bound table: a lookup of a resolved row, of a name without a row, and the
// first-use resolution, with a fake loader (the table's own cost) and with the real
// stand-in modules (dlopen of a loaded module plus dlsym).

#include "model/BuildingModules.h"
#include "model/Register.h"

#include "os/DynamicModule.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class FakeLoader : public ModuleLoader {
public:
  ModuleHandle load(const std::string&, std::string&) override { return &m_module; }
  void* symbol(ModuleHandle, const char*) override { return &m_symbol; }

private:
  char m_module = 0;
  char m_symbol = 0;
};

void BM_LookupResolvedRow(benchmark::State& state) {
  registerTesting::resetDllFncResolution();
  if (!lookupDllFnc(kMauvelDll, "sketchEditMgrInSketchMode")) {
    state.SkipWithError("Mauvel.so did not load");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(lookupDllFnc(kMauvelDll, "sketchEditMgrInSketchMode"));
}
BENCHMARK(BM_LookupResolvedRow);

void BM_LookupNameWithoutRow(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(lookupDllFnc(kMauvelDll, "noSuchFunctionInTheTable"));
}
BENCHMARK(BM_LookupNameWithoutRow);

// Every row once per pass, each a first use: the reset is one in 226 lookups.
void resolveEveryRow(benchmark::State& state) {
  auto rows = dllFncRows();
  size_t i = 0;
  for (auto _ : state) {
    if (i == 0) registerTesting::resetDllFncResolution();
    benchmark::DoNotOptimize(lookupDllFnc(rows[i].module, rows[i].function));
    i = (i + 1) % rows.size();
  }
  registerTesting::resetDllFncResolution();
}

void BM_FirstUseResolutionFakeLoader(benchmark::State& state) {
  FakeLoader loader;
  ScopedModuleLoader scope(loader);
  resolveEveryRow(state);
}
BENCHMARK(BM_FirstUseResolutionFakeLoader);

// Most rows are not exported by the stand-ins, so most of these stay unresolved: each is a
// dlopen of a loaded module and a failing dlsym.
void BM_FirstUseResolutionRealModules(benchmark::State& state) { resolveEveryRow(state); }
BENCHMARK(BM_FirstUseResolutionRealModules);

// A typed call end to end: search, conversion and the call into the module.
void BM_InSketchModeCall(benchmark::State& state) {
  registerTesting::resetDllFncResolution();
  for (auto _ : state)
    benchmark::DoNotOptimize(buildingModules::sketchEditMgrInSketchMode(nullptr));
}
BENCHMARK(BM_InSketchModeCall);

} // namespace
