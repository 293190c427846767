/*
 * Runs one set of rules over three tables that store named entries under ids, as typed tests, then
 * checks a few traits of colours and line segments alone. An adapter struct per table gives the
 * shared tests one set of static calls, so a test body names no concrete table. The fixture builds
 * a table fed by an id counter and puts two entries in it before each typed test. A fake default
 * finder, recording its calls per adapter, shows when a table looks beyond its own entries.
 */
#include "tarnel/AUnits.h"
#include "tarnel/IdentifierSource.h"
#include "vospin/ColorTable.h"
#include "vospin/LineStyleTable.h"
#include "vospin/MaterialTable.h"

#include <gtest/gtest.h>

// The colour, line-style and material tables follow the same rules for additions, names
// and defaults; each rule is checked on all three through a small adapter per table.

namespace {

// The adapters must offer the same static members with the same signatures, since the typed tests
// are instantiated for each of them.
struct ColorKind {
  using Table = ColorTable;
  using Data = ColorData;
  static Data make(const AString& name) { return ColorData(name, makeColorValue(1, 2, 3)); }
  static Err add(Table& t, const Data& d, ElementId wanted, ElementId* out) {
    return t.addColorData(d, wanted, out);
  }
  static ElementId byName(const Table& t, const AString& name) { return t.getColorIdx(name); }
  static Arr<AString> names(const Table& t) { return t.getAllColors(); }
  static bool get(const Table& t, ElementId id, Data* d) { return t.getColorData(id, d); }
  static AString nameOf(const Data& d) { return d.getName(); }
  // Returns the id the caller passes in, so the own-id expectations hold for colours by
  // construction; the other two adapters read the id from the data.
  static ElementId ownId(const Data&, ElementId stored) { return stored; }
  static void install(Table& t,
                      typename std::add_pointer_t<bool(const AUnits*, ElementId, Data*)> f,
                      const AUnits* units) {
    t.setFindDefDataFnc(f, units);
  }
};

struct LineStyleKind {
  using Table = LineStyleTable;
  using Data = LineStyle;
  static Data make(const AString& name) {
    LineStyle s(name, {});
    s.addSegment(LineSegmentType::Dash, 0.25);
    s.addSegment(LineSegmentType::Space, 0.125);
    return s;
  }
  static Err add(Table& t, const Data& d, ElementId wanted, ElementId* out) {
    return t.addLineStyle(d, wanted, out);
  }
  static ElementId byName(const Table& t, const AString& name) { return t.getIndex(name); }
  static Arr<AString> names(const Table& t) { return t.getAllLineStyles(); }
  static bool get(const Table& t, ElementId id, Data* d) { return t.getLineStyle(id, d); }
  static AString nameOf(const Data& d) { return d.getName(); }
  // Read from the data itself, so this tells whether the table wrote the id into the copy it hands
  // out.
  static ElementId ownId(const Data& d, ElementId) { return d.getId(); }
  static void install(Table& t,
                      typename std::add_pointer_t<bool(const AUnits*, ElementId, Data*)> f,
                      const AUnits* units) {
    t.setFindDefDataFnc(f, units);
  }
};

struct MaterialKind {
  using Table = MaterialTable;
  using Data = MaterialData;
  static Data make(const AString& name) {
    // The -57 is a ColorId argument of the data, not the id the material is stored under; that one
    // comes from `wanted` in add().
    return MaterialData(name, ColorId(-57), 0.25f, true, 0.5f, 64, L"brick.png", L"lib", L"entry",
                        nullptr);
  }
  static Err add(Table& t, const Data& d, ElementId wanted, ElementId* out) {
    return t.addMaterialData(d, wanted, out);
  }
  static ElementId byName(const Table& t, const AString& name) { return t.getIdx(name); }
  static Arr<AString> names(const Table& t) { return t.getAllMaterials(); }
  static bool get(const Table& t, ElementId id, Data* d) { return t.getMaterialData(id, d); }
  static AString nameOf(const Data& d) { return d.getName(); }
  static ElementId ownId(const Data& d, ElementId) { return d.getId(); }
  static void install(Table& t,
                      typename std::add_pointer_t<bool(const AUnits*, ElementId, Data*)> f,
                      const AUnits* units) {
    t.setFindDefDataFnc(f, units);
  }
};

/// What the find-default fakes saw.
struct DefaultCalls {
  int count = 0;
  const AUnits* units = nullptr;
};
// The static is separate for each K, so the three tables don't mix their counts. It outlives a
// single test, which is why the fixture's constructor resets it.
template <class K> DefaultCalls& calls() {
  static DefaultCalls c;
  return c;
}
/// Knows the built-in id -42 only.
template <class K> bool findDefault(const AUnits* units, ElementId id, typename K::Data* data) {
  // Counted before the id is checked, so a request that gets refused shows up too.
  ++calls<K>().count;
  calls<K>().units = units;
  if (id != ElementId(-42)) return false;
  *data = K::make(L"Default forty-two");
  // The id was not passed to make(), so a test that finds -42 in the data sees the table's work,
  // not the fake's.
  return true;
}

template <class K> class StyleTables : public ::testing::Test {
protected:
  using Table = typename K::Table;
  // With the counter at 100, the first id handed out is 101.
  StyleTables() : m_ids(100), m_table(&m_ids) {
    // One built-in entry and one the user added.
    EXPECT_EQ(K::add(m_table, K::make(L"Black"), ElementId(-49), nullptr), ErrSuccess);
    // -1 asks for a new id, so "Blue" ends up under 101.
    EXPECT_EQ(K::add(m_table, K::make(L"Blue"), ElementId(-1), nullptr), ErrSuccess);
    calls<K>() = {};
  }

  // Declared before the table, which is given its address: members are built in this order and
  // destroyed in reverse, so the counter outlives the table.
  IdentifierSource m_ids;
  Table m_table;
};

using Kinds = ::testing::Types<ColorKind, LineStyleKind, MaterialKind>;
struct KindNames {
  // GoogleTest calls this for each type to label its suite, here with the table's class name
  // instead of an index.
  template <class K> static std::string GetName(int) { return K::Table::classInfo().name(); }
};
TYPED_TEST_SUITE(StyleTables, Kinds, KindNames);

} // namespace

TYPED_TEST(StyleTables, AddsUnderTheWantedIdOrRefusesWithTheCaseItMeets) {
  using K = TypeParam;
  // The rows run in order on one table and build on each other. Were "Site" to come before "Red",
  // the counter would already stand at 500 and "Red" would get 501, not 102.
  struct Case {
    const wchar_t* name;
    int wanted;
    Err err;
    int out; ///< the id reported back
  } cases[] = {
      {L"Red", -1, ErrSuccess, 102},     // a new id from the counter (101 went to "Blue")
      {L"Orange", -60, ErrSuccess, -60}, // a built-in id, as wanted
      {L"Site", 500, ErrSuccess, 500},   // an id the counter has not reached
      {L"", -1, ErrEmptyName, -1},       // the name is checked first
      {L"", -49, ErrEmptyName, -1},
      {L"Grey", -49, ErrDuplicate, -49}, // the id is taken
      {L"Black", -49, ErrDuplicate, -49},
      {L"BLACK", -1, ErrNameInUse, -49}, // names compare without regard to case
      {L"blue", -57, ErrNameInUse, 101}, // the holder of the name is reported
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << AString(c.name).astr() << " under " << c.wanted);
    // Fixture members need this-> because the base class depends on TypeParam.
    int sizeBefore = this->m_table.size();
    // No row expects 12345, so a match proves that add() wrote the id, on refusal as well.
    ElementId out(12345);
    EXPECT_EQ(K::add(this->m_table, K::make(c.name), ElementId(c.wanted), &out), c.err);
    EXPECT_EQ(out, ElementId(c.out));
    EXPECT_EQ(this->m_table.size(), sizeBefore + (c.err == ErrSuccess ? 1 : 0));
    if (c.err == ErrSuccess) {
      EXPECT_EQ(K::byName(this->m_table, c.name), ElementId(c.out));
    }
  }
  // The counter moved past the explicit id 500, so it never hands that id out again.
  EXPECT_EQ(this->m_ids.last(), 500);
  ElementId next;
  // A default ElementId asks for a new id, as -1 does in the rows above.
  EXPECT_EQ(K::add(this->m_table, K::make(L"Next"), ElementId(), &next), ErrSuccess);
  EXPECT_EQ(next, ElementId(501));
  // A refused addition left the entry that stood in the way as it was.
  typename K::Data black;
  ASSERT_TRUE(K::get(this->m_table, ElementId(-49), &black));
  EXPECT_EQ(K::nameOf(black), AString(L"Black"));
}

TYPED_TEST(StyleTables, ANewIdWithoutIdentifierSourceFails) {
  using K = TypeParam;
  typename K::Table table;
  // Starts at 7 so that the reset to the default id on failure can be seen.
  ElementId out(7);
  EXPECT_EQ(K::add(table, K::make(L"Red"), ElementId(), &out), ErrFailure);
  EXPECT_EQ(out, ElementId());
  EXPECT_EQ(table.size(), 0);
  // An explicit built-in id needs no counter. Reusing "Red" also shows that the failed addition
  // did not leave the name taken.
  EXPECT_EQ(K::add(table, K::make(L"Red"), ElementId(-52), nullptr), ErrSuccess);
}

TYPED_TEST(StyleTables, KeepsOrderAndFindsByName) {
  using K = TypeParam;
  K::add(this->m_table, K::make(L"Amber"), ElementId(-59), nullptr);
  // The order is that of addition, not of id: -59 is the lowest id yet comes last.
  EXPECT_EQ(K::names(this->m_table), (Arr<AString>{L"Black", L"Blue", L"Amber"}));
  EXPECT_EQ(this->m_table.getIds(),
            (Arr<ElementId>{ElementId(-49), ElementId(101), ElementId(-59)}));
  EXPECT_EQ(K::byName(this->m_table, L"aMBER"), ElementId(-59));
  // Only case is ignored; a trailing space makes a different name.
  EXPECT_EQ(K::byName(this->m_table, L"Amber "), ElementId());
  EXPECT_EQ(K::byName(this->m_table, L""), ElementId());

  // The stored copy carries the id it is held under, whatever the added data carried.
  typename K::Data data;
  ASSERT_TRUE(K::get(this->m_table, ElementId(-59), &data));
  EXPECT_EQ(K::ownId(data, ElementId(-59)), ElementId(-59));

  this->m_table.clear();
  EXPECT_EQ(this->m_table.size(), 0);
  // Clearing must empty the name lookup along with the entries.
  EXPECT_EQ(K::byName(this->m_table, L"Black"), ElementId());
}

TYPED_TEST(StyleTables, SuppliesMissingBuiltInDefaultsWithoutAddingThem) {
  using K = TypeParam;
  AUnits units(UT_Imperial);
  typename K::Data data;
  // Without a function a missing id is simply unknown.
  EXPECT_FALSE(K::get(this->m_table, ElementId(-42), &data));

  K::install(this->m_table, &findDefault<K>, &units);
  ASSERT_TRUE(K::get(this->m_table, ElementId(-42), &data));
  EXPECT_EQ(K::nameOf(data), AString(L"Default forty-two"));
  EXPECT_EQ(K::ownId(data, ElementId(-42)), ElementId(-42));
  EXPECT_EQ(calls<K>().units, &units);
  EXPECT_FALSE(this->m_table.contains(ElementId(-42)));
  // Still just "Black" and "Blue".
  EXPECT_EQ(this->m_table.size(), 2);

  // Only built-in ids (below -1) the table lacks are asked for.
  calls<K>() = {};
  // -43 is below -1 and missing, so the function is asked once and declines.
  EXPECT_FALSE(K::get(this->m_table, ElementId(-43), &data));
  EXPECT_EQ(calls<K>().count, 1);
  // -49 is held by the table, and the -1 and 42 tried next are not below -1, so the count stays at
  // 1 through all three.
  EXPECT_TRUE(K::get(this->m_table, ElementId(-49), &data));
  EXPECT_EQ(K::nameOf(data), AString(L"Black"));
  EXPECT_FALSE(K::get(this->m_table, ElementId(-1), &data));
  EXPECT_FALSE(K::get(this->m_table, ElementId(42), &data));
  EXPECT_EQ(calls<K>().count, 1);

  // The caller that wants to keep a default adds it under its id.
  typename K::Data def;
  ASSERT_TRUE(this->m_table.findDefData(ElementId(-42), &def));
  // Success here also confirms that the earlier lookups stored nothing, as a taken id would give
  // ErrDuplicate.
  EXPECT_EQ(K::add(this->m_table, def, ElementId(-42), nullptr), ErrSuccess);
  EXPECT_TRUE(this->m_table.contains(ElementId(-42)));
}

TYPED_TEST(StyleTables, AssignCopiesEntriesAndDefaultsButKeepsItsIdentifierSource) {
  using K = TypeParam;
  // Null units will do, since the fake only records the pointer.
  K::install(this->m_table, &findDefault<K>, nullptr);
  IdentifierSource otherIds(900);
  typename K::Table copy(&otherIds);
  // An entry for assign() to remove: the name and id lists compared below must match the source
  // exactly.
  K::add(copy, K::make(L"Gone"), ElementId(-50), nullptr);

  copy.assign(this->m_table);
  EXPECT_EQ(K::names(copy), K::names(this->m_table));
  EXPECT_EQ(copy.getIds(), this->m_table.getIds());
  EXPECT_EQ(copy.getFindDefDataFnc(), this->m_table.getFindDefDataFnc());
  ElementId id;
  EXPECT_EQ(K::add(copy, K::make(L"Later"), ElementId(), &id), ErrSuccess);
  // 901 follows the copy's own counter at 900; the source's counter would have given 102.
  EXPECT_EQ(id, ElementId(901));
  // The addition to the copy must not reach the source table.
  EXPECT_EQ(this->m_table.size(), 2);
}

TEST(ColorTable, NamesOfIdsAndTheDefaultColour) {
  ColorTable table;
  table.addColorData(ColorData(L"Orange", makeColorValue(255, 192, 0)), ColorId(-60));
  ColorData data;
  ASSERT_TRUE(table.getColorData(ColorId(-60), &data));
  EXPECT_EQ(data.getRed(), 255);
  EXPECT_EQ(data.getGreen(), 192);
  EXPECT_EQ(data.getBlue(), 0);
  // Red sits in the lowest byte: 255 is FF, 192 is C0 shifted up by 8 bits, and blue adds 0 above
  // them.
  EXPECT_EQ(data.getColor(), 0x0000C0FFu);

  AString name = L"unchanged";
  EXPECT_TRUE(table.getColorName(ColorId(-60), &name));
  EXPECT_EQ(name, AString(L"Orange"));
  // Set again so that a failed lookup which wrote to the name would be noticed.
  name = L"unchanged";
  EXPECT_FALSE(table.getColorName(ColorId(-61), &name));
  EXPECT_EQ(name, AString(L"unchanged"));
  // The default index is reported although this table holds only -60.
  EXPECT_EQ(table.getDefColorIdx(), ColorId(-49));
}

TEST(LineStyle, ADotHasNoLength) {
  LineStyle s(L"Dash dot", {});
  s.addSegment(LineSegmentType::Dash, 0.25);
  // The 0.5 is there to be dropped: the dot must read back with length 0.0.
  s.addSegment(LineSegmentType::Dot, 0.5);
  ASSERT_EQ(s.getSegments().size(), 2);
  EXPECT_EQ(s.getSegments()[1].getType(), LineSegmentType::Dot);
  EXPECT_EQ(s.getSegments()[1].getLength(), 0.0);
  EXPECT_EQ(LineSegment().getType(), LineSegmentType::Unset);
}
