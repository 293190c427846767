#include "vospin/ColorTable.h"

#include "tarnel/ADDTable.h"
#include "vospin/StyleTableRules.h"

IMPLEMENT_VALUE_CLASS(ColorEntry)

ADDTable ColorEntry::describe() {
  return ADDTable(1).field<&ColorEntry::m_id>("m_id").field<&ColorEntry::m_data>("m_data");
}

IMPLEMENT_SERIAL(ColorTable, AObject)

ADDTable ColorTable::describe() { return ADDTable(1).field<&ColorTable::m_entries>("m_entries"); }

Err ColorTable::addColorData(const ColorData& data, ColorId wanted, ColorId* id) {
  int holder = indexOfName(data.getName());
  vospin_detail::Admission a = vospin_detail::admitEntry(
      m_pIdSource, data.getName(), wanted, indexOf(wanted) >= 0,
      holder >= 0 ? m_entries[holder].m_id : ColorId());
  if (a.err == ErrSuccess) m_entries.append(ColorEntry(a.id, data));
  if (id) *id = a.id;
  return a.err;
}

bool ColorTable::getColorData(ColorId id, ColorData* data) const {
  int i = indexOf(id);
  if (i >= 0) {
    if (data) *data = m_entries[i].m_data;
    return true;
  }
  if (!vospin_detail::mayHaveDefault(id)) return false;
  return findDefData(id, data);
}

bool ColorTable::getColorName(ColorId id, AString* name) const {
  ColorData data;
  if (!getColorData(id, &data)) return false;
  if (name) *name = data.getName();
  return true;
}

ColorId ColorTable::getColorIdx(const AString& name) const {
  int i = indexOfName(name);
  return i >= 0 ? m_entries[i].m_id : ColorId();
}

Arr<AString> ColorTable::getAllColors() const {
  Arr<AString> names;
  names.reserve(m_entries.size());
  for (const ColorEntry& e : m_entries) names.append(e.m_data.getName());
  return names;
}

Arr<ColorId> ColorTable::getIds() const {
  Arr<ColorId> ids;
  ids.reserve(m_entries.size());
  for (const ColorEntry& e : m_entries) ids.append(e.m_id);
  return ids;
}

bool ColorTable::findDefData(ColorId id, ColorData* data) const {
  if (!m_findDefData) return false;
  ColorData found;
  if (!m_findDefData(m_pUnits, id, &found)) return false;
  if (data) *data = found;
  return true;
}

void ColorTable::assign(const ColorTable& other) {
  if (&other == this) return;
  m_entries = other.m_entries;
  m_findDefData = other.m_findDefData;
  m_pUnits = other.m_pUnits;
}

int ColorTable::indexOf(ColorId id) const {
  if (!id.isValid()) return -1;
  for (int i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].m_id == id) return i;
  return -1;
}

int ColorTable::indexOfName(const AString& name) const {
  for (int i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].m_data.getName().compareNoCase(name) == 0) return i;
  return -1;
}
