#include "vospin/BBoxComputer.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "CanvasFixture.h"

IMPLEMENT_SERIAL(FixtureView, DBView)
ADDTable FixtureView::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(MovableElem, Element)
ADDTable MovableElem::describe() {
  return ADDTable(1).field<&MovableElem::m_x>("m_x").field<&MovableElem::m_y>("m_y");
}

void MovableElem::refreshGraphics() {
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(id());
  rep->addNode(Owner<GNode>(new GLine({m_x, m_y, 0}, {m_x + 1, m_y, 0})));
  rep->setBBox(BBoxComputer());
  getControlledDocAccess().addGRep(id(), rep);
  changeAppearance();
}
