/// \file GridDriver.h
/// Acts on a grid the way a user does: clicks, typing, Enter and Escape, double clicks,
/// button presses, column drags and range selections. Tests and the journal's playback
/// share it, so a replayed action runs every callback a live one runs.
#pragma once

#include "grid-kit/GridCore.h"

class GridDriver {
public:
  explicit GridDriver(GridCore& grid) : m_grid(grid) {}

  /// Clicks a cell: the edit in progress is validated and stored, a selection is cleared,
  /// the cell becomes current. False when the grid refused (a warning, a disabled cell).
  bool click(unsigned long row, unsigned long col);
  /// Types `text` into the current cell, replacing its text; starts editing when needed.
  bool type(const AString& text);
  /// Confirms the edit of the current cell.
  bool enter();
  /// Cancels the edit of the current cell.
  bool escape();
  bool doubleClick(unsigned long row, unsigned long col);
  /// Presses the button of a cell drawn as a button (after clicking it).
  bool pressButton(unsigned long row, unsigned long col);
  /// Drags the right edge of a column to `width` pixels.
  bool dragColumn(unsigned long col, int width);
  /// Drags a selection from (top, left) to (bottom, right).
  bool selectRange(unsigned long top, unsigned long left, unsigned long bottom,
                   unsigned long right);

  /// The warning the grid showed for the last refused edit.
  const AString& warning() const { return m_grid.getShownWarning(); }

private:
  GridCore& m_grid;
};
