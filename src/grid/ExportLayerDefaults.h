/// \file ExportLayerDefaults.h
/// Default export layers for a document's categories: the Export Layers dialog fills in
/// those its file does not name, and the drawing export does the same before it writes.
#pragma once

#include "tarnel/ExportLayers.h"
#include "vospin/Category.h"

class ADocument;

/// Adds (category, subcategory) with its default layer of `style` unless the map has the
/// pair; 1 when it added the entry, else 0.
int addOneNewCategory(const AString& category, const AString& subcategory,
                      ExportLayerNameStyle style, String3Map* map);

/// Adds defaults for every category of `type` the document shows to users and for each of
/// their subcategories, in the category table's order: a category's own layer with style 0,
/// its subcategories with style 3 when the category was just added, else with `style`.
/// Returns the number of entries added.
int defaultCategoryLayers(const ADocument* doc, CategoryType type, String3Map* map,
                          ExportLayerNameStyle style);
