/*
 * Describes what a styled group adds to a plain one: style id and flags.
 */
#include "vospin/GStyledGroup.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GStyledGroup, GGroup)

ADDTable GStyledGroup::describe() {
  return ADDTable(1)
      .field<&GStyledGroup::m_styleId>("m_styleId")
      .field<&GStyledGroup::m_flags>("m_flags");
}
