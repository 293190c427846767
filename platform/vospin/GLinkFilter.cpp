/*
 * Registers the link marker for storage; it describes no fields of its own.
 */
#include "vospin/GLinkFilter.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GLinkFilter, GGroup)

ADDTable GLinkFilter::describe() { return ADDTable(1); }
