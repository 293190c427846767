// Feeds bytes to the drawing exchange reader. Nothing may crash or hang; an accepted
// drawing must keep the reader's promises: blocks after the blocks they insert, every
// insert naming a block, angles within one turn and polyface indices inside their vertices.
#include "ondrix/DxfReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}

void checkEntities(const std::vector<ondrix::EntityInfo>& entities, const std::set<std::string>& defined) {
  for (const auto& e : entities) {
    for (const auto& p : e.points) check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (double a : {e.startAngle, e.endAngle, e.rotation}) check(a >= 0 && a < 2 * M_PI);
    if (e.kind == ondrix::EntityKind::Insert) check(defined.count(e.blockName) == 1);
    for (const auto& f : e.faces)
      for (int i : f) check(i >= -1 && i < static_cast<int>(e.points.size()));
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const auto result = ondrix::readDxfMemory(reinterpret_cast<const char*>(data), size);
  if (!result.ok) {
    check(!result.message.empty());
    return 0;
  }
  std::set<std::string> defined;
  for (const auto& b : result.drawing.blocks) {
    checkEntities(b.entities, defined);  // only blocks placed before it
    defined.insert(b.name);
  }
  checkEntities(result.drawing.entities, defined);
  return 0;
}
