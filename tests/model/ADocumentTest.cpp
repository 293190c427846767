// The document object: creation and destruction, the records of a new project and the
// module calls that fill it, units, ids, the user-changing guard, records told of element
// changes, regeneration's pending steps, episodes, diagnostics, and the stored form.

#include "model/ADocument.h"

#include "model/BuildingModules.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/Register.h"
#include "model/SpyModules.h"
#include "model/TestElements.h"
#include "os/DynamicModule.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "support/TestShell.h"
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

TEST_F(ADocumentTest, WithoutTheLayersAboveANewProjectHasTheModelsOwnRecords) {
  // No views and no document exchange are registered in this program: their records are
  // left out, and the model's keep their order, the default types registry last.
  EXPECT_EQ(recordTypes(*m_doc), (std::vector<int>{9, 21, 26, 28, 17, 2}));
  for (AppInfoType t :
       {AIT_DBViewInfo, AIT_DBDrawingInfo, AIT_LightMgr, AIT_TimeDatePlaceMgr, AIT_LinkedFileInfo})
    EXPECT_EQ(AppInfo::getAppInfo(m_doc, t), nullptr) << t;
  EXPECT_EQ(m_doc->getGraphicsMgr(), nullptr);
  EXPECT_EQ(m_doc->getModScope(), nullptr);
  EXPECT_EQ(m_doc->getClipboard(), nullptr);
  EXPECT_FALSE(m_doc->isLoading());
  // Making the records and running both module calls leaves nothing pending, so a new project
  // needs no regeneration before its first edit.
  EXPECT_EQ(m_doc->getRegenStepRepository()->getNumSteps(), 0);
}

// The counts are read before the project is made and compared as differences, because calls made
// by earlier tests in the same process may already be counted.
TEST(ADocument, EachNewProjectCallsBothModulesOnce) {
  int mauvel = standInCalls("Mauvel.so", "onNewDocumentMauvel");
  int brisko = standInCalls("Brisko.so", "onNewDocumentBrisko");
  ScopedWarnCapture warnings;
  TestShell shell;
  shell.newProject(UT_Metric);
  EXPECT_EQ(standInCalls("Mauvel.so", "onNewDocumentMauvel"), mauvel + 1);
  EXPECT_EQ(standInCalls("Brisko.so", "onNewDocumentBrisko"), brisko + 1);
}

TEST_F(SpyModules, TheModulesFillANewProjectWhileItIsLoading) {
  TestShell shell;
  shell.newProject(UT_Metric);
  // The size is asserted rather than expected, since the next lines index both entries. Each entry
  // pairs a module's name with a flag saying whether the document was loading at the time of the
  // call.
  ASSERT_EQ(ModuleSpy::calls.size(), 2u);
  EXPECT_EQ(ModuleSpy::calls[0], (std::pair<std::string, bool>{"Mauvel", true}));
  EXPECT_EQ(ModuleSpy::calls[1], (std::pair<std::string, bool>{"Brisko", true}));
  // The loading state covers only the filling: once newProject returns, the flag is down again.
  EXPECT_FALSE(shell.getADocument()->isLoading());
  EXPECT_TRUE(shell.getADocument()->inSketchMode());
}

TEST_F(SpyModules, AMissingModuleFunctionLeavesItsContentOutWithAWarning) {
  // The function is withheld before the shell makes its project, so the look-up fails during
  // creation itself.
  m_loader.m_offerBrisko = false;
  TestShell shell;
  shell.newProject(UT_Metric);
  ASSERT_EQ(ModuleSpy::calls.size(), 1u);
  // Six is the same count as in the complete project, so the failed call costs the module's
  // content but none of the model's records, and creation carries on past it.
  EXPECT_EQ(recordTypes(*shell.getADocument()).size(), 6u)
      << "the default types registry all the same";
  bool warned = false;
  for (const std::string& r : m_warnings.reports())
    warned = warned || r.find("onNewDocumentBrisko") != std::string::npos;
  EXPECT_TRUE(warned);
  m_loader.m_offerSketchMode = false;
  // Resolution is reset after the loader's offer changes, so that inSketchMode has to look its
  // function up afresh and cannot use one found earlier.
  registerTesting::resetDllFncResolution();
  ScopedThrowingCrashHandler crashes;
  // A missing function is treated differently here than during creation: a question about the
  // document has no answer without its module, so it ends in the crash handler instead of a
  // warning. The throwing handler turns that into an exception the test can catch.
  EXPECT_THROW(shell.getADocument()->inSketchMode(), DbgCrashException);
}

// The pointer is passed by reference and is null after the call, so the caller keeps no dangling
// pointer. A pointer that is null already is accepted and stays null.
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

// Only the length display depends on the unit system. Both cases share the angle checks in the
// loop, so a default that became different for imperial projects would fail there.
TEST(ADocument, NewDocumentsShowTheirUnitSystemsDefaults) {
  struct Case {
    UnitsType units;
    DisplayUnitsType display;
    int accuracy;
  };
  // Each case makes its own shell and project, so no setting carries over from metric to imperial.
  for (const Case& c :
       {Case{UT_Metric, DUT_Millimeters, 2}, Case{UT_Imperial, DUT_FeetFractionalInches, 5}}) {
    ScopedWarnCapture warnings;
    TestShell shell;
    shell.newProject(c.units);
    ADocument* doc = shell.getADocument();
    EXPECT_EQ(doc->getUnitsType(), c.units);
    EXPECT_EQ(doc->getDisplayUnitsType(), c.display);
    EXPECT_EQ(doc->getDisplayAccuracy(), c.accuracy);
    EXPECT_EQ(doc->getAngleDisplayUnitsType(), ADUT_DecimalDegrees);
    EXPECT_EQ(doc->getAngleDisplayAccuracy(), 2);
    EXPECT_EQ(doc->getAUnits().getRiseRunOrAngleType(), RRA_Angle);
  }
}

// With the counter at 9, reserving 3 hands out 10, 11 and 12: the first is returned and the
// counter stops at 12, the last id in use. Reserving 0 returns 13, the id that would come next,
// but leaves the counter at 12, so that id is not held for the caller.
TEST_F(ADocumentTest, ReservingIdsAdvancesTheCounter) {
  m_doc->identifierSource().setLast(9);
  EXPECT_EQ(m_doc->reserveSequentialIds(3), ElementId(10));
  EXPECT_EQ(m_doc->identifierSource().last(), 12);
  EXPECT_EQ(m_doc->reserveSequentialIds(0), ElementId(13));
  EXPECT_EQ(m_doc->identifierSource().last(), 12);
}

TEST_F(ADocumentTest, UserChangeGuardsNestAndRestore) {
  {
    // Each guard puts back the value it found, not a fixed one: when the inner guard ends the flag
    // is true again, because the outer one had set it. This relies on guards being destroyed in
    // the reverse order of their making, which scopes ensure.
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
  // Setting the counter to 1041 makes the ids of the three elements predictable: 1042, 1043 and
  // 1044.
  m_doc->identifierSource().setLast(1041);
  beginTransaction();
  OwnerArr<Element> three;
  for (int i = 0; i < 3; ++i) three.append(new TestElem(ControlledDocAccess(m_doc)));
  // The whole array is added in one call, yet the record hears of each element singly and in
  // ascending id order.
  m_doc->addElements(&three, ElementId());
  EXPECT_EQ(record->m_added, (Arr<ElementId>{ElementId(1042), ElementId(1043), ElementId(1044)}));
  // Switching the flag on and off again are two changes, and the record hears of both. That is why
  // 1043 is expected twice below, although the element ends up as it began.
  m_doc->getElement(ElementId(1043))->setTransient(m_doc, true);
  m_doc->getElement(ElementId(1043))->setTransient(m_doc, false);
  endTransaction();
  EXPECT_EQ(record->m_madeTransient, (Arr<ElementId>{ElementId(1043), ElementId(1043)}));

  beginTransaction();
  // The ids are given out of order and include 777, which names no element. The record hears 1042
  // before 1044 and nothing of 777, so unknown ids are passed over without stopping the deletion
  // of the others.
  m_doc->deleteElementsAndChildren(
      Arr<ElementId>{ElementId(1044), ElementId(1042), ElementId(777)});
  endTransaction();
  EXPECT_EQ(record->m_deleted, (Arr<ElementId>{ElementId(1042), ElementId(1044)}));
  EXPECT_FALSE(m_doc->isElementValid(ElementId(1042)));
  EXPECT_FALSE(m_doc->isElementValid(ElementId(1044)));
  EXPECT_TRUE(m_doc->isElementValid(ElementId(1043)));
}

TEST_F(ADocumentTest, MoribundElementsGoWhenTheTransactionEnds) {
  TestElem* a = addElem();
  TestElem* b = addElem();
  TestElem* keep = addElem();
  // The ids are copied while the elements still exist. After the transaction ends, a and b must
  // not be dereferenced; keep survives and may still be asked for its id.
  ElementId ida = a->id(), idb = b->id();
  beginTransaction();
  // A transaction in which nothing happened ends with 0, which shows that the result of the second
  // one comes from what is done inside it.
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 1), 0);
  beginTransaction();
  a->setFamilyId(ElementId());
  // Marking only flags the element. The removal itself is left to the end of the transaction,
  // which is where both ids stop being valid.
  a->setMoribund(true);
  b->setMoribund(true);
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 1), 4);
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
  // The copy belongs to the caller and does not take the source's place in the document: looking
  // up the id still gives the source. The owner frees the copy when the test ends.
  Owner<Element> copy(m_doc->copyElement(id, qel::Closure1<ElementId, bool>()));
  auto* typed = dynamic_cast<TestElem*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_NE(typed, source);
  // The lock is the one piece of state checked here that is not carried over; the label and the
  // parameter value are.
  EXPECT_FALSE(typed->isLocked());
  EXPECT_EQ(typed->m_label, AString(L"original"));
  double d = 0;
  EXPECT_EQ(typed->getParamDouble(ElementId(-1001300), &d), ErrSuccess);
  EXPECT_EQ(d, 3.0);
  EXPECT_EQ(m_doc->getElement(id), source);
  EXPECT_TRUE(source->isLocked());
  // Undo has to be enabled after copying, or later edits would go unrecorded.
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled());
}

TEST_F(ADocumentTest, TouchedAtomsBecomePendingStepsUntilRegeneration) {
  TestElem* elem = addElem();
  ElementId id = elem->id();
  // Adding the element can leave steps of its own, so they are cleared to make the count below
  // depend only on the marks made here.
  m_doc->clearRegenSteps();
  RegenStepRepository* steps = m_doc->getRegenStepRepository();
  ControlledConstDocAccess access(m_doc);
  m_doc->markAtomTouched(AtomType::Finish, id, -1);
  EXPECT_NE(dynamic_cast<FinishRegenStep*>(steps->findStep(Atom(AtomType::Finish, id, -1), access)),
            nullptr);
  m_doc->markAtomTouched(Atom(AtomType::ElementParam, id, 7));
  m_doc->markAtomTouched(Atom(AtomType::ElementParam, id, 7));
  // Three marks give two steps, one for the finish and one for parameter 7: marking an atom that
  // is already pending adds nothing.
  EXPECT_EQ(steps->getNumSteps(), 2);
  // Holding a pending atom fixed is refused: its step stays.
  m_doc->markAtomFixed(AtomType::Finish, id, -1);
  EXPECT_NE(dynamic_cast<FinishRegenStep*>(steps->findStep(Atom(AtomType::Finish, id, -1), access)),
            nullptr);
  // What the finish is computed from is held fixed with it; the pending parameter stays.
  EXPECT_NE(
      dynamic_cast<DoNothingStep*>(steps->findStep(Atom(AtomType::ElementParam, id, 7), access)),
      nullptr);
  // This atom was never marked touched, so its step can only come from the call that tried to hold
  // the finish fixed. It gets a FixedAtomStep, while the two atoms already pending keep the steps
  // they had.
  EXPECT_NE(dynamic_cast<FixedAtomStep*>(
                steps->findStep(Atom(AtomType::AssociatedLevelId, id, -1), access)),
            nullptr);
  // No transaction is open at this point, so regeneration has to be allowed outside undo before it
  // is called.
  m_doc->getUndoMgrForWrite()->allowRegenOutsideUndo();
  EXPECT_EQ(m_doc->regenerate(), ErrSuccess);
  // Regeneration uses up the fixed step along with the pending ones, so holding an atom fixed
  // lasts for one regeneration only.
  EXPECT_EQ(steps->getNumSteps(), 0);
}

TEST_F(ADocumentTest, EpisodesWithoutTraceAreDroppedWhenTheyEnd) {
  DocumentHistory& history = m_doc->getHistoryForWrite();
  // Any episode still open from the set-up is ended first, so that the count taken next is
  // settled.
  m_doc->endEpisode(true);
  int count = history.getEpisodeCount();
  // A new episode in which nothing changed leaves nothing behind.
  m_doc->currentEpisodeId();
  EXPECT_EQ(history.getEpisodeCount(), count + 1);
  m_doc->endEpisode(true);
  EXPECT_EQ(history.getEpisodeCount(), count);
  // One in which an element was made stays.
  TestElem* elem = addElem();
  // Episodes are numbered from 0, so the new one's id equals the number that existed before it:
  // with 3 episodes, ids 0 to 2 are taken and the element is dated with 3.
  EXPECT_EQ(m_doc->getElementHistory(elem->id()).m_creationDate, EpisodeId(count));
  m_doc->endEpisode(true);
  EXPECT_EQ(history.getEpisodeCount(), count + 1);
  EXPECT_EQ(&m_doc->getHistory(), &history);
  // An id without an element gives a history whose original id is the invalid one, rather than a
  // failure.
  EXPECT_EQ(m_doc->getElementHistory(ElementId(987654)).m_originalId, ElementId());
}

TEST_F(ADocumentTest, DiagnosticsWalkEveryElement) {
  TestElem* a = addElem();
  TestElem* b = addElem();
  ADumpContext ctx;
  m_doc->debugElements(ctx);
  // The search text includes the class name and the line end, so an id that merely begins with the
  // same digits does not match.
  EXPECT_NE(ctx.text().find(L"id = " + std::to_wstring(a->id().asInt()) + L" TestElem\n"),
            std::wstring::npos);
  EXPECT_NE(ctx.text().find(L"id = " + std::to_wstring(b->id().asInt()) + L" TestElem\n"),
            std::wstring::npos);
  {
    // This capture has its own scope, so that the one made later starts empty and its single
    // report can only come from the transient element.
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

// All three values are changed in one transaction, so undoing one transaction must bring back
// every one of them. The expected values are the metric defaults and an unset family id.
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
  // The membership is handed over by the address of its owner, so the element takes it and the
  // test does not free it.
  Owner<GroupMembership> m(new TestMembership(ElementId(3)));
  a->addGroupMembership(&m);
  TestElem* b = addElem();
  b->m_width = 0.25;
  getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType)->m_value = 12;
  m_doc->setDisplayUnitsType(DUT_Centimeters);
  m_doc->setOwnerFamilyId(b->id());
  endTransaction();
  // The episode is ended before storing, so the history compared below holds a finished episode,
  // kept because elements were made in it.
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
  // The counts must agree before the loop, which indexes both histories with the same number.
  ASSERT_EQ(h2.getEpisodeCount(), h1.getEpisodeCount());
  for (int i = 0; i < h1.getEpisodeCount(); ++i)
    EXPECT_EQ(h2.getEpisode(i).getGuid(), h1.getEpisode(i).getGuid());
  EXPECT_EQ(h2.firstEpisodeGuid(), h1.firstEpisodeGuid());
  for (ElementId id : {a->id(), b->id()}) {
    EXPECT_EQ(read->getElementHistory(id).m_creationDate,
              m_doc->getElementHistory(id).m_creationDate);
    EXPECT_EQ(read->getElementHistory(id).m_originalId, id);
  }
  EXPECT_EQ(read->getStyleSettings().getColorTable().getAllColors().size(),
            m_doc->getStyleSettings().getColorTable().getAllColors().size());
  // The style settings point at the id source of the document they belong to. After reading, that
  // has to be the new document's own source; a pointer to the first one would draw ids from the
  // wrong counter.
  EXPECT_EQ(read->getStyleSettings().identifierSource(), &read->identifierSource());
  // Storing the copy again gives the same stream.
  EXPECT_EQ(AArchive::store(*read), AArchive::store(*m_doc));
}

TEST_F(ADocumentTest, TruncatedStreamsAreRefused) {
  addElem();
  std::string bytes = AArchive::store(*m_doc);
  // The step keeps the number of cuts at 60 or fewer whatever the size: 6000 bytes give a step of
  // 101 and cuts at 0, 101 and so on up to 5959. The cut stays below the full size, so the
  // complete stream is not among them, while the empty one is.
  for (size_t cut = 0; cut < bytes.size(); cut += bytes.size() / 60 + 1)
    EXPECT_THROW(AArchive::loadAs<ADocument>(bytes.substr(0, cut)), Archive::Exception) << cut;
}

TEST_F(ADocumentTest, AStreamWithTwoRecordsOfOneTypeIsRefused) {
  getOrCreateAppInfo<TestRecord>(m_doc, TestRecord::kType);
  auto* second = new TestRecord(m_doc);
  // Adding a second record of the same type would be refused, so this one goes in under another
  // number, which is rewritten in the stored bytes afterwards.
  second->m_type = static_cast<AppInfoType>(471147);
  AppInfo::addAppInfo(m_doc, second);
  std::string bytes = AArchive::store(*m_doc);
  int32_t from = 471147, to = TestRecord::kType;
  size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&from), 4));
  ASSERT_NE(at, std::string::npos);
  // The replacement has the same four-byte width, so nothing after it in the stream shifts and the
  // repeated type is the only thing wrong with it.
  std::memcpy(&bytes[at], &to, 4);
  EXPECT_THROW(AArchive::loadAs<ADocument>(bytes), Archive::Exception);
}

// Without document exchange nothing can upgrade a document: only the current data version
// is read, and another is refused with a message naming it.
TEST_F(ADocumentTest, WithoutDocumentExchangeOnlyTheCurrentVersionIsRead) {
  const std::string stored = AArchive::store(*m_doc);
  // The class name is followed by the version as four bytes, lowest first, so 123 is stored as
  // 123, 0, 0, 0. Searching for name and version together avoids other places where the name alone
  // occurs.
  const std::string level = std::string("ADocument") + char(123) + std::string(3, '\0');
  const size_t at = stored.find(level);
  ASSERT_NE(at, std::string::npos) << "the document's level was not found in the stream";
  for (uint8_t version : {uint8_t(122), uint8_t(124)}) {
    std::string bytes = stored;
    // The name takes 9 bytes, so offset 9 is the lowest byte of the version. Changing it gives 122
    // or 124, the nearest neighbours on either side.
    bytes[at + 9] = static_cast<char>(version);
    try {
      AArchive::loadAs<ADocument>(bytes);
      ADD_FAILURE() << "version " << int(version) << " was read";
    } catch (const Archive::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("data version " + std::to_string(version)),
                std::string::npos)
          << e.what();
    }
  }
  // The unpatched stream still loads, which shows that the refusals above come from the version
  // byte alone.
  EXPECT_NE(AArchive::loadAs<ADocument>(stored).get(), nullptr);
}

// Adding, renaming or reordering a stored field fails here. The version is also written into the
// search of the test above, so the two numbers have to change together.
TEST(ADocumentStoredForm, SevenEntriesAtVersion123) {
  const ADDTable& t = *ADocument::classInfo().table();
  EXPECT_EQ(t.version(), 123u);
  std::vector<std::string> names;
  for (const ADDEntry& e : t.entries()) names.push_back(e.name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"m_elemTable", "m_appInfoArr", "m_aunits", "m_ownerFamilyId",
                                      "m_pStyleSettings", "m_pHistory", "m_corruptDocument"}));
  // Reading makes the document through its class before filling it, which needs a class that can
  // create objects.
  EXPECT_TRUE(ADocument::classInfo().isCreatable());
}

} // namespace
