// The late-bound table: its rows, the search, resolution on first use with a counting
// loader, and the real stand-in modules beside the test program.

#include "model/Register.h"
#include "model/BuildingModules.h"

#include "os/DynamicModule.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// The rows

TEST(Register, TableHoldsEachRowOncePerModule) {
  auto rows = dllFncRows();
  // The total is the sum of the two counts checked below, 155 + 72 = 227. Adding or removing a row
  // means changing the total and one module's count together.
  ASSERT_EQ(rows.size(), 227u);
  std::map<std::string, int> perModule;
  std::set<std::string> functions;
  for (const DllFncRow& row : rows) {
    ++perModule[row.module];
    // The set spans both modules, so a name listed under Brisko.dll may not appear again under
    // Mauvel.dll.
    EXPECT_TRUE(functions.insert(row.function).second) << "listed twice: " << row.function;
  }
  EXPECT_EQ(perModule, (std::map<std::string, int>{{"Brisko.dll", 155}, {"Mauvel.dll", 72}}));
}

TEST(Register, RowsAreInByteOrderOfFunctionThenModule) {
  auto rows = dllFncRows();
  for (size_t i = 1; i < rows.size(); ++i) {
    // Each row is compared with the one before it, hence the start at 1. The function name
    // decides; the module counts only when two names are equal, and then it must strictly
    // increase, so an identical pair of rows would fail too.
    int c = std::strcmp(rows[i - 1].function, rows[i].function);
    EXPECT_TRUE(c < 0 || (c == 0 && std::strcmp(rows[i - 1].module, rows[i].module) < 0))
        << rows[i - 1].function << " / " << rows[i].function;
  }
  // Byte order, not the user's collation: capitals sort before every lower-case name.
  EXPECT_STREQ(rows.front().function, "FinishSketchDialogBarOnActivateDoc");
  // In byte order a capital F comes before a lower-case u, so the one name pins the front of the
  // table and the other its end.
  EXPECT_STREQ(rows.back().function, "upgradeViewportAttrAndTags");
}

TEST(Register, VersionText) {
  EXPECT_EQ(qelVersionString(), AString(L"Release1_0 D05-17-00;08:52a"));
}

TEST(Register, ModuleNamesMapToSharedLibrariesBesideTheProgram) {
  const std::string dir = executableDirectory();
  // A .dll ending is replaced by .so whatever its case, and a name without an ending simply gains
  // .so. The rest of the name keeps its case, which matters on file systems that distinguish it.
  EXPECT_EQ(buildingModulePath("Brisko.dll"), dir + "/Brisko.so");
  EXPECT_EQ(buildingModulePath("Mauvel.DLL"), dir + "/Mauvel.so");
  EXPECT_EQ(buildingModulePath("Other"), dir + "/Other.so");
  // Nothing that could name a file outside the program's folder.
  for (const char* bad : {"../Brisko.dll", "/tmp/Brisko.dll", "sub/Mauvel.dll", ""})
    EXPECT_EQ(buildingModulePath(bad), "") << bad;
  // Null is answered like a bad name, with an empty path, and not treated as a broken invariant.
  EXPECT_EQ(buildingModulePath(nullptr), "");
}

// Objects the program does not define yet are passed where the callees never read them.
template <class T> const T& unread() {
  // One zeroed block for each T, static so that the reference outlives the call. No T is ever
  // constructed in it, so a callee may pass the reference along but must not read through it.
  alignas(16) static const unsigned char storage[64] = {};
  return *reinterpret_cast<const T*>(storage);
}

// ---------------------------------------------------------------------------------------
// Resolution, watched through a counting loader

class CountingLoader : public ModuleLoader {
public:
  // Notes the path before deciding the outcome, so failed attempts are counted as well. The text
  // put in failure is what the lookup's warning is expected to repeat.
  ModuleHandle load(const std::string& path, std::string& failure) override {
    loads.push_back(path);
    if (!moduleLoads) {
      failure = "fake: no such module";
      return nullptr;
    }
    // The handle is the address of a member, so it differs from loader to loader but is the same
    // for each module this loader opens.
    return &m_module;
  }
  // Checks that the handle came from this very loader, which catches a lookup that kept a handle
  // from another one. The call is counted before the export check, so requests for missing names
  // count too.
  void* symbol(ModuleHandle module, const char* name) override {
    EXPECT_EQ(module, &m_module);
    ++symbolCalls;
    if (!exports.count(name)) return nullptr;
    return &m_addresses[name];
  }
  // Reaches the same map entry as symbol(), creating it if needed, so a test can compare a
  // lookup's result with the address expected for that name.
  void* addressOf(const std::string& name) { return &m_addresses[name]; }

  // Tests switch this in the middle of a run to let a module vanish or turn up between two
  // lookups.
  bool moduleLoads = true;
  // Plain names without a module, so an export listed here is offered by both modules.
  std::set<std::string> exports;
  std::vector<std::string> loads;
  int symbolCalls = 0;

private:
  // Only its address is used, as the handle; the value means nothing.
  char m_module = 0;
  std::map<std::string, char> m_addresses; // node-based: each entry keeps its address
};

// Every test starts and ends with nothing resolved, so fake addresses never reach others.
class RegisterResolution : public ::testing::Test {
protected:
  void SetUp() override { registerTesting::resetDllFncResolution(); }
  // Runs before the fixture's members are destroyed, so the fake addresses are dropped while the
  // loader they came from still exists.
  void TearDown() override { registerTesting::resetDllFncResolution(); }

  CountingLoader loader;
  // Declared after the loader it refers to, so it is destroyed first and the loader is never in
  // use after its end.
  ScopedModuleLoader scope{loader};
  ScopedWarnCapture warnings;
};

TEST_F(RegisterResolution, NameWithoutRowGivesNullWithoutLoadingOrWarning) {
  // The loader would supply these names if asked, so a null answer can come only from the table
  // having no such row.
  loader.exports = {"onNewDocumentBrisko", "Brisko.dll"};
  struct Case {
    const char* module;
    const char* function;
  };
  // Module and function must both match one row exactly. The module is compared as the table
  // spells it, so neither another case nor the shared library's name will do, and an empty or null
  // module matches nothing.
  const Case cases[] = {
      {"Brisko.dll", "noSuchFunction"},
      {"Mauvel.dll", "onNewDocumentBrisko"}, // the other module's row
      {"Brisko.dll", "OnNewDocumentBrisko"}, // names compare byte by byte
      {"brisko.dll", "onNewDocumentBrisko"},
      {"Brisko.so", "onNewDocumentBrisko"},
      {"Brisko.dll", ""},
      {"", "onNewDocumentBrisko"},
      {nullptr, "onNewDocumentBrisko"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lookupDllFnc(c.module, c.function), nullptr)
        << (c.module ? c.module : "(null)") << " " << c.function;
  // A pair without a row is an ordinary answer, decided from the table alone: no file is opened
  // and nothing is reported.
  EXPECT_TRUE(loader.loads.empty());
  EXPECT_EQ(loader.symbolCalls, 0);
  EXPECT_TRUE(warnings.reports().empty());
}

TEST_F(RegisterResolution, RowIsResolvedOnceByAbsolutePathAndKept) {
  loader.exports = {"getFamilyBBox"};
  DllFnc first = lookupDllFnc("Brisko.dll", "getFamilyBBox");
  // The cast only lets the two addresses be compared. The result points at a char, not at code,
  // and must not be called.
  EXPECT_EQ(first, reinterpret_cast<DllFnc>(loader.addressOf("getFamilyBBox")));
  EXPECT_EQ(lookupDllFnc("Brisko.dll", "getFamilyBBox"), first);
  ASSERT_EQ(loader.loads.size(), 1u);
  EXPECT_EQ(loader.loads[0], executableDirectory() + "/Brisko.so");
  // Two lookups, one request to the module: the second was answered from the row.
  EXPECT_EQ(loader.symbolCalls, 1);

  // A resolved row never goes back to the module, whatever the loader does now.
  loader.moduleLoads = false;
  EXPECT_EQ(lookupDllFnc("Brisko.dll", "getFamilyBBox"), first);
  EXPECT_EQ(loader.loads.size(), 1u);
  EXPECT_TRUE(warnings.reports().empty());
}

TEST_F(RegisterResolution, EachRowLoadsItsOwnModule) {
  loader.exports = {"getFamilyBBox", "reloadLinkedInstances"};
  EXPECT_NE(lookupDllFnc("Mauvel.dll", "reloadLinkedInstances"), nullptr);
  EXPECT_NE(lookupDllFnc("Brisko.dll", "getFamilyBBox"), nullptr);
  // The paths appear in the order of the lookups, Mauvel first, so a module is opened when one of
  // its rows is first needed and not along with the other.
  EXPECT_EQ(loader.loads, (std::vector<std::string>{executableDirectory() + "/Mauvel.so",
                                                    executableDirectory() + "/Brisko.so"}));
}

TEST_F(RegisterResolution, ModuleThatDoesNotLoadWarnsAndIsTriedAgain) {
  loader.exports = {"reloadLinkedInstances"};
  loader.moduleLoads = false;
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "reloadLinkedInstances"), nullptr);
  ASSERT_EQ(warnings.reports().size(), 1u);
  const std::string& report = warnings.reports()[0];
  // The warning has to name both the file and the loader's own reason, since the caller gets
  // nothing but null.
  EXPECT_NE(report.find("Mauvel.so"), std::string::npos) << report;
  EXPECT_NE(report.find("fake: no such module"), std::string::npos) << report;
  // Without a handle there is nothing to ask for a symbol.
  EXPECT_EQ(loader.symbolCalls, 0);

  // A failed load is not remembered: the second lookup tries the file again and warns again,
  // bringing both counts to 2.
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "reloadLinkedInstances"), nullptr);
  EXPECT_EQ(loader.loads.size(), 2u);
  EXPECT_EQ(warnings.reports().size(), 2u);

  // Once the module is there, the same row resolves.
  loader.moduleLoads = true;
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "reloadLinkedInstances"),
            reinterpret_cast<DllFnc>(loader.addressOf("reloadLinkedInstances")));
  // Two failed attempts and one that worked make three loads, while the warnings stay at the two
  // from the failures.
  EXPECT_EQ(loader.loads.size(), 3u);
  EXPECT_EQ(warnings.reports().size(), 2u);
}

TEST_F(RegisterResolution, MissingExportGivesNullSilentlyAndIsTriedAgain) {
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "addDimStyle"), nullptr);
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "addDimStyle"), nullptr);
  // The module is asked again; its file, loaded once, is not opened again.
  EXPECT_EQ(loader.loads.size(), 1u);
  // Unlike a failed load, the module's handle is kept, so two lookups cost one load but two symbol
  // requests. The missing name itself is not remembered.
  EXPECT_EQ(loader.symbolCalls, 2);
  EXPECT_TRUE(warnings.reports().empty());

  // The export appears while the module stays loaded, and the next lookup finds it without
  // anything being reset.
  loader.exports = {"addDimStyle"};
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "addDimStyle"),
            reinterpret_cast<DllFnc>(loader.addressOf("addDimStyle")));
}

TEST_F(RegisterResolution, AModuleLoadedUnderAnotherLoaderIsLoadedAgain) {
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "addDimStyle"), nullptr);
  ASSERT_EQ(loader.loads.size(), 1u);
  {
    // Another loader in place, then the first one back: each time the handle the lookup
    // kept belongs to another loader, so the module is loaded through the one in use.
    CountingLoader other;
    other.exports = {"addDimStyle"};
    // Created after the loader it installs and destroyed before it, which puts the fixture's
    // loader back in use at the end of the block.
    ScopedModuleLoader inner(other);
    EXPECT_EQ(lookupDllFnc("Mauvel.dll", "addDimStyle"),
              reinterpret_cast<DllFnc>(other.addressOf("addDimStyle")));
    EXPECT_EQ(other.loads.size(), 1u);
  }
  // A different row on purpose. addDimStyle was resolved inside the block and would be answered
  // from its row without touching a loader, so only an unresolved row shows that the module is
  // loaded again.
  EXPECT_EQ(lookupDllFnc("Mauvel.dll", "addLeaderStyle"), nullptr);
  EXPECT_EQ(loader.loads.size(), 2u);
  // One request for addDimStyle before the block and one for addLeaderStyle after it. The request
  // made in between went to the other loader.
  EXPECT_EQ(loader.symbolCalls, 2);
}

TEST_F(RegisterResolution, NullFunctionNameIsABrokenInvariant) {
  ScopedThrowingCrashHandler crash;
  // A null function name crashes with or without a valid module, although a null module with a
  // function name merely gives null.
  for (const char* module : {"Brisko.dll", static_cast<const char*>(nullptr)}) {
    try {
      lookupDllFnc(module, nullptr);
      // Reached only when the lookup returns normally, which would mean that the check on the name
      // is gone.
      ADD_FAILURE() << "no crash";
    } catch (const DbgCrashException& e) {
      // The crash text must carry the name of the source unit, so a report can be traced to this
      // table.
      EXPECT_NE(std::string(e.what()).find("Standard\\Register"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(loader.loads.empty());
}

TEST_F(RegisterResolution, TypedCallsTellWhenTheModuleLacksTheFunction) {
  // The module loads but exports nothing: every call says so instead of calling null.
  EXPECT_FALSE(buildingModules::onNewDocumentMauvel(nullptr, nullptr));
  EXPECT_FALSE(buildingModules::onNewDocumentBrisko(nullptr, nullptr));
  EXPECT_FALSE(buildingModules::reloadLinkedInstances(nullptr));
  EXPECT_FALSE(buildingModules::updateSketchesAfterDeletion(nullptr, nullptr));
  // Functions with a result of their own are wrapped in an optional. An empty one means the
  // function was not there, which a plain false or 0 could not tell apart from a real answer.
  EXPECT_FALSE(buildingModules::sketchEditMgrInSketchMode(nullptr).has_value());
  EXPECT_FALSE(buildingModules::appendSketchUsersToFailureItemList(nullptr, nullptr));
  EXPECT_FALSE(buildingModules::tempSelHndlrFactory(nullptr).has_value());
  EXPECT_FALSE(buildingModules::sketchEditMgrOnDoFileSave(nullptr, 0, nullptr).has_value());
  EXPECT_FALSE(buildingModules::addAnnotationFamilyToGGroupExported(
                   unread<ControlledDocAccess>(), ElementId(1), nullptr, 0.0, false, nullptr,
                   ElementId(2), unread<ParamPredicate>(), nullptr)
                   .has_value());
  // One array can serve as both corners because nothing is called, so nothing is written to it.
  double corner[3] = {};
  EXPECT_FALSE(
      buildingModules::getFamilyBBox(unread<ControlledDocAccess>(), ElementId(1), corner, corner));
  // Each call asked its module; each module's file was loaded once.
  EXPECT_EQ(loader.symbolCalls, 10);
  EXPECT_EQ(loader.loads.size(), 2u);
}

// ---------------------------------------------------------------------------------------
// The real stand-in modules, loaded from beside the test program

// How often the stand-in in `file` saw a call of `function`, read through the loader
// directly: the count function is no row of the table.
int standInCalls(const char* file, const char* function) {
  std::string failure;
  ModuleHandle module = systemModuleLoader().load(executableDirectory() + "/" + file, failure);
  if (!module) return -2;
  auto count = reinterpret_cast<int (*)(const char*)>(
      systemModuleLoader().symbol(module, "zolmoStandInCallCount"));
  return count ? count(function) : -2;
}

// Installs no loader of its own, so lookups go through the one normally in use. The reset makes
// each test resolve its rows afresh.
class RealModules : public ::testing::Test {
protected:
  void SetUp() override { registerTesting::resetDllFncResolution(); }
  ScopedWarnCapture warnings;
};

TEST_F(RealModules, ExactlyTheCalledFunctionsAreExported) {
  // The expected names are grouped by the feature that calls them. The test compares the union
  // with what the modules really export, so a function newly exported for a row of the table must
  // be added to one of these sets.
  const std::set<std::string> exported = {"onNewDocumentBrisko",
                                          "addAnnotationFamilyToGGroupExported",
                                          "getFamilyBBox",
                                          "getFamilyInstanceOrigin",
                                          "onNewDocumentMauvel",
                                          "reloadLinkedInstances",
                                          "updateSketchesAfterDeletion",
                                          "sketchEditMgrInSketchMode",
                                          "appendSketchUsersToFailureItemList",
                                          "tempSelHndlrFactory",
                                          "sketchEditMgrOnDoFileSave",
                                          "reconcileSketchDialogBars",
                                          "updateStairsAfterRegenerate",
                                          "getTrfFromElement",
                                          "newPlaceViewEditor",
                                          "faintWhileEditingSketch"};
  // Copying in place.
  const std::set<std::string> exportedForCopies = {"suspendAutodim"};
  // Merging.
  const std::set<std::string> exportedForMerge = {"setImgClkCallback", "invokeElemAttribDlg",
                                                  "makeRoofsConsistentExport"};
  // Importing drawings.
  const std::set<std::string> exportedForDrawings = {
      "createImportInstance", "explodeImportIntoSketch", "getOrCreateTextNoteAttribute",
      "newTextNote", "reloadOrImportLinkedInstance"};
  // The upgrade of older documents.
  const std::set<std::string> exportedForUpgrade = {"addBalusterRailType",
                                                    "addDefaultRailingType",
                                                    "addDefaultRampType",
                                                    "addElevAttributes",
                                                    "addLeaderStyle",
                                                    "cleanUpUnusedFamSyms",
                                                    "cleanupWallFamilyHeightOptions",
                                                    "clearSketchModeOnLoad",
                                                    "convertStairsGLinesToCurveElems",
                                                    "createDefaultColorFillSymbol",
                                                    "createProjectBrowser",
                                                    "fixInvalidElevSketchRefPlanes",
                                                    "fixInvalidUptoLevels",
                                                    "fixWallBaseElevation",
                                                    "initializeDefaultGapToElts",
                                                    "makeAllPlansConsistentWithLevels",
                                                    "moveRampAttributesProperties",
                                                    "moveStairsAttributesProperties",
                                                    "removeCeilingAndFloorDefaultHeight",
                                                    "removeColonsFromViewNames",
                                                    "removeDummyWalls",
                                                    "removeEmptySketchElems",
                                                    "removeObsoleteClippingFromPlanViewers",
                                                    "removeOldDatumLevelAttr",
                                                    "renameFamilySections",
                                                    "resetElevAttributes",
                                                    "trackFillPatterns",
                                                    "updateAllSectionViewersExported",
                                                    "updateCorruptMidJoins",
                                                    "updateInvalidFamilyContents",
                                                    "updateJoinOrders",
                                                    "updateLurkingEvilInIPFSketches",
                                                    "updateMakeFloorConsistent",
                                                    "upgradeCalloutAttrAndTags",
                                                    "upgradeCurtainFamRefPerpIds",
                                                    "upgradeElementsWithMutilineText",
                                                    "upgradeFamiliesForNamedSketchPlanes",
                                                    "upgradeFamiliesForNewCurSketchPlanes",
                                                    "upgradeFamilyUserParams",
                                                    "upgradeFormerlyBuiltInFamilyParams",
                                                    "upgradeLevelAssocIds",
                                                    "upgradeOldSymbolsNamedDefault",
                                                    "upgradeSectionsToViewersExported",
                                                    "upgradeSketchPlaneOnDatumPlaneRefs",
                                                    "upgradeSketchPlaneRefs",
                                                    "upgradeTitleblocksExported",
                                                    "upgradeUserParams",
                                                    "upgradeViewportAttrAndTags"};
  // The project browser's click on an item's state image.
  const std::set<std::string> exportedForTheBrowser = {"processLClickStateImage",
                                                       "updateProjectTree"};
  // The schedule view's seven, the page of the HTML schedule view and the Schedule command.
  const std::set<std::string> exportedForSchedules = {
      "getScheduleData",      "scheduleEditOk",         "scheduleCommit",
      "scheduleGroupHeaders", "scheduleUngroupHeaders", "scheduleStoreWidth",
      "onExportSchedule",     "getScheduleHTML",        "newSchedule"};
  // The Wall tool and the default 3D view it draws in.
  const std::set<std::string> exportedForTools = {"newManyWallEditor", "createDefaultView3d"};
  // The groups are merged into one set, so a name entered in two of them would count once and go
  // unnoticed.
  std::set<std::string> all = exported;
  all.insert(exportedForTools.begin(), exportedForTools.end());
  all.insert(exportedForCopies.begin(), exportedForCopies.end());
  all.insert(exportedForMerge.begin(), exportedForMerge.end());
  all.insert(exportedForDrawings.begin(), exportedForDrawings.end());
  all.insert(exportedForUpgrade.begin(), exportedForUpgrade.end());
  all.insert(exportedForTheBrowser.begin(), exportedForTheBrowser.end());
  all.insert(exportedForSchedules.begin(), exportedForSchedules.end());
  std::set<std::string> found;
  // Asks for every row of the table. Rows without an export give null silently and are left out of
  // the result. Exports that are not rows, such as the call counter, cannot show up here.
  for (const DllFncRow& row : dllFncRows())
    if (lookupDllFnc(row.module, row.function)) found.insert(row.function);
  // Set equality works both ways: it fails for an expected function that is missing and for an
  // exported one that no group lists.
  EXPECT_EQ(found, all);
  // A warning here would mean that a module failed to load, since missing exports do not warn.
  // front() is evaluated only when the check fails, so it is not asked of an empty list.
  EXPECT_TRUE(warnings.reports().empty()) << warnings.reports().front();
}

TEST_F(RealModules, CallsArriveInTheirModule) {
  namespace bm = buildingModules;
  struct Call {
    const char* file;
    const char* function;
    // A plain function pointer, so the lambdas below cannot capture anything and each one builds
    // its own arguments.
    bool (*call)();
  };
  const Call calls[] = {
      {"Mauvel.so", "onNewDocumentMauvel",
       [] { return bm::onNewDocumentMauvel(nullptr, nullptr); }},
      {"Brisko.so", "onNewDocumentBrisko",
       [] { return bm::onNewDocumentBrisko(nullptr, nullptr); }},
      {"Mauvel.so", "reloadLinkedInstances", [] { return bm::reloadLinkedInstances(nullptr); }},
      {"Mauvel.so", "updateSketchesAfterDeletion",
       [] {
         // One id goes in and the set must still hold one afterwards, so the call is seen to leave
         // the caller's set at its size.
         qel::Set<ElementId> related{ElementId(3)};
         return bm::updateSketchesAfterDeletion(&related, nullptr) && related.size() == 1;
       }},
      {"Mauvel.so", "sketchEditMgrInSketchMode",
       [] { return bm::sketchEditMgrInSketchMode(nullptr) == std::optional<bool>(false); }},
      {"Mauvel.so", "appendSketchUsersToFailureItemList",
       [] { return bm::appendSketchUsersToFailureItemList(nullptr, nullptr); }},
      {"Mauvel.so", "tempSelHndlrFactory",
       [] {
         // Compares with an optional that holds a null pointer. That means the module answered and
         // had no handler to give, while an empty optional would mean that the function was
         // missing.
         return bm::tempSelHndlrFactory(nullptr) == std::optional<TempSelectionHandler*>(nullptr);
       }},
      {"Mauvel.so", "sketchEditMgrOnDoFileSave",
       [] { return bm::sketchEditMgrOnDoFileSave(nullptr, 4, nullptr) == std::optional<int>(0); }},
      // No placing editor unless a test registered one.
      {"Mauvel.so", "newPlaceViewEditor",
       [] { return bm::newPlaceViewEditor(nullptr, nullptr) == std::optional<Editor*>(nullptr); }},
      {"Brisko.so", "addAnnotationFamilyToGGroupExported",
       [] {
         const double point[3] = {1, 2, 3};
         return bm::addAnnotationFamilyToGGroupExported(
                    unread<ControlledDocAccess>(), ElementId(5), point, 1.0, false, nullptr,
                    ElementId(6), unread<ParamPredicate>(), nullptr) == std::optional<int>(0);
       }},
      {"Brisko.so", "getFamilyBBox",
       [] {
         // The caller relies on both corners being filled.
         const double nan = std::numeric_limits<double>::quiet_NaN();
         // Starting from NaN makes a corner that was never written visible; zeros would look like
         // a valid empty box.
         double minimum[3] = {nan, nan, nan}, maximum[3] = {nan, nan, nan};
         if (!bm::getFamilyBBox(unread<ControlledDocAccess>(), ElementId(5), minimum, maximum))
           return false;
         // NaN is tested by name because a comparison with it is false, so minimum > maximum alone
         // would let an unfilled corner pass. Equal corners are accepted.
         for (int i = 0; i < 3; ++i)
           if (std::isnan(minimum[i]) || std::isnan(maximum[i]) || minimum[i] > maximum[i])
             return false;
         return true;
       }},
  };
  for (const Call& c : calls) {
    // The count can already include calls made earlier in the same process, so the test looks at
    // the difference and not at the total.
    const int before = standInCalls(c.file, c.function);
    // Stops the test when the counter could not be read, because the comparison after the call
    // would then say nothing.
    ASSERT_GE(before, 0) << c.function;
    EXPECT_TRUE(c.call()) << c.function;
    // Exactly one more: the call reached this module under this name, and was made once.
    EXPECT_EQ(standInCalls(c.file, c.function), before + 1) << c.function;
  }
  EXPECT_TRUE(warnings.reports().empty());
}

} // namespace
