/// \file ProjectStyles.h
/// The default styles of a new project document, written into its style tables when the
/// document is made; the built-in categories' loading; the steps that bring the styles of
/// older documents up to date; and the look-ups of a default by its id.
#pragma once

#include "params/ProjectStyleRows.h"
#include "vospin/ColorData.h"
#include "vospin/LineStyle.h"
#include "vospin/MaterialData.h"
#include "vospin/StyleIds.h"

class AUnits;
class BuiltInCategoryTable;
class CategoryTableInterface;
class ColorTable;
class LineStyleTable;
class MaterialTable;
class PenWidthTable;
class StyleSettings;

/// Loads the built-in category rows into `table`, once at start-up.
void initBuiltInCategoryTable(BuiltInCategoryTable* table);

/// Fills the style tables of a new project document, after the document's records exist:
/// pens, colours, the style of every built-in category (in row order), line patterns in the
/// document's units, and render styles.
void initNewDocumentStyles(const AUnits& units, StyleSettings* styles);

void initPenWidthTable(PenWidthTable* table);
void initColorTable(ColorTable* table);
void initLineStyleTable(const AUnits& units, LineStyleTable* table);
void initMaterialTable(MaterialTable* table);
/// Gives every built-in category row without a style its row's style; with object-style
/// ids the new style elements' histories are keyed by the old object style.
void addBuiltInCategoryStyles(CategoryTableInterface* table, bool withObjectStyleIds);

/// A row's line pattern with its lengths in the units' length unit (feet or metres).
LineStyle makeDefaultLineStyle(const AUnits& units, const DefaultLineStyleRow& row);
/// A row's render style, its id set to the row's.
MaterialData makeDefaultMaterialData(const DefaultMaterialRow& row);

// Steps of the upgrade of an older document.
/// Puts the default pen widths back: the table holds exactly the default scales and
/// widths afterwards.
void resetPenWidthTable(PenWidthTable* table);
void addMissingBuiltInCategoryStyles(CategoryTableInterface* table);
/// Puts the style of one built-in category back to its row; ids without a row change
/// nothing.
void resetBuiltInCategoryStyle(CategoryTableInterface* table, ElementId category);
/// Removes the styles of built-in categories that the built-in table no longer knows.
void removeObsoleteBuiltInCategories(CategoryTableInterface* table);

/// The default of `id` from the rows: true and `data` filled, or false for an id without a
/// row. Only the line patterns depend on the units, which they need.
bool findDefaultColor(const AUnits* units, ColorId id, ColorData* data);
bool findDefaultLineStyle(const AUnits* units, LineStyleId id, LineStyle* style);
bool findDefaultMaterial(const AUnits* units, MaterialId id, MaterialData* data);
/// Installs the three look-ups in the style tables, with the document's units.
void installFindDefaultFunctions(const AUnits* units, StyleSettings* styles);
