#include "views/ViewPickIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int kLeafSize = 8;
} // namespace

ViewPickIndex::Box ViewPickIndex::boxOf(const Outline& o) {
  return {{o.minAt(0), o.minAt(1), o.minAt(2)}, {o.maxAt(0), o.maxAt(1), o.maxAt(2)}};
}

ViewPickIndex::ViewPickIndex(std::vector<std::pair<ElementId, Box>> boxed, std::vector<ElementId> unboxed)
    : m_items(std::move(boxed)), m_unboxed(std::move(unboxed)) {
  m_nodes.reserve(m_items.size() / 2 + 2);
  if (!m_items.empty()) build(0, static_cast<int>(m_items.size()));
}

int ViewPickIndex::build(int begin, int end) {
  int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(Node());
  Box box = m_items[begin].second;
  for (int i = begin + 1; i < end; ++i)
    for (int a = 0; a < 3; ++a) {
      box.lo[a] = std::min(box.lo[a], m_items[i].second.lo[a]);
      box.hi[a] = std::max(box.hi[a], m_items[i].second.hi[a]);
    }
  m_nodes[index].box = box;
  if (end - begin <= kLeafSize) {
    m_nodes[index].first = begin;
    m_nodes[index].count = end - begin;
    return index;
  }
  // Split at the median of the longest axis.
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
  int mid = (begin + end) / 2;
  std::nth_element(m_items.begin() + begin, m_items.begin() + mid, m_items.begin() + end,
                   [axis](const auto& a, const auto& b) {
                     return a.second.lo[axis] + a.second.hi[axis] < b.second.lo[axis] + b.second.hi[axis];
                   });
  int left = build(begin, mid);
  int right = build(mid, end);
  m_nodes[index].first = left;
  m_nodes[index].count = -right; // an inner node: its two children
  return index;
}

template <class Test> void ViewPickIndex::query(const Test& test, std::vector<ElementId>& out) const {
  out = m_unboxed;
  if (!m_nodes.empty()) {
    std::vector<int> stack{0};
    while (!stack.empty()) {
      const Node& node = m_nodes[stack.back()];
      stack.pop_back();
      if (!test(node.box)) continue;
      if (node.count > 0) {
        for (int i = node.first; i < node.first + node.count; ++i)
          if (test(m_items[i].second)) out.push_back(m_items[i].first);
      } else {
        stack.push_back(node.first);
        stack.push_back(-node.count);
      }
    }
  }
  std::sort(out.begin(), out.end());
}

void ViewPickIndex::queryLine(const Vec3& origin, const Vec3& direction, double tolerance,
                              std::vector<ElementId>& out) const {
  const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
  query(
      [&](const Box& b) {
        // The slab test against the box grown by the tolerance.
        double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
        for (int a = 0; a < 3; ++a) {
          double mn = b.lo[a] - tolerance, mx = b.hi[a] + tolerance;
          if (std::fabs(d[a]) < 1e-15) {
            if (o[a] < mn || o[a] > mx) return false;
            continue;
          }
          double t1 = (mn - o[a]) / d[a], t2 = (mx - o[a]) / d[a];
          if (t1 > t2) std::swap(t1, t2);
          lo = std::max(lo, t1);
          hi = std::min(hi, t2);
          if (lo > hi) return false;
        }
        return true;
      },
      out);
}

void ViewPickIndex::queryBox(const Outline& area, std::vector<ElementId>& out) const {
  Box q = boxOf(area);
  query(
      [&](const Box& b) {
        for (int a = 0; a < 3; ++a)
          if (b.hi[a] < q.lo[a] || b.lo[a] > q.hi[a]) return false;
        return true;
      },
      out);
}
