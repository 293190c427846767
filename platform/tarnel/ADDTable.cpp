/*
 * Looks up current and old fields separately by exact name; the first match wins.
 */
#include "tarnel/ADDTable.h"

#include <cstring>

namespace {
const ADDEntry* findIn(const std::vector<ADDEntry>& entries, std::string_view name) {
  for (const ADDEntry& e : entries)
    if (name == e.name()) return &e;
  return nullptr;
}
} // namespace

// The result points into the table's vector, so adding a field later can invalidate it.
const ADDEntry* ADDTable::find(std::string_view name) const { return findIn(m_entries, name); }
const ADDEntry* ADDTable::findOld(std::string_view name) const { return findIn(m_oldFields, name); }
