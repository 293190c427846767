// The category facts: every row and every parameter source as the system defines them, the
// definitions they register, the parameters a category offers, tags, schedules and families.

#include "ParamTestDocument.h"

#include "params/CategoryUtil.h"
#include "params/ChoiceList.h"
#include "params/ParamTable.h"
#include "params/ProcessTables.h"

#include <set>
#include <string>

namespace {

// Pins down the category table and the queries built on it by comparing them with hand-written
// expectations. Two literal tables hold the expected rows and the expected parameter sources, and
// the first tests walk them against the live data field by field. Later tests check what is
// derived from those rows: registered definitions, merged parameter sets, tag lookups, schedule
// lists and family lists. Each test calls init() first and then reads process-wide tables, so the
// expected totals depend on one another: changing a row can also shift counts asserted further
// down.
struct ExpectedFacts {
  int32_t id;
  // Enum values are kept as plain ints and compared through int casts. Among the categories tested
  // below, those with 3 also receive shared sources, while callouts, viewports, title blocks and
  // sections, which have 2, offer only their own.
  int objectType;
  bool scheduleable, legendable, familyBased, inplace;
  // 0 is TT_None. 1 marks a tag that is still returned when only a category's own tag is asked
  // for, as for Casework; 2 marks one that is returned only without that restriction, as for
  // Doors.
  int tagType;
  // The category id of the tag, or -1 in the rows whose tagType is 0. Title Blocks carry their own
  // id here, so that category is its own tag.
  int32_t tag;
  // For model categories this decides whether the shared type sources join the set: Rooms and
  // Lines are false and end up without Type and Family, while Doors and Casework are true and have
  // both.
  bool hasAttr;
  const char* discipline;
  const char* buildingSystem;
};
// In the table's order: ascending category id.
const ExpectedFacts kFacts[] = {
    {-2001350, 3, true, true, true, false, 1, -2005014, true, "Q", ""},   // Specialty Equipment
    {-2001340, 3, false, false, false, false, 0, -1, false, "C", "Site"}, // Topography
    {-2001320, 3, true, false, true, false, 1, -2005015, true, "S",
     "Structural"}, // Structural Framing
    {-2001300, 3, false, false, false, false, 0, -1, false, "S",
     "Structural"},                                                       // Structural Foundation
    {-2001260, 3, false, true, true, false, 0, -1, true, "C", "Site"},    // Site
    {-2001240, 3, false, false, false, false, 0, -1, false, "C", "Site"}, // Sewer
    {-2001220, 3, false, false, false, false, 0, -1, false, "C", "Site"}, // Roads
    {-2001200, 3, false, false, false, false, 0, -1, false, "C", "Site"}, // Property
    {-2001180, 3, false, false, false, false, 0, -1, false, "A", "Site"}, // Parking
    {-2001160, 3, true, true, true, false, 1, -2005010, true, "P", ""},   // Plumbing Fixtures
    {-2001140, 3, true, true, true, false, 1, -2005009, true, "M", ""},   // Mechanical Equipment
    {-2001120, 3, true, true, true, false, 1, -2005008, true, "A",
     "General Building"}, // Lighting Fixtures
    {-2001100, 3, true, true, true, false, 1, -2005007, true, "A",
     "Interiors"},                                                      // Furniture Systems
    {-2001060, 3, true, true, true, false, 1, -2005004, true, "E", ""}, // Electrical Fixtures
    {-2001040, 3, true, true, true, false, 1, -2005003, true, "E", ""}, // Electrical Equipment
    {-2001000, 3, true, false, true, false, 1, -2005001, true, "A", "General Building"}, // Casework
    {-2000537, 2, false, false, false, false, 2, -2000538, true, "", ""},                // Callouts
    {-2000510, 2, false, false, false, false, 2, -2000515, true, "", ""},             // Viewports
    {-2000500, 3, false, false, false, false, 0, -1, false, "A", "General Building"}, // Cameras
    {-2000280, 2, false, false, false, false, 2, -2000280, true, "", ""}, // Title Blocks
    {-2000200, 2, false, false, false, false, 2, -2000400, true, "", ""}, // Sections
    {-2000176, 3, false, false, false, false, 0, -1, true, "A",
     "General Building"}, // Baluster/Rail
    {-2000175, 3, false, false, false, false, 0, -1, true, "A", "General Building"}, // Railing
    {-2000171, 3, false, false, false, false, 0, -1, true, "A",
     "General Building"}, // Curtain Wall Mullions
    {-2000170, 3, true, true, true, false, 1, -2005012, true, "A", "General Building"},    // Panels
    {-2000160, 3, true, false, false, false, 2, -2000480, false, "A", "General Building"}, // Rooms
    {-2000151, 3, false, false, true, false, 1, -2005013, true, "A",
     "General Building"},                                                           // Generic Model
    {-2000120, 3, false, true, false, false, 0, -1, true, "A", "General Building"}, // Stairs
    {-2000100, 3, false, false, true, false, 0, -1, true, "A", "General Building"}, // Columns
    {-2000080, 3, true, true, true, false, 1, -2005006, true, "A", "Interiors"},    // Furniture
    {-2000051, 3, false, false, false, false, 0, -1, false, "A", "General Building"}, // Lines
    {-2000038, 3, false, true, false, false, 1, -2005002, true, "A",
     "General Building"},                                                                // Ceilings
    {-2000035, 3, false, true, false, true, 0, -1, true, "A", "General Building"},       // Roofs
    {-2000032, 3, false, true, false, true, 0, -1, true, "A", "Structural"},             // Floors
    {-2000023, 3, true, false, true, false, 2, -2000460, true, "A", "General Building"}, // Doors
    {-2000014, 3, true, true, true, false, 2, -2000450, true, "A", "General Building"},  // Windows
    {-2000011, 3, false, true, false, true, 1, -2005011, true, "A", "General Building"}, // Walls
};

// One source is identified by category and parameter together. The same parameter id may recur
// under several categories with different settings: Finish is an instance value on Doors but a
// type value on Casework and Panels.
struct ExpectedSource {
  int32_t category;
  int32_t param;
  // 0 is FST_Instance and 1 is FST_Type, as the field source test shows with the Mark and the
  // Width of Doors.
  int source;
  // Selects the class of the registered definition: 0, 7 and 8 give a string, 2 a double, 4 a
  // length and 5 a yes/no definition.
  int dataType;
  const char* name;
  // The text loaded from the sample resource, not a stored value. It also tells two sources of the
  // same id apart, as with Mark on Doors.
  const char* sample;
  bool readOnly, unique;
};
// Each category's own sources, ascending parameter id from the bottom up.
const ExpectedSource kOwnSources[] = {
    {-2001160, -1010707, 1, 5, "Vent Connection", "Yes", false, false},
    {-2001160, -1010706, 1, 5, "Waste Connection", "Yes", false, false},
    {-2001160, -1010705, 1, 5, "CW Connection", "Yes", false, false},
    {-2001160, -1010704, 1, 5, "HW Connection", "Yes", false, false},
    {-2001160, -1010703, 0, 0, "Trap", "2\"  I.D, PVC", false, false},
    {-2001160, -1010702, 0, 0, "Drain", "2\"  I.D, PVC", false, false},
    {-2001160, -1010701, 0, 0, "Supply Pipe", "1\"  I.D. copper", false, false},
    {-2001160, -1010700, 0, 0, "Supply Fitting", "1\"  I.D. copper", false, false},
    {-2001120, -1010503, 1, 2, "Lumens", "1000", false, false},
    {-2001120, -1010502, 0, 5, "Light On", "Yes", false, false},
    {-2001120, -1010501, 1, 0, "Lamp", "X1", false, false},
    {-2001120, -1010500, 1, 0, "Wattage", "100W", false, false},
    {-2001040, -1010401, 1, 0, "Voltage", "120V", false, false},
    {-2001040, -1010400, 1, 0, "Wattage", "100W", false, false},
    {-2001000, -1010003, 1, 4, "Depth", "1'-0\"", false, false},
    {-2001000, -1001301, 1, 4, "Width", "1'-0\"", false, false},
    {-2001000, -1001300, 1, 4, "Height", "1'-0\"", false, false},
    {-2001000, -1001208, 1, 7, "Finish", "Finish", false, false},
    {-2001000, -1001207, 1, 8, "Material", "Material", false, false},
    {-2000537, -1006602, 0, 0, "Detail number", "1", true, false},
    {-2000537, -1006601, 0, 0, "Sheet Number", "A101", true, false},
    {-2000510, -1005204, 0, 0, "View Scale", "1/8\" = 1'-0\"", true, false},
    {-2000510, -1005203, 0, 0, "View Name", "View Name", true, false},
    {-2000510, -1005201, 0, 0, "Detail number", "1", false, false},
    {-2000500, -1006602, 0, 0, "Detail number", "1", true, false},
    {-2000500, -1006601, 0, 0, "Sheet Number", "A101", true, false},
    {-2000280, -1007405, 0, 0, "Checked By", "CHK", false, false},
    {-2000280, -1007404, 0, 0, "Drawn By", "DRW", false, false},
    {-2000280, -1007403, 0, 0, "Date", "01 January, 2000", false, false},
    {-2000280, -1007402, 0, 0, "Scale", "1/8\" = 1'-0\"", false, false},
    {-2000280, -1007401, 0, 0, "Sheet Number", "A101", false, false},
    {-2000280, -1007400, 0, 0, "Sheet Name", "Sheet Name", false, false},
    {-2000200, -1006602, 0, 0, "Detail number", "1", true, false},
    {-2000200, -1006601, 0, 0, "Sheet Number", "A101", true, false},
    {-2000170, -1010301, 0, 4, "Width", "1'-0\"", true, false},
    {-2000170, -1010300, 0, 4, "Height", "1'-0\"", true, false},
    {-2000170, -1001208, 1, 7, "Finish", "Finish", false, false},
    {-2000170, -1001207, 1, 8, "Material", "Material", false, false},
    {-2000160, -1007101, 0, 0, "Floor", "Level 1", true, false},
    {-2000160, -1006909, 0, 0, "Occupancy", "Occupancy", false, false},
    {-2000160, -1006907, 0, 0, "Department", "Department", false, false},
    {-2000160, -1006906, 0, 7, "Base finish", "Base finish", false, false},
    {-2000160, -1006905, 0, 7, "Ceiling finish", "Ceiling finish", false, false},
    {-2000160, -1006904, 0, 7, "Wall finish", "Wall finish", false, false},
    {-2000160, -1006903, 0, 7, "Floor finish", "Floor finish", false, false},
    {-2000160, -1006902, 0, 2, "Room area", "150 SF", true, false},
    {-2000160, -1006901, 0, 0, "Room number", "101", false, true},
    {-2000160, -1006900, 0, 0, "Room name", "Room name", false, false},
    {-2000023, -1001302, 1, 4, "Thickness", "1'-0\"", false, false},
    {-2000023, -1001301, 1, 4, "Width", "1'-0\"", false, false},
    {-2000023, -1001300, 1, 4, "Height", "1'-0\"", false, false},
    {-2000023, -1001210, 0, 8, "Frame Material", "Frame Material", false, false},
    {-2000023, -1001209, 0, 0, "Frame Type", "1a", false, false},
    {-2000023, -1001208, 0, 7, "Finish", "Finish", false, false},
    {-2000023, -1001207, 1, 8, "Material", "Material", false, false},
    {-2000023, -1001206, 1, 0, "Fire Rating", "1hr", false, false},
    {-2000023, -1001203, 0, 0, "Mark", "101", false, true},
    {-2000014, -1001301, 1, 4, "Width", "1'-0\"", false, false},
    {-2000014, -1001300, 1, 4, "Height", "1'-0\"", false, false},
    {-2000014, -1001207, 1, 8, "Material", "Material", false, false},
};

// kLevels has no row and serves as the unknown category throughout. The door, window and room tag
// ids have no rows either; they are known only through the tag column of the categories they tag.
constexpr ElementId kWalls(-2000011), kDoors(-2000023), kWindows(-2000014), kRooms(-2000160),
    kCasework(-2001000), kLines(-2000051), kLevels(-2000240), kTitleBlocks(-2000280),
    kCallouts(-2000537), kSections(-2000200), kViewports(-2000510), kDoorTag(-2000460),
    kWindowTag(-2000450), kRoomTag(-2000480), kPanels(-2000170), kCeilings(-2000038);
// Ids sort by their numeric value, so kComments at -1010106 comes before kMark at -1001203. The
// expected parameter lists rely on that order.
constexpr ElementId kMark(-1001203), kComments(-1010106), kWidth(-1001301), kFinish(-1001208),
    kType(-1002001), kFamily(-1002002), kUrl(-1010104);

// Called at the start of each test so that any of them can run alone. A full run therefore calls
// it many times in one process, and repeated calls must leave the tables unchanged.
void init() { initProcessTables(); }

// Returns a fresh set for each call, so the sizes compared below contain nothing left over from an
// earlier category.
ParamSourceSet sourcesOf(ElementId category, bool withTypeAndFamily) {
  ParamSourceSet sources;
  getParamSourceForCategory(category, withTypeAndFamily, &sources);
  return sources;
}

TEST(CategoryFacts, EveryRowIsTheDefinedOneInAscendingIdOrder) {
  init();
  const qel::Set<CategoryInfo>& table = getCategoryInfo();
  // These are fatal checks because the loop below indexes kFacts by position. With a longer live
  // table it would read past the end of the array. A new category needs a new row and a new count
  // in both checks.
  ASSERT_EQ(table.size(), 37);
  ASSERT_EQ(std::size(kFacts), 37u);
  int i = 0;
  for (const CategoryInfo& info : table) {
    // Pairing by position also proves the order: the live set must iterate in ascending id, just
    // as kFacts is written, or the first id comparison fails.
    const ExpectedFacts& e = kFacts[i++];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(info.getCategoryId(), ElementId(e.id));
    EXPECT_EQ(int(info.getObjectType()), e.objectType);
    EXPECT_EQ(info.getScheduleable(), e.scheduleable);
    EXPECT_EQ(info.getLegendable(), e.legendable);
    EXPECT_EQ(info.getFamilyBased(), e.familyBased);
    EXPECT_EQ(info.getOkForInplaceFamily(), e.inplace);
    EXPECT_EQ(int(info.getTagType()), e.tagType);
    EXPECT_EQ(info.getTagCategoryId(), ElementId(e.tag));
    EXPECT_EQ(info.hasAttr(), e.hasAttr);
    EXPECT_EQ(info.getOwningDiscipline().astr(), e.discipline);
    EXPECT_EQ(info.getBuildingSystem().astr(), e.buildingSystem);
    // Compares addresses, not contents: the lookup by id must return the element stored in the
    // table itself rather than a copy.
    EXPECT_EQ(getCategoryInfo(info.getCategoryId()), &info);
  }
}

TEST(CategoryFacts, EveryOwnSourceIsTheDefinedOne) {
  init();
  size_t checked = 0;
  // Collects the categories that are meant to have sources, so the second loop can demand an empty
  // set from all the others.
  std::set<int32_t> withSources;
  for (const ExpectedSource& e : kOwnSources) {
    withSources.insert(e.category);
    const CategoryInfo* info = getCategoryInfo(ElementId(e.category));
    ASSERT_NE(info, nullptr);
    // A ParamSource built from an id alone works as a search key because the set compares sources
    // by parameter id only; the remaining fields of the key play no part.
    const ParamSource* s = info->getParams().find(ParamSource(ElementId(e.param)));
    ASSERT_NE(s, nullptr) << e.category << " " << e.name;
    SCOPED_TRACE(std::to_string(e.category) + " " + e.name);
    EXPECT_EQ(int(s->getFieldSourceType()), e.source);
    EXPECT_EQ(int(s->getParamDataType()), e.dataType);
    EXPECT_EQ(AString::loadString(s->getResId()).astr(), e.name);
    EXPECT_EQ(AString::loadString(s->getSampleTextResId()).astr(), e.sample);
    EXPECT_EQ(s->getReadOnly(), e.readOnly);
    EXPECT_EQ(s->getUnique(), e.unique);
    ++checked;
  }
  EXPECT_EQ(checked, 60u);
  // The first loop proves that each expected source exists but would not notice extra ones.
  // Summing the live sets closes that gap: 60 distinct expected entries found and 60 in total
  // leave no room for another.
  size_t total = 0;
  for (const CategoryInfo& info : getCategoryInfo()) {
    total += size_t(info.getParams().size());
    if (!withSources.count(info.getCategoryId().asInt())) {
      EXPECT_TRUE(info.getParams().isEmpty()) << info.getCategoryId().asInt();
    }
  }
  EXPECT_EQ(total, 60u) << "no source beyond those defined";
}

TEST(CategoryFacts, CategoriesWithoutARowHaveNoFacts) {
  init();
  // Id -2000012 lies right next to Walls at -2000011, so the lookup must match exactly and not
  // settle for the nearest entry. Zero, a positive id and the default id must also give null.
  for (ElementId id : {kLevels, ElementId(-2000220), ElementId(-2000012), ElementId(0),
                       ElementId(17), ElementId()})
    EXPECT_EQ(getCategoryInfo(id), nullptr) << id.asInt();
  int withoutAttr = 0;
  for (const CategoryInfo& info : getCategoryInfo()) withoutAttr += info.hasAttr() ? 0 : 1;
  // The nine are Topography, Structural Foundation, Sewer, Roads, Property, Parking, Cameras,
  // Rooms and Lines. Rooms are checked separately because they are scheduleable all the same, so
  // neither flag may be derived from the other.
  EXPECT_EQ(withoutAttr, 9);
  EXPECT_TRUE(getCategoryInfo(kRooms)->getScheduleable());
  EXPECT_FALSE(getCategoryInfo(kRooms)->hasAttr());
}

TEST(CategoryFacts, SharedSourcesAndTheFirstSourceOfAnIdWins) {
  init();
  ParamSourceSet seven, nine;
  // The flag adds the Type and Family sources, which accounts for the step from 7 to 9. The same
  // difference returns below as 16 against 14 for Casework and 19 against 17 for Doors.
  addTypeParamSources(false, &seven);
  addTypeParamSources(true, &nine);
  EXPECT_EQ(seven.size(), 7);
  EXPECT_EQ(nine.size(), 9);
  EXPECT_FALSE(seven.contains(ParamSource(kType)));
  const ParamSource* url = nine.find(ParamSource(kUrl));
  ASSERT_NE(url, nullptr);
  EXPECT_TRUE(url->getReadOnly());
  EXPECT_EQ(url->getFieldSourceType(), FST_Type);
  EXPECT_EQ(url->getParamDataType(), PDT_WebAddress);

  ParamSourceSet doors = getCategoryInfo(kDoors)->getParams();
  // The order matters: the category's own sources are already in the set, and inserting a source
  // whose id is present leaves the first one in place. Adding the shared sources first would give
  // Doors the shared Mark with sample "1i".
  addInstanceParamSources(&doors);
  EXPECT_EQ(AString::loadString(doors.find(ParamSource(kMark))->getSampleTextResId()).astr(), "101")
      << "the row's own Mark, not the shared one";
  ParamSourceSet shared;
  addInstanceParamSources(&shared);
  EXPECT_EQ(AString::loadString(shared.find(ParamSource(kMark))->getSampleTextResId()).astr(),
            "1i");

  // A default source has its own placeholder id, -1000000, which differs from the ids used in the
  // tables here.
  ParamSource def;
  EXPECT_EQ(def.getParamId(), ElementId(-1000000));
  EXPECT_EQ(def.getFieldSourceType(), FST_Instance);
  EXPECT_FALSE(def.getUnique());
}

TEST(CategoryFacts, EveryParameterTheFactsNameHasADefinitionOfItsKind) {
  init();
  ParamTable* master = getMasterParamTable();
  const struct {
    int32_t id;
    // Held by reference so that its address can be compared with the one GetRuntimeClass returns.
    // That demands the exact class; a derived class would not match.
    const ARuntimeClass& cls;
    bool readOnly, unique;
  } cases[] = {
      {-1010106, ParamDefString::classInfo(), false, false}, // Comments
      {-1001203, ParamDefString::classInfo(), false, true},  // Mark
      {-1010104, ParamDefString::classInfo(), true, false},  // URL: web address
      {-1001205, ParamDefDouble::classInfo(), false, false}, // Cost: currency
      {-1010503, ParamDefDouble::classInfo(), false, false}, // Lumens: number
      {-1001301, ParamDefLength::classInfo(), false, false}, // Width
      {-1010707, ParamDefYesNo::classInfo(), false, false},  // Vent Connection
      {-1001208, ParamDefString::classInfo(), false, false}, // Finish
      {-1001207, ParamDefString::classInfo(), false, false}, // Material
      {-1006902, ParamDefDouble::classInfo(), true, false},  // Room area
      {-1006901, ParamDefString::classInfo(), false, true},  // Room number
  };
  for (const auto& c : cases) {
    const ParamDef* def = master->findParamDef(ElementId(c.id), nullptr);
    ASSERT_NE(def, nullptr) << c.id;
    EXPECT_EQ(def->GetRuntimeClass(), &c.cls) << c.id;
    EXPECT_EQ(def->isReadOnly(), c.readOnly) << c.id;
    EXPECT_EQ(def->getRequireUnique(), c.unique) << c.id;
  }
  // Each parameter named by a row must have a definition in the master table, since code that
  // starts from a source looks the definition up by id.
  for (const CategoryInfo& info : getCategoryInfo())
    for (const ParamSource& s : info.getParams())
      EXPECT_NE(master->findParamDef(s.getParamId(), nullptr), nullptr) << s.getParamId().asInt();
  const auto* length = dynamic_cast<const ParamDefLength*>(master->findParamDef(kWidth, nullptr));
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->getCaption().astr(), "Width");
  // Building the category table also registers definitions. The size is taken before the second
  // build to show that ids already present are not added again.
  const int size = master->size();
  initCategoryInfoTable();
  EXPECT_EQ(master->size(), size) << "a second build changes nothing";
  EXPECT_EQ(getCategoryInfo().size(), 37);
}

TEST(CategoryFacts, ADefinitionRegisteredEarlierIsKeptAsItIs) {
  init();
  ParamTable* master = getMasterParamTable();
  const ElementId id(-1900050);
  // An integer definition is registered under an id that the category tables do not use. It stays
  // in the shared master table after the test, so the id should remain reserved for this test.
  master->addParam(new ParamDefInt(id, L"Earlier", 0, 9));
  ParamSourceSet sources;
  // This source disagrees with the registered definition in kind, read-only state and uniqueness.
  // Had it replaced or updated the definition, one of the three checks below would fail.
  sources.insert(ParamSource(id, FST_Type, PDT_Text, 10852, 1036, true, true));
  addParamDefsForParamSources(&sources);
  const ParamDef* def = master->findParamDef(id, nullptr);
  EXPECT_EQ(def->GetRuntimeClass(), &ParamDefInt::classInfo());
  EXPECT_FALSE(def->isReadOnly());
  EXPECT_FALSE(def->getRequireUnique());
  // Turns the debug crash into an exception that EXPECT_THROW can catch, so it must be in place
  // before the call.
  ScopedThrowingCrashHandler crashes;
  ParamSourceSet bad;
  bad.insert(
      ParamSource(ElementId(-1900051), FST_Type, ParamDataType(9), 10852, 1036, false, false));
  EXPECT_THROW(addParamDefsForParamSources(&bad), DbgCrashException);
}

// ---------------------------------------------------------------------------------------
// Parameter and field sources

Arr<ElementId> paramIds(ElementId category, bool withTypeAndFamily) {
  Arr<ElementId> ids;
  getParamsForCategory(category, withTypeAndFamily, &ids);
  return ids;
}

// The totals are own sources plus shared ones, less duplicates. Casework has 5 + 9 type + 2
// instance = 16. Doors have 9 + 9 + 2 = 20, less one because their own Mark hides the shared one,
// so 19. Rooms have 10 and take only Comments, giving 11. Lines have none of their own and take
// just Comments and Mark.
TEST(ParamSources, ModelCategoriesAddTheSharedSourcesUnderFixedRules) {
  init();
  const struct {
    ElementId category;
    int withTypeAndFamily, without;
    bool mark, comments, type;
  } cases[] = {
      {kCasework, 16, 14, true, true, true},   {kDoors, 19, 17, true, true, true},
      {kRooms, 11, 11, false, true, false},    {kLines, 2, 2, true, true, false},
      {kCallouts, 2, 2, false, false, false},  {kSections, 2, 2, false, false, false},
      {kViewports, 3, 3, false, false, false}, {kTitleBlocks, 6, 6, false, false, false},
      {kDoorTag, 19, 17, true, true, true}, // the parameters of what it tags
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category.asInt());
    ParamSourceSet with = sourcesOf(c.category, true);
    EXPECT_EQ(with.size(), c.withTypeAndFamily);
    EXPECT_EQ(sourcesOf(c.category, false).size(), c.without);
    EXPECT_EQ(with.contains(ParamSource(kMark)), c.mark);
    EXPECT_EQ(with.contains(ParamSource(kComments)), c.comments);
    // Type and Family are expected to come together. For the rows marked false, this check is met
    // as soon as one of the two is absent.
    EXPECT_EQ(with.contains(ParamSource(kType)) && with.contains(ParamSource(kFamily)), c.type);
    Arr<ElementId> ids = paramIds(c.category, true);
    EXPECT_EQ(ids.size(), c.withTypeAndFamily);
    // Strictly ascending ids also rule out duplicates, which the size check alone could not show.
    for (int i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
  }
  ParamSourceSet doors = sourcesOf(kDoors, true);
  EXPECT_TRUE(doors.find(ParamSource(kMark))->getUnique());
  EXPECT_EQ(AString::loadString(doors.find(ParamSource(kMark))->getSampleTextResId()).astr(),
            "101");
}

TEST(ParamSources, ACategoryWithoutARowLeavesTheSetAsItWas) {
  init();
  for (ElementId category : {kLevels, ElementId(17), ElementId()}) {
    ParamSourceSet sources;
    // The set is seeded so that an early return can be told from one that clears the output first:
    // an unknown category must leave the seed in place.
    sources.insert(ParamSource(kWidth));
    getParamSourceForCategory(category, true, &sources);
    EXPECT_EQ(sources.size(), 1) << category.asInt();
    Arr<ElementId> ids = {ElementId(5)};
    getParamsForCategory(category, true, &ids);
    EXPECT_EQ(ids.size(), 1);
  }
  // With a known category the seed must disappear. Lines yield Comments and Mark, so a size of 3
  // would mean that the old entry survived. Callers cannot build up several categories in one set
  // this way.
  ParamSourceSet replaced;
  replaced.insert(ParamSource(ElementId(-1900099)));
  getParamSourceForCategory(kLines, true, &replaced);
  EXPECT_EQ(replaced.size(), 2) << "emptied first";
}

TEST(ParamSources, FieldSourcesSayWhereTheValueLives) {
  init();
  ScopedWarnCapture warnings;
  EXPECT_EQ(getFieldSourceForParam(kDoors, kWidth), FST_Type);
  EXPECT_EQ(getFieldSourceForParam(kDoors, kMark), FST_Instance);
  EXPECT_EQ(getFieldSourceForParam(kDoors, kFinish), FST_Instance);
  EXPECT_EQ(getFieldSourceForParam(kCasework, kFinish), FST_Type);
  EXPECT_EQ(getFieldSourceForParam(kPanels, kFinish), FST_Type);
  // Checked before the unknown category is tried, because the capture keeps collecting: after the
  // next call the message is expected to be there.
  EXPECT_FALSE(warned(warnings, "could not find param"));
  // An unknown category falls back to FST_Instance with a warning, so the result alone does not
  // tell a found instance parameter from a failed lookup.
  EXPECT_EQ(getFieldSourceForParam(kLevels, kMark), FST_Instance);
  EXPECT_TRUE(warned(warnings, "could not find param"));

  Arr<ElementId> windows;
  getInstanceParamsForCategory(kWindows, &windows);
  // The three sources Windows define themselves, Width, Height and Material, are all type values
  // and drop out, as do the shared type sources. Only the two shared instance sources remain, in
  // ascending id order.
  EXPECT_EQ(windows, (Arr<ElementId>{kComments, kMark}));
}

// ---------------------------------------------------------------------------------------
// Tags, schedules and families

TEST(Tags, EachTagCategoryTagsOneCategory) {
  init();
  const struct {
    ElementId category;
    // ownTag is the answer when the second argument is true, and -1 means no tag. Doors have a tag
    // of type 2, so they give -2000460 without the restriction and -1 with it; Walls have type 1
    // and give -2005011 both ways.
    int32_t anyTag, ownTag;
  } cases[] = {
      {kDoors, -2000460, -1},
      {kCasework, -2005001, -2005001},
      {kLines, -1, -1},
      {kLevels, -1, -1},
      {kTitleBlocks, -2000280, -1},
      {kWalls, -2005011, -2005011},
      {kCeilings, -2005002, -2005002},
      {kRooms, -2000480, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getTagForCategory(c.category, false), ElementId(c.anyTag)) << c.category.asInt();
    EXPECT_EQ(getTagForCategory(c.category, true), ElementId(c.ownTag)) << c.category.asInt();
    EXPECT_EQ(isTaggableCategory(c.category, false), c.anyTag != -1);
    EXPECT_EQ(isTaggableCategory(c.category, true), c.ownTag != -1);
  }
  EXPECT_EQ(getCategoryForTag(kTitleBlocks), kTitleBlocks);
  EXPECT_TRUE(isTagCategory(kTitleBlocks));
  // The reverse lookup accepts tag ids only. Doors have a tag but are not one, so the result is
  // the default id.
  EXPECT_EQ(getCategoryForTag(kDoors), ElementId());
  EXPECT_FALSE(isTagCategory(kDoors));
  int tags = 0;
  for (const CategoryInfo& info : getCategoryInfo()) {
    if (info.getTagType() == TT_None) continue;
    ++tags;
    // Going from a row to its tag and back must return to the same row. This holds only while no
    // two rows share a tag category.
    EXPECT_EQ(getCategoryForTag(info.getTagCategoryId()), info.getCategoryId());
  }
  EXPECT_EQ(tags, 21);
}

// The three accepted tags belong to rows that combine object type 3 with tag type 2. The rejected
// ids cover tags of rows with object type 2, tags of type 1, the plain category Walls, and -1.
TEST(Tags, OnlyDoorWindowAndRoomTagsAreBoundModelTags) {
  init();
  for (ElementId tag : {kDoorTag, kWindowTag, kRoomTag})
    EXPECT_TRUE(isBoundModelTagCategory(tag)) << tag.asInt();
  for (int32_t tag :
       {-2000400, -2000538, -2000515, -2000280, -2005001, -2005011, -2005015, -2000011, -1})
    EXPECT_FALSE(isBoundModelTagCategory(ElementId(tag))) << tag;
}

TEST(Schedules, FourteenCategoriesAreScheduleable) {
  init();
  // Seeded with an unrelated id to show that this query adds to the set, unlike
  // getParamSourceForCategory, which empties it for a known category.
  qel::Set<ElementId> set = {ElementId(5)};
  getScheduleableCategories(&set);
  EXPECT_EQ(set.size(), 15) << "kept, and the fourteen";
  EXPECT_TRUE(set.contains(ElementId(5)));
  EXPECT_TRUE(set.contains(kRooms));
  EXPECT_FALSE(isScheduleableCategory(kWalls));
  EXPECT_TRUE(isScheduleableCategory(kRooms));
  EXPECT_FALSE(isScheduleableCategory(kLevels));
}

TEST(Families, FamilyBasedCategoriesWithAndWithoutInPlaceFamilies) {
  init();
  qel::Set<ElementId> plain, inplace;
  getFamilyBasedCategories(&plain, false);
  getFamilyBasedCategories(&inplace, true);
  // 16 rows are marked family based, and the 21 tag categories are added to them, giving 37. That
  // this equals the number of table rows is a coincidence.
  EXPECT_EQ(plain.size(), 37);
  // Roofs, Floors and Walls are the three rows that allow in-place families, which takes 37 to 40.
  EXPECT_EQ(inplace.size(), 40);
  EXPECT_TRUE(plain.contains(kTitleBlocks)) << "as a tag category";
  // The list and the single query differ here on purpose: the list includes every tag category,
  // whereas the query lets an existing row decide and falls back to the tag rule only for ids
  // without one, such as the door tag.
  EXPECT_FALSE(isFamilyBasedCategory(kTitleBlocks)) << "its row says no";
  EXPECT_TRUE(isFamilyBasedCategory(kDoorTag)) << "no row, but a tag category";
  // The single query leaves in-place families out, so Walls are refused here although the in-place
  // list contains them.
  EXPECT_FALSE(isFamilyBasedCategory(kWalls));
  EXPECT_TRUE(inplace.contains(kWalls));
  EXPECT_FALSE(plain.contains(kWalls));
  EXPECT_FALSE(isFamilyBasedCategory(kLevels));
}

} // namespace
