// The late-bound table. The rows are fixed when the program is built: they are listed per
// module, merged and sorted at compile time, so the table is in search order before any of
// the program's code runs and no start-up order between source files can see it unsorted.
// Only the resolved addresses change at run time, each from null to its final value once.

#include "model/Register.h"

#include "os/DynamicModule.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kBriskoFunctions[] = {
    "FinishSketchDialogBarOnActivateDoc",
    "FinishSketchDialogBarOnDeactivateDoc",
    "OnCancelSketch",
    "OnFinishSketch",
    "OnSketchVisibility",
    "OnSuspendSketch",
    "addAnnotationFamilyToGGroupExported",
    "addAtomDatumPlaneForAllLevels",
    "addBalusterRailType",
    "addBoundary",
    "addDefaultRailingType",
    "addDefaultRampType",
    "addElevAttributes",
    "addFamilyToDocument",
    "appendRoomWildcardAtom",
    "archCanAttachElements",
    "archCheckCurveOverlaps",
    "archCreateConstrHelper",
    "archNewCurveSnapFilter",
    "beginNewFamily",
    "changeDim",
    "chooseAndInsertTitleblock",
    "cleanUpUnusedFamSyms",
    "cleanupWallFamilyHeightOptions",
    "clearDimStyleBarData",
    "convertStairsGLinesToCurveElems",
    "createFamilyDialogBar",
    "createFamilyHostDialog",
    "createNewFamily",
    "createNewTextElement",
    "createPatternEditor",
    "createSketchPlaneDlg",
    "createTempDimsForPick",
    "currentElemHasVisibility",
    "curveInBuildingSubcatChoiceFn",
    "deleteFamilyDialogBar",
    "doElemVisibilityDialog",
    "doFamilyDeleteDialog",
    "doFamilyTypeDialog",
    "doLoadFamilyBase",
    "elemSpecificUpdateTempSelection",
    "elementInFamilySubcatChoiceFn",
    "enableOpeningButton",
    "enableTextTagCreation",
    "familyDialogBarClearData",
    "familyDialogBarGetSymbolId",
    "familyDialogBarSetData",
    "findBaseLevel",
    "finishBlendSketchThenEditOtherSketch",
    "finishFamily",
    "finishSweepSketchThenEditOtherSketch",
    "fixInvalidElevSketchRefPlanes",
    "fixInvalidUptoLevels",
    "fixMirroredReferences",
    "fixWallBaseElevation",
    "getAcceptableFamilyCategories",
    "getAllPlanTopologiesId",
    "getFamilyBBox",
    "getFamilyDialogBar",
    "getFamilyInstanceOrigin",
    "getOrCreateTextNoteAttribute",
    "getOwnerFamilyObjectStyleIdExported",
    "getPredefinedDimLabels",
    "insertFamilyCmd",
    "invokeColorFillDlg",
    "invokeElemAttribDlg",
    "invokeSymbolAttribDlg",
    "isAnArcWall",
    "isPatternVisibleInSketch",
    "makePatternsVisible",
    "makeRoofsConsistentExport",
    "makeSubEltVisibleIfAppropriate",
    "modScopeChangedFamilyDialogBar",
    "moveRampAttributesProperties",
    "moveStairsAttributesProperties",
    "newAlignEavesEditor",
    "newAutoCeilingEditor",
    "newBlendEditor",
    "newContinueExtrusionEditor",
    "newContinueFloorEditor",
    "newContinueRoofEditor",
    "newCuttingEnvironment",
    "newDragCurveElemEndEditor",
    "newEditSketchDialogBar",
    "newFilledRegionEditor",
    "newInteriorElevEditor",
    "newJoinRoofEditor",
    "newManyAnnotationFamilyEditor",
    "newManyAreaSeparationCurvesEditor",
    "newManyAxisEditor",
    "newManyBalusterRailEditor",
    "newManyCLineEditor",
    "newManyCWGridEditor",
    "newManyCeilingEditor",
    "newManyColorFillEditor",
    "newManyColumnEditor",
    "newManyControlIconEditor",
    "newManyCurveElemEditor",
    "newManyDoorEditor",
    "newManyExtrusionEditor",
    "newManyFamilyEditor",
    "newManyFloorEditor",
    "newManyGridEditor",
    "newManyLevelEditor",
    "newManyMullionEditor",
    "newManyRailingEditor",
    "newManyRailingGridEditor",
    "newManyRoofEditor",
    "newManyRoomEditor",
    "newManyRunEditor",
    "newManySketchEditor",
    "newManySplitEditor",
    "newManyTagNoteEditor",
    "newManyTextNoteEditor",
    "newManyWallEditor",
    "newManyWallJoinEditor",
    "newManyWindowEditor",
    "newOpeningEditor",
    "newRampEditor",
    "newRevolutionEditor",
    "newSectionSnapFilter",
    "newSectionVertSnapFilter",
    "newSketchManyWallPickEditor",
    "newStairsEditor",
    "newSweepEditor",
    "newTextNote",
    "onNewDocumentBrisko",
    "reconcileSketchDialogBars",
    "removeCeilingAndFloorDefaultHeight",
    "removeColonsFromViewNames",
    "removeDummyWalls",
    "removeEmptySketchElems",
    "removeOldDatumLevelAttr",
    "renameFamilySections",
    "resetElevAttributes",
    "setDimStyleBarData",
    "showZoningDialog",
    "toggleFamElevFixed",
    "updateFamilyAfterFinishSketch",
    "updateInvalidFamilyContents",
    "updateLurkingEvilInIPFSketches",
    "updateMakeFloorConsistent",
    "updateRun",
    "updateStairsAfterRegenerate",
    "updateToggleFamElevFixed",
    "upgradeCalloutAttrAndTags",
    "upgradeCurtainFamRefPerpIds",
    "upgradeElementsWithMutilineText",
    "upgradeFamiliesForNamedSketchPlanes",
    "upgradeFamilyUserParams",
    "upgradeFormerlyBuiltInFamilyParams",
    "upgradeLevelAssocIds",
    "upgradeOldSymbolsNamedDefault",
    "upgradeTitleblocksExported",
    "upgradeViewportAttrAndTags",
};

constexpr const char* kMauvelFunctions[] = {
    "addDimStyle",
    "addLeaderStyle",
    "appendSketchUsersToFailureItemList",
    "autodimSketch",
    "clearSketchModeOnLoad",
    "createDefaultColorFillSymbol",
    "createDefaultView3d",
    "createDrawingSheet",
    "createImportInstance",
    "createProjectBrowser",
    "doTagSelectDlg",
    "enableRotateButton",
    "explodeImportIntoSketch",
    "faintWhileEditingSketch",
    "getScheduleData",
    "getScheduleHTML",
    "getTrfFromElement",
    "initFillPatterns",
    "initializeDefaultGapToElts",
    "makeAllPlansConsistentWithLevels",
    "newArrowEditor",
    "newCalloutEditor",
    "newIndependentTagEditor",
    "newManyAlignEditor",
    "newManyAlignEditorRestart",
    "newManyDimensionEditor",
    "newManyDimensionEditorRestart",
    "newManySectionEditor",
    "newMoveElementsEditor",
    "newPlaceViewEditor",
    "newRotateElementsEditor",
    "newSchedule",
    "newSetSketchPlaneEditor",
    "newViewerEditor",
    "onExportSchedule",
    "onNewDocumentMauvel",
    "processLClickStateImage",
    "reloadLinkedInstances",
    "reloadOrImportLinkedInstance",
    "removeObsoleteClippingFromPlanViewers",
    "scheduleCommit",
    "scheduleEditOk",
    "scheduleGroupHeaders",
    "scheduleStoreWidth",
    "scheduleUngroupHeaders",
    "setImgClkCallback",
    "showDimSidesDialog",
    "showFillPatternsDialog",
    "showSchedulePropsDlg",
    "showSnapDialog",
    "showSurfacePatternsDialog",
    "sketchEditMgrCanWeFinishNow",
    "sketchEditMgrEditingEmptySketch",
    "sketchEditMgrGetSketchPickFilter",
    "sketchEditMgrGetToolbarId",
    "sketchEditMgrGetUserId",
    "sketchEditMgrInSketchMode",
    "sketchEditMgrOnDoFileSave",
    "suspendAutodim",
    "tempSelHndlrFactory",
    "trackFillPatterns",
    "updateAllSectionViewersExported",
    "updateCorruptMidJoins",
    "updateJoinOrders",
    "updateProjectTree",
    "updateSketchesAfterDeletion",
    "upgradeFamiliesForNewCurSketchPlanes",
    "upgradeNegativeDimNodes",
    "upgradeSectionsToViewersExported",
    "upgradeSketchPlaneOnDatumPlaneRefs",
    "upgradeSketchPlaneRefs",
    "upgradeUserParams",
};

constexpr size_t kBriskoCount = std::size(kBriskoFunctions);
constexpr size_t kMauvelCount = std::size(kMauvelFunctions);
constexpr size_t kRowCount = kBriskoCount + kMauvelCount;
static_assert(kBriskoCount == 155 && kMauvelCount == 72, "the table has 155 + 72 rows");

// string_view compares through char_traits<char>, which orders as unsigned char: the same
// byte order as strcmp, which the lookup uses.
constexpr int compareRows(const DllFncRow& a, const DllFncRow& b) {
  int c = std::string_view(a.function).compare(b.function);
  return c != 0 ? c : std::string_view(a.module).compare(b.module);
}

constexpr std::array<DllFncRow, kRowCount> sortedRows() {
  std::array<DllFncRow, kRowCount> rows{};
  size_t n = 0;
  for (const char* f : kBriskoFunctions) rows[n++] = {kBriskoDll, f};
  for (const char* f : kMauvelFunctions) rows[n++] = {kMauvelDll, f};
  std::sort(rows.begin(), rows.end(),
            [](const DllFncRow& a, const DllFncRow& b) { return compareRows(a, b) < 0; });
  return rows;
}

constexpr std::array<DllFncRow, kRowCount> kRows = sortedRows();

// The search only has to tell the module apart for the same function name, and no two rows
// share one; a name listed twice would make the halving search find either row.
static_assert(std::adjacent_find(kRows.begin(), kRows.end(),
                                 [](const DllFncRow& a, const DllFncRow& b) {
                                   return std::string_view(a.function) == b.function;
                                 }) == kRows.end(),
              "no function name is listed twice");

// Constant-initialised (all null), so no start-up code runs for it. User-interface thread
// only, as every caller of the table is; nothing here takes a lock.
std::array<DllFnc, kRowCount> s_addresses{};

// The module each of the two module names loaded, and under which loader. Modules are never
// unloaded, so a handle stays good while that loader is in use; a lookup that misses an
// export asks the module it has instead of loading the file again (which checks the file
// and walks the file system on every call).
struct LoadedModule {
  unsigned loaderGeneration = 0;
  ModuleHandle handle = nullptr;
};
std::array<LoadedModule, 2> s_modules{};

LoadedModule& loadedModule(const char* module) {
  return std::strcmp(module, kBriskoDll) == 0 ? s_modules[0] : s_modules[1];
}

const char* const kSource = "Standard\\Register";

// A function tests have hidden (empty: none).
std::string s_hidden;

} // namespace

DllFnc lookupDllFnc(const char* module, const char* function) {
  if (!function) dbgCrash(__LINE__, kSource);
  // No module name names no row.
  if (!module) return nullptr;

  const DllFncRow key{module, function};
  auto it = std::lower_bound(kRows.begin(), kRows.end(), key,
                             [](const DllFncRow& row, const DllFncRow& k) {
                               int c = std::strcmp(row.function, k.function);
                               return c != 0 ? c < 0 : std::strcmp(row.module, k.module) < 0;
                             });
  if (it == kRows.end() || std::strcmp(it->function, function) != 0 ||
      std::strcmp(it->module, module) != 0 || s_hidden == function)
    return nullptr;

  DllFnc& address = s_addresses[static_cast<size_t>(it - kRows.begin())];
  if (address) return address;

  // Loaded by the row's own module name, mapped to a file beside the executable: never by
  // whatever the caller passed, and never through the loader's search path.
  ModuleLoader& loader = moduleLoader();
  LoadedModule& loaded = loadedModule(it->module);
  const unsigned generation = moduleLoaderGeneration();
  if (!loaded.handle || loaded.loaderGeneration != generation) {
    const std::string path = buildingModulePath(it->module);
    std::string failure = "the program's folder is unknown";
    ModuleHandle handle = path.empty() ? nullptr : loader.load(path, failure);
    if (!handle) {
      dbgWarn(__LINE__, kSource,
              "A building module failed to load. Relink the building module, or reboot.",
              path.empty() ? it->module : path.c_str(), failure.c_str());
      return nullptr;
    }
    loaded.loaderGeneration = generation;
    loaded.handle = handle;
  }
  const ModuleHandle handle = loaded.handle;
  // A missing export is not remembered: a later lookup asks the module again.
  if (void* symbol = loader.symbol(handle, it->function))
    address = reinterpret_cast<DllFnc>(symbol);
  return address;
}

AString qelVersionString() { return AString(L"Release1_0 D05-17-00;08:52a"); }

std::span<const DllFncRow> dllFncRows() { return kRows; }

std::string buildingModulePath(const char* module) {
  const std::string& dir = executableDirectory();
  // A module name is a plain file name; one with a folder in it would reach out of the
  // program's folder.
  if (!module || !*module || std::strchr(module, '/') || dir.empty()) return std::string();
  std::string_view name = module;
  // The system's module names end in ".dll", the platform's shared libraries in ".so".
  constexpr std::string_view systemSuffix = ".dll";
  if (name.size() > systemSuffix.size()) {
    std::string_view tail = name.substr(name.size() - systemSuffix.size());
    if (std::equal(tail.begin(), tail.end(), systemSuffix.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        }))
      name.remove_suffix(systemSuffix.size());
  }
  return (dir == "/" ? dir : dir + '/') + std::string(name) + ".so";
}

namespace registerTesting {
void resetDllFncResolution() {
  s_addresses.fill(nullptr);
  for (LoadedModule& module : s_modules) module.handle = nullptr;
}
void hideDllFnc(const char* function) { s_hidden = function ? function : ""; }
} // namespace registerTesting
