// Comparing two objects by their data dictionaries. The walk follows the fields as storing
// does: numbers and text by value, embedded and owned objects by their fields (of the same
// class), sequences element by element, references by where they lead.

#include "undo/ObjectComparison.h"

#include "tarnel/ADDTable.h"
#include "tarnel/AString.h"
#include "tarnel/FieldType.h"

#include <cstring>

bool ObjectComparison::compare(const void* a, const void* b, const ARuntimeClass& cls) {
  // One address, or null on both sides, is equal without a walk, so this call notes no
  // correspondence for it.
  if (a == b) return true;
  if (!a || !b) return false;
  return object(a, b, cls);
}

bool ObjectComparison::object(const void* a, const void* b, const ARuntimeClass& staticClass) {
  const ARuntimeClass* cls = &staticClass;
  if (staticClass.isObject()) {
    auto* objectA = static_cast<const AObject*>(a);
    auto* objectB = static_cast<const AObject*>(b);
    cls = objectA->GetRuntimeClass();
    if (cls != objectB->GetRuntimeClass()) return false;
    // Noted for object classes only: a reference that leads to the first object must lead to the
    // second on the other side.
    noteCorrespondence(objectA, objectB);
  }
  // Goes from the most derived class up; a class without a table adds no fields, but its bases are
  // still walked.
  for (const ARuntimeClass* c = cls; c; c = c->base()) {
    const ADDTable* table = c->table();
    if (!table) continue;
    for (const ADDEntry& e : table->entries()) {
      // The filter is asked at every level, so it also leaves out fields of embedded and owned
      // objects; a null or empty one skips nothing.
      if (m_pSkip && *m_pSkip && (*m_pSkip)(e)) continue;
      if (!value(e.address(a), e.address(b), e.type())) return false;
    }
  }
  return true;
}

namespace {
void collect(void* ctx, const void* element) {
  static_cast<std::vector<const void*>*>(ctx)->push_back(element);
}
} // namespace

bool ObjectComparison::value(const void* a, const void* b, const FieldType& type) {
  switch (type.kind()) {
  case FieldKind::String: return *static_cast<const AString*>(a) == *static_cast<const AString*>(b);
  case FieldKind::Object: {
    auto& objectType = static_cast<const ObjectFieldType&>(type);
    return object(objectType.objectAt(a), objectType.objectAt(b), *type.runtimeClass());
  }
  case FieldKind::Owned: {
    auto& pointerType = static_cast<const PointerFieldType&>(type);
    const AObject* ownedA = pointerType.get(a);
    const AObject* ownedB = pointerType.get(b);
    // Two nulls are equal, one null is a difference. Passing AObject as the static class below
    // suffices, because object() goes by the runtime class.
    if (!ownedA || !ownedB) return ownedA == ownedB;
    return object(ownedA, ownedB, AObject::classInfo());
  }
  case FieldKind::Reference: {
    // Where a reference leads is known once everything compared has been walked.
    auto& pointerType = static_cast<const PointerFieldType&>(type);
    m_references.emplace_back(pointerType.get(a), pointerType.get(b));
    return true;
  }
  case FieldKind::Sequence: {
    auto& sequence = static_cast<const SequenceFieldType&>(type);
    if (sequence.count(a) != sequence.count(b)) return false;
    std::vector<const void*> elementsA;
    std::vector<const void*> elementsB;
    sequence.forEach(a, ConstElementFn{&collect, &elementsA});
    sequence.forEach(b, ConstElementFn{&collect, &elementsB});
    // The loop indexes both lists by the size of the first, so the numbers of collected elements
    // must match too.
    if (elementsA.size() != elementsB.size()) return false;
    for (size_t i = 0; i < elementsA.size(); ++i)
      if (!value(elementsA[i], elementsB[i], sequence.elementType())) return false;
    return true;
  }
  default: {
    // Numbers, flags and element ids: equal when their stored bytes are.
    size_t bytes = static_cast<const ScalarFieldType&>(type).byteSize();
    // Bitwise, so a floating-point 0.0 and -0.0 differ, while a NaN equals one with the same bits.
    return std::memcmp(a, b, bytes) == 0;
  }
  }
}

// If the walk paired X1 with X2, the references X1 and X2 agree, but X1 and X1 do not. A first
// target that the walk did not note must be the same object on both sides.
bool ObjectComparison::referencesAgree() const {
  for (const auto& [a, b] : m_references) {
    if (!a || !b) {
      if (a != b) return false;
      continue;
    }
    auto it = m_correspondence.find(a);
    if (it != m_correspondence.end()) {
      if (it->second != b) return false;
    } else if (a != b) {
      return false;
    }
  }
  return true;
}

bool areObjectsSame(const void* a, const void* b, const ARuntimeClass& cls,
                    const FieldFilter* skip) {
  ObjectComparison comparison(skip);
  // The walk has to finish first, since a reference may lead to an object met only later.
  return comparison.compare(a, b, cls) && comparison.referencesAgree();
}
