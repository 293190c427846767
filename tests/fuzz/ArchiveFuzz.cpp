// Feeds arbitrary bytes to the archive reader. Whatever it reads must store again, and
// storing what was read must be stable: read(store(x)) stores to the same bytes as x.
#include "tarnel/AArchive.h"
#include "tarnel/ArchiveTestModel.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Owner<AObject> model;
  try {
    model = AArchive::load(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Archive::Exception&) {
    return 0;
  }
  std::string once = AArchive::store(*model);
  Owner<AObject> again = AArchive::load(once);
  if (AArchive::store(*again) != once) __builtin_trap();
  return 0;
}
