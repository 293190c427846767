#include "vospin/Pick.h"

#include <new>

// Under the address sanitizer every pick goes to the heap, so that a freed one is still
// caught when used.
#if defined(__SANITIZE_ADDRESS__)
#define ZOLMO_POOL_PICKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLMO_POOL_PICKS 0
#endif
#endif
#ifndef ZOLMO_POOL_PICKS
#define ZOLMO_POOL_PICKS 1
#endif

namespace {
// The freed picks of one thread, each block holding the next; kept short, the rest goes
// back to the heap. Once the thread's list is gone (the thread ends), picks freed after it
// go straight to the heap.
struct FreePicks {
  struct Block {
    Block* next;
  };
  static constexpr int kKept = 64;
  Block* head = nullptr;
  int count = 0;
  ~FreePicks();
};
thread_local bool t_freePicksGone = false;
thread_local FreePicks t_freePicks;

FreePicks::~FreePicks() {
  t_freePicksGone = true;
  while (head) {
    Block* block = head;
    head = block->next;
    ::operator delete(block);
  }
  count = 0;
}
} // namespace

void* Pick::operator new(std::size_t size) {
  if (ZOLMO_POOL_PICKS && size == sizeof(Pick) && !t_freePicksGone && t_freePicks.head) {
    FreePicks::Block* block = t_freePicks.head;
    t_freePicks.head = block->next;
    --t_freePicks.count;
    return block;
  }
  return ::operator new(size);
}

void Pick::operator delete(void* memory, std::size_t size) {
  if (!memory) return;
  if (ZOLMO_POOL_PICKS && size == sizeof(Pick) && !t_freePicksGone &&
      t_freePicks.count < FreePicks::kKept) {
    auto* block = static_cast<FreePicks::Block*>(memory);
    block->next = t_freePicks.head;
    t_freePicks.head = block;
    ++t_freePicks.count;
    return;
  }
  ::operator delete(memory);
}

Pick::Pick(Arr<int> tagPath) : m_tagPath(std::move(tagPath)) {
  if (!m_tagPath.isEmpty()) m_elementId = ElementId(m_tagPath[0]);
}
