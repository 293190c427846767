// The Mauvel building module's steps of the upgrade of documents read from a file, with the
// least behaviour: each call is handed, with its arguments and the document, to the log a
// test installs, which may also do the step's work (a step that creates elements does so
// under its own assigners).

#include "../StandInCalls.h"
#include "model/BuildingModules.h"

#include <string>
#include <type_traits>

namespace {
void (*s_upgradeLog)(const char* call, ADocument* document) = nullptr;

void note(const char* name, ADocument* document, const std::string& args = "") {
  if (s_upgradeLog) s_upgradeLog((std::string(name) + "(" + args + ")").c_str(), document);
}
} // namespace

/// For tests: where the upgrade calls go, as "name(arguments)" (null: nowhere).
ZOLMO_MODULE_EXPORT void zolmoSetUpgradeLog(void (*log)(const char* call, ADocument* document)) {
  s_upgradeLog = log;
}

namespace {
int s_corruptMidJoins = 0;
} // namespace

/// For tests: what updateCorruptMidJoins answers (0 by default).
ZOLMO_MODULE_EXPORT void zolmoSetCorruptMidJoinsAnswer(int answer) { s_corruptMidJoins = answer; }

// Answers what a test set: non-zero tells that the joins could not be repaired.
ZOLMO_MODULE_EXPORT int updateCorruptMidJoins(ADocument* document) {
  note(__func__, document);
  return s_corruptMidJoins;
}
static_assert(
    std::is_same_v<decltype(&updateCorruptMidJoins), buildingModules::UpdateCorruptMidJoinsFn>);

ZOLMO_MODULE_EXPORT void addLeaderStyle(ADocument* document, bool flag) {
  note(__func__, document, flag ? "true" : "false");
}

ZOLMO_MODULE_EXPORT void clearSketchModeOnLoad(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void createDefaultColorFillSymbol(ADocument* document, bool flag) {
  note(__func__, document, flag ? "true" : "false");
}

ZOLMO_MODULE_EXPORT void createProjectBrowser(ADocument* document, bool flag) {
  note(__func__, document, flag ? "true" : "false");
}

ZOLMO_MODULE_EXPORT void initializeDefaultGapToElts(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void makeAllPlansConsistentWithLevels(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void removeObsoleteClippingFromPlanViewers(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void trackFillPatterns(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void updateAllSectionViewersExported(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void updateJoinOrders(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void upgradeFamiliesForNewCurSketchPlanes(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeSectionsToViewersExported(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeSketchPlaneOnDatumPlaneRefs(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeSketchPlaneRefs(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void upgradeUserParams(ADocument* document) { note(__func__, document); }

// The program calls these through the signatures it declares; a mismatch is caught here.
static_assert(std::is_same_v<decltype(&addLeaderStyle), buildingModules::UpgradeStepWithFlagFn>);
static_assert(std::is_same_v<decltype(&clearSketchModeOnLoad), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&createDefaultColorFillSymbol),
                             buildingModules::UpgradeStepWithFlagFn>);
static_assert(
    std::is_same_v<decltype(&createProjectBrowser), buildingModules::UpgradeStepWithFlagFn>);
static_assert(
    std::is_same_v<decltype(&initializeDefaultGapToElts), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&makeAllPlansConsistentWithLevels), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&removeObsoleteClippingFromPlanViewers),
                             buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&trackFillPatterns), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&updateAllSectionViewersExported), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&updateJoinOrders), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&upgradeFamiliesForNewCurSketchPlanes),
                             buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&upgradeSectionsToViewersExported), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&upgradeSketchPlaneOnDatumPlaneRefs), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&upgradeSketchPlaneRefs), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&upgradeUserParams), buildingModules::UpgradeStepFn>);
