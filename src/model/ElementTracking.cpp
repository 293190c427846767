// The record keeps, per tracked category, the ids of its elements and types, updated by
// the document's additions, deletions and changes of transience; an id that enters or
// leaves a set is recorded for undo alone. Beside the stored sets, run-time indexes of the
// parameter values in use are caught up lazily and dropped when the record is replaced.

#include "model/ElementTracking.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "params/ParamTable.h"
#include "params/Symbol.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"

#include <unordered_map>

namespace {

struct NoCaseLess {
  bool operator()(const AString& a, const AString& b) const { return a.compareNoCase(b) < 0; }
};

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

// ---------------------------------------------------------------------------------------
// The values in use

// The values one parameter has among the tracked elements (or types) of one category, each
// with the number of elements that hold it, and the value each element was counted with.
// Texts are equal without regard to case, as parameter values are.
struct ElementTracking::ValueIndex {
  StorageTypeEnum type;
  std::unordered_map<int32_t, int> ints;
  std::map<AString, int, NoCaseLess> texts;
  std::unordered_map<ElementId, ParamStorage> counted;

  void add(ElementId id, const ParamStorage& value) {
    if (type == StorageTypeInt)
      ++ints[value.getInt()];
    else
      ++texts[value.getStr()];
    counted.emplace(id, value);
  }
  void remove(ElementId id) {
    auto it = counted.find(id);
    if (it == counted.end()) return;
    if (type == StorageTypeInt) {
      auto at = ints.find(it->second.getInt());
      if (--at->second == 0) ints.erase(at);
    } else {
      auto at = texts.find(it->second.getStr());
      if (--at->second == 0) texts.erase(at);
    }
    counted.erase(it);
  }
  bool holds(const ParamStorage& value) const {
    return type == StorageTypeInt ? ints.count(value.getInt()) > 0
                                  : texts.count(value.getStr()) > 0;
  }
};

namespace {
/// The element's value of the parameter, read as the unique-value rules read it: false when
/// it has none, or the read failed otherwise (a developer warning).
bool readValue(Element* element, const ParamDef& def, ParamStorage* value) {
  const Err err = getParamValue(element, def, value);
  if (err == ErrSuccess) return true;
  if (err != ErrNotFound) dbgWarn(__LINE__, __FILE__, "unexpected error from getParamValue");
  return false;
}
} // namespace

std::optional<bool> ElementTracking::isValueInUse(ElementId category, ElemOrSymbol kind,
                                                  const ParamDef& def,
                                                  const ParamStorage& value) const {
  const StorageTypeEnum type = def.getStorageType();
  if ((type != StorageTypeInt && type != StorageTypeString) || value.getStorageType() != type ||
      !m_pADoc)
    return std::nullopt;
  const qel::Set<ElementId>* ids = getElemsOfType(category, kind);
  if (!ids) return false;
  catchUpValueIndexes();
  std::unique_ptr<ValueIndex>& index =
      m_valueIndexes[ValueKey(category.asInt(), kind, def.getParamId().asInt())];
  if (!index || index->type != type) {
    index = std::make_unique<ValueIndex>();
    index->type = type;
    for (ElementId id : *ids) {
      Element* element = m_pADoc->getElement(id);
      // The record lets go of deleted elements.
      DBG_ASSERT_MSG(element, "a tracked id names an element");
      ParamStorage held(type);
      if (element && readValue(element, def, &held)) index->add(id, held);
    }
    // Every later change of an element reaches the index through the document's notices.
    const_cast<ElementTracking*>(this)->wantElementChangeNotices();
  }
  return index->holds(value);
}

void ElementTracking::catchUpValueIndexes() const {
  if (m_valuesChanged.empty()) return;
  std::vector<ElementId> changed;
  changed.swap(m_valuesChanged);
  for (ElementId id : changed) {
    Element* element = m_pADoc ? m_pADoc->getElement(id) : nullptr;
    for (auto& [key, index] : m_valueIndexes) {
      if (!index) continue;
      index->remove(id);
      const qel::Set<ElementId>* ids =
          getElemsOfType(ElementId(std::get<0>(key)), static_cast<ElemOrSymbol>(std::get<1>(key)));
      if (!element || !ids || !ids->contains(id)) continue;
      ControlledConstDocAccess access(m_pADoc);
      const ParamDef* def = getParamDef(access, ElementId(std::get<2>(key)));
      ParamStorage held(index->type);
      if (def && readValue(element, *def, &held)) index->add(id, held);
    }
  }
}

void ElementTracking::noteValuesChanged(ElementId id) const {
  if (m_valueIndexes.empty()) return;
  m_valuesChanged.push_back(id);
  // A long run of changes with no question between them: reading every value again at the
  // next question costs no more.
  if (m_valuesChanged.size() > 4096) {
    m_valueIndexes.clear();
    m_valuesChanged.clear();
  }
}

void ElementTracking::onElementChanging(ElementId id) { noteValuesChanged(id); }

void ElementTracking::dropRunTimeIndexes() {
  m_valueIndexes.clear();
  m_valuesChanged.clear();
}

void ElementTracking::trackElementType(ElementId category, ElemOrSymbol kind,
                                       bool initUniqueValues) {
  preTouchAppInfo();
  dropRunTimeIndexes();
  (kind == EOS_Symbol ? m_symbols : m_elems)
      .insert(ElementTrackingItem(category, initUniqueValues));
}

const qel::Set<ElementId>* ElementTracking::getElemsOfType(ElementId category,
                                                           ElemOrSymbol kind) const {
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

void ElementTracking::changeTrackedId(const ElementTrackingItem& item, ElementId id, bool insert) {
  // The item of a category is in the types' set or the elements', possibly both.
  const ElemOrSymbol kind = &item == m_symbols.find(item) ? EOS_Symbol : EOS_Elem;
  const AppInfoIdChange change{item.m_categoryId.asInt(), kind, id, insert};
  preTouchIdChange(change);
  applyIdChange(change, insert);
}

void ElementTracking::applyIdChange(const AppInfoIdChange& change, bool insert) {
  const ElementTrackingItem* item = (change.kind == EOS_Symbol ? m_symbols : m_elems)
                                        .find(ElementTrackingItem(ElementId(change.set), false));
  // The tracked categories change only with a copy of the whole record.
  DBG_ASSERT_MSG(item, "an undone id change names a tracked category");
  if (!item) return;
  if (insert)
    item->m_elemIdSet.insert(change.id);
  else
    item->m_elemIdSet.erase(change.id);
  noteValuesChanged(change.id);
}

void ElementTracking::addToItem(const ElementTrackingItem& item, Element* element) {
  DBG_ASSERT_MSG(element->getCategoryId() == item.m_categoryId,
                 "the element is tracked under its own category");
  ControlledConstDocAccess access(getADoc());
  // A value another element already holds may come with a paste, a merge or an older
  // file: the element is renumbered rather than taken for a broken rule.
  if (item.m_initUniqueValues || !checkUniqueParamValues(access, element))
    initUniqueParamValues(access, element);
  changeTrackedId(item, element->id(), true);
}

Err ElementTracking::onElementAddition(ElementId id, ADocument* doc) {
  Element* element = doc->getElement(id);
  if (!element || element->isTransient()) return ErrSuccess;
  const ElementTrackingItem* item = itemOf(element, true);
  if (!item || item->m_elemIdSet.contains(id)) return ErrSuccess;
  addToItem(*item, element);
  return ErrSuccess;
}

Err ElementTracking::onElementSetTransient(ElementId id, ADocument* doc) {
  Element* element = doc->getElement(id);
  if (!element) return ErrSuccess;
  if (!element->isTransient()) return onElementAddition(id, doc);
  // Out of the model for now: its deletion would skip it, so it leaves its set here.
  const ElementTrackingItem* item = itemOf(element, false);
  if (item && item->m_elemIdSet.contains(id)) changeTrackedId(*item, id, false);
  return ErrSuccess;
}

Err ElementTracking::onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) {
  for (ElementId id : deleted) {
    Element* element = doc->getElement(id);
    DBG_ASSERT_MSG(element, "a deleted element is gone before its records were told");
    if (element->isTransient()) continue;
    const ElementTrackingItem* item = itemOf(element, false);
    if (item && item->m_elemIdSet.contains(id)) changeTrackedId(*item, id, false);
  }
  return ErrSuccess;
}

void ElementTracking::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                    const qel::Set<ElementId>& notTaken,
                                    const qel::Map<Identifier, Identifier>& idMap) {
  preTouchAppInfo();
  dropRunTimeIndexes();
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

void ElemSetTracking::changeTrackedId(ElementId id, bool insert) {
  const AppInfoIdChange change{0, 0, id, insert};
  preTouchIdChange(change);
  applyIdChange(change, insert);
}

void ElemSetTracking::applyIdChange(const AppInfoIdChange& change, bool insert) {
  if (insert)
    m_elemIdSet.insert(change.id);
  else
    m_elemIdSet.erase(change.id);
}

Err ElemSetTracking::onElementAddition(ElementId id, ADocument* doc) {
  if (!m_elemIdSet.contains(id) && isTrackedElement(id, doc)) changeTrackedId(id, true);
  return ErrSuccess;
}

Err ElemSetTracking::onElementDeletion(const Arr<ElementId>& deleted, ADocument*) {
  for (ElementId id : deleted)
    if (m_elemIdSet.contains(id)) changeTrackedId(id, false);
  return ErrSuccess;
}

Err ElemSetTracking::onElementSetTransient(ElementId id, ADocument* doc) {
  bool tracked = isTrackedElement(id, doc);
  bool held = m_elemIdSet.contains(id);
  if (tracked != held) changeTrackedId(id, tracked);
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

void ElementTracking::clearTrackedIds() {
  for (const ElementTrackingItem& item : m_elems) item.m_elemIdSet.clear();
  for (const ElementTrackingItem& item : m_symbols) item.m_elemIdSet.clear();
  dropRunTimeIndexes();
}
