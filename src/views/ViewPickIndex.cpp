// The pick index of a view: building the bounding-volume tree over the graphics' boxes,
// keeping it current as records change (refit, gaps for removed elements, compaction), and
// the queries along a pick line and by area.

#include "views/ViewPickIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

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

// The nearest float at or below the value.
float floatBelow(double v) {
  float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity())
                                    : f;
}

// Whether the tree can hold the box in its nodes' frames: a box with a corner that is not
// finite, or beyond what a float holds, waits in the side list, tested as it is.
bool fitsFrames(const ViewPickIndex::Box& b) {
  if (isEmpty(b)) return true;
  for (int a = 0; a < 3; ++a)
    if (!(std::fabs(b.lo[a]) <= 1e30 && std::fabs(b.hi[a]) <= 1e30)) return false;
  return true;
}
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
  for (auto& [id, box] : boxed)
    if (fitsFrames(box))
      m_items.push_back(Item{id, -1, box, true});
    else
      m_extra.emplace_back(id, box);
  m_nodes.reserve(m_items.size() / (kWidth - 1) + 2);
  m_links.reserve(m_nodes.capacity());
  if (!m_items.empty()) buildNode(0, static_cast<int>(m_items.size()), -1, 0);
  m_where.reserve(m_items.size());
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) m_where.set(m_items[i].id, i);
  for (size_t i = 0; i < m_extra.size(); ++i)
    m_where.set(m_extra[i].first, -1 - static_cast<int>(i));
}

inline ViewPickIndex::Frame::Frame(const Node& node) {
  for (int a = 0; a < 3; ++a) {
    base[a] = node.base[a];
    step[a] = powerOfTwo(node.shift[a]);
  }
}

ViewPickIndex::Box ViewPickIndex::trueSlotBox(int node, int slot) const {
  const int32_t child = m_nodes[node].child[slot];
  if (child == kNoChild) return emptyBox();
  if (child >= 0) return nodeBox(m_nodes[child]);
  const Item& item = m_items[static_cast<size_t>(-1 - child)];
  return item.live ? item.box : emptyBox();
}

bool ViewPickIndex::setSlotBox(int index, int slot, const Box& box) {
  Node& node = m_nodes[index];
  if (!isEmpty(box))
    for (int a = 0; a < 3; ++a)
      if (box.lo[a] < node.at(a, 0) || box.hi[a] > node.at(a, kQuanta)) {
        reframe(index);
        return true;
      }
  uint8_t before[6];
  for (int a = 0; a < 3; ++a) {
    before[2 * a] = node.lo[a][slot];
    before[2 * a + 1] = node.hi[a][slot];
  }
  quantize(node, slot, box);
  for (int a = 0; a < 3; ++a)
    if (before[2 * a] != node.lo[a][slot] || before[2 * a + 1] != node.hi[a][slot]) return true;
  return false;
}

void ViewPickIndex::quantize(Node& node, int slot, const Box& box) {
  if (isEmpty(box)) {
    for (int a = 0; a < 3; ++a) {
      node.lo[a][slot] = kQuanta;
      node.hi[a][slot] = 0;
    }
    return;
  }
  for (int a = 0; a < 3; ++a) {
    const double perStep = powerOfTwo(-node.shift[a]);
    // The last quantum at or below the low corner, the first at or above the high one.
    // Each from a guess by truncation, put right by the values themselves.
    double guess = (box.lo[a] - node.base[a]) * perStep;
    int q = static_cast<int>(std::clamp(guess, 0.0, static_cast<double>(kQuanta)));
    while (q > 0 && node.at(a, q) > box.lo[a]) --q;
    while (q < kQuanta && node.at(a, q + 1) <= box.lo[a]) ++q;
    node.lo[a][slot] = static_cast<uint8_t>(q);
    guess = (box.hi[a] - node.base[a]) * perStep;
    q = static_cast<int>(std::clamp(guess, 0.0, static_cast<double>(kQuanta)));
    while (q < kQuanta && node.at(a, q) < box.hi[a]) ++q;
    while (q > 0 && node.at(a, q - 1) >= box.hi[a]) --q;
    node.hi[a][slot] = static_cast<uint8_t>(q);
  }
}

void ViewPickIndex::reframe(int index) {
  Box boxes[kWidth];
  Box all = emptyBox();
  for (int k = 0; k < kWidth; ++k) {
    boxes[k] = trueSlotBox(index, k);
    if (!isEmpty(boxes[k])) grow(all, boxes[k]);
  }
  Node& node = m_nodes[index];
  for (int a = 0; a < 3; ++a) {
    if (isEmpty(all)) {
      node.base[a] = 0;
      node.shift[a] = 0;
      continue;
    }
    node.base[a] = floatBelow(all.lo[a]);
    // The smallest step whose quanta reach the high corner, and no smaller than the
    // base's digits allow, so that every quantum's value is exact and they all differ.
    int exponent = 0;
    std::frexp(static_cast<double>(node.base[a]), &exponent);
    int shift = node.base[a] == 0 ? -120 : exponent - 40;
    const double extent = all.hi[a] - static_cast<double>(node.base[a]);
    if (extent > 0) {
      int e = 0;
      std::frexp(extent / kQuanta, &e);
      shift = std::max(shift, e - 1);
    }
    node.shift[a] = static_cast<int8_t>(std::max(shift, -120));
    while (node.at(a, kQuanta) < all.hi[a]) ++node.shift[a];
  }
  for (int k = 0; k < kWidth; ++k) quantize(node, k, boxes[k]);
}

ViewPickIndex::Box ViewPickIndex::slotBox(const Node& node, int slot) const {
  Box box;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = node.at(a, node.lo[a][slot]);
    box.hi[a] = node.at(a, node.hi[a][slot]);
  }
  return box;
}

ViewPickIndex::Box ViewPickIndex::nodeBox(const Node& node) const {
  Box box = emptyBox();
  for (int k = 0; k < kWidth; ++k)
    if (node.child[k] != kNoChild && node.lo[0][k] <= node.hi[0][k]) grow(box, slotBox(node, k));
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
  }
  for (int k = 0; k < parts; ++k) {
    int b = bounds[k], e = bounds[k + 1];
    if (e - b == 1) {
      m_nodes[index].child[k] = -1 - b;
      m_nodes[index].id[k] = m_items[b].id.asInt();
      m_items[b].leaf = index * kWidth + k;
    } else if (e - b > 1) {
      int child = buildNode(b, e, index, k);
      m_nodes[index].child[k] = child;
    }
  }
  // The frame and the quanta from the items' boxes and the children's quanta.
  reframe(index);
  return index;
}

void ViewPickIndex::refitItem(int item) {
  int node = m_items[item].leaf / kWidth, slot = m_items[item].leaf % kWidth;
  bool changed = setSlotBox(node, slot, m_items[item].live ? m_items[item].box : emptyBox());
  // Up the tree while a node's quanta change: a small move inside a slot's quanta stops at
  // once.
  while (changed && m_links[node].parent >= 0) {
    const int parent = m_links[node].parent;
    changed = setSlotBox(parent, m_links[node].slotInParent, nodeBox(m_nodes[node]));
    node = parent;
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
    if (at >= 0 && !fitsFrames(box)) {
      eraseBoxed(id);
    } else if (at >= 0) {
      m_items[at].box = box;
      refitItem(at);
      return;
    } else {
      m_extra[static_cast<size_t>(-1 - at)].second = box;
      return;
    }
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
  const size_t waiting = static_cast<size_t>(std::count_if(
      m_extra.begin(), m_extra.end(), [](const auto& entry) { return fitsFrames(entry.second); }));
  const size_t changes = waiting + static_cast<size_t>(m_dead);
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

template <class Test, class Sure, class Prepare>
void ViewPickIndex::query(const Test& test, const Sure& sure, const Prepare& prepare,
                          std::vector<ElementId>& out) const {
  out.assign(m_unboxed.begin(), m_unboxed.end());
  if (!m_nodes.empty()) {
    // Each level holds at most a node's children: the depth stays below 16 for 2^31 items.
    int stack[kWidth * 16 + kWidth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = m_nodes[stack[--top]];
      const Frame frame(node);
      prepare(node);
      for (int k = 0; k < kWidth; ++k) {
        const int32_t child = node.child[k];
        if (child == kNoChild || node.lo[0][k] > node.hi[0][k]) continue;
        if (!test(SlotView(node, frame, k, 0))) continue;
        if (child >= 0) {
          // All lines of the child at once, rather than one after the other.
          const char* at = reinterpret_cast<const char*>(&m_nodes[static_cast<size_t>(child)]);
          for (size_t line = 0; line < sizeof(Node); line += 64) __builtin_prefetch(at + line);
          stack[top++] = child;
          continue;
        }
        // The slot's box holds the exact one, and the exact box holds the slot's box taken
        // in by one quantum: a query that meets the latter meets the exact box too, and
        // the item's own record (a cache miss in a large tree) is not read.
        if (sure(SlotView(node, frame, k, 1))) {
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
  auto test = [&](const auto& b) {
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
  auto sure = [&](const auto& b) {
    if (!finite) return false;
    for (int a = 0; a < 3; ++a)
      if (!(b.lo[a] - tolerance <= b.hi[a] + tolerance)) return false;
    return test(b);
  };
  query(
      test, sure, [](const Node&) {}, out);
}

void ViewPickIndex::queryBox(const Outline& area, std::vector<ElementId>& out) const {
  Box q = boxOf(area);
  // Each node's quanta of the area's corners: the first quantum at or above the low corner
  // and the last at or below the high one, -2 or 257 when there is none (a quantum's value
  // grows with it, also a quantum before the first or after the last). A slot's box then
  // meets the area as its values would, compared as integers.
  int from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
  auto prepare = [&](const Node& node) {
    for (int a = 0; a < 3; ++a) {
      if (q.lo[a] != q.lo[a] || q.hi[a] != q.hi[a]) {
        // No value compares with not-a-number: nothing is left out along this axis.
        from[a] = -2;
        to[a] = 257;
        continue;
      }
      const double perStep = powerOfTwo(-node.shift[a]);
      double guess = std::clamp((q.lo[a] - node.base[a]) * perStep, -1.0, 256.0);
      int f = static_cast<int>(guess);
      while (f > -1 && node.at(a, f - 1) >= q.lo[a]) --f;
      while (f <= 256 && node.at(a, f) < q.lo[a]) ++f;
      from[a] = f; // 257: none
      guess = std::clamp((q.hi[a] - node.base[a]) * perStep, -1.0, 256.0);
      int t = static_cast<int>(guess);
      while (t < 256 && node.at(a, t + 1) <= q.hi[a]) ++t;
      while (t >= -1 && node.at(a, t) > q.hi[a]) --t;
      to[a] = t; // -2: none
    }
  };
  // An area that meets a box inside another meets that one too, whichever way round.
  auto test = [&](const auto& b) {
    if constexpr (std::is_same_v<std::decay_t<decltype(b)>, SlotView>) {
      const Node& node = *b.lo.node;
      const int k = b.lo.slot, inset = b.lo.inset;
      for (int a = 0; a < 3; ++a)
        if (node.hi[a][k] - inset < from[a] || node.lo[a][k] + inset > to[a]) return false;
      return true;
    } else {
      for (int a = 0; a < 3; ++a)
        if (b.hi[a] < q.lo[a] || b.lo[a] > q.hi[a]) return false;
      return true;
    }
  };
  query(test, test, prepare, out);
}
