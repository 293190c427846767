/*
 * Describes line patterns for storage: a style holds its id, its name and its segments, each a
 * value with a type and a length.
 */
#include "vospin/LineStyle.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(LineSegment)

ADDTable LineSegment::describe() {
  return ADDTable(1).field<&LineSegment::m_type>("m_type").field<&LineSegment::m_length>(
      "m_length");
}

IMPLEMENT_VALUE_CLASS(LineStyle)

ADDTable LineStyle::describe() {
  return ADDTable(1)
      .field<&LineStyle::m_id>("m_id")
      .field<&LineStyle::m_name>("m_name")
      .field<&LineStyle::m_segments>("m_segments");
}
