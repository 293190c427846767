/// \file CAr3Base.h
/// The base of every object of the rendering library: they are made and deleted through
/// the library's own allocator, so that the library may free what it was handed.
#pragma once

#include <cstddef>

class CAr3Base {
public:
  virtual ~CAr3Base();
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
  /// Objects made and not yet deleted, for tests of ownership.
  static long liveObjects();
};
