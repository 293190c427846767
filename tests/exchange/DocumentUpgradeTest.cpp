// The upgrade of documents read from a file: documents are built in memory, stored as an
// older program would have stored them (the archive records the chosen data version for the
// document) and read back through the shell's reader. The building modules' stand-ins hand
// every call to a log here, which also does the work of the rows that create elements.

#include "exchange/DocumentUpgrade.h"
#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/ElementTracking.h"
#include "model/MessageIds.h"
#include "model/Register.h"
#include "model/UpgradeElementHistorySet.h"
#include "os/DynamicModule.h"
#include "params/CategoryElem.h"
#include "params/NewItemNumber.h"
#include "params/Symbol.h"
#include "params/SymbolIdMgr.h"
#include "regen/GeomRef.h"
#include "regen/GeomStep.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/Category.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/GStyle.h"
#include "vospin/ObjectStyleId.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

/// An element of a chosen category, in a chosen family.
class UpgElem : public Element {
  DECLARE_SERIAL(UpgElem)
public:
  UpgElem() = default;
  UpgElem(const ControlledDocAccess& access, ElementId category)
      : Element(access), m_category(category) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return m_category; }
  // Lets a test put in an id that names no element at all, or one that names an element which is
  // no family. ElementsOfMissingFamiliesAreDeleted needs both kinds of damage.
  void setFamily(ElementId family) { setFamilyId(family); }
  // Listed in describe(), so the category is stored and read back. Without that the upgraded copy
  // would come back with a default id, and rows that pick elements by category would pass it by.
  ElementId m_category;
};
IMPLEMENT_SERIAL(UpgElem, Element)
ADDTable UpgElem::describe() { return ADDTable(1).field<&UpgElem::m_category>("m_category"); }

/// A record of the type that no current record class answers.
class UpgObsoleteRecord : public AppInfo {
  DECLARE_SERIAL(UpgObsoleteRecord)
public:
  explicit UpgObsoleteRecord(ADocument* doc = nullptr) : AppInfo(doc) {}
  AppInfoType getInfoType() const override { return static_cast<AppInfoType>(m_type); }
  void mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*, const qel::Set<ElementId>&,
                     const qel::Map<Identifier, Identifier>&) override {}
  // Stored through describe(), and getInfoType() answers with it, so the copy that was read still
  // reports type 11 to the upgrade and to the count in the test.
  int32_t m_type = 11;
};
IMPLEMENT_SERIAL(UpgObsoleteRecord, AppInfo)
ADDTable UpgObsoleteRecord::describe() {
  return ADDTable(1).field<&UpgObsoleteRecord::m_type>("m_type");
}

namespace {

// The transaction name that begin() and end() both pass, so that the two calls stay a matching
// pair.
constexpr int kName = 33041;
const ElementId kStairs(-2000120), kRooms(-2000160), kRoofs(-2000035), kWalls(-2000011);

// --- the log of the building modules ------------------------------------------------------

/// What the modules were called with, in order: "name(arguments)@step key"; and the rows
/// that ran.
struct UpgradeLog {
  std::vector<std::string> calls;
  // The numbers of the rows in the order they ran, filled by noteRow(). This list is separate from
  // the calls because a row need not call a module at all.
  std::vector<int> rows;
  // Runs parallel to calls: entry i tells whether the dependency checks were on while calls[i] was
  // made. noteCall() adds to both lists together.
  std::vector<bool> checksDuringCalls;
  /// Work a test wants a module function to do, by name.
  std::map<std::string, std::function<void(ADocument*)>> work;
};
// The modules and the row trace take plain function pointers, which carry no context, so the log
// is reached through this pointer. It is null outside a fixture's lifetime, and both hooks then do
// nothing.
UpgradeLog* s_log = nullptr;

// Receives each logged call of the building modules: it writes the call down first and then does
// the work a test has registered for that function. Calls that this work sets off are therefore
// listed after the one that caused them.
void noteCall(const char* call, ADocument* doc) {
  if (!s_log) return;
  std::string text = call;
  const ElemTable& table = doc->getElemTable();
  if (table.isInUpgrade() && table.isInUpgradeStep())
    text += "@" + std::to_string(table.getUpgradeStepKey());
  // The key is added just inside an upgrade step, so the text also shows whether a call was made
  // in one: "createProjectBrowser(true)@52" was, "updateJoinOrders()" was not.
  s_log->calls.push_back(text);
  s_log->checksDuringCalls.push_back(DebugModeTable::isSet(debugMode::kCheckDependencies));
  // Cuts the arguments off, since work is registered by the bare name. In
  // "upgradeLevelAssocIds(true)" the bracket is at 20, which leaves "upgradeLevelAssocIds". Both
  // the true and the false call of that function thus find the same work.
  const std::string name = std::string(call).substr(0, std::string(call).find('('));
  if (auto it = s_log->work.find(name); it != s_log->work.end()) it->second(doc);
}
void noteRow(int row) {
  if (s_log) s_log->rows.push_back(row);
}

// Looks a function up in a module that lies next to the test executable. The result is null when
// the module does not load, so callers check it before the call. Fn must be the function's exact
// type, because the cast cannot check it.
template <class Fn> Fn moduleSymbol(const char* file, const char* name) {
  std::string failure;
  ModuleHandle module = systemModuleLoader().load(executableDirectory() + "/" + file, failure);
  return module ? reinterpret_cast<Fn>(systemModuleLoader().symbol(module, name)) : nullptr;
}

void setCorruptMidJoinsAnswer(int answer) {
  // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test runs
  // on. The fixture's destructor sets the answer back to 0, so a test may leave its own answer
  // standing.
  auto set = moduleSymbol<void (*)(int)>("Mauvel.so", "zolmoSetCorruptMidJoinsAnswer");
  ASSERT_NE(set, nullptr);
  set(answer);
}

// A test changes m_doc between begin() and end(), then calls storedAndRead() or refusalAt() with a
// version. Both store m_shell under that version and read the bytes into a new shell, where the
// upgrade runs. The source document is not upgraded by this, so one test can store it at many
// versions.
class DocumentUpgradeTest : public ::testing::Test {
protected:
  DocumentUpgradeTest() {
    // Which module functions are found is state outside the fixture. It is reset here, and the
    // hiding is lifted in the destructor, so that a name hidden by one test does not reach the
    // next.
    registerTesting::resetDllFncResolution();
    for (const char* file : {"Brisko.so", "Mauvel.so"}) {
      auto set =
          moduleSymbol<void (*)(void (*)(const char*, ADocument*))>(file, "zolmoSetUpgradeLog");
      // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and cannot
      // be used in a constructor. The code therefore goes on after a failure and has to test the
      // pointer itself before calling it.
      EXPECT_NE(set, nullptr) << file;
      if (set) set(&noteCall);
    }
    // The log is attached before the first document is made. Whatever that adds to it does no
    // harm, since storedAndRead() clears the log before it reads.
    s_log = &m_log;
    documentUpgradeTesting::setRowTrace(&noteRow);
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  ~DocumentUpgradeTest() override {
    // Goes first, because m_log is about to be destroyed while the modules still hold the pointer
    // to noteCall(). The null check there turns a late call, for instance while the shells are
    // torn down, into nothing.
    s_log = nullptr;
    documentUpgradeTesting::setRowTrace(nullptr);
    registerTesting::hideDllFnc(nullptr);
    setCorruptMidJoinsAnswer(0);
    // Debug modes are global, and the tests that switch one on do not switch it off again. Without
    // this the load-corrupt mode, for example, would still be on in the next test.
    DebugModeTable::clearAll();
  }

  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  void end() {
    // Regenerates while the transaction is still open, so the work caused by the test's own edits
    // is done before the document is stored.
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }
  // The element has its id as soon as this returns, so tests can write add(kStairs)->id() in one
  // go. They also go on using the pointer after end().
  UpgElem* add(ElementId category) {
    auto* e = new UpgElem(ControlledDocAccess(m_doc), category);
    m_doc->addElement(e);
    return e;
  }

  /// The document as a program of data version `version` would have stored it.
  std::string storedAs(uint32_t version) {
    // The override lasts until this function returns, so the store runs under the old version and
    // the later read in storedAndRead() does not.
    archiveTesting::StoredVersionOverride old("ADocument", version);
    CArchive stored(CArchive::store);
    m_shell.Serialize(stored);
    return stored.getBuffer();
  }
  /// The document stored as `version` and read back; the log holds what the read did.
  ADocument* storedAndRead(uint32_t version) {
    const std::string bytes = storedAs(version);
    // Cleared after the store and before the read, so that what storing adds to the log cannot be
    // taken for the upgrade's doing.
    m_log.calls.clear();
    m_log.rows.clear();
    m_log.checksDuringCalls.clear();
    CArchive ar(CArchive::load, bytes);
    // The shell is kept until the test ends because the caller gets a bare pointer to its
    // document. Holding it by unique_ptr keeps earlier documents in place when the vector grows,
    // so a test can compare two of them.
    m_readers.push_back(std::make_unique<MFCDoc>());
    // An exception is not caught here: a refused read ends the test as a failure. Tests that
    // expect a refusal go through refusalAt().
    m_readers.back()->Serialize(ar);
    return m_readers.back()->getADocument();
  }
  /// The reason a read of the document stored as `version` is refused ("" when it is not).
  std::string refusalAt(uint32_t version) {
    const std::string bytes = storedAs(version);
    m_log.calls.clear();
    m_log.rows.clear();
    try {
      CArchive ar(CArchive::load, bytes);
      MFCDoc reader;
      reader.Serialize(ar);
    } catch (const Archive::Exception& e) {
      // An Archive::Exception counts as a refusal; an exception of an unrelated type escapes and
      // fails the test. The text is copied into the returned string before the exception object
      // goes away.
      return e.what();
    }
    return "";
  }
  std::vector<std::string> callsNamed(const std::string& name) const {
    std::vector<std::string> out;
    // The bracket belongs to what is compared, so a longer function name that begins with the same
    // letters does not match. The entries come back whole, with their arguments and step key.
    for (const std::string& c : m_log.calls)
      if (c.rfind(name + "(", 0) == 0) out.push_back(c);
    return out;
  }

  UpgradeLog m_log;
  // Declared before the shells and thus destroyed after them, so it is still there while they are
  // torn down. Tests read the captured texts through reports().
  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  // Borrowed from m_shell, which owns the document; it is not to be deleted here.
  ADocument* m_doc = nullptr;
  std::vector<std::unique_ptr<MFCDoc>> m_readers;
};

// The thresholds of the rows that run below a stored version, by row.
const std::map<int, int> kBelow = {
    {1, 87},   {2, 118},  {3, 117},  {4, 45},   {5, 46},   {6, 47},   {7, 48},   {8, 49},
    {9, 50},   {10, 51},  {11, 52},  {12, 53},  {13, 54},  {14, 119}, {15, 55},  {16, 56},
    {17, 57},  {18, 58},  {19, 59},  {20, 60},  {21, 61},  {22, 63},  {23, 64},  {24, 66},
    {25, 69},  {26, 70},  {27, 72},  {28, 73},  {29, 74},  {30, 75},  {31, 77},  {32, 78},
    {33, 79},  {34, 80},  {35, 82},  {36, 83},  {37, 84},  {38, 85},  {39, 86},  {40, 88},
    {41, 89},  {42, 91},  {43, 94},  {44, 95},  {45, 96},  {46, 98},  {47, 99},  {49, 100},
    {50, 101}, {51, 103}, {52, 104}, {53, 105}, {54, 106}, {55, 107}, {56, 108}, {57, 112},
    {58, 113}, {59, 114}, {60, 115}, {61, 116}, {62, 120}, {64, 120}, {65, 122}, {66, 123}};

// Works out which rows must run for a stored version. Rows in kBelow run strictly below their
// threshold. Three rows are not in that table: 48 runs at any version, 63 from 118 to 120, and 67
// when the named sketch plane mode is on. At 123 no threshold is left, which gives {48}, or {48,
// 67} with the mode.
std::vector<int> expectedRows(int version, bool namedSketchPlanes) {
  std::vector<int> rows;
  for (int row = 1; row <= 67; ++row) {
    auto it = kBelow.find(row);
    bool runs = it != kBelow.end() ? version < it->second
                : row == 48        ? true
                : row == 63        ? version >= 118 && version <= 120
                                   : namedSketchPlanes;
    if (runs) rows.push_back(row);
  }
  return rows;
}

TEST_F(DocumentUpgradeTest, EachRowRunsBelowItsThresholdInTheTablesOrder) {
  // Each threshold is tried at its own value, where the row must be out, and one below, where it
  // must run. The listed extras cover the edges of row 63's range, and the set drops duplicates
  // such as the 120 shared by rows 62 and 64.
  std::set<int> versions = {44, 118, 119, 120, 121, 122, 123};
  for (const auto& [row, below] : kBelow) {
    versions.insert(below);
    versions.insert(below - 1);
  }
  for (int version : versions) {
    ADocument* read = storedAndRead(static_cast<uint32_t>(version));
    ASSERT_NE(read, nullptr) << version;
    EXPECT_EQ(m_log.rows, expectedRows(version, false)) << "stored at " << version;
  }
  // The Part's own example: stored at 117.
  storedAndRead(117);
  // Row 3 is out because 117 is not below its own threshold of 117, and row 63 is out because its
  // range starts at 118.
  EXPECT_EQ(m_log.rows, (std::vector<int>{2, 14, 48, 62, 64, 65, 66}));
  // A document of this version still loses its dummy walls, and is regenerated.
  storedAndRead(123);
  EXPECT_EQ(m_log.calls, (std::vector<std::string>{"removeDummyWalls()"}));
  // Row 67 depends on this mode and not on the version, so the same version 123 now gives one row
  // and one call more. The mode stays on until the destructor clears it.
  DebugModeTable::setMode(debugMode::kUpgradeNamedSketchPlanes, true);
  storedAndRead(123);
  EXPECT_EQ(m_log.rows, (std::vector<int>{48, 67}));
  EXPECT_EQ(m_log.calls, (std::vector<std::string>{"removeDummyWalls()",
                                                   "upgradeFamiliesForNamedSketchPlanes()"}));
}

TEST_F(DocumentUpgradeTest, TheModulesAreCalledInOrderWithTheirArgumentsAndStepKeys) {
  // 44 is below the lowest threshold, 45, so every row in kBelow runs and the list is at its
  // longest. The key after the @ equals a threshold in kBelow, as 52 is row 11's. The number
  // passed to cleanupWallFamilyHeightOptions is the stored version, so it follows the file.
  ADocument* read = storedAndRead(44);
  ASSERT_NE(read, nullptr);
  const std::vector<std::string> expected = {
      "updateJoinOrders()",
      "upgradeSketchPlaneRefs()",
      "updateMakeFloorConsistent()",
      "updateInvalidFamilyContents()",
      "createProjectBrowser(true)@52",
      "createDefaultColorFillSymbol(true)@53",
      "addElevAttributes(true)@54",
      "initializeDefaultGapToElts()",
      "upgradeElementsWithMutilineText()",
      "upgradeLevelAssocIds(true)",
      "addDefaultRailingType(true)@61",
      "upgradeSectionsToViewersExported()",
      "removeObsoleteClippingFromPlanViewers()@64",
      "upgradeViewportAttrAndTags()@64",
      "upgradeTitleblocksExported()@64",
      "upgradeCalloutAttrAndTags()@64",
      "removeOldDatumLevelAttr()",
      "upgradeFamiliesForNewCurSketchPlanes()",
      "cleanupWallFamilyHeightOptions(44)@72",
      "addDefaultRampType(true)@73",
      "upgradeFamilyUserParams()@75",
      "upgradeLevelAssocIds(false)",
      "makeAllPlansConsistentWithLevels()",
      "convertStairsGLinesToCurveElems()",
      "upgradeUserParams()@83",
      "cleanupWallFamilyHeightOptions(44)",
      "upgradeCurtainFamRefPerpIds()",
      "fixInvalidUptoLevels()",
      "removeEmptySketchElems()",
      "renameFamilySections()",
      "fixInvalidElevSketchRefPlanes()",
      "resetElevAttributes()",
      "trackFillPatterns()",
      "updateAllSectionViewersExported()",
      "removeDummyWalls()",
      "updateCorruptMidJoins()",
      "cleanUpUnusedFamSyms()",
      "upgradeOldSymbolsNamedDefault()",
      "removeCeilingAndFloorDefaultHeight()",
      "addBalusterRailType(true)@104",
      "moveStairsAttributesProperties()",
      "moveRampAttributesProperties()",
      "addLeaderStyle(true)@106",
      "fixWallBaseElevation()",
      "removeColonsFromViewNames()",
      "upgradeSketchPlaneOnDatumPlaneRefs()",
      "upgradeFormerlyBuiltInFamilyParams()@122",
      "updateLurkingEvilInIPFSketches()",
  };
  EXPECT_EQ(m_log.calls, expected);
  // The dependency checks are off for every call.
  EXPECT_TRUE(std::none_of(m_log.checksDuringCalls.begin(), m_log.checksDuringCalls.end(),
                           [](bool on) { return on; }));

  // Between 72 and 83 the wall family options are cleaned once, without a key; the level
  // ids are upgraded once, with false, from 60 to 76.
  storedAndRead(72);
  // At 44 this function was called twice, once under key 72 and once without a key. At 72 the
  // keyed call drops out, since 72 is not below 72, and the remaining call carries the new stored
  // version as its argument.
  EXPECT_EQ(callsNamed("cleanupWallFamilyHeightOptions"),
            (std::vector<std::string>{"cleanupWallFamilyHeightOptions(72)"}));
  // 60 lies past the row that passes true, which ran at 44, but is still low enough for the later
  // row that passes false.
  storedAndRead(60);
  EXPECT_EQ(callsNamed("upgradeLevelAssocIds"),
            (std::vector<std::string>{"upgradeLevelAssocIds(false)"}));
}

TEST_F(DocumentUpgradeTest, TheFrameRestoresWhatItChangedAndEndsTheEpisode) {
  // Switched on beforehand so that both halves show: off at the first module call, and on again
  // once the read is over. Started with the mode off, a frame that forgot to restore it would go
  // unnoticed.
  DebugModeTable::setMode(debugMode::kCheckDependencies, true);
  ADocument* read = storedAndRead(100);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(DebugModeTable::isSet(debugMode::kCheckDependencies)) << "set again afterwards";
  EXPECT_FALSE(m_log.checksDuringCalls.empty());
  EXPECT_FALSE(m_log.checksDuringCalls.front());
  EXPECT_FALSE(read->isLoading());
  EXPECT_FALSE(read->getElemTable().isInUpgrade());
  EXPECT_FALSE(read->isDocumentCorrupt());
  EXPECT_TRUE(callsNamed("clearSketchModeOnLoad").empty()) << "only on the corrupt path";
}

TEST_F(DocumentUpgradeTest, InTheLoadCorruptModeTheDocumentIsMarkedCorruptInsteadOfRegenerated) {
  DebugModeTable::setMode(debugMode::kLoadCorruptDocuments, true);
  ADocument* read = storedAndRead(122);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->isDocumentCorrupt());
  // The text is compared with the last entry, so this call has to come after whatever the rows
  // called before it.
  EXPECT_EQ(m_log.calls.back(), "clearSketchModeOnLoad()");
  const std::vector<std::string> warnings = m_warnings.reports();
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("Load corrupt documents is set.  Loading document without "
                                 "upgrading.  The document is not valid until a successful "
                                 "Debug/Regen All.  This is an alert message, not a bug."),
            std::string::npos)
      << warnings.back();
  EXPECT_FALSE(read->isLoading());
}

TEST_F(DocumentUpgradeTest, AMissingModuleFunctionRefusesTheLoadNamingIt) {
  // Each version is one at which the row with the hidden function runs: 86 is just below 87, 103
  // just below 104, and removeDummyWalls is called even at 123. The message must name the module
  // with the ending .dll, although the fixture loads the .so files.
  struct Case {
    const char* hidden;
    uint32_t version;
    const char* module;
  } cases[] = {{"updateJoinOrders", 86, "Mauvel.dll"},
               {"addBalusterRailType", 103, "Brisko.dll"},
               {"removeDummyWalls", 123, "Brisko.dll"}};
  for (const Case& c : cases) {
    registerTesting::hideDllFnc(c.hidden);
    const std::string why = refusalAt(c.version);
    EXPECT_NE(why.find(c.hidden), std::string::npos) << why;
    EXPECT_NE(why.find(c.module), std::string::npos) << why;
  }
  registerTesting::hideDllFnc(nullptr);
  // A function whose row does not run is never asked for.
  registerTesting::hideDllFnc("updateJoinOrders");
  // 87 is the first version at which the row calling updateJoinOrders is out, so the read succeeds
  // although the function is still hidden.
  EXPECT_EQ(refusalAt(87), "");
}

TEST_F(DocumentUpgradeTest, CorruptMidJoinsRefuseTheLoadBelowOneHundred) {
  // The answer holds for both reads below, so the version alone makes the difference: 99 is the
  // last one below the threshold of 100.
  setCorruptMidJoinsAnswer(1);
  EXPECT_NE(refusalAt(99).find("joins"), std::string::npos);
  EXPECT_EQ(refusalAt(100), "") << "the row does not run from 100 on";
}

/// A refused upgrade unwinds: the step, the tracker, the checks and the loading flag; the
/// failures and the episode are left alone.
TEST_F(DocumentUpgradeTest, ARefusedUpgradeUnwindsItsFrame) {
  DebugModeTable::setMode(debugMode::kCheckDependencies, true);
  registerTesting::hideDllFnc("addLeaderStyle");
  // Runs the upgrade directly on the live document, because a document read through a shell would
  // be gone with the exception and could not be looked at. At 105 the row below 106 runs, and
  // addLeaderStyle is called under step key 106, so the failure strikes while a step is open.
  EXPECT_THROW(upgradeDocument(m_doc, 105), Archive::Exception);
  EXPECT_TRUE(DebugModeTable::isSet(debugMode::kCheckDependencies));
  EXPECT_FALSE(m_doc->isLoading());
  EXPECT_FALSE(m_doc->getElemTable().isInUpgrade());
  EXPECT_FALSE(m_doc->getElemTable().isInUpgradeStep());
  // The program goes on: the document still takes a transaction.
  begin();
  add(kWalls);
  end();
}

// --- the program's own rows ------------------------------------------------------------------

TEST_F(DocumentUpgradeTest, StairsRoomsAndRoofsAreTrackedFromTheirThresholds) {
  begin();
  ElementId stairs = add(kStairs)->id(), room = add(kRooms)->id(), roof = add(kRoofs)->id();
  add(kWalls);
  end();
  // Shows that the tracking record found in a read document was made by the upgrade and did not
  // come from the stored file.
  ASSERT_EQ(AppInfo::getAppInfo(m_doc, AIT_ElementTracking), nullptr) << "a new document has none";
  struct Case {
    // The flags follow from three thresholds: stairs are tracked below 45, rooms below 91 and
    // roofs below 113. Each is tried at its threshold and one below, so at 45 the stairs drop out
    // while rooms and roofs stay.
    uint32_t version;
    bool stairs, rooms, roofs;
  } cases[] = {{44, true, true, true},    {45, false, true, true},   {90, false, true, true},
               {91, false, false, true},  {112, false, false, true}, {113, false, false, false},
               {114, false, false, false}};
  for (const Case& c : cases) {
    ADocument* read = storedAndRead(c.version);
    ASSERT_NE(read, nullptr);
    auto* tracking = getAppInfoAs<ElementTracking>(read, AIT_ElementTracking);
    // The stairs row below 114 makes the record even when it has nothing to track.
    ASSERT_EQ(tracking != nullptr, c.version < 114) << c.version;
    if (!tracking) continue;
    const std::pair<ElementId, ElementId> expected[] = {{kStairs, c.stairs ? stairs : ElementId()},
                                                        {kRooms, c.rooms ? room : ElementId()},
                                                        {kRoofs, c.roofs ? roof : ElementId()}};
    for (const auto& [category, id] : expected) {
      const qel::Set<ElementId>* set = tracking->getElemsOfType(category, ElemOrSymbol(1));
      if (!id.isValid()) {
        // A type that is not tracked has no set at all. That differs from a tracked type with
        // nothing in it, whose set exists and is empty.
        EXPECT_EQ(set, nullptr) << c.version << " " << category.asInt();
        continue;
      }
      ASSERT_NE(set, nullptr) << c.version << " " << category.asInt();
      // Compares the whole set, so a wall or any other element collected by mistake would show up
      // as well.
      EXPECT_EQ(*set, qel::Set<ElementId>{id}) << c.version << " " << category.asInt();
    }
  }
}

TEST_F(DocumentUpgradeTest, ElementsOfMissingFamiliesAreDeleted) {
  begin();
  UpgElem* family = add(kWalls); // an element that is no family
  UpgElem* inNoFamily = add(kWalls);
  UpgElem* inMissing = add(kWalls);
  UpgElem* inNonFamily = add(kWalls);
  // An id that no element of the document has, so the family counts as lost.
  inMissing->setFamily(ElementId(987654));
  inNonFamily->setFamily(family->id());
  end();
  const ElementId kept = inNoFamily->id(), missing = inMissing->id(), nonFamily = inNonFamily->id();
  // Two rows delete orphans, one below 58 and one below 120. At 57 both run; at 58 and 119 the
  // later one has to do it alone; at 120 neither runs and the damaged elements stay.
  struct Case {
    uint32_t version;
    bool missingKept, nonFamilyKept;
  } cases[] = {{57, false, false}, {58, false, false}, {119, false, false}, {120, true, true}};
  for (const Case& c : cases) {
    ADocument* read = storedAndRead(c.version);
    ASSERT_NE(read, nullptr);
    // An element that names no family is not an orphan and has to survive at every version tried.
    EXPECT_NE(read->getElement(kept), nullptr) << c.version;
    EXPECT_EQ(read->getElement(missing) != nullptr, c.missingKept) << c.version;
    EXPECT_EQ(read->getElement(nonFamily) != nullptr, c.nonFamilyKept) << c.version;
  }
}

TEST_F(DocumentUpgradeTest, AStyleDeletedWithItsMissingFamilyRefusesTheStepThatResetsIt) {
  // A damaged family id sends a built-in category's style element away with the orphans
  // (row 18); a later row that resets that category's style refuses the document, naming
  // itself and the category, instead of stopping the program.
  struct Case {
    int category;
    uint32_t version;
    int row; // 0: the read succeeds
  };
  // Row 18 runs below 58, so at 44 and 57 the style is already deleted when the named row comes to
  // reset it. At 58 row 18 is out, and the resetting rows still find the style. The orphan then
  // goes with row 62, after them, and the read succeeds.
  const Case cases[] = {
      {-2000515, 44, 44}, // View Title
      {-2000460, 57, 29}, // Door Tag
      {-2001320, 57, 41}, // Structural Framing
      {-2000515, 58, 0},  // the orphans go only after the last reset (row 62)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.category) + " stored as " + std::to_string(c.version));
    MFCDoc shell;
    shell.OnNewDocument(UT_Metric);
    ADocument* doc = shell.getADocument();
    GStyleElem* style = nullptr;
    ElemRecIterTestTrue all;
    ElemRecIterAll it(all);
    // Goes through the whole element table, because the style is sought by the category it serves
    // and not by an id known beforehand. The loop does not stop at a match, so the last one would
    // count.
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
      if (auto* s = dynamic_cast<GStyleElem*>(it.getElement());
          s && s->getCategoryForStyle() == ElementId(c.category))
        style = s;
    ASSERT_NE(style, nullptr);
    doc->beginUndoTransaction(kName, ElementId(), false);
    // Does the damage to a document made for this case alone, since it cannot be taken back. The
    // transaction is opened and closed by hand because begin() and end() work on m_doc.
    style->setFamilyId(ElementId(987654));
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
    std::string why;
    {
      archiveTesting::StoredVersionOverride old("ADocument", c.version);
      CArchive stored(CArchive::store);
      shell.Serialize(stored);
      try {
        CArchive ar(CArchive::load, stored.getBuffer());
        MFCDoc reader;
        reader.Serialize(ar);
      } catch (const Archive::Exception& e) {
        why = e.what();
      }
    }
    if (c.row == 0) {
      EXPECT_EQ(why, "");
      continue;
    }
    EXPECT_NE(why.find("upgrade step " + std::to_string(c.row)), std::string::npos) << why;
    EXPECT_NE(why.find("category " + std::to_string(c.category)), std::string::npos) << why;
  }
}

TEST_F(DocumentUpgradeTest, RecordsOfTheObsoleteTypeAreRemovedBelowEightyFive) {
  begin();
  auto* first = new UpgObsoleteRecord(m_doc);
  AppInfo::addAppInfo(m_doc, first);
  end();
  // A second record of type 11 next to the first, as older documents may hold.
  auto count11 = [](const ADocument* doc) {
    int n = 0;
    // Walks the whole array and counts, where a lookup by type would give a single record. A row
    // that removed one of several records would therefore still be caught.
    for (int i = 0; i < doc->getAppInfoArr().size(); ++i)
      if (doc->getAppInfoArr()[i]->getInfoType() == 11) ++n;
    return n;
  };
  // Both versions are stored from the same document, so the record is there in each file. At 85 it
  // stays, because 85 is not below 85.
  EXPECT_EQ(count11(storedAndRead(85)), 1);
  EXPECT_EQ(count11(storedAndRead(84)), 0);
}

TEST_F(DocumentUpgradeTest, CategoriesNamedTagsAreRemovedBelowSeventyFour) {
  CategoryTableInterface* table = m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  begin();
  std::map<std::wstring, ElementId> ids;
  for (const wchar_t* name : {L"Tags", L"tags", L"Tags "}) {
    Owner<Category> category(new Category(ElementId(), AString(name), CategoryType(1), 0));
    // The category and its style are moved into the table, and the new id is kept by name to find
    // the category again in the copies. The three names differ in case or by a trailing blank,
    // which shows that the name is compared exactly.
    ids[name] = table->addCategory(std::move(category), Owner<GStyle>(new GStyle()), ElementId());
  }
  end();
  for (uint32_t version : {73u, 74u}) {
    ADocument* read = storedAndRead(version);
    ASSERT_NE(read, nullptr);
    const CategoryTableInterface* categories = read->getStyleSettings().getCategoryTable();
    // Compares two truths: the category must be gone exactly when the version is below 74.
    EXPECT_EQ(categories->getCategory(ids[L"Tags"]) == nullptr, version < 74) << version;
    EXPECT_NE(categories->getCategory(ids[L"tags"]), nullptr) << version;
    EXPECT_NE(categories->getCategory(ids[L"Tags "]), nullptr) << version;
  }
}

TEST_F(DocumentUpgradeTest, TwoCopiesUpgradedApartGiveTheirNewElementsEqualHistories) {
  // The rail type row makes two elements under an assigner of its own.
  m_log.work["addBalusterRailType"] = [this](ADocument* doc) {
    UpgradeElementHistoryAssigner assigner(doc);
    // This work runs inside the row's call of addBalusterRailType, so its two elements are made in
    // the upgrade step with key 104.
    assigner.setIntKey(7);
    for (int i = 0; i < 2; ++i) doc->addElement(new UpgElem(ControlledDocAccess(doc), kWalls));
    assigner.assignIncreasingIntegerSequence();
  };
  auto histories = [](ADocument* doc) {
    std::vector<UpgradeElementHistory> out;
    for (const UpgradeElementHistoryRec& rec : doc->getElemTable().getUpgradeHistories().records())
      out.push_back(rec.m_history);
    return out;
  };
  // The source document is stored and read twice, which gives two independent upgrades. Both
  // shells stay in m_readers, so the two documents can be compared side by side.
  ADocument* first = storedAndRead(103);
  ADocument* second = storedAndRead(103);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::vector<UpgradeElementHistory> a = histories(first), b = histories(second);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a, b);
  // The history holds the key of the step that made the element, 104, and not the stored version
  // 103.
  EXPECT_EQ(a[0].m_docVersion, 104);
  for (const std::string& w : m_warnings.reports())
    EXPECT_EQ(w.find("require history keys"), std::string::npos) << w;
}

} // namespace

namespace {

TEST_F(DocumentUpgradeTest, MissingCategoryStylesComeBackKeyedByTheirObjectStyle) {
  const ElementId category(-2000014);
  CategoryTableInterface* table = m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  begin();
  // Takes away one built-in style, so that exactly one is missing when the upgrade looks for them.
  // This is why a single history record is expected further down.
  table->removeBuiltInCategory(category);
  end();
  ASSERT_EQ(table->getGStyle(category), nullptr);
  for (uint32_t version : {116u, 117u}) {
    ADocument* read = storedAndRead(version);
    ASSERT_NE(read, nullptr);
    const CategoryTableInterface* categories = read->getStyleSettings().getCategoryTable();
    ASSERT_EQ(categories->getGStyle(category) != nullptr, version < 117) << version;
    if (version >= 117) continue;
    // The style's element carries its object style in its upgrade history.
    std::vector<UpgradeElementHistory> made;
    for (const UpgradeElementHistoryRec& rec : read->getElemTable().getUpgradeHistories().records())
      made.push_back(rec.m_history);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].m_docVersion, 117);
    ASSERT_EQ(made[0].m_keys.size(), 1);
    // The key is worked out from the category alone and not from the id the new element happened
    // to get, so copies upgraded apart arrive at the same key.
    EXPECT_EQ(made[0].m_keys[0].m_intKey, objectStyleIdFromCategoryId(category).asInt());
  }
}

} // namespace

/// A view of a chosen type.
class UpgView : public DBView {
  DECLARE_SERIAL(UpgView)
public:
  UpgView() = default;
  UpgView(ADocument* doc, ViewType type) : DBView(doc, ElementId(), ElementId()), m_type(type) {}
  ViewType getViewType() const override { return m_type; }
  // Stored through describe(), because the upgrade asks the read copy for its view type. Otherwise
  // each view would come back as VT_ThreeD, and the drafting view test would have no drafting
  // view.
  ViewType m_type = VT_ThreeD;
};
IMPLEMENT_SERIAL(UpgView, DBView)
ADDTable UpgView::describe() { return ADDTable(1).field<&UpgView::m_type>("m_type"); }

/// An element that refers to geometry of others.
class UpgRefElem : public Element {
  DECLARE_SERIAL(UpgRefElem)
public:
  UpgRefElem() = default;
  explicit UpgRefElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  // The reference that the row below 56 rewrites, provided the stairs it points into are tracked.
  GeomRef m_toStairs;
  // The control: a reference to an element that is no stairs has to come back unchanged at each
  // version tried.
  GeomRef m_toWall;
};
IMPLEMENT_SERIAL(UpgRefElem, Element)
ADDTable UpgRefElem::describe() {
  return ADDTable(1)
      .field<&UpgRefElem::m_toStairs>("m_toStairs")
      .field<&UpgRefElem::m_toWall>("m_toWall");
}

/// An element whose part before a regeneration always fails.
class UpgFailingElem : public Element {
  DECLARE_SERIAL(UpgFailingElem)
public:
  UpgFailingElem() = default;
  explicit UpgFailingElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  // Fails just while m_fail is set, so the same class can be added as a harmless element first and
  // made to fail afterwards.
  Err preRegenUpdate(ADocument*) override { return m_fail ? ErrFailure : ErrSuccess; }
  // Stored as well, so that the copy read from the file fails its regeneration too and not just
  // the element in the source document.
  bool m_fail = false;
};
IMPLEMENT_SERIAL(UpgFailingElem, Element)
ADDTable UpgFailingElem::describe() { return ADDTable(1).field<&UpgFailingElem::m_fail>("m_fail"); }

namespace {

TEST_F(DocumentUpgradeTest, A3dViewWithoutCameraRefusesTheLoadWhereItsNameIsTakenFromTheCamera) {
  begin();
  auto* view = new UpgView(m_doc, VT_ThreeD);
  // Takes the view's viewer away. The row below 51 names a 3D view after its camera, and without
  // one it refuses the file, naming the view's element id.
  view->setViewerId(ElementId());
  end();
  const std::string why = refusalAt(50);
  EXPECT_NE(why.find("element " + std::to_string(view->id().asInt())), std::string::npos) << why;
  EXPECT_NE(why.find("camera"), std::string::npos) << why;
  EXPECT_EQ(refusalAt(51), "") << "from 51 on views keep their names";
}

TEST_F(DocumentUpgradeTest, AFailedRegenerationRefusesTheLoadAndUnwinds) {
  begin();
  auto* failing = new UpgFailingElem(ControlledDocAccess(m_doc));
  m_doc->addElement(failing);
  failing->m_fail = true;
  end();
  // The work below gets this id and not the pointer: the upgrade runs on another document, where
  // the element read back is a different object under the same id.
  const ElementId id = failing->id();
  // A row touches the element, so that the closing regeneration has it to do.
  m_log.work["removeDummyWalls"] = [id](ADocument* doc) {
    doc->markAtomTouched(AtomType::Finish, id, -1);
  };
  // At 123 row 48 alone runs, but it calls removeDummyWalls, which touches the element. So the
  // failure comes from the regeneration that closes the upgrade and not from a row.
  EXPECT_NE(refusalAt(123).find("could not be regenerated"), std::string::npos);

  DebugModeTable::setMode(debugMode::kCheckDependencies, true);
  // Run on the live document this time, so that its flags can be looked at after the exception.
  EXPECT_THROW(upgradeDocument(m_doc, 123), Archive::Exception);
  EXPECT_TRUE(DebugModeTable::isSet(debugMode::kCheckDependencies));
  EXPECT_FALSE(m_doc->isLoading());
  EXPECT_FALSE(m_doc->getElemTable().isInUpgrade());
  // In the load-corrupt mode nothing is regenerated, and the document opens corrupt.
  DebugModeTable::setMode(debugMode::kLoadCorruptDocuments, true);
  ADocument* read = storedAndRead(123);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->isDocumentCorrupt());
}

TEST_F(DocumentUpgradeTest, TheObsoleteCategorysPenGoesToTheCutStylesBelowEightyThree) {
  const ElementId obsolete(-2000058);
  const ElementId cut[] = {ElementId(-2000012), ElementId(-2000033), ElementId(-2000036),
                           ElementId(-2000039)};
  CategoryTableInterface* table = m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  begin();
  // Pen 9 is the mark that is followed: below 83 the four cut styles must show it, and from 83 on
  // they must keep the pens noted in the map before.
  table->addBuiltInCategory(
      obsolete, Owner<GStyle>(new GStyle(9, ColorId(-49), LineStyleId(-1), MaterialId(-1))));
  end();
  ASSERT_NE(table->getGStyle(obsolete), nullptr);
  std::map<int, int32_t> before;
  for (ElementId id : cut) before[id.asInt()] = table->getGStyle(id)->getPenNumber();
  for (uint32_t version : {82u, 83u}) {
    ADocument* read = storedAndRead(version);
    ASSERT_NE(read, nullptr);
    const CategoryTableInterface* categories = read->getStyleSettings().getCategoryTable();
    // The obsolete style is gone at both versions, even at 83 where its pen is not passed on.
    // Below 83 the pen therefore has to be read before the style is removed.
    EXPECT_EQ(categories->getGStyle(obsolete), nullptr) << "obsolete styles go at " << version;
    for (ElementId id : cut)
      EXPECT_EQ(categories->getGStyle(id)->getPenNumber(), version < 83 ? 9 : before[id.asInt()])
          << version << " " << id.asInt();
  }
}

TEST_F(DocumentUpgradeTest, TheSketchLineColourIsPutBackBelowFortyEight) {
  ColorData* held =
      m_doc->getStyleSettingsForWrite()->getColorTableForWrite().colorDataInPlace(ColorId(-58));
  ASSERT_NE(held, nullptr);
  // Changes the entry inside the colour table itself, so it is stored as it stands. The upgrade
  // either overwrites it, at 47, or leaves it, at 48.
  held->setColor(0x123456);
  for (uint32_t version : {47u, 48u}) {
    ADocument* read = storedAndRead(version);
    ASSERT_NE(read, nullptr);
    ColorData data;
    ASSERT_TRUE(read->getStyleSettings().getColorTable().getColorData(ColorId(-58), &data));
    EXPECT_EQ(data.getColor(), version < 48 ? 0x00FF00E1u : 0x123456u) << version;
  }
}

TEST_F(DocumentUpgradeTest, ReferencesIntoStairsPointAtTheWholeStairsBelowFiftySix) {
  begin();
  UpgElem* stairs = add(kStairs);
  UpgElem* wall = add(kWalls);
  auto* refs = new UpgRefElem(ControlledDocAccess(m_doc));
  // The last tag of the list is the geometry tag and the ones before it are intermediate: {1, 2,
  // 5} gives tag 5 and two intermediate tags, as the assertions below confirm.
  refs->m_toStairs = GeomRef(stairs->id(), Arr<int>{1, 2, 5}, true, GeomRef::EndPoint);
  refs->m_toWall = GeomRef(wall->id(), Arr<int>{3, 4}, false, GeomRef::StartPoint);
  m_doc->addElement(refs);
  end();
  const ElementId id = refs->id();
  const GeomRef stored = refs->m_toStairs, toWall = refs->m_toWall;
  ASSERT_EQ(stored.getGeomTag(), 5);
  ASSERT_EQ(stored.getIntermediateTags().size(), 2);
  struct Case {
    uint32_t version;
    bool rewritten;
  } cases[] = {{44, true}, {55, false}, {56, false}};
  // Stored at 55 the stairs are not tracked (their tracking starts below 45), so nothing
  // changes; at 56 the row does not run.
  for (const Case& c : cases) {
    ADocument* read = storedAndRead(c.version);
    ASSERT_NE(read, nullptr);
    auto* upgraded = dynamic_cast<UpgRefElem*>(read->getElement(id));
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->m_toWall, toWall) << c.version;
    if (!c.rewritten) {
      EXPECT_EQ(upgraded->m_toStairs, stored) << c.version;
      continue;
    }
    // The reference now means the whole stairs: tag 0 and no intermediate tags. The element, the
    // end point and the in-symbol flag have to survive the change.
    EXPECT_EQ(upgraded->m_toStairs.getGeomTag(), 0);
    EXPECT_TRUE(upgraded->m_toStairs.getIntermediateTags().isEmpty());
    EXPECT_TRUE(upgraded->m_toStairs.getInSymbol());
    EXPECT_EQ(upgraded->m_toStairs.getPoint(), GeomRef::EndPoint);
    EXPECT_EQ(upgraded->m_toStairs.getElementId(), stairs->id());
  }
}

TEST_F(DocumentUpgradeTest, ADraftingViewWithoutSheetGetsOneKeyedByItsId) {
  auto sheetsShowing = [](ADocument* doc, ElementId view) {
    std::vector<ElementId> out;
    ElemRecIterTestTrue all;
    ElemRecIterAll it(all);
    // Looks for sheets by what they show: a drawing counts when it has a drafting viewport and
    // that viewport holds the given view. Drawings without such a viewport are passed over.
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
      if (auto* sheet = dynamic_cast<DBDrawing*>(it.getElement()))
        if (Viewport* viewport = sheet->getDraftingViewport())
          if (viewport->getDBViewId() == view) out.push_back(sheet->id());
    return out;
  };
  begin();
  auto* drafting = new UpgView(m_doc, ViewType(6));
  auto* plan = new UpgView(m_doc, ViewType(1));
  end();
  const ElementId draftingId = drafting->id(), planId = plan->id();
  // A drafting view made now comes with its sheet; older documents held views without one.
  begin();
  // The list of sheets is complete before the first one is deleted, because the loop's range is
  // worked out once. Deleting while walking the element table would change it under the iterator.
  for (ElementId sheet : sheetsShowing(m_doc, draftingId)) m_doc->deleteElementAndChildren(sheet);
  end();
  // Makes sure that deleting the sheet did not take the view along; without the view the upgrade
  // would have nothing to repair.
  ASSERT_NE(m_doc->getElement(draftingId), nullptr);
  ASSERT_TRUE(sheetsShowing(m_doc, draftingId).empty());
  ADocument* read = storedAndRead(118);
  ASSERT_NE(read, nullptr);
  const std::vector<ElementId> sheets = sheetsShowing(read, draftingId);
  ASSERT_EQ(sheets.size(), 1u);
  Viewport* viewport = dynamic_cast<DBDrawing*>(read->getElement(sheets[0]))->getDraftingViewport();
  // The link has to hold both ways: the viewport shows the view, and the view knows the id of that
  // viewport.
  EXPECT_EQ(dynamic_cast<DBView*>(read->getElement(draftingId))->getSheetViewportId(),
            viewport->id());
  EXPECT_TRUE(sheetsShowing(read, planId).empty()) << "only drafting views get a sheet";
  // The sheet and its viewport are keyed by the view, counting up in creation order.
  std::vector<int> intKeys;
  for (const UpgradeElementHistoryRec& rec : read->getElemTable().getUpgradeHistories().records()) {
    // Other rows also run at 118 and may leave histories of their own, so just the records of step
    // 119 are looked at.
    if (rec.m_history.m_docVersion != 119) continue;
    ASSERT_EQ(rec.m_history.m_keys.size(), 1);
    EXPECT_EQ(rec.m_history.m_keys[0].m_elemIdKey.m_elemId, draftingId);
    intKeys.push_back(rec.m_history.m_keys[0].m_intKey);
  }
  // The records need not come in creation order, so the keys are sorted first. 0 and 1 then stand
  // for the two elements made, the sheet and its viewport.
  std::sort(intKeys.begin(), intKeys.end());
  EXPECT_EQ(intKeys, (std::vector<int>{0, 1}));
  EXPECT_TRUE(sheetsShowing(storedAndRead(119), draftingId).empty());
}

} // namespace

/// A family of a project or the owner family of a family document.
class UpgFamily : public FamilyBase {
  DECLARE_SERIAL(UpgFamily)
public:
  UpgFamily() = default;
  explicit UpgFamily(ADocument* doc) : FamilyBase(doc) {}
  void updateFamilyAfterDeletion(void*, void*, void*, void*) override {}
};
IMPLEMENT_SERIAL(UpgFamily, FamilyBase)
ADDTable UpgFamily::describe() { return ADDTable(1); }

/// A type of a chosen category that may name its family.
class UpgType : public Symbol {
  DECLARE_SERIAL(UpgType)
public:
  UpgType() = default;
  explicit UpgType(const ControlledDocAccess& access) : Symbol(access) {}
  ElementId getCategoryId() const override { return m_categoryId; }
  FamilyBase* getFamily() const override {
    // Looks the family up afresh at each call. The cast gives null for an id without an element as
    // well as for an element that is no family, so a type whose m_family was left unset has no
    // family.
    return dynamic_cast<FamilyBase*>(getControlledDocAccess().getElement(m_family));
  }
  FamilyBase* getFamilyBase() const override { return getFamily(); }
  ElementId m_categoryId;
  ElementId m_family;
};
IMPLEMENT_SERIAL(UpgType, Symbol)
ADDTable UpgType::describe() {
  return ADDTable(1)
      .field<&UpgType::m_categoryId>("m_categoryId")
      .field<&UpgType::m_family>("m_family");
}

namespace {
/// How often the geometry of each element was made, by element id.
std::map<int, int> s_geometryRuns;
} // namespace

/// The first solid step of an element: it notes each run.
class UpgFormStep : public GeomStep {
  DECLARE_SERIAL(UpgFormStep)
public:
  GStepType getGStepType() const override { return GStepBRepForm; }
  Err generateGeometry(Element* element, Arr<EdgeLoop*>*) override {
    // Counts by element id because the step that runs belongs to the copy read from the file, a
    // different object from the one the test added. The id is the same in both documents.
    ++s_geometryRuns[element->id().asInt()];
    return ErrSuccess;
  }
};
IMPLEMENT_SERIAL(UpgFormStep, GeomStep)
ADDTable UpgFormStep::describe() { return ADDTable(1); }

namespace {

const ElementId kTitleBlocks(-2000280), kPanels(-2000170), kGrids(-2000220);

TEST_F(DocumentUpgradeTest, TitleBlockFamiliesAreNamedAfterTheirTypesBelowFiftyFive) {
  begin();
  auto family = [this](const wchar_t* name) {
    auto* f = new UpgFamily(m_doc);
    m_doc->addElement(f);
    f->setName(AString(name));
    return f;
  };
  auto type = [this](const wchar_t* name, ElementId category, ElementId family) {
    auto* t = new UpgType(ControlledDocAccess(m_doc));
    t->m_categoryId = category;
    t->m_family = family;
    m_doc->addElement(t);
    t->setName(AString(name));
    return t;
  };
  const ElementId titleBlock = family(L"Old title")->id(), wallFamily = family(L"Old walls")->id();
  // The name that the family must take over below 55. The wall type in the next line is the
  // control: its family has a type too, but of another category, and keeps its name.
  type(L"A1 metric", kTitleBlocks, titleBlock);
  type(L"Generic 200", kWalls, wallFamily);
  end();
  auto nameOf = [](ADocument* doc, ElementId id) {
    return std::wstring(static_cast<FamilyBase*>(doc->getElement(id))->getName().c_str());
  };
  for (uint32_t version : {54u, 55u}) {
    ADocument* read = storedAndRead(version);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(nameOf(read, titleBlock), version < 55 ? L"A1 metric" : L"Old title") << version;
    EXPECT_EQ(nameOf(read, wallFamily), L"Old walls") << version;
  }

  // In a title-block family document only the owner family is renamed, to nothing.
  begin();
  auto* owner = family(L"Owner");
  // The category and the owner id together turn m_doc into a title-block family document. The
  // earlier title-block family is still in it and keeps its old name at 54, although it was
  // renamed at that version before.
  owner->setFamilyCategoryId(kTitleBlocks);
  m_doc->setOwnerFamilyId(owner->id());
  end();
  ADocument* read = storedAndRead(54);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(nameOf(read, owner->id()), L"");
  EXPECT_EQ(nameOf(read, titleBlock), L"Old title");
}

TEST_F(DocumentUpgradeTest, ATitleBlockTypeWithoutFamilyRefusesTheLoadNamingIt) {
  begin();
  auto* type = new UpgType(ControlledDocAccess(m_doc));
  // The category is set but m_family is left unset, so getFamily() gives null when the row asks
  // for the family whose name is to change.
  type->m_categoryId = kTitleBlocks;
  m_doc->addElement(type);
  end();
  const std::string why = refusalAt(54);
  EXPECT_NE(why.find("element " + std::to_string(type->id().asInt())), std::string::npos) << why;
  EXPECT_NE(why.find("no family"), std::string::npos) << why;
  EXPECT_EQ(refusalAt(55), "");
}

TEST_F(DocumentUpgradeTest, ItemNumbersAreSeededOnceFromTheElementsThereWhenTheirRowRuns) {
  begin();
  add(kGrids);
  // A recorded number that one grid could not give, so a "7" in the result means that no seeding
  // took place.
  setLastItemNumber(m_doc, kGrids, EOS_Elem, AString("7"));
  end();
  // A row between the two seeding rows adds a grid: a second seeding would count it.
  m_log.work["addDefaultRailingType"] = [](ADocument* doc) {
    UpgradeElementHistoryAssigner assigner(doc);
    assigner.setIntKey(0);
    doc->addElement(new UpgElem(ControlledDocAccess(doc), kGrids));
    assigner.assignIncreasingIntegerSequence();
  };
  // Seeding rows run below 59 and below 115, and the grid is added between them, below 61. At 58
  // the first row counts one grid and the second leaves that alone. At 59 just the second runs,
  // after the grid was added, and counts two. At 114 no grid is added, so it counts one and
  // replaces the "7". At 115 nothing is seeded.
  struct Case {
    uint32_t version;
    const char* last;
  } cases[] = {{58, "1"}, {59, "2"}, {60, "2"}, {114, "1"}, {115, "7"}};
  for (const Case& c : cases) {
    ADocument* read = storedAndRead(c.version);
    ASSERT_NE(read, nullptr);
    auto* record = getAppInfoAs<NewItemNumber>(read, AIT_NewItemNumber);
    ASSERT_NE(record, nullptr) << c.version;
    EXPECT_EQ(record->getLastItemNumber(kGrids, EOS_Elem, AString("none")), AString(c.last))
        << c.version;
  }
}

TEST_F(DocumentUpgradeTest, RoomsAlreadyTrackedAreStillCollectedBelowNinetyOne) {
  begin();
  const ElementId room = add(kRooms)->id();
  // Tracked since before the room: the record's set does not hold it.
  getOrCreateAppInfo<ElementTracking>(m_doc, AIT_ElementTracking)
      ->trackElementType(kRooms, EOS_Elem, false);
  end();
  // Confirms the starting point: the rooms have a set, but the room is not in it. A row that
  // skipped types already tracked would leave it that way.
  ASSERT_TRUE(getAppInfoAs<ElementTracking>(m_doc, AIT_ElementTracking)
                  ->getElemsOfType(kRooms, EOS_Elem)
                  ->isEmpty());
  // What the rooms' set holds when the row's first module call comes.
  std::optional<qel::Set<ElementId>> seen;
  m_log.work["removeEmptySketchElems"] = [&seen](ADocument* doc) {
    if (const qel::Set<ElementId>* set = getAppInfoAs<ElementTracking>(doc, AIT_ElementTracking)
                                             ->getElemsOfType(kRooms, EOS_Elem))
      seen = *set;
  };
  ASSERT_NE(storedAndRead(90), nullptr);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(*seen, qel::Set<ElementId>{room});
}

TEST_F(DocumentUpgradeTest, DefaultTypesAreRepairedBelowTheirThresholds) {
  begin();
  const ElementId panelA = add(kPanels)->id(), panelB = add(kPanels)->id(),
                  wallType = add(kWalls)->id();
  SymbolIdMgr* defaults = getSymbolIdMgrForWrite(m_doc);
  ASSERT_NE(defaults, nullptr);
  // The two defaults are different panels on purpose. Below 104 the railing panel has to become
  // panelA, the default of the panels' category; from 104 on panelB is left in place.
  defaults->setDefFamilySymId(kPanels, panelA);
  defaults->setDefRailingPanelId(panelB);
  defaults->setDefFamilySymId(kWalls, wallType);
  defaults->setDefFamilySymId(kRooms, ElementId(987654)); // a type the document lost
  end();
  // Two repairs with thresholds of their own: a default type that the document has lost is cleared
  // below 101, and the railing panel is replaced below 104. So 101 and 103 keep the lost id but
  // still change the panel.
  struct Case {
    uint32_t version;
    bool missingKept;
    ElementId railingPanel;
  } cases[] = {{100, false, panelA}, {101, true, panelA}, {103, true, panelA}, {104, true, panelB}};
  for (const Case& c : cases) {
    ADocument* read = storedAndRead(c.version);
    ASSERT_NE(read, nullptr);
    const SymbolIdMgr* upgraded = getSymbolIdMgr(read);
    EXPECT_EQ(upgraded->getDefFamilySymId(kRooms) == ElementId(987654), c.missingKept) << c.version;
    if (!c.missingKept) {
      EXPECT_FALSE(upgraded->getDefFamilySymId(kRooms).isValid()) << c.version;
    }
    // A default whose element exists is not touched at any of the versions.
    EXPECT_EQ(upgraded->getDefFamilySymId(kWalls), wallType) << c.version;
    EXPECT_EQ(upgraded->getDefRailingPanelId(), c.railingPanel) << c.version;
  }
}

TEST_F(DocumentUpgradeTest, StairsGeometryBelow114AndEveryElementsFrom118To120IsMadeAgain) {
  begin();
  UpgElem* stairs = add(kStairs);
  UpgElem* wall = add(kWalls);
  auto* type = new UpgType(ControlledDocAccess(m_doc));
  type->m_categoryId = kWalls;
  m_doc->addElement(type);
  for (Element* e : std::initializer_list<Element*>{stairs, wall, type})
    e->getGeomStepsForWrite().addGStep(new UpgFormStep());
  ElementTracking* tracking = getOrCreateAppInfo<ElementTracking>(m_doc, AIT_ElementTracking);
  tracking->trackElementType(kStairs, EOS_Elem, false);
  // Puts the stairs into the tracked set by hand, because at 113 the row that collects stairs,
  // below 45, does not run. The row below 114 could not find them otherwise.
  tracking->offerElement(stairs->id(), m_doc);
  end();
  // At 113 the tracked stairs alone are made again. From 118 to 120 row 63 does it for the wall
  // too. At 114, 117 and 121 neither row runs, so no geometry is made.
  struct Case {
    uint32_t version;
    int stairs, wall;
  } cases[] = {{113, 1, 0}, {114, 0, 0}, {117, 0, 0}, {118, 1, 1}, {120, 1, 1}, {121, 0, 0}};
  for (const Case& c : cases) {
    // Emptied before each read, since regenerating the source document in end() and the reads
    // before this one have counted under the same ids.
    s_geometryRuns.clear();
    ASSERT_NE(storedAndRead(c.version), nullptr);
    EXPECT_EQ(s_geometryRuns[stairs->id().asInt()], c.stairs) << c.version;
    EXPECT_EQ(s_geometryRuns[wall->id().asInt()], c.wall) << c.version;
    // The type was given the same counting step as the other two, so a 0 here means that it was
    // left out and not that it had nothing to run.
    EXPECT_EQ(s_geometryRuns[type->id().asInt()], 0) << "types are left out at " << c.version;
  }
}

} // namespace
