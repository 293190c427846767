/*
 * Describes the table's storage: its entries, under the field name m_styles.
 */
#include "vospin/LineStyleTable.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(LineStyleTable, AObject)

ADDTable LineStyleTable::describe() {
  return ADDTable(1).field<&LineStyleTable::m_entries>("m_styles");
}
