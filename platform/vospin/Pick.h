/// \file Pick.h
/// What the user picked: a whole element, or a piece of its graphics named by a tag path
/// whose first entry is the element's id; and the predicates asked about picks.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelClosure.h"

#include <cstddef>

class Pick {
public:
  /// Nothing picked.
  Pick() = default;
  /// The whole element `id`: no tag path.
  explicit Pick(ElementId id) : m_elementId(id) {}
  /// A tag path: the element's id, then the tags leading to the picked node (and what
  /// the path's maker appends after them). The element is the path's first entry.
  explicit Pick(Arr<int> tagPath);

  ElementId getElementId() const { return m_elementId; }
  const Arr<int>& getTagPath() const { return m_tagPath; }
  /// A pick of a whole element made from its id: no tag path and a valid element.
  bool isWholeElement() const { return m_tagPath.isEmpty() && m_elementId.isValid(); }

  /// The same element and the same tag path. A pick made from an id and one made from the
  /// path of that id alone differ: their paths do.
  bool equalTo(const Pick& other) const {
    return m_elementId == other.m_elementId && m_tagPath == other.m_tagPath;
  }

  // Picks are made and freed on every mouse move, one per hit: their memory comes from a
  // short free list kept per thread before the general heap is asked.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size);

private:
  ElementId m_elementId;
  Arr<int> m_tagPath;
};

/// A question asked of a pick, for instance whether what it names may be deleted.
class PickPredicate : public qel::Closure1<const Pick&, bool> {
public:
  using qel::Closure1<const Pick&, bool>::Closure1;
};
