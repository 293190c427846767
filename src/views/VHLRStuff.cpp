/*
 * Invalidating empties the records and both symbol lists together, and the two lookups answer an
 * index out of range with null or a default id.
 */
#include "views/VHLRStuff.h"

void VHLRStuff::setValid(bool valid) {
  m_valid = valid;
  if (valid) return;
  m_records.clear();
  m_symbolGReps.clear();
  m_symbolIds.clear();
}

GRep* VHLRStuff::getSymbolGRep(int index) const {
  return index >= 0 && index < m_symbolGReps.size() ? m_symbolGReps[index] : nullptr;
}

ElementId VHLRStuff::getSymbolId(int index) const {
  return index >= 0 && index < m_symbolIds.size() ? m_symbolIds[index] : ElementId();
}
