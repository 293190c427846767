#include "views/ViewPickIndex.h"

#include <algorithm>

namespace {
constexpr int kLeafSize = 8;

bool boxesMeet(const Outline& a, const Outline& b) {
  for (int i = 0; i < 3; ++i)
    if (a.maxAt(i) < b.minAt(i) || a.minAt(i) > b.maxAt(i)) return false;
  return true;
}
} // namespace

ViewPickIndex::ViewPickIndex(std::vector<std::pair<ElementId, Outline>> boxed, std::vector<ElementId> unboxed)
    : m_items(std::move(boxed)), m_unboxed(std::move(unboxed)) {
  m_nodes.reserve(m_items.size() / 2 + 2);
  if (!m_items.empty()) build(0, static_cast<int>(m_items.size()));
}

int ViewPickIndex::build(int begin, int end) {
  int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(Node());
  Outline box;
  for (int i = begin; i < end; ++i) box.addOutline(m_items[i].second);
  m_nodes[index].box = box;
  if (end - begin <= kLeafSize) {
    m_nodes[index].first = begin;
    m_nodes[index].count = end - begin;
    return index;
  }
  // Split at the median of the longest axis.
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (box.maxAt(i) - box.minAt(i) > box.maxAt(axis) - box.minAt(axis)) axis = i;
  int mid = (begin + end) / 2;
  std::nth_element(m_items.begin() + begin, m_items.begin() + mid, m_items.begin() + end,
                   [axis](const auto& a, const auto& b) {
                     return a.second.minAt(axis) + a.second.maxAt(axis) < b.second.minAt(axis) + b.second.maxAt(axis);
                   });
  // The children stand next to each other.
  int left = static_cast<int>(m_nodes.size());
  m_nodes.push_back(Node());
  m_nodes.push_back(Node());
  m_nodes[index].first = left;
  m_nodes[index].count = 0;
  auto fill = [this](int slot, int b, int e) {
    int built = build(b, e);
    m_nodes[slot] = m_nodes[built];
    if (built == static_cast<int>(m_nodes.size()) - 1 && m_nodes[built].count > 0) m_nodes.pop_back();
  };
  fill(left, begin, mid);
  fill(left + 1, mid, end);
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
        stack.push_back(node.first + 1);
      }
    }
  }
  std::sort(out.begin(), out.end());
}

void ViewPickIndex::queryLine(const Vec3& origin, const Vec3& direction, double tolerance,
                              std::vector<ElementId>& out) const {
  query(
      [&](const Outline& box) {
        Outline grown = box;
        grown.expand(tolerance);
        return lineIntersectBox(origin, direction, grown);
      },
      out);
}

void ViewPickIndex::queryBox(const Outline& area, std::vector<ElementId>& out) const {
  query([&](const Outline& box) { return boxesMeet(box, area); }, out);
}
