/*
 * Counts the library's heap objects by wrapping the global new and delete; objects on the stack
 * are not counted.
 */
#include "render/CAr3Base.h"

#include <atomic>
#include <new>

namespace {
std::atomic<long> s_live{0};
} // namespace

CAr3Base::~CAr3Base() = default;

void* CAr3Base::operator new(std::size_t size) {
  void* block = ::operator new(size);
  // Counted after the allocation, so one that throws leaves the count alone.
  ++s_live;
  return block;
}

void CAr3Base::operator delete(void* block) noexcept {
  if (!block) return;
  --s_live;
  ::operator delete(block);
}

long CAr3Base::liveObjects() { return s_live.load(); }
