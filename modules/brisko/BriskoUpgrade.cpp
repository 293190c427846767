// The Brisko building module's steps of the upgrade of documents read from a file, with the
// least behaviour: each call is handed, with its arguments and the document, to the log a
// test installs, which may also do the step's work (a step that creates elements does so
// under its own assigners).

#include "../StandInCalls.h"
#include "model/BuildingModules.h"

#include <string>
#include <type_traits>

namespace {
// One slot for all the steps in this file: installing a log replaces the one before, and it stays
// until the next install. While it is null, as at load, the steps do nothing at all.
void (*s_upgradeLog)(const char* call, ADocument* document) = nullptr;

// Every step ends here. The log runs inside the step's call, so whatever it does to the document
// is finished before the program goes on to its next step. The document is passed on unchecked,
// null included, and is not part of the text.
void note(const char* name, ADocument* document, const std::string& args = "") {
  // The text is built only when a log is installed. It lives in a temporary string that is gone
  // once this statement ends, so a log that keeps the text must copy it, not hold the pointer.
  if (s_upgradeLog) s_upgradeLog((std::string(name) + "(" + args + ")").c_str(), document);
}
} // namespace

/// For tests: where the upgrade calls go, as "name(arguments)" (null: nowhere).
ZOLMO_MODULE_EXPORT void zolmoSetUpgradeLog(void (*log)(const char* call, ADocument* document)) {
  // Only the pointer is kept, so the function must stay callable until another log or null takes
  // its place.
  s_upgradeLog = log;
}

// Steps with a flag write it as a word: a call with true logs "addBalusterRailType(true)". The
// flag changes nothing else here.
ZOLMO_MODULE_EXPORT void addBalusterRailType(ADocument* document, bool flag) {
  // __func__ is the bare function name, the same one the function is exported under through extern
  // "C", so a rename changes the looked-up symbol and the logged text together.
  note(__func__, document, flag ? "true" : "false");
}

ZOLMO_MODULE_EXPORT void addDefaultRailingType(ADocument* document, bool flag) {
  note(__func__, document, flag ? "true" : "false");
}

ZOLMO_MODULE_EXPORT void addDefaultRampType(ADocument* document, bool flag) {
  note(__func__, document, flag ? "true" : "false");
}

ZOLMO_MODULE_EXPORT void addElevAttributes(ADocument* document, bool flag) {
  note(__func__, document, flag ? "true" : "false");
}

// A step with only a document leaves args at its empty default, and the parentheses are still
// written: "cleanUpUnusedFamSyms()".
ZOLMO_MODULE_EXPORT void cleanUpUnusedFamSyms(ADocument* document) { note(__func__, document); }

// The one step that takes a number. It is logged in decimal and compared with nothing: 57 gives
// "cleanupWallFamilyHeightOptions(57)", and a negative value keeps its sign.
ZOLMO_MODULE_EXPORT void cleanupWallFamilyHeightOptions(ADocument* document, int storedVersion) {
  note(__func__, document, std::to_string(storedVersion));
}

ZOLMO_MODULE_EXPORT void convertStairsGLinesToCurveElems(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void fixInvalidElevSketchRefPlanes(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void fixInvalidUptoLevels(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void fixWallBaseElevation(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void moveRampAttributesProperties(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void moveStairsAttributesProperties(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void removeCeilingAndFloorDefaultHeight(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void removeColonsFromViewNames(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void removeDummyWalls(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void removeEmptySketchElems(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void removeOldDatumLevelAttr(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void renameFamilySections(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void resetElevAttributes(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void updateInvalidFamilyContents(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void updateLurkingEvilInIPFSketches(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void updateMakeFloorConsistent(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeCalloutAttrAndTags(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeCurtainFamRefPerpIds(ADocument* document) {
  note(__func__, document);
}

// The spelling of the name is part of the contract: the export and the log text both follow it, so
// it can change only together with whoever looks it up or compares the text.
ZOLMO_MODULE_EXPORT void upgradeElementsWithMutilineText(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeFamiliesForNamedSketchPlanes(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeFamilyUserParams(ADocument* document) { note(__func__, document); }

ZOLMO_MODULE_EXPORT void upgradeFormerlyBuiltInFamilyParams(ADocument* document) {
  note(__func__, document);
}

// Logs its flag like the add steps above, so false gives "upgradeLevelAssocIds(false)".
ZOLMO_MODULE_EXPORT void upgradeLevelAssocIds(ADocument* document, bool flag) {
  note(__func__, document, flag ? "true" : "false");
}

ZOLMO_MODULE_EXPORT void upgradeOldSymbolsNamedDefault(ADocument* document) {
  note(__func__, document);
}

// The suffix belongs to the exported name and so appears in the log:
// "upgradeTitleblocksExported()".
ZOLMO_MODULE_EXPORT void upgradeTitleblocksExported(ADocument* document) {
  note(__func__, document);
}

ZOLMO_MODULE_EXPORT void upgradeViewportAttrAndTags(ADocument* document) {
  note(__func__, document);
}

// The program calls these through the signatures it declares; a mismatch is caught here.
static_assert(
    std::is_same_v<decltype(&addBalusterRailType), buildingModules::UpgradeStepWithFlagFn>);
// A symbol found by name carries no parameter types, so neither the linker nor the lookup would
// notice a wrong signature. The comparison is exact: int in place of bool fails to compile,
// although the two convert to each other.
static_assert(
    std::is_same_v<decltype(&addDefaultRailingType), buildingModules::UpgradeStepWithFlagFn>);
static_assert(
    std::is_same_v<decltype(&addDefaultRampType), buildingModules::UpgradeStepWithFlagFn>);
static_assert(std::is_same_v<decltype(&addElevAttributes), buildingModules::UpgradeStepWithFlagFn>);
static_assert(std::is_same_v<decltype(&cleanUpUnusedFamSyms), buildingModules::UpgradeStepFn>);
// The version type stands apart from the flag type, so this step cannot be mistaken for one that
// takes a bool.
static_assert(std::is_same_v<decltype(&cleanupWallFamilyHeightOptions),
                             buildingModules::UpgradeStepWithVersionFn>);
static_assert(
    std::is_same_v<decltype(&convertStairsGLinesToCurveElems), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&fixInvalidElevSketchRefPlanes), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&fixInvalidUptoLevels), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&fixWallBaseElevation), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&moveRampAttributesProperties), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&moveStairsAttributesProperties), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&removeCeilingAndFloorDefaultHeight), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&removeColonsFromViewNames), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&removeDummyWalls), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&removeEmptySketchElems), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&removeOldDatumLevelAttr), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&renameFamilySections), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&resetElevAttributes), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&updateInvalidFamilyContents), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&updateLurkingEvilInIPFSketches), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&updateMakeFloorConsistent), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&upgradeCalloutAttrAndTags), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&upgradeCurtainFamRefPerpIds), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&upgradeElementsWithMutilineText), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&upgradeFamiliesForNamedSketchPlanes), buildingModules::UpgradeStepFn>);
static_assert(std::is_same_v<decltype(&upgradeFamilyUserParams), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&upgradeFormerlyBuiltInFamilyParams), buildingModules::UpgradeStepFn>);
// This step is checked against the flag type, unlike its neighbours, which take the document
// alone.
static_assert(
    std::is_same_v<decltype(&upgradeLevelAssocIds), buildingModules::UpgradeStepWithFlagFn>);
static_assert(
    std::is_same_v<decltype(&upgradeOldSymbolsNamedDefault), buildingModules::UpgradeStepFn>);
static_assert(
    std::is_same_v<decltype(&upgradeTitleblocksExported), buildingModules::UpgradeStepFn>);
// Only types are compared, so two steps of the same shape with their names exchanged would still
// pass. A step added above is covered only once it has an assertion of its own here.
static_assert(
    std::is_same_v<decltype(&upgradeViewportAttrAndTags), buildingModules::UpgradeStepFn>);
