/*
 * Maps geometry ids to generated nodes and their generators. An id is simply a position in the
 * array; entries are appended or emptied but not taken out one by one, so ids already given out
 * stay valid.
 */
#include "kelgar/GeomTable.h"

#include "tarnel/ADDTable.h"
#include "vospin/GNode.h"

IMPLEMENT_VALUE_CLASS(GeomTabEntry)

ADDTable GeomTabEntry::describe() {
  return ADDTable(1)
      .field<&GeomTabEntry::m_pGNode>("m_pGNode")
      .field<&GeomTabEntry::m_generatorId>("m_generatorId");
}

IMPLEMENT_SERIAL(GeomTable, AObject)

ADDTable GeomTable::describe() { return ADDTable(1).field<&GeomTable::m_entries>("m_entries"); }

GNode* GeomTable::getGeomPointerForId(int id) const {
  return isValidId(id) ? m_entries[id].getGNode() : nullptr;
}

int GeomTable::getGeneratorIdForId(int id) const {
  return isValidId(id) ? m_entries[id].getGeneratorId() : -1;
}

int GeomTable::addGeom(GNode* node, int generatorId) {
  m_entries.append(GeomTabEntry(node, generatorId));
  // The new entry is the last one, so the first node added to an empty table gets id 0.
  return m_entries.size() - 1;
}

void GeomTable::clearGeomPointerForId(int id) {
  if (isValidId(id)) m_entries[id].setGNode(nullptr);
}

void GeomTable::setGeomPointerForId(int id, GNode* node) {
  if (isValidId(id)) m_entries[id].setGNode(node);
}

Owner<GeomTable> GeomTable::copy() const {
  Owner<GeomTable> table(new GeomTable);
  table->m_entries = m_entries;
  return table;
}
