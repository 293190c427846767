/// \file ElementIdIndexPairSet.h
/// A stored set of (element id, index) pairs ordered by element id, at most one pair per
/// element id.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class ElementIdIndexPair {
  DECLARE_VALUE_CLASS(ElementIdIndexPair)
public:
  ElementIdIndexPair() = default;
  ElementIdIndexPair(ElementId id, int32_t index) : m_id(id), m_index(index) {}

  /// By element id alone.
  friend bool operator<(const ElementIdIndexPair& a, const ElementIdIndexPair& b) {
    return a.m_id < b.m_id;
  }
  friend bool operator==(const ElementIdIndexPair& a, const ElementIdIndexPair& b) {
    return a.m_id == b.m_id && a.m_index == b.m_index;
  }

  ElementId m_id;
  int32_t m_index = 0;
};

class ElementIdIndexPairSet : public AObject {
  DECLARE_SERIAL(ElementIdIndexPairSet)
public:
  ElementIdIndexPairSet() = default;

  bool contains(ElementId id) const { return m_set.contains(ElementIdIndexPair(id, 0)); }
  /// The index paired with `id`, or -1.
  int32_t getIndex(ElementId id) const;
  /// False (nothing changes) when `id` has a pair already.
  bool insert(ElementId id, int32_t index) { return m_set.insert(ElementIdIndexPair(id, index)); }
  bool erase(ElementId id) { return m_set.erase(ElementIdIndexPair(id, 0)); }
  int size() const { return m_set.size(); }
  bool isEmpty() const { return m_set.isEmpty(); }
  auto begin() const { return m_set.begin(); }
  auto end() const { return m_set.end(); }

private:
  qel::Set<ElementIdIndexPair> m_set;
};
