// The default types registry and the category id maps: defaults that follow deletions or
// keep stale ids, replacement family types found by key, parameter sets by key, the
// railing panel default, and the stored forms (also the older ones).

#include "FamilyTestDocument.h"

#include "params/CategoryToIdMap.h"
#include "params/SymbolIdMgr.h"
#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/ObjectStyleId.h"

#include <cstring>

namespace {

const ElementId kWindows(-2000014);
const ElementId kDoors(-2000023);
const ElementId kPanels(-2000170);

// Setting a key again replaces its value in place: three calls leave two entries, with the windows
// at 40 and no longer at 25.
TEST(CategoryToIdMap, KeysAreUniqueAndKeepTheirOrder) {
  CategoryToIdMap map;
  map.setId(kWindows, ElementId(25));
  map.setId(kDoors, ElementId(31));
  map.setId(kWindows, ElementId(40));
  EXPECT_EQ(map.size(), 2);
  EXPECT_EQ(map.getId(kWindows), ElementId(40));
  EXPECT_EQ(map.getId(kDoors), ElementId(31));
  EXPECT_EQ(map.getId(ElementId(-2000100)), ElementId());
  CategoryToIdMap empty;
  // The test accepts any id, so false can only mean that there was no value to ask about.
  EXPECT_FALSE(empty.containsSomeOf([](ElementId) { return true; }));
  EXPECT_FALSE(map.containsSomeOf([](ElementId id) { return id == kWindows; }))
      << "keys are not tested";
  EXPECT_TRUE(map.containsSomeOf([](ElementId id) { return id == ElementId(31); }));
}

// The rejected 7 is the key of the first pair and the value of the second, so both are cleared.
// Pairs are blanked and not removed: the size stays 3 and (5, 6) keeps index 2.
TEST(ElementIdMapSerializable, ARejectedKeyOrValueClearsThePair) {
  ElementIdMapSerializable map;
  map.setId(ElementId(7), ElementId(12));
  map.setId(ElementId(3), ElementId(7));
  map.setId(ElementId(5), ElementId(6));
  map.invalidateIds([](ElementId id) { return id == ElementId(7); }, nullptr);
  ASSERT_EQ(map.size(), 3);
  for (int i : {0, 1}) {
    EXPECT_EQ(map.keyAt(i), ElementId());
    EXPECT_EQ(map.valueAt(i), ElementId());
  }
  EXPECT_EQ(map.keyAt(2), ElementId(5));
  EXPECT_EQ(map.valueAt(2), ElementId(6));
  EXPECT_EQ(map.getId(ElementId(5)), ElementId(6));
}

TEST(ElementIdMapSerializable, AMapRoundTripsInItsOrder) {
  ElementIdMapSerializable map;
  // The keys go in as 9 and then 4, so a map that sorted them on the way would fail the check of
  // the first key.
  map.setId(ElementId(9), ElementId(1));
  map.setId(ElementId(4), ElementId(2));
  Owner<ElementIdMapSerializable> back =
      AArchive::loadAs<ElementIdMapSerializable>(AArchive::store(map));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2);
  EXPECT_EQ(back->keyAt(0), ElementId(9));
  EXPECT_EQ(back->getId(ElementId(4)), ElementId(2));
}

// A map in the older layout: keys as object styles.
class OldCatMap : public AObject {
  DECLARE_SERIAL(OldCatMap)
public:
  Arr<ObjectStyleId> m_objectStyles;
  Arr<ElementId> m_ids;
};
// The class has a stream name of its own, so it does not clash with the real map. The tests rename
// it in the stored bytes, and the reader then takes them for a CategoryToIdMap.
IMPLEMENT_SERIAL_NAMED(OldCatMap, AObject, "OldCategoryIdMap")
ADDTable OldCatMap::describe() {
  // The version and the field names are what the reader goes by, so they must stay those of the
  // older layout even if the current map changes.
  return ADDTable(2)
      .field<&OldCatMap::m_objectStyles>("m_objectStyles")
      .field<&OldCatMap::m_ids>("m_ids");
}

TEST(CategoryToIdMap, OlderMapsKeyedByObjectStyleReadAsCategories) {
  OldCatMap old;
  old.m_objectStyles = {objectStyleIdFromCategoryId(kWindows), objectStyleIdFromCategoryId(kDoors)};
  old.m_ids = {ElementId(4), ElementId(5)};
  // The stored object styles have to come back as the categories they were made from, or the
  // lookups by category below would find nothing.
  Owner<CategoryToIdMap> map = AArchive::loadAs<CategoryToIdMap>(
      renameInStream(AArchive::store(old), "OldCategoryIdMap", "CategoryToIdMap"));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->getId(kWindows), ElementId(4));
  EXPECT_EQ(map->getId(kDoors), ElementId(5));

  // Keys without values (damaged data) keep a value of -1.
  old.m_ids = {ElementId(4)};
  map = AArchive::loadAs<CategoryToIdMap>(
      renameInStream(AArchive::store(old), "OldCategoryIdMap", "CategoryToIdMap"));
  EXPECT_EQ(map->getId(kDoors), ElementId());
  // Rejecting every id makes the map go through all its pairs, so a list of values still shorter
  // than the keys would show up here.
  map->invalidateIds([](ElementId) { return true; }, nullptr);
}

using DefaultTypesDoc = FamilyDocTest;

// Each type is unfit for its own reason: W1 is rejected, W2 is not its own master, and Loose has
// no family. That leaves W3 as the first fitting type for windows.
TEST_F(DefaultTypesDoc, ARejectedDefaultFamilyTypeIsReplacedByTheFirstFittingMasterType) {
  TestFamily* windows = addFamily(kWindows);
  TestFamily* chairs = addFamily(ElementId(-2000080));
  TestType* w1 = addType(L"W1", kWindows, windows->id());
  TestType* follower = addType(L"W2", kWindows, windows->id());
  follower->m_ownMaster = false;
  TestType* w3 = addType(L"W3", kWindows, windows->id());
  TestType* loose = addType(L"Loose", kWindows);
  TestType* chair = addType(L"C", ElementId(-2000080), chairs->id());
  CategoryToIdMap map;
  map.setId(kWindows, w1->id());
  map.setId(ElementId(-2000002), chair->id());
  map.setId(ElementId(-2000003), chair->id());
  map.setId(ElementId(-2000004), chair->id());
  // Passing the document is what lets the map look for replacements. The chair type is rejected
  // too, so the three keys that hold it show what is found for categories other than windows: W3
  // for the first, nothing for the other two.
  map.invalidateIds([&](ElementId id) { return id == w1->id() || id == chair->id(); }, m_doc);
  EXPECT_EQ(map.getId(kWindows), w3->id()) << "not the follower, not the type without family";
  EXPECT_EQ(map.getId(ElementId(-2000002)), w3->id()) << "any family: the first master type";
  EXPECT_EQ(map.getId(ElementId(-2000003)), ElementId())
      << "window families are not model families here";
  EXPECT_EQ(map.getId(ElementId(-2000004)), ElementId());
  (void)loose;
}

SymbolIdMgr* registry(ADocument* doc) { return getSymbolIdMgrForWrite(doc); }

TEST_F(DefaultTypesDoc, SettingADefaultRecordsOnlyAChange) {
  ASSERT_NE(registry(m_doc), nullptr);
  ASSERT_EQ(getSymbolIdMgr(m_doc), registry(m_doc));
  EXPECT_EQ(getSymbolIdMgr(ControlledConstDocAccess(m_doc)), registry(m_doc));
  begin();
  registry(m_doc)->setDefWallAttrId(ElementId(5));
  end();
  // Counted after the first setting, so the second transaction with the same value must end
  // without adding a step.
  int undoSteps = m_doc->getUndoMgr()->getNumUndoItems();
  begin();
  registry(m_doc)->setDefWallAttrId(ElementId(5));
  end();
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems(), undoSteps)
      << "nothing changed, nothing recorded";
  begin();
  registry(m_doc)->setDefWallAttrId(ElementId(6));
  end();
  // A single undo takes 6 back to 5, so the real change was recorded as one step.
  undo();
  EXPECT_EQ(registry(m_doc)->getDefWallAttrId(), ElementId(5));
}

TEST_F(DefaultTypesDoc, DeletionResetsTheFollowedDefaultsAndLeavesTheOthersStale) {
  TestType* wall = addType(L"Wall", ElementId(-2000011));
  TestType* viewport = addType(L"Viewport", ElementId(-2000011));
  TestFamily* panels = addFamily(kPanels);
  TestType* panel = addType(L"Panel", kPanels, panels->id());
  // The only other type of the panels family, and so the only possible replacement once the first
  // panel is deleted.
  TestType* spare = addType(L"Spare", kPanels, panels->id());
  begin();
  registry(m_doc)->setDefWallAttrId(wall->id());
  registry(m_doc)->setDefViewportAttrId(viewport->id());
  registry(m_doc)->setDefFamilySymId(kPanels, panel->id());
  end();
  // The railing panel default was not set in this test; it takes its value from the default of the
  // panels category.
  EXPECT_EQ(registry(m_doc)->getDefRailingPanelId(), panel->id()) << "follows the panels category";
  // The ids are copied first, because the type objects must not be used once they are deleted.
  const ElementId wallId = wall->id(), viewportId = viewport->id(), panelId = panel->id();
  begin();
  m_doc->deleteElementsAndChildren(Arr<ElementId>{wallId, viewportId, panelId});
  end();
  EXPECT_EQ(registry(m_doc)->getDefWallAttrId(), ElementId());
  EXPECT_EQ(registry(m_doc)->getDefViewportAttrId(), viewportId) << "a stale id";
  EXPECT_EQ(registry(m_doc)->getDefFamilySymId(kPanels), spare->id());
  EXPECT_EQ(registry(m_doc)->getDefRailingPanelId(), spare->id())
      << "the panels default after the deletion";

  begin();
  // An explicit 99 ends the following: setting the panels default afterwards must not bring the
  // spare type back.
  registry(m_doc)->setDefRailingPanelId(ElementId(99));
  registry(m_doc)->setDefFamilySymId(kPanels, spare->id());
  end();
  EXPECT_EQ(registry(m_doc)->getDefRailingPanelId(), ElementId(99)) << "a set default stays";
}

TEST_F(DefaultTypesDoc, ParameterSetsAreFoundByTheirWholeKey) {
  SymbolIdMgr* r = registry(m_doc);
  ParamSetKey key(ParamSetType(3), kDoors, 1);
  EXPECT_EQ(r->getParamSet(key), nullptr);
  begin();
  // Asking for write access makes the set when the key is new, whereas the reading call above
  // returned null and made nothing. That is why this runs inside a transaction.
  ParamSet* set = r->getParamSetForWrite(key);
  set->setParamInt(ElementId(-1000010), 4);
  EXPECT_EQ(r->getParamSetForWrite(ParamSetKey(key)), set);
  // Only the last part of the key differs, 2 in place of 1, and that alone must give a second set.
  EXPECT_NE(r->getParamSetForWrite(ParamSetKey(ParamSetType(3), kDoors, 2)), set);
  end();
  EXPECT_EQ(r->getNumParamSets(), 2);
  EXPECT_EQ(r->getParamSet(key), set);
}

TEST_F(DefaultTypesDoc, TheRegistryIsStoredAndAVersionThreeRecordGetsItsPanelDefault) {
  TestFamily* panels = addFamily(kPanels);
  TestType* panel = addType(L"Panel", kPanels, panels->id());
  begin();
  registry(m_doc)->setDefFamilySymId(kPanels, panel->id());
  // Cleared after the panels default is set, because setting that one also fills the railing
  // default. The order leaves a stored record with a panels default but no railing panel, which
  // both reads below depend on.
  registry(m_doc)->setDefRailingPanelId(ElementId());
  registry(m_doc)->setDefLeaderStyleId(ElementId(8));
  registry(m_doc)->getParamSetForWrite(ParamSetKey(ParamSetType(1), kDoors, 0));
  end();
  std::string bytes = AArchive::store(*m_doc);
  Owner<ADocument> back = AArchive::loadAs<ADocument>(bytes);
  const SymbolIdMgr* r = getSymbolIdMgr(back.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getDefLeaderStyleId(), ElementId(8));
  EXPECT_EQ(r->getDefFamilySymId(kPanels), panel->id());
  EXPECT_EQ(r->getDefRailingPanelId(), ElementId()) << "version 4 keeps it as stored";
  EXPECT_EQ(r->getNumParamSets(), 1);

  size_t at = bytes.find("SymbolIdMgr");
  // The second occurrence of the name is the one followed by the record's version. If the name
  // were missing altogether, npos + 1 wraps round to 0, the search runs again from the start, and
  // the check below still catches it.
  at = bytes.find("SymbolIdMgr", at + 1);
  ASSERT_NE(at, std::string::npos);
  uint32_t three = 3;
  // The four bytes right after the name hold the version, so writing 3 over them turns the same
  // data into an older record.
  std::memcpy(&bytes[at + std::strlen("SymbolIdMgr")], &three, 4);
  Owner<ADocument> old = AArchive::loadAs<ADocument>(bytes);
  // The same empty railing panel that version 4 kept is now filled from the panels category, so it
  // is the version that decides.
  EXPECT_EQ(getSymbolIdMgr(old.get())->getDefRailingPanelId(), panel->id());
}

TEST_F(DefaultTypesDoc, AnUpgradeReplacesDefaultFamilyTypesThatAreGone) {
  TestFamily* doors = addFamily(kDoors);
  TestType* door = addType(L"Door", kDoors, doors->id());
  begin();
  // 9999 stands for a type that no longer exists, and the windows entry has no type at all. Only
  // the first is a missing element and gets the family's door type.
  registry(m_doc)->setDefFamilySymId(kDoors, ElementId(9999));
  registry(m_doc)->setDefFamilySymId(kWindows, ElementId());
  end();
  // The replacement changes the registry, so it runs in a transaction of its own after the stale
  // ids are in place.
  begin();
  invalidateDeletedDefFamilySymIds(m_doc);
  end();
  EXPECT_EQ(registry(m_doc)->getDefFamilySymId(kDoors), door->id());
  EXPECT_EQ(registry(m_doc)->getDefFamilySymId(kWindows), ElementId())
      << "-1 is no missing element";
}

} // namespace
