// The zolmo executable. It builds the process-wide tables before anything else; then it
// makes a new project document and stores it (--new), reads a stored one back and prints
// its summary (--dump), or, with no argument, does both on a temporary file.

#include "canvas/DragEditors.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/ElemTable.h"
#include "model/Register.h"
#include "params/ParamRegistrars.h"
#include "params/ParamTable.h"
#include "shell/MFCDoc.h"
#include "shell/ShellViewCanvasLink.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "views/Viewport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

int usage() {
  std::fprintf(stderr, "usage: zolmo [--version | --new FILE [--imperial] | --dump FILE]\n"
                       "  --version          print the build version and exit\n"
                       "  --new FILE         make a new project document and store it in FILE\n"
                       "  --imperial         with --new: an imperial project (metric otherwise)\n"
                       "  --dump FILE        read the document in FILE and print its summary\n"
                       "  (none)             report the building modules, then make, store,\n"
                       "                     read back and print a new project document\n");
  return 2;
}

// One known export of each module, resolved through the table as any caller would.
void reportBuildingModules() {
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
}

int elementCount(const ADocument& doc) {
  int n = 0;
  const ElemRecIterTestTrue everyElement;
  ElemRecIterAll iter(everyElement);
  for (doc.getElemTable().initIter(&iter); !iter.isDone(); iter.increment()) ++n;
  return n;
}

int newDocument(const std::string& path, UnitsType units) {
  MFCDoc shell;
  if (!shell.OnNewDocument(units)) {
    std::fprintf(stderr, "zolmo: could not make a new document\n");
    return 1;
  }
  if (!shell.OnSaveDocument(AString(path))) {
    std::fprintf(stderr, "zolmo: %s\n", shell.getLastError().c_str());
    return 1;
  }
  const ADocument& doc = *shell.getADocument();
  std::printf("stored %s: %s project, %d elements, %d records\n", path.c_str(),
              units == UT_Imperial ? "imperial" : "metric", elementCount(doc),
              doc.getAppInfoArr().size());
  return 0;
}

// The views with their cameras, then the drawings with their viewports.
void dumpViews(const ADocument& doc) {
  std::printf("views (%d):\n", doc.getAllDBViews().size());
  for (ElementId id : doc.getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(doc.getElement(id));
    if (!view) continue;
    std::printf("  view %d  kind %d  \"%s\"  scale 1:%g  sheet viewport %d\n", id.asInt(),
                static_cast<int>(view->getViewType()), view->getName().astr().c_str(), 1.0 / view->getViewScale(),
                view->getSheetViewportId().asInt());
    if (Viewer* camera = view->getViewer()) {
      double eye[3], fwd[3];
      camera->getEyePos(eye);
      camera->getForwardDir(fwd);
      std::printf("    camera %d  eye (%g, %g, %g)  forward (%g, %g, %g)  projection %d\n", camera->id().asInt(),
                  eye[0], eye[1], eye[2], fwd[0], fwd[1], fwd[2], static_cast<int>(camera->getProjectionMethodType()));
    }
  }
  ADocument& writable = const_cast<ADocument&>(doc);
  std::printf("drawings (%d):\n", writable.getAllDBDrawings().size());
  for (ElementId id : writable.getAllDBDrawings()) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc.getElement(id));
    if (!drawing) continue;
    std::printf("  drawing %d  viewports %d\n", id.asInt(), drawing->getViewports().size());
    for (ElementId vpId : drawing->getViewports())
      if (Viewport* vp = drawing->getViewport(vpId))
        std::printf("    viewport %d  view %d  detail \"%s\"\n", vpId.asInt(), vp->getDBViewId().asInt(),
                    vp->getDetailNumber().astr().c_str());
  }
}

int dumpDocument(const std::string& path) {
  MFCDoc shell;
  if (!shell.OnOpenDocument(AString(path))) {
    std::fprintf(stderr, "zolmo: %s\n", shell.getLastError().c_str());
    return 1;
  }
  const ADocument& doc = *shell.getADocument();
  const AUnits& units = doc.getAUnits();
  std::printf("document %s\n", path.c_str());
  std::printf("units: type %d, display units %d accuracy %d, angles %d accuracy %d\n",
              static_cast<int>(units.getUnitsType()), static_cast<int>(units.getDisplayUnitsType()),
              units.getDisplayAccuracy(), static_cast<int>(units.getAngleDisplayUnitsType()),
              units.getAngleDisplayAccuracy());
  std::printf("records (%d):\n", doc.getAppInfoArr().size());
  for (const AppInfo* record : doc.getAppInfoArr())
    std::printf("  type %2d  %s\n", static_cast<int>(record->getInfoType()),
                record->GetRuntimeClass()->name());
  dumpViews(doc);
  std::printf("elements (%d):\n", elementCount(doc));
  std::fflush(stdout);
  ADumpContext out(std::cout);
  doc.debugElements(out);
  out.flush();
  return 0;
}

// The built-in default: a new project through a temporary file and back.
int roundTripDefault() {
  reportBuildingModules();
  std::printf("master parameter table: %d definitions\n", getMasterParamTable()->size());
  auto path = std::filesystem::temp_directory_path() /
              ("zolmo-default-" + std::to_string(::getpid()) + ".zmo");
  int result = newDocument(path.string(), UT_Metric);
  if (result == 0) result = dumpDocument(path.string());
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return result;
}

} // namespace

int main(int argc, char** argv) {
  // The late-bound table is complete and sorted when the program is built; the master
  // parameter table is filled here, before any document exists, and only read afterwards.
  initMasterParamTable();
  // The views reach their windows through the shell.
  registerShellViewCanvasLink();
  // Elements hand out the canvas's drag editor for their grips.
  registerCanvasEditors();
  if (argc == 1) return roundTripDefault();
  const std::string first = argv[1];
  if (argc == 2 && first == "--version") {
    std::printf("%s\n", qelVersionString().astr().c_str());
    return 0;
  }
  if (first == "--new" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--imperial") == 0)))
    return newDocument(argv[2], argc == 4 ? UT_Imperial : UT_Metric);
  if (first == "--dump" && argc == 3) return dumpDocument(argv[2]);
  return usage();
}
