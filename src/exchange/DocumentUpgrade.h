/// \file DocumentUpgrade.h
/// The upgrade of a document read from a file: the post-read step of the document's data
/// dictionary, which brings a document stored with an older version up to the current one.
#pragma once

#include <cstdint>

class ADocument;

/// The data version of documents this program writes.
inline constexpr int32_t kCurrentDocumentVersion = 123;
/// The oldest data version there is: versions count from 1.
inline constexpr int32_t kOldestDocumentVersion = 1;

/// Called once the document and everything it owns have been read, with the version the
/// file recorded for the document, on every read. The fixed table of upgrade rows runs in
/// its order, each row when the stored version is below its threshold (one on every read,
/// one for 118 to 120, one in debug mode 28), keyed rows inside their step of the upgrade
/// history; the rows of the building modules call their functions by name. The document is
/// then regenerated (in debug mode 36 marked corrupt instead), its failures dropped and its
/// episode ended. A newer document, a version below 1, a building-module function that is
/// missing, damaged stored data and a regeneration that fails are refused with
/// Archive::Exception, and the load fails.
void upgradeDocument(ADocument* document, int32_t storedVersion);

/// For tests only; the program never calls this.
namespace documentUpgradeTesting {
/// Called with each row's number (1 to 67) as the row starts; null for none.
void setRowTrace(void (*trace)(int row));
} // namespace documentUpgradeTesting
