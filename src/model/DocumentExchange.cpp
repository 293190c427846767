/*
 * Holds one process-wide maker and builds a document's exchange part through it, giving an empty
 * owner while none is registered; also refuses a stored version that differs from the current one.
 */
#include "model/DocumentExchange.h"

#include "tarnel/AArchive.h"

#include <string>

namespace {
DocumentExchange::Maker& maker() {
  // Initialised on first use, so it is ready for a registration made during static initialisation.
  static DocumentExchange::Maker m = nullptr;
  return m;
}
} // namespace

void DocumentExchange::setMaker(Maker m) { maker() = m; }

Owner<DocumentExchange> DocumentExchange::make(ADocument* doc) {
  return maker() ? maker()(doc) : Owner<DocumentExchange>();
}

DocumentExchange::~DocumentExchange() = default;

void DocumentExchange::refuseOtherVersions(int32_t storedVersion, int32_t currentVersion) {
  if (storedVersion == currentVersion) return;
  throw Archive::Exception("the document was stored with data version " +
                           std::to_string(storedVersion) + "; this program reads version " +
                           std::to_string(currentVersion) + " only");
}
