// The node pool: nodes of ordinary alignment come from the plain heap, in sizes rounded up
// to a word so that a kept node serves any later node of its size class; others from the
// aligned heap. While a Recycling scope is open on a thread, the small nodes given back
// there are kept in one free list per size class.

#include "tarnel/QelPool.h"

#include <array>

namespace qel {

namespace {

constexpr size_t kWord = 8;
constexpr size_t kKeptSizeLimit = 64; ///< larger nodes always go back to the heap

bool isOrdinary(size_t align) { return align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__; }
size_t sizeClass(size_t bytes) { return (bytes + kWord - 1) / kWord; }

/// A kept node holds the next one.
struct Kept {
  Kept* next;
};

struct Recycler {
  int depth = 0;
  std::array<Kept*, kKeptSizeLimit / kWord + 1> lists{};

  void release() {
    for (Kept*& head : lists) {
      while (head) {
        Kept* next = head->next;
        ::operator delete(head);
        head = next;
      }
    }
  }
};

// Empty whenever no scope is open, so nothing is left for the thread's end.
thread_local Recycler t_recycler;

} // namespace

Pool& Pool::shared() {
  static Pool pool;
  return pool;
}

void* Pool::allocate(size_t bytes, size_t align) {
  void* p;
  if (!isOrdinary(align)) {
    p = ::operator new(bytes, std::align_val_t(align));
  } else {
    const size_t cls = sizeClass(bytes);
    Recycler& recycler = t_recycler;
    if (cls < recycler.lists.size() && recycler.lists[cls]) {
      Kept* kept = recycler.lists[cls];
      recycler.lists[cls] = kept->next;
      p = kept;
    } else {
      p = ::operator new(cls* kWord);
    }
  }
  ++m_live;
  return p;
}

void Pool::deallocate(void* p, size_t bytes, size_t align) noexcept {
  --m_live;
  if (!isOrdinary(align)) {
    ::operator delete(p, std::align_val_t(align));
    return;
  }
  const size_t cls = sizeClass(bytes);
  Recycler& recycler = t_recycler;
  if (recycler.depth > 0 && cls < recycler.lists.size() && cls * kWord >= sizeof(Kept)) {
    recycler.lists[cls] = new (p) Kept{recycler.lists[cls]};
    return;
  }
  ::operator delete(p);
}

Pool::Recycling::Recycling() { ++t_recycler.depth; }

Pool::Recycling::~Recycling() {
  if (--t_recycler.depth == 0) t_recycler.release();
}

} // namespace qel
