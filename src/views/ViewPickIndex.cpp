// The pick index of a view: building the bounding-volume tree over the graphics' boxes,
// keeping it current as records change (refit, gaps for removed elements, compaction), and
// the queries along a pick line and by area.

#include "views/ViewPickIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// What a box whose items all left holds: no query meets it.
bool isEmpty(const ViewPickIndex::Box& b) { return b.lo[0] > b.hi[0]; }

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

// The nearest floats at or below, at or above the value: a float box so made holds the box.
float floatBelow(double v) {
  float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity())
                                    : f;
}
float floatAbove(double v) {
  float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// The next float above (below) `f`, as std::nextafter gives it, without the library call;
// not-a-number stays so.
float stepUp(float f) {
  if (f != f || f == std::numeric_limits<float>::infinity()) return f;
  if (f == 0) return std::numeric_limits<float>::denorm_min();
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  bits = f > 0 ? bits + 1 : bits - 1;
  std::memcpy(&f, &bits, sizeof bits);
  return f;
}
float stepDown(float f) { return -stepUp(-f); }
} // namespace

void ViewPickIndex::IdMap::clear() {
  m_slots.clear();
  m_size = 0;
  m_mask = 0;
  m_shift = 32;
}

void ViewPickIndex::IdMap::reserve(size_t n) {
  size_t slots = 16;
  while (slots < 2 * n) slots *= 2;
  if (slots > m_slots.size()) rehash(slots);
}

void ViewPickIndex::IdMap::rehash(size_t slots) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(slots, Slot{0, kFree});
  m_mask = slots - 1;
  m_shift = 32u - static_cast<unsigned>(__builtin_ctzll(slots));
  m_size = 0;
  for (const Slot& slot : old)
    if (slot.value != kFree) set(ElementId(slot.key), slot.value);
}

int* ViewPickIndex::IdMap::find(ElementId id) {
  if (m_slots.empty()) return nullptr;
  for (size_t i = slotOf(id);; i = (i + 1) & m_mask) {
    Slot& slot = m_slots[i];
    if (slot.value == kFree) return nullptr;
    if (slot.key == id.asInt()) return &slot.value;
  }
}

void ViewPickIndex::IdMap::set(ElementId id, int value) {
  if (2 * (m_size + 1) > m_slots.size()) rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
  size_t i = slotOf(id);
  while (m_slots[i].value != kFree && m_slots[i].key != id.asInt()) i = (i + 1) & m_mask;
  if (m_slots[i].value == kFree) ++m_size;
  m_slots[i] = Slot{id.asInt(), value};
}

void ViewPickIndex::IdMap::erase(ElementId id) {
  if (m_slots.empty()) return;
  size_t i = slotOf(id);
  while (m_slots[i].value != kFree && m_slots[i].key != id.asInt()) i = (i + 1) & m_mask;
  if (m_slots[i].value == kFree) return;
  // Backward shift: the entries after the hole that may fill it move up, so that no probe
  // chain is broken.
  size_t hole = i;
  for (size_t j = (hole + 1) & m_mask; m_slots[j].value != kFree; j = (j + 1) & m_mask) {
    size_t home = slotOf(ElementId(m_slots[j].key));
    bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      m_slots[hole] = m_slots[j];
      hole = j;
    }
  }
  m_slots[hole] = Slot{0, kFree};
  --m_size;
}

ViewPickIndex::Box ViewPickIndex::boxOf(const Outline& o) {
  return {{o.minAt(0), o.minAt(1), o.minAt(2)}, {o.maxAt(0), o.maxAt(1), o.maxAt(2)}};
}

ViewPickIndex::ViewPickIndex(std::vector<std::pair<ElementId, Box>> boxed,
                             std::vector<ElementId> unboxed)
    : m_unboxed(std::move(unboxed)) {
  std::sort(m_unboxed.begin(), m_unboxed.end());
  build(std::move(boxed));
}

void ViewPickIndex::build(std::vector<std::pair<ElementId, Box>> boxed) {
  m_items.clear();
  m_nodes.clear();
  m_links.clear();
  m_extra.clear();
  m_where.clear();
  m_dead = 0;
  m_items.reserve(boxed.size());
  for (auto& [id, box] : boxed) m_items.push_back(Item{id, -1, box, true});
  m_nodes.reserve(m_items.size() / (kWidth - 1) + 2);
  m_links.reserve(m_nodes.capacity());
  if (!m_items.empty()) buildNode(0, static_cast<int>(m_items.size()), -1, 0);
  m_where.reserve(m_items.size());
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) m_where.set(m_items[i].id, i);
}

void ViewPickIndex::setSlotBox(Node& node, int slot, const Box& box) {
  for (int a = 0; a < 3; ++a) {
    if (isEmpty(box)) {
      node.lo[a][slot] = std::numeric_limits<float>::infinity();
      node.hi[a][slot] = -std::numeric_limits<float>::infinity();
    } else {
      node.lo[a][slot] = floatBelow(box.lo[a]);
      node.hi[a][slot] = floatAbove(box.hi[a]);
    }
  }
}

ViewPickIndex::Box ViewPickIndex::slotBox(const Node& node, int slot) const {
  Box box;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = node.lo[a][slot];
    box.hi[a] = node.hi[a][slot];
  }
  return box;
}

ViewPickIndex::Box ViewPickIndex::nodeBox(const Node& node) const {
  Box box = emptyBox();
  for (int k = 0; k < kWidth; ++k)
    if (node.child[k] != kNoChild) {
      Box b = slotBox(node, k);
      if (!isEmpty(b)) grow(box, b);
    }
  return box;
}

void ViewPickIndex::split(int begin, int end, int at) {
  Box box = m_items[begin].box;
  for (int i = begin + 1; i < end; ++i) grow(box, m_items[i].box);
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
  std::nth_element(m_items.begin() + begin, m_items.begin() + at, m_items.begin() + end,
                   [axis](const Item& x, const Item& y) {
                     return x.box.lo[axis] + x.box.hi[axis] < y.box.lo[axis] + y.box.hi[axis];
                   });
}

void ViewPickIndex::cut(int first, int last, int* bounds) {
  if (last - first < 2) return;
  const int middle = (first + last) / 2;
  split(bounds[first], bounds[last], bounds[middle]);
  cut(first, middle, bounds);
  cut(middle, last, bounds);
}

int ViewPickIndex::buildNode(int begin, int end, int parent, int slotInParent) {
  int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(Node());
  m_links.push_back(Link{parent, slotInParent});
  // One slot per item when they fit. Else each slot takes a full subtree of the largest
  // power of the width that leaves no more than a node's slots, the last slot the rest, so
  // that the leaves are full and the tree has as few nodes as its depth allows.
  int bounds[kWidth + 1];
  int parts = 0;
  const int count = end - begin;
  if (count <= kWidth) {
    for (int i = begin; i <= end; ++i) bounds[parts++] = i;
    --parts;
  } else {
    int cap = kWidth;
    while (cap < (count + kWidth - 1) / kWidth) cap *= kWidth;
    parts = (count + cap - 1) / cap;
    for (int k = 0; k < parts; ++k) bounds[k] = begin + k * cap;
    bounds[parts] = end;
    cut(0, parts, bounds);
  }
  for (int k = 0; k < kWidth; ++k) {
    m_nodes[index].child[k] = kNoChild;
    m_nodes[index].id[k] = 0;
    setSlotBox(m_nodes[index], k, emptyBox());
  }
  for (int k = 0; k < parts; ++k) {
    int b = bounds[k], e = bounds[k + 1];
    if (e - b == 1) {
      m_nodes[index].child[k] = -1 - b;
      m_nodes[index].id[k] = m_items[b].id.asInt();
      m_items[b].leaf = index * kWidth + k;
      setSlotBox(m_nodes[index], k, m_items[b].box);
    } else if (e - b > 1) {
      int child = buildNode(b, e, index, k);
      m_nodes[index].child[k] = child;
      // The child's slots hold floats already: their union is exact.
      Box box = nodeBox(m_nodes[child]);
      setSlotBox(m_nodes[index], k, box);
    }
  }
  return index;
}

void ViewPickIndex::refitItem(int item) {
  int node = m_items[item].leaf / kWidth, slot = m_items[item].leaf % kWidth;
  setSlotBox(m_nodes[node], slot, m_items[item].live ? m_items[item].box : emptyBox());
  // Up the tree while the boxes change: a small move inside a node's box stops at once.
  while (m_links[node].parent >= 0) {
    Box box = nodeBox(m_nodes[node]);
    Node& parent = m_nodes[m_links[node].parent];
    int at = m_links[node].slotInParent;
    Box before = slotBox(parent, at);
    setSlotBox(parent, at, box);
    Box after = slotBox(parent, at);
    if (std::memcmp(&before, &after, sizeof(Box)) == 0) break;
    node = m_links[node].parent;
  }
}

void ViewPickIndex::eraseUnboxed(ElementId id) {
  auto it = std::lower_bound(m_unboxed.begin(), m_unboxed.end(), id);
  if (it != m_unboxed.end() && *it == id) m_unboxed.erase(it);
}

void ViewPickIndex::eraseBoxed(ElementId id) {
  const int* where = m_where.find(id);
  if (!where) return;
  int at = *where;
  m_where.erase(id);
  if (at >= 0) {
    m_items[at].live = false;
    ++m_dead;
    refitItem(at);
    return;
  }
  // Out of the side list: its last entry takes the place.
  size_t pos = static_cast<size_t>(-1 - at);
  if (pos + 1 != m_extra.size()) {
    m_extra[pos] = m_extra.back();
    m_where.set(m_extra[pos].first, -1 - static_cast<int>(pos));
  }
  m_extra.pop_back();
}

void ViewPickIndex::update(ElementId id, const Box& box) {
  eraseUnboxed(id);
  if (const int* where = m_where.find(id)) {
    int at = *where;
    if (at >= 0) {
      m_items[at].box = box;
      refitItem(at);
    } else {
      m_extra[static_cast<size_t>(-1 - at)].second = box;
    }
    return;
  }
  m_where.set(id, -1 - static_cast<int>(m_extra.size()));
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

template <class Test, class Sure>
void ViewPickIndex::query(const Test& test, const Sure& sure, std::vector<ElementId>& out) const {
  out.assign(m_unboxed.begin(), m_unboxed.end());
  if (!m_nodes.empty()) {
    // Each level holds at most a node's children: the depth stays below 16 for 2^31 items.
    int stack[kWidth * 16 + kWidth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = m_nodes[stack[--top]];
      for (int k = 0; k < kWidth; ++k) {
        const int32_t child = node.child[k];
        if (child == kNoChild || node.lo[0][k] > node.hi[0][k]) continue;
        Box box = slotBox(node, k);
        if (!test(box)) continue;
        if (child >= 0) {
          // All lines of the child at once, rather than one after the other.
          const char* at = reinterpret_cast<const char*>(&m_nodes[static_cast<size_t>(child)]);
          for (size_t line = 0; line < sizeof(Node); line += 64) __builtin_prefetch(at + line);
          stack[top++] = child;
          continue;
        }
        // The float box holds the exact one, and the exact box holds the float box taken
        // in by one float step: a query that meets the latter meets the exact box too, and
        // the item's own record (a cache miss in a large tree) is not read.
        Box inner;
        for (int a = 0; a < 3; ++a) {
          inner.lo[a] = stepUp(node.lo[a][k]);
          inner.hi[a] = stepDown(node.hi[a][k]);
        }
        if (sure(inner)) {
          out.push_back(ElementId(node.id[k]));
          continue;
        }
        const Item& item = m_items[static_cast<size_t>(-1 - child)];
        if (item.live && test(item.box)) out.push_back(item.id);
      }
    }
  }
  for (const auto& [id, box] : m_extra)
    if (test(box)) out.push_back(id);
  std::sort(out.begin(), out.end());
}

void ViewPickIndex::queryLine(const Vec3& origin, const Vec3& direction, double tolerance,
                              std::vector<ElementId>& out) const {
  const double o[3] = {origin.x, origin.y, origin.z},
               d[3] = {direction.x, direction.y, direction.z};
  auto test = [&](const Box& b) {
    // The slab test against the box grown by the tolerance.
    double lo = -std::numeric_limits<double>::infinity(),
           hi = std::numeric_limits<double>::infinity();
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
  };
  // Each step of the test only widens its interval as the grown box widens, so a line the
  // test takes through a box inside another it takes through that one too; that holds for
  // finite lines and boxes that stay the right way round once grown.
  bool finite = std::isfinite(tolerance);
  for (int a = 0; a < 3; ++a) finite = finite && std::isfinite(o[a]) && std::isfinite(d[a]);
  auto sure = [&](const Box& b) {
    if (!finite) return false;
    for (int a = 0; a < 3; ++a)
      if (!(b.lo[a] - tolerance <= b.hi[a] + tolerance)) return false;
    return test(b);
  };
  query(test, sure, out);
}

void ViewPickIndex::queryBox(const Outline& area, std::vector<ElementId>& out) const {
  Box q = boxOf(area);
  // An area that meets a box inside another meets that one too, whichever way round.
  auto test = [&](const Box& b) {
    for (int a = 0; a < 3; ++a)
      if (b.hi[a] < q.lo[a] || b.lo[a] > q.hi[a]) return false;
    return true;
  };
  query(test, test, out);
}
