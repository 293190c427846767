/// \file LegacyDefaultTemplates.h
/// The default templates that old journals were recorded with: File New, replaying such a
/// journal, starts from the same template so that it builds the same project.
#pragma once

#include "tarnel/AString.h"

#include <functional>

struct LegacyDefaultTemplate {
  const wchar_t* templateName;
  /// The first data version that no longer used it.
  const wchar_t* version;
};

/// The rows, oldest first; `count` receives their number.
const LegacyDefaultTemplate* legacyDefaultTemplates(int* count);

/// While a journal older than the last row's version plays: true, with the name of the
/// template it was recorded with in `name` (when not null). Otherwise false.
bool findLegacyDefaultTemplate(AString* name);
/// The same against a version test of one's own (`isOlderThan(version)`).
bool findLegacyDefaultTemplate(AString* name,
                               const std::function<bool(const AString&)>& isOlderThan);
