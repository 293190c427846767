// The document object: creation and destruction, the records of a new project and the
// module calls that fill it, units, ids, the user-changing guard, records told of element
// changes, regeneration's pending steps, episodes, diagnostics, and the stored form.

#include "model/ADocument.h"

#include "model/BuildingModules.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/Register.h"
#include "model/TestElements.h"
#include "os/DynamicModule.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "shell/MFCDoc.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADumpContext.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ADocumentTest = DocumentTest;

// The records' types in array order.
std::vector<int> recordTypes(const ADocument& doc) {
  std::vector<int> types;
  for (AppInfo* record : doc.getAppInfoArr()) types.push_back(record->getInfoType());
  return types;
}

TEST_F(ADocumentTest, ANewProjectHasItsTenRecords) {
  // The ten in their order, then the default types registry, which the building modules
  // would give and which a new project has without them too.
  EXPECT_EQ(recordTypes(*m_doc), (std::vector<int>{9, 3, 6, 12, 13, 18, 21, 26, 28, 17, 2}));
  for (AppInfoType t : {AIT_AppearanceInfo, AIT_DBViewInfo, AIT_DBDrawingInfo, AIT_LightMgr,
                        AIT_TimeDatePlaceMgr, AIT_LinkedFileInfo, AIT_CategoryParamTracking,
                        AIT_ADocWarnings, AIT_CategoryTracking, AIT_NewItemNumber})
    EXPECT_EQ(AppInfo::getAppInfo(m_doc, t)->getADoc(), m_doc) << t;
  EXPECT_FALSE(m_doc->isLoading());
  EXPECT_EQ(m_doc->getRegenStepRepository()->getNumSteps(), 0);
}

TEST(ADocument, EachNewProjectCallsBothModulesOnce) {
  int mauvel = standInCalls("Mauvel.so", "onNewDocumentMauvel");
  int brisko = standInCalls("Brisko.so", "onNewDocumentBrisko");
  ScopedWarnCapture warnings;
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  EXPECT_EQ(standInCalls("Mauvel.so", "onNewDocumentMauvel"), mauvel + 1);
  EXPECT_EQ(standInCalls("Brisko.so", "onNewDocumentBrisko"), brisko + 1);
}

// Module functions in this program, put in place of the stand-ins through a loader.
struct ModuleSpy {
  static inline std::vector<std::pair<std::string, bool>> calls;
};
void spyNewMauvel(ADocument* doc, MFCDoc*) { ModuleSpy::calls.push_back({"Mauvel", doc->isLoading()}); }
void spyNewBrisko(ADocument* doc, MFCDoc*) { ModuleSpy::calls.push_back({"Brisko", doc->isLoading()}); }
void spyReload(ADocument* doc) { ModuleSpy::calls.push_back({"reload", doc->isLoading()}); }
TempSelectionHandler* spyTempSel(ADocument*) { return nullptr; }
void spyUpdateSketches(qel::Set<ElementId>*, ADocument*) {}
bool spyInSketchMode(ADocument*) { return true; }

class SpyLoader : public ModuleLoader {
public:
  ModuleHandle load(const std::string& path, std::string&) override {
    return path.find("Mauvel") != std::string::npos ? &m_mauvel : &m_brisko;
  }
  void* symbol(ModuleHandle module, const char* name) override {
    std::string n(name);
    if (module == &m_mauvel) {
      if (n == "onNewDocumentMauvel") return reinterpret_cast<void*>(&spyNewMauvel);
      if (n == "reloadLinkedInstances") return reinterpret_cast<void*>(&spyReload);
      if (n == "tempSelHndlrFactory") return reinterpret_cast<void*>(&spyTempSel);
      if (n == "updateSketchesAfterDeletion") return reinterpret_cast<void*>(&spyUpdateSketches);
      if (n == "sketchEditMgrInSketchMode" && m_offerSketchMode)
        return reinterpret_cast<void*>(&spyInSketchMode);
    } else if (n == "onNewDocumentBrisko" && m_offerBrisko) {
      return reinterpret_cast<void*>(&spyNewBrisko);
    }
    return nullptr;
  }
  bool m_offerBrisko = true;
  bool m_offerSketchMode = true;

private:
  int m_mauvel = 0;
  int m_brisko = 0;
};

class SpyModules : public ::testing::Test {
protected:
  SpyModules() : m_scoped(m_loader) {
    registerTesting::resetDllFncResolution();
    ModuleSpy::calls.clear();
  }
  ~SpyModules() override { registerTesting::resetDllFncResolution(); }

  ScopedWarnCapture m_warnings;
  SpyLoader m_loader;
  ScopedModuleLoader m_scoped;
};

TEST_F(SpyModules, TheModulesFillANewProjectWhileItIsLoading) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ASSERT_EQ(ModuleSpy::calls.size(), 2u);
  EXPECT_EQ(ModuleSpy::calls[0], (std::pair<std::string, bool>{"Mauvel", true}));
  EXPECT_EQ(ModuleSpy::calls[1], (std::pair<std::string, bool>{"Brisko", true}));
  EXPECT_FALSE(shell.getADocument()->isLoading());
  EXPECT_TRUE(shell.getADocument()->inSketchMode());
}

TEST_F(SpyModules, AMissingModuleFunctionLeavesItsContentOutWithAWarning) {
  m_loader.m_offerBrisko = false;
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ASSERT_EQ(ModuleSpy::calls.size(), 1u);
  EXPECT_EQ(recordTypes(*shell.getADocument()).size(), 11u) << "the default types registry all the same";
  bool warned = false;
  for (const std::string& r : m_warnings.reports())
    warned = warned || r.find("onNewDocumentBrisko") != std::string::npos;
  EXPECT_TRUE(warned);
  m_loader.m_offerSketchMode = false;
  registerTesting::resetDllFncResolution();
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(shell.getADocument()->inSketchMode(), DbgCrashException);
}

TEST_F(SpyModules, ALoadedDocumentReloadsItsLinksWhileItIsLoading) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  std::string path =
      (std::filesystem::temp_directory_path() / ("zolmo-core-reload-" + std::to_string(::getpid()) + ".zmo"))
          .string();
  ASSERT_TRUE(shell.OnSaveDocument(AString(path))) << shell.getLastError();
  ModuleSpy::calls.clear();
  MFCDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(AString(path))) << opened.getLastError();
  std::filesystem::remove(path);
  ASSERT_EQ(ModuleSpy::calls.size(), 1u);
  EXPECT_EQ(ModuleSpy::calls[0], (std::pair<std::string, bool>{"reload", true}));
  EXPECT_FALSE(opened.getADocument()->isLoading());
}

TEST(ADocument, DestroyingNullsThePointer) {
  ADocument* none = nullptr;
  ADocument::destroyADocument(none);
  EXPECT_EQ(none, nullptr);
  ScopedWarnCapture warnings;
  ADocument* doc = ADocument::createADocument(nullptr, UT_Metric);
  ASSERT_NE(doc, nullptr);
  ADocument::destroyADocument(doc);
  EXPECT_EQ(doc, nullptr);
}

TEST(ADocument, NewDocumentsShowTheirUnitSystemsDefaults) {
  struct Case {
    UnitsType units;
    DisplayUnitsType display;
    int accuracy;
  };
  for (const Case& c : {Case{UT_Metric, DUT_Millimeters, 2}, Case{UT_Imperial, DUT_FeetFractionalInches, 5}}) {
    ScopedWarnCapture warnings;
    MFCDoc shell;
    shell.OnNewDocument(c.units);
    ADocument* doc = shell.getADocument();
    EXPECT_EQ(doc->getUnitsType(), c.units);
    EXPECT_EQ(doc->getDisplayUnitsType(), c.display);
    EXPECT_EQ(doc->getDisplayAccuracy(), c.accuracy);
    EXPECT_EQ(doc->getAngleDisplayUnitsType(), ADUT_DecimalDegrees);
    EXPECT_EQ(doc->getAngleDisplayAccuracy(), 2);
    EXPECT_EQ(doc->getAUnits().getRiseRunOrAngleType(), RRA_Angle);
  }
}

TEST_F(ADocumentTest, ReservingIdsAdvancesTheCounter) {
  m_doc->identifierSource().setLast(9);
  EXPECT_EQ(m_doc->reserveSequentialIds(3), ElementId(10));
  EXPECT_EQ(m_doc->identifierSource().last(), 12);
  EXPECT_EQ(m_doc->reserveSequentialIds(0), ElementId(13));
  EXPECT_EQ(m_doc->identifierSource().last(), 12);
}

TEST_F(ADocumentTest, UserChangeGuardsNestAndRestore) {
  {
    UserChangeSetter outer(m_doc, true);
    {
      UserChangeSetter inner(m_doc, false);
      EXPECT_FALSE(m_doc->isUserChanging());
    }
    EXPECT_TRUE(m_doc->isUserChanging());
  }
  UserChangeSetter off(m_doc, false);
  EXPECT_FALSE(m_doc->isUserChanging());
}

TEST_F(ADocumentTest, RecordsHearOfAddedTransientAndDeletedElementsInIdOrder) {
  TestRecord* record = getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  m_doc->identifierSource().setLast(41);
  beginTransaction();
  OwnerArr<Element> three;
  for (int i = 0; i < 3; ++i) three.append(new TestElem(ControlledDocAccess(m_doc)));
  m_doc->addElements(&three, ElementId());
  EXPECT_EQ(record->m_added, (Arr<ElementId>{ElementId(42), ElementId(43), ElementId(44)}));
  m_doc->getElement(ElementId(43))->setTransient(m_doc, true);
  m_doc->getElement(ElementId(43))->setTransient(m_doc, false);
  endTransaction();
  EXPECT_EQ(record->m_madeTransient, (Arr<ElementId>{ElementId(43), ElementId(43)}));

  beginTransaction();
  m_doc->deleteElementsAndChildren(Arr<ElementId>{ElementId(44), ElementId(42), ElementId(777)});
  endTransaction();
  EXPECT_EQ(record->m_deleted, (Arr<ElementId>{ElementId(42), ElementId(44)}));
  EXPECT_FALSE(m_doc->isElementValid(ElementId(42)));
  EXPECT_FALSE(m_doc->isElementValid(ElementId(44)));
  EXPECT_TRUE(m_doc->isElementValid(ElementId(43)));
}

TEST_F(ADocumentTest, MoribundElementsGoWhenTheTransactionEnds) {
  TestElem* a = addElem();
  TestElem* b = addElem();
  TestElem* keep = addElem();
  ElementId ida = a->id(), idb = b->id();
  beginTransaction();
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType(1), 1), 0);
  beginTransaction();
  a->setFamilyId(ElementId());
  a->setMoribund(true);
  b->setMoribund(true);
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType(1), 1), 4);
  EXPECT_FALSE(m_doc->isElementValid(ida));
  EXPECT_FALSE(m_doc->isElementValid(idb));
  EXPECT_TRUE(m_doc->isElementValid(keep->id()));
}

TEST_F(ADocumentTest, ACopyIsIndependentUnlockedAndLeavesTheSourceInPlace) {
  beginTransaction();
  TestElem* source = addElem();
  source->m_label = AString(L"original");
  source->addParamDouble(ElementId(-1001300), 3.0);
  source->setLocked(true);
  endTransaction();
  ElementId id = source->id();
  Owner<Element> copy(m_doc->copyElement(id, qel::Closure1<ElementId, bool>()));
  auto* typed = dynamic_cast<TestElem*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_NE(typed, source);
  EXPECT_FALSE(typed->isLocked());
  EXPECT_EQ(typed->m_label, AString(L"original"));
  double d = 0;
  EXPECT_EQ(typed->getParamDouble(ElementId(-1001300), &d), ErrSuccess);
  EXPECT_EQ(d, 3.0);
  EXPECT_EQ(m_doc->getElement(id), source);
  EXPECT_TRUE(source->isLocked());
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled());
}

TEST_F(ADocumentTest, TouchedAtomsBecomePendingStepsUntilRegeneration) {
  TestElem* elem = addElem();
  ElementId id = elem->id();
  m_doc->clearRegenSteps();
  RegenStepRepository* steps = m_doc->getRegenStepRepository();
  ControlledConstDocAccess access(m_doc);
  m_doc->markAtomTouched(AtomType::Finish, id, -1);
  EXPECT_NE(dynamic_cast<FinishRegenStep*>(steps->findStep(Atom(AtomType::Finish, id, -1), access)),
            nullptr);
  m_doc->markAtomTouched(Atom(AtomType::ElementParam, id, 7));
  m_doc->markAtomTouched(Atom(AtomType::ElementParam, id, 7));
  EXPECT_EQ(steps->getNumSteps(), 2);
  // Held fixed: the finish no longer recomputes.
  m_doc->markAtomFixed(AtomType::Finish, id, -1);
  EXPECT_NE(dynamic_cast<DoNothingStep*>(steps->findStep(Atom(AtomType::Finish, id, -1), access)),
            nullptr);
  EXPECT_EQ(steps->getNumSteps(), 2);
  m_doc->getUndoMgrForWrite()->allowRegenOutsideUndo();
  EXPECT_EQ(m_doc->regenerate(), ErrSuccess);
  EXPECT_EQ(steps->getNumSteps(), 0);
}

TEST_F(ADocumentTest, EpisodesWithoutTraceAreDroppedWhenTheyEnd) {
  DocumentHistory& history = m_doc->getHistoryForWrite();
  m_doc->endEpisode(true);
  int count = history.getEpisodeCount();
  // A new episode in which nothing changed leaves nothing behind.
  m_doc->currentEpisodeId();
  EXPECT_EQ(history.getEpisodeCount(), count + 1);
  m_doc->endEpisode(true);
  EXPECT_EQ(history.getEpisodeCount(), count);
  // One in which an element was made stays.
  TestElem* elem = addElem();
  EXPECT_EQ(m_doc->getElementHistory(elem->id()).m_creationDate, EpisodeId(count));
  m_doc->endEpisode(true);
  EXPECT_EQ(history.getEpisodeCount(), count + 1);
  EXPECT_EQ(&m_doc->getHistory(), &history);
  EXPECT_EQ(m_doc->getElementHistory(ElementId(987654)).m_originalId, ElementId());
}

TEST_F(ADocumentTest, DiagnosticsWalkEveryElement) {
  TestElem* a = addElem();
  TestElem* b = addElem();
  ADumpContext ctx;
  m_doc->debugElements(ctx);
  EXPECT_NE(ctx.text().find(L"id = " + std::to_wstring(a->id().asInt()) + L" TestElem\n"), std::wstring::npos);
  EXPECT_NE(ctx.text().find(L"id = " + std::to_wstring(b->id().asInt()) + L" TestElem\n"), std::wstring::npos);
  {
    ScopedWarnCapture warnings;
    m_doc->assertNoTransients();
    EXPECT_TRUE(warnings.reports().empty());
  }
  b->setTransient(m_doc, true);
  ScopedWarnCapture warnings;
  m_doc->assertNoTransients();
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("no transient elements are allowed at this point"),
            std::string::npos);
}

TEST_F(ADocumentTest, UnitsAndOwnerFamilyAreUndoneWithTheDocumentsData) {
  beginTransaction();
  m_doc->setDisplayUnitsType(DUT_Centimeters);
  m_doc->setDisplayAccuracy(4);
  m_doc->setOwnerFamilyId(ElementId(5));
  endTransaction();
  EXPECT_EQ(m_doc->getDisplayUnitsType(), DUT_Centimeters);
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(m_doc->getDisplayUnitsType(), DUT_Millimeters);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 2);
  EXPECT_EQ(m_doc->getOwnerFamilyId(), ElementId());
}

// ---------------------------------------------------------------------------------------
// The stored form

TEST_F(ADocumentTest, AWholeDocumentReadsBackEqual) {
  beginTransaction();
  TestElem* a = addElem();
  a->m_label = AString(L"wall");
  Owner<GroupMembership> m(new TestMembership(ElementId(3)));
  a->addGroupMembership(&m);
  TestElem* b = addElem();
  b->m_width = 0.25;
  getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType)->m_value = 12;
  m_doc->setDisplayUnitsType(DUT_Centimeters);
  m_doc->setOwnerFamilyId(b->id());
  endTransaction();
  m_doc->endEpisode(true);

  Owner<ADocument> read = storeAndRead(*m_doc);
  EXPECT_EQ(recordTypes(*read), recordTypes(*m_doc));
  EXPECT_EQ(read->getAUnits(), m_doc->getAUnits());
  EXPECT_EQ(read->getOwnerFamilyId(), b->id());
  EXPECT_EQ(read->getElemTable().getRecordCount(), m_doc->getElemTable().getRecordCount());
  auto* a2 = dynamic_cast<TestElem*>(read->getElement(a->id()));
  auto* b2 = dynamic_cast<TestElem*>(read->getElement(b->id()));
  ASSERT_TRUE(a2 && b2);
  EXPECT_EQ(a2->m_label, AString(L"wall"));
  EXPECT_EQ(a2->getGroupElementId(&TestMembership::classInfo()), ElementId(3));
  EXPECT_EQ(b2->m_width, 0.25);
  const DocumentHistory& h1 = m_doc->getHistory();
  const DocumentHistory& h2 = read->getHistory();
  ASSERT_EQ(h2.getEpisodeCount(), h1.getEpisodeCount());
  for (int i = 0; i < h1.getEpisodeCount(); ++i)
    EXPECT_EQ(h2.getEpisode(i).getGuid(), h1.getEpisode(i).getGuid());
  EXPECT_EQ(h2.firstEpisodeGuid(), h1.firstEpisodeGuid());
  for (ElementId id : {a->id(), b->id()}) {
    EXPECT_EQ(read->getElementHistory(id).m_creationDate, m_doc->getElementHistory(id).m_creationDate);
    EXPECT_EQ(read->getElementHistory(id).m_originalId, id);
  }
  EXPECT_EQ(read->getStyleSettings().getColorTable().getAllColors().size(),
            m_doc->getStyleSettings().getColorTable().getAllColors().size());
  EXPECT_EQ(read->getStyleSettings().identifierSource(), &read->identifierSource());
  // Storing the copy again gives the same stream.
  EXPECT_EQ(AArchive::store(*read), AArchive::store(*m_doc));
}

TEST_F(ADocumentTest, TruncatedStreamsAreRefused) {
  addElem();
  std::string bytes = AArchive::store(*m_doc);
  for (size_t cut = 0; cut < bytes.size(); cut += bytes.size() / 60 + 1)
    EXPECT_THROW(AArchive::loadAs<ADocument>(bytes.substr(0, cut)), Archive::Exception) << cut;
}

TEST_F(ADocumentTest, AStreamWithTwoRecordsOfOneTypeIsRefused) {
  getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  auto* second = new TestRecord(m_doc);
  second->m_type = static_cast<AppInfoType>(471147);
  AppInfo::addAppInfo(m_doc, second);
  std::string bytes = AArchive::store(*m_doc);
  int32_t from = 471147, to = TestRecord::kType;
  size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&from), 4));
  ASSERT_NE(at, std::string::npos);
  std::memcpy(&bytes[at], &to, 4);
  EXPECT_THROW(AArchive::loadAs<ADocument>(bytes), Archive::Exception);
}

TEST(ADocumentStoredForm, SevenEntriesAtVersion123) {
  const ADDTable& t = *ADocument::classInfo().table();
  EXPECT_EQ(t.version(), 123u);
  std::vector<std::string> names;
  for (const ADDEntry& e : t.entries()) names.push_back(e.name());
  EXPECT_EQ(names, (std::vector<std::string>{"m_elemTable", "m_appInfoArr", "m_aunits",
                                             "m_ownerFamilyId", "m_pStyleSettings", "m_pHistory",
                                             "m_corruptDocument"}));
  EXPECT_TRUE(ADocument::classInfo().isCreatable());
}

} // namespace
