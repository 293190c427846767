#include "tarnel/Owner.h"

#include <unordered_set>

namespace ownership {
namespace {
std::unordered_set<const void*>& owned() {
  // Never destroyed: owners in process-wide tables outlive every static destructor.
  static auto* set = new std::unordered_set<const void*>;
  return *set;
}
} // namespace

void claim(const void* object) {
  if (!owned().insert(object).second) throw DualOwnership();
}
void unclaim(const void* object) noexcept { owned().erase(object); }
bool isOwned(const void* object) noexcept { return owned().count(object) != 0; }
} // namespace ownership
