#include "params/CategoryTable.h"

#include "model/ADocument.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "vospin/ColorTable.h"

IMPLEMENT_SERIAL(CategoryTable, CategoryTableInterface)

ADDTable CategoryTable::describe() {
  return ADDTable(1).field<&CategoryTable::m_pADoc>("m_pADoc");
}

CategoryTable::~CategoryTable() = default;

void CategoryTable::assign(const CategoryTableInterface& other) {
  const auto* table = dynamic_cast<const CategoryTable*>(&other);
  DBG_ASSERT_MSG(table, "a category table is assigned from another kind of table");
  m_pADoc = table->m_pADoc;
}

const Category* CategoryTable::getCategory(ElementId) const { return nullptr; }

Category* CategoryTable::getCategoryForWrite(ElementId id) const {
  DBG_ASSERT_MSG(!isBuiltIn(id), "the records of built-in categories never change");
  return nullptr;
}

const GStyle* CategoryTable::getGStyle(ElementId) const { return nullptr; }

GStyle* CategoryTable::getGStyleForWrite(ElementId) const { return nullptr; }

const GStyle* CategoryTable::getDefGStyle() const {
  static const GStyle style(1, ColorTable().getDefColorIdx(), LineStyleId(-1), MaterialId(-1));
  return &style;
}

ElementId CategoryTable::addCategory(Owner<Category> category, Owner<GStyle> style,
                                     ObjectStyleId, ElementId id) {
  return addCategory(std::move(category), std::move(style), id);
}

ElementId CategoryTable::addCategory(Owner<Category>, Owner<GStyle>, ElementId) {
  dbgWarn(__LINE__, __FILE__, "user categories cannot be added to this document yet");
  return ElementId();
}

void CategoryTable::addBuiltInCategory(ObjectStyleId, ElementId id, Owner<GStyle> style) const {
  addBuiltInCategory(id, std::move(style));
}

void CategoryTable::addBuiltInCategory(ElementId id, Owner<GStyle>) const {
  DBG_ASSERT_MSG(isBuiltIn(id), "a built-in category's style is added under a user id");
}

void CategoryTable::removeCategory(ElementId id) const {
  DBG_ASSERT_MSG(!isBuiltIn(id), "removeCategory of a built-in category");
}

void CategoryTable::removeBuiltInCategory(ElementId id) const {
  DBG_ASSERT_MSG(isBuiltIn(id), "removeBuiltInCategory of a user category");
}

ElementId CategoryTable::findCategoryByName(const AString&) { return ElementId(); }

ElementId CategoryTable::findSubcategoryByName(ElementId, const AString&) { return ElementId(); }

void CategoryTable::getCategoryIds(CategoryType, bool, Arr<ElementId>*) const {}

void CategoryTable::getSubcategoryIds(ElementId, bool, Arr<ElementId>*) const {}

void CategoryTable::setOldObjectStyles(const ObjectStyles* old) {
  m_pOldObjectStyles = old ? copyObjectAs<ObjectStyles>(*old) : Owner<ObjectStyles>();
}

void CategoryTable::upgradeOldObjectStyles() {}
