/// \file QelMap.h
/// Ordered map with unique keys: the first insertion of a key wins.
#pragma once

#include "tarnel/QelPool.h"

#include <functional>
#include <map>

namespace qel {

template <class K, class V, class Less = std::less<K>> class Map {
public:
  using Impl = std::map<K, V, Less, PoolAllocator<std::pair<const K, V>>>;
  using const_iterator = typename Impl::const_iterator;
  using iterator = typename Impl::iterator;

  /// True when added; false when the key was there (its value stays).
  bool insert(const K& key, V value) { return m_map.emplace(key, std::move(value)).second; }
  /// Sets the value of `key`, adding the key when missing.
  void set(const K& key, V value) { m_map.insert_or_assign(key, std::move(value)); }
  bool erase(const K& key) { return m_map.erase(key) != 0; }
  bool contains(const K& key) const { return m_map.find(key) != m_map.end(); }
  const V* find(const K& key) const {
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
  }
  V* find(const K& key) {
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
  }
  /// The value of `key`, or `fallback` when the map has none.
  V lookup(const K& key, V fallback) const {
    const V* v = find(key);
    return v ? *v : fallback;
  }
  int size() const { return static_cast<int>(m_map.size()); }
  bool isEmpty() const { return m_map.empty(); }
  void clear() { m_map.clear(); }

  const_iterator begin() const { return m_map.begin(); }
  const_iterator end() const { return m_map.end(); }
  iterator begin() { return m_map.begin(); }
  iterator end() { return m_map.end(); }
  Impl& impl() { return m_map; }
  const Impl& impl() const { return m_map; }

  friend bool operator==(const Map& a, const Map& b) { return a.m_map == b.m_map; }

private:
  Impl m_map;
};

} // namespace qel
