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
  /// The boxed elements, and those whose graphics have no box (always candidates).
  ViewPickIndex(std::vector<std::pair<ElementId, Outline>> boxed, std::vector<ElementId> unboxed);

  /// The elements whose boxes, grown by `tolerance`, the unbounded line meets; ascending.
  void queryLine(const Vec3& origin, const Vec3& direction, double tolerance, std::vector<ElementId>& out) const;
  /// The elements whose boxes meet the area; ascending.
  void queryBox(const Outline& area, std::vector<ElementId>& out) const;

private:
  struct Node {
    Outline box;
    int first = 0; // into m_items: a leaf's range, or the children's index
    int count = 0; // 0 for an inner node, whose children are first and first + 1
  };
  int build(int begin, int end);
  template <class Test> void query(const Test& test, std::vector<ElementId>& out) const;

  std::vector<std::pair<ElementId, Outline>> m_items;
  std::vector<ElementId> m_unboxed;
  std::vector<Node> m_nodes;
};
