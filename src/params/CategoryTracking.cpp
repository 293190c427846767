#include "params/CategoryTracking.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "params/CategoryElem.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"

#include <string>

IMPLEMENT_SERIAL(CategoryTracking, AppInfo)

ADDTable CategoryTracking::describe() {
  return ADDTable(1)
      .field<&CategoryTracking::m_categoryIds>("m_categoryIds")
      .field<&CategoryTracking::m_styleIds>("m_styleIds")
      .field<&CategoryTracking::m_pADoc>("m_pADoc");
}

CategoryTracking::CategoryTracking(ADocument* doc) : AppInfo(doc), m_pADoc(doc) {
  if (!doc) return;
  const ElemRecIterTestTrue every;
  ElemRecIterAll it(every);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
    Element* element = it.getElement();
    if (dynamic_cast<CategoryElem*>(element))
      m_categoryIds.insert(element->id());
    else if (dynamic_cast<GStyleElem*>(element))
      m_styleIds.insert(element->id());
  }
}

CategoryTracking::~CategoryTracking() = default;

void CategoryTracking::checkStoredIds(ADocument& doc) {
  m_pADoc = &doc;
  for (ElementId id : m_categoryIds) {
    const auto* element = dynamic_cast<const CategoryElem*>(doc.getElement(id));
    if (!element || !element->getCategory())
      throw Archive::Exception("category tracking names " + std::to_string(id.asInt()) +
                               ", which is no user category");
  }
  for (ElementId id : m_styleIds)
    if (!dynamic_cast<const GStyleElem*>(doc.getElement(id)))
      throw Archive::Exception("category tracking names " + std::to_string(id.asInt()) +
                               ", which is no category style");
}

const Category& CategoryTracking::categoryOf(ElementId id) const {
  const auto* element = dynamic_cast<const CategoryElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
  DBG_ASSERT(element && element->getCategory());
  return *element->getCategory();
}

const GStyleElem& CategoryTracking::styleElemOf(ElementId id) const {
  const auto* element = dynamic_cast<const GStyleElem*>(m_pADoc ? m_pADoc->getElement(id) : nullptr);
  DBG_ASSERT(element);
  return *element;
}

ElementId CategoryTracking::getStyleId(ElementId category) const {
  for (ElementId id : m_styleIds)
    if (styleElemOf(id).getCategoryForStyle() == category) return id;
  return ElementId();
}

void CategoryTracking::getCategoryIds(CategoryType type, bool skipFlagged,
                                      Arr<ElementId>* ids) const {
  for (ElementId id : m_categoryIds) {
    const Category& c = categoryOf(id);
    if (!c.isSubcategory() && c.getCategoryType() == type && (!skipFlagged || !c.isNotShownToUsers()))
      ids->append(id);
  }
}

void CategoryTracking::getSubcategoryIds(ElementId parent, bool skipFlagged,
                                         Arr<ElementId>* ids) const {
  if (!parent.isValid()) return;
  for (ElementId id : m_categoryIds) {
    const Category& c = categoryOf(id);
    if (c.getParentId() == parent && (!skipFlagged || !c.isNotShownToUsers())) ids->append(id);
  }
}

ElementId CategoryTracking::findCategoryByName(const AString& name) const {
  for (ElementId id : m_categoryIds) {
    const Category& c = categoryOf(id);
    if (!c.isSubcategory() && c.getName().compareNoCase(name) == 0) return id;
  }
  return ElementId();
}

ElementId CategoryTracking::findSubcategoryByName(ElementId parent, const AString& name) const {
  if (!parent.isValid()) return ElementId();
  for (ElementId id : m_categoryIds) {
    const Category& c = categoryOf(id);
    if (c.getParentId() == parent && c.getName().compareNoCase(name) == 0) return id;
  }
  return ElementId();
}

Err CategoryTracking::onElementAddition(ElementId id, ADocument* doc) {
  Element* element = doc ? doc->getElement(id) : nullptr;
  if (!element) return ErrSuccess;
  if (dynamic_cast<CategoryElem*>(element)) {
    preTouchAppInfo();
    m_categoryIds.insert(id);
  } else if (dynamic_cast<GStyleElem*>(element)) {
    preTouchAppInfo();
    m_styleIds.insert(id);
  }
  return ErrSuccess;
}

Err CategoryTracking::onElementSetTransient(ElementId, ADocument*) { return ErrSuccess; }

Err CategoryTracking::onElementDeletion(const Arr<ElementId>& deleted, ADocument*) {
  for (ElementId id : deleted) {
    if (m_categoryIds.contains(id)) {
      preTouchAppInfo();
      m_categoryIds.erase(id);
    }
    if (m_styleIds.contains(id)) {
      preTouchAppInfo();
      m_styleIds.erase(id);
    }
  }
  return ErrSuccess;
}

void CategoryTracking::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                     const qel::Set<ElementId>& notTaken,
                                     const qel::Map<Identifier, Identifier>& idMap) {
  preTouchAppInfo();
  const auto* theirs = downcastAppInfo<CategoryTracking>(other);
  // With no record on the other side the removals still apply.
  auto mergeSet = [&](qel::Set<ElementId>& mine, const qel::Set<ElementId>* others) {
    for (ElementId id : removedHere) mine.erase(id);
    if (!others) return;
    for (ElementId id : *others) {
      if (notTaken.contains(id)) continue;
      ElementId mapped = id;
      remapIdentifiers(&mapped, ElementId::classInfo(), idMap);
      mine.insert(mapped);
    }
  };
  mergeSet(m_categoryIds, theirs ? &theirs->m_categoryIds : nullptr);
  mergeSet(m_styleIds, theirs ? &theirs->m_styleIds : nullptr);
}
