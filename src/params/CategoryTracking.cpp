#include "params/CategoryTracking.h"

#include "model/ADocument.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Persistence.h"

IMPLEMENT_SERIAL(CategoryTracking, AppInfo)

ADDTable CategoryTracking::describe() {
  return ADDTable(1)
      .field<&CategoryTracking::m_categoryIds>("m_categoryIds")
      .field<&CategoryTracking::m_styleIds>("m_styleIds")
      .field<&CategoryTracking::m_pADoc>("m_pADoc");
}

CategoryTracking::CategoryTracking(ADocument* doc) : AppInfo(doc), m_pADoc(doc) {}

CategoryTracking::~CategoryTracking() = default;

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
