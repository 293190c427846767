/*
 * Walks the old styles by name and turns each into a graphic style, plus a new category when the
 * style's id is 0 or above. Each pair is handed to the category table, which takes ownership. A
 * parent is converted before its sub-styles, because they need the category id it yields.
 */
#include "params/OldObjectStyles.h"

#include "vospin/CategoryTableInterface.h"
#include "vospin/ObjectStyleId.h"
#include "vospin/ObjectStyles.h"

void convertObjectStyle(const ObjectStyle& style, ElementId parent, Owner<Category>* category,
                        Owner<GStyle>* gstyle, ElementId* id) {
  if (style.getId().asInt() >= 0) {
    const AString& name = parent.isValid() ? style.getSubName() : style.getName();
    category->reset(new Category(parent, name, style.getCategoryType(), style.getFlags()));
  } else {
    // A null category is how addConverted recognizes a built-in style, so anything the caller's
    // owner held is cleared.
    category->reset();
  }
  gstyle->reset(new GStyle(style.getPenNumber(), style.getColorId(), style.getLineStyleId(),
                           style.getMaterialId()));
  *id = categoryIdFromObjectStyleId(style.getId());
}

namespace {

void addConverted(CategoryTableInterface& table, const ObjectStyle& style, ElementId parent,
                  ElementId* id) {
  Owner<Category> category;
  Owner<GStyle> gstyle;
  convertObjectStyle(style, parent, &category, &gstyle, id);
  if (category)
    table.addCategory(std::move(category), std::move(gstyle), style.getId(), *id);
  else
    table.addBuiltInCategory(style.getId(), *id, std::move(gstyle));
}

} // namespace

void upgradeObjectStylesInto(CategoryTableInterface& table, const ObjectStyles& old) {
  for (const AString& name : old.getStyleNames()) {
    const ObjectStyle* style = old.getStyle(name, AString());
    if (!style) continue;
    ElementId category;
    addConverted(table, *style, ElementId(), &category);
    for (const AString& subName : old.getSubStyleNames(name)) {
      const ObjectStyle* sub = old.getStyle(name, subName);
      // A missing sub-style is skipped alone, whereas a missing top-level style above skips its
      // sub-styles too.
      if (!sub) continue;
      ElementId subCategory;
      addConverted(table, *sub, category, &subCategory);
    }
  }
}
