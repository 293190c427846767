/*
 * Completes a category-to-layer map with default layers, leaving pairs that are already in it
 * alone. defaultCategoryLayers walks the categories of one type and hands each, then its
 * subcategories, to addOneNewCategory, which does the lookup, the naming and the insertion. The
 * same map passes through every step, so an entry added early counts as present later.
 */
#include "grid/ExportLayerDefaults.h"

#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

int addOneNewCategory(const AString& category, const AString& subcategory,
                      ExportLayerNameStyle style, String3Map* map) {
  if (!map || map->lookup(category, subcategory, nullptr)) return 0;
  AString layer;
  defaultLayerName(category, subcategory, style, map, &layer);
  map->insert(category, subcategory, layer);
  return 1;
}

int defaultCategoryLayers(const ADocument* doc, CategoryType type, String3Map* map,
                          ExportLayerNameStyle style) {
  DBG_ASSERT_MSG(doc && map, "export layer defaults need a document and a map");
  const CategoryTableInterface* table = doc->getStyleSettings().getCategoryTable();
  DBG_ASSERT_MSG(table, "the document has a category table");
  int added = 0;
  Arr<ElementId> ids;
  table->getCategoryIds(type, true, &ids);
  for (ElementId id : ids) {
    const Category* category = table->getCategory(id);
    if (!category) continue;
    const AString& name = category->getName();
    const int own = addOneNewCategory(name, AString(), ExportLayerCategory, map);
    added += own;
    // own is 1 only when this call added the category; with two subcategories also missing, added
    // then grows by 3.
    const ExportLayerNameStyle subStyle = own ? ExportLayerNewCategory : style;
    Arr<ElementId> subIds;
    table->getSubcategoryIds(id, true, &subIds);
    for (ElementId subId : subIds)
      if (const Category* sub = table->getCategory(subId))
        added += addOneNewCategory(name, sub->getName(), subStyle, map);
  }
  return added;
}
