/*
 * Describes a category style for storage: a pen number, given with the bounds 0 and
 * PenWidthTable::kPenCount, and three style ids.
 */
#include "vospin/GStyle.h"

#include "tarnel/ADDTable.h"
#include "vospin/PenWidthTable.h"

IMPLEMENT_SERIAL(GStyle, AObject)

ADDTable GStyle::describe() {
  return ADDTable(1)
      .field<&GStyle::m_penNumber>("m_penNumber", 0, PenWidthTable::kPenCount)
      .field<&GStyle::m_colorId>("m_colorId")
      .field<&GStyle::m_lineStyleId>("m_lineStyleId")
      .field<&GStyle::m_materialId>("m_materialId");
}
