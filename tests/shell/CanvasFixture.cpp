/*
 * Supplies the out-of-line serial and describe() definitions that FixtureView needs.
 */
#include "CanvasFixture.h"

IMPLEMENT_SERIAL(FixtureView, DBView)
ADDTable FixtureView::describe() { return ADDTable(1); }
