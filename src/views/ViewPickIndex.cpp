// The pick index of a view: building the bounding-volume tree over the graphics' boxes,
// keeping it current as records change (refit, gaps for removed elements, compaction), and
// the queries along a pick line and by area.

#include "views/ViewPickIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int kLeafSize = 8;

// What a node whose items all left holds: no query meets it.
bool isEmpty(const ViewPickIndex::Box& b) {
  return b.lo[0] == std::numeric_limits<double>::infinity() && b.hi[0] == -std::numeric_limits<double>::infinity();
}

ViewPickIndex::Box emptyBox() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return {{inf, inf, inf}, {-inf, -inf, -inf}};
}

void grow(ViewPickIndex::Box& box, const ViewPickIndex::Box& by) {
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = std::min(box.lo[a], by.lo[a]);
    box.hi[a] = std::max(box.hi[a], by.hi[a]);
  }
}
} // namespace

ViewPickIndex::Box ViewPickIndex::boxOf(const Outline& o) {
  return {{o.minAt(0), o.minAt(1), o.minAt(2)}, {o.maxAt(0), o.maxAt(1), o.maxAt(2)}};
}

ViewPickIndex::ViewPickIndex(std::vector<std::pair<ElementId, Box>> boxed, std::vector<ElementId> unboxed)
    : m_unboxed(std::move(unboxed)) {
  std::sort(m_unboxed.begin(), m_unboxed.end());
  build(std::move(boxed));
}

void ViewPickIndex::build(std::vector<std::pair<ElementId, Box>> boxed) {
  m_items.clear();
  m_nodes.clear();
  m_extra.clear();
  m_where.clear();
  m_dead = 0;
  m_items.reserve(boxed.size());
  for (auto& [id, box] : boxed) m_items.push_back(Item{id, box, true});
  m_leafOf.assign(m_items.size(), -1);
  m_nodes.reserve(m_items.size() / 2 + 2);
  if (!m_items.empty()) buildNode(0, static_cast<int>(m_items.size()), -1);
  m_where.reserve(m_items.size());
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) m_where[m_items[i].id] = i;
}

int ViewPickIndex::buildNode(int begin, int end, int parent) {
  int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(Node());
  m_nodes[index].parent = parent;
  Box box = m_items[begin].box;
  for (int i = begin + 1; i < end; ++i) grow(box, m_items[i].box);
  m_nodes[index].box = box;
  if (end - begin <= kLeafSize) {
    m_nodes[index].first = begin;
    m_nodes[index].count = end - begin;
    for (int i = begin; i < end; ++i) m_leafOf[i] = index;
    return index;
  }
  // Split at the median of the longest axis.
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
  int mid = (begin + end) / 2;
  std::nth_element(m_items.begin() + begin, m_items.begin() + mid, m_items.begin() + end,
                   [axis](const Item& a, const Item& b) {
                     return a.box.lo[axis] + a.box.hi[axis] < b.box.lo[axis] + b.box.hi[axis];
                   });
  int left = buildNode(begin, mid, index);
  int right = buildNode(mid, end, index);
  m_nodes[index].first = left;
  m_nodes[index].count = -right; // an inner node: its two children
  return index;
}

void ViewPickIndex::refit(int node) {
  for (; node >= 0; node = m_nodes[node].parent) {
    Node& n = m_nodes[node];
    Box box = emptyBox();
    if (n.count > 0) {
      for (int i = n.first; i < n.first + n.count; ++i)
        if (m_items[i].live) grow(box, m_items[i].box);
    } else {
      grow(box, m_nodes[n.first].box);
      grow(box, m_nodes[-n.count].box);
    }
    n.box = box;
  }
}

void ViewPickIndex::eraseUnboxed(ElementId id) {
  auto it = std::lower_bound(m_unboxed.begin(), m_unboxed.end(), id);
  if (it != m_unboxed.end() && *it == id) m_unboxed.erase(it);
}

void ViewPickIndex::eraseBoxed(ElementId id) {
  auto where = m_where.find(id);
  if (where == m_where.end()) return;
  int at = where->second;
  m_where.erase(where);
  if (at >= 0) {
    m_items[at].live = false;
    ++m_dead;
    refit(m_leafOf[at]);
    return;
  }
  // Out of the side list: its last entry takes the place.
  size_t pos = static_cast<size_t>(-1 - at);
  if (pos + 1 != m_extra.size()) {
    m_extra[pos] = m_extra.back();
    m_where[m_extra[pos].first] = -1 - static_cast<int>(pos);
  }
  m_extra.pop_back();
}

void ViewPickIndex::update(ElementId id, const Box& box) {
  eraseUnboxed(id);
  auto where = m_where.find(id);
  if (where != m_where.end()) {
    int at = where->second;
    if (at >= 0) {
      m_items[at].box = box;
      refit(m_leafOf[at]);
    } else {
      m_extra[static_cast<size_t>(-1 - at)].second = box;
    }
    return;
  }
  m_where[id] = -1 - static_cast<int>(m_extra.size());
  m_extra.emplace_back(id, box);
}

void ViewPickIndex::updateUnboxed(ElementId id) {
  eraseBoxed(id);
  auto it = std::lower_bound(m_unboxed.begin(), m_unboxed.end(), id);
  if (it == m_unboxed.end() || *it != id) m_unboxed.insert(it, id);
}

void ViewPickIndex::remove(ElementId id) {
  eraseBoxed(id);
  eraseUnboxed(id);
}

void ViewPickIndex::compactIfWorthIt() {
  // Each entry of the side list costs every query a test, each gap a slot in a leaf: once
  // they pass an eighth of the tree, building it again costs less than they do.
  const size_t changes = m_extra.size() + static_cast<size_t>(m_dead);
  if (changes <= 32 + m_items.size() / 8) return;
  build(boxedElements());
}

std::vector<std::pair<ElementId, ViewPickIndex::Box>> ViewPickIndex::boxedElements() const {
  std::vector<std::pair<ElementId, Box>> all;
  all.reserve(m_items.size() - static_cast<size_t>(m_dead) + m_extra.size());
  for (const Item& item : m_items)
    if (item.live) all.emplace_back(item.id, item.box);
  all.insert(all.end(), m_extra.begin(), m_extra.end());
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return all;
}

template <class Test> void ViewPickIndex::query(const Test& test, std::vector<ElementId>& out) const {
  out = m_unboxed;
  if (!m_nodes.empty()) {
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = m_nodes[stack[--top]];
      if (isEmpty(node.box) || !test(node.box)) continue;
      if (node.count > 0) {
        for (int i = node.first; i < node.first + node.count; ++i)
          if (m_items[i].live && test(m_items[i].box)) out.push_back(m_items[i].id);
      } else {
        stack[top++] = node.first;
        stack[top++] = -node.count;
      }
    }
  }
  for (const auto& [id, box] : m_extra)
    if (test(box)) out.push_back(id);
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
