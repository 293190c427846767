// The zolmo executable. It builds the process-wide tables before anything else; then it
// makes a new project document and stores it (--new), reads a stored one back and prints
// its summary (--dump), or, with no argument, does both on a temporary file.

#include "app/Application.h"
#include "app/Layers.h"
#include "app/PlayHost.h"
#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/ElemTable.h"
#include "model/ElementTracking.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "os/ProcessMemory.h"
#include "params/NewItemNumber.h"
#include "params/ParamRegistrars.h"
#include "params/ParamTable.h"
#include "params/ProcessTables.h"
#include "params/SymbolIdMgr.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/AString.h"
#include "tarnel/AUnits.h"
#include "tarnel/FileName.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "views/Viewport.h"
#include "vospin/StyleSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: zolmo [--new FILE [--imperial] | --dump FILE | --play JOURNAL | --version | --help] "
    "[--]\n"
    "  --new FILE         make a new project document and store it in FILE\n"
    "  --imperial         with --new: an imperial project (metric otherwise)\n"
    "  --dump FILE        read the document in FILE and print its summary\n"
    "  --play JOURNAL     play the journal in the application, on a new project with a\n"
    "                     window of its first view:\n"
    "                     exit 0 when it played to its end, 103 when the program no longer\n"
    "                     did what it recorded, 1 when it could not be played\n"
    "  --version          print the build version and exit\n"
    "  --help             print this text and exit\n"
    "  (none)             report the building modules, then make, store, read back,\n"
    "                     store again and compare, and print a new project document\n"
    "Options may come in any order. A FILE that starts with \"--\" goes after \"--\":\n"
    "  zolmo --new -- --odd-name.zmo\n";

// A command line that cannot be run: the reason, then the usage, on standard error.
int usageError(const std::string& reason) {
  std::fprintf(stderr, "zolmo: %s\n%s", reason.c_str(), kUsage);
  return 2;
}

// Each building module is checked against its own headers at start-up, so that one that
// cannot be loaded is reported before a command needs it.
void warnAboutUnusableModules() {
  for (const char* module : {kBriskoDll, kMauvelDll}) {
    const std::string path = buildingModulePath(module);
    const std::string problem =
        path.empty() ? "the program's folder is unknown" : checkModuleFile(path);
    if (!problem.empty())
      std::fprintf(stderr, "zolmo: warning: the building module %s cannot be loaded: %s\n",
                   path.empty() ? module : path.c_str(), problem.c_str());
  }
}

// One known export of each module, resolved through the table as any caller would.
void reportBuildingModules() {
  struct Probe {
    const char* module;
    const char* function;
  };
  const Probe probes[] = {{kBriskoDll, "onNewDocumentBrisko"}, {kMauvelDll, "onNewDocumentMauvel"}};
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

const char* lengthUnitsName(DisplayUnitsType type) {
  switch (type) {
  case DUT_Meters: return "metres";
  case DUT_Centimeters: return "centimetres";
  case DUT_Millimeters: return "millimetres";
  case DUT_DecimalFeet: return "decimal feet";
  case DUT_FeetFractionalInches: return "feet and fractional inches";
  case DUT_FractionalInches: return "fractional inches";
  case DUT_DecimalInches: return "decimal inches";
  }
  return "unknown units";
}

std::string accuracyText(bool decimal, int accuracy) {
  if (decimal) return std::to_string(accuracy) + " decimal places";
  return "1/" + std::to_string(1L << accuracy) + " inch";
}

// The document's units by name, with the stored numbers behind them.
void printUnits(const AUnits& units) {
  const DisplayUnitsType lengths = units.getDisplayUnitsType();
  const AngleDisplayUnitsType angles = units.getAngleDisplayUnitsType();
  std::printf("units: %s; lengths in %s to %s; angles in %s to %d decimal places\n",
              units.getUnitsType() == UT_Imperial ? "imperial" : "metric", lengthUnitsName(lengths),
              accuracyText(isDecimalType(lengths), units.getDisplayAccuracy()).c_str(),
              angles == ADUT_DegreesMinutes ? "degrees and minutes" : "decimal degrees",
              units.getAngleDisplayAccuracy());
  std::printf("units: type %d, display units %d accuracy %d, angles %d accuracy %d\n",
              static_cast<int>(units.getUnitsType()), static_cast<int>(lengths),
              units.getDisplayAccuracy(), static_cast<int>(angles),
              units.getAngleDisplayAccuracy());
}

// Makes a new project and stores it at `path` (bytes as the system takes them); with
// `exclusive`, only where no file is.
int newDocument(const std::string& path, UnitsType units, bool exclusive = false) {
  MFCDoc shell;
  if (!shell.OnNewDocument(units)) {
    std::fprintf(stderr, "zolmo: could not make a new document\n");
    return 1;
  }
  if (exclusive) {
    try {
      CArchive ar(CArchive::store);
      shell.Serialize(ar);
      MFCDoc::writeDocumentFile(path, ar.getBuffer(), true);
    } catch (const Archive::Exception& e) {
      std::fprintf(stderr, "zolmo: Failed to save %s: %s\n", path.c_str(), e.what());
      return 1;
    }
  } else if (!shell.OnSaveDocument(fileNameFromBytes(path))) {
    std::fprintf(stderr, "zolmo: %s\n", shell.getLastError().c_str());
    return 1;
  }
  const ADocument& doc = *shell.getADocument();
  std::printf("stored %s: %s project, %d elements, %d records\n", path.c_str(),
              units == UT_Imperial ? "imperial" : "metric", elementCount(doc),
              doc.getAppInfoArr().size());
  return 0;
}

// The document's types and families: the default types registry, item numbering, the
// tracked categories, every type with its name, and the owner family of a family document.
void printTypesAndFamilies(const ADocument& doc) {
  if (const SymbolIdMgr* defaults = getSymbolIdMgr(&doc)) {
    const struct {
      const char* name;
      ElementId id;
    } rows[] = {
#define ZOLMO_DUMP_DEFAULT(name) {#name, defaults->getDef##name()},
        ZOLMO_SYMBOL_ID_MGR_DEFAULTS(ZOLMO_DUMP_DEFAULT)
#undef ZOLMO_DUMP_DEFAULT
    };
    int set = 0;
    for (const auto& r : rows) set += r.id.isValid() ? 1 : 0;
    const CategoryToIdMap* perCategory = defaults->getDefCatSymIds();
    std::printf("default types: %d of %zu set, %d family types by category, %d parameter sets\n",
                set, std::size(rows), perCategory ? perCategory->size() : 0,
                defaults->getNumParamSets());
    for (const auto& r : rows)
      if (r.id.isValid()) std::printf("  %s = %d\n", r.name, r.id.asInt());
  } else {
    std::printf("default types: none\n");
  }
  if (const auto* numbers =
          downcastAppInfo<NewItemNumber>(AppInfo::getAppInfo(&doc, AIT_NewItemNumber))) {
    std::printf("item numbers: %d\n", numbers->getItems().size());
    for (const NewItemNumberItem& item : numbers->getItems())
      std::printf("  category %d kind %d last \"%s\"\n", item.m_categoryId.asInt(),
                  static_cast<int>(item.m_elemOrSymbol), item.m_lastItemName.astr().c_str());
  }
  if (downcastAppInfo<ElementTracking>(AppInfo::getAppInfo(&doc, AIT_ElementTracking)))
    std::printf("element tracking: present\n");
  int types = 0;
  ElemRecIterSymbols it;
  for (doc.initElemRecIterSymbols(&it); !it.isDone(); it.increment()) ++types;
  std::printf("types (%d):\n", types);
  for (doc.initElemRecIterSymbols(&it); !it.isDone(); it.increment()) {
    AString name;
    it.getElement()->getName(&name);
    std::printf("  %d \"%s\"\n", it.elementId().asInt(), name.astr().c_str());
  }
  if (const FamilyBase* family = getOwnerFamilyBase(ControlledConstDocAccess(doc)))
    std::printf("owner family: %d \"%s\" category %d, %d types, %d elements%s\n",
                family->id().asInt(), family->getName().astr().c_str(),
                family->getFamilyCategoryId().asInt(), family->getFamilyTypeTable().size(),
                family->getContents().size(), family->isInPlace() ? ", in place" : "");
  else
    std::printf("owner family: none\n");
}

// The views with their cameras, then the drawings with their viewports.
void dumpViews(const ADocument& doc) {
  std::printf("views (%d):\n", doc.getAllDBViews().size());
  for (ElementId id : doc.getAllDBViews()) {
    auto* view = dynamic_cast<DBView*>(doc.getElement(id));
    if (!view) continue;
    std::printf("  view %d  kind %d  \"%s\"  scale 1:%g  sheet viewport %d\n", id.asInt(),
                static_cast<int>(view->getViewType()), view->getName().astr().c_str(),
                1.0 / view->getViewScale(), view->getSheetViewportId().asInt());
    if (Viewer* camera = view->getViewer()) {
      double eye[3], fwd[3];
      camera->getEyePos(eye);
      camera->getForwardDir(fwd);
      std::printf("    camera %d  eye (%g, %g, %g)  forward (%g, %g, %g)  projection %d\n",
                  camera->id().asInt(), eye[0], eye[1], eye[2], fwd[0], fwd[1], fwd[2],
                  static_cast<int>(camera->getProjectionMethodType()));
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
        std::printf("    viewport %d  view %d  detail \"%s\"\n", vpId.asInt(),
                    vp->getDBViewId().asInt(), vp->getDetailNumber().astr().c_str());
  }
}

void printSummary(const std::string& path, const ADocument& doc) {
  std::printf("document %s\n", path.c_str());
  printUnits(doc.getAUnits());
  const StyleSettings& styles = doc.getStyleSettings();
  Arr<double> penScales;
  styles.getPenWidthTable().getPenScales(&penScales);
  std::printf("styles: %d colours, %d line styles, %d materials, pens at %d scales\n",
              styles.getColorTable().size(), styles.getLineStyleTable().size(),
              styles.getMaterialTable().size(), penScales.size());
  std::printf("records (%d):\n", doc.getAppInfoArr().size());
  for (const AppInfo* record : doc.getAppInfoArr())
    std::printf("  type %2d  %s\n", static_cast<int>(record->getInfoType()),
                record->GetRuntimeClass()->name());
  printTypesAndFamilies(doc);
  dumpViews(doc);
  std::printf("elements (%d):\n", elementCount(doc));
  std::fflush(stdout);
  ADumpContext out(std::cout);
  doc.debugElements(out);
  out.flush();
}

int dumpDocument(const std::string& path) {
  MFCDoc shell;
  if (!shell.OnOpenDocument(fileNameFromBytes(path))) {
    std::fprintf(stderr, "zolmo: %s\n", shell.getLastError().c_str());
    return 1;
  }
  printSummary(path, *shell.getADocument());
  return 0;
}

// A folder of the run's own, made in the temporary folder with a name nobody can guess or
// take first and open to nobody else, so that no link or file planted in the shared folder
// is ever written through. Removed again with what it holds.
class PrivateFolder {
public:
  /// Empty path() with the reason in `error` when the folder cannot be made.
  explicit PrivateFolder(std::string& error) {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
      const char* named = std::getenv("TMPDIR");
      error = std::string("no temporary folder") + (named ? std::string(" at ") + named : "") +
              ": " + ec.message();
      return;
    }
    std::string pattern = (temp / "zolmo-default-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      error = "cannot make a folder in " + temp.string() + ": " + std::strerror(errno);
      return;
    }
    m_path = pattern;
  }
  ~PrivateFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return m_path; }

private:
  std::string m_path;
};

// The built-in default: a new project through a temporary file and back, and the document
// read back stored once more, which must give the very bytes of the file.
int roundTripDefault() {
  reportBuildingModules();
  std::printf("master parameter table: %d definitions\n", getMasterParamTable()->size());
  std::string error;
  PrivateFolder folder(error);
  if (folder.path().empty()) {
    std::fprintf(stderr, "zolmo: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path path = std::filesystem::path(folder.path()) / "default.zmo";
  int result = newDocument(path.string(), UT_Metric, true);
  if (result == 0) {
    MFCDoc shell;
    if (!shell.OnOpenDocument(fileNameFromBytes(path.string()))) {
      std::fprintf(stderr, "zolmo: %s\n", shell.getLastError().c_str());
      result = 1;
    } else {
      printSummary(path.string(), *shell.getADocument());
      // The document stream the file holds, against the stream the document read from it
      // stores.
      const std::string stored = MFCDoc::readDocumentContents(path.string()).getBuffer();
      CArchive again(CArchive::store);
      shell.Serialize(again);
      const bool same = again.getBuffer() == stored;
      std::printf("read back: %s (%zu bytes)\n", same ? "identical" : "DIFFERENT", stored.size());
      if (!same) result = 1;
    }
  }
  return result;
}

} // namespace

int main(int argc, char** argv) {
  setUpProcessMemory();
  // A project file or a journal, with the application's switches: the application runs.
  if (isApplicationCommandLine(argc, argv)) return runApplication(argc, argv);
  // The command line, in any order. A word that starts with "--" is an option, never a
  // file name, unless it comes after "--"; file names are kept as the bytes they are.
  bool help = false, version = false, imperial = false;
  std::string newPath, dumpPath, playPath;
  bool haveNew = false, haveDump = false, havePlay = false;
  bool optionsEnded = false;
  std::string waiting; // the option whose file name comes next
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool isOption = !optionsEnded && (arg.rfind("--", 0) == 0 || arg == "-h");
    if (isOption && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (isOption && !waiting.empty())
      return usageError(waiting + " needs a file name, and '" + arg +
                        "' is an option (a file name that starts with \"--\" goes after \"--\")");
    if (!isOption && !waiting.empty()) {
      (waiting == "--new" ? newPath : waiting == "--play" ? playPath : dumpPath) = arg;
      waiting.clear();
    } else if (isOption && (arg == "--help" || arg == "-h")) {
      help = true;
    } else if (isOption && arg == "--version") {
      version = true;
    } else if (isOption && arg == "--imperial") {
      imperial = true;
    } else if (isOption && (arg == "--new" || arg == "--dump" || arg == "--play")) {
      if (haveNew || haveDump || havePlay)
        return usageError("only one of --new, --dump and --play at a time");
      (arg == "--new" ? haveNew : arg == "--play" ? havePlay : haveDump) = true;
      waiting = arg;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option '" + arg + "'");
    } else {
      return usageError("unexpected argument '" + arg + "'");
    }
  }
  if (!waiting.empty()) return usageError(waiting + " needs a file name");
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (version) {
    if (haveNew || haveDump || havePlay || imperial)
      return usageError("--version takes no other option");
    std::printf("%s\n", qelVersionString().astr().c_str());
    return 0;
  }
  if (imperial && !haveNew) return usageError("--imperial goes with --new");

  warnAboutUnusableModules();
  // The application builds the tables and registers the layers itself.
  if (havePlay) return playJournal(playPath);
  // The late-bound table is complete and sorted when the program is built; the master
  // parameter table and the category tables are filled here, before any document exists,
  // and only read afterwards. Then the layers above the model register with it.
  initProcessTables();
  registerLayers();
  if (haveNew) {
    // A seeded run makes the same document each time, as a seeded play does.
    if (!seedGuidsFromEnvironment()) return 1;
    return newDocument(newPath, imperial ? UT_Imperial : UT_Metric);
  }
  if (haveDump) return dumpDocument(dumpPath);
  return roundTripDefault();
}
