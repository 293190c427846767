/*
 * Answers look-ups over the built-in category records by id, by kind, by parent and by name.
 * Records arrive through add and stay owned by the map, so callers get ids or borrowed pointers.
 * Apart from getCategory, these queries walk the map in order, and a name search stops at its
 * first match.
 */
#include "params/BuiltInCategoryTable.h"

#include "tarnel/Debug.h"

namespace {
bool shown(const Category& c, bool skipFlagged) { return !skipFlagged || !c.isNotShownToUsers(); }
} // namespace

void BuiltInCategoryTable::add(ElementId id, Owner<Category> category) {
  // The offered record is freed with `category` on every path.
  if (m_entries.contains(id)) dbgCrash(__LINE__, __FILE__, "duplicate category id");
  m_entries.insert(id, std::move(category));
}

const Category* BuiltInCategoryTable::getCategory(ElementId id) const {
  const Owner<Category>* found = m_entries.find(id);
  return found ? found->get() : nullptr;
}

void BuiltInCategoryTable::getCategoryIds(CategoryType type, bool skipFlagged,
                                          Arr<ElementId>* ids) const {
  // Ids go after whatever the caller's array already holds; nothing is cleared first.
  for (const auto& [id, category] : m_entries)
    if (!category->isSubcategory() && category->getCategoryType() == type &&
        shown(*category, skipFlagged))
      ids->append(id);
}

void BuiltInCategoryTable::getSubcategoryIds(ElementId parent, bool skipFlagged,
                                             Arr<ElementId>* ids) const {
  // Without this test a parent of -1 would match every record whose own parent id is -1.
  if (!parent.isValid()) return;
  for (const auto& [id, category] : m_entries)
    if (category->getParentId() == parent && shown(*category, skipFlagged)) ids->append(id);
}

ElementId BuiltInCategoryTable::findCategoryByName(const AString& name) const {
  for (const auto& [id, category] : m_entries)
    if (!category->isSubcategory() && category->getName().compareNoCase(name) == 0) return id;
  return ElementId();
}

ElementId BuiltInCategoryTable::findSubcategoryByName(ElementId parent, const AString& name) const {
  if (!parent.isValid()) return ElementId();
  for (const auto& [id, category] : m_entries)
    if (category->getParentId() == parent && category->getName().compareNoCase(name) == 0)
      return id;
  return ElementId();
}

BuiltInCategoryTable* getBuiltInCategoryTable() {
  // Built on the first call, which C++ makes thread-safe; later calls return the same address.
  static BuiltInCategoryTable table;
  return &table;
}
