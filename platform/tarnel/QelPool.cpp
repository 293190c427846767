#include "tarnel/QelPool.h"

namespace qel {

Pool& Pool::shared() {
  static Pool pool;
  return pool;
}

void* Pool::allocate(size_t bytes, size_t align) {
  void* p = ::operator new(bytes, std::align_val_t(align));
  ++m_live;
  return p;
}

void Pool::deallocate(void* p, size_t, size_t align) noexcept {
  ::operator delete(p, std::align_val_t(align));
  --m_live;
}

} // namespace qel
