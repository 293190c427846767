/*
 * Registers the schedule view for storage, describing no fields of its own.
 */
#include "grid/ScheduleView.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(ScheduleView, DBView)

ADDTable ScheduleView::describe() { return ADDTable(1); }
