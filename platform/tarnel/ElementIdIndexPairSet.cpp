/*
 * Lists the stored fields of the pair and the set, and finds an index by element id.
 */
#include "tarnel/ElementIdIndexPairSet.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(ElementIdIndexPair)

ADDTable ElementIdIndexPair::describe() {
  return ADDTable(1).field<&ElementIdIndexPair::m_id>("m_id").field<&ElementIdIndexPair::m_index>(
      "m_index");
}

IMPLEMENT_SERIAL(ElementIdIndexPairSet, AObject)

ADDTable ElementIdIndexPairSet::describe() {
  return ADDTable(1).field<&ElementIdIndexPairSet::m_set>("m_set");
}

// The 0 is a placeholder: pairs are ordered by id alone.
int32_t ElementIdIndexPairSet::getIndex(ElementId id) const {
  const ElementIdIndexPair* found = m_set.find(ElementIdIndexPair(id, 0));
  return found ? found->m_index : -1;
}
