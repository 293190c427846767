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
  // Eight slots, each an inner node (>= 0) or an item (-1 - item) with its box: the boxes
  // lie side by side as floats rounded outwards, so that a node is four cache lines fetched
  // together. An item slot also holds its element's id, so that a line that surely meets
  // the item's box (it meets the float box shrunk by a float step) is answered from the
  // node alone; only a line that meets the float box but not surely tests the exact box.
  struct alignas(64) Node {
    float lo[3][kWidth];
    float hi[3][kWidth];
    int32_t child[kWidth];
    int32_t id[kWidth]; // the element of an item slot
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
  void setSlotBox(Node& node, int slot, const Box& box);
  Box slotBox(const Node& node, int slot) const;
  Box nodeBox(const Node& node) const;
  /// The item's box changed (or it left): its slot and the boxes above it follow, as far
  /// as they change.
  void refitItem(int item);
  void eraseUnboxed(ElementId id);
  void eraseBoxed(ElementId id);
  /// `test` answers for a box; `sure` for a box inside the item's exact box, true only where
  /// `test` of the exact box would be.
  template <class Test, class Sure>
  void query(const Test& test, const Sure& sure, std::vector<ElementId>& out) const;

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
