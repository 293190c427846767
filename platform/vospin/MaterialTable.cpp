/*
 * Stores the inherited entry array under the name "m_materials".
 */
#include "vospin/MaterialTable.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(MaterialTable, AObject)

ADDTable MaterialTable::describe() {
  return ADDTable(1).field<&MaterialTable::m_entries>("m_materials");
}
