/// \file Arr.h
/// The growable array of the library: contiguous values with int indices.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

// Wraps std::vector, so copies are deep, and growing or removing entries invalidates references
// and iterators as it does there. Indices are not checked: callers keep them within 0 to size() -
// 1.
template <class T> class Arr {
public:
  Arr() = default;
  Arr(std::initializer_list<T> values) : m_items(values) {}
  explicit Arr(std::vector<T> values) : m_items(std::move(values)) {}

  int size() const { return static_cast<int>(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }
  T& operator[](int i) { return m_items[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }
  // Needs a non-empty array.
  T& last() { return m_items.back(); }
  const T& last() const { return m_items.back(); }

  void append(const T& value) { m_items.push_back(value); }
  void append(T&& value) { m_items.push_back(std::move(value)); }
  // Accepts 0 to size(); size() itself appends. Later entries move up one place.
  void insertAt(int i, const T& value) { m_items.insert(m_items.begin() + i, value); }
  void removeAt(int i) { m_items.erase(m_items.begin() + i); }
  // Growing adds value-initialized entries (zero for numbers); shrinking drops entries from the
  // end.
  void setSize(int n) { m_items.resize(static_cast<size_t>(n)); }
  void reserve(int n) { m_items.reserve(static_cast<size_t>(n)); }
  void clear() { m_items.clear(); }
  /// Index of the first entry equal to `value`, or -1.
  int find(const T& value) const {
    // A linear scan using the == of T, so the cost grows with the size.
    auto it = std::find(m_items.begin(), m_items.end(), value);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
  }
  bool contains(const T& value) const { return find(value) >= 0; }

  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  // Gives direct access to the storage, for code that needs a std::vector.
  std::vector<T>& vec() { return m_items; }
  const std::vector<T>& vec() const { return m_items; }

  friend bool operator==(const Arr& a, const Arr& b) = default;

private:
  std::vector<T> m_items;
};
