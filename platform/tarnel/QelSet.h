/// \file QelSet.h
/// Ordered set with unique keys: the first insertion of a key wins.
#pragma once

#include "tarnel/QelPool.h"

#include <functional>
#include <initializer_list>
#include <set>

namespace qel {

template <class T, class Less = std::less<T>> class Set {
public:
  using Impl = std::set<T, Less, PoolAllocator<T>>;
  using value_type = T;
  using const_iterator = typename Impl::const_iterator;

  Set() = default;
  Set(std::initializer_list<T> values) : m_set(values) {}

  /// True when the value was added; false when an equal key was there (which stays).
  bool insert(const T& value) { return m_set.insert(value).second; }
  bool insert(T&& value) { return m_set.insert(std::move(value)).second; }
  /// Inserts and tells where the kept element lives.
  std::pair<const_iterator, bool> insertAt(T&& value) { return m_set.insert(std::move(value)); }
  bool erase(const T& value) { return m_set.erase(value) != 0; }
  bool contains(const T& value) const { return m_set.find(value) != m_set.end(); }
  const T* find(const T& value) const {
    auto it = m_set.find(value);
    return it == m_set.end() ? nullptr : &*it;
  }
  int size() const { return static_cast<int>(m_set.size()); }
  bool isEmpty() const { return m_set.empty(); }
  void clear() { m_set.clear(); }

  const_iterator begin() const { return m_set.begin(); }
  const_iterator end() const { return m_set.end(); }
  Impl& impl() { return m_set; }
  const Impl& impl() const { return m_set; }

  friend bool operator==(const Set& a, const Set& b) { return a.m_set == b.m_set; }

private:
  Impl m_set;
};

} // namespace qel
