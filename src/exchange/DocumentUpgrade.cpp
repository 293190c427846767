#include "exchange/DocumentUpgrade.h"

#include "tarnel/AArchive.h"

#include <string>

void upgradeDocument(ADocument*, int32_t storedVersion) {
  if (storedVersion == kCurrentDocumentVersion) return;
  const std::string stored = std::to_string(storedVersion);
  const std::string current = std::to_string(kCurrentDocumentVersion);
  if (storedVersion > kCurrentDocumentVersion)
    throw Archive::Exception("the document was stored with data version " + stored +
                             ", newer than this program's " + current +
                             "; it needs a newer program");
  throw Archive::Exception("the document was stored with data version " + stored +
                           "; upgrading documents older than version " + current +
                           " is not supported yet");
}
