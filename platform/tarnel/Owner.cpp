/*
 * Tracks which objects have an owner, by address in one process-wide table or by a mark on the
 * AObject itself, and throws when a second claim arrives.
 */
#include "tarnel/Owner.h"

#include "tarnel/AObject.h"
#include "tarnel/FlatPointerMap.h"

namespace ownership {
namespace {
FlatPointerMap<bool>& owned() {
  // Never destroyed: owners in process-wide tables outlive every static destructor.
  static auto* set = new FlatPointerMap<bool>;
  return *set;
}
} // namespace

void claim(const void* object) {
  bool added;
  owned().findOrInsert(object, true, added);
  if (!added) throw DualOwnership();
}
// Must run before the object's memory is reused; a leftover address would make the next object
// placed there look owned.
void unclaim(const void* object) noexcept { owned().erase(object); }
bool isOwnedAddress(const void* object) noexcept { return owned().find(object) != nullptr; }

struct ObjectMark {
  static bool& of(const AObject* object) { return object->m_hasOwner; }
};

void claimObject(const AObject* object) {
  bool& mark = ObjectMark::of(object);
  if (mark) throw DualOwnership();
  mark = true;
}
void unclaimObject(const AObject* object) noexcept { ObjectMark::of(object) = false; }
bool isOwnedObject(const AObject* object) noexcept { return ObjectMark::of(object); }
} // namespace ownership
