#include "kelgar/GeomGenerator.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GeomGenerator, AObject)

ADDTable GeomGenerator::describe() { return ADDTable(1).field<&GeomGenerator::m_id>("m_id"); }
