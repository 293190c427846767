#include "tarnel/Owner.h"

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
void unclaim(const void* object) noexcept { owned().erase(object); }
bool isOwned(const void* object) noexcept { return owned().find(object) != nullptr; }
} // namespace ownership
