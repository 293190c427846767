#include "kelgar/Geometry.h"

#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"

IMPLEMENT_SERIAL(Geometry, GGroup)

ADDTable Geometry::describe() { return ADDTable(1); }

void Geometry::dump(ADumpContext& ctx) const {
  ctx << "Geometry with " << getNodeCount() << " nodes\n";
}
