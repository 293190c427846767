/*
 * Describes a named colour by its name and one packed integer.
 */
#include "vospin/ColorData.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(ColorData)

ADDTable ColorData::describe() {
  return ADDTable(1).field<&ColorData::m_name>("m_name").field<&ColorData::m_color>("m_color");
}
