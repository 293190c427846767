#include "kelgar/Face.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(Face, GNode)

ADDTable Face::describe() { return ADDTable(1); }
