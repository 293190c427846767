/*
 * Describes no fields, since the abstract interface holds no data of its own.
 */
#include "vospin/CategoryTableInterface.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(CategoryTableInterface, AObject)

ADDTable CategoryTableInterface::describe() { return ADDTable(1); }
