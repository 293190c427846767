/// \file Owner.h
/// The single-owner pointer. Every object an Owner holds is known process-wide, so that
/// handing one object to a second owner is caught (DualOwnership) instead of freed twice.
#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

/// Thrown when an object that already has an owner is handed to another one.
class DualOwnership : public std::logic_error {
public:
  DualOwnership() : std::logic_error("object is already owned") {}
};

class AObject;

namespace ownership {
/// Records that `object` (its complete-object address) now has an owner; throws
/// DualOwnership when it had one already.
void claim(const void* object);
/// Forgets the owner of `object`.
void unclaim(const void* object) noexcept;
bool isOwnedAddress(const void* object) noexcept;
/// Stored objects carry the mark themselves, so handing them over costs no look-up.
void claimObject(const AObject* object);
void unclaimObject(const AObject* object) noexcept;
bool isOwnedObject(const AObject* object) noexcept;

/// A base for classes whose objects carry their own owner mark, as stored objects do, so
/// that handing one over costs no look-up in the process-wide table. A copy starts unowned.
class Marked {
public:
  Marked() = default;
  Marked(const Marked&) noexcept {}
  Marked& operator=(const Marked&) noexcept { return *this; }

private:
  friend struct MarkOf;
  mutable bool m_hasOwner = false;
};
struct MarkOf {
  static bool& of(const Marked* object) noexcept { return object->m_hasOwner; }
};

template <class T> const void* key(const T* p) {
  if constexpr (std::is_polymorphic_v<T>)
    return dynamic_cast<const void*>(p);
  else
    return p;
}
template <class T> void claimFor(const T* p) {
  if constexpr (std::is_base_of_v<AObject, T>) {
    claimObject(p);
  } else if constexpr (std::is_base_of_v<Marked, T>) {
    bool& mark = MarkOf::of(p);
    if (mark) throw DualOwnership();
    mark = true;
  } else {
    claim(key(p));
  }
}
template <class T> void unclaimFor(const T* p) noexcept {
  if constexpr (std::is_base_of_v<AObject, T>)
    unclaimObject(p);
  else if constexpr (std::is_base_of_v<Marked, T>)
    MarkOf::of(p) = false;
  else
    unclaim(key(p));
}
/// Whether some owner holds `object`.
template <class T> bool isOwned(const T* p) noexcept {
  if constexpr (std::is_base_of_v<AObject, T>)
    return isOwnedObject(p);
  else if constexpr (std::is_base_of_v<Marked, T>)
    return MarkOf::of(p);
  else
    return isOwnedAddress(key(p));
}
} // namespace ownership

template <class T> class Owner {
public:
  Owner() = default;
  explicit Owner(T* object) { adopt(object); }
  Owner(Owner&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  template <class U>
  requires std::is_convertible_v<U*, T*> Owner(Owner<U>&& other)
  noexcept : m_p(other.release_unclaimed()) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) {
      destroy();
      m_p = other.m_p;
      other.m_p = nullptr;
    }
    return *this;
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() { destroy(); }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  /// Takes `object` and deletes the one held before. Handing over the object this owner
  /// holds already, or one that another owner holds, throws DualOwnership.
  void reset(T* object = nullptr) {
    if (object && object == m_p) throw DualOwnership();
    // Claim first: when the claim fails, this owner keeps its object untouched.
    if (object) ownership::claimFor(object);
    T* old = std::exchange(m_p, object);
    if (old) {
      ownership::unclaimFor(old);
      delete old;
    }
  }
  /// Takes the object out of `other`, deleting the one held before.
  void take(Owner& other) {
    if (other.m_p && other.m_p == m_p) throw DualOwnership();
    *this = std::move(other);
  }
  /// Gives the object up; the caller owns it now.
  [[nodiscard]] T* release() {
    T* p = m_p;
    m_p = nullptr;
    if (p) ownership::unclaimFor(p);
    return p;
  }

  // Hand-over between owners of related types keeps the claim.
  T* release_unclaimed() noexcept {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }

private:
  void adopt(T* object) {
    if (object) ownership::claimFor(object);
    m_p = object;
  }
  void destroy() noexcept {
    if (m_p) {
      ownership::unclaimFor(m_p);
      delete m_p;
      m_p = nullptr;
    }
  }

  T* m_p = nullptr;
};

template <class T, class... Args> Owner<T> makeOwner(Args&&... args) {
  return Owner<T>(new T(std::forward<Args>(args)...));
}
