/*
 * Describes the stored fields of element graphics and computes their bounding box. The box is a
 * snapshot of the graphics at the time of setBBox; adding or removing nodes later does not update
 * it.
 */
#include "vospin/GRep.h"

#include "tarnel/ADDTable.h"
#include "vospin/BBoxComputer.h"

IMPLEMENT_SERIAL(GElement, GStyledGroup)

ADDTable GElement::describe() { return ADDTable(1).field<&GElement::m_objectType>("m_objectType"); }

IMPLEMENT_SERIAL(GRep, GElement)

ADDTable GRep::describe() {
  return ADDTable(2)
      .field<&GRep::m_pGeometry>("m_pGeometry")
      .field<&GRep::m_elementId>("m_elementId")
      .field<&GRep::m_bbox>("m_bbox");
}

void GRep::setBBox(const BBoxComputer& computer) { m_bbox = computer.compute(*this); }

IMPLEMENT_SERIAL(GSymbol, GRep)

ADDTable GSymbol::describe() { return ADDTable(1); }
