/// \file DelayedWaitCursor.h
/// The wait cursor of a regeneration, shown only when it lasts: quick regenerations do not
/// flicker the cursor.
#pragma once

#include <cstdint>

class DelayedWaitCursor {
public:
  /// How the application shows and hides its wait cursor; with none set (a program without
  /// windows) nothing is shown.
  using CursorFn = void (*)();
  static void setCursorFunctions(CursorFn begin, CursorFn end);
  /// The clock in whole seconds; replaceable so that tests can let time pass.
  using ClockFn = int64_t (*)();
  static void setClock(ClockFn clock);

  DelayedWaitCursor();
  ~DelayedWaitCursor();
  DelayedWaitCursor(const DelayedWaitCursor&) = delete;
  DelayedWaitCursor& operator=(const DelayedWaitCursor&) = delete;

  /// Shows the wait cursor, once, when at least a whole second has passed since the start.
  void tick();
  bool isShowing() const { return m_showing; }

private:
  int64_t m_start;
  bool m_showing = false;
};
