/*
 * Looks up and stores values by key with a linear scan over two parallel arrays, where a key's
 * position is also its value's position. Both map classes share the same read and write helpers,
 * and both even out the array lengths after loading, because the look-ups index the values without
 * a bounds check. They differ in invalidation: one searches the document for a replacement type,
 * the other blanks the pair.
 */
#include "params/CategoryToIdMap.h"

#include "family/FamilyBase.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "params/Symbol.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

namespace {

// Should loaded data repeat a key, the first occurrence wins here and in put, so both work on the
// same pair.
template <class Keys>
ElementId find(const Keys& keys, const Arr<ElementId>& values, ElementId key) {
  for (int i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return values[i];
  return ElementId();
}

template <class Keys> void put(Keys& keys, Arr<ElementId>& values, ElementId key, ElementId value) {
  for (int i = 0; i < keys.size(); ++i)
    if (keys[i] == key) {
      values[i] = value;
      return;
    }
  keys.append(key);
  values.append(value);
}

// The keys decide the length: with 3 keys, 5 values lose their last two, and 1 value is followed
// by two invalid ids.
void evenArrays(const Arr<ElementId>& keys, Arr<ElementId>& values) {
  while (values.size() > keys.size()) values.removeAt(values.size() - 1);
  while (values.size() < keys.size()) values.append(ElementId());
}

bool fitsKey(ElementId key, Symbol* type) {
  if (key == familyKey::kAnyFamily || type->getCategoryId() == key) return true;
  // Only the two family-kind keys reach this test; an ordinary category key must equal the type's
  // own category.
  return (key == familyKey::kModelFamilies || key == familyKey::kAnnotationFamilies) &&
         symbolMatchesFamCategory(key, type);
}

} // namespace

IMPLEMENT_SERIAL(CategoryToIdMap, AObject)

ADDTable CategoryToIdMap::describe() {
  return ADDTable(3)
      .field<&CategoryToIdMap::m_categoryIds>("m_categoryIds")
      .field<&CategoryToIdMap::m_ids>("m_ids")
      .oldField<&CategoryToIdMap::convertOldObjectStyles>("m_objectStyles")
      .postRead<&CategoryToIdMap::postRead>();
}

void CategoryToIdMap::postRead(uint32_t) { evenArrays(m_categoryIds, m_ids); }

// Converts one key per old entry, in order, so that each keeps the position of its value in m_ids.
void CategoryToIdMap::convertOldObjectStyles(Arr<ObjectStyleId>& old) {
  m_categoryIds.clear();
  for (const ObjectStyleId& id : old) m_categoryIds.append(categoryIdFromObjectStyleId(id));
}

ElementId CategoryToIdMap::getId(ElementId key) const { return find(m_categoryIds, m_ids, key); }

void CategoryToIdMap::setId(ElementId key, ElementId value) {
  put(m_categoryIds, m_ids, key, value);
}

void CategoryToIdMap::invalidateIds(const qel::Closure1<ElementId, bool>& rejected,
                                    ADocument* doc) {
  for (int i = 0; i < m_ids.size(); ++i) {
    if (!rejected(m_ids[i])) continue;
    // Cleared before the search, so the value stays invalid when there is no document or no type
    // fits.
    m_ids[i] = ElementId();
    if (!doc) continue;
    ElemRecIterSymbols types;
    for (doc->initElemRecIterSymbols(&types); !types.isDone(); types.increment()) {
      auto* s = dynamic_cast<Symbol*>(types.getElement());
      // Candidates face the predicate too, otherwise one rejected type could be replaced by
      // another.
      if (!s || !s->getFamily() || s->getMasterSymbolId() != s->id() || rejected(s->id())) continue;
      if (fitsKey(m_categoryIds[i], s)) {
        m_ids[i] = s->id();
        break;
      }
    }
  }
}

bool CategoryToIdMap::containsSomeOf(const qel::Closure1<ElementId, bool>& predicate) const {
  for (ElementId id : m_ids)
    if (predicate(id)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(ElementIdMapSerializable, AObject)

ADDTable ElementIdMapSerializable::describe() {
  return ADDTable(1)
      .field<&ElementIdMapSerializable::m_idsFirst>("m_idsFirst")
      .field<&ElementIdMapSerializable::m_ids>("m_ids")
      .postRead<&ElementIdMapSerializable::postRead>();
}

void ElementIdMapSerializable::postRead(uint32_t) { evenArrays(m_idsFirst, m_ids); }

ElementId ElementIdMapSerializable::getId(ElementId key) const {
  return find(m_idsFirst, m_ids, key);
}

void ElementIdMapSerializable::setId(ElementId key, ElementId value) {
  put(m_idsFirst, m_ids, key, value);
}

void ElementIdMapSerializable::invalidateIds(const qel::Closure1<ElementId, bool>& rejected,
                                             ADocument*) {
  // Blanking in place keeps the size and the positions used by keyAt and valueAt; a later setId
  // with the invalid key would reuse the first blank pair.
  for (int i = 0; i < m_ids.size(); ++i)
    if (rejected(m_idsFirst[i]) || rejected(m_ids[i])) m_idsFirst[i] = m_ids[i] = ElementId();
}

bool ElementIdMapSerializable::containsSomeOf(
    const qel::Closure1<ElementId, bool>& predicate) const {
  for (ElementId id : m_ids)
    if (predicate(id)) return true;
  return false;
}
