/// \file ViewPickIndex.h
/// A bounding-volume tree over the boxes of a view's graphics, so that a pick looks only at
/// the elements whose boxes the pick ray or area meets. Built when a clean view is first
/// picked, dropped when the view becomes unclean.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Outline.h"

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

  /// The elements whose boxes, grown by `tolerance`, the unbounded line meets; ascending.
  void queryLine(const Vec3& origin, const Vec3& direction, double tolerance, std::vector<ElementId>& out) const;
  /// The elements whose boxes meet the area; ascending.
  void queryBox(const Outline& area, std::vector<ElementId>& out) const;

private:
  struct Node {
    Box box;
    int first = 0; // a leaf's first item, or an inner node's left child
    int count = 0; // a leaf's item count, or minus an inner node's right child
  };
  int build(int begin, int end);
  template <class Test> void query(const Test& test, std::vector<ElementId>& out) const;

  std::vector<std::pair<ElementId, Box>> m_items;
  std::vector<ElementId> m_unboxed;
  std::vector<Node> m_nodes;
};
