/// \file ViewRecordIndex.h
/// The records of a view's visible set by element id, hashed: a look-up costs one probe of
/// a flat table where the ordered set costs a walk down a tree as deep as the view is
/// large. The set stays what is stored and walked in order; this index only points into it
/// and is kept by every writer of the set (a record added, a record erased, the set
/// emptied). A copy starts unbuilt: its pointers would be into another set.
#pragma once

#include "tarnel/ElementId.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ViewElemRec;

class ViewRecordIndex {
public:
  ViewRecordIndex() = default;
  ViewRecordIndex(const ViewRecordIndex&) {}
  ViewRecordIndex& operator=(const ViewRecordIndex&) {
    reset();
    return *this;
  }

  /// False until filled: the owner fills it on its first look-up.
  bool isBuilt() const { return m_built; }
  /// Forgets everything and becomes unbuilt.
  void reset();
  /// Built and empty (the set was emptied).
  void clearBuilt();
  /// Makes room for `n` records and marks the index built.
  void startBuild(size_t n);

  /// The record of `id` (an existing entry is replaced).
  void insert(ElementId id, const ViewElemRec* rec);
  void erase(ElementId id);
  const ViewElemRec* find(ElementId id) const {
    if (m_slots.empty()) return nullptr;
    const uint32_t key = static_cast<uint32_t>(id.asInt());
    for (size_t i = slotOf(key);; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      if (!s.rec) return nullptr;
      if (s.key == key) return s.rec;
    }
  }
  size_t size() const { return m_size; }

private:
  struct Slot {
    uint32_t key = 0;
    const ViewElemRec* rec = nullptr; // null: a free slot
  };
  size_t slotOf(uint32_t key) const {
    // Fibonacci hashing: ids from one counter spread evenly over the table.
    return static_cast<size_t>((key * 0x9E3779B1u) >> m_shift) & m_mask;
  }
  void rehash(size_t slots);

  std::vector<Slot> m_slots;
  size_t m_size = 0;
  size_t m_mask = 0;
  unsigned m_shift = 32;
  bool m_built = false;
};
