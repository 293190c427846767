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
/// file recorded for the document. A document of the current version needs nothing. An
/// older one runs, in order, the upgrade steps this program has for the versions below
/// their thresholds (those of the views: sheet viewports of views below 64, 3D cameras
/// below 80, model clip boxes below 107, in-view clip boxes of section, elevation and
/// callout cameras below 112 and of 3D cameras below 116), each in its keyed step of the
/// upgrade history, and is then regenerated. A newer document, a version below 1 and a
/// regeneration that fails are refused with Archive::Exception, and the load fails.
void upgradeDocument(ADocument* document, int32_t storedVersion);
