/// \file ObjectBlocks.h
/// Room for the many objects one read creates: large blocks handed out piece by piece, each
/// block given back once the last object in it is deleted, in whatever order and thread.
#pragma once

#include <cstddef>

class AObject;
class ARuntimeClass;

namespace tarnel_detail {

/// Places new objects one after another in blocks of its own. Each object is deleted as any
/// other (`delete`, through its owner); AObject's deallocation sees that the object lies in a
/// block and gives its room back to the block instead of the heap. The block being filled is
/// held until the next one is started or the placer goes, so that a block never goes away
/// while objects may still be placed in it.
class ObjectBlocks {
public:
  ObjectBlocks() = default;
  ObjectBlocks(const ObjectBlocks&) = delete;
  ObjectBlocks& operator=(const ObjectBlocks&) = delete;
  ~ObjectBlocks();

  /// A new object of class `cls` in a block, or null when the class cannot be placed (it
  /// cannot be created, has an allocation of its own, or is larger than a block allows):
  /// the caller then creates it on its own.
  AObject* create(const ARuntimeClass& cls);

  /// Gives back the `size` bytes at `p` of an object placed in a block, after its
  /// destructor ran; the block goes back to the heap with its last object.
  static void release(void* p, size_t size) noexcept;

  /// Bytes of one block (blocks are aligned to their size).
  static constexpr size_t kBlockBytes = size_t(1) << 15;
  /// Objects larger than this are allocated on their own.
  static constexpr size_t kMaxObjectBytes = 1024;

private:
  void startBlock();
  void retireBlock() noexcept;

  char* m_block = nullptr;
  char* m_cur = nullptr;
  char* m_end = nullptr;
  size_t m_placed = 0;
};

} // namespace tarnel_detail
