// The grid kit's parameter object.

#include "grid-kit/GridParam.h"

GridParam::GridParam() : m_data(std::make_unique<GridData>()) {}
GridParam::~GridParam() = default;

void GridParam::setData(GridData* data, bool owned) {
  if (owned) {
    m_data.reset(data);
    m_borrowed = nullptr;
  } else {
    // getData prefers the owned object, so it has to be released here or it would hide the
    // borrowed one. A borrowed object must outlive its use through this class.
    m_data.reset();
    m_borrowed = data;
  }
}

void GridParam::addCoveredCells(const GridRange& range) {
  // The top left corner identifies a block: adding (1, 1, 2, 4) after (1, 1, 3, 3) replaces it.
  // Blocks that overlap from different corners are both kept.
  for (auto& r : m_covered)
    if (r.top == range.top && r.left == range.left) {
      r = range;
      return;
    }
  m_covered.push_back(range);
}

int GridParam::getSetting(int key) const {
  for (const auto& [k, v] : m_settings)
    if (k == key) return v;
  // An unset key reads the same as one set to 0.
  return 0;
}

void GridParam::setSetting(int key, int value) {
  for (auto& [k, v] : m_settings)
    if (k == key) {
      v = value;
      return;
    }
  m_settings.emplace_back(key, value);
}

GridColor GridParam::getColor(int index) const {
  for (const auto& [k, v] : m_colors)
    if (k == index) return v;
  return gridRgb(192, 192, 192);
}

void GridParam::setColor(int index, GridColor color) {
  for (auto& [k, v] : m_colors)
    if (k == index) {
      v = color;
      return;
    }
  m_colors.emplace_back(index, color);
}
