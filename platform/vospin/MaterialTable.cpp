#include "vospin/MaterialTable.h"

#include "tarnel/ADDTable.h"
#include "vospin/StyleTableRules.h"

IMPLEMENT_SERIAL(MaterialTable, AObject)

ADDTable MaterialTable::describe() {
  return ADDTable(1).field<&MaterialTable::m_materials>("m_materials");
}

Err MaterialTable::addMaterialData(const MaterialData& data, MaterialId wanted, MaterialId* id) {
  int holder = indexOfName(data.getName());
  vospin_detail::Admission a = vospin_detail::admitEntry(
      m_pIdSource, data.getName(), wanted, indexOf(wanted) >= 0,
      holder >= 0 ? m_materials[holder].getId() : MaterialId());
  if (a.err == ErrSuccess) {
    m_materials.append(data);
    m_materials.last().setId(a.id);
  }
  if (id) *id = a.id;
  return a.err;
}

bool MaterialTable::getMaterialData(MaterialId id, MaterialData* data) const {
  int i = indexOf(id);
  if (i >= 0) {
    if (data) *data = m_materials[i];
    return true;
  }
  if (!vospin_detail::mayHaveDefault(id)) return false;
  return findDefData(id, data);
}

bool MaterialTable::getName(MaterialId id, AString* name) const {
  MaterialData data;
  if (!getMaterialData(id, &data)) return false;
  if (name) *name = data.getName();
  return true;
}

MaterialId MaterialTable::getIdx(const AString& name) const {
  int i = indexOfName(name);
  return i >= 0 ? m_materials[i].getId() : MaterialId();
}

Arr<AString> MaterialTable::getAllMaterials() const {
  Arr<AString> names;
  names.reserve(m_materials.size());
  for (const MaterialData& m : m_materials) names.append(m.getName());
  return names;
}

Arr<MaterialId> MaterialTable::getIds() const {
  Arr<MaterialId> ids;
  ids.reserve(m_materials.size());
  for (const MaterialData& m : m_materials) ids.append(m.getId());
  return ids;
}

bool MaterialTable::findDefData(MaterialId id, MaterialData* data) const {
  if (!m_findDefData) return false;
  MaterialData found;
  if (!m_findDefData(m_pUnits, id, &found)) return false;
  found.setId(id);
  if (data) *data = found;
  return true;
}

void MaterialTable::assign(const MaterialTable& other) {
  if (&other == this) return;
  m_materials = other.m_materials;
  m_findDefData = other.m_findDefData;
  m_pUnits = other.m_pUnits;
}

int MaterialTable::indexOf(MaterialId id) const {
  if (!id.isValid()) return -1;
  for (int i = 0; i < m_materials.size(); ++i)
    if (m_materials[i].getId() == id) return i;
  return -1;
}

int MaterialTable::indexOfName(const AString& name) const {
  for (int i = 0; i < m_materials.size(); ++i)
    if (m_materials[i].getName().compareNoCase(name) == 0) return i;
  return -1;
}
