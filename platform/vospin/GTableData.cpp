// The table interface of views and drawings; the tables themselves live with their makers.

#include "vospin/GTableData.h"
#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GTableData, AObject)

ADDTable GTableData::describe() { return ADDTable(0); }

GTableData::~GTableData() = default;
