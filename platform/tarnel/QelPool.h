/// \file QelPool.h
/// The shared, counted node pool from which the ordered containers allocate.
#pragma once

#include <cstddef>
#include <new>

namespace qel {

/// Hands out the nodes of every qel::Set and qel::Map and counts those alive.
class Pool {
public:
  static Pool& shared();

  void* allocate(size_t bytes, size_t align);
  void deallocate(void* p, size_t bytes, size_t align) noexcept;
  /// Nodes handed out and not yet given back.
  size_t liveNodes() const { return m_live; }

  /// For its lifetime, small nodes given back on this thread are kept for the next nodes of
  /// their size made on this thread instead of going back to the heap: a loop that fills
  /// and empties the same containers allocates once. What is kept is freed when the
  /// outermost one ends. Scopes nest.
  class Recycling {
  public:
    Recycling();
    ~Recycling();
    Recycling(const Recycling&) = delete;
    Recycling& operator=(const Recycling&) = delete;
  };

private:
  size_t m_live = 0;
};

template <class T> struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    return static_cast<T*>(Pool::shared().allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    Pool::shared().deallocate(p, n * sizeof(T), alignof(T));
  }
  template <class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

} // namespace qel
