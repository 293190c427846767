#include "model/ElementTracking.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "params/ParamTable.h"
#include "params/Symbol.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"

namespace {

ElementId remapped(ElementId id, const qel::Map<Identifier, Identifier>& idMap) {
  remapIdentifiers(&id, ElementId::classInfo(), idMap);
  return id;
}

} // namespace

IMPLEMENT_VALUE_CLASS(ElementTrackingItem)

ADDTable ElementTrackingItem::describe() {
  return ADDTable(2)
      .field<&ElementTrackingItem::m_elemIdSet>("m_elemIdSet")
      .field<&ElementTrackingItem::m_categoryId>("m_categoryId")
      .field<&ElementTrackingItem::m_initUniqueValues>("m_initUniqueValues")
      .oldField<&ElementTrackingItem::convertOldObjectStyleId>("m_objStyleId");
}

void ElementTrackingItem::convertOldObjectStyleId(ObjectStyleId& old) {
  m_categoryId = categoryIdFromObjectStyleId(old);
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(ElementTracking, AppInfo)

ADDTable ElementTracking::describe() {
  return ADDTable(1)
      .field<&ElementTracking::m_pADoc>("m_pADoc")
      .field<&ElementTracking::m_symbols>("m_symbols")
      .field<&ElementTracking::m_elems>("m_elems");
}

ElementTracking::ElementTracking(ADocument* doc) : AppInfo(doc), m_pADoc(doc) {}

ElementTracking::~ElementTracking() = default;

void ElementTracking::trackElementType(ElementId category, ElemOrSymbol kind, bool initUniqueValues) {
  preTouchAppInfo();
  (kind == EOS_Symbol ? m_symbols : m_elems).insert(ElementTrackingItem(category, initUniqueValues));
}

const qel::Set<ElementId>* ElementTracking::getElemsOfType(ElementId category, ElemOrSymbol kind) const {
  const ElementTrackingItem* item =
      (kind == EOS_Symbol ? m_symbols : m_elems).find(ElementTrackingItem(category, false));
  return item ? &item->m_elemIdSet : nullptr;
}

const ElementTrackingItem* ElementTracking::itemOf(Element* element, bool skipSlaves) const {
  const qel::Set<ElementTrackingItem>* set = &m_elems;
  if (auto* type = dynamic_cast<Symbol*>(element)) {
    if (skipSlaves && type->isASlave()) return nullptr;
    set = &m_symbols;
  }
  return set->find(ElementTrackingItem(element->getCategoryId(), false));
}

void ElementTracking::addToItem(const ElementTrackingItem& item, Element* element) {
  DBG_ASSERT(element->getCategoryId() == item.m_categoryId);
  ControlledConstDocAccess access(getADoc());
  // A value another element already holds may come with a paste, a merge or an older
  // file: the element is renumbered rather than taken for a broken rule.
  if (item.m_initUniqueValues || !checkUniqueParamValues(access, element))
    initUniqueParamValues(access, element);
  item.m_elemIdSet.insert(element->id());
}

Err ElementTracking::onElementAddition(ElementId id, ADocument* doc) {
  Element* element = doc->getElement(id);
  if (!element || element->isTransient()) return ErrSuccess;
  const ElementTrackingItem* item = itemOf(element, true);
  if (!item || item->m_elemIdSet.contains(id)) return ErrSuccess;
  preTouchAppInfo();
  addToItem(*item, element);
  return ErrSuccess;
}

Err ElementTracking::onElementSetTransient(ElementId id, ADocument* doc) {
  Element* element = doc->getElement(id);
  if (!element) return ErrSuccess;
  if (!element->isTransient()) return onElementAddition(id, doc);
  // Out of the model for now: its deletion would skip it, so it leaves its set here.
  const ElementTrackingItem* item = itemOf(element, false);
  if (item && item->m_elemIdSet.contains(id)) {
    preTouchAppInfo();
    item->m_elemIdSet.erase(id);
  }
  return ErrSuccess;
}

Err ElementTracking::onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) {
  for (ElementId id : deleted) {
    Element* element = doc->getElement(id);
    DBG_ASSERT_MSG(element, "a deleted element is gone before its records were told");
    if (element->isTransient()) continue;
    const ElementTrackingItem* item = itemOf(element, false);
    if (!item) continue;
    preTouchAppInfo();
    item->m_elemIdSet.erase(id);
  }
  return ErrSuccess;
}

void ElementTracking::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                    const qel::Set<ElementId>& notTaken,
                                    const qel::Map<Identifier, Identifier>& idMap) {
  preTouchAppInfo();
  const auto* theirs = downcastAppInfo<ElementTracking>(other);
  auto merge = [&](const qel::Set<ElementTrackingItem>& own,
                   const qel::Set<ElementTrackingItem>* others) {
    for (const ElementTrackingItem& item : own) {
      for (ElementId id : removedHere) item.m_elemIdSet.erase(id);
      const ElementTrackingItem* match = others ? others->find(item) : nullptr;
      if (!match) continue;
      for (ElementId id : match->m_elemIdSet)
        if (!notTaken.contains(id)) item.m_elemIdSet.insert(remapped(id, idMap));
    }
  };
  merge(m_elems, theirs ? &theirs->m_elems : nullptr);
  merge(m_symbols, theirs ? &theirs->m_symbols : nullptr);
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(ElemSetTracking, AppInfo)

ADDTable ElemSetTracking::describe() {
  return ADDTable(1).field<&ElemSetTracking::m_elemIdSet>("m_elemIdSet");
}

ElemSetTracking::ElemSetTracking(ADocument* doc) : AppInfo(doc) {}

ElemSetTracking::~ElemSetTracking() = default;

void ElemSetTracking::initialize(ADocument* doc) {
  preTouchAppInfo();
  m_elemIdSet.clear();
  const ElemRecIterTestTrue every;
  ElemRecIterAll it(every);
  Arr<ElementId> ids;
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) ids.append(it.elementId());
  for (ElementId id : ids)
    if (isTrackedElement(id, doc)) m_elemIdSet.insert(id);
}

Err ElemSetTracking::onElementAddition(ElementId id, ADocument* doc) {
  if (isTrackedElement(id, doc)) {
    preTouchAppInfo();
    m_elemIdSet.insert(id);
  }
  return ErrSuccess;
}

Err ElemSetTracking::onElementDeletion(const Arr<ElementId>& deleted, ADocument*) {
  for (ElementId id : deleted)
    if (m_elemIdSet.contains(id)) {
      preTouchAppInfo();
      m_elemIdSet.erase(id);
    }
  return ErrSuccess;
}

Err ElemSetTracking::onElementSetTransient(ElementId id, ADocument* doc) {
  bool tracked = isTrackedElement(id, doc);
  bool held = m_elemIdSet.contains(id);
  if (tracked && !held) {
    preTouchAppInfo();
    m_elemIdSet.insert(id);
  } else if (!tracked && held) {
    preTouchAppInfo();
    m_elemIdSet.erase(id);
  }
  return ErrSuccess;
}

void ElemSetTracking::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                    const qel::Set<ElementId>& notTaken,
                                    const qel::Map<Identifier, Identifier>& idMap) {
  preTouchAppInfo();
  for (ElementId id : removedHere) m_elemIdSet.erase(id);
  if (const auto* theirs = downcastAppInfo<ElemSetTracking>(other))
    for (ElementId id : theirs->m_elemIdSet)
      if (!notTaken.contains(id)) m_elemIdSet.insert(remapped(id, idMap));
}
