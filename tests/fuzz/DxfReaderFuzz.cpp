// Feeds bytes to the drawing exchange reader. Nothing may crash or hang; an accepted
// drawing must keep the reader's promises: blocks after the blocks they insert, every
// insert naming a block, angles within one turn, polyface indices inside their vertices
// and every name and text valid UTF-8, whatever the file's code page.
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

bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t length = b < 0x80                ? 1
                          : b >= 0xC2 && b < 0xE0 ? 2
                          : b >= 0xE0 && b < 0xF0 ? 3
                          : b >= 0xF0 && b < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

void checkEntities(const std::vector<ondrix::EntityInfo>& entities,
                   const std::set<std::string>& defined) {
  for (const auto& e : entities) {
    check(validUtf8(e.layer) && validUtf8(e.text) && validUtf8(e.blockName) &&
          validUtf8(e.lineType));
    for (const auto& p : e.points)
      check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (double a : {e.startAngle, e.endAngle, e.rotation}) check(a >= 0 && a < 2 * M_PI);
    if (e.kind == ondrix::EntityKind::Insert) check(defined.count(e.blockName) == 1);
    for (const auto& f : e.faces)
      for (int i : f) check(i >= -1 && i < static_cast<int>(e.points.size()));
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const auto result = ondrix::readDxfMemory(reinterpret_cast<const char*>(data), size);
  if (!result.ok) {
    check(!result.message.empty());
    return 0;
  }
  for (const auto& l : result.drawing.layers) check(validUtf8(l.name));
  std::set<std::string> defined;
  for (const auto& b : result.drawing.blocks) {
    check(validUtf8(b.name));
    checkEntities(b.entities, defined); // only blocks placed before it
    defined.insert(b.name);
  }
  checkEntities(result.drawing.entities, defined);
  return 0;
}
