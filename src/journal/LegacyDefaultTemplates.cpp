/*
 * Maps the data version of an old journal to the default template it started from, using a small
 * fixed table.
 */
#include "journal/LegacyDefaultTemplates.h"

#include "journal/JournalMgr.h"

namespace {

const LegacyDefaultTemplate kRows[] = {
    {L"default19991104", L"1.016"},
    {L"default19991105", L"1.017"},
    {L"default20000119", L"1.039"},
};

} // namespace

const LegacyDefaultTemplate* legacyDefaultTemplates(int* count) {
  if (count) *count = static_cast<int>(std::size(kRows));
  return kRows;
}

bool findLegacyDefaultTemplate(AString* name,
                               const std::function<bool(const AString&)>& isOlderThan) {
  // The first match counts, so the rows must stay oldest first: version 1.016 fails the first row
  // and takes the second.
  for (const LegacyDefaultTemplate& row : kRows) {
    if (!isOlderThan(AString(row.version))) continue;
    if (name) *name = AString(row.templateName);
    return true;
  }
  return false;
}

bool findLegacyDefaultTemplate(AString* name) {
  return findLegacyDefaultTemplate(
      name, [](const AString& version) { return JournalMgr::filePlayingIsOlderThan(version); });
}
