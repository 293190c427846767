/*
 * Names the key and the value as the record's described fields.
 */
#include "model/ParamElems.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(ParamElems)

ADDTable ParamElems::describe() {
  return ADDTable(1).field<&ParamElems::m_key>("m_key").field<&ParamElems::m_value>("m_value");
}
