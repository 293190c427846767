/*
 * Describes the table by its entries alone; each pairs an id with data that carries none.
 */
#include "vospin/ColorTable.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(ColorEntry)

ADDTable ColorEntry::describe() {
  return ADDTable(1).field<&ColorEntry::m_id>("m_id").field<&ColorEntry::m_data>("m_data");
}

IMPLEMENT_SERIAL(ColorTable, AObject)

ADDTable ColorTable::describe() { return ADDTable(1).field<&ColorTable::m_entries>("m_entries"); }
