/// \file FlatPointerMap.h
/// An open-addressing hash map from object addresses to small values, for the hot walks
/// (archive ids, the ownership registry) where a node per entry costs more than the work.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class V> class FlatPointerMap {
public:
  /// The value of `key`, inserting `value` when the key is new; `added` tells which.
  V& findOrInsert(const void* key, V value, bool& added) {
    if ((m_size + 1) * 4 > m_slots.size() * 3) grow();
    size_t i = slotOf(key);
    while (m_slots[i].key) {
      if (m_slots[i].key == key) {
        added = false;
        return m_slots[i].value;
      }
      i = (i + 1) & (m_slots.size() - 1);
    }
    m_slots[i] = {key, value};
    ++m_size;
    added = true;
    return m_slots[i].value;
  }
  const V* find(const void* key) const {
    if (m_slots.empty()) return nullptr;
    for (size_t i = slotOf(key); m_slots[i].key; i = (i + 1) & (m_slots.size() - 1))
      if (m_slots[i].key == key) return &m_slots[i].value;
    return nullptr;
  }
  bool erase(const void* key) {
    if (m_slots.empty()) return false;
    size_t mask = m_slots.size() - 1;
    size_t i = slotOf(key);
    while (m_slots[i].key && m_slots[i].key != key) i = (i + 1) & mask;
    if (!m_slots[i].key) return false;
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    size_t hole = i;
    for (size_t j = (hole + 1) & mask; m_slots[j].key; j = (j + 1) & mask) {
      size_t home = slotOf(m_slots[j].key);
      bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
      if (movable) {
        m_slots[hole] = m_slots[j];
        hole = j;
      }
    }
    m_slots[hole] = {};
    --m_size;
    return true;
  }
  size_t size() const { return m_size; }
  /// Empties the map. The slots stay for the next fill, unless they are many (a map that
  /// is filled and emptied over and over then costs no allocation).
  void clear() {
    if (m_slots.size() > kKeptSlots)
      m_slots = std::vector<Slot>();
    else
      std::fill(m_slots.begin(), m_slots.end(), Slot{});
    m_size = 0;
  }
  void reserve(size_t n) {
    while (n * 4 > m_slots.size() * 3) grow();
  }

private:
  static constexpr size_t kKeptSlots = 4096;
  struct Slot {
    const void* key = nullptr;
    V value{};
  };
  size_t slotOf(const void* key) const {
    // Objects allocated one after another lie close together; keeping that order in the
    // slots keeps a walk over many new objects in cache. The higher address bits are
    // folded in so that distant regions do not pile onto the same slots.
    auto k = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 4;
    return static_cast<size_t>(k ^ (k >> m_shift2) ^ (k >> 40)) & (m_slots.size() - 1);
  }
  void grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    m_shift2 = static_cast<unsigned>(__builtin_ctzll(m_slots.size()));
    m_size = 0;
    for (const Slot& s : old) {
      if (!s.key) continue;
      bool added;
      findOrInsert(s.key, s.value, added);
    }
  }

  std::vector<Slot> m_slots;
  size_t m_size = 0;
  unsigned m_shift2 = 6;
};
