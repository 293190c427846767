// The default project styles: the constant tables as the system defines them, what a new
// document's style tables hold in both unit systems, the upgrade steps and the look-ups of
// a default by id.

#include "ParamTestDocument.h"

#include "params/CategoryElem.h"
#include "params/CategoryTracking.h"
#include "params/ProjectStyles.h"
#include "tarnel/AArchive.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/StyleSettings.h"

#include <cmath>

namespace {

// One expected row of the colour table. The channels are plain ints, and the test casts the stored
// channels to int as well, so a failing check prints numbers instead of characters.
struct ExpectedColor {
  int32_t id;
  const char* name;
  int red, green, blue;
};
// Row order is part of the check: the first test compares the table's i-th id with row i. The ids
// are deliberately not sorted here (-58 follows -44, and -56, -55, -54 run upwards), so sorting
// these rows would break it.
const ExpectedColor kColors[] = {
    {-38, "Regeneration Failure", 0, 255, 0},
    {-39, "Regenerated Elements", 0, 255, 0},
    {-40, "Backed Up Elements", 0, 255, 0},
    {-41, "Aligning Line", 0, 127, 0},
    {-44, "Generic Line", 0, 166, 0},
    {-58, "Lines in a Sketch", 225, 0, 255},
    {-45, "Datum Plane", 128, 128, 255},
    {-47, "Suspended Sketch", 0, 255, 0},
    {-48, "Sketch Grid", 167, 167, 167},
    {-49, "Black", 0, 0, 0},
    {-50, "Blue", 0, 0, 255},
    {-51, "Cut Line", 0, 0, 0},
    {-52, "Red", 255, 0, 0},
    {-53, "Green", 0, 255, 0},
    {-56, "Dark Blue", 0, 0, 127},
    {-55, "Dark Green", 0, 127, 0},
    {-54, "Dark Red", 127, 0, 0},
    {-57, "Grey", 127, 127, 127},
    {-59, "Amber", 192, 192, 0},
    {-60, "Orange", 255, 192, 0},
};

// Segments spelled as text: "d" dash, "s" space, "." dot, lengths in inches.
struct ExpectedLineStyle {
  int32_t id;
  const char* name;
  // Compared as text with what spell() returns, so a length must be written the way %g prints it:
  // "d0.25", not "d0.250".
  const char* segments;
};
// Order counts here too, because ids are compared by position. -12 and -20 share one pattern and
// differ only in id and name.
const ExpectedLineStyle kLineStyles[] = {
    {-16, "Long dash", "d0.25 s0.125"},
    {-12, "Dash", "d0.125 s0.125"},
    {-17, "Loose dash", "d0.125 s0.25"},
    {-11, "Center", "d0.25 s0.63 d0.63 s0.63"},
    {-15, "Double dash", "d0.25 s0.63 d0.63 s0.63 d0.63 s0.63"},
    {-18, "Triple dash", "d0.25 s0.63 d0.63 s0.63 d0.63 s0.63 d0.63 s0.63"},
    {-13, "Dash dot", "d0.25 s0.63 . s0.63"},
    {-19, "Dash dot dot", "d0.25 s0.63 . s0.63 . s0.63"},
    {-14, "Dot", ". s0.63"},
    {-20, "Aligning Line", "d0.125 s0.125"},
};

// The colour is the id of a row in kColors, not a colour value: "Default" uses -57, which is
// "Grey", and "Glass" uses -50, which is "Blue".
struct ExpectedMaterial {
  int32_t id;
  const char* name;
  int32_t color;
  float transparency;
  bool glow;
  float smoothness;
  int32_t shininess;
};
const ExpectedMaterial kMaterials[] = {
    {-10, "Default", -57, 0, false, 0.5f, 64},
    {-11, "Default Wall", -57, 0, false, 0.5f, 64},
    {-12, "Default Roof", -55, 0, false, 0.5f, 64},
    {-13, "Glass", -50, 0.75f, false, 0.5f, 64},
};

// Widths in inches at 1/12, 1/24, 1/48, 1/96, 1/192, 1/384, then the annotation width.
const double kPens[16][7] = {
    {0.003, 0.003, 0.003, 0.002, 0.001, 0.001, 0.002},
    {0.007, 0.007, 0.007, 0.005, 0.002, 0.001, 0.005},
    {0.012, 0.012, 0.011, 0.008, 0.004, 0.002, 0.008},
    {0.018, 0.018, 0.016, 0.012, 0.006, 0.004, 0.012},
    {0.025, 0.025, 0.022, 0.018, 0.009, 0.006, 0.018},
    {0.035, 0.035, 0.03, 0.025, 0.013, 0.009, 0.025},
    {0.05, 0.05, 0.042, 0.035, 0.018, 0.013, 0.035},
    {0.075, 0.075, 0.06, 0.05, 0.025, 0.018, 0.05},
    {0.1, 0.1, 0.09, 0.075, 0.035, 0.025, 0.075},
    {0.135, 0.135, 0.12, 0.1, 0.05, 0.035, 0.1},
    {0.175, 0.175, 0.155, 0.135, 0.065, 0.05, 0.135},
    {0.225, 0.225, 0.2, 0.175, 0.085, 0.065, 0.175},
    {0.3, 0.3, 0.25, 0.225, 0.11, 0.085, 0.225},
    {0.3, 0.3, 0.3, 0.3, 0.15, 0.11, 0.3},
    {0.4, 0.4, 0.4, 0.4, 0.2, 0.15, 0.4},
    {0.5, 0.5, 0.5, 0.5, 0.25, 0.2, 0.5},
};
// These match columns 0 to 5 of kPens. Column 6, the annotation width, belongs to no scale and is
// read through getDraftPen instead.
const double kScales[6] = {1.0 / 12, 1.0 / 24, 1.0 / 48, 1.0 / 96, 1.0 / 192, 1.0 / 384};

// Turns a line pattern back into the text form used in kLineStyles, so one table serves both unit
// systems. Each length is converted to inches and rounded to six decimals, which drops the noise
// of the conversion: a metric dash of 0.003175 times 1 / 0.0254 becomes "d0.125". Dots are written
// without a length.
std::string spell(const LineStyle& style, double inchesPerUnit) {
  std::string out;
  char buf[32];
  for (const LineSegment& s : style.getSegments()) {
    if (!out.empty()) out += ' ';
    if (s.getType() == LineSegmentType::Dot) {
      out += '.';
      continue;
    }
    // Whatever is neither a dot nor a dash is spelled as a space. The buffer is ample, since %g
    // writes at most six significant digits plus sign, point and exponent.
    std::snprintf(buf, sizeof buf, "%c%g", s.getType() == LineSegmentType::Dash ? 'd' : 's',
                  std::round(s.getLength() * inchesPerUnit * 1e6) / 1e6);
    out += buf;
  }
  return out;
}

class ProjectStylesTest : public ParamDocTest {
protected:
  const StyleSettings& styles() const { return m_doc->getStyleSettings(); }
  // Asks the current m_doc on each call, so no pointer to an old document's table is kept. The
  // tests make their changes through it between begin() and end(), while some plain reads happen
  // outside such a pair.
  CategoryTableInterface* table() {
    return m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  }
};

TEST_F(ProjectStylesTest, ANewDocumentHoldsTheTwentyColoursInOrder) {
  const ColorTable& colors = styles().getColorTable();
  // Must stop the test on failure, because the loop below indexes ids up to 19.
  ASSERT_EQ(colors.size(), 20);
  Arr<ColorId> ids = colors.getIds();
  for (int i = 0; i < 20; ++i) {
    const ExpectedColor& e = kColors[i];
    EXPECT_EQ(ids[i], ColorId(e.id));
    ColorData data;
    ASSERT_TRUE(colors.getColorData(ColorId(e.id), &data)) << e.name;
    EXPECT_EQ(data.getName().astr(), e.name);
    EXPECT_EQ(int(data.getRed()), e.red) << e.name;
    EXPECT_EQ(int(data.getGreen()), e.green) << e.name;
    EXPECT_EQ(int(data.getBlue()), e.blue) << e.name;
  }
}

TEST_F(ProjectStylesTest, LinePatternsAreInTheDocumentsLengthUnit) {
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    // The document is replaced before the table is fetched, so the reference taken below belongs
    // to the document of this pass.
    newDocument(units);
    SCOPED_TRACE(units == UT_Metric ? "metric" : "imperial");
    // Lengths are stored in metres or in feet: one metre is 1 / 0.0254, about 39.37 inches, and
    // one foot is 12.
    const double inchesPerUnit = units == UT_Metric ? 1 / 0.0254 : 12.0;
    const LineStyleTable& lines = styles().getLineStyleTable();
    ASSERT_EQ(lines.size(), 10);
    Arr<LineStyleId> ids = lines.getIds();
    for (int i = 0; i < 10; ++i) {
      const ExpectedLineStyle& e = kLineStyles[i];
      EXPECT_EQ(ids[i], LineStyleId(e.id));
      LineStyle style;
      ASSERT_TRUE(lines.getLineStyle(LineStyleId(e.id), &style)) << e.name;
      EXPECT_EQ(style.getName().astr(), e.name);
      EXPECT_EQ(spell(style, inchesPerUnit), e.segments) << e.name;
    }
    LineStyle dash;
    lines.getLineStyle(LineStyleId(-12), &dash);
    // The text comparison above hides small errors, so one pattern is also checked at full
    // precision: 0.125 inch is 0.125 * 0.0254 = 0.003175 m, or 0.125 / 12, about 0.0104167 ft.
    const double expected = units == UT_Metric ? 0.003175 : 0.125 / 12;
    EXPECT_DOUBLE_EQ(dash.getSegments()[0].getLength(), expected);
    EXPECT_DOUBLE_EQ(dash.getSegments()[1].getLength(), expected);
  }
}

TEST_F(ProjectStylesTest, ANewDocumentHoldsTheFourRenderStyles) {
  const MaterialTable& materials = styles().getMaterialTable();
  ASSERT_EQ(materials.size(), 4);
  // Materials are looked up by id alone, so unlike the colours and line patterns their order in
  // the table is not checked.
  for (const ExpectedMaterial& e : kMaterials) {
    MaterialData data;
    ASSERT_TRUE(materials.getMaterialData(MaterialId(e.id), &data)) << e.name;
    EXPECT_EQ(data.getId(), MaterialId(e.id));
    EXPECT_EQ(data.getName().astr(), e.name);
    EXPECT_EQ(data.getColor(), ColorId(e.color));
    EXPECT_FLOAT_EQ(data.getTransparency(), e.transparency);
    EXPECT_EQ(data.getGlow(), e.glow);
    EXPECT_FLOAT_EQ(data.getSmoothness(), e.smoothness);
    EXPECT_EQ(data.getShininess(), e.shininess);
    // The default styles are plain colours: no texture, no library location and no render material
    // object.
    EXPECT_TRUE(data.getTextureName().isEmpty());
    EXPECT_TRUE(data.getLibraryLocation().isEmpty());
    EXPECT_EQ(data.getRenderMaterial(), nullptr);
  }
}

// Checks a table against kPens, which is in inches, while the table holds feet. The ASSERT macros
// return from this helper only, so a calling test carries on after a failure here.
void expectDefaultPens(const PenWidthTable& pens) {
  Arr<double> scales;
  pens.getPenScales(&scales);
  ASSERT_EQ(scales.size(), 6);
  for (int s = 0; s < 6; ++s) EXPECT_DOUBLE_EQ(scales[s], kScales[s]);
  // Pens are numbered from 1 and the rows of kPens from 0, hence pen - 1 below.
  for (int pen = 1; pen <= 16; ++pen) {
    for (int s = 0; s < 6; ++s) {
      // A width of -1 matches no row, so a look-up that reports success without writing its result
      // still fails.
      double width = -1;
      ASSERT_TRUE(pens.getModelPen(pen, kScales[s], &width));
      // Pen 1 at the first scale, for example, is 0.003 inch, which is 0.00025 ft.
      EXPECT_DOUBLE_EQ(width, kPens[pen - 1][s] * (1.0 / 12)) << "pen " << pen << " scale " << s;
    }
    double draft = -1;
    ASSERT_TRUE(pens.getDraftPen(pen, &draft));
    EXPECT_DOUBLE_EQ(draft, kPens[pen - 1][6] * (1.0 / 12)) << "annotation pen " << pen;
  }
}

// Unlike line patterns, pen widths do not follow the document's units, so the same expected
// numbers are used before and after the switch to an imperial document.
TEST_F(ProjectStylesTest, PenWidthsAreStoredInFeetWhateverTheUnits) {
  expectDefaultPens(styles().getPenWidthTable());
  newDocument(UT_Imperial);
  expectDefaultPens(styles().getPenWidthTable());
  double pen13;
  styles().getPenWidthTable().getModelPen(13, 1.0 / 96, &pen13);
  // Row 13 of kPens has 0.225 inch in its 1/96 column, and 0.225 / 12 = 0.01875 ft.
  EXPECT_NEAR(pen13, 0.01875, 1e-12);
}

TEST_F(ProjectStylesTest, ResettingPenWidthsLeavesExactlyTheDefaults) {
  PenWidthTable pens;
  // Three kinds of change have to go: an extra scale, a changed width at a default scale and a
  // changed annotation width. If the 1/50 scale survived, expectDefaultPens would count seven
  // scales instead of six.
  pens.addScale(1.0 / 50);
  pens.setModelPen(3, 1.0 / 50, 9.0);
  pens.setModelPen(3, 1.0 / 96, 9.0);
  pens.setDraftPen(7, 9.0);
  resetPenWidthTable(&pens);
  expectDefaultPens(pens);
  // A second reset of a table that already holds the defaults must neither add scales twice nor
  // change a width.
  resetPenWidthTable(&pens);
  expectDefaultPens(pens);
}

TEST_F(ProjectStylesTest, AddingTheCategoryStylesAgainAddsNothing) {
  // The count is taken before either call, so the check compares the document with itself and
  // needs no fixed number.
  const int styleCount =
      getAppInfoAs<CategoryTracking>(m_doc, AIT_CategoryTracking)->getStyleIds().size();
  begin();
  addBuiltInCategoryStyles(table(), false);
  addMissingBuiltInCategoryStyles(table());
  end();
  EXPECT_EQ(getAppInfoAs<CategoryTracking>(m_doc, AIT_CategoryTracking)->getStyleIds().size(),
            styleCount);
  EXPECT_FALSE(warned(m_warnings, "has a style already")) << "existing styles are asked first";

  begin();
  // The removal is closed with its own end() before the missing styles are added, so the second
  // step starts from a table that really lacks this category.
  table()->removeBuiltInCategory(ElementId(-2000014));
  end();
  begin();
  addMissingBuiltInCategoryStyles(table());
  end();
  // -56 is "Dark Blue" in kColors. Checking the colour shows that the style was rebuilt from its
  // own row and not merely created with some general default.
  EXPECT_EQ(table()->getGStyle(ElementId(-2000014))->getColorId(), ColorId(-56))
      << "the missing style comes back from its row";
}

TEST_F(ProjectStylesTest, ResettingACategoryStylePutsItsRowBack) {
  begin();
  // All four properties are moved away from their defaults, so a reset that forgot one of them
  // would show in the comparison below.
  GStyle* walls = table()->getGStyleForWrite(ElementId(-2000011));
  walls->setPenNumber(5);
  walls->setColorId(ColorId(-52));
  walls->setLineStyleId(LineStyleId(-12));
  walls->setMaterialId(MaterialId(-13));
  end();
  begin();
  resetBuiltInCategoryStyle(table(), ElementId(-2000011));
  end();
  // The whole style is compared at once: pen 2, colour -49 ("Black"), line style -1 and material
  // -11 ("Default Wall").
  EXPECT_EQ(*table()->getGStyle(ElementId(-2000011)),
            GStyle(2, ColorId(-49), LineStyleId(-1), MaterialId(-11)));

  begin();
  // A category added by the user gets its id from the table and has no default row. Resetting it
  // must leave pen 7 alone, and so must a reset of id 17, which was not obtained from the table at
  // all.
  ElementId user = table()->addCategory(
      Owner<Category>(new Category(ElementId(), L"Mine", CT_Model, 0)),
      Owner<GStyle>(new GStyle(7, ColorId(-50), LineStyleId(-1), MaterialId(-1))), ElementId());
  resetBuiltInCategoryStyle(table(), user);
  resetBuiltInCategoryStyle(table(), ElementId(17));
  end();
  EXPECT_EQ(table()->getGStyle(user)->getPenNumber(), 7) << "ids without a row change nothing";
}

TEST_F(ProjectStylesTest, StylesOfCategoriesTheTableNoLongerKnowsAreRemoved) {
  // A style left behind for a built-in id that names no category any more.
  begin();
  // The style elements are added straight to the document, not through the category table, which
  // is how a style can exist without its category.
  m_doc->addElement(
      new GStyleElem(ControlledDocAccess(m_doc), ElementId(-2000041),
                     Owner<GStyle>(new GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1)))));
  m_doc->addElement(
      new GStyleElem(ControlledDocAccess(m_doc), ElementId(-2009999),
                     Owner<GStyle>(new GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1)))));
  end();
  auto* tracking = getAppInfoAs<CategoryTracking>(m_doc, AIT_CategoryTracking);
  // Guards the test itself: if the tracking had not picked up the new style, the checks after the
  // removal would pass without proving anything.
  ASSERT_TRUE(tracking->getStyleId(ElementId(-2000041)).isValid());
  begin();
  removeObsoleteBuiltInCategories(table());
  end();
  EXPECT_EQ(tracking->getStyleId(ElementId(-2000041)), ElementId());
  EXPECT_EQ(tracking->getStyleId(ElementId(-2009999)), ElementId());
  // This is a fixed count of the styles left once the two strays are gone, so changing the set of
  // default categories means changing it too.
  EXPECT_EQ(tracking->getStyleIds().size(), 132) << "the known categories keep theirs";
}

TEST_F(ProjectStylesTest, DefaultsAreFoundByIdOnly) {
  const AUnits& units = m_doc->getAUnits();
  ColorData color;
  ASSERT_TRUE(findDefaultColor(&units, ColorId(-60), &color));
  EXPECT_EQ(color.getName().astr(), "Orange");
  EXPECT_EQ(color.getColor(), makeColorValue(255, 192, 0));
  // -42 falls in a gap of the colour ids, between -41 and -44, so a nearby id must not be taken
  // for a match.
  EXPECT_FALSE(findDefaultColor(&units, ColorId(-42), &color));
  EXPECT_TRUE(findDefaultColor(nullptr, ColorId(-49), &color)) << "colours need no units";

  LineStyle line;
  EXPECT_FALSE(findDefaultLineStyle(&units, LineStyleId(-10), &line))
      << "the solid line has no row";
  ASSERT_TRUE(findDefaultLineStyle(&units, LineStyleId(-14), &line));
  EXPECT_EQ(line.getName().astr(), "Dot");
  // Segment 0 is the dot and segment 1 the space after it. The fixture's document is metric here,
  // so 0.63 inch comes back as 0.63 * 0.0254 = 0.016002 m.
  EXPECT_DOUBLE_EQ(line.getSegments()[1].getLength(), 0.63 * 0.0254);
  {
    // Patterns have to be converted to a length unit, so missing units are a programming error and
    // not a plain "not found". The handler turns the crash into an exception, and the braces keep
    // it to this one call.
    ScopedThrowingCrashHandler crashes;
    EXPECT_THROW(findDefaultLineStyle(nullptr, LineStyleId(-14), &line), DbgCrashException);
  }

  MaterialData material;
  // Like colours, materials hold nothing that depends on a length unit, so null units are
  // accepted.
  ASSERT_TRUE(findDefaultMaterial(nullptr, MaterialId(-13), &material));
  EXPECT_EQ(material.getName().astr(), "Glass");
  EXPECT_EQ(material.getId(), MaterialId(-13));
  EXPECT_FALSE(findDefaultMaterial(nullptr, MaterialId(-14), &material));
}

TEST_F(ProjectStylesTest, AStoredDocumentLooksUpDefaultsItLacks) {
  std::string bytes = AArchive::store(*m_doc);
  Owner<ADocument> read = AArchive::loadAs<ADocument>(bytes);
  ColorTable& colors = read->getStyleSettingsForWrite()->getColorTableForWrite();
  // With the table emptied, the name "Red" can only come from the defaults, which the look-up
  // falls back on.
  colors.clear();
  AString name;
  EXPECT_TRUE(colors.getColorName(ColorId(-52), &name));
  EXPECT_EQ(name.astr(), "Red");
  // Loads the bytes a second time because the first copy was changed above. Storing the result
  // must give identical bytes, so loading may not add, drop or reorder anything that is stored.
  EXPECT_EQ(AArchive::store(*AArchive::loadAs<ADocument>(bytes)), bytes);
}

} // namespace
