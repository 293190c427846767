// Blocks of objects. A block starts with its count of live objects, then the objects, each
// rounded up to 16 bytes. While a block is being filled its count holds a large reserve
// instead of one per object placed, so that placing an object costs no atomic operation;
// when the placer moves on it takes back the part of the reserve no object used. Each
// object deleted takes one off; whoever takes the count to zero frees the block. Blocks
// are aligned to their size, so an object finds its block from its own address.
//
// Under AddressSanitizer all room of a block that holds no live object is poisoned, so that
// a use of a deleted object is still reported.

#include "tarnel/ObjectBlocks.h"

#include "tarnel/AObject.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLMO_BLOCKS_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZOLMO_BLOCKS_POISON 1
#endif
#if defined(ZOLMO_BLOCKS_POISON)
#include <sanitizer/asan_interface.h>
#define ZOLMO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZOLMO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZOLMO_POISON(p, n) ((void)(p), (void)(n))
#define ZOLMO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tarnel_detail {

namespace {

constexpr size_t kAlign = 16;
constexpr size_t kHeader = kAlign;
// More objects than any block holds: the count cannot reach zero while the block is filled.
constexpr size_t kReserve = size_t(1) << 40;

struct BlockHead {
  std::atomic<size_t> live;
};
static_assert(sizeof(BlockHead) <= kHeader);

BlockHead* headOf(void* p) {
  auto a = reinterpret_cast<uintptr_t>(p) & ~(uintptr_t(ObjectBlocks::kBlockBytes) - 1);
  return reinterpret_cast<BlockHead*>(a);
}

// Blocks given back are kept for the next read, up to a bound, instead of going back to
// the heap: a large block freed there is mostly returned to the system and faulted in page
// by page when the next read needs it.
constexpr size_t kMaxSpareBlocks = (size_t(64) << 20) / ObjectBlocks::kBlockBytes;
std::mutex s_spareLock;
void* s_spare[kMaxSpareBlocks];
size_t s_spareCount = 0;

void freeBlock(BlockHead* head) noexcept {
  head->~BlockHead();
  {
    std::lock_guard<std::mutex> lock(s_spareLock);
    if (s_spareCount < kMaxSpareBlocks) {
      ZOLMO_POISON(head, ObjectBlocks::kBlockBytes);
      s_spare[s_spareCount++] = head;
      return;
    }
  }
  ZOLMO_UNPOISON(head, ObjectBlocks::kBlockBytes);
  ::operator delete(static_cast<void*>(head), std::align_val_t(ObjectBlocks::kBlockBytes));
}

void* newBlock() {
  {
    std::lock_guard<std::mutex> lock(s_spareLock);
    if (s_spareCount > 0) {
      void* block = s_spare[--s_spareCount];
      ZOLMO_UNPOISON(block, kHeader);
      return block;
    }
  }
  return ::operator new(ObjectBlocks::kBlockBytes, std::align_val_t(ObjectBlocks::kBlockBytes));
}

void drop(BlockHead* head, size_t n) noexcept {
  if (head->live.fetch_sub(n, std::memory_order_acq_rel) == n) freeBlock(head);
}

} // namespace

ObjectBlocks::~ObjectBlocks() { retireBlock(); }

AObject* ObjectBlocks::create(const ARuntimeClass& cls) {
  size_t size = (cls.size() + kAlign - 1) & ~(kAlign - 1);
  if (!cls.isPlaceable() || size > kMaxObjectBytes) return nullptr;
  if (static_cast<size_t>(m_end - m_cur) < size) startBlock();
  ZOLMO_UNPOISON(m_cur, cls.size());
  AObject* object;
  try {
    object = cls.createObjectAt(m_cur);
  } catch (...) {
    ZOLMO_POISON(m_cur, cls.size());
    throw;
  }
  object->m_inBlock = true;
  m_cur += size;
  ++m_placed;
  return object;
}

void ObjectBlocks::release(void* p, size_t size) noexcept {
  ZOLMO_POISON(p, size);
  drop(headOf(p), 1);
}

void ObjectBlocks::startBlock() {
  void* memory = newBlock();
  retireBlock();
  new (memory) BlockHead{kReserve};
  m_block = static_cast<char*>(memory);
  m_cur = m_block + kHeader;
  m_end = m_block + kBlockBytes;
  m_placed = 0;
  ZOLMO_POISON(m_cur, kBlockBytes - kHeader);
}

void ObjectBlocks::retireBlock() noexcept {
  if (!m_block) return;
  drop(reinterpret_cast<BlockHead*>(m_block), kReserve - m_placed);
  m_block = m_cur = m_end = nullptr;
  m_placed = 0;
}

} // namespace tarnel_detail
