/*
 * Describes the stored form of a point: its three coordinates.
 */
#include "vospin/GPoint.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_VALUE_CLASS(GPoint)

ADDTable GPoint::describe() {
  return ADDTable(1).field<&GPoint::m_x>("m_x").field<&GPoint::m_y>("m_y").field<&GPoint::m_z>(
      "m_z");
}
