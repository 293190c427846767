/// \file OwnerArr.h
/// An array that owns the objects it holds: removing an entry deletes its object.
#pragma once

#include "tarnel/Owner.h"

#include <vector>

template <class T> class OwnerArr {
public:
  OwnerArr() = default;
  OwnerArr(OwnerArr&&) noexcept = default;
  OwnerArr& operator=(OwnerArr&&) noexcept = default;

  int size() const { return static_cast<int>(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }
  T* operator[](int i) const { return m_items[static_cast<size_t>(i)].get(); }
  T* last() const { return m_items.back().get(); }

  /// Takes `object`; an object that already has an owner throws DualOwnership.
  void append(T* object) { m_items.emplace_back(object); }
  void append(Owner<T> object) { m_items.push_back(std::move(object)); }
  void insertAt(int i, T* object) {
    Owner<T> o(object);
    m_items.insert(m_items.begin() + i, std::move(o));
  }
  /// Replaces entry i, deleting the object it held.
  void setAt(int i, T* object) { m_items[static_cast<size_t>(i)].reset(object); }
  /// Deletes entry i.
  void removeAt(int i) { m_items.erase(m_items.begin() + i); }
  /// Removes entry i and hands its object to the caller.
  [[nodiscard]] T* releaseAt(int i) {
    T* p = m_items[static_cast<size_t>(i)].release();
    m_items.erase(m_items.begin() + i);
    return p;
  }
  Owner<T> takeAt(int i) {
    Owner<T> o = std::move(m_items[static_cast<size_t>(i)]);
    m_items.erase(m_items.begin() + i);
    return o;
  }
  /// Index of `object`, or -1.
  int find(const T* object) const {
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].get() == object) return static_cast<int>(i);
    return -1;
  }
  void clear() { m_items.clear(); }
  void reserve(int n) { m_items.reserve(static_cast<size_t>(n)); }

  /// The owning slots, for code that walks or hands over entries.
  std::vector<Owner<T>>& slots() { return m_items; }
  const std::vector<Owner<T>>& slots() const { return m_items; }

  class const_iterator {
  public:
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    explicit const_iterator(typename std::vector<Owner<T>>::const_iterator it) : m_it(it) {}
    T* operator*() const { return m_it->get(); }
    const_iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator==(const const_iterator&) const = default;

  private:
    typename std::vector<Owner<T>>::const_iterator m_it;
  };
  const_iterator begin() const { return const_iterator(m_items.begin()); }
  const_iterator end() const { return const_iterator(m_items.end()); }

private:
  std::vector<Owner<T>> m_items;
};
