/*
 * Keeps, for each pair of category and element-or-symbol kind, the ids of the category parameters
 * the document holds for it. Element events drive it: additions and changes of the transient state
 * add ids, deletions remove them, and mergeIntoSelf brings in the ids of another such table. Each
 * change calls preTouchAppInfo before it alters the set, and outside readers go through
 * getParamIds.
 */
#include "params/CategoryParamTracking.h"

#include "model/ADocument.h"
#include "params/ParamElem.h"

#include <string>

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Persistence.h"

IMPLEMENT_VALUE_CLASS(CategoryParamTrackingItem)

ADDTable CategoryParamTrackingItem::describe() {
  return ADDTable(2)
      .field<&CategoryParamTrackingItem::m_categoryId>("m_categoryId")
      .field<&CategoryParamTrackingItem::m_elemOrSymbol>("m_elemOrSymbol")
      .field<&CategoryParamTrackingItem::m_paramIds>("m_paramIds")
      .oldField<&CategoryParamTrackingItem::convertOldObjectStyleId>("m_objectStyleId")
      .postRead<&CategoryParamTrackingItem::postRead>();
}

void CategoryParamTrackingItem::postRead(uint32_t) {
  if (m_elemOrSymbol != EOS_Elem && m_elemOrSymbol != EOS_Symbol)
    throw Archive::Exception("a category parameter item is stored for the unknown kind " +
                             std::to_string(int(m_elemOrSymbol)));
}

// Runs for records that still store m_objectStyleId and derives the category id from it, so the
// rest of the code deals with category ids alone.
void CategoryParamTrackingItem::convertOldObjectStyleId(ObjectStyleId& old) {
  m_categoryId = categoryIdFromObjectStyleId(old);
}

IMPLEMENT_SERIAL(CategoryParamTracking, AppInfo)

ADDTable CategoryParamTracking::describe() {
  return ADDTable(1).field<&CategoryParamTracking::m_categorySet>("m_categorySet");
}

CategoryParamTracking::CategoryParamTracking(ADocument* doc) : AppInfo(doc) {}

CategoryParamTracking::~CategoryParamTracking() = default;

const qel::Set<ElementId>* CategoryParamTracking::getParamIds(ElementId category,
                                                              ElemOrSymbol kind) const {
  const CategoryParamTrackingItem* item =
      m_categorySet.find(CategoryParamTrackingItem(category, kind));
  // Null means the pair has no item. An empty set is possible too, since removeParamId keeps an
  // item whose last id is gone. The pointer leads into the table, so it must not be kept across a
  // merge, which may erase the item.
  return item ? &item->m_paramIds : nullptr;
}

Err CategoryParamTracking::onElementAddition(ElementId id, ADocument* doc) {
  const auto* param = dynamic_cast<const ParamElemCategory*>(doc ? doc->getElement(id) : nullptr);
  // A transient parameter stays out until onElementSetTransient repeats this call and finds it no
  // longer transient.
  if (param && !param->isTransient())
    addParamId(param->getParamCategoryId(), param->getElemOrSymbol(), id);
  return ErrSuccess;
}

Err CategoryParamTracking::onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) {
  for (ElementId id : deleted) {
    // The element is looked up to learn its category and kind, so it must still be in the document
    // when this runs.
    const auto* param = dynamic_cast<const ParamElemCategory*>(doc ? doc->getElement(id) : nullptr);
    if (param) removeParamId(param->getParamCategoryId(), param->getElemOrSymbol(), id);
  }
  return ErrSuccess;
}

Err CategoryParamTracking::onElementSetTransient(ElementId id, ADocument* doc) {
  return onElementAddition(id, doc);
}

void CategoryParamTracking::addParamId(ElementId category, ElemOrSymbol kind, ElementId id) {
  preTouchAppInfo();
  // Yields the item already there or a new one, so all ids of one pair gather in a single item.
  auto [it, added] = m_categorySet.insertAt(CategoryParamTrackingItem(category, kind));
  it->m_paramIds.insert(id);
}

void CategoryParamTracking::removeParamId(ElementId category, ElemOrSymbol kind, ElementId id) {
  const CategoryParamTrackingItem* item =
      m_categorySet.find(CategoryParamTrackingItem(category, kind));
  // Tested before preTouchAppInfo, so a removal that changes nothing records nothing.
  if (!item || !item->m_paramIds.contains(id)) return;
  preTouchAppInfo();
  item->m_paramIds.erase(id);
}

void CategoryParamTracking::mergeIntoSelf(const qel::Set<ElementId>& removedHere,
                                          const AppInfo* other, const qel::Set<ElementId>& notTaken,
                                          const qel::Map<Identifier, Identifier>& idMap) {
  preTouchAppInfo();
  for (auto it = m_categorySet.impl().begin(); it != m_categorySet.impl().end();) {
    for (ElementId id : removedHere) it->m_paramIds.erase(id);
    // Erasing returns the next position; advancing the erased iterator instead would be invalid.
    if (it->m_paramIds.isEmpty())
      it = m_categorySet.impl().erase(it);
    else
      ++it;
  }
  const auto* theirs = downcastAppInfo<CategoryParamTracking>(other);
  if (!theirs) return;
  for (const CategoryParamTrackingItem& item : theirs->m_categorySet)
    for (ElementId id : item.m_paramIds) {
      // Tested with the other table's id, before mapping. If idMap takes 500 to 730, id 500 is
      // skipped when notTaken holds 500, and is otherwise added here as 730.
      if (notTaken.contains(id)) continue;
      ElementId mapped = id;
      remapIdentifiers(&mapped, ElementId::classInfo(), idMap);
      addParamId(item.m_categoryId, item.m_elemOrSymbol, mapped);
    }
}
