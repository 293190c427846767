// Rows of docked bars and floating ones.

#include "frame/Docking.h"

#include <algorithm>

namespace {
std::map<const CWnd*, DockSite>& sites() {
  static std::map<const CWnd*, DockSite> all;
  return all;
}
} // namespace

// Indexing creates an empty site for a new frame. The reference stays valid while other frames are
// added, but not past resetAll.
DockSite& DockSite::of(const CWnd* frame) { return sites()[frame]; }
void DockSite::resetAll() { sites().clear(); }

void DockSite::dockAt(CWnd* bar, unsigned dockBarId, int column, int row, float fraction,
                      int height, int width) {
  DockPlacement p;
  p.dockBarId = dockBarId;
  p.row = row;
  p.column = column;
  p.fraction = fraction;
  p.height = height;
  p.width = width;
  m_bars[bar] = p;
}

// The placement is built afresh, so docking a floating bar clears its floating state. With no
// other docked bar lastRow stays -1 and the bar gets row 0.
void DockSite::dock(CWnd* bar, const int* point, int width, int height) {
  DockPlacement p;
  p.width = width;
  p.height = height;
  int lastRow = -1;
  for (const auto& [other, q] : m_bars)
    if (other != bar && !q.floating) lastRow = std::max(lastRow, q.row);
  p.row = lastRow + 1;
  if (point) {
    // The row whose top edge the point names; the bar goes after its last column.
    for (const auto& [other, q] : m_bars)
      if (other != bar && !q.floating && windowRect(other).top == point[1]) {
        p.row = q.row;
        p.column = std::max(p.column, q.column + 1);
      }
  }
  m_bars[bar] = p;
}

void DockSite::floatAt(CWnd* bar, int x, int y) {
  // Changes the existing entry, so size, row and column from an earlier docking are kept.
  DockPlacement& p = m_bars[bar];
  p.floating = true;
  p.floatX = x;
  p.floatY = y;
}

void DockSite::remove(CWnd* bar) {
  m_bars.erase(bar);
  m_allowed.erase(bar);
}

const DockPlacement* DockSite::placement(const CWnd* bar) const {
  auto it = m_bars.find(bar);
  return it == m_bars.end() ? nullptr : &it->second;
}

bool DockSite::isFloating(const CWnd* bar) const {
  const DockPlacement* p = placement(bar);
  return p && p->floating;
}

bool DockSite::getDockInfo(const CWnd* bar, int* row, unsigned* dockBarId) const {
  const DockPlacement* p = placement(bar);
  if (!p || p->floating) return false;
  if (row) *row = p->row;
  if (dockBarId) *dockBarId = p->dockBarId;
  return true;
}

CRect DockSite::windowRect(const CWnd* bar) const {
  CRect r;
  const DockPlacement* p = placement(bar);
  if (!p) return r;
  if (p->floating) {
    r.left = p->floatX;
    r.top = p->floatY;
  } else {
    // Rows above: each as high as its highest bar; columns before: their widths.
    std::map<int, int> rowHeights;
    // Bars of 20 and 30 in row 0 make it 30 high, so row 1 starts at 30. A row number without
    // docked bars adds no height.
    for (const auto& [other, q] : m_bars)
      if (!q.floating) rowHeights[q.row] = std::max(rowHeights[q.row], q.height);
    for (const auto& [row, h] : rowHeights)
      if (row < p->row) r.top += h;
    for (const auto& [other, q] : m_bars)
      if (!q.floating && q.row == p->row && q.column < p->column) r.left += q.width;
  }
  r.right = r.left + p->width;
  r.bottom = r.top + p->height;
  return r;
}
