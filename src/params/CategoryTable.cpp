// Built-in categories come from the program's table, user categories and every style from
// the document's elements, found through the category tracking record; look-ups by name
// and the sorted id lists go through that record's index.

#include "params/CategoryTable.h"

#include "params/OldObjectStyles.h"

#include "model/ADocument.h"
#include "model/UpgradeElementHistorySet.h"
#include "params/BuiltInCategoryTable.h"
#include "params/CategoryElem.h"
#include "params/CategoryTracking.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "vospin/ColorTable.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// Without regard to case first, then with it, then by id: a total order.
bool nameLess(const AString& a, ElementId aId, const AString& b, ElementId bId) {
  if (int n = a.compareNoCase(b)) return n < 0;
  if (int n = a.compare(b)) return n < 0;
  return aId < bId;
}

/// A listing of built-in categories in name order. The built-in table does not change
/// after start-up: each listing is sorted once, and again only when it comes out other.
struct SortedBuiltIns {
  Arr<ElementId> listed;
  std::vector<std::pair<AString, ElementId>> byName;
};

const std::vector<std::pair<AString, ElementId>>&
builtInsByName(const CategoryTable& table, CategoryType type, bool skipFlagged) {
  static std::map<std::pair<int, bool>, SortedBuiltIns> s_sorted;
  Arr<ElementId> listed;
  getBuiltInCategoryTable()->getCategoryIds(type, skipFlagged, &listed);
  SortedBuiltIns& sorted = s_sorted[{int(type), skipFlagged}];
  if (sorted.listed.size() == listed.size() &&
      std::equal(listed.begin(), listed.end(), sorted.listed.begin()))
    return sorted.byName;
  static const AString noName;
  sorted.byName.clear();
  for (ElementId id : listed) {
    const Category* c = table.getCategory(id);
    sorted.byName.emplace_back(c ? c->getName() : noName, id);
  }
  std::sort(sorted.byName.begin(), sorted.byName.end(), [](const auto& a, const auto& b) {
    return nameLess(a.first, a.second, b.first, b.second);
  });
  sorted.listed = std::move(listed);
  return sorted.byName;
}

} // namespace

IMPLEMENT_SERIAL(CategoryTable, CategoryTableInterface)

ADDTable CategoryTable::describe() { return ADDTable(1).field<&CategoryTable::m_pADoc>("m_pADoc"); }

CategoryTable::~CategoryTable() = default;

void CategoryTable::assign(const CategoryTableInterface& other) {
  const auto* table = dynamic_cast<const CategoryTable*>(&other);
  DBG_ASSERT_MSG(table, "the table to copy is given");
  m_pADoc = table->m_pADoc;
}

const CategoryTracking* CategoryTable::tracking() const {
  return m_pADoc ? getAppInfoAs<CategoryTracking>(m_pADoc, AIT_CategoryTracking) : nullptr;
}

CategoryTracking* CategoryTable::trackingForAddition() const {
  DBG_ASSERT_MSG(m_pADoc, "the table belongs to a document");
  return getOrCreateAppInfo<CategoryTracking>(m_pADoc, AIT_CategoryTracking);
}

ElementId CategoryTable::getGStyleId(ElementId category) const {
  const CategoryTracking* record = tracking();
  return record ? record->getStyleId(category) : ElementId();
}

const Category* CategoryTable::getCategory(ElementId id) const {
  if (!id.isValid()) return nullptr;
  if (isBuiltIn(id)) return getBuiltInCategoryTable()->getCategory(id);
  const auto* element =
      dynamic_cast<const CategoryElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
  return element ? element->getCategory() : nullptr;
}

Category* CategoryTable::getCategoryForWrite(ElementId id) const {
  DBG_ASSERT_MSG(!isBuiltIn(id), "built-in categories are changed through their own calls");
  auto* element = dynamic_cast<CategoryElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
  if (!element) return nullptr;
  m_pADoc->registerElementForUserChange(id);
  return element->getCategoryForWrite();
}

const GStyle* CategoryTable::getGStyle(ElementId id) const {
  if (!id.isValid()) return nullptr;
  ElementId styleId = getGStyleId(id);
  if (!styleId.isValid()) return nullptr;
  const auto* element = dynamic_cast<const GStyleElem*>(m_pADoc->getElement(styleId));
  return element ? element->getGStyle() : nullptr;
}

GStyle* CategoryTable::getGStyleForWrite(ElementId id) const {
  if (!id.isValid()) return nullptr;
  ElementId styleId = getGStyleId(id);
  if (!styleId.isValid()) return nullptr;
  auto* element = dynamic_cast<GStyleElem*>(m_pADoc->getElement(styleId));
  if (!element) return nullptr;
  m_pADoc->registerElementForUserChange(styleId);
  return element->getGStyleForWrite();
}

const GStyle* CategoryTable::getDefGStyle() const {
  static const GStyle style(1, ColorTable().getDefColorIdx(), LineStyleId(-1), MaterialId(-1));
  return &style;
}

ElementId CategoryTable::addCategory(Owner<Category> category, Owner<GStyle> style,
                                     ObjectStyleId oldStyle, ElementId id) {
  // The category and its style made by an upgrade are keyed by the object style they come
  // from, so that every copy of the document upgraded gives them the same identity.
  if (!m_pADoc) return addCategory(std::move(category), std::move(style), id);
  UpgradeElementHistoryAssigner byObjectStyle(m_pADoc);
  byObjectStyle.setIntKey(oldStyle.asInt());
  UpgradeElementHistoryAssigner inOrder(m_pADoc);
  const ElementId categoryId = addCategory(std::move(category), std::move(style), id);
  inOrder.assignIncreasingIntegerSequence();
  return categoryId;
}

ElementId CategoryTable::addCategory(Owner<Category> category, Owner<GStyle> style, ElementId id) {
  DBG_ASSERT_MSG(m_pADoc && category && style, "a new category has its document and style");
  trackingForAddition();
  auto* categoryElem = new CategoryElem(ControlledDocAccess(m_pADoc), std::move(category));
  m_pADoc->addElement(categoryElem, id);
  const ElementId categoryId = categoryElem->id();
  m_pADoc->addElement(new GStyleElem(ControlledDocAccess(m_pADoc), categoryId, std::move(style)));
  return categoryId;
}

void CategoryTable::addBuiltInCategory(ObjectStyleId oldStyle, ElementId id,
                                       Owner<GStyle> style) const {
  if (!m_pADoc) return addBuiltInCategory(id, std::move(style));
  UpgradeElementHistoryAssigner byObjectStyle(m_pADoc);
  byObjectStyle.setIntKey(oldStyle.asInt());
  addBuiltInCategory(id, std::move(style));
  byObjectStyle.assignIncreasingIntegerSequence();
}

void CategoryTable::addBuiltInCategory(ElementId id, Owner<GStyle> style) const {
  DBG_ASSERT_MSG(isBuiltIn(id) && m_pADoc, "a built-in category id, in a document");
  if (!id.isValid()) return;
  trackingForAddition();
  // One style per category: a second would never be found, and removing the category's
  // style would leave it behind.
  if (getGStyleId(id).isValid()) {
    dbgWarn(__LINE__, __FILE__, "the built-in category has a style already");
    return;
  }
  m_pADoc->addElement(new GStyleElem(ControlledDocAccess(m_pADoc), id, std::move(style)));
}

void CategoryTable::removeCategory(ElementId id) const {
  DBG_ASSERT_MSG(!isBuiltIn(id), "a built-in category is never removed this way");
  auto* element = dynamic_cast<CategoryElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
  if (!element) return;
  m_pADoc->registerElementForUserChange(id);
  m_pADoc->deleteElementAndChildren(id);
}

void CategoryTable::removeBuiltInCategory(ElementId id) const {
  DBG_ASSERT_MSG(isBuiltIn(id), "a built-in category id");
  // -1 names no category, and a category without a style has nothing to remove: neither
  // may reach the deletion with the invalid id.
  ElementId styleId = id.isValid() ? getGStyleId(id) : ElementId();
  if (!styleId.isValid()) return;
  m_pADoc->registerElementForUserChange(styleId);
  m_pADoc->deleteElementAndChildren(styleId);
}

ElementId CategoryTable::findCategoryByName(const AString& name) {
  ElementId found = getBuiltInCategoryTable()->findCategoryByName(name);
  if (found.isValid()) return found;
  const CategoryTracking* record = tracking();
  return record ? record->findCategoryByName(name) : ElementId();
}

ElementId CategoryTable::findSubcategoryByName(ElementId parent, const AString& name) {
  ElementId found = getBuiltInCategoryTable()->findSubcategoryByName(parent, name);
  if (found.isValid()) return found;
  const CategoryTracking* record = tracking();
  return record ? record->findSubcategoryByName(parent, name) : ElementId();
}

void CategoryTable::appendByName(Arr<ElementId>& found, Arr<ElementId>* ids) const {
  // Without regard to case first, then with it, then by id: a total order.
  struct Named {
    ElementId id;
    const AString* name;
  };
  static const AString noName;
  std::vector<Named> named;
  named.reserve(size_t(found.size()));
  for (ElementId id : found) {
    const Category* c = getCategory(id);
    named.push_back({id, c ? &c->getName() : &noName});
  }
  std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    if (int n = a.name->compareNoCase(*b.name)) return n < 0;
    if (int n = a.name->compare(*b.name)) return n < 0;
    return a.id < b.id;
  });
  for (const Named& n : named) ids->append(n.id);
}

void CategoryTable::getCategoryIds(CategoryType type, bool skipFlagged, Arr<ElementId>* ids) const {
  // Both lists come in name order: the built-in ones sorted once, the user ones kept so by
  // the tracking record; merging them gives the order a sort of both would.
  const std::vector<std::pair<AString, ElementId>>& builtIns =
      builtInsByName(*this, type, skipFlagged);
  std::vector<std::pair<const AString*, ElementId>> users;
  if (const CategoryTracking* record = tracking())
    record->getCategoriesByName(type, skipFlagged, &users);
  size_t b = 0, u = 0;
  while (b < builtIns.size() || u < users.size()) {
    bool takeBuiltIn =
        u == users.size() || (b < builtIns.size() && nameLess(builtIns[b].first, builtIns[b].second,
                                                              *users[u].first, users[u].second));
    ids->append(takeBuiltIn ? builtIns[b++].second : users[u++].second);
  }
}

void CategoryTable::getSubcategoryIds(ElementId parent, bool skipFlagged,
                                      Arr<ElementId>* ids) const {
  Arr<ElementId> found;
  getBuiltInCategoryTable()->getSubcategoryIds(parent, skipFlagged, &found);
  if (const CategoryTracking* record = tracking())
    record->getSubcategoryIds(parent, skipFlagged, &found);
  appendByName(found, ids);
}

void CategoryTable::setOldObjectStyles(const ObjectStyles* old) {
  m_pOldObjectStyles = old ? copyObjectAs<ObjectStyles>(*old) : Owner<ObjectStyles>();
}

void CategoryTable::upgradeOldObjectStyles() {
  // The old object styles read with an older document become categories and styles of
  // this table once; then they are not kept.
  if (!m_pOldObjectStyles) return;
  upgradeObjectStylesInto(*this, *m_pOldObjectStyles);
  m_pOldObjectStyles.reset();
}
