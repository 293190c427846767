// The built-in categories: every row as the system defines it, loaded into the process-wide
// table, and the table's look-ups.

#include "params/BuiltInCategoryTable.h"
#include "params/ProcessTables.h"
#include "params/ProjectStyleRows.h"
#include "params/ProjectStyles.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected values are plain integers written out separately from the code under test, so an
// accidental change to a row there shows up as a difference here. The kind is compared through
// int(row.type).
struct ExpectedRow {
  int32_t id;
  const char* name;
  int32_t parent;
  int32_t pen;
  int32_t color;
  int32_t material;
  int32_t lineStyle;
  int32_t flag;
  int32_t type;
};

// The rows in their defined order: id, name, parent, pen, colour, material, line style,
// flag, kind.
const ExpectedRow kExpected[] = {
    {-2000011, "Walls", -1, 2, -49, -11, -1, 0, 1},
    {-2000012, "Cut Outlines", -2000011, 2, -49, -1, -1, 0, 1},
    {-2000013, "Projection Outlines", -2000011, 2, -56, -1, -1, 0, 1},
    {-2000014, "Windows", -1, 2, -56, -1, -1, 0, 1},
    {-2000015, "Glass Cut", -2000014, 2, -49, -13, -1, 0, 1},
    {-2000016, "Glass Projection", -2000014, 2, -56, -13, -1, 0, 1},
    {-2000017, "Frame/Mullion Cut", -2000014, 2, -50, -1, -1, 0, 1},
    {-2000018, "Frame/Mullion Projection", -2000014, 2, -55, -1, -1, 0, 1},
    {-2000019, "Sill/Head Cut", -2000014, 2, -53, -1, -1, 0, 1},
    {-2000020, "Sill/Head Projection", -2000014, 2, -53, -1, -1, 0, 1},
    {-2000021, "Opening Cut", -2000014, 2, -49, -1, -1, 0, 1},
    {-2000022, "Opening Projection", -2000014, 2, -49, -1, -1, 0, 1},
    {-2000023, "Doors", -1, 2, -50, -1, -1, 0, 1},
    {-2000024, "Panel Cut", -2000023, 2, -49, -1, -1, 0, 1},
    {-2000025, "Panel Projection", -2000023, 2, -56, -1, -1, 0, 1},
    {-2000026, "Opening Cut", -2000023, 2, -50, -1, -1, 0, 1},
    {-2000027, "Opening Projection", -2000023, 2, -55, -1, -1, 0, 1},
    {-2000028, "Frame/Mullion Cut", -2000023, 2, -53, -1, -1, 0, 1},
    {-2000029, "Frame/Mullion Projection", -2000023, 2, -53, -1, -1, 0, 1},
    {-2000030, "Glass Cut", -2000023, 2, -53, -1, -1, 0, 1},
    {-2000031, "Glass Projection", -2000023, 2, -53, -1, -1, 0, 1},
    {-2000032, "Floors", -1, 2, -55, -1, -1, 0, 1},
    {-2000033, "Cut", -2000032, 2, -49, -1, -1, 0, 1},
    {-2000034, "Projection", -2000032, 2, -56, -1, -1, 0, 1},
    {-2000035, "Roofs", -1, 2, -49, -12, -1, 0, 1},
    {-2000036, "Cut", -2000035, 2, -49, -1, -1, 0, 1},
    {-2000037, "Projection", -2000035, 2, -56, -1, -1, 0, 1},
    {-2000038, "Ceilings", -1, 2, -49, -1, -1, 0, 1},
    {-2000039, "Cut", -2000038, 2, -49, -1, -1, 0, 1},
    {-2000040, "Projection", -2000038, 2, -56, -1, -1, 0, 1},
    {-2000066, "Area Separation Lines", -1, 1, -49, -1, -16, 0, 1},
    {-2000051, "Lines", -1, 1, -44, -1, -1, 0, 1},
    {-2000045, "Lines in a Sketch", -2000051, 6, -58, -1, -1, 0, 1},
    {-2000042, "Thin Lines", -2000051, 2, -49, -1, -1, 0, 1},
    {-2000043, "Medium Lines", -2000051, 2, -56, -1, -1, 0, 1},
    {-2000044, "Wide Lines", -2000051, 2, -50, -1, -1, 0, 1},
    {-2000064, "Invisible lines", -2000051, 2, -57, -1, -1, 0, 1},
    {-2000065, "Axis of rotation", -2000051, 6, -58, -1, -13, 0, 1},
    {-2000067, "Stair/Ramp Boundary Line", -2000051, 2, -53, -1, -1, 0, 1},
    {-2000068, "Stairs Riser/Ramp Run End Line", -2000051, 2, -49, -1, -1, 0, 1},
    {-2000069, "Stair/Ramp Run Line", -2000051, 2, -50, -1, -1, 0, 1},
    {-2000070, "Stair/Ramp Landing Center Line", -2000051, 2, -56, -1, -1, 0, 1},
    {-2000080, "Furniture", -1, 1, -49, -1, -1, 0, 1},
    {-2000100, "Columns", -1, 1, -49, -1, -1, 0, 1},
    {-2000120, "Stairs", -1, 1, -49, -1, -1, 0, 1},
    {-2000121, "Incomplete Stairs", -2000120, 6, -58, -1, -1, 0, 1},
    {-2000122, "Stairs Beyond Cut Line", -2000120, 1, -49, -1, -12, 0, 1},
    {-2000123, "Stringer", -2000120, 1, -49, -1, -1, 0, 1},
    {-2000124, "Stringer Beyond Cut Line", -2000120, 1, -49, -1, -12, 0, 1},
    {-2000125, "Stairs Text", -2000120, 1, -49, -1, -1, 0, 1},
    {-2000126, "Railing", -2000120, 1, -49, -1, -1, 0, 1},
    {-2000175, "Railing", -1, 1, -49, -1, -1, 0, 1},
    {-2000176, "Baluster/Rail", -2000175, 1, -49, -1, -1, 0, 1},
    {-2000177, "Cut", -2000176, 2, -49, -1, -1, 0, 1},
    {-2000180, "Ramp", -1, 1, -49, -1, -1, 0, 1},
    {-2000500, "Cameras", -1, 1, -49, -1, -1, 0, 1},
    {-2000520, "Lights", -1, 1, -49, -1, -1, 0, 1},
    {-2000170, "Panels", -1, 1, -49, -1, -1, 0, 1},
    {-2000171, "Curtain Wall Mullions", -1, 1, -49, -1, -1, 0, 1},
    {-2000172, "Cut", -2000171, 2, -49, -1, -1, 0, 1},
    {-2000151, "Generic Model", -1, 1, -49, -1, -1, 0, 1},
    {-2000160, "Rooms", -1, 1, -49, -1, -1, 0, 1},
    {-2001000, "Casework", -1, 1, -49, -1, -1, 0, 1},
    {-2001040, "Electrical Equipment", -1, 1, -49, -1, -1, 0, 1},
    {-2001060, "Electrical Fixtures", -1, 1, -49, -1, -1, 0, 1},
    {-2001100, "Furniture Systems", -1, 1, -49, -1, -1, 0, 1},
    {-2001120, "Lighting Fixtures", -1, 1, -49, -1, -1, 0, 1},
    {-2001140, "Mechanical Equipment", -1, 1, -49, -1, -1, 0, 1},
    {-2001160, "Plumbing Fixtures", -1, 1, -49, -1, -1, 0, 1},
    {-2001180, "Parking", -1, 1, -49, -1, -1, 0, 1},
    {-2001200, "Property", -1, 1, -49, -1, -1, 0, 1},
    {-2001220, "Roads", -1, 1, -49, -1, -1, 0, 1},
    {-2001240, "Sewer", -1, 1, -49, -1, -1, 0, 1},
    {-2001260, "Site", -1, 1, -49, -1, -1, 0, 1},
    {-2001300, "Structural Foundation", -1, 1, -49, -1, -1, 0, 1},
    {-2001320, "Structural Framing", -1, 1, -49, -1, -1, 0, 1},
    {-2001340, "Topography", -1, 1, -49, -1, -1, 0, 1},
    {-2001350, "Specialty Equipment", -1, 1, -49, -1, -1, 0, 1},
    {-2000200, "Sections", -1, 1, -49, -1, -1, 0, 2},
    {-2000220, "Grids", -1, 1, -49, -1, -1, 0, 2},
    {-2000240, "Levels", -1, 1, -49, -1, -1, 0, 2},
    {-2000530, "Construction Line", -1, 1, -41, -1, -20, 0, 2},
    {-2000260, "Dimensions", -1, 1, -49, -1, -1, 0, 2},
    {-2000261, "Automatic Sketch Dimensions", -2000260, 1, -55, -1, -1, 0, 2},
    {-2000280, "Title Blocks", -1, 1, -49, -1, -1, 0, 2},
    {-2000281, "Thin Lines", -2000280, 1, -49, -1, -1, 8, 2},
    {-2000282, "Medium Lines", -2000280, 1, -49, -1, -1, 8, 2},
    {-2000283, "Wide Lines", -2000280, 1, -49, -1, -1, 8, 2},
    {-2000300, "Text Notes", -1, 1, -49, -1, -1, 0, 2},
    {-2000510, "Viewports", -1, 1, -49, -1, -1, 0, 2},
    {-2000515, "View Title", -1, 1, -49, -1, -1, 0, 2},
    {-2000150, "Generic Annotation", -1, 1, -49, -1, -1, 0, 2},
    {-2000535, "Elevations", -1, 1, -49, -1, -1, 0, 2},
    {-2000536, "Crop Boundary", -1, 1, -49, -1, -1, 0, 2},
    {-2000537, "Callouts", -1, 1, -49, -1, -1, 0, 2},
    {-2005001, "Casework Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005002, "Ceiling Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005003, "Electrical Equipment Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005004, "Electrical Fixture Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005006, "Furniture Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005007, "Furniture System Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005008, "Lighting Fixture Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005009, "Mechanical Equipment Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005010, "Plumbing Fixture Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005011, "Wall Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005012, "Panel Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005013, "Generic Model Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005014, "Specialty Equipment Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2005015, "Structural Framing Tags", -1, 1, -49, -1, -1, 0, 2},
    {-2000450, "Window Tag", -1, 1, -49, -1, -1, 0, 2},
    {-2000460, "Door Tag", -1, 1, -49, -1, -1, 0, 2},
    {-2000480, "Room Tag", -1, 1, -49, -1, -1, 0, 2},
    {-2000400, "Section Head", -1, 1, -49, -1, -1, 8, 2},
    {-2000401, "Thin Lines", -2000400, 1, -49, -1, -1, 8, 2},
    {-2000403, "Medium Lines", -2000400, 1, -49, -1, -1, 8, 2},
    {-2000404, "Section Head", -2000400, 1, -49, -1, -1, 8, 2},
    {-2000538, "Callout Head", -1, 1, -49, -1, -1, 8, 2},
    {-2000059, "Internal Object Styles", -1, 0, -49, -1, -1, 0, 4},
    {-2000010, "Regeneration Failure", -2000059, 3, -38, -1, -1, 0, 4},
    {-2000046, "Regenerated Elements", -2000059, 3, -39, -1, -1, 0, 4},
    {-2000047, "Backed Up Elements", -2000059, 2, -40, -1, -1, 0, 4},
    {-2000048, "Aligning Line", -2000059, 0, -41, -1, -20, 0, 4},
    {-2000052, "Datum Plane", -2000059, 0, -45, -1, -13, 0, 4},
    {-2000054, "Suspended Sketch", -2000059, 3, -47, -1, -1, 0, 4},
    {-2000055, "Sketch Grid", -2000059, 0, -48, -1, -14, 0, 4},
    {-2000056, "Flip Control", -2000059, 0, -50, -1, -1, 0, 4},
    {-2000057, "Thin Pixel", -2000059, 0, -49, -1, -10, 0, 4},
    {-2000061, "Thin Pixel - Dot", -2000059, 0, -49, -1, -14, 0, 4},
    {-2000062, "Thin Pixel - Dash", -2000059, 0, -49, -1, -12, 0, 4},
    {-2000063, "Thin Pixel - DashDot", -2000059, 0, -49, -1, -13, 0, 4},
    {-2000071, "Ghost", -2000059, 0, -57, -1, -10, 0, 4},
    {-2000072, "Groups", -1, 0, -49, -1, -1, 0, 4},
};

// Several tests call this in one process, so initProcessTables must do no harm when repeated.
// Loading the rows a second time into the same table would be reported as a broken invariant, as
// the last test shows.
const BuiltInCategoryTable& builtIns() {
  initProcessTables();
  return *getBuiltInCategoryTable();
}

// Builds an id list in the order given, without sorting, so the expectations below also pin down
// the order of the result.
Arr<ElementId> ids(std::initializer_list<int32_t> values) {
  Arr<ElementId> out;
  for (int32_t v : values) out.append(ElementId(v));
  return out;
}

TEST(BuiltInCategoryRows, EveryRowIsTheDefinedOneInTheDefinedOrder) {
  std::span<const BuiltInCategoryRow> rows = builtInCategoryRows();
  // Must stop the test on a mismatch, since the loop uses one index for both arrays and would read
  // past the end of kExpected if there were more rows. The literal count after it catches a row
  // dropped from both.
  ASSERT_EQ(rows.size(), std::size(kExpected));
  ASSERT_EQ(rows.size(), 132u);
  // Indexed by the kind itself, so the kinds 1, 2 and 4 use their own slots and 0 and 3 stay at
  // zero.
  int counts[5] = {};
  for (size_t i = 0; i < rows.size(); ++i) {
    const BuiltInCategoryRow& row = rows[i];
    const ExpectedRow& e = kExpected[i];
    // Numbers the rows from 1, so a failure on the Walls row, index 0, reads "row 1 Walls".
    SCOPED_TRACE("row " + std::to_string(i + 1) + " " + e.name);
    EXPECT_EQ(row.id, e.id);
    // A row holds the id of a string resource, not the text, so the name is loaded before it is
    // compared.
    EXPECT_EQ(AString::loadString(row.nameId).astr(), e.name);
    EXPECT_EQ(row.parentId, e.parent);
    EXPECT_EQ(row.pen, e.pen);
    EXPECT_EQ(row.colorId, e.color);
    EXPECT_EQ(row.materialId, e.material);
    EXPECT_EQ(row.lineStyleId, e.lineStyle);
    EXPECT_EQ(row.flag, e.flag);
    EXPECT_EQ(int(row.type), e.type);
    // The bound keeps a mistyped kind in the expected rows from writing outside the five counters.
    if (e.type < 5) ++counts[e.type];
    // A subcategory follows its parent.
    if (row.parentId != -1) {
      // Only the rows before i are searched. Parents can themselves be subcategories: "Cut"
      // (-2000177) follows "Baluster/Rail" (-2000176), which follows the top-level "Railing"
      // (-2000175).
      bool parentEarlier = false;
      for (size_t j = 0; j < i; ++j) parentEarlier |= rows[j].id == row.parentId;
      EXPECT_TRUE(parentEarlier);
    }
  }
  // The three counts add up to the whole table: 78 + 39 + 15 = 132.
  EXPECT_EQ(counts[1], 78);
  EXPECT_EQ(counts[2], 39);
  EXPECT_EQ(counts[4], 15);
}

TEST(BuiltInCategoryTable, HoldsEveryRowAsItsRecordAndNoObsoleteId) {
  const BuiltInCategoryTable& table = builtIns();
  EXPECT_EQ(table.size(), 132);
  // Looks each record up by its id, so this test does not depend on how the table orders its
  // contents.
  for (const ExpectedRow& e : kExpected) {
    const Category* c = table.getCategory(ElementId(e.id));
    ASSERT_NE(c, nullptr) << e.name;
    EXPECT_EQ(c->getName().astr(), e.name);
    EXPECT_EQ(c->getParentId(), ElementId(e.parent));
    EXPECT_EQ(int(c->getCategoryType()), e.type);
    EXPECT_EQ(c->getFlags(), e.flag);
  }
  for (int32_t obsolete : obsoleteBuiltInCategoryIds())
    EXPECT_EQ(table.getCategory(ElementId(obsolete)), nullptr) << obsolete;
  // Without this count the loop above would also pass on an empty list.
  EXPECT_EQ(obsoleteBuiltInCategoryIds().size(), 5u);
  // A default ElementId is the invalid id that top-level categories carry as their parent; looking
  // it up yields null, not a record.
  EXPECT_EQ(table.getCategory(ElementId()), nullptr);
  EXPECT_EQ(table.getCategory(ElementId(-2000002)), nullptr) << "a pseudo key, no category";
}

TEST(BuiltInCategoryTable, NamesAreFoundWithoutRegardToCaseAmongTopLevelOrSubcategories) {
  const BuiltInCategoryTable& table = builtIns();
  // A parent of 0 selects the top-level search and any other value the subcategory search. An
  // expected -1 is the invalid id, the answer when nothing matches.
  const struct {
    int32_t parent; // 0: top level
    const char* name;
    int32_t expected;
  } cases[] = {
      {0, "walls", -2000011},
      {0, "WALLS", -2000011},
      {0, "Railing", -2000175},        // not the stairs' subcategory
      {-2000120, "RAILING", -2000126}, // the stairs' subcategory
      {-1, "Cut", -1},                 // -1 is no parent
      {0, "Cut", -1},                  // only subcategories have that name
      {-2000032, "cut", -2000033},
      {-2000035, "Cut", -2000036}, // each parent its own
      {0, "No such category", -1},
      {-2000011, "Walls", -1}, // a top-level name is no subcategory
  };
  for (const auto& c : cases) {
    // The two searches do not overlap. "Railing" exists on both levels, as -2000175 and as the
    // stairs' -2000126, and which one is found depends only on the call.
    ElementId found = c.parent == 0
                          ? table.findCategoryByName(AString(c.name))
                          : table.findSubcategoryByName(ElementId(c.parent), AString(c.name));
    EXPECT_EQ(found, ElementId(c.expected)) << c.parent << " " << c.name;
  }
}

TEST(BuiltInCategoryTable, IdListsAppendInAscendingIdOrder) {
  const BuiltInCategoryTable& table = builtIns();
  Arr<ElementId> doors;
  table.getSubcategoryIds(ElementId(-2000023), false, &doors);
  // The ids are negative and fall from row to row, so ascending order is the reverse of row order:
  // "Glass Projection" (-2000031) comes first and "Panel Cut" (-2000024) last.
  EXPECT_EQ(doors,
            ids({-2000031, -2000030, -2000029, -2000028, -2000027, -2000026, -2000025, -2000024}));

  Arr<ElementId> internal;
  table.getCategoryIds(CT_InternalObjectStyles, false, &internal);
  // Only top-level categories are listed, so 13 of the 15 rows of this kind are left out. "Groups"
  // comes first because -2000072 is less than -2000059, although its row is the last one.
  EXPECT_EQ(internal, ids({-2000072, -2000059}));

  // The list starts with two positive ids. Sorting the whole list would move them behind the
  // negative built-in ids, so finding them in front shows that only the appended part is ordered.
  Arr<ElementId> annotation = ids({7, 8});
  table.getCategoryIds(CT_Annotation, false, &annotation);
  // Of the 39 annotation rows 7 are subcategories: one under Dimensions, three under Title Blocks
  // and three under Section Head. That leaves 32.
  ASSERT_EQ(annotation.size(), 2 + 32) << "kept, then the 32 top-level annotation categories";
  EXPECT_EQ(annotation[0], ElementId(7));
  EXPECT_EQ(annotation[1], ElementId(8));
  // Starts at 3 so that the first pair compared is [2] and [3], both appended here. The pair [1]
  // and [2] would be 8 followed by a negative id and would fail.
  for (int i = 3; i < annotation.size(); ++i) EXPECT_LT(annotation[i - 1], annotation[i]);

  Arr<ElementId> none;
  // Top-level categories store the invalid id as their parent, so a plain comparison of parents
  // would return all of them. The invalid parent has to be handled apart.
  table.getSubcategoryIds(ElementId(), false, &none);
  EXPECT_TRUE(none.isEmpty()) << "top-level categories are nobody's subcategories";
  Arr<ElementId> model;
  table.getCategoryIds(CT_Model, false, &model);
  // 43 of the 78 model rows are subcategories, which leaves 35.
  EXPECT_EQ(model.size(), 35);
}

TEST(BuiltInCategoryTable, SkippingFlaggedLeavesOutWhatUsersAreNotShown) {
  // A table of its own keeps these made-up categories out of the process-wide one that the other
  // tests count.
  BuiltInCategoryTable table;
  // This record carries a flag too, but not the one that hides it. Skipping must test for
  // CF_NotShownToUsers and not for a nonzero flag word.
  table.add(ElementId(-5),
            Owner<Category>(new Category(ElementId(), L"Shown", CT_Model, CF_SymbolLines)));
  table.add(ElementId(-4),
            Owner<Category>(new Category(ElementId(), L"Hidden", CT_Model, CF_NotShownToUsers)));
  // The hidden subcategory is of kind CT_Model as well, yet it appears in neither list by kind,
  // because those hold top-level categories only. Its parent is shown, so its own flag is what
  // leaves subs empty.
  table.add(ElementId(-3), Owner<Category>(new Category(ElementId(-5), L"Hidden sub", CT_Model,
                                                        CF_NotShownToUsers)));
  Arr<ElementId> all, shown, subs;
  table.getCategoryIds(CT_Model, false, &all);
  table.getCategoryIds(CT_Model, true, &shown);
  table.getSubcategoryIds(ElementId(-5), true, &subs);
  EXPECT_EQ(all, ids({-5, -4}));
  EXPECT_EQ(shown, ids({-5}));
  EXPECT_TRUE(subs.isEmpty());
}

TEST(BuiltInCategoryTable, ADuplicateIdIsABrokenInvariantAndKeepsTheFirstRecord) {
  // While this object lives, a crash report arrives as a DbgCrashException, which lets the test
  // look at the message and then at the table.
  ScopedThrowingCrashHandler crashes;
  BuiltInCategoryTable table;
  table.add(ElementId(-7), Owner<Category>(new Category(ElementId(), L"First", CT_Model, 0)));
  try {
    table.add(ElementId(-7), Owner<Category>(new Category(ElementId(), L"Second", CT_Model, 0)));
    // Reached only if the duplicate was accepted without a report; FAIL then ends the test.
    FAIL() << "no report";
  } catch (const DbgCrashException& e) {
    EXPECT_NE(std::string(e.what()).find("duplicate category id"), std::string::npos);
  }
  // The report must come without the table having changed: the first record is still under the id
  // and the size is still 1.
  EXPECT_EQ(table.getCategory(ElementId(-7))->getName().astr(), "First");
  EXPECT_EQ(table.size(), 1);
}

TEST(BuiltInCategoryTable, LoadingTheRowsTwiceIsABrokenInvariant) {
  ScopedThrowingCrashHandler crashes;
  // Filled by hand so that the first load starts from an empty table; the process-wide one may
  // hold the rows already.
  BuiltInCategoryTable table;
  initBuiltInCategoryTable(&table);
  EXPECT_EQ(table.size(), 132);
  // By now each row's id is taken, so a second load could bring nothing but duplicates.
  EXPECT_THROW(initBuiltInCategoryTable(&table), DbgCrashException);
}

} // namespace
