/*
 * Checks the settings object that holds the colour, line style, material, pen width and font
 * tables: where new ids come from, what is stored, what an undo copy carries over and how older or
 * damaged data is read. The tables draw new ids from one shared counter, which has to be attached
 * again after loading, along with the category table. Assigning, in contrast to storing, also
 * carries over the function that finds default colours. A fake category table notes what it is
 * asked to do, and streams with a renamed class stand in for old or damaged data.
 */
#include "vospin/StyleSettings.h"
#include "support/ArchiveStreams.h"
#include "support/NullCategoryTable.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"
#include "tarnel/IdentifierSource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

/// A category table that only records what the settings ask of it.
class FakeCategoryTable : public NullCategoryTable {
public:
  explicit FakeCategoryTable(int tag) : m_tag(tag) {}

  int m_tag;
  // Stays at -1 until another table is assigned, so a test can tell that the call took place.
  int m_assignedFrom = -1;
  Owner<ObjectStyles> m_oldStyles;

  // Notes which table was the source and leaves its own tag alone, so a test can still recognise
  // the object afterwards. The cast requires the other table to be a FakeCategoryTable too.
  void assign(const CategoryTableInterface& other) override {
    m_assignedFrom = static_cast<const FakeCategoryTable&>(other).m_tag;
  }
  // Takes a copy, so the styles can be examined here whatever the settings do with theirs. The
  // pointer is dereferenced and must not be null.
  void setOldObjectStyles(const ObjectStyles* old) override {
    m_oldStyles.reset(new ObjectStyles);
    m_oldStyles->assign(*old);
  }
};

// Never finds a colour. The tests compare its address to see whether the function pointer was
// carried over.
bool findNoColor(const AUnits*, ColorId, ColorData*) { return false; }

/// Settings with every table holding something.
void populate(StyleSettings& s) {
  ColorTable& colors = s.getColorTableForWrite();
  ASSERT_EQ(colors.addColorData(ColorData(L"Black", 0), ColorId(-49)), ErrSuccess);
  ASSERT_EQ(
      colors.addColorData(ColorData(L"Orange \u00e9", makeColorValue(255, 192, 0)), ColorId(-60)),
      ErrSuccess);
  // A default id asks for a new one from the counter. With a counter at 10, this colour gets 11,
  // the empty line style below 12 and the brick material 13. Later tests rely on these numbers, so
  // the order of the additions matters.
  ASSERT_EQ(colors.addColorData(ColorData(L"Mine", 0x123456), ColorId()), ErrSuccess);
  colors.setFindDefDataFnc(&findNoColor);

  LineStyle dashDot(L"Dash dot", {});
  dashDot.addSegment(LineSegmentType::Dash, 0.25 / 12);
  dashDot.addSegment(LineSegmentType::Space, 0.63 / 12);
  dashDot.addSegment(LineSegmentType::Dot, 0);
  dashDot.addSegment(LineSegmentType::Space, 0.63 / 12);
  ASSERT_EQ(s.getLineStyleTableForWrite().addLineStyle(dashDot, LineStyleId(-13)), ErrSuccess);
  ASSERT_EQ(s.getLineStyleTableForWrite().addLineStyle(LineStyle(L"Empty", {}), LineStyleId()),
            ErrSuccess);

  MaterialData glass(L"Glass", ColorId(-50), 0.75f, false, 0.5f, 64, L"", L"", L"", nullptr);
  // The number -13 is already in use by a line style. The tables keep their ids apart, so this is
  // no clash.
  ASSERT_EQ(s.getMaterialTableForWrite().addMaterialData(glass, MaterialId(-13)), ErrSuccess);
  MaterialData brick(L"Brick", ColorId(-52), 0.f, true, 0.25f, 12, L"brick.png", L"C:\\lib",
                     L"Brick 7", nullptr);
  ASSERT_EQ(s.getMaterialTableForWrite().addMaterialData(brick, MaterialId()), ErrSuccess);

  PenWidthTable& pens = s.getPenWidthTableForWrite();
  pens.addScale(1.0 / 12);
  pens.addScale(1.0 / 96);
  // A pen gets a different width at either scale and for drafting: pen 2 has 0.002, 0.001 and
  // 0.0004. Widths swapped between the tables or scales would therefore show up.
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
    pens.setModelPen(pen, 1.0 / 12, pen * 0.001);
    pens.setModelPen(pen, 1.0 / 96, pen * 0.0005);
    pens.setDraftPen(pen, pen * 0.0002);
  }
}

void expectSameTables(const StyleSettings& a, const StyleSettings& b) {
  const ColorTable& ca = a.getColorTable();
  const ColorTable& cb = b.getColorTable();
  // The id lists are compared first, so going through the ids of one side below also covers the
  // other.
  EXPECT_EQ(ca.getIds(), cb.getIds());
  EXPECT_EQ(ca.getAllColors(), cb.getAllColors());
  for (ColorId id : ca.getIds()) {
    ColorData da, db;
    ASSERT_TRUE(ca.getColorData(id, &da));
    ASSERT_TRUE(cb.getColorData(id, &db));
    EXPECT_EQ(da, db);
  }
  EXPECT_EQ(a.getLineStyleTable().getIds(), b.getLineStyleTable().getIds());
  for (LineStyleId id : a.getLineStyleTable().getIds()) {
    LineStyle sa, sb;
    ASSERT_TRUE(a.getLineStyleTable().getLineStyle(id, &sa));
    ASSERT_TRUE(b.getLineStyleTable().getLineStyle(id, &sb));
    EXPECT_EQ(sa, sb);
  }
  EXPECT_EQ(a.getMaterialTable().getIds(), b.getMaterialTable().getIds());
  for (MaterialId id : a.getMaterialTable().getIds()) {
    MaterialData ma, mb;
    ASSERT_TRUE(a.getMaterialTable().getMaterialData(id, &ma));
    ASSERT_TRUE(b.getMaterialTable().getMaterialData(id, &mb));
    EXPECT_EQ(ma, mb);
  }
  Arr<double> sa, sb;
  a.getPenWidthTable().getPenScales(&sa);
  b.getPenWidthTable().getPenScales(&sb);
  EXPECT_EQ(sa, sb);
  for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
    // The two start values differ, so a lookup that writes neither of them cannot pass as equal.
    double wa = -1, wb = -2;
    for (double scale : sa) {
      EXPECT_TRUE(a.getPenWidthTable().getModelPen(pen, scale, &wa));
      EXPECT_TRUE(b.getPenWidthTable().getModelPen(pen, scale, &wb));
      EXPECT_EQ(wa, wb);
    }
    EXPECT_TRUE(a.getPenWidthTable().getDraftPen(pen, &wa));
    EXPECT_TRUE(b.getPenWidthTable().getDraftPen(pen, &wb));
    EXPECT_EQ(wa, wb);
  }
}

} // namespace

/// The settings as older data stored them: with the object styles of the time.
class StyleSettingsV0 : public AObject {
  DECLARE_SERIAL(StyleSettingsV0)
public:
  Owner<ObjectStyles> m_objectStyles;
};
IMPLEMENT_SERIAL(StyleSettingsV0, AObject)
ADDTable StyleSettingsV0::describe() {
  // The field name has to match the one StyleSettings looks for when it reads the renamed stream.
  return ADDTable(0).field<&StyleSettingsV0::m_objectStyles>("m_objectStyles");
}

/// Pen widths whose arrays do not fit together, as a damaged stream may hold them.
class BadPenWidths : public AObject {
  DECLARE_SERIAL(BadPenWidths)
public:
  // Two scales of 16 pens would need 32 model widths, and drafting would need 16. The arrays hold
  // 3 and 1.
  Arr<double> m_scales{0.5, 0.25};
  Arr<double> m_modelWidths{1, 2, 3};
  Arr<double> m_draftWidths{4};
};
IMPLEMENT_SERIAL(BadPenWidths, AObject)
ADDTable BadPenWidths::describe() {
  return ADDTable(1)
      .field<&BadPenWidths::m_scales>("m_scales")
      .field<&BadPenWidths::m_modelWidths>("m_modelWidths")
      .field<&BadPenWidths::m_draftWidths>("m_draftWidths");
}

TEST(StyleSettings, NewTablesTakeIdsFromTheDocumentCounter) {
  // The counter holds the last number given out, so the first new id is 42.
  IdentifierSource ids(41);
  StyleSettings s(&ids, Owner<CategoryTableInterface>(new FakeCategoryTable(1)));
  ColorId c;
  LineStyleId l;
  MaterialId m;
  EXPECT_EQ(s.getColorTableForWrite().addColorData(ColorData(L"Mine", 1), ColorId(), &c),
            ErrSuccess);
  EXPECT_EQ(s.getLineStyleTableForWrite().addLineStyle(LineStyle(L"Mine", {}), LineStyleId(), &l),
            ErrSuccess);
  // A default material has no name and is refused. The attempt uses up no number: the next
  // material gets 44, straight after the line style's 43.
  EXPECT_EQ(s.getMaterialTableForWrite().addMaterialData(MaterialData(), MaterialId(), &m),
            ErrEmptyName);
  MaterialData named;
  named.setName(L"Mine");
  EXPECT_EQ(s.getMaterialTableForWrite().addMaterialData(named, MaterialId(), &m), ErrSuccess);
  EXPECT_EQ(c, ColorId(42));
  EXPECT_EQ(l, LineStyleId(43));
  EXPECT_EQ(m, MaterialId(44));
  EXPECT_EQ(s.identifierSource(), &ids);
  ASSERT_NE(s.getCategoryTable(), nullptr);
  EXPECT_EQ(static_cast<const FakeCategoryTable*>(s.getCategoryTable())->m_tag, 1);
}

TEST(StyleSettings, RoundTripsAllFourTablesAndLeavesTheWiringToTheReader) {
  IdentifierSource ids(10);
  StyleSettings s(&ids, Owner<CategoryTableInterface>(new FakeCategoryTable(1)));
  populate(s);
  std::string bytes = AArchive::store(s);
  Owner<StyleSettings> back = AArchive::loadAs<StyleSettings>(bytes);
  ASSERT_TRUE(back);
  expectSameTables(s, *back);
  // The lookup by name ignores case, and 11 is the number the colour was given when it was added.
  EXPECT_EQ(back->getColorTable().getColorIdx(L"mine"), ColorId(11));

  // Wiring is not stored: no counter, no category table, no find-default function.
  EXPECT_EQ(back->identifierSource(), nullptr);
  EXPECT_EQ(back->getCategoryTable(), nullptr);
  EXPECT_EQ(back->getColorTable().getFindDefDataFnc(), nullptr);
  // Without a counter there is no source for a new id, so an addition that asks for one fails.
  EXPECT_EQ(back->getColorTableForWrite().addColorData(ColorData(L"New", 1), ColorId()),
            ErrFailure);

  back->attach(&ids, Owner<CategoryTableInterface>(new FakeCategoryTable(2)));
  ColorId id;
  EXPECT_EQ(back->getColorTableForWrite().addColorData(ColorData(L"New", 1), ColorId(), &id),
            ErrSuccess);
  // The counter stands at 13 after filling the first settings, and the failed addition above did
  // not move it.
  EXPECT_EQ(id, ColorId(14));
  // A null category table keeps the one attached.
  back->attach(&ids, {});
  ASSERT_NE(back->getCategoryTable(), nullptr);
  EXPECT_EQ(static_cast<const FakeCategoryTable*>(back->getCategoryTable())->m_tag, 2);
}

TEST(StyleSettings, ATruncatedOrDamagedStreamIsRefusedOrReadSafely) {
  IdentifierSource ids(10);
  StyleSettings s(&ids, {});
  populate(s);
  std::string bytes = AArchive::store(s);
  // Tries the lengths from zero up to one byte short of the complete stream.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_THROW(AArchive::loadAs<StyleSettings>(bytes.substr(0, n)), Archive::Exception) << n;
  // Any byte changed: the stream is refused, or what it reads can be used.
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    // Exclusive or with a non-zero value changes the byte whatever it was, so no pass loads the
    // intact stream by accident.
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    try {
      Owner<StyleSettings> back = AArchive::loadAs<StyleSettings>(damaged);
      // The results do not matter and the width is not read. These calls show that tables accepted
      // from a damaged stream can be searched, at the last pen as well, where arrays that are too
      // short would be overrun.
      double w;
      back->getPenWidthTable().getModelPen(16, 1.0 / 96, &w);
      back->getPenWidthTable().getDraftPen(16, &w);
      back->getColorTable().getAllColors();
      back->getLineStyleTable().getIndex(L"Dash dot");
    } catch (const Archive::Exception&) {
    }
  }
}

TEST(StyleSettings, AssignCopiesTheWholeStateForUndo) {
  IdentifierSource ids(10);
  StyleSettings doc(&ids, Owner<CategoryTableInterface>(new FakeCategoryTable(1)));
  populate(doc);

  // Undo's record: fresh settings over the same counter, assigned from the document's.
  StyleSettings saved(&ids, Owner<CategoryTableInterface>(new FakeCategoryTable(2)));
  saved.assign(doc);
  expectSameTables(doc, saved);
  // Storing drops this function, but assigning copies it.
  EXPECT_EQ(saved.getColorTable().getFindDefDataFnc(), &findNoColor);
  EXPECT_EQ(static_cast<const FakeCategoryTable*>(saved.getCategoryTable())->m_assignedFrom, 1);

  // Changes after the record, then undo puts the record back.
  doc.getColorTableForWrite().clear();
  doc.getLineStyleTableForWrite().addLineStyle(LineStyle(L"Later", {}), LineStyleId());
  doc.getMaterialTableForWrite().clear();
  doc.getPenWidthTableForWrite().clearModelPens();
  doc.getPenWidthTableForWrite().setDraftPen(3, 9.0);
  doc.assign(saved);
  expectSameTables(doc, saved);
  // The style added after the record is gone, so looking up its name gives an invalid id.
  EXPECT_EQ(doc.getLineStyleTable().getIndex(L"Later"), LineStyleId());
  // The document keeps its own category table object, still tagged 1, and takes over the contents
  // of the record's table. Pointers to that object therefore outlast an undo.
  EXPECT_EQ(static_cast<const FakeCategoryTable*>(doc.getCategoryTable())->m_tag, 1);
  EXPECT_EQ(static_cast<const FakeCategoryTable*>(doc.getCategoryTable())->m_assignedFrom, 2);
}

TEST(StyleSettings, ObjectStylesOfOlderDataGoToTheCategoryTable) {
  StyleSettingsV0 old;
  old.m_objectStyles.reset(new ObjectStyles);
  ASSERT_EQ(
      old.m_objectStyles->addStyle(ObjectStyle(ObjectStyleId(-11), L"Walls", L"", 2, ColorId(-49),
                                               LineStyleId(), MaterialId(-11), CT_Model, 0)),
      ErrSuccess);
  ASSERT_EQ(old.m_objectStyles->addStyle(ObjectStyle(ObjectStyleId(30), L"Walls", L"Hatch", 1,
                                                     ColorId(-50), LineStyleId(-12), MaterialId(),
                                                     CT_Model, 4)),
            ErrSuccess);
  // Changing the class name in the bytes makes StyleSettings read data that was written in the old
  // layout.
  std::string bytes = renameInStream(AArchive::store(old), "StyleSettingsV0", "StyleSettings");
  Owner<StyleSettings> back = AArchive::loadAs<StyleSettings>(bytes);
  ASSERT_TRUE(back);
  // The old styles wait in the settings until a category table is attached that can take them.
  ASSERT_NE(back->getOldObjectStyles(), nullptr);
  EXPECT_EQ(back->getOldObjectStyles()->size(), 2);

  // The settings take ownership below. This pointer stays valid while they keep the table.
  auto* table = new FakeCategoryTable(1);
  IdentifierSource ids(100);
  back->attach(&ids, Owner<CategoryTableInterface>(table));
  // Attaching hands the styles over, and the settings no longer hold them.
  EXPECT_EQ(back->getOldObjectStyles(), nullptr);
  ASSERT_TRUE(table->m_oldStyles);
  // Both parts of the name are matched without regard to case.
  const ObjectStyle* hatch = table->m_oldStyles->getStyle(L"walls", L"HATCH");
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->getId(), ObjectStyleId(30));
  EXPECT_EQ(hatch->getLineStyleId(), LineStyleId(-12));
  EXPECT_EQ(hatch->getFlags(), 4);
}

TEST(PenWidthTable, ScalesAreKeptOnceAndPensOutsideTheRangeAreRefused) {
  // Set up before the first refused call, since the count at the end includes the zero scale.
  ScopedWarnCapture warnings;
  PenWidthTable pens;
  pens.addScale(1.0 / 48);
  pens.addScale(2.0 / 96); // the same fraction, computed differently
  pens.addScale(0.0);
  pens.setModelPen(13, 1.0 / 96, 0.225 / 12); // a scale not added before
  // The 7 must disappear: the function replaces what the array held instead of adding to it.
  Arr<double> scales{7.0};
  pens.getPenScales(&scales);
  EXPECT_EQ(scales, (Arr<double>{1.0 / 48, 1.0 / 96}));

  double w = -1;
  EXPECT_TRUE(pens.getModelPen(13, 1.0 / 96, &w));
  EXPECT_DOUBLE_EQ(w, 0.01875);
  EXPECT_TRUE(pens.getModelPen(12, 1.0 / 48, &w));
  EXPECT_EQ(w, 0.0); // never set
  EXPECT_FALSE(pens.getModelPen(13, 1.0 / 12, &w));
  EXPECT_FALSE(pens.getModelPen(17, 1.0 / 96, &w));
  EXPECT_FALSE(pens.getDraftPen(0, &w));
  // The three refused lookups left the output alone, so it still holds the 0 from pen 12.
  EXPECT_EQ(w, 0.0);

  pens.setModelPen(0, 1.0 / 96, 5.0);
  pens.setDraftPen(17, 5.0);
  // The refused lookups add no warning. They report failure through their return value alone.
  EXPECT_EQ(warnings.reports().size(), 3u); // the zero scale and the two pens

  // Clearing the model pens removes their scales too.
  pens.clearModelPens();
  pens.getPenScales(&scales);
  EXPECT_TRUE(scales.isEmpty());
}

TEST(PenWidthTable, ArraysThatDoNotFitTogetherAreMadeToFitOnReading) {
  std::string bytes =
      renameInStream(AArchive::store(BadPenWidths()), "BadPenWidths", "PenWidthTable");
  Owner<PenWidthTable> pens = AArchive::loadAs<PenWidthTable>(bytes);
  ASSERT_TRUE(pens);
  double w = -1;
  EXPECT_TRUE(pens->getModelPen(1, 0.5, &w));
  EXPECT_EQ(w, 1.0);
  // Pen 16 at the second scale lies far past the three stored widths. The missing entries read as
  // 0, while those that were stored keep their place.
  EXPECT_TRUE(pens->getModelPen(16, 0.25, &w));
  EXPECT_EQ(w, 0.0);
  EXPECT_TRUE(pens->getDraftPen(1, &w));
  EXPECT_EQ(w, 4.0);
  EXPECT_TRUE(pens->getDraftPen(16, &w));
  EXPECT_EQ(w, 0.0);
}

// Fonts: one id per name (without regard to case), colour and size; stored with the
// settings and copied by undo's assign.
TEST(StyleSettings, FontsAreKeptOncePerNameColourAndSize) {
  IdentifierSource ids(10);
  StyleSettings s(&ids, Owner<CategoryTableInterface>(new FakeCategoryTable(1)));
  FontTable& fonts = s.getFontTableForWrite();
  const int32_t sans = fonts.getOrCreateFontIdForFontData(L"Sans", 5, 2.5);
  // The second case differs in size by one part in a thousand million and still counts as the same
  // font. A step from 2.5 to 2.6 makes another one.
  struct Case {
    const wchar_t* name;
    int32_t colour;
    double size;
    bool same;
  } cases[] = {
      {L"sans", 5, 2.5, true},   {L"Sans", 5, 2.5 * (1 + 1e-9), true},
      {L"Sans", 6, 2.5, false},  {L"Sans", 5, 2.6, false},
      {L"Serif", 5, 2.5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fonts.getFontIdForFontData(c.name, c.colour, c.size) == sans, c.same)
        << c.colour << " " << c.size;
    if (!c.same) {
      // A plain lookup gives -1 for an unknown font and does not create it, unlike the call used
      // below.
      EXPECT_EQ(fonts.getFontIdForFontData(c.name, c.colour, c.size), -1);
    }
  }
  const int32_t red = fonts.getOrCreateFontIdForFontData(L"Sans", 6, 2.5);
  EXPECT_NE(red, sans);
  EXPECT_EQ(fonts.getOrCreateFontIdForFontData(L"SANS", 6, 2.5), red);
  // An unknown id is refused, and a null output is accepted in that case.
  EXPECT_FALSE(fonts.getFontData(99, nullptr));

  Owner<StyleSettings> back = AArchive::loadAs<StyleSettings>(AArchive::store(s));
  ASSERT_TRUE(back);
  FontData font;
  ASSERT_TRUE(back->getFontTable().getFontData(red, &font));
  EXPECT_EQ(font.m_name, AString(L"Sans"));
  EXPECT_EQ(font.m_colorId, 6);

  StyleSettings saved(&ids, Owner<CategoryTableInterface>(new FakeCategoryTable(2)));
  saved.assign(s);
  s.getFontTableForWrite().getOrCreateFontIdForFontData(L"Later", 1, 1);
  s.assign(saved);
  // The two fonts are Sans in colours 5 and 6. The one added after the record is gone again.
  EXPECT_EQ(s.getFontTable().getFontCount(), 2);
}
