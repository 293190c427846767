// The default project styles: loading the built-in categories, filling a new document's
// style tables from the constant rows, the upgrade steps and the find-default look-ups.

#include "params/ProjectStyles.h"

#include "model/ADocument.h"
#include "params/BuiltInCategoryTable.h"
#include "params/CategoryElem.h"
#include "params/CategoryTracking.h"

#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ObjectStyleId.h"
#include "vospin/StyleSettings.h"

namespace {

// Pen widths are converted to feet whatever the document's units; only line patterns choose
// between the two factors.
constexpr double kInchesToFeet = 1.0 / 12;
constexpr double kInchesToMetres = 0.0254;

// Checks the row's own id and its parent's. A top-level row passes the second check because its
// parent, -1, is not in the obsolete list.
void reportObsoleteRow(const BuiltInCategoryRow& row) {
  if (isObsoleteBuiltInCategoryId(ElementId(row.id)))
    dbgCrash(__LINE__, __FILE__, "trying to add an obsolete category!");
  if (isObsoleteBuiltInCategoryId(ElementId(row.parentId)))
    dbgCrash(__LINE__, __FILE__, "trying to add an obsolete subcategory!");
}

// Takes only the graphic fields of the row. Its name, kind, flag and parent go into the Category
// that initBuiltInCategoryTable builds.
Owner<GStyle> styleOfRow(const BuiltInCategoryRow& row) {
  return Owner<GStyle>(new GStyle(row.pen, ColorId(row.colorId), LineStyleId(row.lineStyleId),
                                  MaterialId(row.materialId)));
}

} // namespace

void initBuiltInCategoryTable(BuiltInCategoryTable* table) {
  for (const BuiltInCategoryRow& row : builtInCategoryRows()) {
    if (isObsoleteBuiltInCategoryId(ElementId(row.id)))
      dbgCrash(__LINE__, __FILE__, "trying to add an obsolete category!");
    table->add(ElementId(row.id),
               Owner<Category>(new Category(ElementId(row.parentId),
                                            AString::loadString(row.nameId), row.type, row.flag)));
  }
}

void initNewDocumentStyles(const AUnits& units, StyleSettings* styles) {
  initPenWidthTable(&styles->getPenWidthTableForWrite());
  initColorTable(&styles->getColorTableForWrite());
  // Passing false adds the styles without object style ids; only the upgrade path,
  // addMissingBuiltInCategoryStyles, asks for those.
  addBuiltInCategoryStyles(styles->getCategoryTableForWrite(), false);
  initLineStyleTable(units, &styles->getLineStyleTableForWrite());
  initMaterialTable(&styles->getMaterialTableForWrite());
}

// Pen numbers start at 1 while the rows are indexed from 0, hence the + 1. Each row's model widths
// run parallel to the default scales, so the two lists must keep the same length and order. For
// example, pen 1 at scale 1/12 is 0.003 inches, stored as 0.003 / 12 = 0.00025 feet.
void initPenWidthTable(PenWidthTable* table) {
  std::span<const double> scales = defaultPenScales();
  for (double scale : scales) table->addScale(scale);
  std::span<const DefaultPenRow> pens = defaultPenRows();
  for (size_t pen = 0; pen < pens.size(); ++pen)
    for (size_t s = 0; s < scales.size(); ++s)
      table->setModelPen(int(pen) + 1, scales[s], pens[pen].model[s] * kInchesToFeet);
  for (size_t pen = 0; pen < pens.size(); ++pen)
    table->setDraftPen(int(pen) + 1, pens[pen].annotation * kInchesToFeet);
}

void initColorTable(ColorTable* table) {
  for (const DefaultColorRow& row : defaultColorRows()) {
    Err err = table->addColorData(ColorData(AString::loadString(row.nameId), row.color),
                                  ColorId(row.colorId));
    DBG_ASSERT_MSG(err == ErrSuccess, "the default colours are added");
  }
}

LineStyle makeDefaultLineStyle(const AUnits& units, const DefaultLineStyleRow& row) {
  // Any units type other than imperial gets metres. A 0.125 inch dash becomes about 0.0104 feet or
  // 0.003175 metres.
  const double factor = units.getUnitsType() == UT_Imperial ? kInchesToFeet : kInchesToMetres;
  Arr<LineSegment> segments;
  // Only the first segmentCount entries of the fixed array of eight are meaningful. A dot has
  // length 0 and stays 0 under either factor.
  for (int i = 0; i < row.segmentCount; ++i)
    segments.append(LineSegment(row.segments[i].type, row.segments[i].inches * factor));
  return LineStyle(AString::loadString(row.nameId), std::move(segments));
}

void initLineStyleTable(const AUnits& units, LineStyleTable* table) {
  for (const DefaultLineStyleRow& row : defaultLineStyleRows()) {
    Err err = table->addLineStyle(makeDefaultLineStyle(units, row), LineStyleId(row.lineStyleId));
    DBG_ASSERT_MSG(err == ErrSuccess, "the default line styles are added");
  }
}

// Shared by initMaterialTable and findDefaultMaterial, so a looked-up default matches the one a
// new document starts with. A texture name id of 0 gives an empty string and loads nothing.
MaterialData makeDefaultMaterialData(const DefaultMaterialRow& row) {
  MaterialData data(AString::loadString(row.nameId), ColorId(row.colorId), row.transparency,
                    row.glow, row.smoothness, row.shininess,
                    row.textureNameId ? AString::loadString(row.textureNameId) : AString(),
                    AString(), AString(), nullptr);
  // The constructor takes no id, so it is set here; this way a caller that gets the data through
  // findDefaultMaterial has the id as well.
  data.setId(MaterialId(row.materialId));
  return data;
}

void initMaterialTable(MaterialTable* table) {
  for (const DefaultMaterialRow& row : defaultMaterialRows()) {
    Err err = table->addMaterialData(makeDefaultMaterialData(row), MaterialId(row.materialId));
    DBG_ASSERT_MSG(err == ErrSuccess, "the default materials are added");
  }
}

void addBuiltInCategoryStyles(CategoryTableInterface* table, bool withObjectStyleIds) {
  DBG_ASSERT_MSG(table, "the category table is given");
  for (const BuiltInCategoryRow& row : builtInCategoryRows()) {
    // Runs before the skip below, so an obsolete row is reported even when its category already
    // has a style.
    reportObsoleteRow(row);
    const ElementId id(row.id);
    // An existing style is left as it is, including any changes made to it. This is what lets the
    // same loop fill a new table and complete an older one.
    if (table->getGStyle(id)) continue;
    if (withObjectStyleIds)
      table->addBuiltInCategory(objectStyleIdFromCategoryId(id), id, styleOfRow(row));
    else
      table->addBuiltInCategory(id, styleOfRow(row));
  }
}

void resetPenWidthTable(PenWidthTable* table) {
  // The defaults replace what the table held, scales included: adding them over it would
  // keep any other scale with widths nobody set.
  table->clearModelPens();
  initPenWidthTable(table);
}

void addMissingBuiltInCategoryStyles(CategoryTableInterface* table) {
  addBuiltInCategoryStyles(table, true);
}

// Overwrites the four graphic properties on the existing style object rather than replacing it.
// The category must already have a style; addMissingBuiltInCategoryStyles supplies one for any row
// that lacks it.
void resetBuiltInCategoryStyle(CategoryTableInterface* table, ElementId category) {
  if (isObsoleteBuiltInCategoryId(category))
    dbgCrash(__LINE__, __FILE__, "trying to add an obsolete category!");
  const BuiltInCategoryRow* row = findBuiltInCategoryRow(category);
  if (!row) return;
  GStyle* style = table->getGStyleForWrite(category);
  DBG_ASSERT_MSG(style, "the built-in category has a style");
  style->setPenNumber(row->pen);
  style->setColorId(ColorId(row->colorId));
  style->setLineStyleId(LineStyleId(row->lineStyleId));
  style->setMaterialId(MaterialId(row->materialId));
}

// Works in two passes: it first collects the categories, then removes them, so that nothing is
// removed while the record's list of style ids is being walked.
void removeObsoleteBuiltInCategories(CategoryTableInterface* table) {
  // The lists of categories come from the built-in table and so never hold a category it
  // does not know; the styles of such categories are found among the style elements.
  ADocument* doc = table->getADocument();
  const CategoryTracking* record =
      doc ? getAppInfoAs<CategoryTracking>(doc, AIT_CategoryTracking) : nullptr;
  // Without a document or its tracking record there is no list of styles to search, so nothing is
  // removed.
  if (!record) return;
  Arr<ElementId> obsolete;
  for (ElementId styleId : record->getStyleIds()) {
    const auto* style = dynamic_cast<const GStyleElem*>(doc->getElement(styleId));
    // Skips ids whose element is missing or is not a style element.
    if (!style) continue;
    ElementId category = style->getCategoryForStyle();
    // Picks a category whose id counts as built-in and is valid, but for which the table returns
    // no category. The contains test keeps each id once, since several style elements may name the
    // same category.
    if (table->isBuiltIn(category) && category.isValid() && !table->getCategory(category) &&
        !obsolete.contains(category))
      obsolete.append(category);
  }
  for (ElementId category : obsolete) table->removeBuiltInCategory(category);
}

// The unnamed units parameter keeps the signature in line with the other look-ups; colours do not
// depend on it. A null `data` turns the call into a plain test of whether the id has a default.
bool findDefaultColor(const AUnits*, ColorId id, ColorData* data) {
  for (const DefaultColorRow& row : defaultColorRows()) {
    if (row.colorId != id.asInt()) continue;
    if (data) *data = ColorData(AString::loadString(row.nameId), row.color);
    return true;
  }
  return false;
}

bool findDefaultLineStyle(const AUnits* units, LineStyleId id, LineStyle* style) {
  DBG_ASSERT_MSG(units, "the document has units");
  for (const DefaultLineStyleRow& row : defaultLineStyleRows()) {
    if (row.lineStyleId != id.asInt()) continue;
    // The pattern is rebuilt from its row on each call, through the same function that filled the
    // table, so its lengths follow the units passed in.
    if (style) *style = makeDefaultLineStyle(*units, row);
    return true;
  }
  return false;
}

bool findDefaultMaterial(const AUnits*, MaterialId id, MaterialData* data) {
  for (const DefaultMaterialRow& row : defaultMaterialRows()) {
    if (row.materialId != id.asInt()) continue;
    if (data) *data = makeDefaultMaterialData(row);
    return true;
  }
  return false;
}

// Only the line style look-up is given the units, because it dereferences them; the colour and
// material look-ups ignore that argument.
void installFindDefaultFunctions(const AUnits* units, StyleSettings* styles) {
  styles->getColorTableForWrite().setFindDefDataFnc(&findDefaultColor);
  styles->getLineStyleTableForWrite().setFindDefDataFnc(&findDefaultLineStyle, units);
  styles->getMaterialTableForWrite().setFindDefDataFnc(&findDefaultMaterial);
}
