/*
 * Begins the wait cursor at the first tick that finds the clock at least one second past
 * construction; the destructor calls the end function only if a tick got that far.
 */
#include "regen/DelayedWaitCursor.h"

#include <ctime>

namespace {

DelayedWaitCursor::CursorFn s_begin = nullptr;
DelayedWaitCursor::CursorFn s_end = nullptr;

int64_t wallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
DelayedWaitCursor::ClockFn s_clock = wallClockSeconds;

} // namespace

void DelayedWaitCursor::setCursorFunctions(CursorFn begin, CursorFn end) {
  s_begin = begin;
  s_end = end;
}

void DelayedWaitCursor::setClock(ClockFn clock) { s_clock = clock ? clock : wallClockSeconds; }

DelayedWaitCursor::DelayedWaitCursor() : m_start(s_clock()) {}

DelayedWaitCursor::~DelayedWaitCursor() {
  if (m_showing && s_end) s_end();
}

void DelayedWaitCursor::tick() {
  // Once showing, later ticks return without reading the clock.
  if (m_showing || s_clock() - m_start < 1) return;
  m_showing = true;
  if (s_begin) s_begin();
}
