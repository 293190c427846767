// The zolmo executable. It builds the process-wide tables before anything else and, for
// now, reports which building modules it can reach beside itself.

#include "model/Register.h"

#include <cstdio>
#include <cstring>

namespace {

int usage() {
  std::fprintf(stderr, "usage: zolmo [--version]\n"
                       "  --version   print the build version and exit\n"
                       "  (none)      start and report which building modules loaded\n");
  return 2;
}

// One known export of each module, resolved through the table as any caller would.
int reportBuildingModules() {
  struct Probe {
    const char* module;
    const char* function;
  };
  const Probe probes[] = {{kBriskoDll, "onNewDocumentBrisko"},
                          {kMauvelDll, "onNewDocumentMauvel"}};
  std::printf("late-bound table: %zu functions\n", dllFncRows().size());
  for (const Probe& p : probes) {
    const bool loaded = lookupDllFnc(p.module, p.function) != nullptr;
    std::printf("%s: %s (%s)\n", p.module, loaded ? "loaded" : "not loaded",
                buildingModulePath(p.module).c_str());
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // The late-bound table is complete and sorted when the program is built; the other
  // process-wide tables join here, in the system's order, as they come.
  if (argc == 1)
    return reportBuildingModules();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", qelVersionString().astr().c_str());
    return 0;
  }
  return usage();
}
