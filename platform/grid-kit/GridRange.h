/// \file GridRange.h
/// A rectangle of grid cells (rows and columns inclusive) and the grid's list of selected
/// ranges.
#pragma once

#include <vector>

struct GridRange {
  unsigned long top = 0, left = 0, bottom = 0, right = 0;

  GridRange() = default;
  GridRange(unsigned long t, unsigned long l, unsigned long b, unsigned long r)
      : top(t), left(l), bottom(b), right(r) {}
  bool contains(unsigned long row, unsigned long col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }
  bool isCell() const { return top == bottom && left == right; }
  /// Grows this range to hold `other` as well.
  void unite(const GridRange& other);
  friend bool operator==(const GridRange&, const GridRange&) = default;
};

using GridRangeList = std::vector<GridRange>;
