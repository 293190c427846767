/// \file FlatHashMap.h
/// A hash map for the regeneration's large tables: a small open-addressing probe table of
/// positions into entries kept in the order they were made, whose values never move.
#pragma once

#include "tarnel/Debug.h"
#include "tarnel/ElementId.h"

#include <cstdint>
#include <deque>
#include <vector>

/// Multiplies by an odd constant: the low bits the probe table uses are a one-to-one map of
/// the id's low bits, so a run of consecutive ids spreads evenly over the table and no two
/// of them meet, where the ids themselves would fill one dense stretch of slots.
struct ElementIdHash {
  size_t operator()(ElementId id) const noexcept {
    return static_cast<size_t>(static_cast<uint64_t>(static_cast<uint32_t>(id.asInt())) *
                               0x9E3779B97F4A7C15ull);
  }
};

/// Keys to values, with linear probing at a load of at most one half. The probe table holds
/// 32-bit positions only, so it stays a fraction of the entries' size; the entries live in a
/// deque, so a reference to a value stays valid until its key is erased or the map cleared.
/// Erasing frees the entry for the next insertion and closes the gap in the probe sequence.
template <class Key, class Value, class Hash> class FlatHashMap {
public:
  /// The value of `key`, or null.
  Value* find(const Key& key) {
    if (m_slots.empty()) return nullptr;
    int32_t at = m_slots[slotFor(key)];
    return at < 0 ? nullptr : &m_values[static_cast<size_t>(at)];
  }
  const Value* find(const Key& key) const { return const_cast<FlatHashMap*>(this)->find(key); }

  /// The value of `key`, made default when missing.
  Value& operator[](const Key& key) {
    if (2 * (m_size + 1) > m_slots.size()) rehash(m_slots.empty() ? 64 : 2 * m_slots.size());
    int32_t& slot = m_slots[slotFor(key)];
    if (slot < 0) {
      if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
        m_keys[static_cast<size_t>(slot)] = key;
      } else {
        slot = static_cast<int32_t>(m_keys.size());
        m_keys.push_back(key);
        m_values.emplace_back();
      }
      ++m_size;
    }
    return m_values[static_cast<size_t>(slot)];
  }

  /// Removes `key` and its value; nothing when missing.
  void erase(const Key& key) {
    if (m_slots.empty()) return;
    size_t hole = slotFor(key);
    int32_t at = m_slots[hole];
    if (at < 0) return;
    m_values[static_cast<size_t>(at)] = Value();
    m_free.push_back(at);
    --m_size;
    // Later members of the probe run that may sit in the hole move back into it.
    const size_t mask = m_slots.size() - 1;
    for (size_t next = (hole + 1) & mask; m_slots[next] >= 0; next = (next + 1) & mask) {
      size_t home = Hash()(m_keys[static_cast<size_t>(m_slots[next])]) & mask;
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        m_slots[hole] = m_slots[next];
        hole = next;
      }
    }
    m_slots[hole] = -1;
  }

  void clear() {
    m_slots.clear();
    m_keys.clear();
    m_values.clear();
    m_free.clear();
    m_size = 0;
  }

  /// Room for `count` keys without growing the probe table.
  void reserve(size_t count) {
    size_t capacity = 64;
    while (capacity < 2 * count) capacity *= 2;
    if (capacity > m_slots.size()) rehash(capacity);
  }

  size_t size() const { return m_size; }

private:
  /// The slot holding `key`, or the empty slot where it would go.
  size_t slotFor(const Key& key) const {
    const size_t mask = m_slots.size() - 1;
    size_t i = Hash()(key) & mask;
    while (m_slots[i] >= 0 && !(m_keys[static_cast<size_t>(m_slots[i])] == key)) i = (i + 1) & mask;
    return i;
  }

  void rehash(size_t capacity) {
    DBG_ASSERT_MSG((capacity & (capacity - 1)) == 0, "the probe table is a power of two long");
    std::vector<int32_t> old;
    old.swap(m_slots);
    m_slots.assign(capacity, -1);
    for (int32_t at : old)
      if (at >= 0) m_slots[slotFor(m_keys[static_cast<size_t>(at)])] = at;
  }

  std::vector<int32_t> m_slots; // positions into the entries, -1 when empty
  std::vector<Key> m_keys;      // an entry's key; a freed entry keeps its last one
  std::deque<Value> m_values;
  std::vector<int32_t> m_free; // freed entries, taken again first
  size_t m_size = 0;
};
