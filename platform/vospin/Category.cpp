/*
 * Registers the category record and describes its four stored fields; its own id is not among
 * them.
 */
#include "vospin/Category.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(Category, AObject)

ADDTable Category::describe() {
  return ADDTable(1)
      .field<&Category::m_parentId>("m_parentId")
      .field<&Category::m_name>("m_name")
      .field<&Category::m_categoryType>("m_categoryType")
      .field<&Category::m_flags>("m_flags");
}
