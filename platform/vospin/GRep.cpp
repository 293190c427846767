#include "vospin/GRep.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GElement, GGroup)

ADDTable GElement::describe() { return ADDTable(1).field<&GElement::m_objectType>("m_objectType"); }

IMPLEMENT_SERIAL(GRep, GElement)

ADDTable GRep::describe() { return ADDTable(1).field<&GRep::m_pGeometry>("m_pGeometry"); }

IMPLEMENT_SERIAL(GSymbol, GRep)

ADDTable GSymbol::describe() { return ADDTable(1); }
