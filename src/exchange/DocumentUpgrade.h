/// \file DocumentUpgrade.h
/// The upgrade of a document read from a file: the post-read step of the document's data
/// dictionary, which brings a document stored with an older version up to the current one.
#pragma once

#include <cstdint>

class ADocument;

/// The data version of documents this program writes.
inline constexpr int32_t kCurrentDocumentVersion = 123;

/// Called once the document and everything it owns have been read, with the version the
/// file recorded for the document. A document of the current version needs nothing. This
/// program cannot bring other versions to the current one yet: an older or newer document
/// is refused with Archive::Exception, and the load fails without touching anything else.
void upgradeDocument(ADocument* document, int32_t storedVersion);
