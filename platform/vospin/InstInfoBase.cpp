/*
 * Describes what an instance stores, its placing transform and symbol reference; the plain kind
 * adds no fields.
 */
#include "vospin/InstInfoBase.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(InstInfoBase, AObject)

ADDTable InstInfoBase::describe() {
  return ADDTable(1).field<&InstInfoBase::m_trf>("m_trf").field<&InstInfoBase::m_symbolRef>(
      "m_symbolRef");
}

IMPLEMENT_SERIAL(SymbolInstInfo, InstInfoBase)

ADDTable SymbolInstInfo::describe() { return ADDTable(1); }
