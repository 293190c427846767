/// \file GridParam.h
/// The grid kit's parameter object: the data object (owned or borrowed), the standard
/// style, the grid-wide switches (read-only, the read-only lock, tracking, components) and
/// the fixed metrics that make every size an exact number of pixels.
#pragma once

#include "grid-kit/GridData.h"
#include "grid-kit/GridRange.h"

#include <memory>

/// Optional components a grid can carry (the control factory installs them).
enum GridComponent : unsigned {
  GridCompCoveredCells = 1,
  GridCompRangeSelection = 2,
  GridCompColResize = 4,
  GridCompFitColumn = 8,
  GridCompRowResize = 16,
  GridCompCurrentCell = 32,
};

class GridParam {
public:
  GridParam();
  ~GridParam();
  GridParam(const GridParam&) = delete;
  GridParam& operator=(const GridParam&) = delete;

  GridData* getData() const { return m_data.get() ? m_data.get() : m_borrowed; }
  /// Attaches a data object; with `owned` the parameter object deletes it.
  void setData(GridData* data, bool owned);

  GridStyle& getStandardStyle() { return m_standard; }
  const GridStyle& getStandardStyle() const { return m_standard; }

  bool isReadOnly() const { return m_readOnly; }
  void setReadOnly(bool on) { m_readOnly = on; }
  /// While on, not even the program changes a read-only cell.
  bool isLockReadOnly() const { return m_lockReadOnly; }
  void setLockReadOnly(bool on) { m_lockReadOnly = on; }

  /// Tracking flag words; 0 switches the user's resizing off.
  unsigned getColTracking() const { return m_colTracking; }
  void setColTracking(unsigned flags) { m_colTracking = flags; }
  unsigned getRowTracking() const { return m_rowTracking; }
  void setRowTracking(unsigned flags) { m_rowTracking = flags; }

  int getDefaultRowHeight() const { return m_rowHeight; }
  void setDefaultRowHeight(int px) { m_rowHeight = px; }
  int getDefaultColWidth() const { return m_colWidth; }
  void setDefaultColWidth(int px) { m_colWidth = px; }

  /// Covered blocks set on the grid itself (grids that answer them from elsewhere override
  /// the grid's callback instead).
  const GridRangeList& getCoveredCells() const { return m_covered; }
  void addCoveredCells(const GridRange& range);
  void clearCoveredCells() { m_covered.clear(); }

  /// A setting word the kit keeps for callers (what it means is theirs).
  int getSetting(int key) const;
  void setSetting(int key, int value);

  /// One of the display colours, by index.
  GridColor getColor(int index) const;
  void setColor(int index, GridColor color);

private:
  std::unique_ptr<GridData> m_data;
  GridData* m_borrowed = nullptr;
  GridStyle m_standard;
  bool m_readOnly = false;
  bool m_lockReadOnly = true;
  unsigned m_colTracking = 1;
  unsigned m_rowTracking = 1;
  int m_rowHeight = 20;
  int m_colWidth = 64;
  GridRangeList m_covered;
  std::vector<std::pair<int, int>> m_settings;
  std::vector<std::pair<int, GridColor>> m_colors;
};
