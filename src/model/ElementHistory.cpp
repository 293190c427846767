/*
 * Binds three stored names to the members of an element's history, both episodes before the id.
 */
#include "model/ElementHistory.h"

IMPLEMENT_VALUE_CLASS(ElementHistory)

ADDTable ElementHistory::describe() {
  return ADDTable(1)
      .field<&ElementHistory::m_creationDate>("m_creationDate")
      .field<&ElementHistory::m_lastModificationDate>("m_lastModificationDate")
      .field<&ElementHistory::m_originalId>("m_originalId");
}
