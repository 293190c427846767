/*
 * Ties two test classes to serialisation; FixtureView stores no field, MovableElem its position.
 */
#include "CanvasFixture.h"

IMPLEMENT_SERIAL(FixtureView, DBView)
ADDTable FixtureView::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(MovableElem, Element)
ADDTable MovableElem::describe() {
  return ADDTable(1).field<&MovableElem::m_x>("m_x").field<&MovableElem::m_y>("m_y");
}
