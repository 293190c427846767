/*
 * Gives the data dictionary the id counter's one stored field.
 */
#include "tarnel/IdentifierSource.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(IdentifierSource, AObject)

ADDTable IdentifierSource::describe() {
  return ADDTable(1).field<&IdentifierSource::m_last>("m_last");
}
