/*
 * Keeps fonts in a list where the position of a font is its id. Lookup scans from the front and
 * answers the first match; creation appends only after a failed lookup. Ids stay valid because
 * nothing here removes or reorders entries.
 */
#include "vospin/FontTable.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

IMPLEMENT_VALUE_CLASS(FontData)

ADDTable FontData::describe() {
  return ADDTable(1)
      .field<&FontData::m_name>("m_name")
      .field<&FontData::m_colorId>("m_colorId")
      .field<&FontData::m_size>("m_size");
}

IMPLEMENT_VALUE_CLASS(FontTable)

ADDTable FontTable::describe() {
  return ADDTable(1).field<&FontTable::m_fonts>("m_fonts").postRead<&FontTable::postRead>();
}

namespace {

bool sameName(const AString& a, const AString& b) {
  const std::wstring& x = a.wstr();
  const std::wstring& y = b.wstr();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::towlower(x[i]) != std::towlower(y[i])) return false;
  return true;
}

// The tolerance is relative: 12 and 12.00001 are equal, 12 and 12.0001 are not. Using <= rather
// than < lets two zero sizes match.
bool sameSize(double a, double b) {
  return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

int32_t FontTable::getFontIdForFontData(const AString& name, int32_t colorId, double size) const {
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    const FontData& f = m_fonts[i];
    if (f.m_colorId == colorId && sameSize(f.m_size, size) && sameName(f.m_name, name))
      return int32_t(i);
  }
  return -1;
}

int32_t FontTable::getOrCreateFontIdForFontData(const AString& name, int32_t colorId, double size) {
  const int32_t known = getFontIdForFontData(name, colorId, size);
  if (known >= 0) return known;
  m_fonts.emplace_back(name, colorId, size);
  return int32_t(m_fonts.size() - 1);
}

// A null data pointer is allowed and merely tests whether the id exists.
bool FontTable::getFontData(int32_t id, FontData* data) const {
  if (id < 0 || size_t(id) >= m_fonts.size()) return false;
  if (data) *data = m_fonts[size_t(id)];
  return true;
}

// Refuses a table whose sizes would break sameSize: an infinite one makes the tolerance infinite
// and matches every finite size, while NaN matches nothing.
void FontTable::postRead(uint32_t) {
  for (const FontData& f : m_fonts)
    if (!std::isfinite(f.m_size))
      throw Archive::Exception("a font whose size is not a finite number");
}
