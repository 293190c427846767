/// \file ViewPickIndex.h
/// A bounding-volume tree over the boxes of a view's graphics, so that a pick looks only at
/// the elements whose boxes the pick ray or area meets. Built when a clean view is first
/// picked and kept up to date afterwards with the records that changed: a changed box is
/// put back in its leaf and the boxes above it refitted, a removed element leaves a gap, and
/// an element new to the tree waits in a short side list. When gaps and side list have grown
/// to a fair part of the tree, it is built again from what it holds.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Outline.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

class ViewPickIndex {
public:
  // Plain corners: the tree copies and tests boxes far more often than it stores them.
  struct Box {
    double lo[3];
    double hi[3];
  };
  static Box boxOf(const Outline& o);

  /// The boxed elements, and those whose graphics have no box (always candidates).
  ViewPickIndex(std::vector<std::pair<ElementId, Box>> boxed, std::vector<ElementId> unboxed);

  /// The element with graphics of that box, in place of what the index held for it.
  void update(ElementId id, const Box& box);
  /// The element with graphics that have no box: a candidate of every query.
  void updateUnboxed(ElementId id);
  /// The element leaves the index (nothing when it was not there).
  void remove(ElementId id);
  /// Builds the tree again when the changes since it was built make it worth it.
  void compactIfWorthIt();

  /// The elements whose boxes, grown by `tolerance`, the unbounded line meets; ascending.
  void queryLine(const Vec3& origin, const Vec3& direction, double tolerance,
                 std::vector<ElementId>& out) const;
  /// The elements whose boxes meet the area; ascending.
  void queryBox(const Outline& area, std::vector<ElementId>& out) const;
  /// Every element the index holds, ascending (tests compare it with the records).
  std::vector<std::pair<ElementId, Box>> boxedElements() const;
  const std::vector<ElementId>& unboxedElements() const { return m_unboxed; }

private:
  static constexpr int kWidth = 8;
  static constexpr int32_t kNoChild = INT32_MIN;
  // Each axis of a slot's box is held as two 8-bit quanta of the node's frame (a float base
  // and a step that is a power of two), rounded outwards, so that a node of eight slots is
  // two cache lines. Eight slots, each an inner node (>= 0) or an item (-1 - item); an item
  // slot also holds its element's id, so that a line that surely meets the item's box (it
  // meets the slot's box taken in by a quantum) is answered from the node alone; only a
  // line that meets the slot's box but not surely tests the exact box.
  static constexpr int kQuanta = 255;
  /// 2^shift, for shifts well inside a double's exponents.
  static double powerOfTwo(int shift) {
    const uint64_t bits = static_cast<uint64_t>(shift + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  struct alignas(64) Node {
    float base[3];
    int8_t shift[3]; // the step is 2^shift
    uint8_t lo[3][kWidth];
    uint8_t hi[3][kWidth]; // a slot with lo above hi on the first axis is empty
    int32_t child[kWidth];
    int32_t id[kWidth]; // the element of an item slot
    /// The value of quantum `q` along the axis. The step is a power of two and the quantum
    /// at most 9 bits: the product is exact and the sum rounded once, so the value is the
    /// same wherever it is computed (the queries compute it as their frame does).
    double at(int axis, int q) const {
      return static_cast<double>(base[axis]) + static_cast<double>(q) * powerOfTwo(shift[axis]);
    }
  };
  static_assert(sizeof(Node) == 128, "a node is two cache lines");
  // A node's frame as doubles, made once for all the slots a query reads.
  struct Frame {
    explicit Frame(const Node& node);
    double base[3];
    double step[3];
  };
  // A slot's box as the queries read it, taken in by `inset` quanta on every side.
  struct SlotView {
    struct Corner {
      const Node* node;
      const Frame* frame;
      int slot;
      int inset; // negative on the high corner
      bool high;
      double operator[](int axis) const {
        int q = (high ? node->hi[axis][slot] : node->lo[axis][slot]) + inset;
        return frame->base[axis] + static_cast<double>(q) * frame->step[axis];
      }
    };
    SlotView(const Node& node, const Frame& frame, int slot, int inset)
        : lo{&node, &frame, slot, inset, false}, hi{&node, &frame, slot, -inset, true} {}
    Corner lo, hi;
  };
  // Where a node hangs: read only when a changed box is refitted upwards.
  struct Link {
    int32_t parent = -1; // the root has none
    int32_t slotInParent = 0;
  };
  struct Item {
    ElementId id;
    int32_t leaf = -1; // its node times the width plus its slot
    Box box;
    bool live = true; // false: the element left, the slot stays until the next build
  };
  // Where each boxed element is, by id: open addressing in one flat table at most half
  // full, so that a look-up while a move updates the index is one probe of one array.
  class IdMap {
  public:
    void clear();
    void reserve(size_t n);
    /// The value of `id`, or null.
    int* find(ElementId id);
    /// Sets the value of `id` (adding it when absent).
    void set(ElementId id, int value);
    void erase(ElementId id);

  private:
    struct Slot {
      int32_t key;
      int32_t value; // kFree: no entry
    };
    static constexpr int32_t kFree = INT32_MIN;
    size_t slotOf(ElementId id) const {
      return static_cast<size_t>((static_cast<uint32_t>(id.asInt()) * 0x9E3779B1u) >> m_shift) &
             m_mask;
    }
    void rehash(size_t slots);
    std::vector<Slot> m_slots;
    size_t m_size = 0;
    size_t m_mask = 0;
    unsigned m_shift = 32;
  };
  void build(std::vector<std::pair<ElementId, Box>> boxed);
  int buildNode(int begin, int end, int parent, int slotInParent);
  /// Puts the items of [begin, end) in order along their longest axis as far as `at`: the
  /// items before it lie at or below those after it.
  void split(int begin, int end, int at);
  /// Splits the items between bounds[first] and bounds[last] at each bound between them, by
  /// repeated halving of the parts.
  void cut(int first, int last, int* bounds);
  /// What the slot stands for: its item's exact box or the union of its child's slots.
  Box trueSlotBox(int node, int slot) const;
  /// Sets the slot's quanta, the node's frame and every slot's quanta again when the box
  /// leaves the frame.
  /// Whether the node's quanta changed.
  bool setSlotBox(int node, int slot, const Box& box);
  void quantize(Node& node, int slot, const Box& box);
  /// The frame of the node's slots' boxes, and their quanta in it.
  void reframe(int node);
  Box slotBox(const Node& node, int slot) const;
  Box nodeBox(const Node& node) const;
  /// The item's box changed (or it left): its slot and the boxes above it follow, as far
  /// as they change.
  void refitItem(int item);
  void eraseUnboxed(ElementId id);
  void eraseBoxed(ElementId id);
  /// `test` answers for a box; `sure` for a box inside the item's exact box, true only where
  /// `test` of the exact box would be.
  /// `prepare` is called with each node before its slots are tested.
  template <class Test, class Sure, class Prepare>
  void query(const Test& test, const Sure& sure, const Prepare& prepare,
             std::vector<ElementId>& out) const;

  std::vector<Item> m_items;
  std::vector<Node> m_nodes;
  std::vector<Link> m_links; // beside each node
  // Elements boxed after the tree was built, tested one by one.
  std::vector<std::pair<ElementId, Box>> m_extra;
  // Where each boxed element is: an item (>= 0) or a side-list entry (-1 - position).
  IdMap m_where;
  std::vector<ElementId> m_unboxed; // ascending
  int m_dead = 0;
};
